// The command line of vannoque-spectra: its forms, its refusals, the thread cap, the help, and
// the manifest that decides whether --skip-existing may keep a folder's results.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "batch.h"
#include "errors.h"
#include "options.h"
#include "record_readers.h"
#include "target_file.h"

namespace vannoque::spectra {
namespace {

// Lets cases be written as std::vector<std::string>; each element becomes one command-line
// argument.
Options parse(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return parse_options(list);
}

// Returns the message of a UsageError thrown by f, or "<no error>" when f returns normally; any
// other exception passes through to the test.
std::string usage_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const UsageError& e) {
        return e.what();
    }
    return "<no error>";
}

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

TEST(CommandLine, EveryFormOfEveryOption) {
    // A single parse that covers "--opt=value" and "--opt value", the attached "-j4" form, and
    // "--", after which even names that look like options are records.
    const Options o = parse({"--periods=0,1",
                             "--damping",
                             "0.02,0.05",
                             "--method",
                             "duhamel",
                             "--units",
                             "g",
                             "--dt",
                             "0.01",
                             "--gravity",
                             "9800",
                             "-o",
                             "out",
                             "-j4",
                             "--skip-existing",
                             "--format",
                             "at2",
                             "--plot",
                             "p.svg",
                             "--baseline",
                             "2",
                             "--filter=0.1:25",
                             "a.AT2",
                             "--",
                             "-b.txt",
                             "--dt"});
    EXPECT_EQ(o.spectrum.periods, (std::vector<double>{0, 1}));
    EXPECT_EQ(o.periods_text, "0,1");
    EXPECT_EQ(o.spectrum.dampings, (std::vector<double>{0.02, 0.05}));
    EXPECT_EQ(o.spectrum.method, Method::Duhamel);
    EXPECT_EQ(o.spectrum.gravity, 9800);
    EXPECT_EQ(o.record.gravity, 9800);  // the records' g is the output's
    EXPECT_EQ(o.record.units, Units::G);
    EXPECT_EQ(o.record.format, RecordFormat::At2);
    EXPECT_EQ(o.record.dt, 0.01);
    EXPECT_EQ(o.out_dir, QString("out"));
    EXPECT_EQ(o.plot, QString("p.svg"));
    EXPECT_EQ(o.jobs, 4);
    EXPECT_TRUE(o.skip_existing);
    EXPECT_EQ(o.baseline, 2);
    ASSERT_TRUE(o.filter);
    EXPECT_EQ(o.filter->low_hz, 0.1);
    EXPECT_EQ(o.filter->high_hz, 25);
    ASSERT_EQ(o.records.size(), 3u);  // after "--" everything is a record
    EXPECT_EQ(o.records[1].path, "-b.txt");
    EXPECT_EQ(o.records[2].path, "--dt");

    // The forms of --jobs, including one given after a record, and 0 when it is absent.
    struct Case {
        std::vector<std::string> args;
        int jobs;
    } const jobs[] = {{{"-j4", "a"}, 4},         {{"-j", "4", "a"}, 4},     {{"--jobs=4", "a"}, 4},
                      {{"--jobs", "4", "a"}, 4}, {{"a", "--jobs", "7"}, 7}, {{"a"}, 0}};
    for (const Case& c : jobs) {
        SCOPED_TRACE(c.args[0]);
        EXPECT_EQ(parse(c.args).jobs, c.jobs);
    }

    const Options defaults = parse({"a.AT2"});
    // A step grid from 0.05 to 6 s in steps of 0.05 s holds 6 / 0.05 = 120 periods.
    EXPECT_EQ(defaults.spectrum.periods.size(), 120u);  // 0.05:6:0.05
    EXPECT_EQ(defaults.spectrum.dampings, std::vector<double>{0.05});
    EXPECT_EQ(defaults.spectrum.method, Method::Nigam);
    EXPECT_EQ(defaults.spectrum.gravity, 9806.65);  // standard gravity
    EXPECT_EQ(defaults.record.gravity, 9806.65);
    EXPECT_FALSE(defaults.out_dir);
    EXPECT_FALSE(defaults.baseline);
    EXPECT_FALSE(defaults.filter);

    // --help is honoured even after a record, and -h is its short form.
    EXPECT_EQ(parse({"a", "--help"}).action, Options::Action::Help);
    EXPECT_EQ(parse({"-h"}).action, Options::Action::Help);
    EXPECT_EQ(parse({"--version"}).action, Options::Action::Version);
}

