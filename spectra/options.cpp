#include "options.h"

#include <QFile>
#include <QString>
#include <algorithm>
#include <cmath>

#include "checked.h"
#include "errors.h"
#include "record_file.h"
#include "spectrum.h"

#ifndef VANNOQUE_VERSION
#define VANNOQUE_VERSION "unknown"
#endif

namespace vannoque::spectra {
namespace {

[[noreturn]] void usage(const std::string& message) {
    throw UsageError(message);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

double real(std::string_view text, const std::string& what) {
    const auto value = file_number(text);
    if (!value) usage(what + ": '" + std::string(text) + "' is not a number");
    return *value;
}

double period(std::string_view text, const std::string& what) {
    const double T = real(text, what);
    if (T < 0) usage(what + ": the period '" + std::string(text) + "' is negative");
    return T;
}

void check_size(std::size_t count, const std::string& what) {
    if (count > std::size_t(kMaxPeriods))
        usage(what + ": " + std::to_string(count) + " periods; at most " +
              std::to_string(kMaxPeriods) + " are allowed");
}

std::vector<double> linear_grid(const std::vector<std::string_view>& parts,
                                const std::string& what) {
    const double a = period(parts[0], what), b = period(parts[1], what);
    const double step = real(parts[2], what);
    if (!(step > 0)) usage(what + ": the step must be positive");
    if (b < a) usage(what + ": the end lies below the start");
    std::int32_t count = 0;
    try {
        count = period_count(a, b, step);
        check_period_count(count);
    } catch (const AppError& e) {
        usage(what + ": " + e.what());
    }
    // Each period formed from its index, as the window's sweep forms them.
    std::vector<double> periods;
    for (std::int32_t i = 0; i <= count; ++i) periods.push_back(store(ext(i) * step + a));
    return periods;
}

std::vector<double> log_grid(const std::vector<std::string_view>& parts, const std::string& what) {
    const double a = period(parts[1], what), b = period(parts[2], what);
    if (!(a > 0) || !(b > a)) usage(what + ": a log grid needs 0 < start < end");
    const std::string n_text(parts[3]);
    const bool whole = !n_text.empty() && n_text.size() <= 6 &&
                       n_text.find_first_not_of("0123456789") == std::string::npos;
    const long n = whole ? std::stol(n_text) : 0;
    if (n < 2) usage(what + ": the count '" + n_text + "' must be a whole number of at least 2");
    check_size(std::size_t(n), what);
    std::vector<double> periods(static_cast<std::size_t>(n));
    const double span = std::log(b / a);
    for (long i = 0; i < n; ++i) periods[i] = a * std::exp(span * double(i) / double(n - 1));
    periods.front() = a;  // both ends exactly as typed
    periods.back() = b;
    return periods;
}

std::vector<double> periods_from_file(const QString& path, const std::string& what) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        usage(what + ": cannot open '" + path.toStdString() +
              "': " + file.errorString().toStdString());
    const QStringList lines = record_lines(file.readAll());
    std::vector<double> periods;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const std::string line = lines[i].trimmed().toStdString();
        if (line.empty() || line.front() == '#') continue;
        periods.push_back(period(line, what + ": line " + std::to_string(i + 1)));
    }
    if (periods.empty()) usage(what + ": the file holds no period");
    check_size(periods.size(), what);
    return periods;
}

int jobs(std::string_view text) {
    const std::string t(text);
    if (t.empty() || t.size() > 4 || t.find_first_not_of("0123456789") != std::string::npos ||
        std::stoi(t) < 1)
        usage("--jobs: '" + t + "' is not a whole number of at least 1");
    return std::stoi(t);
}

}  // namespace

std::vector<double> parse_periods(std::string_view text) {
    const std::string what = "--periods '" + std::string(text) + "'";
    if (text.starts_with('@'))
        return periods_from_file(QString::fromLocal8Bit(text.substr(1)), what);
    if (text.starts_with("log:")) {
        const auto parts = split(text, ':');
        if (parts.size() != 4) usage(what + ": write log:start:end:count");
        return log_grid(parts, what);
    }
    if (text.find(':') != std::string_view::npos) {
        const auto parts = split(text, ':');
        if (parts.size() != 3) usage(what + ": write start:end:step");
        return linear_grid(parts, what);
    }
    std::vector<double> periods;
    for (std::string_view part : split(text, ',')) periods.push_back(period(part, what));
    check_size(periods.size(), what);
    return periods;
}

std::vector<double> parse_dampings(std::string_view text) {
    const std::string what = "--damping '" + std::string(text) + "'";
    std::vector<double> dampings;
    for (std::string_view part : split(text, ',')) {
        const double xi = real(part, what);
        if (!(xi >= 0 && xi < 1))
            usage(what + ": the damping ratio '" + std::string(part) + "' lies outside 0 ≤ ξ < 1");
        dampings.push_back(xi);
    }
    return dampings;
}

