// vannoque-spectra: response spectra of many ground-motion records from the command line.
//
// The main thread reads the options and checks the outputs, then the records run in a oneTBB
// arena of the chosen thread count, each through process_record; the sweep inside a record runs
// in the same arena. Whatever a record gives goes out as soon as it and the records before it are
// done; nothing waits on a clock.
#include <signal.h>
#include <sys/stat.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

#include "atomic_file.h"
#include "batch.h"
#include "errors.h"
#include "text.h"
#include "options.h"
#include "output_plan.h"
#include "pairs.h"
#include "plot.h"
#include "result_files.h"
#include "suite_options.h"

namespace vannoque::spectra {
namespace {

constexpr const char* kProgram = "vannoque-spectra";

// Set by SIGINT and SIGTERM: records not begun are left, a sweep under way stops at its next
// block, a read of standard input stops waiting.
RunControl g_control;
volatile sig_atomic_t g_signal = 0;

extern "C" void on_signal(int signal) {
    g_signal = signal;
    g_control.cancel.store(true, std::memory_order_relaxed);
    ::signal(signal, SIG_DFL);  // a second one ends the program at once
}

void install_signal_handlers() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked read returns and sees the cancel
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

using app::text_of;

int usage_error(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram,
                 message.c_str(), kProgram);
    return 2;
}

// Standard error: failure lines, the progress bar (a terminal only, redrawn by the workers as
// records end, at most every 200 ms) and the summary line.
class Reporter {
  public:
    Reporter(std::size_t total, const char* items)
        : total_(total), items_(items), terminal_(isatty(STDERR_FILENO) == 1) {}

    bool terminal() const { return terminal_; }

    void failure(const std::string& line) {
        std::lock_guard lock(mutex_);
        if (terminal_ && drawn_) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "%s\n", line.c_str());
        if (terminal_ && drawn_) draw();
        std::fflush(stderr);
    }

    void finished() {
        ++done_;
        if (!terminal_) return;
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        auto last = last_draw_.load(std::memory_order_relaxed);
        constexpr auto kPeriod = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::milliseconds(200))
                                     .count();
        if (now - last < kPeriod || !last_draw_.compare_exchange_strong(last, now)) return;
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock) return;
        draw();
        drawn_ = true;
    }

    void close() {
        std::lock_guard lock(mutex_);
        if (terminal_ && drawn_) std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
    }

  private:
    static std::string clock(double seconds) {
        const long s = long(seconds + 0.5);
        char text[32];
        if (s >= 3600)
            std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
        else
            std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
        return text;
    }
    void draw() {
        const std::size_t done = done_;
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
        constexpr int width = 30;
        const int filled = total_ ? int(width * done / total_) : width;
        const std::string left =
            done ? clock(elapsed / double(done) * double(total_ - done)) : std::string("?");
        std::fprintf(stderr, "\r[%s%s] %zu/%zu %s  %s elapsed  %s left ",
                     std::string(filled, '#').c_str(), std::string(width - filled, ' ').c_str(),
                     done, total_, items_, clock(elapsed).c_str(), left.c_str());
        std::fflush(stderr);
    }

    std::mutex mutex_;
    std::size_t total_;
    const char* items_;  // "records" or "pairs"
    std::atomic<std::size_t> done_{0};
    std::atomic<std::chrono::steady_clock::rep> last_draw_{0};
    bool terminal_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// Standard output in the order of the records: a record's rows go out once every record before
// it has ended (written, failed or skipped), and are then let go.
class OrderedOutput {
  public:
    explicit OrderedOutput(std::size_t n) : slots_(n) {}

    // Returns false once standard output has failed.
    bool put(std::size_t i, QByteArray bytes) {
        std::lock_guard lock(mutex_);
        slots_[i] = std::move(bytes);
        bool wrote = false;
        while (next_ < slots_.size() && slots_[next_]) {
            const QByteArray& b = *slots_[next_];
            if (!failed_ && !b.isEmpty() &&
                std::fwrite(b.constData(), 1, std::size_t(b.size()), stdout) !=
                    std::size_t(b.size()))
                failed_ = true;
            wrote = wrote || !b.isEmpty();
            slots_[next_] = QByteArray();  // let go; an empty mark of a record ended
            ++next_;
        }
        if (wrote && !failed_ && std::fflush(stdout) != 0) failed_ = true;
        return !failed_;
    }
    bool failed() const { return failed_; }

