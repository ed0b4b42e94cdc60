#include "record_readers.h"

#include <QFileInfo>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "errors.h"
#include "formats/format_table.h"
#include "record_file.h"

namespace vannoque {
namespace {

using formats::Format;
using formats::Records;

// "<file>#<n>": the channel n of file, when path itself names no file and file exists.
struct Named {
    QString file;
    std::optional<int> channel;
};

// hash <= 0 covers both no '#' and a '#' in first place, which would leave no file part. A path
// that exists as given wins even when it holds '#'. The !ok test must come before front(): for
// "f#", mid() is empty, so toInt fails and front() is never reached on an empty string. The digit
// test refuses a sign or blank that toInt would accept. Example: "q.at2#2", where only "q.at2"
// exists, gives {"q.at2", 2}.
Named split_channel(const QString& path) {
    const qsizetype hash = path.lastIndexOf(u'#');
    if (hash <= 0 || QFileInfo::exists(path)) return {path, {}};
    bool ok = false;
    const int n = path.mid(hash + 1).toInt(&ok);
    const QString file = path.left(hash);
    if (!ok || n < 1 || !path.mid(hash + 1).front().isDigit() || !QFileInfo::exists(file))
        return {path, {}};
    return {file, n};
}

std::string channel_label(const GroundRecord& r) {
    const RecordInfo& i = r.info;
    // The file's own component name is preferred to the SEED code, so a record shows as "f#2
    // (EW)", or just "f#2" when the file names neither.
    const std::string& label = !i.component.empty() ? i.component : i.channel_code;
    return label.empty() ? i.name : i.name + " (" + label + ")";
}

std::string channel_list(const Records& records) {
    std::string list;
    for (const GroundRecord& r : records) list += (list.empty() ? "" : ", ") + channel_label(r);
    return list;
}

// Every record is named and numbered in the file's order.
void name_channels(Records& records, const QString& name) {
    // A file of one channel keeps its bare name. Three channels of "f" become "f#1", "f#2" and
    // "f#3", numbered 1 to count. Whatever name and channel numbers the reader set are overwritten
    // here.
    const int count = static_cast<int>(records.size());
    for (int n = 1; n <= count; ++n) {
        RecordInfo& info = records[n - 1].info;
        info.channel = n;
        info.channels = count;
        info.name = name.toStdString() + (count > 1 ? "#" + std::to_string(n) : "");
    }
}

// The first line that is not blank, as a message quotes it.
std::string first_line_of(std::string_view text) {
    LineReader lines(text);
    std::string_view line;
    while (lines.next(line))
        if (!formats::trim_white(line).empty()) return quoted(formats::trim_white(line));
    return quoted("");
}

// folder: the file's, for what lies beside it; nullopt for bytes that are no file. file: the
// bytes' RecordBytes when they are a file's.
Records parse_all(const QByteArray& bytes, const RecordText& text, const QString& name,
                  const RecordOptions& options, RunControl* control,
                  const std::optional<QString>& folder, const RecordBytes* file = nullptr) {
    // A cancel request is honoured before any detection or reading starts.
    check_cancel(control);
    // Detection sees the decoded text only for text content; for binary content it sees the raw
    // bytes alone.
    const formats::Probe probe{bytes, text.binary() ? std::string_view() : text.text(),
                               text.binary()};
    // A format given in the options skips detection. format_of returning null then takes the same
    // refusal path as an undetected format.
    const Format* format = options.format == RecordFormat::Auto
                               ? formats::detect(probe, options.decimal_separator)
                               : formats::format_of(options.format);
    if (!format) {
        refuse_binary(text, name);
        formats::fail_file(name, "not a record in any known format (first line: " +
                                     first_line_of(text.text()) + ")");
    }
    // A text format chosen explicitly still goes through refuse_binary, so binary bytes never
    // reach a text reader.
    if (!format->binary) refuse_binary(text, name);
    // The has_value flag lets a reader tell bytes with no folder apart from a file in the current
    // folder, since folder_of gives an empty string for a bare file name.
    const formats::Source source{name,    bytes,
                                 text.text(), options,
                                 control, folder.value_or(QString()),
                                 folder.has_value(), file};
    Records records = format->read(source);
    if (records.empty()) formats::fail_file(name, "no acceleration channel");
    // What every reader promises, held here once more: no record leaves with a time step or a
    // sample that is no finite number (a scale factor of 1e300 would make one).
    for (const GroundRecord& r : records) {
        // Written as a negation so that a NaN time step, for which every comparison is false, is
        // refused too.
        if (!(std::isfinite(r.dt) && r.dt > 0))
            formats::fail_file(name, "the time step " + formats::as_text(r.dt) +
                                         " s is not a finite positive number");
        if (r.samples.empty()) formats::fail_file(name, "no samples");
        // Messages number samples from 1.
        for (std::size_t k = 0; k < r.samples.size(); ++k)
            if (!std::isfinite(r.samples[k]))
                formats::fail_file(name, "sample " + std::to_string(k + 1) +
                                             " is out of range once converted to mm/s2");
    }
    // Naming comes last, after every check has passed.
    name_channels(records, name);
    return records;
}

// The records are taken by value so the chosen one can be moved out. The list is never empty here,
// because parse_all refuses that case. Example: asking for #5 of 3 channels fails with "no channel
// #5: it holds 3 (…)".
GroundRecord pick(Records records, std::optional<int> channel, const QString& name) {
    const int count = static_cast<int>(records.size());
    if (channel) {
        if (*channel < 1 || *channel > count)
            formats::fail_file(name, "no channel #" + std::to_string(*channel) + ": it holds " +
                                         std::to_string(count) + " (" + channel_list(records) +
                                         ")");
        return std::move(records[*channel - 1]);
    }
    // With several channels and none named, the call refuses rather than taking the first.
    if (count > 1)
        formats::fail_file(name, std::to_string(count) +
                                     " acceleration channels, name one: " + channel_list(records));
    return std::move(records.front());
}

// The folder of a path as the messages name files in it: "" for a bare file name.
QString folder_of(const QString& path) {
    // QFileInfo gives "." for a bare "a.at2", which becomes "". For "./a.at2" the written "." is
    // kept, so messages name the file as the user did.
    const QString folder = QFileInfo(path).path();
    return folder == QLatin1String(".") && !path.startsWith(QLatin1String("./")) ? QString()
                                                                                 : folder;
}

}  // namespace

RecordFormat detect_format(const RecordText& text, std::string_view separator) {
    // Empty bytes mean no binary format can match. Content no format claims falls back to Plain.
    const formats::Probe probe{{}, text.binary() ? std::string_view() : text.text(), text.binary()};
    const Format* format = formats::detect(probe, separator);
    return format ? format->format : RecordFormat::Plain;
}

RecordFormat detect_format(const QByteArray& bytes, std::string_view separator) {
    const RecordText text(bytes);
    const formats::Probe probe{bytes, text.binary() ? std::string_view() : text.text(),
                               text.binary()};
    const Format* format = formats::detect(probe, separator);
    return format ? format->format : RecordFormat::Plain;
}

// Same detection as detect_format, but with no Plain fallback: an unclaimed content gives nullopt.
std::optional<RecordFormat> find_format(const QByteArray& bytes, std::string_view separator) {
    const RecordText text(bytes);
    const formats::Probe probe{bytes, text.binary() ? std::string_view() : text.text(),
                               text.binary()};
    const Format* format = formats::detect(probe, separator);
    if (!format) return std::nullopt;
    return format->format;
}

std::vector<GroundRecord> parse_ground_records(const QByteArray& bytes, const QString& name,
                                               const RecordOptions& options, RunControl* control) {
    // Passing {} for the folder means no folder at all, so nothing beside a file is looked for.
    return parse_all(bytes, RecordText(bytes), name, options, control, {});
}

GroundRecord parse_ground_record(const QByteArray& bytes, const QString& name,
                                 const RecordOptions& options, RunControl* control) {
    return pick(parse_ground_records(bytes, name, options, control), options.channel, name);
}

GroundRecord parse_ground_record(const RecordText& text, const QString& name,
                                 const RecordOptions& options, RunControl* control) {
    // The text alone, with empty bytes, so only text formats can read it.
    return pick(parse_all({}, text, name, options, control, {}), options.channel, name);
}

namespace {

RecordBytes record_file_bytes(const QString& file, const RecordOptions& options) {
    return options.map_file ? map_record_bytes(file) : RecordBytes(read_record_bytes(file));
}

}  // namespace

std::vector<GroundRecord> read_ground_records(const QString& path, const RecordOptions& options,
                                              RunControl* control) {
    const Named named = split_channel(path);
    const RecordBytes file = record_file_bytes(named.file, options);
    Records records = parse_all(file.bytes(), RecordText(file.bytes(), &file), named.file, options,
                                control, folder_of(named.file), &file);
    // Here options.channel is not consulted; only the path's "#<n>" narrows the result, to a
    // one-element vector.
    if (!named.channel) return records;
    Records one;
    one.push_back(pick(std::move(records), named.channel, named.file));
    return one;
}

GroundRecord read_ground_record(const QString& path, const RecordOptions& options,
                                RunControl* control) {
    const Named named = split_channel(path);
    const RecordBytes file = record_file_bytes(named.file, options);
    Records records = parse_all(file.bytes(), RecordText(file.bytes(), &file), named.file, options,
                                control, folder_of(named.file), &file);
    // An explicit options.channel takes precedence over the channel named in the path.
    return pick(std::move(records), options.channel ? options.channel : named.channel, named.file);
}

std::optional<double> file_number(std::string_view text) {
    double value = 0;
    // Anything parse_point reports as other than a plain number, including a value out of the
    // double range, gives nullopt.
    if (formats::parse_point(text, value) != formats::Parsed::Number) return std::nullopt;
    return value;
}

// Factor to mm/s². Example: 0.5 g times a gravity of 9806.65 mm/s² per g gives 4903.325 mm/s². Any
// value outside the switch also yields 1.
double units_factor(Units units, double gravity) {
    switch (units) {
        case Units::G:
            return gravity;
        case Units::MetresPerS2:
            return 1000;
        case Units::CentimetresPerS2:
            return 10;
        case Units::MillimetresPerS2:
            break;
    }
    return 1;
}

namespace {
struct UnitsName {
    Units units;
    const char* name;
};
// One table serves both directions of the lookup. A Units value missing from it gives units_name
// an empty string.
constexpr UnitsName kUnitsNames[] = {{Units::G, "g"},
                                     {Units::MetresPerS2, "m/s2"},
                                     {Units::CentimetresPerS2, "cm/s2"},
                                     {Units::MillimetresPerS2, "mm/s2"}};
}  // namespace

std::optional<Units> units_from_name(std::string_view name) {
    for (const auto& u : kUnitsNames)
        if (name == u.name) return u.units;
    return std::nullopt;
}

const char* units_name(Units units) {
    for (const auto& u : kUnitsNames)
        if (u.units == units) return u.name;
    return "";
}

std::optional<RecordFormat> format_from_name(std::string_view name) {
    // "auto" is not in the format table, so it is matched here first.
    if (name == "auto") return RecordFormat::Auto;
    for (const Format* f : formats::format_table())
        if (name == f->name) return f->format;
    return std::nullopt;
}

const char* format_name(RecordFormat format) {
    if (format == RecordFormat::Auto) return "auto";
    const Format* f = formats::format_of(format);
    return f ? f->name : "";
}

const char* format_title(RecordFormat format) {
    const Format* f = formats::format_of(format);
    return f ? f->title : "";
}

std::string format_names() {
    std::string names = "auto";
    // In the enum's order: the simple formats, then the databases'.
    for (int k = int(RecordFormat::Plain); k <= int(RecordFormat::Sac); ++k)
        names += std::string(", ") + format_name(RecordFormat(k));
    return names;
}

std::string start_time_text(const RecordInfo& info) {
    if (!info.start_time || !std::isfinite(*info.start_time)) return {};
    using namespace std::chrono;
    // The time is rounded to whole milliseconds before it is split into days and time of day.
    const auto ms = static_cast<long long>(std::llround(*info.start_time * 1000.0));
    const long long day_ms = 86'400'000;
    // Floor division, so times before 1970 get a non-negative time of day. Example: ms = -1 gives
    // days = -1 and in_day = 86399999, which prints as 1969-12-31T23:59:59.999Z.
    const long long days = (ms >= 0 ? ms : ms - day_ms + 1) / day_ms;
    const long long in_day = ms - days * day_ms;
    // A count of days since the epoch converts through sys_days to the proleptic Gregorian civil
    // date.
    const year_month_day date{sys_days{std::chrono::days{days}}};
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                  int(date.year()), unsigned(date.month()), unsigned(date.day()),
                  in_day / 3'600'000, in_day / 60'000 % 60, in_day / 1000 % 60, in_day % 1000);
    return text;
}

}  // namespace vannoque
