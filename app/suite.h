// The record suite, one model for the window's suite page, vannoque-spectra --target and the
// Python module's scale_factor: a design target at the grid, the members' PSA, the rule, limits
// and K, each member's factor and error, the selection (K's, then the user's ticks), the mean of
// the selected members scaled and its ratio to the target, the verdict in words, the files the
// suite is saved as, and what its plot shows (SuiteFigure, drawn by charts). The scaling itself
// is the core's (record_scaling.h).
//
// A member is one record or one pair of horizontal components, named "A+B", scaled together by
// one factor fitted on a pair spectrum (core's MemberSpectra and make_member_suite; factor2 for
// the second component where the rule gives it one: each component on its own, or PGA scaling
// at 1 : 0.85). A code's checks (core/code_checks.h) are taken on the selected, scaled members
// and worded here, once, for every front end; so are the members outside the factor limits.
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
#include "code_checks.h"
#include "design_spectrum.h"
#include "pipeline.h"
#include "record_readers.h"
#include "record_scaling.h"
#include "run_control.h"
#include "suite_figure.h"

namespace vannoque::app {

inline constexpr const char* kSuiteFile = "suite.csv";
inline constexpr const char* kSuiteMeanFile = "suite-mean.csv";

// PGA scaling (GB 50011-2010 §5.1.2): a record, or a pair's first component, to a peak of `g`;
// none: Table 5.1.2-2's value for the GB 50011 target's intensity and level ("pga=code").
struct PgaRule {
    std::optional<double> g;
};

// The code's checks of the selected, scaled suite (core/code_checks.h).
struct SuiteChecks {
    std::optional<CheckCode> code;  // none: the target's own code (a tabulated target names none)
    std::vector<double> periods;    // s: EN 1998-1 T1; ASCE 7 the structure's periods (0.2·Tmin to
                                    // 2·Tmax); GB 50011 the main periods, T1 first. Empty: {t1}
    bool matched = false;           // ASCE 7-16 §16.2.3.2: spectrally matched motions, 110 %
};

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
    std::optional<PgaRule> pga;        // PGA scaling in place of rule (refused with both)
    // A pair's spectrum for its one factor; none: the target's code's (pair_spectrum_for).
    std::optional<PairSpectrum> pair_spectrum;
    // After the members' own fits, the one common multiplier, the smallest with which the mean
    // meets the code's check (core minimum_common_multiplier); needs checks.
    bool common_multiplier = false;
    std::optional<SuiteChecks> checks;  // none: no code's check
};

// The pair spectrum a suite's pairs are fitted on: settings.pair_spectrum, else the target's
// code's: RotD100 with ASCE 7 (§16.2.3.1) and a tabulated target, GM with EN 1998-1 and
// GB 50011 (a spectral rule given with GB 50011; its default is PGA scaling, member_rule).
PairSpectrum pair_spectrum_for(const SuiteSettings& settings);

// The rule the members are fitted by: the PGA rule (its value in g, "pga=code" taken from
// Table 5.1.2-2 and settings.gravity), else rule; with a GB 50011 target given by its
// intensity, a suite of pairs and no rule, PGA scaling to the table's value (§5.1.2 with its
// commentary's 1 : 0.85). Throws AppError: a PGA rule with rule, "pga=code" without a
// GB 50011 target given by intensity and level.
std::optional<MemberRule> member_rule(const SuiteSettings& settings, bool pairs);

// Whether the pairs' RotD spectra are needed: a RotD pair spectrum, or ASCE 7's check (the mean
// of the pairs' RotD100). Front ends compute the RotD only then (it costs a sweep per angle).
bool suite_needs_rotd(const SuiteSettings& settings);

// The check request of settings.checks: the code (the target's, unless given), the periods
// (settings.t1 where none is given), matched, EN 1998-1's ag·S (the target at T = 0). Nothing
// without checks. Throws AppError: a tabulated target with no code given, no period.
std::optional<CheckRequest> check_request(const SuiteSettings& settings);

// Refuses a rule whose range holds no period of the grid (periods_in_range), before any record
// runs. Throws AppError.
void check_rule(std::span<const double> periods, const std::optional<ScaleRule>& rule);

// PSA of the rows of one damping ratio, in their order (a batch's rows follow the grid).
std::vector<double> psa_of(const std::vector<SpectrumRow>& rows);

