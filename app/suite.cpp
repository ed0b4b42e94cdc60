#include "suite.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "atomic_file.h"
#include "errors.h"
#include "record_job.h"
#include "result_files.h"

namespace vannoque::app {
namespace {

// The suite's words in the language of the translation installed, the window's; without one (the
// batch program, the Python module) as written here. Each text is marked where it is used, for
// lupdate, in the context the window's translation files give it.
constexpr const char* kWordsContext = "vannoque::Commands";

QString translated(const char* text) {
    return QCoreApplication::translate(kWordsContext, text);
}

// A translated text with its %1, %2 … filled in order.
std::string translated(const char* text, std::initializer_list<std::string> args) {
    QString out = translated(text);
    for (const std::string& arg : args) out = out.arg(QString::fromStdString(arg));
    return out.toStdString();
}

// A number's text with the decimal separator given in place of the point.
std::string with_separator(std::string text, std::string_view separator) {
    if (const std::size_t dot = text.find('.'); dot != std::string::npos && separator != ".")
        text.replace(dot, 1, separator);
    return text;
}

// A period or a factor as the verdict gives it: short_number.
std::string seconds(double t, std::string_view separator) {
    return with_separator(short_number(t), separator);
}

std::string range_text(PeriodRange r, std::string_view separator) {
    return seconds(r.ta, separator) + "–" + seconds(r.tb, separator) + " s";
}

// A ratio of the mean to the target, to three decimals: a code's limit such as 0.9 stays
// visible as 0.899 and 0.900 apart.
std::string ratio_text(double ratio, std::string_view separator) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, ratio, std::chars_format::fixed, 3).ptr;
    return with_separator(std::string(text, end), separator);
}

SuiteRequest request_of(const SuiteSettings& s) {
    SuiteRequest how;
    how.rule = s.rule;
    if (s.k > 0) how.select = s.k;
    how.limits = s.limits;
    return how;
}

}  // namespace

void check_rule(std::span<const double> periods, const std::optional<ScaleRule>& rule) {
    if (const auto* range = rule ? std::get_if<PeriodRange>(&*rule) : nullptr)
        periods_in_range(periods, *range);
}

std::vector<double> psa_of(const std::vector<SpectrumRow>& rows) {
    std::vector<double> psa;
    psa.reserve(rows.size());
    for (const SpectrumRow& r : rows) psa.push_back(r.psa);
    return psa;
}

// ---- the suite --------------------------------------------------------------------------------

RecordSuite::RecordSuite(SuiteSettings settings, std::vector<double> target_sa,
                         std::vector<SuiteMember> members)
    : settings_(std::move(settings)), target_(std::move(target_sa)) {
    for (SuiteMember& m : members) {
        names_.push_back(std::move(m.name));
        psas_.push_back(std::move(m.psa));
    }
    const SuiteRequest how = request_of(settings_);
    try {
        suite_ = make_suite(settings_.periods, psas_, target_, how);
    } catch (const AppError& e) {
        // A refusal of one member's spectrum (a PSA of 0 in the range) names that member.
        for (std::size_t i = 0; i < psas_.size(); ++i) try {
                make_suite(settings_.periods, std::span(&psas_[i], 1), target_,
                           {how.rule, std::nullopt, {}});
            } catch (const AppError& own) {
                fail(names_[i].empty() ? std::string(own.what()) : names_[i] + ": " + own.what());
            }
        throw;
    }
}

std::size_t RecordSuite::selected_count() const {
    return std::size_t(std::count(suite_.selected.begin(), suite_.selected.end(), true));
}

void RecordSuite::set_selected(std::size_t i, bool selected) {
    if (i >= suite_.selected.size() || suite_.selected[i] == selected) return;
    suite_.selected[i] = selected;
    take_mean();
}

void RecordSuite::remove(std::size_t i) {
    if (i >= names_.size() || names_.size() == 1) return;
    const auto at = std::ptrdiff_t(i);
    names_.erase(names_.begin() + at);
    psas_.erase(psas_.begin() + at);
    suite_.fits.erase(suite_.fits.begin() + at);
    suite_.selected.erase(suite_.selected.begin() + at);
    take_mean();
}

void RecordSuite::rename(std::vector<std::string> names) {
    if (names.size() == names_.size()) names_ = std::move(names);
}

// The mean of the members now selected, as make_suite takes it; nothing when none is.
void RecordSuite::take_mean() {
    std::vector<std::vector<double>> chosen;
    std::vector<double> factors;
    for (std::size_t i = 0; i < psas_.size(); ++i)
        if (suite_.selected[i]) {
            chosen.push_back(psas_[i]);
            factors.push_back(suite_.fits[i].factor);
        }
    if (chosen.empty()) {
        suite_.mean = {};
        suite_.smallest = {0, 0};
        return;
    }
    suite_.mean = suite_mean(settings_.periods, chosen, factors, target_);
    suite_.smallest = smallest_ratio(settings_.periods, suite_.mean.ratio, suite_.range);
}