TEST(CommandLine, RecordsStandardInputAndTheirOwnTimeStep) {
    QTemporaryDir dir;
    const QString odd = dir.filePath("odd@0.5");  // a file whose name ends like a time step
    put(odd, "1\n");
    const Options o =
        parse({"-", "quake.txt@0.005", "b@c.txt", "c.txt@", odd.toStdString(), "d.txt@1e-3"});
    ASSERT_EQ(o.records.size(), 6u);
    EXPECT_TRUE(o.records[0].standard_input());
    EXPECT_EQ(o.records[0].dt, std::nullopt);
    EXPECT_EQ(o.records[1].path, "quake.txt");
    EXPECT_EQ(o.records[1].dt, 0.005);
    EXPECT_EQ(o.records[2].path, "b@c.txt");  // no number after the '@'
    EXPECT_EQ(o.records[2].dt, std::nullopt);
    EXPECT_EQ(o.records[3].path, "c.txt@");
    EXPECT_EQ(o.records[4].path, odd);  // the file that exists wins
    EXPECT_EQ(o.records[4].dt, std::nullopt);
    EXPECT_EQ(o.records[5].dt, 0.001);
    // Standard input is named "stdin" in messages and output names.
    EXPECT_EQ(record_name(o.records[0]), "stdin");
    // The output path is the folder, the record's file name and ".csv".
    EXPECT_EQ(output_path("out", o.records[1]), "out/quake.txt.csv");
}

