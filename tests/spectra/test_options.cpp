// The command line of vannoque-spectra: its forms, its refusals, the thread cap, the help, and
// the manifest that decides whether --skip-existing may keep a folder's results.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "batch.h"
#include "options.h"

namespace vannoque::spectra {
namespace {

Options parse(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) list << QString::fromStdString(a);
    return parse_options(list);
}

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
    EXPECT_EQ(defaults.spectrum.periods.size(), 120u);  // 0.05:6:0.05
    EXPECT_EQ(defaults.spectrum.dampings, std::vector<double>{0.05});
    EXPECT_EQ(defaults.spectrum.method, Method::Nigam);
    EXPECT_EQ(defaults.spectrum.gravity, 9806.65);  // standard gravity
    EXPECT_EQ(defaults.record.gravity, 9806.65);
    EXPECT_FALSE(defaults.out_dir);
    EXPECT_FALSE(defaults.baseline);
    EXPECT_FALSE(defaults.filter);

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
    EXPECT_EQ(record_name(o.records[0]), "stdin");
    EXPECT_EQ(output_path("out", o.records[1]), "out/quake.txt.csv");
}

TEST(CommandLine, UsageErrors) {
    QTemporaryDir dir;
    const QString big = dir.filePath("big.txt");
    put(big, QByteArray(kMaxPeriodFileBytes + 1, '\n'));
    const QString bad = dir.filePath("bad.txt");
    put(bad, "# periods\r\n0.1\r\n\r\n0.2,x\r\n");
    const std::string big_text = big.toStdString(), bad_text = bad.toStdString();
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
        {{"--format", "xls", "a"}, "--format: 'xls' is none of auto, plain, at2, columns"},
        {{"--units", "ft/s2", "a"}, "--units: 'ft/s2' is none of g, m/s2, cm/s2, mm/s2"},
        {{"--plot", "p.pdf", "a"}, "--plot: 'p.pdf' ends in neither .svg nor .png"},
        {{"--jobs", "0", "a"}, "--jobs: '0' is not a whole number of at least 1"},
        {{"-jx", "a"}, "--jobs: 'x' is not a whole number of at least 1"},
        {{"--jobs", "99999999", "a"}, "--jobs: '99999999' is not a whole number of at least 1"},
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
        {{"--baseline", "02", "a"}, "--baseline: '02' is not an order from 0 to 6"},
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
    for (const Pairing& c : pairings) {
        SCOPED_TRACE(c.args.back());
        const Options o = parse(c.args);
        EXPECT_TRUE(o.rotd);
        EXPECT_EQ(o.pairs, c.pairs);
        EXPECT_EQ(o.unpaired, c.unpaired);
    }
    EXPECT_FALSE(parse({"a"}).rotd);

    const std::string suite = "a record suite scales single records";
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
        {{"--rotd-pairs", "auto", "--target", "asce7:sds=1,sd1=0.6,tl=8", "a_N", "a_E"},
         "--rotd-pairs and --target do not go together: " + suite},
        {{"--rotd", "--scale", "0.1:1", "a", "b"},
         "--rotd and --scale do not go together: " + suite},
        {{"--rotd", "--select", "2", "a", "b"},
         "--rotd and --select do not go together: a record suite selects single records"},
        {{"--rotd", "--scale-limits", "0.5:2", "a", "b"},
         "--rotd and --scale-limits do not go together: " + suite},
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
    EXPECT_EQ(usage_message([&] {
                  parse({"--rotd", "--method", "exact", "a", "b"});
              }),
              "<no error>");
}

TEST(CommandLine, PeriodFileGridsAndListsALine) {
    QTemporaryDir dir;
    const QString file = dir.filePath("p.txt");
    put(file, "# spectral periods\r\n  0\r\n\r\n0.1,0.2\r\n1:3:1\n");
    EXPECT_EQ(parse_periods("@" + file.toStdString()), (std::vector<double>{0, 0.1, 0.2, 1, 2, 3}));
    put(file, "# none\n\n");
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
        EXPECT_EQ(capped_jobs(c.requested, c.cores), c.threads);
    }
}

TEST(CommandLine, HelpNamesEveryOption) {
    const std::string help = help_text();
    for (const QString& name : option_names()) {
        SCOPED_TRACE(name.toStdString());
        const std::string shown =
            name.size() == 1 ? "-" + name.toStdString() + ", --" : "--" + name.toStdString();
        EXPECT_NE(help.find(shown), std::string::npos);
    }
    for (const char* status : {"0 if", "1 if", "2 for", "130 if"})
        EXPECT_NE(help.find(status), std::string::npos) << status;
}

TEST(Manifest, SameResultsOrTheOptionThatDiffers) {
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
        EXPECT_EQ(manifest_difference(base, manifest(c.args), "out"), c.message);
        if (c.message) EXPECT_TRUE(manifest_difference(manifest(c.args), base, "out"));
    }
    QByteArray older = base;
    older.replace("version=", "version=0.0.1-");
    EXPECT_EQ(manifest_difference(older, base, "out"),
              "the results in out were made by vannoque-spectra 0.0.1-" + std::string(version()) +
                  ", this is " + version());
    EXPECT_TRUE(manifest_difference("not a manifest", base, "out"));
}

}  // namespace
}  // namespace vannoque::spectra