// One member: its name as the table, suite.csv and messages give it ("A+B" for a pair), and its
// PSA (g) at the grid; a pair's second component, its RotD where the pair spectrum needs it, the
// peaks where PGA scaling or EN 1998-1's zero-period check need them (else the grid's T = 0).
struct SuiteMember {
    std::string name;
    std::vector<double> psa;            // the record's, or the pair's first component's
    std::vector<double> psa2{};         // the pair's second component's; empty: a record
    std::vector<double> rotd100{}, rotd50{};  // the pair's, where computed
    std::optional<double> pga1{}, pga2{};     // g
    std::vector<std::string> components{};    // a pair's two component names, for suite.csv
    bool artificial = false;            // GB 50011: a simulated record
    bool is_pair() const { return !psa2.empty(); }
};

// A member from its samples (mm/s², already processed; a pair's two at one dt): the PSA of each
// at the settings' grid and damping ratio (the exact method, g of settings.gravity), a pair's
// RotD where suite_needs_rotd, the peaks (g) of each component. second
// empty: a record. The caller names it (a pair's components too). Throws AppError, Cancelled.
SuiteMember suite_member(std::string name, std::span<const double> first,
                         std::span<const double> second, double dt, const SuiteSettings& settings,
                         RunControl* control = nullptr);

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
    // The record view of the fits (a pair's first factor) with the selection, range and mean.
    const Suite& suite() const { return suite_; }
    // Every member's fit (a pair's both factors), after any common multiplier.
    const std::vector<MemberFit>& fits() const { return fits_; }
    const std::vector<SuiteMember>& members() const { return members_; }
    bool has_pairs() const;
    // The common multiplier applied after the members' own fits (1 without the rule).
    double multiplier() const { return multiplier_; }
    std::size_t selected_count() const;

    // The code's checks of the selected, scaled members; nothing without settings.checks.
    // Computed anew on each call (the selection may have changed). Throws AppError where the
    // request cannot be formed (check_request).
    std::optional<CodeCheck> code_check() const;
    // The checks in words, one line: "ASCE 7-16 §16.2: fail; lowest ratio 0.874 at 2.5 s
    // (ASCE 7-16 §16.2.3.1, at least 0.900)"; empty without checks. Numbers with the separator
    // given, as verdict().
    std::string check_words(std::string_view separator = ".") const;
    // Each item of the checks in words, one line each: "<clause>: <pass|fail|…>; <detail>".
    std::vector<std::string> check_item_words(std::string_view separator = ".") const;
    // Every member with a factor outside settings.limits, one line each, naming the member, the
    // factor and the reason ("… lies outside the limits 0.25–4, so it was not selected").
    std::vector<std::string> limit_words(std::string_view separator = ".") const;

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

    // suite.csv and suite-mean.csv, in folder, each beginning with the comment lines "# target:",
    // "# rule:", "# range:", "# limits:", "# checks:", "# g = … mm/s²" (English, the point), then
    // "# scaled: FILE" for each scaled file named (the save's, so that a later save knows them).
    // suite.csv gains the columns pair,component,factor_rule,reason (a row per component of a
    // pair) where the suite holds pairs or uses the PGA rule, the common multiplier or checks.
    std::vector<FileBytes> tables(const QString& folder,
                                  const std::vector<QString>& scaled_files = {}) const;
    // The tables written one by one by the exports' rule, each flushed (write_file_keeping_it);
    // throws AppError "<path>: <reason>".
    void write_tables(const QString& folder) const;

    // The plot of the suite: the target, the selected members scaled, their mean, the rule's
    // range shaded or its T1 marked, the title and the verdict, numbers with the separator given.
    SuiteFigure figure(std::string_view separator = ".") const;

    // The scaled records' files of a save: each selected member's samples times its factors,
    // one AT2 per record or per component of a pair ("<name>-scaled.AT2", numbered where names
    // meet: scaled_record_names), its title naming the factor and the suite. samples[i] holds
    // member i's components (one, or two for a pair), in g·gravity units as read; dt[i] its step.
    std::vector<FileBytes> scaled_files(const QString& folder,
                                        const std::vector<std::vector<std::vector<double>>>& samples,
                                        const std::vector<double>& dt) const;

    // The names of the scaled files' sources, in the order scaled_files writes them: each
    // selected record's name, each selected pair's two component names.
    std::vector<std::string> scaled_sources() const;

  private:
    struct Checked;
    Checked checked() const;
    double minimum_common_multiplier_of(const CheckRequest& request) const;
    void take_mean();
    std::string verdict_text(std::string_view separator, bool english) const;
    std::string rule_text(std::string_view separator, bool english) const;
    std::string check_text(std::string_view separator, bool english) const;
    std::vector<std::string> limit_text(std::string_view separator, bool english) const;
    QByteArray comment_lines(const std::vector<QString>& scaled_files) const;
    bool extended_columns() const;

    SuiteSettings settings_;
    std::vector<double> target_;
    std::vector<std::string> names_;
    std::vector<std::vector<double>> psas_;  // what each member is compared by: a record's PSA, a
                                             // pair's pair spectrum (first component for each
                                             // component or PGA scaling)
    std::vector<SuiteMember> members_;
    std::vector<MemberFit> fits_;
    std::optional<MemberRule> rule_;
    PairSpectrum pair_spectrum_ = PairSpectrum::RotD100;
    double multiplier_ = 1;
    Suite suite_;
};