TEST(CommandLine, UsageErrors) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.txt");
    // One byte over kMaxPeriodFileBytes; the refusal below calls that limit 1 MiB.
    put(big, QByteArray(kMaxPeriodFileBytes + 1, '\n'));
    const QString bad = dir.filePath("bad.txt");
    put(bad, "# periods\r\n0.1\r\n\r\n0.2,x\r\n");
    const std::string big_text = big.toStdString(), bad_text = bad.toStdString();
    // A 200-character value; the message shows only its first 60 characters and an ellipsis.
    const std::string long_value(200, 'x');

    struct Case {
        std::vector<std::string> args;
        std::string message;
        bool prefix = false;  // the rest is the pipeline's own wording
    } const cases[] = {
        {{}, "no record file given"},
        {{"--frobnicate", "a"}, "Unknown option 'frobnicate'"},
        {{"a", "--dt"}, "Missing value after '--dt'"},
        {{"--dt", "0", "a"}, "--dt: the time step must be positive, not '0'"},
        {{"--dt", "x", "a"}, "--dt: 'x' is not a number"},
        {{"--gravity", "-9.8", "a"}, "--gravity: g in mm/s2 must be positive, not '-9.8'"},
        {{"--gravity", "inf", "a"}, "--gravity: 'inf' is not a number"},
        {{"--method", "euler", "a"}, "--method: 'euler' is neither exact nor duhamel"},
        {{"--format", "xls", "a"}, "--format: 'xls' is none of auto, plain, at2, columns, knet, cosmos, dmg, esm, geonet, "
         "mseed, sac"},
        {{"--units", "ft/s2", "a"}, "--units: 'ft/s2' is none of g, m/s2, cm/s2, mm/s2"},
        {{"--plot", "p.pdf", "a"}, "--plot: 'p.pdf' ends in neither .svg nor .png"},
        {{"--jobs", "0", "a"}, "--jobs: '0' is not a whole number of at least 1"},
        {{"-jx", "a"}, "--jobs: 'x' is not a whole number of at least 1"},
        {{"--jobs", "4.0", "a"}, "--jobs: '4.0' is not a whole number of at least 1"},
        {{"--skip-existing", "a"}, "--skip-existing needs -o DIR"},
        {{"-o", "", "a"}, "-o: the folder name is empty"},
        {{"--output=", "a"}, "-o: the folder name is empty"},
        {{"-", "a", "-"}, "'-' (standard input) is given twice"},
        {{"q.txt@0"}, "q.txt@0: the time step must be positive, not '0'"},
        {{"q.txt@-1"}, "q.txt@-1: the time step must be positive, not '-1'"},
        {{""}, "a record file name is empty"},
        {{"--dt", long_value, "a"},
         "--dt: '" + long_value.substr(0, 60) + "…' is not a number"},  // cut to be read
        {{"--periods", "@" + big_text, "a"},
         "--periods '@" + big_text +
             "': the file is larger than 1 MiB; no period list needs that much"},
        {{"--periods", "@/dev/zero", "a"},
         "--periods '@/dev/zero': the file is larger than 1 MiB; no period list needs that much"},
        {{"--periods", "@" + bad_text, "a"}, "--periods '@" + bad_text + "': line 4: ", true},
        {{"--periods", "@/nonexistent/p.txt", "a"},
         "--periods '@/nonexistent/p.txt': cannot open '/nonexistent/p.txt': No such file or "
         "directory"},
        // The grid refusals of the pipeline, named by option and value.
        {{"--periods", "1:2", "a"}, "--periods '1:2': ", true},
        {{"--periods", "0.1,-1", "a"}, "--periods '0.1,-1': ", true},
        {{"--periods", "log:1:0.1:10", "a"}, "--periods 'log:1:0.1:10': ", true},
        {{"--damping", "0.05,1", "a"}, "--damping '0.05,1': ", true},
        {{"--baseline", "7", "a"}, "--baseline: '7' is not an order from 0 to 6"},
        {{"--baseline", "-1", "a"}, "--baseline: '-1' is not an order from 0 to 6"},
        {{"--baseline", "1.5", "a"}, "--baseline: '1.5' is not an order from 0 to 6"},
        {{"--filter", "0.1", "a"},
         "--filter: The filter '0.1' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)"},
        {{"--filter", "0:0", "a"},
         "--filter: The filter has neither corner (FL:FH with 0 for none, not both)"},
        {{"--filter", "25:0.1", "a"},
         "--filter: The filter's low corner 25 Hz is not below its high corner 0.1 Hz"},
        {{"--si-damping", "0.2", "a"}, "--si-damping needs --measures FILE"},
        {{"--measures", "m.csv", "--si-damping", "1", "a"},
         "--si-damping: the damping ratio '1' lies outside 0 <= xi < 1"},
        {{"--measures", "m.csv", "--si-damping", "x", "a"}, "--si-damping: 'x' is not a number"},
        {{"--fourier-frequencies", "1,2", "a"}, "--fourier-frequencies needs --fourier"},
        {{"--fourier", "--fourier-frequencies", "2,1", "a"},
         "--fourier-frequencies '2,1': the frequencies must increase; '1' does not"},
    };
    // A prefix case must start with the expected text and carry more after it: the reason the
    // pipeline gives.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const std::string got = usage_message([&] { parse(c.args); });
        if (c.prefix) {
            EXPECT_TRUE(got.starts_with(c.message)) << got;
            EXPECT_GT(got.size(), c.message.size()) << "the reason is missing";
        } else {
            EXPECT_EQ(got, c.message);
        }
    }
}

