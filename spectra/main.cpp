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
#include "deferred_sync.h"
#include "errors.h"
#include "match.h"
#include "text.h"
#include "options.h"
#include "output_plan.h"
#include "pairs.h"
#include "batch_plot.h"
#include "plot_library.h"
#include "result_check.h"
#include "result_files.h"
#include "run_plan.h"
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

// --target with no record: the target at the grid on standard output, and drawn alone.
int target_alone(const Options& o) {
    const QByteArray csv = app::target_csv(o.spectrum.periods, o.suite->target_sa);
    if (std::fwrite(csv.constData(), 1, std::size_t(csv.size()), stdout) !=
            std::size_t(csv.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
        return 1;
    }
    if (o.plot) try {
            draw_plot(*o.plot,
                      {app::target_figure(o.suite->settings, o.suite->target_sa), {}, {}, {}, {}});
        } catch (const WriteError& e) {
            std::fprintf(stderr, "%s: %s\n", text_of(*o.plot).c_str(), e.reason.c_str());
            return 1;
        } catch (const AppError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    return 0;
}

// What the record loop gives, one entry per item of the run.
struct Results {
    Results(const Options& o, std::size_t n)
        : failed(n, 0), measured(n, 1), measure_rows(n), psas(o.suite ? n : 0) {
        plot.curves.resize(o.plot ? n : 0);
        plot.curves100.resize(o.plot && o.rotd ? n : 0);
        plot.fourier.resize(o.plot && o.fourier ? n : 0);
    }
    std::vector<char> skip, failed;
    // measured: an item whose measures need no computing now (not skipped, or skipped with a
    // row in the earlier measures file, which is then taken).
    std::vector<char> measured;
    std::vector<QByteArray> measure_rows;
    std::vector<std::vector<double>> psas;  // at the grid, for the suite
    PlotData plot;
    std::atomic<bool> any_failed{false};
    std::atomic<std::size_t> written{0};
};

// Runs one step of item i, a failure reported and marked; a cancel leaves the item unfinished.
template <class Step>
void guarded(const Item& item, std::size_t i, Results& r, Reporter& report, Step step) {
    try {
        step();
    } catch (const AppError& e) {
        report.failure(e.what());
        r.failed[i] = 1;
        r.any_failed = true;
    } catch (const Cancelled&) {
    } catch (const std::bad_alloc&) {
        report.failure(item.who + ": out of memory");
        r.failed[i] = 1;
        r.any_failed = true;
    }
}

// Item i: its spectra (a record's, or a pair's RotD), the rows for standard output; a record
// skipped with no row in the earlier measures file (that run was interrupted, or had no
// --measures) has its measures computed now.
QByteArray run_item(const Options& o, const RecordRequest& request, const Item& item,
                    std::size_t i, Results& r, Reporter& report) {
    QByteArray rows;
    const auto cancelled = [] { return g_control.cancel.load(std::memory_order_relaxed); };
    if (!r.skip[i] && !cancelled())
        guarded(item, i, r, report, [&] {
            if (o.rotd) {
                const auto [a, b] = o.pairs[i];
                PairResult p = process_pair(o.records[a], o.records[b], request, &g_control);
                rows = std::move(p.csv);
                if (o.plot) {
                    r.plot.curves[i] = std::move(p.rotd50);
                    r.plot.curves100[i] = std::move(p.rotd100);
                }
            } else {
                RecordResult p = process_record(o.records[i], request, &g_control);
                rows = std::move(p.csv);
                if (o.plot) r.plot.curves[i] = psa_curves(p.rows);
                if (o.plot && o.fourier)
                    r.plot.fourier[i] = {std::move(p.fourier), std::move(p.fourier_smoothed)};
                r.measure_rows[i] = std::move(p.measures);
                if (o.suite) r.psas[i] = app::psa_of(p.rows);
            }
            ++r.written;
        });
    if (r.skip[i] && !r.failed[i] && !r.measured[i] && !cancelled())
        guarded(item, i, r, report, [&] {
            r.measure_rows[i] = record_measures(o.records[i], request, &g_control);
        });
    return rows;
}

// The rows of skipped records taken from the earlier measures file; a skipped record with none
// there is to be measured.
void take_earlier_measures(const std::vector<Item>& items,
                           const std::optional<std::vector<app::MeasuresRow>>& earlier,
                           Results& r) {
    std::map<std::string, const app::MeasuresRow*> earlier_of;
    if (earlier)
        for (const app::MeasuresRow& row : *earlier) earlier_of.emplace(row.record, &row);
    for (std::size_t i = 0; i < items.size(); ++i)
        if (r.skip[i]) {
            const auto it = earlier_of.find(text_of(items[i].name));
            if (it != earlier_of.end())
                r.measure_rows[i] = it->second->line;
            else
                r.measured[i] = 0;
        }
}

// As many threads as --jobs asks and the system lets start, said when fewer.
int run_threads(const Options& o) {
    const int cores = tbb::this_task_arena::max_concurrency();
    const int wanted = capped_jobs(o.jobs, cores);
    const int threads = startable_threads(wanted);
    if (threads < wanted)
        std::fprintf(stderr, "%s: the system let only %d of %d threads start; running on %d\n",
                     kProgram, threads, wanted, threads);
    return threads;
}

// Every item, in a oneTBB arena of the run's threads; rows to standard output in their order.
void run_items(const Options& o, const std::vector<Item>& items, Results& r, Reporter& report,
               OrderedOutput& out) {
    const int threads = run_threads(o);
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
    tbb::task_arena arena(threads);
    const RecordRequest request{o.spectrum,
                                o.record,
                                o.out_dir,
                                bool(o.plot || o.suite),
                                {o.baseline, o.filter},
                                bool(o.measures),
                                o.fourier,
                                o.si_damping,
                                o.fourier_frequencies,
                                [&report](const std::string& line) { report.failure(line); }};
    arena.execute([&] {
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, items.size(), 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    QByteArray rows = run_item(o, request, items[i], i, r, report);
                    if (!o.out_dir) out.put(i, std::move(rows));
                    report.finished();
                }
            },
            tbb::simple_partitioner());
    });
}

