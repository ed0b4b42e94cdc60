/*
 * Runs one record through the app's sweep and either writes its spectrum CSV (and an optional
 * Fourier file) into the output folder or hands the CSV back, along with the record's measures
 * line when asked. It also writes and compares the folder's manifest. manifest_text turns the
 * options that decide results into key=value lines, and manifest_difference parses two such texts
 * and names the first option that differs. The rest reads this program's own PSA and Fourier CSV
 * files back into curves for the plot, grouping rows by damping in file order.
 */
#include "batch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "atomic_file.h"
#include "errors.h"
#include "text.h"
#include "input_checks.h"
#include "numbers.h"
#include "result_files.h"

namespace vannoque::spectra {
namespace {

// to_chars without a precision gives the shortest text that reads back as the same double, so a
// value written to a manifest matches the same option given again; for example 0.05 gives "0.05",
// not "0.050000".
std::string number_text(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;  // shortest, exact
    return std::string(buffer, end);
}

}  // namespace

QString output_path(const QString& dir, const RecordArgument& record) {
    return QDir(dir).filePath(record_name(record) + ".csv");
}

QString fourier_path(const std::optional<QString>& dir, const RecordArgument& record) {
    const QString file = record_name(record) + ".fas.csv";
    return dir ? QDir(*dir).filePath(file) : file;
}

namespace {

// The rows flag is not copied and keeps RecordJob's default; record_measures sets it itself.
app::RecordJob job_of(const RecordRequest& request) {
    app::RecordJob job;
    job.spectrum = request.spectrum;
    job.processing = request.processing;
    job.measures = request.measures;
    job.fourier = request.fourier;
    job.si_damping = request.si_damping;
    job.fourier_frequencies = request.fourier_frequencies;
    job.warn = request.warn;
    return job;
}

}  // namespace

QByteArray record_measures(const RecordArgument& record, const RecordRequest& request,
                           RunControl* control) {
    // Rows and Fourier are switched off and measures forced on, so only the measures are computed;
    // dereferencing r.measures below relies on that flag.
    app::RecordJob job = job_of(request);
    job.rows = false;
    job.measures = true;
    job.fourier = false;
    const app::RecordResult r = app::run_record(record, request.record, job, control);
    return app::measures_row(text_of(record_name(record)), *r.measures);
}

RecordResult process_record(const RecordArgument& record, const RecordRequest& request,
                            RunControl* control) {
    const std::string who = record_who(record);
    const std::string name = text_of(record_name(record));
    app::RecordResult r = app::run_record(record, request.record, job_of(request), control);
    // The Fourier file uses fourier_path, so without a folder it lands in the current folder even
    // though the spectrum CSV comes back in memory.
    if (r.fourier)
        app::write_result_file(who, fourier_path(request.out_dir, record),
                               app::header(app::kFourierHeader) +
                                   app::fourier_rows(r.fourier->spectrum, r.fourier->smoothed));
    RecordResult result;
    // csv_rows reads r.rows, so this must come before keep_rows moves them out below.
    QByteArray csv = app::csv_rows(name, r.rows);
    // With a folder the CSV goes to disk with its header and result.csv stays empty; without one
    // the rows come back headerless.
    if (request.out_dir)
        app::write_result_file(who, output_path(*request.out_dir, record),
                               app::header(app::kCsvHeader) + csv);
    else
        result.csv = std::move(csv);
    if (request.keep_rows) {
        result.rows = std::move(r.rows);
        if (r.fourier) {
            // The Fourier file is already written, so the spectrum can be moved out.
            result.fourier = std::move(r.fourier->spectrum);
            result.fourier_smoothed = std::move(r.fourier->smoothed);
        }
    }
    if (r.measures) result.measures = app::measures_row(name, *r.measures);
    return result;
}

// ---- the manifest ----------------------------------------------------------------------------

namespace {

using Entries = std::map<std::string, std::string>;

// Blank lines, '#' lines and lines with no '=' or a leading '=' are dropped. The value is
// everything after the first '=', so it may hold more '='. A repeated key keeps its last value.
Entries entries_of(const QByteArray& text) {
    Entries entries;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) entries[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return entries;
}

// Each line that decides the results, with the option that sets it. "periods" is the grid as
// typed and "period_values" what it gave: the values decide, the text is what a message shows.
// "rotd" is written only by a run of pairs: a folder of records' spectra, older than the line,
// reads as "no".
struct Key {
    const char* key;
    const char* option;
    // Both sides read a missing line as this text. A folder written without rotd=pairs therefore
    // matches a run without pairs, and a missing stationxml line matches a run without one.
    const char* absent = "(not said)";
};
// The order decides which difference is reported first. "version" is checked separately, and the
// typed "periods" text is never compared, so the same grid typed differently is accepted.
constexpr Key kKeys[] = {{"period_values", "--periods"}, {"damping", "--damping"},
                         {"method", "--method"},         {"gravity", "--gravity"},
                         {"units", "--units"},           {"dt", "--dt"},
                         {"format", "--format"},         {"baseline", "--baseline"},
                         {"filter", "--filter"},         {"rotd", "--rotd", "no"},
                         {"stationxml", "--stationxml", "(none)"}};

}  // namespace

// Lines come in a fixed order, and every number goes through number_text so it reads back the same
// on the next run.
QByteArray manifest_text(const Options& o) {
    std::string text =
        "# The options that made the CSV files of this folder, written by vannoque-spectra.\n"
        "# A run with --skip-existing and other options is refused; remove this file (and the\n"
        "# CSV files) to start the folder afresh.\n";
    text += "version=" + std::string(version()) + "\n";
    text += "periods=" + text_of(o.periods_text) + "\n";
    std::string values;
    // Example: periods {0.01, 0.1} give "period_values=0.01,0.1"; the empty check keeps a leading
    // comma out.
    for (double T : o.spectrum.periods) values += (values.empty() ? "" : ",") + number_text(T);
    text += "period_values=" + values + "\n";
    std::string dampings;
    for (double xi : o.spectrum.dampings)
        dampings += (dampings.empty() ? "" : ",") + number_text(xi);
    text += "damping=" + dampings + "\n";
    // Nigam is written as "exact" and any other method as "duhamel".
    text +=
        std::string("method=") + (o.spectrum.method == Method::Nigam ? "exact" : "duhamel") + "\n";
    text += "gravity=" + number_text(o.spectrum.gravity) + "\n";
    // "file" means the units, like dt below, were not given as options.
    text += std::string("units=") + (o.record.units ? units_name(*o.record.units) : "file") + "\n";
    text += "dt=" + (o.record.dt ? number_text(*o.record.dt) : std::string("file")) + "\n";
    text += std::string("format=") + format_name(o.record.format) + "\n";
    text += "baseline=" + (o.baseline ? std::to_string(*o.baseline) : std::string("none")) + "\n";
    // The pads are said with the corners: results filtered by an earlier version, which cut
    // them off again, are no results of this run to keep.
    text += "filter=" +
            (o.filter ? number_text(o.filter->low_hz) + ":" + number_text(o.filter->high_hz) +
                            " (pads of " + number_text(band_pass_pad(*o.filter)) + " s kept)"
                      : std::string("none")) +
            "\n";
    // Written only for pairs; the comparison reads its absence as "no".
    if (o.rotd) text += "rotd=pairs\n";
    // Written only when given; a missing line compares as "(none)".
    if (!o.record.stationxml.isEmpty()) text += "stationxml=" + text_of(o.record.stationxml) + "\n";
    return QByteArray::fromStdString(text);
}

std::optional<std::string> manifest_difference(const QByteArray& held_text,
                                               const QByteArray& wanted_text, const QString& dir) {
    const Entries held = entries_of(held_text), wanted = entries_of(wanted_text);
    const std::string where = "the results in " + text_of(dir);
    const auto field = [](const Entries& e, const char* key, const char* absent = "(not said)") {
        const auto it = e.find(key);
        return it == e.end() ? std::string(absent) : it->second;
    };
    // A version change is reported before any option, even when every option matches.
    if (field(held, "version") != field(wanted, "version"))
        return where + " were made by vannoque-spectra " + field(held, "version") + ", this is " +
               field(wanted, "version");
    for (const Key& k : kKeys) {
        if (field(held, k.key, k.absent) == field(wanted, k.key, k.absent)) continue;
        // Values are compared, but the message shows the typed text. For example, held
        // period_values=0.1,1 against 0.1,2 reports "--periods: … were made with <held periods
        // line>, this run asks for <wanted periods line>".
        const char* shown = std::strcmp(k.key, "period_values") == 0 ? "periods" : k.key;
        return std::string(k.option) + ": " + where + " were made with " +
               field(held, shown, k.absent) + ", this run asks for " +
               field(wanted, shown, k.absent);
    }
    return std::nullopt;
}

// ---- PSA curves for the plot ------------------------------------------------------------------

std::vector<PsaCurve> psa_curves(const std::vector<SpectrumRow>& rows) {
    // A new curve starts whenever the damping differs from the previous row's, so rows must be
    // grouped by damping or one ratio yields several curves. Period-0 rows are dropped but can
    // still open a curve.
    std::vector<PsaCurve> curves;
    for (const SpectrumRow& r : rows) {
        if (curves.empty() || curves.back().damping != r.damping)
            curves.push_back({r.damping, {}, {}});
        if (r.period > 0) {
            curves.back().period.push_back(r.period);
            curves.back().psa.push_back(r.psa);
        }
    }
    return curves;
}

std::vector<PsaCurve> read_psa_curves(const QString& csv_path, bool ground_rows, int column) {
    QFile file(csv_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(text_of(csv_path) + ": " + text_of(file.errorString()));
    const QByteArray bytes = file.readAll();
    std::vector<PsaCurve> curves;
    int line_number = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++line_number;
        if (line_number == 1 || line.isEmpty()) continue;
        // The last seven fields are numbers (the record's name before them may hold commas).
        std::vector<std::string_view> fields;
        std::string_view rest(line.constData(), std::size_t(line.size()));
        // Fields are peeled from the right, so a name "a,b" stays whole in rest. A line with fewer
        // than seven commas stops short and is rejected below.
        for (int i = 0; i < 7; ++i) {
            const std::size_t comma = rest.rfind(',');
            if (comma == std::string_view::npos) break;
            fields.insert(fields.begin(), rest.substr(comma + 1));
            rest = rest.substr(0, comma);
        }
        const auto value = [](std::string_view t) {
            double v = 0;
            return read_number(t, v) == NumberRead::Number ? std::optional(v) : std::nullopt;
        };
        std::optional<double> damping, period, psa;
        // Index 0 is the damping and 1 the period; column picks the PSA among the seven.
        if (fields.size() == 7)
            damping = value(fields[0]), period = value(fields[1]), psa = value(fields[column]);
        if (!damping || !period || !psa)
            fail(text_of(csv_path) + ":" + std::to_string(line_number) +
                 ": not a row of vannoque-spectra");
        // Same grouping as psa_curves: consecutive rows with one damping make one curve.
        if (curves.empty() || curves.back().damping != *damping)
            curves.push_back({*damping, {}, {}});
        if (*period > 0 || ground_rows) {
            curves.back().period.push_back(*period);
            curves.back().psa.push_back(*psa);
        }
    }
    return curves;
}

// Each line is series,frequency,amplitude. Lines are split by series into the raw and smoothed
// lists, keeping file order, so the two series may be interleaved in the file.
FourierRows read_fourier_rows(const QString& csv_path) {
    QFile file(csv_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(text_of(csv_path) + ": " + text_of(file.errorString()));
    const QByteArray bytes = file.readAll();
    FourierRows out;
    int line_number = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++line_number;
        if (line_number == 1 || line.isEmpty()) continue;
        // series,frequency,amplitude: FAS rows at the transform's bins, FAS_smoothed at the
        // smoothing's centres.
        std::string_view rest(line.constData(), std::size_t(line.size()));
        const std::size_t first = rest.find(',');
        const std::string_view series = rest.substr(0, first);
        const bool raw = series == "FAS";
        // A line with no comma, or a series other than FAS or FAS_smoothed, is rejected.
        bool ok = first != std::string_view::npos && (raw || series == "FAS_smoothed");
        double v[2] = {0, 0};
        if (ok) rest = rest.substr(first + 1);
        for (int i = 0; i < 2 && ok; ++i) {
            // The frequency ends at the next comma and the amplitude takes the rest of the line,
            // so a fourth field makes the amplitude fail to parse.
            const std::size_t comma = i == 0 ? rest.find(',') : rest.size();
            if (comma == std::string_view::npos) {
                ok = false;
                break;
            }
            const std::string_view field = rest.substr(0, comma);
            const auto r = std::from_chars(field.data(), field.data() + field.size(), v[i]);
            // The whole field must be consumed: "1.5x" or a leading space fails the line.
            ok = r.ec == std::errc() && r.ptr == field.data() + field.size();
            rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
        }
        if (!ok) fail(text_of(csv_path) + ":" + std::to_string(line_number) +
                      ": not a row of a Fourier spectrum of vannoque-spectra");
        auto& to_frequency = raw ? out.spectrum.frequency : out.smoothed.frequency;
        auto& to_amplitude = raw ? out.spectrum.amplitude : out.smoothed.amplitude;
        to_frequency.push_back(v[0]);
        to_amplitude.push_back(v[1]);
    }
    return out;
}

}  // namespace vannoque::spectra
