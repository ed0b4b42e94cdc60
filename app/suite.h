// The record suite, one model for the window's suite page, vannoque-spectra --target and the
// Python module's scale_factor: a design target at the grid, the members' PSA, the rule, limits
// and K, each member's factor and error, the selection (K's, then the user's ticks), the mean of
// the selected members scaled and its ratio to the target, the verdict in words, the files the
// suite is saved as, and what its plot shows (SuiteFigure, drawn by charts). The scaling itself
// is the core's (record_scaling.h).
//
// A member is one record. A pair of components is to be one member too (its name "A+B", its PSA
// the pair's spectrum, core's PairSpectrum), holding its components for the scaled files; a
// code's checks of the mean (core/code_checks.h) are read off the same mean and ratio as the
// verdict.
//
// SuiteModel is the suite page's whole use case: records read from files, their PSA computed,
// the suite, and the save that writes the tables and every selected record scaled as AT2, all or
// none, never over one of its inputs.
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "atomic_file.h"
#include "design_spectrum.h"
#include "pipeline.h"
#include "record_readers.h"
#include "record_scaling.h"
#include "run_control.h"
#include "suite_figure.h"

namespace vannoque::app {

inline constexpr const char* kSuiteFile = "suite.csv";
inline constexpr const char* kSuiteMeanFile = "suite-mean.csv";

// What a suite is computed with.
struct SuiteSettings {
    DesignSpectrum target;
    double damping = 0.05;
    std::vector<double> periods;       // s, the grid of every member's PSA
    std::optional<ScaleRule> rule;     // none: every factor is 1
    std::size_t k = 0;                 // members to select; 0 selects every member
    ScaleLimits limits;                // the factors a selected member may have
    std::optional<PeriodRange> check;  // where the verdict takes the mean's smallest ratio;
                                       // none: the suite's own range (Suite::range)
    std::optional<double> t1;          // s; the verdict gives the mean's ratio there too
    double gravity = kStandardGravity;  // mm/s² per g of the PSA and of the scaled records
};

// Refuses a rule whose range holds no period of the grid (periods_in_range), before any record
// runs. Throws AppError.
void check_rule(std::span<const double> periods, const std::optional<ScaleRule>& rule);

// PSA of the rows of one damping ratio, in their order (a batch's rows follow the grid).
std::vector<double> psa_of(const std::vector<SpectrumRow>& rows);

// One member: its name as the table, suite.csv and messages give it, and its PSA (g) at the grid.
struct SuiteMember {
    std::string name;
    std::vector<double> psa;
};

// The target alone, as a suite not formed (no record, or a refusal) still shows it: the figure's
// title names the target and the damping ratio, with the decimal separator given.
SuiteFigure target_figure(const SuiteSettings& settings, std::span<const double> target_sa,
                          std::string_view separator = ".");

// A suite formed: the settings, the target's Sa and every member's PSA at the grid, and the core's
// Suite (factors, errors, selection, mean, ratio). The user's ticks and removals change the
// selection and the mean, never the factors. What the front ends show of it (verdict, figure,
// tables) is read off this one object, so they cannot drift apart. A code's checks of the mean
// (core/code_checks.h) and pair suites (members whose PSA is a pair spectrum,
// core/record_scaling.h) take the same members, target and mean.
class RecordSuite {
  public:
    // Scales every member to the target (Sa at the grid), selects and averages. Throws AppError:
    // a member whose spectrum the rule refuses (a PSA of 0 in the range) as "<name>: <reason>",
    // anything else (K above the members within the limits) as make_suite words it.
    RecordSuite(SuiteSettings settings, std::vector<double> target_sa,
                std::vector<SuiteMember> members);

    const SuiteSettings& settings() const { return settings_; }
    const std::vector<double>& target() const { return target_; }
    const std::vector<std::string>& names() const { return names_; }
    const std::vector<std::vector<double>>& psas() const { return psas_; }
    const Suite& suite() const { return suite_; }
    std::size_t selected_count() const;

    // The user's tick: the mean and the verdict follow, the factors stay.
    void set_selected(std::size_t i, bool selected);
    // Drops member i; the others keep their factors and ticks, the mean is taken again. The
    // last member cannot be removed (the owner drops the suite).
    void remove(std::size_t i);
    // The members' names anew, one per member in order (a name may need fewer folders once
    // another member is gone); a list of another length changes nothing.
    void rename(std::vector<std::string> names);

