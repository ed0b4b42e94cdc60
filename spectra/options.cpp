#include "options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

#include "errors.h"
#include "spectrum.h"

#ifndef VANNOQUE_VERSION
#define VANNOQUE_VERSION "unknown"
#endif

namespace vannoque::spectra {
namespace {

[[noreturn]] void usage(const std::string& message) {
    throw UsageError(message);
}

std::string text_of(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

// Quoted text in a message is cut to a readable length: a whole file's line would flood the
// terminal.
std::string quote(std::string_view text) {
    constexpr std::size_t kMax = 60;
    if (text.size() <= kMax) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kMax)) + "…'";
}

// "--periods '1:2': write start:end:step": the option, the value, the pipeline's reason (which
// begins with the value quoted when it quotes it).
std::string named(const char* option, std::string_view value, const std::string& reason) {
    if (reason.starts_with('\'')) return std::string(option) + " " + reason;
    return std::string(option) + " " + quote(value) + ": " + reason;
}

double positive_number(const QString& value, const char* option, const char* what) {
    const std::string text = text_of(value);
    const auto v = file_number(text);
    if (!v) usage(std::string(option) + ": " + quote(text) + " is not a number");
    if (!(*v > 0) || !std::isfinite(*v))
        usage(std::string(option) + ": " + what + " must be positive, not " + quote(text));
    return *v;
}

std::vector<double> periods_from_file(const QString& path, const std::string& what) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        usage(what + ": cannot open '" + text_of(path) + "': " + text_of(file.errorString()));
    // Read at most one byte past the limit: a device that never ends (/dev/zero) is refused after
    // a megabyte, with nothing larger ever held.
    const QByteArray bytes = file.read(kMaxPeriodFileBytes + 1);
    if (bytes.size() > kMaxPeriodFileBytes)
        usage(what + ": the file is larger than " + std::to_string(kMaxPeriodFileBytes >> 20) +
              " MiB; no period list needs that much");
    std::vector<double> periods;
    qsizetype start = 0;
    for (int line = 1; start < bytes.size() || line == 1; ++line) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0) end = bytes.size();
        std::string_view text(bytes.constData() + start, std::size_t(end - start));
        start = end + 1;
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        if (text.empty() || text.front() == '#') {
            if (start >= bytes.size()) break;
            continue;
        }
        try {
            const std::vector<double> some = parse_period_grid(text);
            periods.insert(periods.end(), some.begin(), some.end());
        } catch (const AppError& e) {
            usage(what + ": line " + std::to_string(line) + ": " + e.what());
        }
        if (periods.size() > std::size_t(kMaxPeriods))
            usage(what + ": more than " + std::to_string(kMaxPeriods) + " periods");
    }
    if (periods.empty()) usage(what + ": the file holds no period");
    return periods;
}

}  // namespace

std::vector<double> parse_periods(std::string_view text) {
    const std::string what = "--periods " + quote(text);
    if (text.starts_with('@'))
        return periods_from_file(QString::fromLocal8Bit(text.substr(1)), what);
    try {
        return parse_period_grid(text);
    } catch (const AppError& e) {
        usage(named("--periods", text, e.what()));
    }
}

RecordArgument parse_record_argument(const QString& text) {
    if (text.isEmpty()) usage("a record file name is empty");
    if (text == QLatin1String("-") || QFileInfo::exists(text)) return {text, {}};
    const qsizetype at = text.lastIndexOf(u'@');
    if (at <= 0) return {text, {}};
    const QString step = text.mid(at + 1);
    if (!file_number(text_of(step))) return {text, {}};  // a name with an '@' in it
    return {text.left(at), positive_number(step, text_of(text).c_str(), "the time step")};
}

int capped_jobs(int requested, int cores) {
    cores = std::max(cores, 1);
    if (requested <= 0) return cores;
    return std::min(requested, 4 * cores);
}

