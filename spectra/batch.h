// One record through vannoque-spectra, and what a batch's output folder keeps. The program and
// the batch benchmark both call process_record, so the benchmark measures the program's path.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fourier.h"
#include "options.h"
#include "pipeline.h"
#include "record_readers.h"
#include "run_control.h"

namespace vannoque::spectra {

struct RecordRequest {
    SpectrumRequest spectrum;
    RecordOptions record;
    std::optional<QString> out_dir;  // write DIR/<name>.csv; without it the CSV comes back
    bool keep_rows = false;  // the rows (and the Fourier spectrum) come back too, for the plot
    Processing processing;           // before the spectrum: baseline, then filter (pads kept)
    bool measures = false;  // the intensity measures come back too
    bool fourier = false;   // write DIR/<name>.fas.csv (the current folder without DIR)
    double si_damping = kMeasureDamping;  // the measures' SI damping ratio
    std::vector<double> fourier_frequencies = parse_fourier_frequencies(kFourierFrequencies);
    // Where a record's warning goes (an implausible PGA: record_checks.h), from any worker;
    // none: not said. Each record is read by app's read_checked_record.
    std::function<void(const std::string&)> warn;
};

struct RecordResult {
    QByteArray csv;                 // the rows without the header, when not written to a file
    std::vector<SpectrumRow> rows;  // when asked for
    QByteArray measures;            // the measures' CSV line, when asked for
    // With keep_rows and fourier, the Fourier spectrum written and its smoothing (for the plot).
    FourierSpectrum fourier;
    SmoothedSpectrum fourier_smoothed;
};

// DIR/<record name>.csv.
QString output_path(const QString& dir, const RecordArgument& record);

// DIR/<record name>.fas.csv, or <record name>.fas.csv in the current folder without DIR.
QString fourier_path(const std::optional<QString>& dir, const RecordArgument& record);

// Reads the record (standard input for "-"; its warning to request.warn), sweeps it and writes
// DIR/<name>.csv by the exports' rule (app::write_result_file, synced at the batch's end), or
// returns the CSV. Throws AppError whose message starts with the record as given
// ("quake.AT2:4: …", "quake.AT2: T = 0.01 s: …",
// "quake.AT2: out/quake.AT2.csv: No space left on device"), and Cancelled through the control.
RecordResult process_record(const RecordArgument& record, const RecordRequest& request,
                            RunControl* control = nullptr);

// The record's line of the measures file alone, as process_record forms it (read, processed,
// measured), for a record whose spectra an earlier run wrote. Throws AppError as process_record.
QByteArray record_measures(const RecordArgument& record, const RecordRequest& request,
                           RunControl* control = nullptr);

// The manifest DIR/vannoque-spectra.manifest: the options that made the folder's CSV files.
inline constexpr const char* kManifestName = "vannoque-spectra.manifest";
QByteArray manifest_text(const Options& options);

// Nothing when `held` (a manifest's text) describes the same results as `wanted`, else the
// message naming the option that differs, e.g.
// "--damping: the results in out/ were made with 0.05, this run asks for 0.02,0.05".
std::optional<std::string> manifest_difference(const QByteArray& held, const QByteArray& wanted,
                                               const QString& dir);

// PSA against period per damping ratio, read back from a CSV this program wrote; periods of 0
// are left out unless ground_rows (a suite needs the whole grid). The curve is that of `column`
// among the last seven fields of a row (6: PSA_g; 3 and 4: RotD50_g and RotD100_g of a pair's
// file). Throws AppError naming the file.
struct PsaCurve {
    double damping;
    std::vector<double> period, psa;
};
std::vector<PsaCurve> read_psa_curves(const QString& csv_path, bool ground_rows = false,
                                      int column = 6);
std::vector<PsaCurve> psa_curves(const std::vector<SpectrumRow>& rows);

// A Fourier spectrum and its smoothing read back from a <name>.fas.csv this program wrote.
// Throws AppError naming the file (and the line).
struct FourierRows {
    FourierSpectrum spectrum;
    SmoothedSpectrum smoothed;
};
FourierRows read_fourier_rows(const QString& csv_path);

}  // namespace vannoque::spectra
