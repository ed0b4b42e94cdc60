// The line of the record's intensity measures on the time-history page: PGA, PGV, Arias
// intensity and the significant duration D5–95 of the record as imported (every sample, not
// scaled by gf) at the time step in 地震波时间间隔, with the window's g = 9800 mm/s², the g of
// its third chart and its spectra. The formulas are the core's (core/measures.h); this only
// decides what a record that leaves a measure undefined shows, and writes the line.
#pragma once

#include <QString>
#include <optional>
#include <span>
#include <string>

namespace vannoque {

struct RecordMeasures {
    // Nothing where the measure is undefined: every one for a record of fewer than 2 samples,
    // the duration for a record that is zero throughout (its Husid curve never rises).
    std::optional<double> pga_g, pgv_mm_s, arias_m_s, d5_95_s;
};

// The measures of the record (mm/s²) sampled every dt s (dt > 0, as the time history has
// checked it), with gravity in mm/s² per g.
RecordMeasures record_measures(std::span<const double> record, double dt, double gravity);

// "PGA 0.348 g   PGV 334 mm/s   Arias 1.65 m/s   D5–95 11.3 s": each value to three significant
// digits with the window's separator, an undefined one as "—" and the reason after the line.
QString measures_line(const RecordMeasures& measures, const std::string& separator);

// A value to three significant digits in fixed notation ("0.348", "11.3", "334", "1235"), or
// as "1.23e-5" below 1e-4 and from 1e6 on, where fixed notation would run long; "0" for zero.
// The separator replaces the point. A value that is not finite reads "—".
QString three_digits(double value, const std::string& separator);

}  // namespace vannoque