namespace {

struct Spec {
    QStringList names;
    const char* value;  // nullptr for a switch
};

const Spec kSpecs[] = {
    {{"periods"}, "GRID"},        {{"damping"}, "LIST"},    {{"method"}, "METHOD"},
    {{"gravity"}, "MM_S2"},       {{"format"}, "FORMAT"},   {{"units"}, "UNITS"},
    {{"dt"}, "SECONDS"},          {{"o", "output"}, "DIR"}, {{"plot"}, "FILE"},
    {{"skip-existing"}, nullptr}, {{"j", "jobs"}, "N"},     {{"h", "help"}, nullptr},
    {{"version"}, nullptr},
};

}  // namespace

QStringList option_names() {
    QStringList names;
    for (const Spec& s : kSpecs) names += s.names;
    return names;
}

Options parse_options(const QStringList& args) {
    QCommandLineParser parser;
    // "-j4" is -j with the value 4; "--" ends the options; a lone "-" is a record.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Spec& s : kSpecs) {
        QCommandLineOption option(s.names);
        if (s.value) option.setValueName(QString::fromLatin1(s.value));
        parser.addOption(option);
    }
    if (!parser.parse(QStringList{QStringLiteral("vannoque-spectra")} + args)) {
        std::string message = text_of(parser.errorText());
        if (!message.empty() && message.back() == '.') message.pop_back();
        usage(message);
    }

    Options o;
    if (parser.isSet("help")) {
        o.action = Options::Action::Help;
        return o;
    }
    if (parser.isSet("version")) {
        o.action = Options::Action::Version;
        return o;
    }
    const auto value = [&](const char* name) -> std::optional<QString> {
        if (!parser.isSet(name)) return std::nullopt;
        return parser.value(name);  // the last one given
    };

    if (const auto method = value("method")) {
        if (*method == "exact")
            o.spectrum.method = Method::Nigam;
        else if (*method == "duhamel")
            o.spectrum.method = Method::Duhamel;
        else
            usage("--method: " + quote(text_of(*method)) + " is neither exact nor duhamel");
    }
    if (const auto format = value("format")) {
        const auto f = format_from_name(text_of(*format));
        if (!f)
            usage("--format: " + quote(text_of(*format)) + " is none of auto, plain, at2, columns");
        o.record.format = *f;
    }
    if (const auto units = value("units")) {
        const auto u = units_from_name(text_of(*units));
        if (!u) usage("--units: " + quote(text_of(*units)) + " is none of g, m/s2, cm/s2, mm/s2");
        o.record.units = *u;
    }
    if (const auto dt = value("dt")) o.record.dt = positive_number(*dt, "--dt", "the time step");
    if (const auto gravity = value("gravity"))
        o.spectrum.gravity = positive_number(*gravity, "--gravity", "g in mm/s2");
    o.record.gravity = o.spectrum.gravity;  // one g for records in g and for SA and PSA
    if (const auto out = value("output")) {
        if (out->isEmpty()) usage("-o: the folder name is empty");
        o.out_dir = *out;
    }
    if (const auto plot = value("plot")) {
        if (!plot->endsWith(".svg", Qt::CaseInsensitive) &&
            !plot->endsWith(".png", Qt::CaseInsensitive))
            usage("--plot: " + quote(text_of(*plot)) + " ends in neither .svg nor .png");
        o.plot = *plot;
    }
    if (const auto jobs = value("jobs")) {
        const std::string t = text_of(*jobs);
        const bool whole =
            !t.empty() && t.size() <= 6 && t.find_first_not_of("0123456789") == std::string::npos;
        if (!whole || std::stoi(t) < 1)
            usage("--jobs: " + quote(t) + " is not a whole number of at least 1");
        o.jobs = std::stoi(t);
    }
    o.skip_existing = parser.isSet("skip-existing");

    bool standard_input = false;
    for (const QString& arg : parser.positionalArguments()) {
        o.records.push_back(parse_record_argument(arg));
        if (o.records.back().standard_input()) {
            if (standard_input) usage("'-' (standard input) is given twice");
            standard_input = true;
        }
    }
    if (o.records.empty()) usage("no record file given");
    if (o.skip_existing && !o.out_dir) usage("--skip-existing needs -o DIR");

    if (const auto periods = value("periods")) o.periods_text = *periods;
    o.spectrum.periods = parse_periods(text_of(o.periods_text));
    const std::string dampings = text_of(value("damping").value_or(QStringLiteral("0.05")));
    try {
        o.spectrum.dampings = parse_dampings(dampings);
    } catch (const AppError& e) {
        usage(named("--damping", dampings, e.what()));
    }
    return o;
}

