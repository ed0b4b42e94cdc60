#include "target_file.h"

#include <QFileInfo>
#include <algorithm>
#include <string>

#include "errors.h"
#include "record_file.h"
#include "record_readers.h"

namespace vannoque {
namespace {

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

// A line's fields as the columns records split them: at commas when it holds one, else at runs
// of blanks and tabs.
std::vector<std::string_view> fields_of(std::string_view line) {
    std::vector<std::string_view> fields;
    if (line.find(',') != std::string_view::npos) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = line.find(',', start);
            fields.push_back(trim(line.substr(start, comma - start)));
            if (comma == std::string_view::npos) return fields;
            start = comma + 1;
        }
    }
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && is_blank(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !is_blank(line[i])) ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// A field that begins as a number does (a sign, a point, then a digit): "0.5", "-.2", "1e-3"
// and the typo "0.5s"; not "period", "T(s)", "Sa_g", nor the typo "O.5" (whose line is data
// all the same when its other field begins as a number).
bool starts_as_number(std::string_view field) {
    std::size_t i = 0;
    if (i < field.size() && (field[i] == '+' || field[i] == '-')) ++i;
    if (i < field.size() && field[i] == '.') ++i;
    return i < field.size() && field[i] >= '0' && field[i] <= '9';
}

}  // namespace

std::vector<TargetPoint> parse_target_points(const QByteArray& bytes, const QString& name) {
    const std::string file = name.toStdString();
    const RecordText text(bytes);
    if (text.binary()) fail(file + ": not a target file (binary content)");
    std::vector<TargetPoint> points;
    bool header_allowed = true;
    LineReader lines(text.text());
    std::string_view raw;
    while (lines.next(raw)) {
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') continue;
        const auto fields = fields_of(line);
        // The header is a first line none of whose fields begins as a number: a first data row
        // with a typo ("0.1 O.5", "0.1 0.5g") is refused, naming its line, not skipped.
        const bool header = std::none_of(fields.begin(), fields.end(), starts_as_number);
        const std::string at = file + ":" + std::to_string(lines.count()) + ": ";
        if (header_allowed && header) {
            header_allowed = false;
            continue;
        }
        header_allowed = false;
        if (fields.size() != 2)
            fail(at + quoted(line) + " has " + std::to_string(fields.size()) +
                 " columns, not period and Sa");
        double values[2] = {0, 0};
        for (int i = 0; i < 2; ++i) {
            const NumberRead read = read_number(fields[i], values[i]);
            if (read != NumberRead::Number) fail(at + quoted(fields[i]) + " " + number_refusal(read));
        }
        points.push_back({values[0], values[1], lines.count()});
    }
    if (points.empty()) fail(file + ": no points of period and Sa");
    return points;
}

TabulatedSpectrum read_target_file(const QString& path) {
    // A folder, pipe or device is named as what it is; read_record_bytes then refuses what could
    // not be opened or read, and anything that changed into such a file in between.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        fail(path.toStdString() + ": is " + (info.isDir() ? "a folder" : "not a regular file") +
             ", not a target file");
    return TabulatedSpectrum(path.toStdString(),
                             parse_target_points(read_record_bytes(path), path));
}

DesignSpectrum load_target(std::string_view text) {
    TargetSpec spec = parse_target_spec(text);
    if (const auto* named = std::get_if<TargetFile>(&spec))
        return read_target_file(QString::fromStdString(named->path));
    return std::get<DesignSpectrum>(std::move(spec));
}

}  // namespace vannoque
