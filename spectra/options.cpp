/*
 * Turns the vannoque-spectra command line into an Options value, refusing each bad or conflicting
 * value with a UsageError whose message names the option and quotes the value. parse_options
 * registers every kSpecs entry with a QCommandLineParser and returns at once for --help or
 * --version. It then reads, in order, the record, spectrum, processing and output options, the
 * positional records, the RotD pairing, the periods and damping ratios, the target and suite
 * options, and lastly --match. The order matters: later checks read fields set earlier, such as
 * o.suite, o.rotd, o.measures and o.spectrum. version, version_text and help_text return the fixed
 * texts printed for --version and --help.
 */
#include "options.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "component_pairs.h"
#include "record_checks.h"
#include "errors.h"
#include "text.h"
#include "numbers.h"
#include "spectrum.h"
#include "threads.h"

#ifndef VANNOQUE_VERSION
// When the build does not define VANNOQUE_VERSION, this fallback keeps version() and
// version_text() compiling, and both then report "unknown".
#define VANNOQUE_VERSION "unknown"
#endif

namespace vannoque::spectra {
namespace {

// Every refusal in this file goes through here. Because it is [[noreturn]], a function that
// returns a value may end a branch with usage(...) and no return statement. parse_periods relies
// on this in its catch block.
[[noreturn]] void usage(const std::string& message) {
    throw UsageError(message);
}

// Quoted text in a message is cut to a readable length: a whole file's line would flood the
// terminal.
std::string quote(std::string_view text) {
    // The cut is counted in std::string units. A 100-character value shows as its first 60
    // characters and an ellipsis inside quotes; a value of 60 or fewer is shown whole.
    constexpr std::size_t kMax = 60;
    if (text.size() <= kMax) return "'" + std::string(text) + "'";
    return "'" + std::string(text.substr(0, kMax)) + "…'";
}

// "--periods '1:2': write start:end:step": the option, the value, the pipeline's reason (which
// begins with the value quoted when it quotes it).
std::string named(const char* option, std::string_view value, const std::string& reason) {
    // A reason that already begins with a quote has quoted the value itself, so only the option
    // name goes in front and the value is not shown twice. For example, "--periods" + " '1:2':
    // write start:end:step". Otherwise the result is the option, the quoted value, a colon and the
    // reason.
    if (reason.starts_with('\'')) return std::string(option) + " " + reason;
    return std::string(option) + " " + quote(value) + ": " + reason;
}

// Reads the text with read_number. Any outcome other than NumberRead::Number is refused in
// number_refusal's words. The negated test !(v > 0) refuses zero, negatives and NaN alike, since
// NaN fails every comparison. `what` names the quantity in the message.
double positive_number(const QString& value, const char* option, const char* what) {
    const std::string text = text_of(value);
    double v = 0;
    const NumberRead read = read_number(text, v);
    if (read != NumberRead::Number)
        usage(std::string(option) + ": " + quote(text) + " " + number_refusal(read));
    if (!(v > 0)) usage(std::string(option) + ": " + what + " must be positive, not " + quote(text));
    return v;
}

// Reads the periods of --periods @FILE. Each non-blank, non-comment line is a grid or list in the
// same syntax as the option's own value, and the lines' periods are joined in file order. `what`
// prefixes every message.
std::vector<double> periods_from_file(const QString& path, const std::string& what) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        usage(what + ": cannot open '" + text_of(path) + "': " + text_of(file.errorString()));
    // Read at most one byte past the limit: a device that never ends (/dev/zero) is refused after
    // a megabyte, with nothing larger ever held.
    const QByteArray bytes = file.read(kMaxPeriodFileBytes + 1);
    // Only more than the limit can have been read, because the read asked for limit + 1 bytes. The
    // shift by 20 gives the limit in MiB for the message.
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
        // Trailing '\r' is stripped along with blanks, so files with CRLF line ends read the same
        // as LF files.
        while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
            text.remove_suffix(1);
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
            text.remove_prefix(1);
        // A comment is only a line whose first non-blank character is '#'. A '#' later in a line
        // goes to parse_period_grid as part of the text. The break ends the loop when a blank or
        // comment line is the file's last.
        if (text.empty() || text.front() == '#') {
            if (start >= bytes.size()) break;
            continue;
        }
        try {
            // No sorting or merging happens here, so periods repeated across lines stay repeated
            // in the result.
            const std::vector<double> some = parse_period_grid(text);
            periods.insert(periods.end(), some.begin(), some.end());
        } catch (const AppError& e) {
            usage(what + ": line " + std::to_string(line) + ": " + e.what());
        }
        // Checked after every line, so a file of many short lines is refused as soon as the
        // running total passes kMaxPeriods, without parsing the rest.
        if (periods.size() > std::size_t(kMaxPeriods))
            usage(what + ": more than " + std::to_string(kMaxPeriods) + " periods");
    }
    if (periods.empty()) usage(what + ": the file holds no period");
    return periods;
}

}  // namespace

