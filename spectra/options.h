// The command line of vannoque-spectra, read through QCommandLineParser.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fourier.h"
#include "measures.h"
#include "pipeline.h"
#include "processing.h"
#include "record_job.h"
#include "record_readers.h"
#include "suite_options.h"

namespace vannoque::spectra {

// A command line that cannot be run: exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One record on the command line: a file, or "-" for standard input, with the time step given
// to it alone as RECORD@DT.
using RecordArgument = app::RecordSource;

struct Options {
    enum class Action { Run, Help, Version } action = Action::Run;
    SpectrumRequest spectrum;  // periods, damping ratios, method, gravity
    QString periods_text = QStringLiteral("0.05:6:0.05");  // as given, for the manifest's messages
    RecordOptions record;
    std::optional<QString> out_dir;
    std::optional<QString> plot;
    int jobs = 0;  // as asked; 0: every core
    bool skip_existing = false;
    std::optional<int> baseline;      // order of the polynomial removed from each record
    std::optional<Band> filter;       // band-pass applied after the baseline
    std::optional<QString> measures;  // FILE.csv: one row of intensity measures a record
    double si_damping = kMeasureDamping;  // the damping ratio of the measures' SI
    bool fourier = false;             // <record>.fas.csv a record, in DIR or the current folder
    // The centres of the Fourier file's smoothed spectrum (--fourier-frequencies).
    std::vector<double> fourier_frequencies = parse_fourier_frequencies(kFourierFrequencies);
    std::vector<RecordArgument> records;
    std::optional<SuiteOptions> suite;  // --target and the scaling of records to it
    // --rotd: RotD spectra of pairs of components, indices into records (first, second), in
    // place of each record's spectrum; with --rotd-pairs auto, the records no name paired.
    bool rotd = false;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::vector<std::size_t> unpaired;
    std::vector<std::size_t> verticals;  // vertical components, left out of the pairs with a note
    bool pairs_found = false;            // --rotd-pairs auto: the run says which pairs it made
    // --match: each record (each pair with --rotd) matched to --target over the --scale range.
    struct Match {
        int iterations = 15;    // --match-iterations
        double tolerance = 0;   // --match-tolerance: stop once the largest misfit is within it
        double percentile = 100;  // --match-rotd: the pairs' RotDnn
    };
    std::optional<Match> match;
};

// --match-iterations at most: each is one spectrum of the record (of 180 angles for a pair).
inline constexpr int kMaxMatchIterations = 1000;

// The arguments after the program's name. Throws UsageError.
Options parse_options(const QStringList& args);

// Periods from "@FILE": one grid or list a line ('#' comments and blank lines allowed), refused
// over kMaxPeriodFileBytes. Other text goes to parse_period_grid. Throws UsageError naming
// --periods and the value.
inline constexpr qint64 kMaxPeriodFileBytes = 1 << 20;
std::vector<double> parse_periods(std::string_view text);

// RECORD, RECORD@DT or "-". An argument that names an existing file is that file, even with an
// '@' in its name. Throws UsageError.
RecordArgument parse_record_argument(const QString& text);

// The threads a batch asks for: `requested` (0: every core), at most 4 per core, as the Python
// module caps its threads (capped_threads in threads.h).
int capped_jobs(int requested, int cores);

// Every option's long name (and short one), as the parser knows them; the help names each.
QStringList option_names();

std::string help_text();
std::string version_text();
const char* version();

}  // namespace vannoque::spectra