// One grammar for every number written for a program (numbers.h): each case is a number, or
// is not, at every entry that takes one, and a refusal says so in one wording naming the text.
// The cases stand beside their boundaries. In a list the comma is the list's (below).
TEST(NumberGrammar, OneVerdictAtEveryEntry) {
    QTemporaryDir dir;
    const QString target = dir.filePath("t.txt");
    // A target and a five-point log grid, for the entries whose number only parses once a target
    // is given.
    const std::string ec8 = "ec8:type=1,ground=B,ag=0.25", grid = "log:0.1:3:5";
    // The message of each entry with x in a number's place; "" when it is taken. In a list the
    // comma separates items.
    struct Entry {
        const char* name;
        std::function<std::string(const std::string&)> message;
        bool list = false;
    };
    // Builds an entry that puts x in place of the first '#' in each argument, parses, and returns
    // the usage message, or "" when the parse succeeds.
    const auto option = [](std::vector<std::string> args) {
        return [args](const std::string& x) {
            std::vector<std::string> with = args;
            for (std::string& a : with)
                if (a.find('#') != std::string::npos) a.replace(a.find('#'), 1, x);
            const std::string m = usage_message([&] { parse(with); });
            return m == "<no error>" ? std::string() : m;
        };
    };
    // Builds an entry that calls a reader directly and returns the message of an AppError it
    // throws, or "" when it returns.
    const auto core = [](std::function<void(const std::string&)> f) {
        return [f](const std::string& x) {
            try {
                f(x);
            } catch (const AppError& e) {
                return std::string(e.what());
            }
            return std::string();
        };
    };
    // Every place that takes a number; list is true where x sits in a comma-separated list, so
    // "1,5" there would be two items, not one bad number.
    const Entry entries[] = {
        {"--dt", option({"--dt", "#", "a"})},
        {"--gravity", option({"--gravity", "#", "a"})},
        {"--periods list", option({"--periods", "0.1,#", "a"}), true},
        {"--periods step", option({"--periods", "0:10:#", "a"})},
        {"--periods log", option({"--periods", "log:0.01:#:3", "a"})},
        {"--damping", option({"--damping", "#", "a"}), true},
        {"--filter", option({"--filter", "0:#", "a"})},
        {"--target key", option({"--target", "ec8:type=1,ground=B,ag=#", "--periods", grid, "a"}),
         true},
        {"--target key gb",
         option({"--target", "gb50011:site=II,group=1,level=rare,amax=#", "--periods", grid, "a"}),
         true},
        {"--scale range", option({"--target", ec8, "--periods", grid, "--scale", "#:3", "a"})},
        {"--scale T1", option({"--target", ec8, "--periods", grid, "--scale", "@#", "a"})},
        {"--scale-limits", option({"--target", ec8, "--periods", grid, "--select", "1",
                                   "--scale-limits", "#:2", "a"})},
        {"target file", core([&](const std::string& x) {
             // x is the spectral acceleration of the second point, at 1 s.
             parse_target_points(QByteArray::fromStdString("T Sa\n0.1 0.2\n1 " + x + "\n"),
                                 "t.txt");
         }),
         true},
        {"record file (plain)", core([](const std::string& x) {
             RecordOptions o;
             o.format = RecordFormat::Plain;
             o.dt = 0.01;
             // A plain record, one sample a line, with the step given in the options; x is the
             // second sample.
             parse_ground_record(QByteArray::fromStdString("1\n" + x + "\n"), "rec.txt", o);
         })},
        {"record file (columns)", core([](const std::string& x) {
             RecordOptions o;
             o.format = RecordFormat::Columns;
             // A two-column record of time and value; x is the second row's value.
             parse_ground_record(QByteArray::fromStdString("0 1\n0.01 " + x + "\n"), "rec.csv",
                                 o);
         }),
         true},
        {"record file (AT2)", core([](const std::string& x) {
             // An AT2 of two points at 0.01 s; x is the second sample.
             parse_ground_record(
                 QByteArray::fromStdString("PEER\nevent\nACCELERATION TIME SERIES IN UNITS OF "
                                           "G\nNPTS= 2, DT= .01 SEC\n0.1 " + x + "\n"),
                 "rec.AT2", {});
         })},
    };
    enum Verdict { Number, NotNumber };
    // The texts sit on the grammar's edges: sign, a leading or trailing point, an exponent with
    // and without digits, spaces around the number, hex, inf, nan and a comma.
    const struct Case {
        const char* text;
        Verdict verdict;
    } cases[] = {
        {"+1", Number},     {"-0", Number},        {".5", Number},     {"5.", Number},
        {"1e3", Number},    {"1e", NotNumber},     {" 1", Number},     {"1 ", Number},
        {"0x10", NotNumber}, {"inf", NotNumber},   {"nan", NotNumber}, {"1,5", NotNumber},
    };
    for (const Entry& entry : entries)
        for (const Case& c : cases) {
            const std::string x = c.text;
            if (entry.list && x == "1,5") continue;  // its comma separates items there: see below
            SCOPED_TRACE(std::string(entry.name) + " with '" + x + "'");
            const std::string m = entry.message(x);
            // A refused text must be named exactly in "'x' is not a number". An accepted one may
            // still be refused for its value, as "-0" as a time step, but never with that wording.
            const std::string named = "'" + x + "' is not a number";
            if (c.verdict == NotNumber)
                EXPECT_NE(m.find(named), std::string::npos) << m;
            else
                EXPECT_EQ(m.find("is not a number"), std::string::npos) << m;
        }
    // In a list a comma separates items: "1,5" is 1 and 5.
    EXPECT_EQ(parse({"--periods", "1,5", "a"}).spectrum.periods, (std::vector<double>{1, 5}));
    // Spaces after the comma and a leading "+." are accepted in a list.
    EXPECT_EQ(parse({"--damping", "0.02, +.05", "a"}).spectrum.dampings,
              (std::vector<double>{0.02, 0.05}));

    // A name with an '@' before no number is a file's name; before a number, the time step.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string arg = "q.txt@" + std::string(c.text);
        // Text after '@' that is not a number leaves the whole argument as the file's name, with
        // no time step.
        if (c.verdict == NotNumber) {
            const Options o = parse({arg});
            EXPECT_EQ(o.records.front().path.toStdString(), arg);
            EXPECT_FALSE(o.records.front().dt);
        } else if (std::string_view(c.text) != "-0") {
            EXPECT_TRUE(parse({arg}).records.front().dt);
        }
    }

    // Whole numbers: counts and orders.
    const Entry whole[] = {
        {"--jobs", option({"--jobs", "#", "a"})},
        {"--select", option({"--target", ec8, "--periods", grid, "--select", "#", "a"})},
        {"--baseline", option({"--baseline", "#", "a"})},
        {"log count", option({"--periods", "log:0.1:1:#", "a"})},
    };
    // Whole numbers accept a sign, surrounding spaces and leading zeros, and refuse a decimal
    // point, an exponent, hex, words and the empty text.
    const struct WholeCase {
        const char* text;
        bool whole;
    } counts[] = {{"2", true},     {"+2", true},   {" 2", true},    {"2 ", true},   {"02", true},
                  {"2.0", false},  {"2.", false},  {"2e0", false},  {"0x2", false}, {"two", false},
                  {"", false}};
    for (const Entry& entry : whole)
        for (const WholeCase& c : counts) {
            SCOPED_TRACE(std::string(entry.name) + " with '" + c.text + "'");
            // An empty message means the count was taken.
            EXPECT_EQ(entry.message(c.text).empty(), c.whole) << entry.message(c.text);
        }
    EXPECT_EQ(parse({"--jobs", "+3", "a"}).jobs, 3);
    EXPECT_EQ(parse({"--jobs", "99999999", "a"}).jobs, 99999999);  // capped when run
    EXPECT_EQ(parse({"--baseline", " 02", "a"}).baseline, 2);
}

