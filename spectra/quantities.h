// The CSV form of spectrum rows.
#pragma once

#include <QByteArray>
#include <string_view>
#include <vector>

#include "pipeline.h"

namespace vannoque::spectra {

inline constexpr std::string_view kCsvHeader =
    "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g\n";

// One line per row, "%.6e" with the point whatever the locale, an empty field for a quantity
// the method does not give, the record's name quoted when it holds a comma, quote or break.
QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows);

}  // namespace vannoque::spectra
