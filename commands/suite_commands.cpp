/*
 * SuiteModel holds a list of ground records, the suite computed from them, and each record's PSA
 * values, all indexed alike. Adding records drops the suite. Removing or reselecting a record
 * recomputes only the mean, from the stored PSAs and fit factors. compute must succeed before
 * setSelected, words or save have a suite to work on. Records are named by the shortest path tails
 * that tell them apart. save forms the suite tables and each selected record scaled by its factor,
 * refuses any output that is one of the inputs, and writes the set in one call.
 */
#include "suite_commands.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "atomic_file.h"
#include "errors.h"
#include "pipeline.h"
#include "result_files.h"

namespace vannoque {

void SuiteModel::addRecords(const QStringList& paths, const RecordOptions& options,
                            RunControl* control) {
    // Every file is read before the list is touched, so a file that fails to read or a cancel
    // leaves the records as they were.
    std::vector<SuiteRecord> read;
    for (const QString& path : paths) {
        check_cancel(control);
        const QString full = QFileInfo(path).absoluteFilePath();
        read.push_back({full, QFileInfo(path).fileName().toStdString(),
                        read_ground_record(path, options)});
        if (control) control->done.fetch_add(1);
    }
    // A path already in the list is replaced where it stands; a new path is appended.
    for (SuiteRecord& record : read) {
        const auto same = std::find_if(records_.begin(), records_.end(),
                                       [&](const SuiteRecord& r) { return r.path == record.path; });
        if (same != records_.end())
            *same = std::move(record);
        else
            records_.push_back(std::move(record));
    }
    nameRecords();
    // The old suite no longer matches the records, so it and its PSAs are dropped and compute must
    // run again.
    suite_.reset();
    psas_.clear();
}

void SuiteModel::nameRecords() {
    QStringList paths;
    for (const SuiteRecord& record : records_) paths << record.path;
    const std::vector<std::string> names = distinct_record_names(paths);
    for (std::size_t i = 0; i < records_.size(); ++i) records_[i].name = names[i];
}

void SuiteModel::removeRecord(std::size_t i) {
    // An index out of range is ignored.
    if (i >= records_.size()) return;
    records_.erase(records_.begin() + std::ptrdiff_t(i));
    nameRecords();  // a name may need fewer folders now
    if (!suite_) return;
    // psas_, fits and selected are indexed like records_, so the same position is erased from each
    // to keep them aligned.
    psas_.erase(psas_.begin() + std::ptrdiff_t(i));
    suite_->fits.erase(suite_->fits.begin() + std::ptrdiff_t(i));
    suite_->selected.erase(suite_->selected.begin() + std::ptrdiff_t(i));
    if (records_.empty()) {
        suite_.reset();
        psas_.clear();
        return;
    }
    takeMean();
}

// Nothing is stored until make_suite has returned, so a failure or cancel in any record keeps the
// previous suite and settings.
void SuiteModel::compute(const SuiteSettings& settings, RunControl* control) {
    if (records_.empty()) fail("add records to the suite first");
    std::vector<double> target = design_sa(settings.target, settings.periods, settings.damping);
    SpectrumRequest request;
    request.periods = settings.periods;
    request.dampings = {settings.damping};
    request.method = Method::Nigam;
    request.gravity = kStandardGravity;
    std::vector<std::vector<double>> psas;
    for (const SuiteRecord& record : records_) {
        std::vector<double> psa;
        try {
            for (const SpectrumRow& row :
                 response_spectrum(record.record.samples, record.record.dt, request, control))
                psa.push_back(row.psa);
        } catch (const AppError& e) {
            // The record's name is put before the message, so the user can see which record's
            // spectrum failed.
            fail(record.name + ": " + e.what());
        }
        psas.push_back(std::move(psa));
    }
    SuiteRequest how;
    how.rule = settings.rule;
    // A k of 0 or less leaves how.select as SuiteRequest sets it.
    if (settings.k > 0) how.select = settings.k;
    how.limits = settings.limits;
    Suite suite = make_suite(settings.periods, psas, target, how);

    settings_ = settings;
    target_ = std::move(target);
    psas_ = std::move(psas);
    suite_ = std::move(suite);
}

void SuiteModel::setSelected(std::size_t i, bool selected) {
    // Returns without a suite, for an index out of range, or when the state would not change, so
    // the mean is recomputed only on a real change.
    if (!suite_ || i >= suite_->selected.size() || suite_->selected[i] == selected) return;
    suite_->selected[i] = selected;
    takeMean();
}

std::size_t SuiteModel::selectedCount() const {
    if (!suite_) return 0;
    return std::size_t(std::count(suite_->selected.begin(), suite_->selected.end(), true));
}

// The mean of the records now selected, as make_suite takes it; nothing when none is.
void SuiteModel::takeMean() {
    std::vector<std::vector<double>> chosen;
    std::vector<double> factors;
    for (std::size_t i = 0; i < psas_.size(); ++i)
        if (suite_->selected[i]) {
            chosen.push_back(psas_[i]);
            factors.push_back(suite_->fits[i].factor);
        }
    // With no record selected the mean is emptied and smallest zeroed; words reports this case
    // instead of ratios.
    if (chosen.empty()) {
        suite_->mean = {};
        suite_->smallest = {0, 0};
        return;
    }
    suite_->mean = suite_mean(settings_.periods, chosen, factors, target_);
    suite_->smallest = smallest_ratio(settings_.periods, suite_->mean.ratio, suite_->range);
}

namespace {

QString ratio_text(double ratio) { return QString::number(ratio, 'f', 2); }
QString seconds(double t) { return QString::fromStdString(short_number(t)); }

}  // namespace

// Each part catches its own AppError, so a failed check-range ratio still lets the T1 part and the
// record count follow, e.g. "…; at T1 = 1.2 s, mean = 1.05 × target (3 of 7 records)".
QString SuiteModel::words() const {
    if (!suite_) return QStringLiteral("Add records and compute the suite.");
    if (suite_->mean.mean.empty()) return QStringLiteral("No record is selected: no mean.");
    const auto& periods = settings_.periods;
    QString out;
    try {
        const RatioAt least = smallest_ratio(periods, suite_->mean.ratio, settings_.check);
        out = QStringLiteral("mean ≥ %1 × target over %2–%3 s (least at %4 s)")
                  .arg(ratio_text(least.ratio), seconds(settings_.check.ta),
                       seconds(settings_.check.tb), seconds(least.period));
    } catch (const AppError& e) {
        out = QString::fromStdString(e.what());
    }
    try {
        const double at = ratio_at(periods, suite_->mean.mean, target_, settings_.t1);
        out += QStringLiteral("; at T1 = %1 s, mean = %2 × target")
                   .arg(seconds(settings_.t1), ratio_text(at));
    } catch (const AppError&) {
        out += QStringLiteral("; T1 = %1 s lies outside the grid").arg(seconds(settings_.t1));
    }
    return out + QStringLiteral(" (%1 of %2 records)")
                     .arg(selectedCount())
                     .arg(records_.size());
}

// completeBaseName drops the folders and the last suffix: "a/RSN1.AT2" gives "RSN1-scaled.AT2", so
// records in different folders can collide.
QString scaled_record_name(const std::string& name) {
    return QFileInfo(QString::fromStdString(name)).completeBaseName() +
           QStringLiteral("-scaled.AT2");
}

// Names are compared case-folded, so names differing only in case count as one file. A clash takes
// -2, -3… skipping names already taken and every record's plain name, so a later record's own name
// is never used up: "a/x.AT2", "b/x.AT2" give "x-scaled.AT2" and "x-2-scaled.AT2".
std::vector<QString> scaled_record_names(const std::vector<std::string>& names) {
    const auto key = [](const QString& name) { return name.toCaseFolded(); };
    std::set<QString> own;
    for (const std::string& name : names) own.insert(key(scaled_record_name(name)));
    std::set<QString> taken;
    std::vector<QString> out;
    for (const std::string& name : names) {
        QString file = scaled_record_name(name);
        if (taken.count(key(file))) {
            const QString base = QFileInfo(QString::fromStdString(name)).completeBaseName();
            for (int n = 2;; ++n) {
                file = QStringLiteral("%1-%2-scaled.AT2").arg(base).arg(n);
                if (!taken.count(key(file)) && !own.count(key(file))) break;
            }
        }
        taken.insert(key(file));
        out.push_back(file);
    }
    return out;
}

std::vector<std::string> distinct_record_names(const QStringList& paths) {
    // Each path's parts, and how many of its last parts name it; a name that several records
    // share takes one part more, until no two are the same (two paths always differ somewhere).
    std::vector<QStringList> parts;
    for (const QString& path : paths)
        parts.push_back(QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts));
    // Each name starts as the file name alone.
    std::vector<qsizetype> depth(parts.size(), 1);
    const auto name = [&](std::size_t i) {
        const QStringList& p = parts[i];
        return p.mid(p.size() - std::min(depth[i], p.size())).join(u'/');
    };
    // Repeats until a pass lengthens nothing: "/d/a/r.AT2" and "/d/b/r.AT2" both start as "r.AT2",
    // then become "a/r.AT2" and "b/r.AT2".
    for (bool longer = true; longer;) {
        longer = false;
        std::map<QString, std::vector<std::size_t>> same;
        for (std::size_t i = 0; i < parts.size(); ++i) same[name(i)].push_back(i);
        for (const auto& [shared, records] : same) {
            if (records.size() < 2) continue;
            for (const std::size_t i : records)
                if (depth[i] < parts[i].size()) {
                    ++depth[i];
                    longer = true;
                }
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parts.size(); ++i) names.push_back(name(i).toStdString());
    return names;
}

namespace {

// A file identified by device and inode, so two paths or links to the same file compare equal.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

// The file a path leads to, through links; nothing when there is none.
std::optional<FileId> file_id(const QString& path) {
    struct stat s {};
    // stat follows links; a path with no file yields nothing, which save treats as an output that
    // cannot clash.
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return std::nullopt;
    return FileId{s.st_dev, s.st_ino};
}

}  // namespace

SuiteModel::Saved SuiteModel::save(const QString& folder) const {
    if (!suite_) fail("compute the suite before saving it");
    if (selectedCount() == 0) fail("no record of the suite is selected");
    std::vector<std::string> names, chosen;
    // names covers every record for the suite table; chosen only the selected ones, in record
    // order, for the file names.
    for (std::size_t i = 0; i < records_.size(); ++i) {
        names.push_back(records_[i].name);
        if (suite_->selected[i]) chosen.push_back(records_[i].name);
    }
    const std::vector<QString> scaled_names = scaled_record_names(chosen);
    const QDir dir(folder);
    // Everything is formed and checked first, so that a refusal writes nothing.
    std::vector<FileBytes> files;
    files.push_back({dir.filePath(QStringLiteral("suite.csv")),
                     app::suite_csv(names, settings_.damping, *suite_)});
    files.push_back({dir.filePath(QStringLiteral("suite-mean.csv")),
                     app::suite_mean_csv(settings_.periods, target_, *suite_)});
    QStringList renamed;
    // k walks scaled_names in step with the selected records, since those names were formed from
    // the selected records alone, in this order.
    for (std::size_t i = 0, k = 0; i < records_.size(); ++i) {
        if (!suite_->selected[i]) continue;
        const QString& file = scaled_names[k++];
        if (file != scaled_record_name(records_[i].name))
            renamed << QStringLiteral("%1 → %2").arg(QString::fromStdString(records_[i].name), file);
        const double f = suite_->fits[i].factor;
        // The record's samples are copied and each is multiplied by the record's fit factor; the
        // stored record is left unscaled.
        std::vector<double> scaled = records_[i].record.samples;
        for (double& a : scaled) a *= f;
        const std::string title =
            records_[i].name + " scaled by " + short_number(f) + " to " +
            design_title(settings_.target);
        files.push_back({dir.filePath(file),
                         app::at2_bytes(scaled, records_[i].record.dt, title, kStandardGravity)});
    }

    // No file of the set may replace what the suite was made from.
    std::vector<std::pair<FileId, std::string>> inputs;
    for (const SuiteRecord& record : records_)
        if (const auto id = file_id(record.path))
            inputs.emplace_back(*id, "the suite's record \"" + record.name + "\"");
    // A tabulated target's name is taken as the path of the file it came from.
    if (const auto* table = std::get_if<TabulatedSpectrum>(&settings_.target))
        if (const auto id = file_id(QString::fromStdString(table->name())))
            inputs.emplace_back(*id, "the suite's target file");
    // An output that already exists and is the same file as an input refuses the whole save before
    // anything is written.
    for (const FileBytes& file : files) {
        const auto id = file_id(file.path);
        if (!id) continue;
        for (const auto& [input, what] : inputs)
            if (*id == input)
                fail("Cannot create file \"" + QFileInfo(file.path).absoluteFilePath().toStdString() +
                     "\". It is " + what + ", which saving would replace; nothing was saved");
    }

    write_files_all_or_none(files);
    Saved saved;
    for (const FileBytes& file : files) saved.files << file.path;
    if (!renamed.isEmpty())
        saved.renamed = QStringLiteral("Saved under a numbered name, as an earlier record has its name: ") +
                        renamed.join(QStringLiteral(", "));
    return saved;
}

}  // namespace vannoque
