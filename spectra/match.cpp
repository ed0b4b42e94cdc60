/*
 * Matches each record, or with --rotd each pair, to a target spectrum and writes the matched AT2
 * records and a misfit table for each item, and with --plot draws before-and-after panels.
 * run_match builds one job from the options, turns records or pairs into MatchItems with their
 * output paths, refuses clashing outputs, and settles which items --skip-existing leaves before
 * any work starts. Items then run in a oneTBB arena, each writing its own files. A finished or
 * skipped item's seeds and outcome are kept in a Drawn slot of its index, and drawing_of turns
 * them into a panel once all have ended. SIGINT or SIGTERM set g_control and g_signal, which stop
 * the loop and end the run with status 130.
 */
#include "match.h"

#include <signal.h>
#include <sys/stat.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <QDir>
#include <QFile>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <variant>

#include "atomic_file.h"
#include "batch.h"
#include "errors.h"
#include "match_job.h"
#include "output_plan.h"
#include "pairs.h"
#include "plot_library.h"
#include "rotd.h"
#include "run_plan.h"
#include "text.h"

namespace vannoque::spectra {
namespace {

// Set only by on_match_signal. Items not yet begun are passed over once cancel is set, and reads
// and matching given &g_control can end with Cancelled, which the loop catches.
RunControl g_control;
volatile sig_atomic_t g_signal = 0;

// Restores the default action, so a second signal ends the process without waiting for the items
// under way.
extern "C" void on_match_signal(int signal) {
    g_signal = signal;
    g_control.cancel.store(true, std::memory_order_relaxed);
    ::signal(signal, SIG_DFL);  // a second one ends the program at once
}

QString qt(const std::string& s) {
    return QString::fromStdString(s);
}

// A record, or with --rotd a pair: its records, how messages name it and its files.
struct MatchItem {
    std::vector<std::size_t> records;
    std::vector<std::string> names;  // the records' file names
    std::string who;                 // the paths as given, joined by "+"
    std::vector<QString> at2;        // DIR/<name>.matched.AT2 a component
    QString csv;                     // DIR/<stem>.match.csv
};

// Line 2 of an AT2 file, the title: at most the first 64 KiB are read.
std::string at2_title(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QList<QByteArray> lines = f.read(1 << 16).split('\n');
    return lines.size() > 1 ? lines[1].trimmed().toStdString() : std::string();
}

// What a finished item keeps for the plot.
struct Drawn {
    std::vector<std::vector<double>> seeds;  // mm/s²
    app::MatchOutcome outcome;
    std::string summary;
};

// Draws from what the item kept, so a skipped item is drawn from its read-back components and
// recomputed seed scale just as a freshly matched one is.
MatchDrawing drawing_of(const app::MatchJob& job, const Options& o, const MatchItem& item,
                        const Drawn& d) {
    std::vector<app::MatchSeed> seeds;
    for (std::size_t k = 0; k < d.seeds.size(); ++k) seeds.push_back({item.names[k], d.seeds[k], {}});
    const app::SpectraBeforeAfter s =
        app::spectra_before_after(job, seeds, d.outcome, o.spectrum.periods, &g_control);
    // Two seeds mean a pair, so the panel shows RotD at the job's percentile rather than PSA. The
    // damping is shown in percent, so 0.05 gives "5".
    const bool pair = seeds.size() == 2;
    const QString quantity =
        pair ? QStringLiteral("RotD%1").arg(qt(short_number(job.request.percentile)))
             : QStringLiteral("PSA");
    MatchDrawing m;
    m.title = QStringLiteral("%1: %2 before and after matching, ξ = %3 %")
                  .arg(pair ? pair_label(qt(item.names[0]), qt(item.names[1])) : qt(item.names[0]),
                       quantity, QString::number(job.request.damping * 100, 'g', 6));
    m.verdict = qt(d.summary);
    m.target_label = QStringLiteral("target: ") + qt(job.target_text);
    m.period = s.periods;
    m.target = s.target;
    m.recorded = s.before;
    // The seed scaled by the matching's first step, beside the seed as recorded.
    const double f = d.outcome.result.scale;
    m.scaled = s.before;
    for (double& v : m.scaled) v *= f;
    // The factor is rounded to three decimals for the label only. A scale of 1.23456 shows as
    // 1.235, while the curve uses the full value.
    m.scaled_label = QStringLiteral("seed × %1 (scaled)")
                         .arg(qt(short_number(std::round(f * 1000) / 1000)));
    m.matched = s.after;
    m.ta = job.request.range.ta;
    m.tb = job.request.range.tb;
    m.range_label = QStringLiteral("matching range %1–%2 s")
                        .arg(qt(short_number(job.request.range.ta)),
                             qt(short_number(job.request.range.tb)));
    // One history panel per component: the seed times the same factor beside the matched samples.
    // Component k of the outcome must exist for each seed, or at() throws.
    for (std::size_t k = 0; k < seeds.size(); ++k) {
        std::vector<double> scaled_seed = d.seeds[k];
        for (double& a : scaled_seed) a *= f;
        app::TimeHistories before =
            app::time_histories(scaled_seed, d.outcome.dt, job.request.gravity);
        app::TimeHistories after = app::time_histories(
            d.outcome.result.components.at(k).samples, d.outcome.dt, job.request.gravity);
        MatchHistory h;
        h.title = QStringLiteral("%1: acceleration, velocity and displacement before and after "
                                 "matching")
                      .arg(qt(item.names[k]));
        h.dt = d.outcome.dt;
        h.rows = {{QStringLiteral("a (g)"), std::move(before.acceleration_g),
                   std::move(after.acceleration_g)},
                  {QStringLiteral("v (mm/s)"), std::move(before.velocity_mm_s),
                   std::move(after.velocity_mm_s)},
                  {QStringLiteral("d (mm)"), std::move(before.displacement_mm),
                   std::move(after.displacement_mm)}};
        m.histories.push_back(std::move(h));
    }
    return m;
}

}  // namespace

int run_match(const Options& o) {
    MatchRequest request;
    // Only the period-range form of the suite rule is used, and only the first damping ratio.
    request.range = std::get<PeriodRange>(*o.suite->settings.rule);
    request.damping = o.spectrum.dampings.front();
    request.iterations = o.match->iterations;
    request.tolerance = o.match->tolerance;
    request.percentile = o.match->percentile;
    request.gravity = o.spectrum.gravity;
    app::MatchJob job;
    try {
        job = app::make_match_job(o.suite->target_text, request);
    } catch (const AppError& e) {
        // A target or request the job cannot take is a usage error, reported before any item is
        // built.
        return usage_error("--match: " + std::string(e.what()));
    }
    if (o.records.empty()) return usage_error("--match: no record file given");

    // The items and their files, in DIR or the current folder.
    const QString dir = o.out_dir.value_or(QString());
    std::vector<MatchItem> items;
    const auto add = [&](std::vector<std::size_t> records) {
        MatchItem item;
        item.records = std::move(records);
        for (std::size_t r : item.records) {
            item.names.push_back(text_of(record_name(o.records[r])));
            item.who += (item.who.empty() ? "" : "+") + record_who(o.records[r]);
            item.at2.push_back(app::matched_path(dir, item.names.back()));
        }
        item.csv = app::match_csv_path(dir, item.names);
        items.push_back(std::move(item));
    };
    // With --rotd only the pairs become items. Records in o.unpaired get no item and are reported
    // after the loop.
    if (o.rotd)
        for (const auto& [a, b] : o.pairs) add({a, b});
    else
        for (std::size_t i = 0; i < o.records.size(); ++i) add({i});
    const std::size_t n = items.size();

    // Every output against every other and every input, before anything runs.
    {
        const std::vector<PlannedFile> inputs = planned_inputs(o);
        std::vector<PlannedFile> outputs;
        for (const MatchItem& item : items) {
            for (std::size_t k = 0; k < item.at2.size(); ++k)
                outputs.push_back({item.at2[k],
                                   "the matched record of " + record_who(o.records[item.records[k]]),
                                   "--match"});
            outputs.push_back({item.csv, "the misfits of matching " + item.who, "--match"});
        }
        if (o.plot) outputs.push_back({*o.plot, "the plot (--plot)", "--plot"});
        // Runs before the folder is made and before any file is written, so a clash leaves the
        // disk untouched.
        if (const auto clash = output_clash(outputs, inputs)) return usage_error(*clash);
    }

    // --skip-existing: an item whose files are all there, matched with these settings, is left;
    // files matched otherwise are refused, as a folder of other options is.
    std::vector<char> skip(n, 0), failed(n, 0);
    if (o.skip_existing)
        for (std::size_t i = 0; i < n; ++i) {
            bool all = is_result(items[i].csv);
            for (const QString& f : items[i].at2) all = all && is_result(f);
            // An item with any of its files missing is not skipped; it is matched again and its
            // files are replaced.
            if (!all) continue;
            const std::string settings = app::match_settings(job, o.rotd);
            for (std::size_t k = 0; k < items[i].at2.size(); ++k) {
                const std::string title = at2_title(items[i].at2[k]);
                // The settings must appear between a space and a semicolon in every component's
                // title. The first mismatch or unreadable title ends the whole run as a usage
                // error.
                if (title.find(" " + settings + ";") == std::string::npos)
                    return usage_error("--skip-existing: " + text_of(items[i].at2[k]) +
                                       " was not " + settings +
                                       "; run without --skip-existing to replace it, or give "
                                       "another folder");
            }
            skip[i] = 1;
        }

    if (o.out_dir) {
        std::error_code error;
        // The error_code form does not throw, and a folder that already exists is not an error.
        std::filesystem::create_directories(QFile::encodeName(*o.out_dir).toStdString(), error);
        if (error) {
            std::fprintf(stderr, "%s: %s: cannot create the folder: %s\n", kProgram,
                         text_of(*o.out_dir).c_str(), error.message().c_str());
            return 1;
        }
    }

    // sa_flags stays zero, so SA_RESTART is not set.
    struct sigaction action {};
    action.sa_handler = on_match_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    ::signal(SIGXFSZ, SIG_IGN);

    const int threads = capped_jobs(o.jobs, tbb::this_task_arena::max_concurrency());
    // The cap holds for all oneTBB work while `cap` lives, so parallel work inside an item shares
    // the same thread budget.
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, std::size_t(threads));
    tbb::task_arena arena(threads);
    // Workers write whole lines to standard error one at a time under this lock.
    std::mutex err;
    const auto say = [&](const std::string& line) {
        std::lock_guard lock(err);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
    std::vector<Drawn> drawn(o.plot ? n : 0);
    std::atomic<std::size_t> written{0};

    arena.execute([&] {
        // A grain of 1 with simple_partitioner makes each item its own chunk, so one long match
        // does not hold back the items queued behind it.
        tbb::parallel_for(
            tbb::blocked_range<std::size_t>(0, n, 1),
            [&](const tbb::blocked_range<std::size_t>& range) {
                for (std::size_t i = range.begin(); i != range.end(); ++i) {
                    // A passed-over item is marked neither failed nor drawn. The g_signal check
                    // after the loop returns before the plot, which would otherwise look at its
                    // slot.
                    if (g_control.cancel.load(std::memory_order_relaxed)) continue;
                    const MatchItem& item = items[i];
                    try {
                        // The seeds: read now, or for a skipped item's plot; the matched
                        // record of a skipped item is read back from its file.
                        if (skip[i] && !o.plot) continue;
                        std::vector<GroundRecord> records;
                        for (std::size_t r : item.records)
                            records.push_back(read_record(o.records[r], o.record, &g_control));
                        if (records.size() == 2)
                            require_same_time_step(record_who(o.records[item.records[0]]),
                                                   records[0].dt,
                                                   record_who(o.records[item.records[1]]),
                                                   records[1].dt);
                        std::vector<app::MatchSeed> seeds;
                        for (std::size_t k = 0; k < records.size(); ++k)
                            seeds.push_back({item.names[k], records[k].samples,
                                             record_who(o.records[item.records[k]])});
                        Drawn d;
                        // Nothing of the earlier match is stored but its files. The components are
                        // read back from the AT2s in the job's gravity units, the summary is the
                        // first AT2's title, and the scale is computed again from the seeds.
                        if (skip[i]) {
                            d.outcome.names = item.names;
                            d.outcome.dt = records[0].dt;
                            RecordOptions at2;
                            at2.format = RecordFormat::At2;
                            at2.gravity = job.request.gravity;
                            for (const QString& f : item.at2)
                                d.outcome.result.components.push_back(
                                    {read_ground_record(f, at2).samples, 0, 0, {}, {}});
                            d.summary = at2_title(item.at2[0]);
                            d.outcome.result.scale =
                                app::seed_scale(job, seeds, records[0].dt, &g_control);
                        } else {
                            d.outcome = app::run_match(job, seeds, records[0].dt, &g_control);
                            try {
                                app::write_match_files(dir, job, d.outcome);
                            } catch (const WriteError& e) {
                                // A failed write becomes an AppError naming the item, so the item
                                // is marked failed like any other error.
                                fail(item.who + ": " + text_of(e.path) + ": " + e.reason);
                            }
                            d.summary = app::match_summary(job, d.outcome);
                            // Only items matched in this run print a summary; skipped ones stay
                            // silent.
                            say(item.who + ": " + d.summary);
                            ++written;
                        }
                        if (o.plot) {
                            // The samples move into d only after the seeds for matching have been
                            // built from records.
                            for (GroundRecord& r : records) d.seeds.push_back(std::move(r.samples));
                            drawn[i] = std::move(d);
                        }
                    } catch (const AppError& e) {
                        say(e.what());
                        failed[i] = 1;
                    } catch (const Cancelled&) {
                        // A cancelled item fails without a message, since the interruption is
                        // reported once after the loop.
                        failed[i] = 1;
                    } catch (const std::bad_alloc&) {
                        say(item.who + ": out of memory");
                        failed[i] = 1;
                    }
                }
            },
            tbb::simple_partitioner());
    });
    // Returns before the unpaired records are named and before the plot, and files of items that
    // finished stay in place.
    if (g_signal != 0) {
        std::fprintf(stderr, "%s: interrupted; the files written so far are complete\n", kProgram);
        return 130;
    }
    bool any_failed = false;
    for (char f : failed) any_failed = any_failed || f;
    // Records no name paired: left out, and the run says so in its status.
    for (std::size_t i : o.unpaired) {
        say(text_of(o.records[i].path) +
            ": no other record pairs with it by a component mark; left out");
        any_failed = true;
    }

    if (o.plot) {
        PlotPanels panels;
        for (std::size_t i = 0; i < n; ++i) {
            // drawing_of recomputes spectra and can fail on its own. Such an item is left off the
            // plot and the run's status becomes 1.
            if (failed[i]) continue;
            try {
                panels.matches.push_back(drawing_of(job, o, items[i], drawn[i]));
            } catch (const AppError& e) {
                say(items[i].who + ": " + e.what());
                any_failed = true;
            }
        }
        // With no panel the plot file is not written, and that counts as a failure.
        if (panels.matches.empty()) {
            say(text_of(*o.plot) + (o.rotd ? ": no pair to plot" : ": no record to plot"));
            any_failed = true;
        } else {
            try {
                draw_plot(*o.plot, panels);
            } catch (const WriteError& e) {
                say(text_of(*o.plot) + ": " + e.reason);
                any_failed = true;
            } catch (const AppError& e) {
                say(text_of(*o.plot) + ": " + e.what());
                any_failed = true;
            }
        }
    }
    return any_failed ? 1 : 0;
}

}  // namespace vannoque::spectra
