#include "result_check.h"

#include <QFile>
#include <charconv>
#include <cstring>
#include <optional>

#include "result_files.h"

namespace vannoque::spectra {
namespace {

using app::kCsvHeader;
using app::kFourierHeader;
using app::kRotdHeader;

std::optional<QByteArray> contents(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    return bytes;
}

// The frame every result file has: its header first, a line break last, no zero byte (the
// blocks of a file whose size reached the disk before its data read as zeros).
bool framed(const QByteArray& bytes, std::string_view header) {
    return bytes.size() > qsizetype(header.size()) && bytes.endsWith('\n') &&
           std::string_view(bytes.constData(), header.size()) == header &&
           std::memchr(bytes.constData(), 0, std::size_t(bytes.size())) == nullptr;
}

}  // namespace

bool result_file_whole(const QString& path, std::string_view header, const QString& name,
                       std::size_t rows) {
    const std::optional<QByteArray> bytes = contents(path);
    if (!bytes || !framed(*bytes, header)) return false;
    const std::size_t per_row = 1 + std::size_t(name.count(u'\n'));
    return std::size_t(bytes->count('\n')) == 1 + rows * per_row;
}

bool fourier_file_whole(const QString& path, std::span<const double> centres) {
    const std::optional<QByteArray> bytes = contents(path);
    if (!bytes || !framed(*bytes, kFourierHeader)) return false;
    // FAS rows from the first line after the header, then the FAS_smoothed rows to the end.
    std::string_view rest(bytes->constData() + kFourierHeader.size(),
                          std::size_t(bytes->size()) - kFourierHeader.size());
    std::size_t raw = 0, smoothed = 0;
    double first = 0, last = 0;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');  // there is one: the file ends with a break
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        if (line.starts_with("FAS,")) {
            if (smoothed) return false;  // a raw row after the smoothed ones
            const std::string_view f = line.substr(4, line.find(',', 4) - 4);
            double v = 0;
            if (std::from_chars(f.data(), f.data() + f.size(), v).ec != std::errc()) return false;
            (raw == 0 ? first : last) = v;
            if (raw == 0) last = v;
            ++raw;
        } else if (line.starts_with("FAS_smoothed,")) {
            ++smoothed;
        } else {
            return false;
        }
    }
    std::size_t expected = 0;
    if (raw)
        for (const double c : centres) expected += c >= first && c <= last;
    return raw > 0 && smoothed == expected;
}

bool earlier_result_whole(const Options& o, const QString& output, const QString& name,
                          const QString& fourier_file) {
    const std::size_t rows = o.spectrum.periods.size() * o.spectrum.dampings.size();
    if (!result_file_whole(output, o.rotd ? kRotdHeader : kCsvHeader, name, rows)) return false;
    return o.rotd || !o.fourier || fourier_file_whole(fourier_file, o.fourier_frequencies);
}

}  // namespace vannoque::spectra
