// The record formats: for each, a test on the content (never the file's name) and a reader that
// turns the file into records of the same type. Detection tries them in the table's order, the
// binary ones first; a text that none claims is a plain or two-column file when its first data
// line says so, and no record otherwise. A new format is a new file defining its Format and one
// line in the table (format_table.cpp).
#pragma once

#include <QByteArrayView>
#include <span>
#include <string_view>

#include "format_support.h"

namespace vannoque::formats {

// What detection looks at: the file's bytes, and its decoded text unless it is binary.
struct Probe {
    QByteArrayView bytes;
    std::string_view text;
    bool binary = false;
};

struct Format {
    RecordFormat format;
    const char* name;                // for --format
    const char* title;               // for people: "K-NET/KiK-net ASCII"
    bool binary;                     // reads the bytes, not the text
    bool (*is)(const Probe&);        // the content test; nullptr: chosen by the fallback alone
    Records (*read)(const Source&);  // every acceleration channel, or an AppError
};

std::span<const Format* const> format_table();
const Format* format_of(RecordFormat format);

// The format of the content: the first whose test passes; then Columns or Plain by the first
// data line (after blanks, '#' comments and at most one header line); nullptr when that line is
// no number either, or the content is binary and no binary format claims it.
const Format* detect(const Probe& probe, std::string_view separator);

// The first n lines of text, for the content tests.
struct FirstLines {
    static constexpr int kMax = 8;
    std::string_view line[kMax];
    int count = 0;
};
FirstLines first_lines(std::string_view text, int n = FirstLines::kMax);

}  // namespace vannoque::formats
