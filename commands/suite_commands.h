// The record-suite page's work, without widgets: the records it holds, the suite computed from
// them against a design target, the user's own choice of selected records, the words that say
// how the suite's mean meets the target, and saving the suite.
//
// Records are read in mm/s² as the window's first pages read them; their spectra are in g of
// standard gravity (kStandardGravity, 9806.65 mm/s²), as the design spectra and the batch
// program's suites are, not in the window's own g of 9800 mm/s².
#pragma once

#include <QString>
#include <QStringList>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "design_spectrum.h"
#include "record_readers.h"
#include "record_scaling.h"
#include "run_control.h"

namespace vannoque {

struct SuiteRecord {
    QString path;      // full
    std::string name;  // as the table and suite.csv list it (distinct_record_names)
    GroundRecord record;
};

// What a suite is computed with, as the page's fields give it.
struct SuiteSettings {
    DesignSpectrum target;
    double damping = 0.05;
    std::vector<double> periods;  // s, the grid of every spectrum
    ScaleRule rule = PeriodRange{0.2, 3.0};
    std::size_t k = 0;            // records to select; 0 selects every record
    ScaleLimits limits;
    PeriodRange check{0.2, 3.0};  // where the words take the mean's smallest ratio
    double t1 = 1.0;              // where the words take the mean's ratio, s
};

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

    // Every record's PSA over the grid, the target there, factors, errors and the selection.
    // Throws AppError (nothing changed) for a record or a target the settings cannot serve.
    void compute(const SuiteSettings& settings, RunControl* control = nullptr);

    // The user's tick: the mean and the words follow, the factors stay.
    void setSelected(std::size_t i, bool selected);

    const std::vector<SuiteRecord>& records() const { return records_; }
    bool computed() const { return suite_.has_value(); }
    const Suite& suite() const { return *suite_; }
    const SuiteSettings& settings() const { return settings_; }
    const std::vector<double>& target() const { return target_; }
    const std::vector<std::vector<double>>& psas() const { return psas_; }
    std::size_t selectedCount() const;

    // "mean ≥ 0.93 × target over 0.2–3 s (least at 0.45 s); at T1 = 1 s, 1.02 × target", or
    // why there is none; the numbers with the decimal separator given (the window's locale's).
    QString words(const std::string& separator = ".") const;

    // suite.csv and suite-mean.csv into folder, and each selected record scaled by its factor in
    // g (kStandardGravity), named by scaled_record_names. Refuses a suite not computed or with
    // no record selected, and, before anything is written, a file of the set that would replace
    // one of the suite's records or its target file. The set is written all or none
    // (write_files_all_or_none).
    struct Saved {
        QStringList files;  // the paths written
        QString renamed;    // one line naming the records saved under a changed name, or empty
    };
    Saved save(const QString& folder) const;

  private:
    void takeMean();
    void nameRecords();

    std::vector<SuiteRecord> records_;
    SuiteSettings settings_;
    std::vector<double> target_;
    std::vector<std::vector<double>> psas_;
    std::optional<Suite> suite_;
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

}  // namespace vannoque
