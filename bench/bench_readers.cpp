// The record readers alone, on bytes already in memory, beside the readers they replaced (kept
// here, and only here, so that both run in one process on the same bytes):
//   at2_8000        an 8000-sample AT2 file in PEER's layout, five values a line, and the bare
//                   from_chars loop over its values as the floor
//   plain_window    the window's import of a 1 000 000-line plain record: format detection and
//                   the window's conversion with its decimal separator
//   detect_plain    format detection alone on that record
//   knet_1e6, cosmos_1e6
//                   the databases' layouts with 1 000 000 samples: K-NET's free-form counts,
//                   eight a line, and COSMOS's fixed-width (8F10.5) fields, each beside the bare
//                   from_chars loop over the same bytes
//   file_at2_1e6, file_plain_1e6, file_columns_1e6
//                   a file on disk of 1 000 000 samples read as the batch program reads it
//                   (read_ground_record: the file mapped, its pages given back behind the
//                   reader), beside the floor: the same file mapped and from_chars over its
//                   values, nothing checked (bytes a second: the speed of the AT2 text)
//   build/bench/readers_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only
#include <benchmark/benchmark.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <map>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "errors.h"
#include "numbers.h"
#include "record_file.h"
#include "record_readers.h"

namespace {

using namespace vannoque;

// An enveloped random acceleration of about 0.3 g in g, "%15.7E" five values a line.
QByteArray at2_record(int samples) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    QByteArray text =
        "PEER NGA STRONG MOTION DATABASE RECORD\nSynthetic, 1/1/2000, Bench, 0\n"
        "ACCELERATION TIME SERIES IN UNITS OF G\n";
    text += QByteArray("NPTS=") + QByteArray::number(samples).rightJustified(7) +
            ", DT=   .0050 SEC,\n";
    double smooth = 0;
    char value[32];
    for (int i = 0; i < samples; ++i) {
        // Longer records repeat the 8000-step shape (its tail would reach exponents of three
        // digits, which run into the next field at this width).
        const double t = (i % 8000) * 0.005;
        smooth = 0.8 * smooth + 0.2 * noise(rng);
        const double envelope = std::min(1.0, t / 2.0) * std::exp(-std::max(0.0, t - 10.0) / 8.0);
        std::snprintf(value, sizeof value, "%15.7E", 0.75 * smooth * envelope);
        text += value;
        if (i % 5 == 4 || i == samples - 1) text += '\n';
    }
    return text;
}

QByteArray plain_record(int lines) {
    QByteArray text;
    char value[32];
    for (int i = 0; i < lines; ++i) {
        std::snprintf(value, sizeof value, "%.6f\r\n", 2940 * std::sin(i * 0.01));
        text += value;
    }
    return text;
}

// The readers as they were: the text decoded into a QString, a QString and a std::string per
// line, regular expressions over the header, and detection by splitting the whole file.
namespace before {

QStringList record_lines(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines << text.sliced(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.sliced(start);
    return lines;
}

std::vector<std::string> utf8_lines(const QByteArray& bytes) {
    std::vector<std::string> lines;
    for (const QString& line : record_lines(bytes)) lines.push_back(line.toStdString());
    return lines;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

std::vector<std::string_view> split_blanks(std::string_view s) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && is_blank(s[i])) ++i;
        const std::size_t start = i;
        while (i < s.size() && !is_blank(s[i])) ++i;
        if (i > start) fields.push_back(s.substr(start, i - start));
    }
    return fields;
}

bool is_number(std::string_view s) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
        return i - start;
    };
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t mantissa = digits();
    if (i < s.size() && s[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == s.size();
}

double number(std::string_view token, double factor) {
    if (!is_number(token)) fail("not a number");
    const double value = str_to_float(token, kPoint) * factor;
    if (!std::isfinite(value)) fail("out of range");
    return value;
}

std::vector<std::string_view> column_fields(std::string_view line) {
    if (line.find(',') == std::string_view::npos) return split_blanks(line);
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(trim(line.substr(start, comma - start)));
        if (comma == std::string_view::npos) return fields;
        start = comma + 1;
    }
}

RecordFormat detect_in(const std::vector<std::string>& lines) {
    for (std::size_t i = 0; i < std::min<std::size_t>(4, lines.size()); ++i)
        if (QString::fromStdString(lines[i]).contains(u"NPTS", Qt::CaseInsensitive))
            return RecordFormat::At2;
    bool header_allowed = true;
    for (const std::string& line : lines) {
        const std::string_view t = trim(line);
        if (t.empty() || t.front() == '#') continue;
        const auto fields = column_fields(line);
        if (header_allowed && !std::all_of(fields.begin(), fields.end(), is_number)) {
            header_allowed = false;
            continue;
        }
        return fields.size() == 2 ? RecordFormat::Columns : RecordFormat::Plain;
    }
    return RecordFormat::Plain;
}