    // The one wording of a suite's result, for the window, the batch program and Python alike,
    // e.g. "4 of 8 records, least squares over 0.2–2 s; mean ≥ 0.770 × target over 0.2–2 s
    // (lowest at 1.05 s)", then "; at T1 = 1 s, mean = 1.020 × target" when the settings give
    // T1; "…; no record is selected, so there is no mean" with none selected. Ratios to three
    // decimals (a code's 0.9 stays apart from 0.899), periods in short_number; every number with
    // the decimal separator given (the window's locale's; "." for files and the batch).
    std::string verdict(std::string_view separator = ".") const;

    // suite.csv and suite-mean.csv, in folder.
    std::vector<FileBytes> tables(const QString& folder) const;
    // The tables written one by one by the exports' rule, each flushed (write_file_keeping_it);
    // throws AppError "<path>: <reason>".
    void write_tables(const QString& folder) const;

    // The plot of the suite: the target, the selected members scaled, their mean, the rule's
    // range shaded or its T1 marked, the title and the verdict, numbers with the separator given.
    SuiteFigure figure(std::string_view separator = ".") const;

  private:
    void take_mean();

    SuiteSettings settings_;
    std::vector<double> target_;
    std::vector<std::string> names_;
    std::vector<std::vector<double>> psas_;
    Suite suite_;
};

// ---- the suite page's use case -----------------------------------------------------------------

// A record the suite page holds: where it was read from, its name in the suite, its samples.
struct SuiteRecord {
    QString path;      // full
    std::string name;  // as the table and suite.csv list it (distinct_record_names)
    GroundRecord record;
};

// The suite page's model: the records it holds (read from files), the RecordSuite computed from
// them (none until Compute, dropped when records are added), and the save of the suite's files.
class SuiteModel {
  public:
    // Reads every file (all or none: a file that cannot be read adds nothing) in the order
    // given; a record that is already held is read again in its place. The suite computed
    // before is dropped: it no longer covers the records.
    void addRecords(const QStringList& paths, const RecordOptions& options,
                    RunControl* control = nullptr);
    // Drops record i with its row of the suite; the others keep their factors and ticks, and the
    // mean is taken again over those selected.
    void removeRecord(std::size_t i);

    // Every record's PSA over the grid (the exact method, in g of settings.gravity), the target
    // there, factors, errors and the selection. Throws AppError (nothing changed) for a record or
    // a target the settings cannot serve, naming the record.
    void compute(const SuiteSettings& settings, RunControl* control = nullptr);

    // The user's tick: the mean and the words follow, the factors stay.
    void setSelected(std::size_t i, bool selected);

    const std::vector<SuiteRecord>& records() const { return records_; }
    bool computed() const { return suite_.has_value(); }
    const RecordSuite& recordSuite() const { return *suite_; }
    const Suite& suite() const { return suite_->suite(); }
    const SuiteSettings& settings() const { return suite_->settings(); }
    const std::vector<double>& target() const { return suite_->target(); }
    const std::vector<std::vector<double>>& psas() const { return suite_->psas(); }
    std::size_t selectedCount() const { return suite_ ? suite_->selected_count() : 0; }

    // The suite's verdict (RecordSuite::verdict), or what to do before there is one.
    QString words(std::string_view separator = ".") const;
    // The suite's figure (RecordSuite::figure); computed() must hold.
    SuiteFigure figure(std::string_view separator = ".") const { return suite_->figure(separator); }

    // suite.csv and suite-mean.csv into folder, and each selected record scaled by its factor in
    // g (settings.gravity), named by scaled_record_names. Refuses a suite not computed or with no
    // record selected, and, before anything is written, a file of the set that would replace
    // one of the suite's records or its target file. The set is written all or none
    // (write_files_all_or_none).
    struct Saved {
        QStringList files;  // the paths written
        QString renamed;    // one line naming the records saved under a changed name, or empty
    };
    Saved save(const QString& folder) const;

  private:
    void nameRecords();

    std::vector<SuiteRecord> records_;
    std::optional<RecordSuite> suite_;
};

// The file name AT2 writes for a record, beside suite.csv: "<name without its extension>-scaled.AT2".
QString scaled_record_name(const std::string& name);

// The names the scaled records are saved under, one per record given, in that order: each its
// scaled_record_name, unless an earlier record of the list has that name (letter case aside, as
// some file systems ignore it): then "<name without its extension>-2-scaled.AT2", -3 …, the
// first that no other record's own name and no earlier record takes.
std::vector<QString> scaled_record_names(const std::vector<std::string>& names);

// What a suite's records are called, one per full path, in that order: the file's name, or,
// where records share it, the name with as many of its folders ("a/q.AT2", "b/q.AT2") as tell
// them apart (the whole path without its leading "/" at most).
std::vector<std::string> distinct_record_names(const QStringList& paths);

}  // namespace vannoque::app