  private:
    std::mutex mutex_;
    std::vector<std::optional<QByteArray>> slots_;
    std::size_t next_ = 0;
    bool failed_ = false;
};

// As many threads as the system lets the process start, up to `wanted`: each is started and
// joined again here, so that oneTBB, which cannot recover from a thread it fails to create, is
// never asked for more than exist to be had.
int startable_threads(int wanted) {
    std::mutex mutex;
    std::condition_variable released;
    bool go = false;
    std::vector<std::thread> probes;
    for (int i = 1; i < wanted; ++i) {
        try {
            probes.emplace_back([&] {
                std::unique_lock lock(mutex);
                released.wait(lock, [&] { return go; });
            });
        } catch (const std::system_error&) {
            break;
        }
    }
    {
        std::lock_guard lock(mutex);
        go = true;
    }
    released.notify_all();
    for (std::thread& t : probes) t.join();
    return int(probes.size()) + 1;
}

QString damping_label(double xi) {
    return QStringLiteral("ξ = %1 %").arg(xi * 100, 0, 'g', 6);
}

QString plot_title(const Options& o) {
    QStringList dampings;
    for (double xi : o.spectrum.dampings) dampings << QString::number(xi * 100, 'g', 6);
    double lo = 0, hi = 0;
    int n = 0;
    for (double T : o.spectrum.periods)
        if (T > 0) {
            lo = n ? std::min(lo, T) : T;
            hi = n ? std::max(hi, T) : T;
            ++n;
        }
    const QString method = o.rotd ? QStringLiteral("RotD50 (solid) and RotD100 (dashed)")
                                  : QStringLiteral("PSA by the %1")
                                        .arg(o.spectrum.method == Method::Nigam
                                                 ? QStringLiteral("exact method (Nigam–Jennings)")
                                                 : QStringLiteral("Duhamel integral (Simpson)"));
    return QStringLiteral("%1, ξ = %2 %, %3 periods from %4 to %5 s")
        .arg(method, dampings.join(", "), QString::number(n), QString::number(lo, 'g', 6),
             QString::number(hi, 'g', 6));
}

// An existing result: a regular file, reached through links or not (a dangling link or a loop
// is none).
bool is_result(const QString& path) {
    struct stat s {};
    return ::stat(QFile::encodeName(path).constData(), &s) == 0 && S_ISREG(s.st_mode);
}

// A unit of the run: a record, or with --rotd a pair of components.
struct Item {
    QString name;     // the rows' first column
    QString output;   // its CSV in DIR, with -o
    std::string who;  // as a message names it
};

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

// --target with no record: the target at the grid on standard output, and drawn alone.
int target_alone(const Options& o) {
    const QByteArray csv = app::target_csv(o.spectrum.periods, o.suite->target_sa);
    if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) !=
            std::size_t(csv.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
        return 1;
    }
    if (o.plot) {
        try {
            write_plot(*o.plot,
                       {suite_plot(app::target_figure(o.suite->settings, o.suite->target_sa))});
        } catch (const WriteError& e) {
            std::fprintf(stderr, "%s: %s\n", text_of(*o.plot).c_str(), e.reason.c_str());
            return 1;
        } catch (const AppError& e) {
            std::fprintf(stderr, "%s: %s\n", text_of(*o.plot).c_str(), e.what());
            return 1;
        }
    }
    return 0;
}