// A leading '@' means a file. The name after it is decoded with the local 8-bit encoding, as names
// from the command line are. Any other text is a grid or list itself. `what` quotes the whole
// argument, '@' included, so a file error names the argument exactly as given.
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
    // at <= 0 covers both no '@' at all and an '@' as the first character. Neither is split, so
    // "@x" stays a file name.
    const qsizetype at = text.lastIndexOf(u'@');
    if (at <= 0) return {text, {}};
    const QString step = text.mid(at + 1);
    if (!file_number(text_of(step))) return {text, {}};  // a name with an '@' in it
    return {text.left(at), positive_number(step, text_of(text).c_str(), "the time step")};
}

// Forwards to capped_threads; this file adds no rule of its own to the count.
int capped_jobs(int requested, int cores) {
    return capped_threads(requested, cores);
}

namespace {

// One option as the parser knows it. `names` holds its short and long names. A non-null `value`
// makes it take a value and names that value in Qt's help.
struct Spec {
    QStringList names;
    const char* value;  // nullptr for a switch
};

// parse_options registers exactly these options and option_names reports exactly these names.
// Every string passed to parser.isSet, parser.value or parser.values below must be one of these
// names.
const Spec kSpecs[] = {
    {{"periods"}, "GRID"},
    {{"damping"}, "LIST"},
    {{"method"}, "METHOD"},
    {{"gravity"}, "MM_S2"},
    {{"format"}, "FORMAT"},
    {{"units"}, "UNITS"},
    {{"stationxml"}, "FILE"},
    {{"dt"}, "SECONDS"},
    {{"o", "output"}, "DIR"},
    {{"plot"}, "FILE"},
    {{"skip-existing"}, nullptr},
    {{"j", "jobs"}, "N"},
    {{"h", "help"}, nullptr},
    {{"version"}, nullptr},
    {{"baseline"}, "N"},
    {{"filter"}, "FL:FH"},
    {{"measures"}, "FILE"},
    {{"fourier"}, nullptr},
    {{"si-damping"}, "XI"},
    {{"fourier-frequencies"}, "GRID"},
    {{"target"}, "SPEC"},
    {{"scale"}, "RANGE"},
    {{"select"}, "K"},
    {{"scale-limits"}, "LOW:HIGH"},
    {{"pair-spectrum"}, "KIND"},
    {{"scale-to-check"}, nullptr},
    {{"check-periods"}, "T1[,T2...]"},
    {{"check-code"}, "CODE"},
    {{"matched"}, nullptr},
    {{"artificial"}, "FILE"},
    {{"force"}, nullptr},
    {{"write-scaled"}, nullptr},
    {{"rotd"}, nullptr},
    {{"rotd-pairs"}, "MODE"},
    {{"match"}, nullptr},
    {{"match-iterations"}, "N"},
    {{"match-tolerance"}, "X"},
    {{"match-rotd"}, "NN"},
};

// --match and its settings, checked against the rest of the run.
void parse_match_options(const QCommandLineParser& parser, Options& o) {
    // Without --match, its three settings are refused rather than silently ignored.
    if (!parser.isSet("match")) {
        for (const char* name : {"match-iterations", "match-tolerance", "match-rotd"})
            if (parser.isSet(name)) usage(std::string("--") + name + " needs --match");
        return;
    }
    // o.suite is filled by parse_suite_options, which parse_options calls before this function, so
    // these checks see the parsed --target and --scale. Only a PeriodRange rule (Ta:Tb) is
    // accepted; any other --scale rule is refused.
    if (!o.suite) usage("--match needs --target: the spectrum to match the records to");
    if (!o.suite->settings.rule || !std::holds_alternative<PeriodRange>(*o.suite->settings.rule))
        usage("--match needs --scale Ta:Tb: the period range the records are matched over");
    // Each entry pairs a condition already parsed with the option's name and the reason for
    // refusing it. The loop below reports the first one given, in table order.
    struct Refused {
        bool given;
        const char* option;
        const char* reason;
    } const refused[] = {
        {parser.isSet("select"), "--select", "every record given is matched"},
        {parser.isSet("scale-limits"), "--scale-limits", "every record given is matched"},
        {o.spectrum.method == Method::Duhamel, "--method duhamel",
         "matching takes its spectra by the exact method"},
        {o.baseline.has_value(), "--baseline",
         "the matching corrects the baseline of the record it returns; match the record as read"},
        {o.filter.has_value(), "--filter",
         "the filter's pads would become part of the matched record; match the record as read"},
        {o.measures.has_value(), "--measures", "run the measures on the matched records"},
        {o.fourier, "--fourier", "run the Fourier spectra on the matched records"},
    };
    // Only one conflict is reported, even when several are given, because usage throws.
    for (const Refused& r : refused)
        if (r.given) usage(std::string("--match and ") + r.option + " do not go together: " + r.reason);
    // m starts with Options::Match's own defaults, and each setting given overrides one field.
    // o.match is assigned only at the end of this function, so it holds a value only when --match
    // was given and every check passed.
    Options::Match m;
    if (parser.isSet("match-iterations")) {
        const std::string t = text_of(parser.value("match-iterations"));
        long long n = 0;
        // A whole number is required, and 0 is allowed. Anything above kMaxMatchIterations is
        // refused before the cast to int, so the cast cannot overflow.
        if (read_whole_number(t, n) != NumberRead::Number || n < 0 || n > kMaxMatchIterations)
            usage("--match-iterations: " + quote(t) + " is not a whole number from 0 to " +
                  std::to_string(kMaxMatchIterations));
        m.iterations = int(n);
    }
    if (parser.isSet("match-tolerance")) {
        const std::string t = text_of(parser.value("match-tolerance"));
        const auto v = file_number(t);
        // !(*v >= 0) refuses negatives and NaN, and isfinite refuses infinity. Without that last
        // check, an infinite tolerance would pass the first test.
        if (!v || !(*v >= 0) || !std::isfinite(*v))
            usage("--match-tolerance: " + quote(t) + " is not a number of at least 0 (0.05: 5 %)");
        m.tolerance = *v;
    }
    if (parser.isSet("match-rotd")) {
        // o.rotd was set in parse_options before this call, from --rotd or --rotd-pairs. The
        // percentile applies only to pairs.
        if (!o.rotd) usage("--match-rotd needs --rotd: it is the pairs' percentile");
        const std::string t = text_of(parser.value("match-rotd"));
        const auto v = file_number(t);
        // The bounds are written as one positive test that is negated, so NaN fails it and is
        // refused.
        if (!v || !(*v >= 0 && *v <= 100))
            usage("--match-rotd: " + quote(t) + " is not a percentile from 0 to 100");
        m.percentile = *v;
    }
    o.match = m;
}

}  // namespace