TEST(CommandLine, RotdPairsAndWhatDoesNotGoWithThem) {
    struct Pairing {
        std::vector<std::string> args;
        std::vector<std::pair<std::size_t, std::size_t>> pairs;
        std::vector<std::size_t> unpaired;
    } const pairings[] = {
        {{"--rotd", "a", "b", "c", "d"}, {{0, 1}, {2, 3}}, {}},
        {{"--rotd", "--rotd-pairs", "given", "b", "a"}, {{0, 1}}, {}},
        // The first component is the one of the first mark, whatever the order given.
        {{"--rotd-pairs", "auto", "X_090.AT2", "Y_NS.AT2", "X_000.AT2"}, {{2, 0}}, {1}},
        {{"--rotd", "--rotd-pairs=auto", "s/HNE.txt", "s/HNN.txt", "s/HNE.txt"}, {{0, 1}}, {2}},
    };
    // pairs holds indexes into the records, first component first; unpaired lists the records left
    // over. Under auto, the second s/HNE.txt has no partner left and stays unpaired.
    for (const Pairing& c : pairings) {
        SCOPED_TRACE(c.args.back());
        const Options o = parse(c.args);
        // Every pairing turns RotD on, including --rotd-pairs given without --rotd.
        EXPECT_TRUE(o.rotd);
        EXPECT_EQ(o.pairs, c.pairs);
        EXPECT_EQ(o.unpaired, c.unpaired);
    }
    EXPECT_FALSE(parse({"a"}).rotd);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    } const cases[] = {
        {{"--rotd", "a", "b", "c"},
         "--rotd: 3 records given; the components go in pairs (first, second, first, second …), "
         "so their count must be even"},
        {{"--rotd-pairs", "sideways", "a", "b"},
         "--rotd-pairs: 'sideways' is neither auto nor given"},
        {{"--rotd", "--method", "duhamel", "a", "b"},
         "--rotd and --method duhamel do not go together: RotD is by the exact method only"},
        // With --target, pairs form a suite; its options need pairs or a target.
        {{"--rotd", "--scale", "0.1:1", "a", "b"},
         "--scale needs --target: there is nothing to scale to"},
        {{"--pair-spectrum", "srss", "--target", "asce7:sds=1,sd1=0.6,tl=8", "a", "b"},
         "--pair-spectrum needs pairs (--rotd or --rotd-pairs)"},
        {{"--rotd", "--pair-spectrum", "max", "--target", "asce7:sds=1,sd1=0.6,tl=8", "a", "b"},
         "--pair-spectrum: 'max' is none of rotd100, rotd50, srss, gm, each"},
        {{"--rotd", "--matched", "--target", "asce7:sds=1,sd1=0.6,tl=8", "a", "b"},
         "--matched needs --check-periods: it is of the code's checks"},
        {{"--rotd", "--scale", "pga=code", "--target", "asce7:sds=1,sd1=0.6,tl=8", "a", "b"},
         "--scale: pga=code takes the peak from Table 5.1.2-2 of GB 50011-2010, which needs a "
         "GB 50011 target given by its intensity and level; the target is ASCE 7-16, SDS 1 g, "
         "SD1 0.6 g, TL 8 s"},
        {{"--write-scaled", "--target", "asce7:sds=1,sd1=0.6,tl=8", "a"},
         "--write-scaled needs -o DIR: the scaled records go beside suite.csv"},
        {{"--force", "a"}, "--force needs --target: it is of a record suite"},
        {{"--rotd", "--measures", "m.csv", "a", "b"},
         "--rotd and --measures do not go together: the measures are of single records (run "
         "them without RotD)"},
        {{"--rotd", "--fourier", "a", "b"},
         "--rotd and --fourier do not go together: the Fourier spectra are of single records "
         "(run them without RotD)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(usage_message([&] { parse(c.args); }), c.message);
    }
    // The exact method is accepted with --rotd; only duhamel is refused.
    EXPECT_EQ(usage_message([&] {
                  parse({"--rotd", "--method", "exact", "a", "b"});
              }),
              "<no error>");
}