GroundRecord read_at2(const std::vector<std::string>& lines) {
    const QString units_line = QString::fromStdString(lines[2]).toUpper();
    if (units_line.contains(u"VELOCITY") || units_line.contains(u"DISPLACEMENT")) fail("velocity");
    static const QRegularExpression units_of(QStringLiteral(R"(UNITS\s+OF\s+([^\s,]+))"));
    if (!units_of.match(units_line).hasMatch()) fail("units");
    const QString count_line = QString::fromStdString(lines[3]);
    static const QRegularExpression npts_is(QStringLiteral(R"(NPTS\s*=\s*([^\s,]*))"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression dt_is(QStringLiteral(R"(\bDT\s*=\s*([^\s,]*))"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression older(QStringLiteral(R"(^\s*(\S+)\s+(\S+)\s+NPTS\s*,\s*DT\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto npts_match = npts_is.match(count_line), dt_match = dt_is.match(count_line);
    const auto older_match = older.match(count_line);
    if (!(npts_match.hasMatch() && dt_match.hasMatch()) && !older_match.hasMatch()) fail("npts");
    const auto npts = static_cast<std::size_t>(std::stol(npts_match.captured(1).toStdString()));
    const double dt = number(dt_match.captured(1).toStdString(), 1.0);
    GroundRecord record{{}, dt, RecordFormat::At2};
    record.samples.reserve(npts);
    for (std::size_t i = 4; i < lines.size(); ++i)
        for (std::string_view token : split_blanks(lines[i]))
            record.samples.push_back(number(token, kGravity));
    if (record.samples.size() != npts) fail("count");
    return record;
}

GroundRecord parse_at2(const QByteArray& bytes) {
    const std::vector<std::string> lines = utf8_lines(bytes);
    if (detect_in(lines) != RecordFormat::At2) fail("not AT2");
    return read_at2(lines);
}

// The window's import of a plain record: detection over the whole file, then each line again.
std::vector<double> window_plain(const QByteArray& bytes, std::string_view separator) {
    if (detect_in(utf8_lines(bytes)) == RecordFormat::At2) fail("AT2");
    const QStringList lines = record_lines(bytes);
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) samples.push_back(str_to_float(line.toStdString(), separator));
    return samples;
}

}  // namespace before

const QByteArray& at2_8000() {
    static const QByteArray bytes = at2_record(8000);
    return bytes;
}

const QByteArray& plain_1e6() {
    static const QByteArray bytes = plain_record(1'000'000);
    return bytes;
}

void at2_8000_before(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(before::parse_at2(at2_8000()));
    state.SetBytesProcessed(state.iterations() * at2_8000().size());
}

void at2_8000_now(benchmark::State& state) {
    const RecordOptions options{.gravity = kGravity};
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_ground_record(at2_8000(), "bench.AT2", options));
    state.SetBytesProcessed(state.iterations() * at2_8000().size());
}

// The floor: from_chars over the same values, nothing checked, no lines, no messages.
void at2_8000_from_chars(benchmark::State& state) {
    const QByteArray& bytes = at2_8000();
    const char* body = bytes.constData();
    for (int line = 0; line < 4; ++line) body = std::strchr(body, '\n') + 1;
    const char* const end = bytes.constData() + bytes.size();
    std::vector<double> values;
    for (auto _ : state) {
        values.clear();
        values.reserve(8000);
        for (const char* p = body;;) {
            while (p != end && (*p == ' ' || *p == '\n')) ++p;
            if (p == end) break;
            double value = 0;
            p = std::from_chars(p, end, value).ptr;
            values.push_back(value);
        }
        benchmark::DoNotOptimize(values.data());
    }
    if (values.size() != 8000) state.SkipWithError("not 8000 values");
}

void plain_window_before(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(before::window_plain(plain_1e6(), kPoint));
}

void plain_window_now(benchmark::State& state) {
    for (auto _ : state) {
        const RecordText text(plain_1e6());
        if (detect_format(text) != RecordFormat::Plain) fail("not plain");
        benchmark::DoNotOptimize(record_values(text, kPoint, "bench.txt"));
    }
}

void detect_plain_before(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(before::detect_in(before::utf8_lines(plain_1e6())));
}

void detect_plain_now(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(detect_format(plain_1e6()));
}

// A K-NET file of n counts: 17 header lines, then eight counts a line.
QByteArray knet_record(int n) {
    QByteArray text;
    const char* header[] = {"Origin Time       2018/01/24 19:51:00", "Lat.              41.0",
                            "Long.             142.5", "Depth. (km)       30",
                            "Mag.              6.2", "Station Code      AOM001",
                            "Station Lat.      41.5267", "Station Long.     140.9244",
                            "Station Height(m) 39", "Record Time       2018/01/24 19:51:43",
                            "Sampling Freq(Hz) 100Hz"};
    for (const char* line : header) text += QByteArray(line) + "\n";
    text += "Duration Time(s)  " + QByteArray::number(n / 100) + "\n";
    text += "Dir.              E-W\nScale Factor      3920(gal)/6182761\n"
            "Max. Acc. (gal)   4.078\nLast Correction   2018/01/24 19:51:43\nMemo.\n";
    char value[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(value, sizeof value, "%9d", int(-12000 + 3000 * std::sin(i * 0.01)));
        text += value;
        if (i % 8 == 7 || i == n - 1) text += '\n';
    }
    return text;
}

// A COSMOS section of n values in (8F10.5), its headers filled with the unknown value.
QByteArray cosmos_record(int n) {
    QByteArray text = "Corrected acceleration    (Format v01.20 with 13 text lines) Src: bench\n";
    for (int i = 2; i <= 12; ++i) text += "text\n";
    text += "Values used when parameter or data value is unknown/unspecified:   -999, -999.0\n";
    text += " 100 Integer-header values follow on  10 lines, Format= (10I8)\n";
    for (int line = 0; line < 10; ++line) {
        for (int k = 0; k < 10; ++k) {
            const int index = 10 * line + k;
            const int value = index == 1 ? 1 : index == 2 ? 4 : -999;
            text += QByteArray::number(value).rightJustified(8);
        }
        text += '\n';
    }
    text += " 100 Real-header values follow on  20 lines, Format= (5F15.6)\n";
    for (int line = 0; line < 20; ++line) {
        for (int k = 0; k < 5; ++k)
            text += (5 * line + k == 61 ? QByteArray("5.000000") : QByteArray("-999.000000"))
                        .rightJustified(15);
        text += '\n';
    }
    text += "  0 Comment line(s) follow, each starting with a \"|\":\n";
    text += QByteArray::number(n).rightJustified(8) +
            " acceleration pts, approx 5000 secs, units=cm/sec2(04),Format=(8F10.5)\n";
    char value[32];
    for (int i = 0; i < n; ++i) {
        std::snprintf(value, sizeof value, "%10.5f", 30 * std::sin(i * 0.01));
        text += value;
        if (i % 8 == 7 || i == n - 1) text += '\n';
    }
    text += "End-of-data for Chan  1 acceleration\n";
    return text;
}

const QByteArray& knet_1e6() {
    static const QByteArray bytes = knet_record(1'000'000);
    return bytes;
}

const QByteArray& cosmos_1e6() {
    static const QByteArray bytes = cosmos_record(1'000'000);
    return bytes;
}

void read_now(benchmark::State& state, const QByteArray& bytes) {
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_ground_record(bytes, "bench", RecordOptions{}));
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

// The floor: from_chars over every value after the header, nothing checked.
void read_from_chars(benchmark::State& state, const QByteArray& bytes, const char* after) {
    const char* body = std::strstr(bytes.constData(), after);
    body = std::strchr(body, '\n') + 1;
    const char* const end = bytes.constData() + bytes.size();
    std::vector<double> values;
    for (auto _ : state) {
        values.clear();
        for (const char* p = body; p < end;) {
            while (p != end && (*p == ' ' || *p == '\n')) ++p;
            if (p == end || *p == 'E') break;
            double value = 0;
            p = std::from_chars(p, end, value).ptr;
            values.push_back(value);
        }
        benchmark::DoNotOptimize(values.data());
    }
    if (values.size() != 1'000'000) state.SkipWithError("not 1 000 000 values");
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void knet_1e6_now(benchmark::State& state) {
    read_now(state, knet_1e6());
}
void knet_1e6_from_chars(benchmark::State& state) {
    read_from_chars(state, knet_1e6(), "Memo.");
}
void cosmos_1e6_now(benchmark::State& state) {
    read_now(state, cosmos_1e6());
}
void cosmos_1e6_from_chars(benchmark::State& state) {
    read_from_chars(state, cosmos_1e6(), "acceleration pts");
}

// Files on disk, written once into a temporary folder.
const QString& bench_file(const char* name, const QByteArray& (*bytes)()) {
    static QTemporaryDir dir;
    static std::map<std::string, QString> paths;
    auto [it, fresh] = paths.emplace(name, dir.filePath(QString::fromLatin1(name)));
    if (fresh) {
        QFile f(it->second);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes()) != bytes().size())
            fail("cannot write the bench file");
    }
    return it->second;
}

const QByteArray& at2_1e6() {
    static const QByteArray bytes = at2_record(1'000'000);
    return bytes;
}

const QByteArray& plain_lf_1e6() {
    static const QByteArray bytes = [] {
        QByteArray text = plain_1e6();
        text.replace("\r\n", "\n");
        return text;
    }();
    return bytes;
}

const QByteArray& columns_1e6() {
    static const QByteArray bytes = [] {
        QByteArray text = "time,acceleration\n";
        char row[64];
        for (int i = 0; i < 1'000'000; ++i) {
            std::snprintf(row, sizeof row, "%.3f,%.6f\n", i * 0.005, 2940 * std::sin(i * 0.01));
            text += row;
        }
        return text;
    }();
    return bytes;
}

void read_file(benchmark::State& state, const char* name, const QByteArray& (*bytes)(),
               const RecordOptions& options) {
    const QString& path = bench_file(name, bytes);
    for (auto _ : state) benchmark::DoNotOptimize(read_ground_record(path, options).samples.data());
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

// The floor: the file mapped, and from_chars over every number after skip_lines lines (every
// second one from the first where pick_second: the columns' accelerations), nothing checked.
void map_from_chars(benchmark::State& state, const char* name, const QByteArray& (*bytes)(),
                    int skip_lines, bool pick_second) {
    const QString& path = bench_file(name, bytes);
    std::vector<double> values;
    for (auto _ : state) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) fail("cannot open the bench file");
        const char* p = reinterpret_cast<const char*>(file.map(0, file.size()));
        const char* const end = p + file.size();
        for (int line = 0; line < skip_lines; ++line) p = std::find(p, end, '\n') + 1;
        values.clear();
        values.reserve(1'000'000);
        for (bool take = !pick_second;; take = pick_second ? !take : true) {
            while (p != end && (*p == ' ' || *p == '\n' || *p == ',')) ++p;
            if (p == end) break;
            double value = 0;
            p = std::from_chars(p, end, value).ptr;
            if (take) values.push_back(value);
        }
        benchmark::DoNotOptimize(values.data());
    }
    if (values.size() != 1'000'000) state.SkipWithError("not 1 000 000 values");
    state.SetBytesProcessed(state.iterations() * bytes().size());
}

void file_at2_1e6(benchmark::State& state) {
    read_file(state, "rec.AT2", at2_1e6, {});
}
void file_at2_1e6_from_chars(benchmark::State& state) {
    map_from_chars(state, "rec.AT2", at2_1e6, 4, false);
}
void file_plain_1e6(benchmark::State& state) {
    read_file(state, "rec.txt", plain_lf_1e6, {.dt = 0.01});
}
void file_plain_1e6_from_chars(benchmark::State& state) {
    map_from_chars(state, "rec.txt", plain_lf_1e6, 0, false);
}
void file_columns_1e6(benchmark::State& state) {
    read_file(state, "rec.csv", columns_1e6, {});
}
void file_columns_1e6_from_chars(benchmark::State& state) {
    map_from_chars(state, "rec.csv", columns_1e6, 1, true);
}

// Interleaved so that a noisy neighbour on the machine slows both sides alike.
BENCHMARK(at2_8000_before)->Unit(benchmark::kMicrosecond);
BENCHMARK(at2_8000_now)->Unit(benchmark::kMicrosecond);
BENCHMARK(at2_8000_from_chars)->Unit(benchmark::kMicrosecond);
BENCHMARK(detect_plain_before)->Unit(benchmark::kMillisecond);
BENCHMARK(detect_plain_now)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_window_before)->Unit(benchmark::kMillisecond);
BENCHMARK(plain_window_now)->Unit(benchmark::kMillisecond);
BENCHMARK(knet_1e6_now)->Unit(benchmark::kMillisecond);
BENCHMARK(knet_1e6_from_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(cosmos_1e6_now)->Unit(benchmark::kMillisecond);
BENCHMARK(cosmos_1e6_from_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(file_at2_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(file_at2_1e6_from_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(file_plain_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(file_plain_1e6_from_chars)->Unit(benchmark::kMillisecond);
BENCHMARK(file_columns_1e6)->Unit(benchmark::kMillisecond);
BENCHMARK(file_columns_1e6_from_chars)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