// Flattens short and long names in kSpecs order, e.g. "o" and then "output".
QStringList option_names() {
    QStringList names;
    for (const Spec& s : kSpecs) names += s.names;
    return names;
}

// Parses the arguments, which do not include the program name, into Options. Any refusal throws
// UsageError from usage().
Options parse_options(const QStringList& args) {
    QCommandLineParser parser;
    // "-j4" is -j with the value 4; "--" ends the options; a lone "-" is a record.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    // Options after a record still count as options, so "a.AT2 -o out" sets -o rather than naming
    // a second record "-o".
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Spec& s : kSpecs) {
        QCommandLineOption option(s.names);
        if (s.value) option.setValueName(QString::fromLatin1(s.value));
        parser.addOption(option);
    }
    // QCommandLineParser takes the first list element as the program name, so one is put in front
    // of args. Qt's error text loses its final full stop to match this file's messages.
    if (!parser.parse(QStringList{QStringLiteral("vannoque-spectra")} + args)) {
        std::string message = text_of(parser.errorText());
        if (!message.empty() && message.back() == '.') message.pop_back();
        usage(message);
    }

    Options o;
    // --help is checked before --version, and both return before any value is checked. "--help
    // --dt -1" therefore prints help rather than a usage error.
    if (parser.isSet("help")) {
        o.action = Options::Action::Help;
        return o;
    }
    if (parser.isSet("version")) {
        o.action = Options::Action::Version;
        return o;
    }
    // nullopt when the option is absent. When it is given several times, QCommandLineParser::value
    // returns the last one.
    const auto value = [&](const char* name) -> std::optional<QString> {
        if (!parser.isSet(name)) return std::nullopt;
        return parser.value(name);  // the last one given
    };

    // The name "exact" maps to Method::Nigam. Any name other than the two shown is refused.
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
            usage("--format: " + quote(text_of(*format)) + " is none of " + format_names());
        o.record.format = *f;
    }
    if (const auto units = value("units")) {
        const auto u = units_from_name(text_of(*units));
        if (!u) usage("--units: " + quote(text_of(*units)) + " is none of g, m/s2, cm/s2, mm/s2");
        o.record.units = *u;
    }
    if (const auto stationxml = value("stationxml")) {
        if (stationxml->isEmpty()) usage("--stationxml: the file name is empty");
        o.record.stationxml = *stationxml;
    }
    // The text is read as a number, and the time step must be positive.
    if (const auto dt = value("dt")) o.record.dt = positive_number(*dt, "--dt", "the time step");
    if (const auto gravity = value("gravity"))
        o.spectrum.gravity = positive_number(*gravity, "--gravity", "g in mm/s2");
    // Copied whether or not --gravity was given, so records in g and the SA/PSA columns always use
    // the same value.
    o.record.gravity = o.spectrum.gravity;  // one g for records in g and for SA and PSA
    if (const auto out = value("output")) {
        if (out->isEmpty()) usage("-o: the folder name is empty");
        o.out_dir = *out;
    }
    // The suffix is compared case-insensitively, so "FIG.PNG" is accepted; only the name is
    // checked here.
    if (const auto plot = value("plot")) {
        if (!plot->endsWith(".svg", Qt::CaseInsensitive) &&
            !plot->endsWith(".png", Qt::CaseInsensitive))
            usage("--plot: " + quote(text_of(*plot)) + " ends in neither .svg nor .png");
        o.plot = *plot;
    }
    if (const auto jobs = value("jobs")) {
        const std::string t = text_of(*jobs);
        long long n = 0;
        if (read_whole_number(t, n) != NumberRead::Number || n < 1)
            usage("--jobs: " + quote(t) + " is not a whole number of at least 1");
        // Clamped to the largest int rather than refused. A value like 10^12 becomes INT_MAX
        // instead of wrapping around in the cast.
        o.jobs = int(std::min<long long>(n, std::numeric_limits<int>::max()));
    }
    o.skip_existing = parser.isSet("skip-existing");
    o.fourier = parser.isSet("fourier");
    // The order must be a whole number from 0 to kMaxBaselineOrder. The range is checked before
    // the cast to int.
    if (const auto baseline = value("baseline")) {
        const std::string t = text_of(*baseline);
        long long n = 0;
        if (read_whole_number(t, n) != NumberRead::Number || n < 0 || n > kMaxBaselineOrder)
            usage("--baseline: " + quote(t) + " is not an order from 0 to " +
                  std::to_string(kMaxBaselineOrder));
        o.baseline = int(n);
    }
    if (const auto measures = value("measures")) {
        if (measures->isEmpty()) usage("--measures: the file name is empty");
        o.measures = *measures;
    }
    // --measures is parsed just above, so this dependency can be checked here.
    if (const auto xi = value("si-damping")) {
        if (!o.measures) usage("--si-damping needs --measures FILE");
        const std::string t = text_of(*xi);
        // The range test is written positively and negated, so NaN is refused with the range
        // message rather than passing.
        const auto v = file_number(t);
        if (!v) usage("--si-damping: " + quote(t) + " is not a number");
        if (!(*v >= 0 && *v < 1))
            usage("--si-damping: the damping ratio " + quote(t) + " lies outside 0 <= xi < 1");
        o.si_damping = *v;
    }
    // o.fourier is set a few lines above from --fourier, which makes this check valid here.
    if (const auto frequencies = value("fourier-frequencies")) {
        if (!o.fourier) usage("--fourier-frequencies needs --fourier");
        const std::string t = text_of(*frequencies);
        try {
            o.fourier_frequencies = parse_fourier_frequencies(t);
        } catch (const AppError& e) {
            usage(named("--fourier-frequencies", t, e.what()));
        }
    }
    // parse_band's message is used as is after "--filter: ", without named().
    if (const auto filter = value("filter")) {
        const std::string t = text_of(*filter);
        try {
            o.filter = parse_band(t);
        } catch (const AppError& e) {
            usage("--filter: " + std::string(e.what()));
        }
    }

    // Records keep the order given, and their indices in o.records are what o.pairs, o.unpaired
    // and o.verticals refer to. Standard input can be given only once, so a second "-" is refused.
    bool standard_input = false;
    for (const QString& arg : parser.positionalArguments()) {
        o.records.push_back(parse_record_argument(arg));
        if (o.records.back().standard_input()) {
            if (standard_input) usage("'-' (standard input) is given twice");
            standard_input = true;
        }
    }
    // A target with no record is written alone to standard output.
    if (o.records.empty() && !parser.isSet("target")) usage("no record file given");
    if (o.records.empty() && o.out_dir)
        usage("-o: no record file given; the target alone goes to standard output");
    if (o.skip_existing && !o.out_dir) usage("--skip-existing needs -o DIR");

    // The mode is checked whether or not --rotd is given. It is read again below only for the
    // value "auto", so "given" and the absent default take the same branch.
    if (const auto mode = value("rotd-pairs"))
        if (*mode != "auto" && *mode != "given")
            usage("--rotd-pairs: " + quote(text_of(*mode)) + " is neither auto nor given");
    // --rotd-pairs alone asks for pairs as much as --rotd does.
    o.rotd = parser.isSet("rotd") || parser.isSet("rotd-pairs");
    if (o.rotd) {
        // Names whichever option turned RotD on, so the messages below cite what the user actually
        // typed.
        const std::string rotd = parser.isSet("rotd") ? "--rotd" : "--rotd-pairs";
        struct Refused {
            bool given;
            const char* option;
            const char* reason;
        } const refused[] = {
            {value("method") == QStringLiteral("duhamel"), "--method duhamel",
             "RotD is by the exact method only"},
            {o.measures.has_value(), "--measures",
             "the measures are of single records (run them without RotD)"},
            {o.fourier, "--fourier",
             "the Fourier spectra are of single records (run them without RotD)"},
        };
        for (const Refused& r : refused)
            if (r.given) usage(rotd + " and " + r.option + " do not go together: " + r.reason);
        // Auto pairing: pair_record_files works on file names and returns names. The code below
        // maps those names back to indices in o.records.
        if (value("rotd-pairs") == QStringLiteral("auto")) {
            o.pairs_found = true;
            std::vector<std::string> paths;
            for (const RecordArgument& r : o.records) paths.push_back(text_of(r.path));
            // The records' own station, start time and azimuth first, then the names' marks.
            std::vector<QString> files;
            for (const RecordArgument& r : o.records) files.push_back(r.path);
            const ComponentPairs found = pair_record_files(files, o.record);
            // Back from names to the records' places: the first record of that name not yet
            // taken (a name given twice is two records).
            std::vector<bool> taken(paths.size(), false);
            // Returns the first index not yet taken whose path equals the name, and marks it
            // taken. With records a.AT2, b.AT2, a.AT2, the first "a.AT2" maps to 0 and the second
            // to 2. The scan has no end bound, so it relies on every name in found having an
            // untaken match among the records.
            const auto place = [&](const std::string& path) {
                std::size_t i = 0;
                while (taken[i] || paths[i] != path) ++i;
                taken[i] = true;
                return i;
            };
            // `a` is taken before the second place() call, so the first component keeps the lower
            // of two equal names' indices when a pair names one file twice.
            for (const auto& [first, second] : found.pairs) {
                const std::size_t a = place(first);
                o.pairs.emplace_back(a, place(second));
            }
            // Each leftover record goes to o.verticals when found lists it as vertical, and to
            // o.unpaired otherwise.
            for (const std::string& path : found.unpaired) {
                const std::size_t i = place(path);
                const bool vertical = std::find(found.verticals.begin(), found.verticals.end(),
                                                path) != found.verticals.end();
                (vertical ? o.verticals : o.unpaired).push_back(i);
            }
        } else {
            // In "given" mode the records pair up in order, (0,1), (2,3) and so on. An odd count
            // would leave one component without a partner, so it is refused.
            if (o.records.size() % 2 != 0)
                usage(rotd + ": " + std::to_string(o.records.size()) +
                      " records given; the components go in pairs (first, second, first, "
                      "second …), so their count must be even");
            for (std::size_t i = 0; i + 1 < o.records.size(); i += 2)
                o.pairs.emplace_back(i, i + 1);
        }
    }

    // When --periods is absent, o.periods_text keeps its initial value from Options and is parsed
    // the same way.
    if (const auto periods = value("periods")) o.periods_text = *periods;
    o.spectrum.periods = parse_periods(text_of(o.periods_text));
    // A period no oscillator can have fails every record alike: refused here, once.
    try {
        // Checked once for the whole grid, so an impossible period is a usage error before any
        // record is read.
        check_oscillator_periods(o.spectrum.periods);
    } catch (const AppError& e) {
        usage(named("--periods", text_of(o.periods_text), e.what()));
    }
    // The default damping "0.05" goes through the same parser as a given list. An error therefore
    // quotes the text that was actually parsed.
    const std::string dampings = text_of(value("damping").value_or(QStringLiteral("0.05")));
    try {
        o.spectrum.dampings = parse_dampings(dampings);
    } catch (const AppError& e) {
        usage(named("--damping", dampings, e.what()));
    }
    // Gets the raw option values plus o.spectrum, so it must follow the period and damping parsing
    // above. Its result is what parse_match_options reads as o.suite.
    o.suite = parse_suite_options(value("target"), value("scale"), value("select"),
                                  value("scale-limits"), o.spectrum);
    // The remaining suite options are gathered unparsed and checked together by
    // parse_suite_extras. --artificial uses values(), so every repeat is kept, not just the last
    // one.
    SuiteExtras extras;
    extras.pair_spectrum = value("pair-spectrum");
    extras.check_periods = value("check-periods");
    extras.check_code = value("check-code");
    extras.scale_to_check = parser.isSet("scale-to-check");
    extras.matched = parser.isSet("matched");
    extras.force = parser.isSet("force");
    extras.write_scaled = parser.isSet("write-scaled");
    extras.artificial = parser.values("artificial");
    parse_suite_extras(extras, o);
    // Last, because its checks read o.suite, o.rotd, o.baseline, o.filter, o.measures, o.fourier
    // and o.spectrum.method, all set above.
    parse_match_options(parser, o);
    return o;
}

