#include "text_io.h"

#include "numbers.h"

namespace vannoque {

double field_real(const Form& form, Field field) {
    return str_to_float(form.text(field).toStdString());
}

std::int32_t field_int(const Form& form, Field field) {
    return str_to_int(form.text(field).toStdString());
}

QString scientific_text(double value, int significant_digits) {
    return QString::fromStdString(format_scientific(value, significant_digits));
}

QString fixed_text(double value, int decimals) {
    return QString::fromStdString(format_fixed(value, decimals));
}

std::string file_reason(const QString& error_string) {
    std::string reason = error_string.toStdString();
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\n' ||
                               reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

}  // namespace vannoque