int run(const Options& o) {
    const std::vector<Item> items = items_of(o);
    const std::size_t n = items.size();
    Reporter report(n, o.rotd ? "pairs" : "records");
    std::vector<char> skip(n, 0), failed(n, 0);
    std::atomic<bool> any_failed{false};

    // Every file the run writes, against every other and every file it reads, before anything
    // runs: one clash is a usage error naming both.
    {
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
        if (const auto clash = output_clash(outputs, inputs)) return usage_error(*clash);

        // Two records (pairs) of one file name would give rows no one could tell apart, in
        // standard output, the measures and the suite as in file names.
        std::map<QString, std::size_t> first_of;
        for (std::size_t i = 0; i < n; ++i)
            if (const auto [it, fresh] = first_of.emplace(items[i].name, i); !fresh)
                return usage_error(items[i].who + ": its rows would carry the name " +
                                   text_of(items[i].name) + " of " + items[it->second].who +
                                   " too");
    }

    if (o.records.empty()) return target_alone(o);

    // With --skip-existing the measures file of the earlier run keeps the rows of the records
    // not run now; one this program did not write is refused before anything runs.
    std::optional<std::vector<app::MeasuresRow>> earlier_measures;
    if (o.measures && o.skip_existing && is_result(*o.measures)) {
        QFile f(*o.measures);
        if (!f.open(QIODevice::ReadOnly))
            return usage_error("--measures: " + text_of(*o.measures) + ": " +
                               text_of(f.errorString()));
        earlier_measures = app::read_measures_rows(f.readAll(), o.si_damping);
        if (!earlier_measures)
            return usage_error("--measures: " + text_of(*o.measures) +
                               " holds no measures of this program (its first line is not the "
                               "columns' header" +
                               (o.si_damping != kMeasureDamping
                                    ? " with " + si_column(o.si_damping)
                                    : std::string()) +
                               "); run without --skip-existing to replace it, or give another "
                               "file");
    }

    // The folder's manifest: --skip-existing keeps results only of the same options.
    if (o.out_dir) {
        const QString manifest = QDir(*o.out_dir).filePath(kManifestName);
        const QByteArray wanted = manifest_text(o);
        QByteArray held;
        bool has_manifest = false;
        if (QFile f(manifest); is_result(manifest) && f.open(QIODevice::ReadOnly)) {
            held = f.read(1 << 20);
            has_manifest = true;
        }
        if (o.skip_existing) {
            std::optional<std::string> differs;
            if (has_manifest) {
                differs = manifest_difference(held, wanted, *o.out_dir);
            } else {
                for (std::size_t i = 0; i < n && !differs; ++i)
                    if (is_result(items[i].output))
                        differs = "--skip-existing: " + text_of(*o.out_dir) +
                                  " holds results but no " + kManifestName +
                                  " that says how they were made";
            }
            if (differs)
                return usage_error(*differs +
                                   "; run without --skip-existing to replace them, or "
                                   "give another folder");
        }
        std::error_code error;
        std::filesystem::create_directories(QFile::encodeName(*o.out_dir).toStdString(), error);
        if (error) {
            std::fprintf(stderr, "%s: %s: cannot create the folder: %s\n", kProgram,
                         text_of(*o.out_dir).c_str(), error.message().c_str());
            return 1;
        }
        if (!has_manifest || held != wanted) {
            try {
                write_file_keeping_it(manifest, wanted);
            } catch (const WriteError& e) {
                std::fprintf(stderr, "%s: %s: %s\n", kProgram, text_of(manifest).c_str(),
                             e.reason.c_str());
                return 1;
            }
        }
        if (o.skip_existing)
            for (std::size_t i = 0; i < n; ++i)
                if (!skip[i] && is_result(items[i].output)) skip[i] = 1;
    }

    // Records no name paired: left out, and the run says so in its status.
    for (std::size_t i : o.unpaired) {
        report.failure(text_of(o.records[i].path) +
                       ": no other record pairs with it by a component mark; left out");
        any_failed = true;
    }

    install_signal_handlers();
    // A file-size limit makes a write fail with "File too large", named with its record, instead
    // of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    int cores = tbb::this_task_arena::max_concurrency();
    const int wanted = capped_jobs(o.jobs, cores);
    const int threads = startable_threads(wanted);
    if (threads < wanted)
        std::fprintf(stderr, "%s: the system let only %d of %d threads start; running on %d\n",
                     kProgram, threads, wanted, threads);
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
    tbb::task_arena arena(threads);

    RecordRequest request{o.spectrum,
                          o.record,
                          o.out_dir,
                          bool(o.plot || o.suite),
                          {o.baseline, o.filter},
                          bool(o.measures),
                          o.fourier,
                          o.si_damping,
                          o.fourier_frequencies};
    std::vector<QByteArray> measure_rows(n);
    // measured: a record whose row needs no computing now (not skipped, or skipped with a row
    // in the earlier measures file, which is then taken); earlier_of: that row.
    std::vector<char> measured(n, 1);
    std::map<std::string, const app::MeasuresRow*> earlier_of;
    if (earlier_measures)
        for (const app::MeasuresRow& row : *earlier_measures) earlier_of.emplace(row.record, &row);
    if (o.measures)
        for (std::size_t i = 0; i < n; ++i)
            if (skip[i]) {
                const auto it = earlier_of.find(text_of(items[i].name));
                if (it != earlier_of.end())
                    measure_rows[i] = it->second->line;
                else
                    measured[i] = 0;
            }
    std::vector<std::vector<PsaCurve>> curves(o.plot ? n : 0);
    std::vector<std::vector<PsaCurve>> curves100(o.plot && o.rotd ? n : 0);  // RotD100 of pairs
    std::vector<FourierRows> fourier(o.plot && o.fourier ? n : 0);
    std::vector<std::vector<double>> psas(o.suite ? n : 0);  // at the grid, for the suite
    OrderedOutput out(n);
    if (!o.out_dir) {
        const std::string_view header = o.rotd ? app::kRotdHeader : app::kCsvHeader;
        std::fwrite(header.data(), 1, header.size(), stdout);
        std::fflush(stdout);
    }
    std::atomic<std::size_t> written{0};
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, n, 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    QByteArray rows;
                    if (!skip[i] && !g_control.cancel.load(std::memory_order_relaxed)) {
                        try {
                            if (o.rotd) {
                                const auto [a, b] = o.pairs[i];
                                PairResult r =
                                    process_pair(o.records[a], o.records[b], request, &g_control);
                                rows = std::move(r.csv);
                                if (o.plot) {
                                    curves[i] = std::move(r.rotd50);
                                    curves100[i] = std::move(r.rotd100);
                                }
                                ++written;
                            } else {
                                RecordResult r = process_record(o.records[i], request, &g_control);
                                rows = std::move(r.csv);
                                if (o.plot) curves[i] = psa_curves(r.rows);
                                if (o.plot && o.fourier)
                                    fourier[i] = {std::move(r.fourier),
                                                  std::move(r.fourier_smoothed)};
                                measure_rows[i] = std::move(r.measures);
                                if (o.suite) psas[i] = app::psa_of(r.rows);
                                ++written;
                            }
                        } catch (const AppError& e) {
                            report.failure(e.what());
                            failed[i] = 1;
                            any_failed = true;
                        } catch (const Cancelled&) {
                        } catch (const std::bad_alloc&) {
                            report.failure(items[i].who + ": out of memory");
                            failed[i] = 1;
                            any_failed = true;
                        }
                    }
                    // A record skipped with no row in the earlier measures file (that run was
                    // interrupted, or had no --measures) has its measures computed now.
                    if (skip[i] && !failed[i] && !measured[i] &&
                        !g_control.cancel.load(std::memory_order_relaxed)) {
                        try {
                            measure_rows[i] = record_measures(o.records[i], request, &g_control);
                        } catch (const AppError& e) {
                            report.failure(e.what());
                            failed[i] = 1;
                            any_failed = true;
                        } catch (const Cancelled&) {
                        } catch (const std::bad_alloc&) {
                            report.failure(items[i].who + ": out of memory");
                            failed[i] = 1;
                            any_failed = true;
                        }
                    }
                    if (!o.out_dir) out.put(i, std::move(rows));
                    report.finished();
                }
            },
            tbb::simple_partitioner());
    });
    report.close();
    if (g_signal != 0) {
        std::fprintf(stderr, "%s: interrupted; the files written so far are complete\n", kProgram);
        return 130;
    }
    if (!o.out_dir && (out.failed() || std::fflush(stdout) != 0 || std::ferror(stdout))) {
        std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
        any_failed = true;
    }

    if (o.measures) {
        // The records in the order given, then the earlier file's rows of records not in this
        // run, in their order: a folder run in parts keeps every part's measures.
        QByteArray csv = app::measures_header(o.si_damping);
        for (const QByteArray& row : measure_rows) csv += row;
        if (earlier_measures) {
            std::set<std::string> ours;
            for (const Item& item : items) ours.insert(text_of(item.name));
            for (const app::MeasuresRow& row : *earlier_measures)
                if (!ours.count(row.record)) csv += row.line;
        }
        try {
            write_file_keeping_it(*o.measures, csv);
        } catch (const WriteError& e) {
            report.failure(text_of(*o.measures) + ": " + e.reason);
            any_failed = true;
        }
    }

    // The suite: every record that gave its spectrum, this run or an earlier one.
    std::vector<app::SuiteMember> members;
    std::optional<app::RecordSuite> suite;
    if (o.suite) {
        for (std::size_t i = 0; i < n; ++i) {
            if (failed[i]) continue;
            std::vector<double> psa = std::move(psas[i]);
            if (skip[i]) {
                const QString csv = output_path(*o.out_dir, o.records[i]);
                try {
                    const std::vector<PsaCurve> read = read_psa_curves(csv, true);
                    if (read.size() != 1 || read[0].psa.size() != o.spectrum.periods.size())
                        fail(text_of(csv) + ": not the rows of this run's grid and damping ratio");
                    psa = read[0].psa;
                } catch (const AppError& e) {
                    report.failure(text_of(o.records[i].path) + ": " + e.what());
                    any_failed = true;
                    continue;
                }
            }
            if (psa.empty()) continue;  // cancelled before it ran
            members.push_back({text_of(record_name(o.records[i])), std::move(psa)});
        }
        try {
            if (members.empty()) fail("suite: no record to scale");
            try {
                suite.emplace(o.suite->settings, o.suite->target_sa, std::move(members));
            } catch (const AppError& e) {
                fail(std::string("suite: ") + e.what());
            }
            if (o.out_dir) suite->write_tables(*o.out_dir);
            std::fprintf(stderr, "suite: %s\n", suite->verdict().c_str());
        } catch (const AppError& e) {
            report.failure(e.what());
            any_failed = true;
        }
    }

    if (o.plot) {
        // PSA (the suite, or every record's curves), then the Fourier spectra.
        std::vector<SpectrumPlot> panels;
        std::vector<Curve> plotted;
        std::vector<int> colour_of(n, -1);  // a record's first curve's colour, for its FAS
        if (o.suite)
            panels.push_back(suite_plot(
                suite ? suite->figure()
                      : app::target_figure(o.suite->settings, o.suite->target_sa)));
        for (std::size_t i = 0; i < n && !o.suite; ++i) {
            if (failed[i]) continue;
            if (skip[i]) {  // a result of an earlier run: drawn from its file
                try {
                    curves[i] = read_psa_curves(items[i].output, false, o.rotd ? 3 : 6);
                    if (o.rotd) curves100[i] = read_psa_curves(items[i].output, false, 4);
                } catch (const AppError& e) {
                    report.failure(items[i].who + ": " + e.what());
                    any_failed = true;
                    continue;
                }
            }
            for (std::size_t k = 0; k < curves[i].size(); ++k) {
                const PsaCurve& c = curves[i][k];
                const auto d =
                    std::find(o.spectrum.dampings.begin(), o.spectrum.dampings.end(), c.damping);
                const int dash = int(d - o.spectrum.dampings.begin());
                if (!o.rotd) {
                    if (colour_of[i] < 0) colour_of[i] = int(plotted.size());
                    plotted.push_back({items[i].name + ", " + damping_label(c.damping),
                                       damping_label(c.damping), c.period, c.psa,
                                       int(plotted.size()), dash});
                    continue;
                }
                // A pair: RotD50 solid and RotD100 dashed in one colour, one legend line (the
                // title says which is which); a suite of many pairs per quantity and damping
                // ratio.
                const int colour = int(plotted.size() / 2);
                const PsaCurve& c100 = curves100[i].at(k);
                const auto [a, b] = o.pairs[i];
                const QString label =
                    pair_label(record_name(o.records[a]), record_name(o.records[b])) + ", " +
                    damping_label(c.damping);
                for (const int quantity : {0, 1}) {
                    const QString what =
                        quantity ? QStringLiteral("RotD100, ") : QStringLiteral("RotD50, ");
                    plotted.push_back({quantity ? QString() : label,
                                       what + damping_label(c.damping), c.period,
                                       quantity ? c100.psa : c.psa, colour, quantity,
                                       2 * dash + quantity, QStringLiteral("pairs")});
                }
            }
        }
        if (!plotted.empty()) panels.push_back(records_plot(plotted, plot_title(o)));
        if (o.fourier) {
            std::vector<FourierCurve> spectra;
            for (std::size_t i = 0; i < n; ++i) {
                if (failed[i]) continue;
                if (skip[i]) try {
                        fourier[i] = read_fourier_rows(fourier_path(o.out_dir, o.records[i]));
                    } catch (const AppError& e) {
                        report.failure(items[i].who + ": " + e.what());
                        any_failed = true;
                        continue;
                    }
                if (fourier[i].spectrum.frequency.empty()) continue;  // cancelled before it ran
                spectra.push_back({items[i].name, std::move(fourier[i].spectrum.frequency),
                                   std::move(fourier[i].spectrum.amplitude),
                                   std::move(fourier[i].smoothed.frequency),
                                   std::move(fourier[i].smoothed.amplitude),
                                   colour_of[i] >= 0 ? colour_of[i] : int(spectra.size())});
            }
            if (!spectra.empty()) panels.push_back(fourier_plot(spectra));
        }
        if (!o.suite && plotted.empty()) {
            report.failure(text_of(*o.plot) +
                           (o.rotd ? ": no pair to plot" : ": no record to plot"));
            any_failed = true;
        } else {
            try {
                write_plot(*o.plot, panels);
            } catch (const WriteError& e) {
                report.failure(text_of(*o.plot) + ": " + e.reason);
                any_failed = true;
            } catch (const AppError& e) {
                report.failure(text_of(*o.plot) + ": " + e.what());
                any_failed = true;
            }
        }
    }

    if (report.terminal()) {
        std::size_t skipped = 0, failures = 0;
        for (std::size_t i = 0; i < n; ++i) {
            failures += failed[i] != 0;
            skipped += skip[i] && !failed[i];
        }
        const char* noun =
            o.rotd ? (n == 1 ? " pair: " : " pairs: ") : (n == 1 ? " record: " : " records: ");
        std::string line = std::to_string(n) + noun + std::to_string(written.load()) +
                           " written to " +
                           (o.out_dir ? text_of(*o.out_dir) : std::string("standard output"));
        if (skipped) line += ", " + std::to_string(skipped) + " there already";
        if (failures) line += ", " + std::to_string(failures) + " failed";
        if (!o.unpaired.empty())
            line += "; " + std::to_string(o.unpaired.size()) +
                    (o.unpaired.size() == 1 ? " record" : " records") + " left unpaired";
        std::fprintf(stderr, "%s\n", line.c_str());
    }
    return any_failed ? 1 : 0;
}

}  // namespace
}  // namespace vannoque::spectra

int main(int argc, char** argv) {
    using namespace vannoque::spectra;
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    Options options;
    try {
        options = parse_options(args);
    } catch (const UsageError& e) {
        return usage_error(e.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "%s: out of memory reading the options\n", kProgram);
        return 2;
    }
    if (options.action == Options::Action::Help) {
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (options.action == Options::Action::Version) {
        std::fputs(version_text().c_str(), stdout);
        return 0;
    }
    // The plot draws text and images through QtGui, which needs a platform even with no display.
    // Its notices (a missing runtime folder, fonts) are no failure of a record: standard error
    // keeps to one line per failed file.
    std::unique_ptr<QGuiApplication> app;
    if (options.plot) {
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtCriticalMsg || type == QtFatalMsg)
                std::fprintf(stderr, "%s: %s\n", kProgram, text.toLocal8Bit().constData());
        });
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    return run(options);
}
