#include "quantities.h"

#include <charconv>

namespace vannoque::spectra {

namespace {

void append_number(QByteArray& out, double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6).ptr;
    out.append(buffer, end - buffer);
}

void append_field(QByteArray& out, const std::optional<double>& value) {
    out += ',';
    if (value) append_number(out, *value);
}

QByteArray quoted(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return QByteArray(text.data(), qsizetype(text.size()));
    QByteArray q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

}  // namespace

QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows) {
    const QByteArray name = quoted(record);
    QByteArray out;
    out.reserve(qsizetype(rows.size() * (name.size() + 100)));
    for (const SpectrumRow& r : rows) {
        out += name;
        append_field(out, r.damping);
        append_field(out, r.period);
        append_field(out, r.sd);
        append_field(out, r.sv);
        append_field(out, r.sa);
        append_field(out, r.psv);
        append_field(out, r.psa);
        out += '\n';
    }
    return out;
}

}  // namespace vannoque::spectra