// Whether folder already holds a suite (its suite.csv).
bool holds_suite(const QString& folder);

// The scaled files an earlier suite.csv in folder names ("# scaled: FILE" lines), full paths;
// only plain file names are taken (never a path with a folder).
QStringList earlier_scaled_files(const QString& folder);

// Writes files all or none (write_files_all_or_none); with force, a folder that holds a suite is
// saved over, and the scaled files its suite.csv names that files does not hold are removed
// (moved aside first and put back when the write fails); without force such a folder is refused
// before anything is written: "<folder> already holds a suite (suite.csv); saving again would
// replace it". Throws AppError.
void save_suite_files(const QString& folder, const std::vector<FileBytes>& files, bool force);

// ---- the suite page's use case -----------------------------------------------------------------

// A record the suite page holds: where it was read from, its name in the suite, its samples; or
// a pair of horizontal components, one member of the suite named "A+B".
struct SuiteRecord {
    QString path;      // full
    std::string name;  // as the table and suite.csv list it (distinct_record_names; "A+B")
    GroundRecord record;
    QString path2{};                   // a pair's second component, full; empty: a record
    std::vector<std::string> components{};  // a pair's two component names
    GroundRecord record2{};
    bool artificial = false;           // GB 50011's check: a simulated record
    bool is_pair() const { return !path2.isEmpty(); }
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
    // Reads a pair of horizontal components (both or none), one member named "A+B"; refuses two
    // time steps, naming both files. A pair already held is read again in its place. The suite
    // computed before is dropped.
    void addPair(const QString& first, const QString& second, const RecordOptions& options,
                 RunControl* control = nullptr);
    // Reads the files as the suite's members, paired where they are two horizontal components
    // of one recording (pair_record_files: the records' own station, start time and azimuths,
    // then the names' marks): each pair one member, every other horizontal record one member,
    // vertical components left out. All or none; the suite computed before is dropped. Returns
    // one line saying so: "pairs made: A+B, …; left out as vertical: V" (empty with no pair
    // and no vertical).
    std::string addPaired(const QStringList& paths, const RecordOptions& options,
                          RunControl* control = nullptr);
    // Marks member i as an artificial record (GB 50011's 2/3 real); takes effect at Compute.
    void setArtificial(std::size_t i, bool artificial);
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

    // suite.csv and suite-mean.csv into folder, and each selected record (each component of a
    // selected pair) scaled by its factor in g (settings.gravity), named by scaled_record_names.
    // A folder that already holds a suite is refused unless force (save_suite_files), and with
    // force the scaled files of the earlier save that are not in this one are removed. Refuses a
    // suite not computed or with no record selected, and, before anything is written, a file of the set that would replace
    // one of the suite's records or its target file. The set is written all or none
    // (write_files_all_or_none).
    struct Saved {
        QStringList files;  // the paths written
        QString renamed;    // one line naming the records saved under a changed name, or empty
    };
    // force: save over a suite already in folder (save_suite_files). extra: more files saved in
    // the same set (the matched records of the page's Match), checked and written with it.
    Saved save(const QString& folder, bool force = false, std::vector<FileBytes> extra = {}) const;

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
