/*
 * Plans a run before any record is processed. items_of turns the options into the run's units,
 * plan_problem checks every planned output against the other outputs and the inputs,
 * earlier_measures loads the measures rows a --skip-existing run keeps, prepare_folder readies the
 * -o folder and says which items to skip, and measures_file joins this run's measures rows with
 * the kept ones. Only prepare_folder writes anything: the folder and its manifest. The skip flags
 * follow the items' order.
 */
#include "run_plan.h"

#include "suite.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <filesystem>
#include <map>
#include <set>
#include <system_error>

#include "atomic_file.h"
#include "batch.h"
#include "errors.h"
#include "result_check.h"
#include "output_plan.h"
#include "pairs.h"
#include "text.h"

namespace vannoque::spectra {

// With --rotd each pair of indices into o.records gives one item; otherwise each record does.
// Without -o the output path is empty.
std::vector<Item> items_of(const Options& o) {
    std::vector<Item> items;
    if (o.rotd) {
        for (const auto& [a, b] : o.pairs) {
            const RecordArgument &first = o.records[a], &second = o.records[b];
            items.push_back({pair_name(first, second),
                             o.out_dir ? pair_output_path(*o.out_dir, first, second) : QString(),
                             pair_who(first, second)});
        }
    } else {
        for (const RecordArgument& r : o.records)
            items.push_back({record_name(r), o.out_dir ? output_path(*o.out_dir, r) : QString(),
                             text_of(r.path)});
    }
    return items;
}

bool is_result(const QString& path) {
    struct stat s {};
    // stat follows links, so a link to a regular file counts, while a dangling link makes stat
    // fail.
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 && S_ISREG(s.st_mode);
}

std::optional<std::string> plan_problem(const Options& o, const std::vector<Item>& items) {
    const std::size_t n = items.size();
    std::vector<PlannedFile> inputs, outputs;
    for (const RecordArgument& r : o.records)
        if (!r.standard_input()) inputs.push_back({r.path, "the record " + text_of(r.path), {}});
    if (o.periods_text.startsWith(u'@'))
        inputs.push_back({o.periods_text.mid(1),
                          "the periods' file " + text_of(o.periods_text.mid(1)), {}});
    if (o.suite)
        if (const auto* file = std::get_if<TabulatedSpectrum>(&o.suite->settings.target))
            inputs.push_back({QString::fromStdString(file->name()),
                              "the target file " + file->name(), {}});
    // dir_option names -o in clash messages for the files placed in the folder; the other outputs
    // carry their own option.
    const std::string dir_option = o.out_dir ? "-o " + text_of(*o.out_dir) : std::string();
    if (o.out_dir) {
        for (std::size_t i = 0; i < n; ++i)
            outputs.push_back({items[i].output,
                               (o.rotd ? "the RotD spectra of " : "the spectra of ") +
                                   items[i].who,
                               dir_option});
        outputs.push_back(
            {QDir(*o.out_dir).filePath(kManifestName), "the folder's manifest", dir_option});
        if (o.suite) {
            outputs.push_back({QDir(*o.out_dir).filePath(app::kSuiteFile),
                               "the suite's factors (--target)", dir_option});
            outputs.push_back({QDir(*o.out_dir).filePath(app::kSuiteMeanFile),
                               "the suite's mean (--target)", dir_option});
        }
    }
    if (o.fourier)
        for (const RecordArgument& r : o.records)
            outputs.push_back({fourier_path(o.out_dir, r),
                               "the Fourier spectrum of " + record_who(r), "--fourier"});
    if (o.measures) outputs.push_back({*o.measures, "the measures (--measures)", "--measures"});
    if (o.plot) outputs.push_back({*o.plot, "the plot (--plot)", "--plot"});
    // File clashes are checked before the suite and the names, so when one exists it is the
    // problem reported.
    if (const auto clash = output_clash(outputs, inputs)) return clash;
    // A suite saved in DIR before is replaced only when asked (a run resumed with
    // --skip-existing is the same run's).
    if (o.suite && o.out_dir && !o.suite->force && !o.skip_existing && app::holds_suite(*o.out_dir))
        return dir_option + ": " + text_of(*o.out_dir) +
               " already holds a suite (suite.csv); give --force to save this one over it";

    // Two records (pairs) of one file name would give rows no one could tell apart, in standard
    // output, the measures and the suite as in file names.
    std::map<QString, std::size_t> first_of;
    // emplace keeps the first index for each name, so a second item with the same name fails, and
    // the message names both items.
    for (std::size_t i = 0; i < n; ++i)
        if (const auto [it, fresh] = first_of.emplace(items[i].name, i); !fresh)
            return items[i].who + ": its rows would carry the name " + text_of(items[i].name) +
                   " of " + items[it->second].who + " too";
    return std::nullopt;
}

std::optional<std::vector<app::MeasuresRow>> earlier_measures(const Options& o) {
    // Nothing is returned when there is no --measures, no --skip-existing or no regular file
    // there; measures_file then keeps no earlier rows.
    if (!o.measures || !o.skip_existing || !is_result(*o.measures)) return std::nullopt;
    QFile f(*o.measures);
    if (!f.open(QIODevice::ReadOnly))
        throw UsageError("--measures: " + text_of(*o.measures) + ": " + text_of(f.errorString()));
    // A file written at another SI damping has a different header, so it reads as nothing and
    // throws below.
    auto rows = app::read_measures_rows(f.readAll(), o.si_damping);
    if (!rows)
        throw UsageError("--measures: " + text_of(*o.measures) +
                         " holds no measures of this program (its first line is not the "
                         "columns' header" +
                         (o.si_damping != kMeasureDamping ? " with " + si_column(o.si_damping)
                                                          : std::string()) +
                         "); run without --skip-existing to replace it, or give another file");
    return rows;
}

namespace {

// With --skip-existing, why the folder's results are not this run's to keep; nothing when they
// are (or there are none).
std::optional<std::string> kept_results_differ(const Options& o, const std::vector<Item>& items,
                                               const std::optional<QByteArray>& held,
                                               const QByteArray& wanted) {
    // With a manifest, only its difference from this run's text decides. Without one, any existing
    // item result means its options are unknown.
    if (held) return manifest_difference(*held, wanted, *o.out_dir);
    for (const Item& item : items)
        if (is_result(item.output))
            return "--skip-existing: " + text_of(*o.out_dir) + " holds results but no " +
                   kManifestName + " that says how they were made";
    return std::nullopt;
}

}  // namespace

std::vector<char> prepare_folder(const Options& o, const std::vector<Item>& items) {
    std::vector<char> skip(items.size(), 0);
    if (!o.out_dir) return skip;
    // The folder's manifest: --skip-existing keeps results only of the same options.
    const QString manifest = QDir(*o.out_dir).filePath(kManifestName);
    const QByteArray wanted = manifest_text(o);
    std::optional<QByteArray> held;
    // At most 1 << 20 bytes are read. held stays empty when the manifest is not a regular file or
    // cannot be opened.
    if (QFile f(manifest); is_result(manifest) && f.open(QIODevice::ReadOnly)) held = f.read(1 << 20);
    // This check runs before the folder is created or the manifest is rewritten, so a refused run
    // leaves the folder unchanged.
    if (o.skip_existing)
        if (const auto differs = kept_results_differ(o, items, held, wanted))
            throw UsageError(*differs +
                             "; run without --skip-existing to replace them, or give another "
                             "folder");
    std::error_code error;
    std::filesystem::create_directories(QFile::encodeName(*o.out_dir).toStdString(), error);
    if (error)
        fail(text_of(*o.out_dir) + ": cannot create the folder: " + error.message());
    if (!held || *held != wanted) {
        try {
            write_file_keeping_it(manifest, wanted);
        } catch (const WriteError& e) {
            fail(text_of(manifest) + ": " + e.reason);
        }
    }
    // Only a whole result is kept: one cut short by a power cut before the batch's final sync is
    // done again.
    if (o.skip_existing)
        for (std::size_t i = 0; i < items.size(); ++i)
            skip[i] = is_result(items[i].output) &&
                      earlier_result_whole(
                          o, items[i].output, items[i].name,
                          o.rotd ? QString() : fourier_path(o.out_dir, o.records[i]));
    return skip;
}

QByteArray measures_file(const Options& o, const std::vector<Item>& items,
                         const std::vector<QByteArray>& rows,
                         const std::optional<std::vector<app::MeasuresRow>>& earlier) {
    QByteArray csv = app::measures_header(o.si_damping);
    for (const QByteArray& row : rows) csv += row;
    if (earlier) {
        // An earlier row is dropped when its unquoted name equals an item's name as text, since
        // this run's row replaces it.
        std::set<std::string> ours;
        for (const Item& item : items) ours.insert(text_of(item.name));
        for (const app::MeasuresRow& row : *earlier)
            if (!ours.count(row.record)) csv += row.line;
    }
    return csv;
}

}  // namespace vannoque::spectra
