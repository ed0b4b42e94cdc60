// Numbers in the machine-readable CSV files: "%.6e" with the point, whatever the locale.
#pragma once

#include <QByteArray>

namespace vannoque {

// The text of std::to_chars(value, scientific, 6), e.g. "1.234568e+02", "-5.000000e-07",
// "inf". A file of spectra or Fourier amplitudes holds thousands of them a record; most are
// formed by a short scaling in double whose rounding is decided away from the halfway point, the
// rest (within 10⁻⁸ of a tie, beyond 10^±16 or subnormal) by std::to_chars itself, so every text
// is std::to_chars's to the byte.
void append_csv_number(QByteArray& out, double value);

// The same into buffer (at least 32 bytes); returns the end of the text.
char* format_csv_number(char* buffer, double value);

}  // namespace vannoque
