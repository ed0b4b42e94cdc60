// The bridges between the window's texts (QString) and the core's conversions and formats, with
// the window's decimal separator.
#pragma once

#include <QString>
#include <cstdint>

#include "form.h"

namespace vannoque {

double field_real(const Form& form, Field field);
std::int32_t field_int(const Form& form, Field field);

QString scientific_text(const Form& form, double value, int significant_digits);  // "%0.nE"
QString fixed_text(const Form& form, double value, int decimals);                 // "%0.nF"

// The fewest decimals that read back, with the window's separator, as the same double.
QString round_trip_text(const Form& form, double value);

}  // namespace vannoque