const char* version() {
    return VANNOQUE_VERSION;
}

std::string version_text() {
    return "vannoque-spectra (Vannoque) " VANNOQUE_VERSION "\n";
}

std::string help_text() {
    return R"(Usage: vannoque-spectra [OPTION]... RECORD...
Response spectra of ground-motion records: for every record, damping ratio and period, the
peaks of a damped single-degree-of-freedom oscillator starting from rest, as CSV.

Records are PEER NGA .AT2 files, two-column text (time, acceleration) or one acceleration
per line; the format is chosen from the content. Numbers in them use the point. A RECORD
is a file, RECORD@DT (that file with its own time step, e.g. quake.txt@0.005), or - for
standard input (named "stdin" in the output). "--" ends the options.

Grid and method:
      --periods GRID     the periods in s (default 0.05:6:0.05):
                           A:B:STEP    A to B by STEP; the count (B-A)/STEP is rounded
                                       to the nearest whole number, ties to even
                           log:A:B:N   N periods spaced evenly in log from A to B
                           T1,T2,...   a list; 0 gives the row of the ground itself
                           @FILE       grids or lists, one a line ('#' comments
                                       allowed), at most 1 MiB
      --damping LIST     damping ratios, each 0 <= xi < 1 (default 0.05), e.g. 0.02,0.05
      --method METHOD    exact (default): the piecewise-linear recurrence of Nigam and
                         Jennings, exact for a record linear between samples;
                         duhamel: Duhamel's integral by Simpson's rule (SD and PSA only;
                         periods below a record's time step are refused for it)
      --gravity MM_S2    g in mm/s2, for records in g and for SA and PSA (default
                         9806.65, standard gravity; 9800 is the window's)

Records in:
      --format FORMAT    auto (default), plain, at2 or columns
      --units UNITS      g, m/s2, cm/s2 or mm/s2, where the file does not say
                         (default mm/s2)
      --dt SECONDS       the time step, where the file does not say (needed for plain
                         records without @DT)

Files out:
  -o, --output DIR       one file DIR/<record file name>.csv per record, instead of one
                         table on standard output; DIR/vannoque-spectra.manifest keeps
                         the options that made them
      --plot FILE        PSA against period, log-log, one curve per record and damping
                         ratio (with more than 5 records a damping ratio, their median
                         and 16th/84th percentiles over faint curves); FILE ends in .svg
                         or .png
      --skip-existing    leave records whose CSV in DIR exists already (needs -o), so an
                         interrupted batch resumes; refused when DIR's results were made
                         with other options
  -j, --jobs N           use N threads (default: every core; at most 4 per core)
  -h, --help             show this help and exit
      --version          show the version and exit

Columns (one row per record, damping ratio and period; numbers as %.6e):
  record     the record's file name      damping    fraction of critical
  period_s   T, s                        SD_mm      peak relative displacement, mm
  SV_mm_s    peak relative velocity      SA_g       peak absolute acceleration / g
  PSV_mm_s   w*SD, mm/s                  PSA_g      w^2*SD / g,  w = 2*pi/T
The duhamel method leaves SV_mm_s, SA_g and PSV_mm_s empty. A period of 0 gives SA = PSA =
peak ground acceleration / g and 0 for the others.

Results go out record by record in the order given. A file of DIR is replaced only when
complete; a symbolic link there is refused, and an output that is one of the records is
refused before anything runs. Each record that fails gives one line on standard error
naming it, and the others go on. On a terminal, standard error shows a progress bar and
a summary line at the end.

Exit status: 0 if every record succeeded, 1 if any failed, 2 for a usage error (nothing
run), 130 if interrupted (SIGINT or SIGTERM; the files written are complete). 134 (an
abort) would be a fault of the program itself, not of a record: please report it.

Example:
  vannoque-spectra --periods log:0.01:10:100 --damping 0.02,0.05 -o out/ records/*.AT2
)";
}

}  // namespace vannoque::spectra
