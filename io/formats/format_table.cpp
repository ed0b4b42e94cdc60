#include "format_table.h"

#include <algorithm>

#include "record_file.h"

namespace vannoque::formats {

// Each defined in its own file.
extern const Format kMiniSeedFormat;
extern const Format kSacFormat;
extern const Format kKnetFormat;
extern const Format kCosmosFormat;
extern const Format kGeoNetFormat;
extern const Format kDmgFormat;
extern const Format kEsmFormat;
extern const Format kAt2Format;
extern const Format kColumnsFormat;
extern const Format kPlainFormat;
const Format* fallback_format(std::string_view text, std::string_view separator);

namespace {

// Detection order: binary formats before the text ones; GeoNet's and COSMOS's first lines
// before DMG's, whose "Corrected accelerogram" they may share; AT2's loose "NPTS" late.
const Format* const kTable[] = {
    &kMiniSeedFormat, &kSacFormat, &kKnetFormat, &kGeoNetFormat,  &kCosmosFormat,
    &kDmgFormat,      &kEsmFormat, &kAt2Format,  &kColumnsFormat, &kPlainFormat,
};

}  // namespace

// The Formats are constants with constant initializers: the table of their addresses is whole
// before any code runs.
std::span<const Format* const> format_table() {
    return kTable;
}

const Format* format_of(RecordFormat format) {
    for (const Format* f : kTable)
        if (f->format == format) return f;
    return nullptr;
}

const Format* detect(const Probe& probe, std::string_view separator) {
    for (const Format* f : kTable)
        if (f->is && (f->binary || !probe.binary) && f->is(probe)) return f;
    if (probe.binary) return nullptr;
    return fallback_format(probe.text, separator);
}

FirstLines first_lines(std::string_view text, int n) {
    FirstLines first;
    LineReader lines(text);
    std::string_view line;
    while (first.count < std::min(n, FirstLines::kMax) && lines.next(line))
        first.line[first.count++] = line;
    return first;
}

}  // namespace vannoque::formats
