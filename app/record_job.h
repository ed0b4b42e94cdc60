// One record through what every front end asks of it: read (a file, or the bytes of standard
// input), checked against the work asked (periods the Duhamel method cannot serve), processed
// (baseline, then the band-pass with its pads kept: core's process_samples), and its spectrum
// rows, intensity measures and Fourier spectrum, each only when asked, as data. vannoque-spectra
// writes them as files, the Python module hands them over as arrays.
//
// Messages of a record read here start with the record as given ("quake.AT2:4: …",
// "quake.AT2: T = 0.01 s: …", "stdin: …").
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fourier.h"
#include "measures.h"
#include "pipeline.h"
#include "processing.h"
#include "record_readers.h"
#include "run_control.h"

namespace vannoque::app {

// A record as a front end names it: a file, or "-" for standard input, with a time step given to
// it alone (RECORD@DT).
struct RecordSource {
    QString path;              // as given, without the @DT; "-" is standard input
    std::optional<double> dt;  // s, from RECORD@DT
    bool standard_input() const { return path == QLatin1String("-"); }
};

// The record's name in rows and output file names: the file name, "stdin" for standard input.
QString record_name(const RecordSource& record);

// The record as messages name it: the path as given, "stdin" for standard input.
std::string record_who(const RecordSource& record);

// Reads the record (standard input for "-") with its own time step over the options'. Throws
// AppError (the reader's, naming the file and line) and Cancelled.
GroundRecord read_record(const RecordSource& record, const RecordOptions& options,
                         RunControl* control);

// Where a record's warning goes (an implausible PGA: record_checks.h), from any worker; none:
// not said.
using Warn = std::function<void(const std::string&)>;

// read_record, then the record's warning, if any, to warn: "q.txt: warning: PGA …" (the fix it
// names: "give --units …").
GroundRecord read_checked_record(const RecordSource& record, const RecordOptions& options,
                                 const Warn& warn, RunControl* control);

// The samples every quantity of a record is taken from: the record itself when no processing is
// asked for (no copy), else process_samples' result, pads and all. Throws AppError as
// process_samples does.
class ProcessedSamples {
  public:
    ProcessedSamples(std::span<const double> record, double dt, const Processing& processing);
    // The same of a record no one needs once it is processed: its samples are given back as soon
    // as the processed ones are made (kept, with no copy, when no processing is asked for), so
    // that the record and its processed samples are not both held through the sweep.
    ProcessedSamples(std::vector<double>&& record, double dt, const Processing& processing);
    ProcessedSamples(ProcessedSamples&&) = default;  // the view follows the owned vector's buffer
    ProcessedSamples& operator=(ProcessedSamples&&) = default;
    std::span<const double> samples() const { return view_; }

  private:
    std::vector<double> owned_;
    std::span<const double> view_;
};

// What is asked of one record.
struct RecordJob {
    SpectrumRequest spectrum;  // the grid, damping ratios, method, and the gravity of every result
                               // in g (the measures' too)
    Processing processing;     // before anything else
    bool rows = true;          // the spectrum rows
    bool measures = false;     // the intensity measures
    bool fourier = false;      // the Fourier amplitude spectrum and its smoothing
    double si_damping = kMeasureDamping;  // the measures' SI damping ratio
    // Hz, where the smoothing is taken (smoothed_spectrum keeps those within the record's own).
    std::vector<double> fourier_frequencies = parse_fourier_frequencies(kFourierFrequencies);
    double smoothing_b = kKonnoOhmachiB;
    Warn warn;  // the record's warning, if any (read_checked_record)
};

// A record's Fourier amplitude spectrum and its smoothing.
struct FourierResult {
    FourierSpectrum spectrum;
    SmoothedSpectrum smoothed;  // Konno–Ohmachi, at the job's fourier_frequencies
};

// What a record job gives: each part only when the job asked for it.
struct RecordResult {
    std::vector<SpectrumRow> rows;  // when asked for
    std::optional<IntensityMeasures> measures;
    std::optional<FourierResult> fourier;
};

// What a record is refused for before it is processed: periods the Duhamel method cannot serve
// at its time step, when rows are asked for. Throws AppError.
void check_record_job(const RecordJob& job, double dt);

// The quantities the job asks for, of samples already processed: rows (in the caller's threads,
// through the control), then the Fourier spectrum and its smoothing, then the measures, which
// take what the first two already hold (the rows' SD where the method is the exact one, the
// transform for Tm) rather than computing it again. Throws AppError and Cancelled.
RecordResult record_quantities(std::span<const double> samples, double dt, const RecordJob& job,
                               RunControl* control = nullptr);

// The whole of a record: read, checked, processed, its quantities. Throws AppError whose message
// starts with the record as given, and Cancelled.
RecordResult run_record(const RecordSource& record, const RecordOptions& options,
                        const RecordJob& job, RunControl* control = nullptr);

}  // namespace vannoque::app
