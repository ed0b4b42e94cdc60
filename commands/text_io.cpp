/*
 * Converts between the form's texts and numbers through the core's parsers and formatters, always
 * with the form's decimal separator.
 */
#include "text_io.h"

#include <charconv>

#include "numbers.h"

namespace vannoque {

double field_real(const Form& form, Field field) {
    return str_to_float(form.text(field).toStdString(), form.decimalSeparator());
}

std::int32_t field_int(const Form& form, Field field) {
    return str_to_int(form.text(field).toStdString());
}

QString scientific_text(const Form& form, double value, int significant_digits) {
    return QString::fromStdString(
        format_scientific(value, significant_digits, form.decimalSeparator()));
}

QString fixed_text(const Form& form, double value, int decimals) {
    return QString::fromStdString(format_fixed(value, decimals, form.decimalSeparator()));
}

QString round_trip_text(const Form& form, double value) {
    char digits[400];  // the longest fixed form of a double is some 330 characters
    // With no precision given, std::to_chars in fixed form writes the shortest digits that read
    // back as the same double. It writes no terminator, so the length is taken from end.ptr.
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed);
    return QString::fromLatin1(digits, end.ptr - digits)
        .replace(u'.', QString::fromStdString(form.decimalSeparator()));
}

}  // namespace vannoque