std::string RecordSuite::verdict(std::string_view separator) const {
    std::string how = translated(QT_TRANSLATE_NOOP("vannoque::Commands", "not scaled"), {});
    if (settings_.rule) {
        if (const auto* range = std::get_if<PeriodRange>(&*settings_.rule))
            how = translated(QT_TRANSLATE_NOOP("vannoque::Commands", "least squares over %1"),
                             {range_text(*range, separator)});
        else
            how = translated(QT_TRANSLATE_NOOP("vannoque::Commands", "matched at %1 s"),
                             {seconds(std::get<MatchAt>(*settings_.rule).t1, separator)});
    }
    const std::size_t n = names_.size();
    std::string out =
        translated(n == 1 ? QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 record, %3; ")
                          : QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 records, %3; "),
                   {std::to_string(selected_count()), std::to_string(n), how});
    if (suite_.mean.mean.empty())
        return out + translated(QT_TRANSLATE_NOOP("vannoque::Commands",
                                                  "no record is selected, so there is no mean"),
                                {});
    try {
        const PeriodRange range = settings_.check.value_or(suite_.range);
        const RatioAt lowest = settings_.check
                                   ? smallest_ratio(settings_.periods, suite_.mean.ratio, range)
                                   : suite_.smallest;
        out += translated(
            QT_TRANSLATE_NOOP("vannoque::Commands", "mean ≥ %1 × target over %2 (lowest at %3 s)"),
            {ratio_text(lowest.ratio, separator), range_text(range, separator),
             seconds(lowest.period, separator)});
    } catch (const AppError& e) {
        out += e.what();  // a range that holds no period of the grid
    }
    if (settings_.t1) {
        const std::string t1 = seconds(*settings_.t1, separator);
        try {
            const double at = ratio_at(settings_.periods, suite_.mean.mean, target_, *settings_.t1);
            out += translated(
                QT_TRANSLATE_NOOP("vannoque::Commands", "; at T1 = %1 s, mean = %2 × target"),
                {t1, ratio_text(at, separator)});
        } catch (const AppError&) {
            out += translated(
                QT_TRANSLATE_NOOP("vannoque::Commands", "; T1 = %1 s lies outside the grid"), {t1});
        }
    }
    return out;
}

std::vector<FileBytes> RecordSuite::tables(const QString& folder) const {
    const QDir dir(folder);
    return {{dir.filePath(kSuiteFile), suite_csv(names_, settings_.damping, suite_)},
            {dir.filePath(kSuiteMeanFile), suite_mean_csv(settings_.periods, target_, suite_)}};
}

void RecordSuite::write_tables(const QString& folder) const {
    // Written after the batch's one sync: each flushed on its own.
    for (const FileBytes& file : tables(folder)) try {
            write_file_keeping_it(file.path, file.bytes);
        } catch (const WriteError& e) {
            fail(write_failure({}, file.path, e.reason));
        }
}

SuiteFigure target_figure(const SuiteSettings& settings, std::span<const double> target_sa,
                          std::string_view separator) {
    SuiteFigure figure = suite_figure(settings.periods, target_sa, {}, {}, nullptr, settings.rule);
    figure.title = suite_figure_title(settings.target, settings.damping, separator);
    return figure;
}

SuiteFigure RecordSuite::figure(std::string_view separator) const {
    SuiteFigure figure =
        suite_figure(settings_.periods, target_, names_, psas_, &suite_, settings_.rule);
    figure.title = suite_figure_title(settings_.target, settings_.damping, separator);
    figure.verdict = verdict(separator);
    return figure;
}

// ---- the suite page's use case -----------------------------------------------------------------

void SuiteModel::addRecords(const QStringList& paths, const RecordOptions& options,
                            RunControl* control) {
    std::vector<SuiteRecord> read;
    for (const QString& path : paths) {
        check_cancel(control);
        const QString full = QFileInfo(path).absoluteFilePath();
        read.push_back({full, QFileInfo(path).fileName().toStdString(),
                        read_ground_record(path, options)});
        if (control) control->done.fetch_add(1);
    }
    for (SuiteRecord& record : read) {
        const auto same = std::find_if(records_.begin(), records_.end(),
                                       [&](const SuiteRecord& r) { return r.path == record.path; });
        if (same != records_.end())
            *same = std::move(record);
        else
            records_.push_back(std::move(record));
    }
    nameRecords();
    suite_.reset();
}