TEST(CommandLine, PeriodFileGridsAndListsALine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.txt");
    put(file, "# spectral periods\r\n  0\r\n\r\n0.1,0.2\r\n1:3:1\n");
    // The lines are joined in file order: the comment and blank lines are skipped, "0" stands
    // alone, then the list 0.1,0.2, then the grid 1:3:1 expanded to 1, 2, 3.
    EXPECT_EQ(parse_periods("@" + file.toStdString()), (std::vector<double>{0, 0.1, 0.2, 1, 2, 3}));
    put(file, "# none\n\n");
    // A file that holds only comments and blank lines is refused rather than read as an empty
    // grid.
    EXPECT_EQ(usage_message([&] { parse_periods("@" + file.toStdString()); }),
              "--periods '@" + file.toStdString() + "': the file holds no period");
}

TEST(CommandLine, JobsCappedAtFourPerCore) {
    struct Case {
        int requested, cores, threads;
    } const cases[] = {{0, 2, 2},    {1, 2, 1}, {8, 2, 8}, {9, 2, 8},
                       {9999, 2, 8}, {0, 0, 1}, {5, 0, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.requested) + " on " + std::to_string(c.cores));
        // Per the cases, 0 requested means one thread per core, and the cap is four per core: on 2
        // cores 9 and 9999 both become 8. On 0 cores, 0 becomes 1 and 5 becomes 4.
        EXPECT_EQ(capped_jobs(c.requested, c.cores), c.threads);
    }
}

TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = help_text();
    for (const QString& name : option_names()) {
        SCOPED_TRACE(name.toStdString());
        // One-letter names must appear in the help as "-x, --", longer ones as "--name".
        const std::string shown =
            name.size() == 1 ? "-" + name.toStdString() + ", --" : "--" + name.toStdString();
        EXPECT_NE(help.find(shown), std::string::npos);
    }
    // The help must describe the exit statuses 0, 1, 2 and 130.
    for (const char* status : {"0 if", "1 if", "2 for", "130 if"})
        EXPECT_NE(help.find(status), std::string::npos) << status;
}

TEST(Manifest, SameResultsOrTheOptionThatDiffers) {
    // The manifest text for the given arguments and a single record "a".
    const auto manifest = [](const std::vector<std::string>& args) {
        std::vector<std::string> all = args;
        all.push_back("a");
        return manifest_text(parse(all));
    };
    const QByteArray base = manifest({"--periods", "1:3:1", "--damping", "0.05"});
    struct Case {
        std::vector<std::string> args;
        std::optional<std::string> message;
    } const cases[] = {
        {{"--periods", "1:3:1"}, std::nullopt},
        {{"--periods", "1,2,3", "-j", "1", "--plot", "p.png"}, std::nullopt},  // the same periods
        {{"--periods", "1:3:1", "--damping", "0.02,0.05"},
         "--damping: the results in out were made with 0.05, this run asks for 0.02,0.05"},
        {{"--periods", "1:4:1"},
         "--periods: the results in out were made with 1:3:1, this run asks for 1:4:1"},
        {{"--periods", "1:3:1", "--method", "duhamel"},
         "--method: the results in out were made with exact, this run asks for duhamel"},
        {{"--periods", "1:3:1", "--gravity", "9800"},
         "--gravity: the results in out were made with 9806.65, this run asks for 9800"},
        {{"--periods", "1:3:1", "--units", "g"},
         "--units: the results in out were made with file, this run asks for g"},
        {{"--periods", "1:3:1", "--dt", "0.01"},
         "--dt: the results in out were made with file, this run asks for 0.01"},
        {{"--periods", "1:3:1", "--baseline", "1"},
         "--baseline: the results in out were made with none, this run asks for 1"},
        {{"--periods", "1:3:1", "--filter", "0.1:25"},
         "--filter: the results in out were made with none, this run asks for 0.1:25 (pads of "
         "60 s kept)"},
        {{"--periods", "1:3:1", "--rotd", "b"},
         "--rotd: the results in out were made with no, this run asks for pairs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        // manifest_difference returns no message when the kept results match this run; otherwise
        // it names the first option that differs and both its values. -j and --plot do not count,
        // and 1,2,3 equals 1:3:1.
        EXPECT_EQ(manifest_difference(base, manifest(c.args), "out"), c.message);
        // A difference must be found in the other direction too.
        if (c.message) EXPECT_TRUE(manifest_difference(manifest(c.args), base, "out"));
    }
    QByteArray older = base;
    // Prefixing the version value makes the kept results claim another version; the message names
    // both versions.
    older.replace("version=", "version=0.0.1-");
    EXPECT_EQ(manifest_difference(older, base, "out"),
              "the results in out were made by vannoque-spectra 0.0.1-" + std::string(version()) +
                  ", this is " + version());
    // Text that does not parse as a manifest counts as a difference, never as a match.
    EXPECT_TRUE(manifest_difference("not a manifest", base, "out"));
}

}  // namespace
}  // namespace vannoque::spectra
