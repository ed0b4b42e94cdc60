// Every result file the front ends write, formed in one place: the spectra, RotD, measures and
// Fourier rows of vannoque-spectra, the suite's tables (the batch's and the suite page's), the
// target alone, and records scaled as PEER AT2 files. CSV files have a header and one row per line
// ended by LF; every number in them follows one rule, "%.6e" with the point whatever the locale
// (append_number), and a name one rule, quoted when it holds a comma, quote or line break
// (append_name). A write that fails is one message, "<who>: <path>: <reason>" (write_failure).
//
//   <record>.csv      record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g
//   <A+B>.rotd.csv    pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,RotD100_angle_deg
//   measures          record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,CAV_m_s,SI_mm,
//                     ASI_g_s,Tp_s,Tm_s
//   <record>.fas.csv  series,frequency_hz,amplitude_mm_s      FAS rows, then FAS_smoothed rows
//   suite.csv         record,damping,scale_factor,mse_ln,selected   one row per record, 1|0
//   suite-mean.csv    period_s,target_PSA_g,mean_PSA_g,ratio        one row per period, the mean
//                                                                   over the selected, scaled
//   target            period_s,PSA_g                                the target at the grid
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fourier.h"
#include "measures.h"
#include "pipeline.h"
#include "record_scaling.h"
#include "rotd.h"
#include "solvers.h"

namespace vannoque::app {

// ---- the rules --------------------------------------------------------------------------------

// "%.6e" with the point, whatever the locale: std::to_chars's text to the byte, formed the quick
// way where it can be (append_csv_number): "1.234568e+06", "-0.000000e+00".
void append_number(QByteArray& out, double value);

// A name as a CSV field: as it is, or between quotes with each quote doubled when it holds a
// comma, quote or line break.
void append_name(QByteArray& out, std::string_view name);

// The message of a write that failed: "<who>: <path>: <reason>", e.g. "quake.AT2:
// out/quake.AT2.csv: No space left on device"; "<path>: <reason>" with no who.
std::string write_failure(std::string_view who, const QString& path, std::string_view reason);

// Writes one result file by the exports' rule (whole or not at all where the file allows it), its
// flush to the disk left to the batch's one sync at its end (write_file_syncing_later,
// deferred_sync.h: the caller runs sync_written_folders). A failure is an AppError worded by
// write_failure.
void write_result_file(std::string_view who, const QString& path, const QByteArray& bytes);

QByteArray header(std::string_view text);

// ---- spectra, RotD, measures, Fourier ---------------------------------------------------------

inline constexpr std::string_view kCsvHeader =
    "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g\n";

// One line per row, an empty field for a quantity the method does not give.
QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows);

inline constexpr std::string_view kRotdHeader =
    "pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,RotD100_angle_deg\n";

// The RotD rows of one pair and damping ratio, the angle a whole number of degrees.
QByteArray rotd_rows(std::string_view pair, double damping, const std::vector<RotdRow>& rows);

inline constexpr std::string_view kMeasuresHeader =
    "record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,CAV_m_s,SI_mm,ASI_g_s,Tp_s,Tm_s\n";

// The header at an SI damping ratio: kMeasuresHeader at 5 %, SI_mm named for any other
// (si_column: SI20_mm at 20 %), so a reader that looks for SI_mm never takes another damping's.
QByteArray measures_header(double si_damping);

// One record's intensity measures as one line.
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
// smoothing at its own frequencies (rows "FAS_smoothed"), each in increasing frequency.
inline constexpr std::string_view kFourierHeader = "series,frequency_hz,amplitude_mm_s\n";
QByteArray fourier_rows(const FourierSpectrum& s, const SmoothedSpectrum& smoothed);

// ---- suites -----------------------------------------------------------------------------------

inline constexpr std::string_view kSuiteHeader = "record,damping,scale_factor,mse_ln,selected\n";
inline constexpr std::string_view kSuiteMeanHeader = "period_s,target_PSA_g,mean_PSA_g,ratio\n";
inline constexpr std::string_view kTargetHeader = "period_s,PSA_g\n";

// records: one name per fit of the suite.
QByteArray suite_csv(std::span<const std::string> records, double damping, const Suite& suite);

QByteArray suite_mean_csv(std::span<const double> periods, std::span<const double> target,
                          const Suite& suite);

QByteArray target_csv(std::span<const double> periods, std::span<const double> target);

// A record as a PEER AT2 file in g, so that a suite can be handed to any program that reads the
// database's records:
//
//   line 1  PEER NGA STRONG MOTION DATABASE RECORD
//   line 2  the title (the record's name and how it was scaled)
//   line 3  ACCELERATION TIME SERIES IN UNITS OF G
//   line 4  NPTS=   7995, DT=   .0050 SEC
//   then    the samples, five a line, "%15.7E" with the point whatever the locale
//
// Seven significant digits keep a sample within 5e-8 of its value relative to it, as PEER's own
// files do. samples in mm/s², dt in s; gravity is mm/s² per g. Refuses an empty record, dt not
// above 0, a gravity not above 0 and a sample that is not finite (naming its index).
QByteArray at2_bytes(std::span<const double> samples, double dt, std::string_view title,
                     double gravity = kStandardGravity);

}  // namespace vannoque::app
