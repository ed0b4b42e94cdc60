#include "suite_commands.h"

#include <QDir>
#include <QFileInfo>

#include "at2_writer.h"
#include "atomic_file.h"
#include "errors.h"
#include "pipeline.h"
#include "suite_files.h"

namespace vannoque {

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
    suite_.reset();
    psas_.clear();
}

void SuiteModel::removeRecord(std::size_t i) {
    if (i >= records_.size()) return;
    records_.erase(records_.begin() + std::ptrdiff_t(i));
    if (!suite_) return;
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
            fail(record.name + ": " + e.what());
        }
        psas.push_back(std::move(psa));
    }
    SuiteRequest how;
    how.rule = settings.rule;
    if (settings.k > 0) how.select = settings.k;
    how.limits = settings.limits;
    Suite suite = make_suite(settings.periods, psas, target, how);

    settings_ = settings;
    target_ = std::move(target);
    psas_ = std::move(psas);
    suite_ = std::move(suite);
}

void SuiteModel::setSelected(std::size_t i, bool selected) {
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

QString scaled_record_name(const std::string& name) {
    return QFileInfo(QString::fromStdString(name)).completeBaseName() +
           QStringLiteral("-scaled.AT2");
}

QStringList SuiteModel::save(const QString& folder) const {
    if (!suite_) fail("compute the suite before saving it");
    if (selectedCount() == 0) fail("no record of the suite is selected");
    std::vector<std::string> names;
    for (const SuiteRecord& record : records_) names.push_back(record.name);
    const QDir dir(folder);
    // Everything is formed first, so that a refusal writes nothing.
    std::vector<std::pair<QString, QByteArray>> files;
    files.emplace_back(dir.filePath(QStringLiteral("suite.csv")),
                       suite_csv(names, settings_.damping, *suite_));
    files.emplace_back(dir.filePath(QStringLiteral("suite-mean.csv")),
                       suite_mean_csv(settings_.periods, target_, *suite_));
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (!suite_->selected[i]) continue;
        const double f = suite_->fits[i].factor;
        std::vector<double> scaled = records_[i].record.samples;
        for (double& a : scaled) a *= f;
        const std::string title =
            records_[i].name + " scaled by " + short_number(f) + " to " +
            design_title(settings_.target);
        files.emplace_back(dir.filePath(scaled_record_name(records_[i].name)),
                           at2_bytes(scaled, records_[i].record.dt, title, kStandardGravity));
    }
    QStringList written;
    for (const auto& [path, bytes] : files) {
        write_file_keeping_it(path, bytes);
        written << path;
    }
    return written;
}

}  // namespace vannoque