void SuiteModel::nameRecords() {
    QStringList paths;
    for (const SuiteRecord& record : records_) paths << record.path;
    const std::vector<std::string> names = distinct_record_names(paths);
    for (std::size_t i = 0; i < records_.size(); ++i) records_[i].name = names[i];
}

void SuiteModel::removeRecord(std::size_t i) {
    if (i >= records_.size()) return;
    records_.erase(records_.begin() + std::ptrdiff_t(i));
    nameRecords();  // a name may need fewer folders now
    if (!suite_) return;
    if (records_.empty()) {
        suite_.reset();
        return;
    }
    suite_->remove(i);
    std::vector<std::string> names;
    for (const SuiteRecord& record : records_) names.push_back(record.name);
    suite_->rename(std::move(names));
}

void SuiteModel::compute(const SuiteSettings& settings, RunControl* control) {
    if (records_.empty())
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "add records to the suite first"),
                        {}));
    std::vector<double> target = design_sa(settings.target, settings.periods, settings.damping);
    RecordJob job;
    job.spectrum = {settings.periods, {settings.damping}, Method::Nigam, settings.gravity};
    std::vector<SuiteMember> members;
    for (const SuiteRecord& record : records_) {
        try {
            members.push_back(
                {record.name,
                 psa_of(record_quantities(record.record.samples, record.record.dt, job, control)
                            .rows)});
        } catch (const AppError& e) {
            fail(record.name + ": " + e.what());
        }
    }
    suite_.emplace(settings, std::move(target), std::move(members));
}

void SuiteModel::setSelected(std::size_t i, bool selected) {
    if (suite_) suite_->set_selected(i, selected);
}

QString SuiteModel::words(std::string_view separator) const {
    if (!suite_)
        return translated(
            QT_TRANSLATE_NOOP("vannoque::Commands", "Add records and compute the suite."));
    return QString::fromStdString(suite_->verdict(separator));
}

QString scaled_record_name(const std::string& name) {
    return QFileInfo(QString::fromStdString(name)).completeBaseName() +
           QStringLiteral("-scaled.AT2");
}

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
    std::vector<qsizetype> depth(parts.size(), 1);
    const auto name = [&](std::size_t i) {
        const QStringList& p = parts[i];
        return p.mid(p.size() - std::min(depth[i], p.size())).join(u'/');
    };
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

struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

// The file a path leads to, through links; nothing when there is none.
std::optional<FileId> file_id(const QString& path) {
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return std::nullopt;
    return FileId{s.st_dev, s.st_ino};
}

}  // namespace

SuiteModel::Saved SuiteModel::save(const QString& folder) const {
    if (!suite_)
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "compute the suite before saving it"),
                        {}));
    if (selectedCount() == 0)
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "no record of the suite is selected"),
                        {}));
    const Suite& suite = suite_->suite();
    const SuiteSettings& settings = suite_->settings();
    std::vector<std::string> chosen;
    for (std::size_t i = 0; i < records_.size(); ++i)
        if (suite.selected[i]) chosen.push_back(records_[i].name);
    const std::vector<QString> scaled_names = scaled_record_names(chosen);
    const QDir dir(folder);
    // Everything is formed and checked first, so that a refusal writes nothing.
    std::vector<FileBytes> files = suite_->tables(folder);
    QStringList renamed;
    for (std::size_t i = 0, k = 0; i < records_.size(); ++i) {
        if (!suite.selected[i]) continue;
        const QString& file = scaled_names[k++];
        if (file != scaled_record_name(records_[i].name))
            renamed << QStringLiteral("%1 → %2").arg(QString::fromStdString(records_[i].name), file);
        const double f = suite.fits[i].factor;
        std::vector<double> scaled = records_[i].record.samples;
        for (double& a : scaled) a *= f;
        const std::string title = records_[i].name + " scaled by " + short_number(f) + " to " +
                                  design_title(settings.target);
        files.push_back(
            {dir.filePath(file), at2_bytes(scaled, records_[i].record.dt, title, settings.gravity)});
    }

    // No file of the set may replace what the suite was made from.
    std::vector<std::pair<FileId, std::string>> inputs;
    for (const SuiteRecord& record : records_)
        if (const auto id = file_id(record.path))
            inputs.emplace_back(*id, "the suite's record \"" + record.name + "\"");
    if (const auto* table = std::get_if<TabulatedSpectrum>(&settings.target))
        if (const auto id = file_id(QString::fromStdString(table->name())))
            inputs.emplace_back(*id, "the suite's target file");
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
        saved.renamed = translated(QT_TRANSLATE_NOOP(
                            "vannoque::Commands",
                            "Saved under a numbered name, as an earlier record has its name: ")) +
                        renamed.join(QStringLiteral(", "));
    return saved;
}

}  // namespace vannoque::app