Options parse_options(const std::vector<std::string>& args) {
    Options o;
    o.record.gravity = kGravity;  // SA_g and PSA_g are in the window's g: records in g alike
    std::optional<std::string> periods, dampings;
    bool only_files = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (only_files || arg == "-" || !arg.starts_with('-')) {
            o.files.push_back(QString::fromLocal8Bit(arg));
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.action = Options::Action::Help;
            return o;
        }
        if (arg == "--version") {
            o.action = Options::Action::Version;
            return o;
        }
        if (arg == "--skip-existing") {
            o.skip_existing = true;
            continue;
        }
        // Options with a value: "--name value", "--name=value" or "-o value".
        std::string name = arg, value;
        bool has_value = false;
        if (const std::size_t eq = arg.find('=');
            arg.starts_with("--") && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            has_value = true;
        }
        static const char* const with_value[] = {"--periods", "--damping", "--method", "--format",
                                                 "--units",   "--dt",      "-o",       "--output",
                                                 "--plot",    "--jobs",    "-j"};
        if (std::find(std::begin(with_value), std::end(with_value), name) == std::end(with_value))
            usage("unknown option '" + arg + "'");
        if (!has_value) {
            if (i + 1 >= args.size()) usage("option '" + name + "' needs a value");
            value = args[++i];
        }
        if (name == "--periods") {
            periods = value;
        } else if (name == "--damping") {
            dampings = value;
        } else if (name == "--method") {
            if (value == "exact")
                o.method = Method::Nigam;
            else if (value == "duhamel")
                o.method = Method::Duhamel;
            else
                usage("--method: '" + value + "' is neither exact nor duhamel");
        } else if (name == "--format") {
            const auto f = format_from_name(value);
            if (!f) usage("--format: '" + value + "' is none of auto, plain, at2, columns");
            o.record.format = *f;
        } else if (name == "--units") {
            const auto u = units_from_name(value);
            if (!u) usage("--units: '" + value + "' is none of g, m/s2, cm/s2, mm/s2");
            o.record.units = *u;
        } else if (name == "--dt") {
            const double dt = real(value, "--dt");
            if (!(dt > 0)) usage("--dt: the time step must be positive");
            o.record.dt = dt;
        } else if (name == "-o" || name == "--output") {
            o.out_dir = QString::fromLocal8Bit(value);
        } else if (name == "--plot") {
            const QString path = QString::fromLocal8Bit(value);
            if (!path.endsWith(".svg", Qt::CaseInsensitive) &&
                !path.endsWith(".png", Qt::CaseInsensitive))
                usage("--plot: '" + value + "' ends in neither .svg nor .png");
            o.plot = path;
        } else {
            o.jobs = jobs(value);
        }
    }
    if (o.files.empty()) usage("no record file given");
    if (o.skip_existing && !o.out_dir) usage("--skip-existing needs -o DIR");
    o.periods = parse_periods(periods.value_or("0.05:6:0.05"));
    o.dampings = parse_dampings(dampings.value_or("0.05"));
    return o;
}

std::string version_text() {
    return "vannoque-spectra (Vannoque) " VANNOQUE_VERSION "\n";
}

std::string help_text() {
    return R"(Usage: vannoque-spectra [OPTION]... RECORD...
Response spectra of ground-motion records: for every record, damping ratio and period, the
peaks of a damped single-degree-of-freedom oscillator starting from rest, as CSV.

Records are PEER NGA .AT2 files, two-column text (time, acceleration) or one acceleration
per line; the format is chosen from the content. Numbers in them use the point.

Grid and method:
      --periods GRID     the periods in s (default 0.05:6:0.05):
                           A:B:STEP    A to B by STEP; the count (B-A)/STEP is rounded
                                       to the nearest whole number, ties to even
                           log:A:B:N   N periods spaced evenly in log from A to B
                           T1,T2,...   a list; 0 gives the row of the ground itself
                           @FILE       one period per line ('#' comments allowed)
      --damping LIST     damping ratios, each 0 <= xi < 1 (default 0.05), e.g. 0.02,0.05
      --method METHOD    exact (default): the piecewise-linear recurrence of Nigam and
                         Jennings, exact for a record linear between samples;
                         duhamel: Duhamel's integral by Simpson's rule (SD and PSA only)

Records in:
      --format FORMAT    auto (default), plain, at2 or columns
      --units UNITS      g, m/s2, cm/s2 or mm/s2, where the file does not say
                         (default: g for .AT2, mm/s2 otherwise)
      --dt SECONDS       the time step, where the file does not say (needed for plain)

Files out:
  -o, --output DIR       one file DIR/<record file name>.csv per record, instead of one
                         table on standard output
      --plot FILE        PSA against period, log-log, one curve per record and damping
                         ratio; FILE ends in .svg or .png
      --skip-existing    leave records whose CSV in DIR exists already (needs -o); an
                         interrupted batch resumes, and a list can be split across machines
  -j, --jobs N           use N threads (default: every core)
  -h, --help             show this help and exit
      --version          show the version and exit

Columns (one row per record, damping ratio and period; numbers as %.6e):
  record     the record's file name      damping    fraction of critical
  period_s   T, s                        SD_mm      peak relative displacement, mm
  SV_mm_s    peak relative velocity      SA_g       peak absolute acceleration / g
  PSV_mm_s   w*SD, mm/s                  PSA_g      w^2*SD / g,  w = 2*pi/T, g = 9800 mm/s2
The duhamel method leaves SV_mm_s, SA_g and PSV_mm_s empty. A period of 0 gives SA = PSA =
peak ground acceleration / g and 0 for the others.

Every file is written beside its target and renamed into place when complete. Each record
that fails gives one line on standard error naming it, and the others go on. A progress bar
is shown on standard error when it is a terminal.

Exit status: 0 if every record succeeded, 1 if any failed, 2 for a usage error.

Example:
  vannoque-spectra --periods log:0.01:10:100 --damping 0.02,0.05 -o out/ records/*.AT2
)";
}

}  // namespace vannoque::spectra
