// The bridges between the window's texts (QString) and the core's conversions and formats.
#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "form.h"

namespace vannoque {

double field_real(const Form& form, Field field);
std::int32_t field_int(const Form& form, Field field);

QString scientific_text(double value, int significant_digits);  // "%0.nE"
QString fixed_text(double value, int decimals);                 // "%0.nF"

// The operating system's description of a file error, without trailing spaces, line breaks and
// full stops, as it stands inside "Cannot open file ..." and "Cannot create file ...".
std::string file_reason(const QString& error_string);

}  // namespace vannoque
