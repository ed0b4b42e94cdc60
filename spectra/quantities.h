// Response-spectrum quantities per damping ratio and period, and their CSV form.
#pragma once

#include <QByteArray>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "solvers.h"

namespace vannoque::spectra {

// SD (mm), SV (mm/s), SA (g), PSV = ω·SD (mm/s), PSA = ω²·SD/9800 (g), ω = 2π/T. The Duhamel
// method gives SD and PSA only. A period of 0 is the ground itself: SA = PSA = peak |a|/9800,
// the others 0.
struct SpectrumRow {
    double damping, period, sd;
    std::optional<double> sv, sa, psv;
    double psa;
};

// Damping ratio by damping ratio, each over every period in the order given.
std::vector<SpectrumRow> response_spectrum(std::span<const double> record, double dt,
                                           std::span<const double> periods,
                                           std::span<const double> dampings, Method method);

inline constexpr std::string_view kCsvHeader =
    "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g\n";

// One line per row, "%.6e" with the point whatever the locale, an empty field for a quantity
// the method does not give, the record's name quoted when it holds a comma, quote or break.
QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows);

}  // namespace vannoque::spectra