// The suite's members: every record that gave its spectrum, this run or an earlier one (read
// back from its file).
std::vector<app::SuiteMember> suite_members(const Options& o, Results& r, Reporter& report,
                                            std::vector<std::size_t>* records = nullptr) {
    std::vector<app::SuiteMember> members;
    for (std::size_t i = 0; i < o.records.size(); ++i) {
        if (r.failed[i]) continue;
        std::vector<double> psa = std::move(r.psas[i]);
        if (r.skip[i]) {
            const QString csv = output_path(*o.out_dir, o.records[i]);
            try {
                const std::vector<PsaCurve> read = read_psa_curves(csv, true);
                if (read.size() != 1 || read[0].psa.size() != o.spectrum.periods.size())
                    fail(text_of(csv) + ": not the rows of this run's grid and damping ratio");
                psa = read[0].psa;
            } catch (const AppError& e) {
                report.failure(text_of(o.records[i].path) + ": " + e.what());
                r.any_failed = true;
                continue;
            }
        }
        if (psa.empty()) continue;  // cancelled before it ran
        members.push_back({text_of(record_name(o.records[i])), std::move(psa)});
        if (records) records->push_back(i);
    }
    return members;
}

// A record read again and processed as the run processes it, for a suite that needs its samples
// (pairs, PGA scaling, the code's checks, --write-scaled): the samples as read and as processed.
struct ReadAgain {
    GroundRecord read;
    app::ProcessedSamples processed;
};
ReadAgain read_again(const Options& o, const RecordArgument& record) {
    GroundRecord read = app::read_checked_record(record, o.record, {}, &g_control);
    app::ProcessedSamples processed(read.samples, read.dt, {o.baseline, o.filter});
    return {std::move(read), std::move(processed)};
}