// The bare version string, "unknown" when the build gave none.
const char* version() {
    return VANNOQUE_VERSION;
}

// The macro is joined to the literals at compile time, so no string is built at run time.
std::string version_text() {
    return "vannoque-spectra (Vannoque) " VANNOQUE_VERSION "\n";
}

// Text printed for --help. Its defaults, ranges and refused combinations restate the checks in
// parse_options and parse_match_options, so a change to a check needs the matching change here.
std::string help_text() {
    return R"(Usage: vannoque-spectra [OPTION]... RECORD...
       vannoque-spectra --rotd [OPTION]... FIRST SECOND [FIRST SECOND]...
Response spectra of ground-motion records: for every record, damping ratio and period, the
peaks of a damped single-degree-of-freedom oscillator starting from rest, as CSV.

Records are PEER NGA .AT2 files, two-column text (time, acceleration), one acceleration
per line, or the databases' K-NET/KiK-net, COSMOS, CSMIP/DMG V2, ESM, GeoNet, miniSEED
and SAC files; the format is chosen from the content. Numbers in them use the point. A
file of several channels is read channel by channel as FILE#N. A record whose PGA is
above 10 g or below 1e-6 g is warned of on standard error (a file read in the wrong
unit), with the --units that would fix it. A RECORD is a file, RECORD@DT (that file with its own time step, e.g. quake.txt@0.005), or - for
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

Processing (applied to every record before its spectrum, in this order; none by default):
      --baseline N       remove the least-squares polynomial of order N (0 to 6) in time
                         from the acceleration
      --filter FL:FH     acausal (zero-phase) Butterworth band-pass of order 4, corners
                         in Hz, 0 for none (0.1:25, 0:25, 0.1:0): gain
                         1/(1+(FL/f)^8) * 1/(1+(f/FH)^8) applied to the Fourier
                         transform, after zero pads of 6/FL s at each end (6/FH
                         without FL). The pads stay: spectra, measures and Fourier
                         spectra are those of the padded record (Boore 2005)

Measures:
      --measures FILE    one row a record of its intensity measures (after processing):
                         record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,CAV_m_s,
                         SI_mm,ASI_g_s,Tp_s,Tm_s, in the order given; a record that
                         fails has no row. With --skip-existing a record skipped keeps
                         its row of the earlier FILE (or has it computed when there is
                         none), and rows of records not in this run stay, after them.
                         ASI and Tp are at 5 % damping, SI at --si-damping
      --si-damping XI    the damping ratio of SI (default 0.05; Housner's spectrum
                         intensity and the Japanese SI are quoted at 0.2); other than
                         0.05 the column is named for it, SI20_mm for 0.2
      --fourier          <record file name>.fas.csv a record, in DIR (-o) or else the
                         current folder, series,frequency_hz,amplitude_mm_s: the rows
                         FAS, the amplitudes |DFT|*dt at every frequency from 1/(n*dt)
                         to the Nyquist frequency, then the rows FAS_smoothed, their
                         Konno-Ohmachi smoothing (b = 40) at the frequencies of
                         --fourier-frequencies that lie within those
      --fourier-frequencies GRID
                         the frequencies of the smoothed rows in Hz: log:F1:F2:N (N
                         spaced evenly in log from F1 to F2) or a list F1,F2,...
                         (default log:0.1:50:200)

RotD of pairs of horizontal components (Boore 2010):
      --rotd             take the records as pairs of horizontal components, first and
                         second in turn (an odd count is a usage error), and give each
                         pair's RotD spectra in place of each record's spectrum: for
                         every damping ratio and period, the peak PSA of the two
                         oscillators' displacements combined at 0, 1, ... 179 degrees
                         from the first component toward the second. By the exact
                         method only; each component is processed (--baseline,
                         --filter) as for its own spectrum; the two need the same time
                         step, and the shorter is padded with zeros to the longer's
                         length. Columns:
                           pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,
                           RotD100_angle_deg
                         pair is A+B, the two records' file names; RotD50 the median
                         over the angles, GM the geometric mean of the two components'
                         PSA, the angle that of RotD100 in whole degrees. With -o, one
                         file DIR/A+B.rotd.csv a pair. Not with --method duhamel,
                         --measures or --fourier. With --target, the pairs form a
                         record suite, one factor a pair (--pair-spectrum)
      --rotd-pairs MODE  given (default): the pairs in the order given; auto: first
                         two horizontal channels of one station and start time whose
                         azimuths (from the files) lie 90 degrees apart, then records
                         whose file names differ only in a component mark, 000/090,
                         NS/EW, N/E, HN1/HN2, HNE/HNN or FN/FP (the first of each is
                         the first component), standing apart from letters and
                         digits around it; a vertical component is named on standard
                         error and left out; any other record left unpaired is named
                         and left out too (exit 1); one line on standard error names
                         the pairs made. Implies --rotd

Records in:
      --format FORMAT    auto (default), plain, at2, columns, knet, cosmos, dmg, esm,
                         geonet, mseed or sac
      --units UNITS      g, m/s2, cm/s2 or mm/s2, where the file does not say
                         (default mm/s2; m/s2 for a SAC accelerometer channel)
      --stationxml FILE  the StationXML of miniSEED records (default NET.STA.xml
                         beside each record file)
      --dt SECONDS       the time step, where the file does not say (needed for plain
                         records without @DT)

Design target and record suite:
      --target SPEC      the design spectrum the records are compared with, at the one
                         --damping ratio of the run (Sa in g):
                           gb50011:intensity=8,site=II,group=1,level=frequent
                                       GB 50011-2010 §5.1.4-5.1.5; intensity 6, 7, 7.5,
                                       8, 8.5, 9 (7.5 and 8.5: 0.15 g and 0.30 g); site
                                       I0, I1, II, III, IV; group 1-3; level frequent or
                                       rare; amax= replaces the table's alpha max; to 6 s
                           asce7:sds=1.0,sd1=0.6,tl=8
                                       ASCE 7-16 §11.4.6, 5 % damping only
                           ec8:type=1,ground=B,ag=0.25
                                       EN 1998-1 §3.2.2.2, Type 1 or 2, ground A-E,
                                       ag in g; to 4 s
                           @FILE       period (s) and Sa (g), two columns a line,
                                       log-log between its points, none outside them
                         With no RECORD, the target at the grid goes to standard output
                         as period_s,PSA_g. With records and -o DIR, DIR/suite.csv
                         (record,damping,scale_factor,mse_ln,selected; with pairs, PGA
                         scaling or checks also pair,component,factor_rule,reason) and
                         DIR/suite-mean.csv (period_s,target_PSA_g,mean_PSA_g,ratio: the
                         mean of the selected records, scaled), each after "# target:",
                         "# rule:", "# range:", "# limits:", "# checks:" and "# g ="
                         comment lines; per-record CSVs stay unscaled. One line on
                         standard error sums the suite up.
      --scale RANGE      Ta:Tb: each record's factor f by least squares in log over the
                         grid's periods in Ta..Tb (ln f = mean of ln target - ln PSA);
                         @T1: f matches the target at T1 (log-log between grid periods).
                         Without it, no record is scaled
      --select K         the K records of smallest mean squared log error (mse_ln, over
                         Ta..Tb, or the whole grid with @T1) among those whose factor is
                         within the limits (default: every record is selected)
      --scale-limits LOW:HIGH
                         the factors a selected record may have (default 0.25:4); each
                         record outside the limits is named on standard error with its
                         factor and why (not selected, or selected all the same)
                         --scale pga=G: each record (a pair's first component) scaled to
                         a peak of G g, a pair's second component to 0.85 G; pga=code:
                         G from GB 50011-2010 Table 5.1.2-2 for the gb50011 target's
                         intensity and level (the default for pairs with that target)
      --pair-spectrum KIND
                         with --rotd or --rotd-pairs and --target, each pair is one
                         member scaled by one factor fitted on its rotd100, rotd50, srss
                         (sqrt(SA1^2 + SA2^2)), gm (sqrt(SA1 SA2)) or each (a factor per
                         component); default rotd100 (asce7 and @FILE targets), gm (ec8,
                         gb50011 with --scale RANGE or @T1)
      --check-periods T1[,T2...]
                         the code's checks of the selected, scaled suite, for the
                         structure's periods (s): ec8 EN 1998-1 §3.2.3.1.2(4) (T1: count
                         >= 3, mean PGA >= ag S, mean >= 90 % over 0.2 T1-2 T1); asce7
                         ASCE 7-16 §16.2 (>= 11 pairs, mean RotD100 >= 90 % over
                         0.2 Tmin-2 Tmax); gb50011 GB 50011-2010 §5.1.2 (2/3 real, the
                         count, the mean within 20 % at each period, T1 first; the base
                         shears are left to the structural model). Verdict on standard
                         error and in suite.csv's "# checks:" line
      --check-code CODE  ec8, asce7 or gb50011: the checks with a @FILE target
      --matched          ASCE 7-16 §16.2.3.2: spectrally matched motions, 110 %
      --artificial FILE  a record of the run that is artificial (GB 50011's 2/3 real);
                         may be given again
      --scale-to-check   after each record's own factor, one common multiplier of every
                         factor: the smallest with which the mean meets the checks
      --write-scaled     with -o DIR: each selected record, or both components of a
                         selected pair, scaled, as DIR/<name>-scaled.AT2 (in g; its
                         second line names the factor and the target)
      --force            save the suite into a DIR that holds one already (refused
                         otherwise); scaled files of the earlier suite that this one
                         does not write are removed

Spectral matching (Montejo and Suarez 2013; pairs: Montejo 2021):
      --match            adjust each record in time so that its PSA follows --target over
                         the --scale range Ta:Tb (continuous-wavelet matching, the
                         baseline corrected each iteration) instead of giving its
                         spectrum: writes <record file name>.matched.AT2 (in g; its
                         title line names the target, the range and the misfit) and
                         <record file name>.match.csv (iteration,misfit_max,misfit_rms:
                         max and RMS of |PSA/target - 1| over the range, iteration 0
                         the seed scaled by one factor) in DIR (-o) or else the current
                         folder, both or neither, and one line a record on standard
                         error (misfit, scale, PGA, Arias intensity and D5-95 before and
                         after). With --rotd both components of a pair are matched
                         together to the target as their RotDnn: A.matched.AT2,
                         B.matched.AT2 and A+B.match.csv. With --plot, for each record
                         (pair) its spectrum (RotDnn) before and after against the target
                         over the --periods grid, and its acceleration, velocity and
                         displacement before and after. Needs --target and --scale
                         Ta:Tb (2*dt <= Ta < Tb <= the record's duration); not with
                         --select, --scale-limits, --baseline, --filter, --measures,
                         --fourier or --method duhamel. The record returned is that of
                         the last iteration, or of the smallest RMS misfit when the
                         tolerance is not reached. Do not match pulse-like records over
                         a range reaching their pulse period: the pulse is lost
      --match-iterations N
                         iterations at most (default 15; 0 to 1000)
      --match-tolerance X
                         stop once the largest misfit is at most X (0.05: 5 %; default 0,
                         every iteration runs)
      --match-rotd NN    the pairs' RotDnn percentile, 0 to 100 (default 100)

Files out:
  -o, --output DIR       one file DIR/<record file name>.csv per record, instead of one
                         table on standard output; DIR/vannoque-spectra.manifest keeps
                         the options that made them
      --plot FILE        PSA against period, log-log, one curve per record and damping
                         ratio (with more than 5 records a damping ratio, their median
                         and 16th/84th percentiles over faint curves); with --target,
                         the target (black), the selected records scaled (thin), their
                         mean (red) and the --scale range shaded or T1 marked; with
                         --rotd, RotD50 solid and RotD100 dashed, a colour a pair and
                         damping ratio; with --fourier, a second panel below: each
                         record's Fourier spectrum against frequency, smoothed over
                         the raw one (light); FILE ends in .svg or .png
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
complete; a symbolic link there is refused. Before anything runs, every output is checked
against every other and against every input: an output that would replace a record (or
the target or periods file), or be written twice (two records of one file name, a record
named like the suite's or Fourier files), is a usage error naming both. Each record that fails gives one line on standard error
naming it, and the others go on. On a terminal, standard error shows a progress bar and
a summary line at the end.

Exit status: 0 if every record succeeded, 1 if any failed (or was left unpaired by
--rotd-pairs auto), 2 for a usage error (nothing run), 130 if interrupted (SIGINT or
SIGTERM; the files written are complete). 134 (an abort) would be a fault of the
program itself, not of a record: please report it.

Examples:
  vannoque-spectra --periods log:0.01:10:100 --damping 0.02,0.05 -o out/ records/*.AT2
  vannoque-spectra --rotd-pairs auto --periods log:0.01:10:100 -o rotd/ records/*.AT2
  vannoque-spectra --match --target asce7:sds=1.0,sd1=0.6,tl=8 --scale 0.05:6 -o matched/
                   --plot matched/match.png records/*.AT2
)";
}

}  // namespace vannoque::spectra
