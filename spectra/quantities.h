// The CSV form of spectrum rows.
#pragma once

#include <QByteArray>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fourier.h"
#include "measures.h"
#include "pipeline.h"
#include "rotd.h"

namespace vannoque::spectra {

inline constexpr std::string_view kCsvHeader =
    "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g\n";

// One line per row, "%.6e" with the point whatever the locale, an empty field for a quantity
// the method does not give, the record's name quoted when it holds a comma, quote or break.
QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows);

inline constexpr std::string_view kRotdHeader =
    "pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,RotD100_angle_deg\n";

// The RotD rows of one pair and damping ratio, "%.6e" as the spectrum rows, the angle a whole
// number of degrees, the pair's name quoted as a record's.
QByteArray rotd_rows(std::string_view pair, double damping, const std::vector<RotdRow>& rows);

inline constexpr std::string_view kMeasuresHeader =
    "record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,CAV_m_s,SI_mm,ASI_g_s,Tp_s,Tm_s\n";

// The header at an SI damping ratio: kMeasuresHeader at 5 %, SI_mm named for any other
// (si_column: SI20_mm at 20 %), so a reader that looks for SI_mm never takes another damping's.
QByteArray measures_header(double si_damping);

// One record's intensity measures as one line, "%.6e" as the spectrum rows.
QByteArray measures_row(std::string_view record, const IntensityMeasures& m);

// A row of a measures file: the record's name as written (unquoted) and the whole line, its
// break included.
struct MeasuresRow {
    std::string record;
    QByteArray line;
};

// The rows of a measures file this program wrote at that SI damping ratio, in the file's order;
// nothing when the bytes do not begin with measures_header(si_damping) or a row is not a name and
// eleven fields.
std::optional<std::vector<MeasuresRow>> read_measures_rows(const QByteArray& bytes,
                                                           double si_damping = kMeasureDamping);

// A record's Fourier file: its amplitude spectrum at every frequency (rows "FAS"), then the
// smoothing at its own frequencies (rows "FAS_smoothed"), each in increasing frequency, "%.6e".
inline constexpr std::string_view kFourierHeader = "series,frequency_hz,amplitude_mm_s\n";
QByteArray fourier_rows(const FourierSpectrum& s, const SmoothedSpectrum& smoothed);

}  // namespace vannoque::spectra