// The suite's members when they need their samples: each pair (both components' PSA, its RotD
// where needed, the peaks), or each record with its peak; samples and dts as read, one entry a
// member, for --write-scaled. A member that cannot be read again is reported and left out.
std::vector<app::SuiteMember> sampled_members(const Options& o, Results& r, Reporter& report,
                                              std::vector<std::vector<std::vector<double>>>& samples,
                                              std::vector<double>& dts) {
    const app::SuiteSettings& settings = o.suite->settings;
    const auto artificial = [&](std::size_t record) {
        const auto& a = o.suite->artificial;
        return std::find(a.begin(), a.end(), record) != a.end();
    };
    std::vector<std::size_t> member_records;  // the record of each record member
    std::vector<app::SuiteMember> members = o.rotd ? std::vector<app::SuiteMember>()
                                                   : suite_members(o, r, report, &member_records);
    std::vector<app::SuiteMember> out;
    for (std::size_t m = 0; m < (o.rotd ? o.pairs.size() : members.size()); ++m) {
        try {
            if (o.rotd) {
                if (r.failed[m]) continue;
                const auto [a, b] = o.pairs[m];
                const ReadAgain first = read_again(o, o.records[a]);
                const ReadAgain second = read_again(o, o.records[b]);
                require_same_time_step(text_of(o.records[a].path), first.read.dt,
                                       text_of(o.records[b].path), second.read.dt);
                app::SuiteMember member = app::suite_member(
                    text_of(pair_name(o.records[a], o.records[b])), first.processed.samples(),
                    second.processed.samples(), first.read.dt, settings, &g_control);
                member.components = {text_of(record_name(o.records[a])),
                                     text_of(record_name(o.records[b]))};
                member.artificial = artificial(a) || artificial(b);
                out.push_back(std::move(member));
                samples.push_back({first.read.samples, second.read.samples});
                dts.push_back(first.read.dt);
            } else {
                const std::size_t i = member_records[m];
                app::SuiteMember member = std::move(members[m]);
                member.artificial = artificial(i);
                // The peak (PGA scaling, EN 1998-1's zero-period check) of the record as its
                // spectrum takes it; the samples as read, for --write-scaled.
                const ReadAgain again = read_again(o, o.records[i]);
                double peak = 0;
                for (const double x : again.processed.samples()) peak = std::max(peak, std::abs(x));
                member.pga1 = peak / settings.gravity;
                samples.push_back({again.read.samples});
                dts.push_back(again.read.dt);
                out.push_back(std::move(member));
            }
        } catch (const AppError& e) {
            report.failure(std::string("suite: ") + e.what());
            r.any_failed = true;
        }
    }
    return out;
}

// The suite of the run's records or pairs: its tables (and with --write-scaled the selected
// records scaled) in DIR, its verdict, the members outside the factor limits and the code's
// checks on standard error.
std::optional<app::RecordSuite> run_suite(const Options& o, Results& r, Reporter& report) {
    std::optional<app::RecordSuite> suite;
    const app::SuiteSettings& settings = o.suite->settings;
    const bool sampled = o.rotd || settings.pga || settings.checks || o.suite->write_scaled;
    std::vector<std::vector<std::vector<double>>> samples;
    std::vector<double> dts;
    std::vector<app::SuiteMember> members =
        sampled ? sampled_members(o, r, report, samples, dts) : suite_members(o, r, report);
    try {
        if (members.empty()) fail(o.rotd ? "suite: no pair to scale" : "suite: no record to scale");
        try {
            suite.emplace(settings, o.suite->target_sa, std::move(members));
        } catch (const AppError& e) {
            fail(std::string("suite: ") + e.what());
        }
        if (o.out_dir) {
            std::vector<FileBytes> scaled;
            if (o.suite->write_scaled) scaled = suite->scaled_files(*o.out_dir, samples, dts);
            std::vector<QString> names;
            for (const FileBytes& f : scaled) names.push_back(f.path);
            std::vector<FileBytes> files = suite->tables(*o.out_dir, names);
            files.insert(files.end(), scaled.begin(), scaled.end());
            // The folder was checked before the run (an earlier suite needs --force).
            try {
                app::save_suite_files(*o.out_dir, files, true);
            } catch (const WriteError& e) {
                fail(std::string("suite: ") + e.what());
            }
        }
        std::fprintf(stderr, "suite: %s\n", suite->verdict().c_str());
        for (const std::string& line : suite->limit_words())
            std::fprintf(stderr, "suite: %s\n", line.c_str());
        if (settings.checks) {
            std::fprintf(stderr, "suite: checks: %s\n", suite->check_words().c_str());
            try {
                for (const std::string& line : suite->check_item_words())
                    std::fprintf(stderr, "suite:   %s\n", line.c_str());
            } catch (const AppError&) {
                // the request's reason is in the checks' line already
            }
        }
    } catch (const AppError& e) {
        report.failure(e.what());
        r.any_failed = true;
    }
    return suite;
}

// --plot: the suite's panel or the records', then the Fourier spectra, drawn by the plot
// library.
void plot_run(const Options& o, const std::vector<Item>& items, Results& r,
              const app::RecordSuite* suite, Reporter& report) {
    PlotPanels panels;
    if (o.suite)
        panels.suite = suite ? suite->figure()
                             : app::target_figure(o.suite->settings, o.suite->target_sa);
    std::vector<std::string> failures;
    const bool drew_psa = record_panels(o, items, r.failed, r.skip, r.plot, failures, panels);
    for (const std::string& failure : failures) report.failure(failure);
    if (!failures.empty()) r.any_failed = true;
    try {
        if (!o.suite && !drew_psa)
            fail(text_of(*o.plot) + (o.rotd ? ": no pair to plot" : ": no record to plot"));
        draw_plot(*o.plot, panels);
    } catch (const WriteError& e) {
        report.failure(text_of(*o.plot) + ": " + e.reason);
        r.any_failed = true;
    } catch (const AppError& e) {
        report.failure(e.what());
        r.any_failed = true;
    }
}

