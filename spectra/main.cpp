// vannoque-spectra: response spectra of many ground-motion records from the command line.
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "atomic_file.h"
#include "errors.h"
#include "options.h"
#include "plot.h"
#include "quantities.h"
#include "record_readers.h"

namespace vannoque::spectra {
namespace {

constexpr const char* kProgram = "vannoque-spectra";

std::atomic<bool> g_interrupted{false};

extern "C" void on_interrupt(int signal) {
    g_interrupted = true;
    std::signal(signal, SIG_DFL);  // a second one ends the program at once
}

// Standard error, shared by the workers' failure lines and the progress bar.
class Reporter {
  public:
    explicit Reporter(std::size_t total) : total_(total), bar_(isatty(STDERR_FILENO) == 1) {}

    void failure(const std::string& line) {
        std::lock_guard lock(mutex_);
        if (bar_) std::fputs("\r\033[K", stderr);
        std::fprintf(stderr, "%s\n", line.c_str());
        if (bar_) draw();
    }
    void finished() {
        ++done_;
    }
    bool shows_bar() const { return bar_; }
    void redraw() {
        std::lock_guard lock(mutex_);
        draw();
    }
    void close() {
        std::lock_guard lock(mutex_);
        if (bar_) std::fputs("\r\033[K", stderr);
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
        std::fprintf(stderr, "\r[%s%s] %zu/%zu records  %s elapsed  %s left ",
                     std::string(filled, '#').c_str(), std::string(width - filled, ' ').c_str(),
                     done, total_, clock(elapsed).c_str(), left.c_str());
        std::fflush(stderr);
    }

    std::mutex mutex_;
    std::size_t total_;
    std::atomic<std::size_t> done_{0};
    bool bar_;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

struct Outcome {
    QByteArray csv;              // the rows, for standard output
    std::vector<Curve> curves;   // for the plot
};

QString output_path(const Options& o, const QString& record) {
    return QDir(*o.out_dir).filePath(QFileInfo(record).fileName() + ".csv");
}

QString damping_label(double xi) {
    return QStringLiteral("ξ = %1 %").arg(xi * 100, 0, 'g', 6);
}

// Reads, sweeps and writes one record. Throws AppError.
Outcome run_record(const Options& o, std::size_t index) {
    const QString& file = o.files[index];
    const GroundRecord record = read_ground_record(file, o.record);
    std::vector<SpectrumRow> rows;
    try {
        rows = response_spectrum(record.samples, record.dt, o.periods, o.dampings, o.method);
    } catch (const AppError& e) {  // an arithmetic fault: name the record it happened in
        fail(file.toStdString() + ": " + e.what());
    }
    const std::string name = QFileInfo(file).fileName().toStdString();
    Outcome out;
    QByteArray csv = csv_rows(name, rows);
    if (o.out_dir)
        write_file_atomically(output_path(o, file), QByteArray(kCsvHeader.data()) + csv);
    else
        out.csv = std::move(csv);
    if (o.plot) {
        for (std::size_t d = 0; d < o.dampings.size(); ++d) {
            Curve c{QString::fromStdString(name) + ", " + damping_label(o.dampings[d]), {}, {},
                    int(index), int(d)};
            for (const SpectrumRow& r : rows)
                if (r.damping == o.dampings[d] && r.period > 0) {
                    c.period.push_back(r.period);
                    c.psa.push_back(r.psa);
                }
            out.curves.push_back(std::move(c));
        }
    }
    return out;
}

int run(const Options& o) {
    if (o.out_dir && !QDir().mkpath(*o.out_dir)) {
        std::fprintf(stderr, "%s: cannot create the folder '%s'\n", kProgram,
                     o.out_dir->toLocal8Bit().constData());
        return 1;
    }
    const std::size_t n = o.files.size();
    std::vector<std::optional<Outcome>> outcomes(n);
    std::vector<char> skip(n, 0);
    Reporter report(n);
    std::atomic<bool> failed{false};

    if (o.out_dir) {
        // Two records of one file name would overwrite each other's output.
        std::map<QString, QString> first_of;
        for (std::size_t i = 0; i < n; ++i) {
            const QString target = output_path(o, o.files[i]);
            if (const auto [it, fresh] = first_of.emplace(target, o.files[i]); !fresh) {
                report.failure(o.files[i].toStdString() + ": its output " + target.toStdString() +
                               " is that of " + it->second.toStdString() + " too");
                failed = true;
                skip[i] = 1;
            } else if (o.skip_existing && QFileInfo::exists(target)) {
                skip[i] = 1;
            }
        }
    }

    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    // --jobs caps every thread of the process, the sweep engine's own arenas included.
    std::optional<tbb::global_control> cap;
    if (o.jobs > 0) cap.emplace(tbb::global_control::max_allowed_parallelism, std::size_t(o.jobs));
    tbb::task_arena arena(o.jobs > 0 ? o.jobs : tbb::task_arena::automatic);
    std::atomic<bool> all_done{false};
    std::thread worker([&] {
        arena.execute([&] {
            tbb::parallel_for(std::size_t{0}, n, [&](std::size_t i) {
                if (!skip[i] && !g_interrupted) {
                    try {
                        outcomes[i] = run_record(o, i);
                    } catch (const AppError& e) {
                        report.failure(e.what());
                        failed = true;
                    } catch (const std::bad_alloc&) {
                        report.failure(o.files[i].toStdString() + ": out of memory");
                        failed = true;
                    }
                }
                report.finished();
            });
        });
        all_done = true;
    });
    while (!all_done) {
        if (report.shows_bar()) report.redraw();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    worker.join();
    report.close();
    if (g_interrupted) {
        std::fprintf(stderr, "%s: interrupted; the files written so far are complete\n", kProgram);
        return 130;
    }

    if (!o.out_dir) {
        std::fwrite(kCsvHeader.data(), 1, kCsvHeader.size(), stdout);
        for (const auto& out : outcomes)
            if (out) std::fwrite(out->csv.constData(), 1, std::size_t(out->csv.size()), stdout);
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            std::fprintf(stderr, "%s: standard output: write error\n", kProgram);
            return 1;
        }
    }
    if (o.plot) {
        std::vector<Curve> curves;
        for (auto& out : outcomes)
            if (out) std::move(out->curves.begin(), out->curves.end(), std::back_inserter(curves));
        try {
            write_plot(*o.plot, curves);
        } catch (const AppError& e) {
            std::fprintf(stderr, "%s: %s\n", o.plot->toLocal8Bit().constData(), e.what());
            failed = true;
        }
    }
    return failed ? 1 : 0;
}

}  // namespace
}  // namespace vannoque::spectra

int main(int argc, char** argv) {
    using namespace vannoque::spectra;
    Options options;
    try {
        options = parse_options(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", kProgram, e.what(),
                     kProgram);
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