// The summary line on a terminal: how many items were written, there already, failed, unpaired.
void summarize(const Options& o, const Results& r) {
    const std::size_t n = r.failed.size();
    std::size_t skipped = 0, failures = 0;
    for (std::size_t i = 0; i < n; ++i) {
        failures += r.failed[i] != 0;
        skipped += r.skip[i] && !r.failed[i];
    }
    const char* noun =
        o.rotd ? (n == 1 ? " pair: " : " pairs: ") : (n == 1 ? " record: " : " records: ");
    std::string line = std::to_string(n) + noun + std::to_string(r.written.load()) +
                       " written to " +
                       (o.out_dir ? text_of(*o.out_dir) : std::string("standard output"));
    if (skipped) line += ", " + std::to_string(skipped) + " there already";
    if (failures) line += ", " + std::to_string(failures) + " failed";
    if (!o.unpaired.empty())
        line += "; " + std::to_string(o.unpaired.size()) +
                (o.unpaired.size() == 1 ? " record" : " records") + " left unpaired";
    std::fprintf(stderr, "%s\n", line.c_str());
}

int run(const Options& o) {
    const std::vector<Item> items = items_of(o);
    const std::size_t n = items.size();
    if (const auto problem = plan_problem(o, items)) return usage_error(*problem);
    if (o.records.empty()) return target_alone(o);

    Results r(o, n);
    std::optional<std::vector<app::MeasuresRow>> earlier;
    try {
        earlier = earlier_measures(o);
        r.skip = prepare_folder(o, items);
    } catch (const UsageError& e) {
        return usage_error(e.what());
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
        return 1;
    }
    if (o.measures) take_earlier_measures(items, earlier, r);

    Reporter report(n, o.rotd ? "pairs" : "records");
    // The pairs found by name or by the records' own data, in one line.
    if (o.pairs_found) {
        std::string made;
        for (const Item& item : items) made += (made.empty() ? "" : ", ") + text_of(item.name);
        report.failure("pairs made: " + (made.empty() ? std::string("none") : made));
    }
    // Vertical components: named and left out, no failure.
    for (std::size_t i : o.verticals)
        report.failure(text_of(o.records[i].path) +
                       ": a vertical component; left out of the pairs");
    // Records no name paired: left out, and the run says so in its status.
    for (std::size_t i : o.unpaired) {
        report.failure(text_of(o.records[i].path) +
                       ": no other record pairs with it by a component mark; left out");
        r.any_failed = true;
    }

    install_signal_handlers();
    // A file-size limit makes a write fail with "File too large", named with its record, instead
    // of ending the process.
    ::signal(SIGXFSZ, SIG_IGN);
    OrderedOutput out(n);
    if (!o.out_dir) {
        const std::string_view header = o.rotd ? app::kRotdHeader : app::kCsvHeader;
        std::fwrite(header.data(), 1, header.size(), stdout);
        std::fflush(stdout);
    }
    run_items(o, items, r, report, out);
    // The result files reach the disk here, all at once, interrupted or not.
    for (const std::string& failure : sync_written_folders()) {
        report.failure(failure + "; the results written there may not survive a power cut");
        r.any_failed = true;
    }
    report.close();
    if (g_signal != 0) {
        std::fprintf(stderr, "%s: interrupted; the files written so far are complete\n", kProgram);
        return 130;
    }
    if (!o.out_dir && (out.failed() || std::fflush(stdout) != 0 || std::ferror(stdout))) {
        std::fprintf(stderr, "%s: standard output: %s\n", kProgram, std::strerror(errno));
        r.any_failed = true;
    }
    if (o.measures) try {
            write_file_keeping_it(*o.measures, measures_file(o, items, r.measure_rows, earlier));
        } catch (const WriteError& e) {
            report.failure(text_of(*o.measures) + ": " + e.reason);
            r.any_failed = true;
        }
    std::optional<app::RecordSuite> suite;
    if (o.suite) suite = run_suite(o, r, report);
    if (o.plot) plot_run(o, items, r, suite ? &*suite : nullptr, report);
    if (report.terminal()) summarize(o, r);
    return r.any_failed ? 1 : 0;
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
    if (options.match) return run_match(options);
    return run(options);
}
