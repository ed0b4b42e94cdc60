// The built program end to end: records into a folder and again with --skip-existing, standard
// output in order, standard input, per-file time steps, what the outputs may be, signals and
// exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>
#include <csignal>
#include <map>

#include "batch.h"
#include "plot.h"

namespace {

struct Finished {
    int status;
    QByteArray out, err;
};

Finished run(const QStringList& args, const QString& folder, const QByteArray& input = {}) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(VANNOQUE_SPECTRA, args);
    EXPECT_TRUE(p.waitForStarted());
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// Everything under the folder: names and contents, to see that a refused run changed nothing.
std::map<QString, QByteArray> snapshot(const QString& root) {
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        files[path] = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    }
    return files;
}

const char* const kUsageTail = "Try 'vannoque-spectra --help' for more information.\n";

class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        write("quake.AT2",
              "PEER NGA STRONG MOTION DATABASE RECORD\nTest, 1/1/2000, Here, 0\n"
              "ACCELERATION TIME SERIES IN UNITS OF G\nNPTS=    7, DT=   .0100 SEC,\n"
              "  .1000000E-01  .2000000E-01 -.1500000E-01  .5000000E-02 -.1000000E-01\n"
              "  .2500000E-01 -.5000000E-02\n");
        write("pair.csv", "time,acc\n0,0\n0.01,30\n0.02,-20\n0.03,10\n0.04,-5\n");
        write("plain.txt", "0\r\n15\r\n-30\r\n12\r\n");
        write("bad.AT2",
              "PEER\nx\nACCELERATION TIME SERIES IN UNITS OF G\nNPTS= 3, DT= .01\n1 2\n");
    }
    void write(const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        return f.readAll();
    }
    QStringList files(const QString& folder) {
        return QDir(dir.filePath(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    QTemporaryDir dir;
};

const QStringList kInputs{"quake.AT2", "pair.csv", "bad.AT2", "plain.txt"};

TEST_F(Program, ThreeGoodOneBadThenSkipExisting) {
    const QStringList args =
        QStringList{"--periods", "0,0.1,1", "--damping", "0.02,0.05", "--dt", "0.02", "-o", "out"} +
        kInputs;
    const Finished first = run(args, dir.path());
    EXPECT_EQ(first.status, 1);
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(first.err, "bad.AT2:4: NPTS is 3 but 2 values follow\n");
    const QStringList outputs{"pair.csv.csv", "plain.txt.csv", "quake.AT2.csv"};
    // No temporary beside them; the manifest of the options.
    EXPECT_EQ(files("out"), outputs + QStringList{"vannoque-spectra.manifest"});
    for (const QString& name : outputs) {
        SCOPED_TRACE(name.toStdString());
        const QList<QByteArray> lines = read("out/" + name).split('\n');
        ASSERT_EQ(lines.size(), 1 + 6 + 1);  // header, 2 dampings × 3 periods, the final break
        EXPECT_EQ(lines[0], "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g");
        EXPECT_TRUE(lines[1].startsWith(QFileInfo(name).completeBaseName().toUtf8() +
                                        ",2.000000e-02,0.000000e+00,"));
        EXPECT_EQ(lines.last(), "");
    }
    // The ground row of the AT2 record: PGA 0.025 g, in and out with the same g.
    EXPECT_EQ(read("out/quake.AT2.csv").split('\n')[1],
              "quake.AT2,2.000000e-02,0.000000e+00,0.000000e+00,0.000000e+00,2.500000e-02,"
              "0.000000e+00,2.500000e-02");
    const QByteArray manifest = read("out/vannoque-spectra.manifest");
    for (const char* line : {"\nperiods=0,0.1,1\n", "\ndamping=0.02,0.05\n", "\nmethod=exact\n",
                             "\ngravity=9806.65\n", "\nunits=file\n", "\ndt=0.02\n", "\nversion="})
        EXPECT_TRUE(manifest.contains(line)) << line;

    const auto stamps = [&] {
        std::vector<std::pair<QDateTime, qint64>> s;
        for (const QString& name : files("out")) {
            const QFileInfo info(dir.filePath("out/" + name));
            s.emplace_back(info.lastModified(), qint64(info.size()));
        }
        return s;
    };
    const auto before = stamps();
    QThread::msleep(20);  // a rewrite would show in the modification time
    const Finished same = run(QStringList{"--skip-existing"} + args, dir.path());
    EXPECT_EQ(same.status, 1);  // the bad file is tried again, and fails again
    EXPECT_EQ(same.err, "bad.AT2:4: NPTS is 3 but 2 values follow\n");
    EXPECT_EQ(stamps(), before);  // nothing rewritten, the manifest neither

    // Other options: refused before anything runs, naming the option.
    struct Case {
        QStringList options;
        QByteArray message;
    } const cases[] = {
        {{"--periods", "0,0.1,1", "--damping", "0.05", "--dt", "0.02"},
         "--damping: the results in out were made with 0.02,0.05, this run asks for 0.05"},
        {{"--periods", "0,0.1,2", "--damping", "0.02,0.05", "--dt", "0.02"},
         "--periods: the results in out were made with 0,0.1,1, this run asks for 0,0.1,2"},
        {{"--periods", "0,0.1,1", "--damping", "0.02,0.05", "--dt", "0.02", "--gravity", "9800"},
         "--gravity: the results in out were made with 9806.65, this run asks for 9800"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const Finished other =
            run(QStringList{"--skip-existing", "-o", "out"} + c.options + kInputs, dir.path());
        EXPECT_EQ(other.status, 2);
        EXPECT_EQ(other.err, "vannoque-spectra: " + c.message +
                                 "; run without --skip-existing to replace them, or give another "
                                 "folder\n" +
                                 kUsageTail);
        EXPECT_EQ(stamps(), before);
    }
}

// Result files reach the disk with one sync at the end of the batch, so a power cut before it may
// leave one short, without its last line break or padded with zeros: --skip-existing does such a
// record again, to the same bytes, and leaves the whole ones alone.
TEST_F(Program, SkipExistingDoesAgainAFileCutShort) {
    const QStringList args{"--periods", "0,0.1,1", "--damping", "0.02,0.05", "--dt", "0.02",
                           "--fourier", "-o", "out", "quake.AT2", "plain.txt"};
    ASSERT_EQ(run(args, dir.path()).status, 0);
    const QString spectra = "out/quake.AT2.csv", fas = "out/quake.AT2.fas.csv";
    const QByteArray whole = read(spectra), whole_fas = read(fas), other = read("out/plain.txt.csv");
    ASSERT_TRUE(whole.endsWith('\n'));
    ASSERT_TRUE(whole_fas.contains("\nFAS_smoothed,"));
    const auto without_last_line = [](const QByteArray& b) {
        return b.left(b.lastIndexOf('\n', b.size() - 2) + 1);
    };
    struct Case {
        const char* what;
        QString file;
        QByteArray bytes;
    } const cases[] = {
        {"no final line break", spectra, whole.chopped(1)},
        {"a row short", spectra, without_last_line(whole)},
        {"the header alone", spectra, whole.left(whole.indexOf('\n') + 1)},
        {"empty", spectra, QByteArray()},
        {"zeros after the first half", spectra,
         whole.left(whole.size() / 2) + QByteArray(whole.size() - whole.size() / 2, '\0')},
        {"zeros at the end, a line break last", spectra, whole.chopped(10) + QByteArray(9, '\0') + '\n'},
        {"Fourier file: no final line break", fas, whole_fas.chopped(1)},
        {"Fourier file: a smoothed row short", fas, without_last_line(whole_fas)},
        {"Fourier file: no smoothed row", fas,
         whole_fas.left(whole_fas.indexOf("FAS_smoothed,"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.file, c.bytes);
        const QDateTime other_stamp = QFileInfo(dir.filePath("out/plain.txt.csv")).lastModified();
        QThread::msleep(20);
        const Finished again = run(QStringList{"--skip-existing"} + args, dir.path());
        EXPECT_EQ(again.status, 0) << again.err.toStdString();
        EXPECT_EQ(read(spectra), whole);
        EXPECT_EQ(read(fas), whole_fas);
        EXPECT_EQ(read("out/plain.txt.csv"), other);
        EXPECT_EQ(QFileInfo(dir.filePath("out/plain.txt.csv")).lastModified(), other_stamp);
    }
    // A whole file is kept as it is, even when its numbers are not this run's.
    QByteArray edited = whole;
    edited.replace("quake.AT2,2.000000e-02,0.000000e+00", "quake.AT2,2.000000e-02,0.000000e+01");
    ASSERT_NE(edited, whole);
    write(spectra, edited);
    ASSERT_EQ(run(QStringList{"--skip-existing"} + args, dir.path()).status, 0);
    EXPECT_EQ(read(spectra), edited);
}

TEST_F(Program, StandardOutputInOrderAndCompleteWhenOneFails) {
    // The first record is long, so the ones after it end first on other threads.
    QByteArray longer = "time,acc\n";
    for (int i = 0; i <= 40000; ++i)
        longer += QByteArray::number(i * 0.005) + "," +
                  QByteArray::number(100 * std::sin(i * 0.1)) + "\n";
    write("long.csv", longer);
    const Finished r =
        run({"--periods", "log:0.05:5:200", "-j3", "long.csv", "bad.AT2", "pair.csv", "quake.AT2"},
            dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bad.AT2:4: NPTS is 3 but 2 values follow\n");
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 1 + 3 * 200 + 1);
    EXPECT_EQ(lines[0], "record,damping,period_s,SD_mm,SV_mm_s,SA_g,PSV_mm_s,PSA_g");
    const char* order[] = {"long.csv,", "pair.csv,", "quake.AT2,"};
    for (int i = 0; i < 3 * 200; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(lines[1 + i].startsWith(order[i / 200]));
        ASSERT_EQ(lines[1 + i].count(','), 7);
    }
    EXPECT_EQ(lines.last(), "");
}

TEST_F(Program, StandardInputAndPerFileTimeSteps) {
    const Finished file = run({"--periods", "0.5,1", "--dt", "0.02", "plain.txt"}, dir.path());
    ASSERT_EQ(file.status, 0);
    // The same record from standard input, named "stdin".
    const Finished piped =
        run({"--periods", "0.5,1", "--dt", "0.02", "-"}, dir.path(), read("plain.txt"));
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err, "");
    EXPECT_EQ(QByteArray(piped.out).replace("stdin,", "plain.txt,"), file.out);
    // RECORD@DT: the time step of that file alone; --dt serves the others.
    write("copy.txt", read("plain.txt"));
    const Finished own =
        run({"--periods", "0.5,1", "--dt", "0.01", "plain.txt@0.02", "copy.txt"}, dir.path());
    const Finished fine = run({"--periods", "0.5,1", "--dt", "0.01", "copy.txt"}, dir.path());
    EXPECT_EQ(own.status, 0);
    EXPECT_EQ(own.out, file.out + fine.out.mid(fine.out.indexOf('\n') + 1));
    // Without any time step, the plain record says how to give one.
    const Finished none = run({"plain.txt"}, dir.path());
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err, "plain.txt: one value per line and no time step: give it with --dt\n");
}

// A record in g is the same record in mm/s² times the g in use: standard gravity unless
// --gravity says otherwise; SA and PSA are in that same g.
TEST_F(Program, RecordsInGAreConvertedWithTheGravityInUse) {
    const double in_g[] = {0.01, 0.02, -0.015, 0.005, -0.01, 0.025, -0.005};
    for (const double g : {9806.65, 9800.0}) {
        SCOPED_TRACE(g);
        QByteArray plain;
        for (double a : in_g) plain += QByteArray::number(a * g, 'g', 17) + "\n";
        write("same.txt", plain);
        QStringList args{"--periods", "0,0.05,0.5", "--damping", "0.02,0.05", "--dt", "0.01"};
        if (g == 9800) args += QStringList{"--gravity", "9800"};
        const Finished at2 = run(args + QStringList{"quake.AT2"}, dir.path());
        const Finished mm = run(args + QStringList{"same.txt"}, dir.path());
        ASSERT_EQ(at2.status, 0);
        ASSERT_EQ(mm.status, 0);
        EXPECT_EQ(QByteArray(mm.out).replace("same.txt,", "quake.AT2,"), at2.out);
        // The ground row: the peak, 0.025 g, whatever g converted it.
        EXPECT_TRUE(at2.out.contains(",2.500000e-02,0.000000e+00,2.500000e-02\n"));
    }
}

TEST_F(Program, RecordFailuresNameTheRecord) {
    struct Case {
        QStringList args;
        QByteArray err;
        int lines;            // of standard output: the header and the rows of good records
        bool prefix = false;  // the rest is the pipeline's or the reader's own wording
    } const cases[] = {
        // Simpson's rule needs the period no shorter than a time step.
        {{"--method", "duhamel", "--periods", "0.005,0.5", "quake.AT2"},
         "quake.AT2: the Duhamel method needs periods of at least the time step, 0.01 s; 0.005 s "
         "is below it\n",
         1},
        // PGA/g beyond the double range with this record's 30 mm/s²: the row is refused,
        // naming record and period.
        {{"--periods", "0,1", "--gravity", "1e-307", "--dt", "0.01", "plain.txt"},
         "plain.txt: T = 0 s: SA = PGA/g lies outside the double range\n",
         1},
        // A picture is no record.
        {{"--dt", "0.01", "picture.AT2"}, "picture.AT2: ", 1, true},
        // Text of no known format, and a format broken at its line; the good record is written.
        {{"--dt", "0.01", "--periods", "1", "words.txt", "plain.txt"},
         "words.txt: not a record in any known format (first line: 'Lat.              41.0')\n",
         2},
        {{"broken.ASC"}, "broken.ASC:4: NDATA is 3 but 2 values follow\n", 1},
    };
    write("picture.AT2", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    write("words.txt", "\nLat.              41.0\nLong.             142.5\n");
    write("broken.ASC", "EVENT_NAME: GREECE\nSAMPLING_INTERVAL_S: 0.01\nUNITS: cm/s^2\n"
                        "NDATA: 3\n1.0\n2.0\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err.toStdString());
        const Finished r = run(c.args, dir.path());
        EXPECT_EQ(r.status, 1);
        if (c.prefix) {
            EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
            EXPECT_EQ(r.err.count('\n'), 1);
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        EXPECT_EQ(r.out.count('\n'), c.lines);  // no row of a failed record
    }
}

// What the folder holds under an output's name before the run, and what the run must do.
TEST_F(Program, OutputsThatMustNotBeWritten) {
    enum class Kind { SymlinkToVictim, DanglingLink, LinkLoop, HardLink, Fifo };
    struct Case {
        const char* name;
        Kind kind;
        bool skip_existing;
        QByteArray err;
    } const cases[] = {
        {"a symlink to a victim", Kind::SymlinkToVictim, false,
         "plain.txt: out/plain.txt.csv: It is a symbolic link\n"},
        {"a dangling link, with --skip-existing", Kind::DanglingLink, true,
         "plain.txt: out/plain.txt.csv: It is a symbolic link\n"},
        {"a link loop", Kind::LinkLoop, false,
         "plain.txt: out/plain.txt.csv: It is a symbolic link\n"},
        {"a hard link", Kind::HardLink, false, ""},
        {"a named pipe", Kind::Fifo, false,
         "plain.txt: out/plain.txt.csv: It is not a regular file\n"},
    };
    const QByteArray victim = "the victim's own words\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("out")).removeRecursively();
        ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
        write("victim.txt", victim);
        const QByteArray target = QFile::encodeName(dir.filePath("out/plain.txt.csv"));
        switch (c.kind) {
            case Kind::SymlinkToVictim:
                ASSERT_EQ(::symlink("../victim.txt", target.constData()), 0);
                break;
            case Kind::DanglingLink:
                ASSERT_EQ(::symlink("../elsewhere.csv", target.constData()), 0);
                break;
            case Kind::LinkLoop:
                ASSERT_EQ(::symlink("plain.txt.csv", target.constData()), 0);
                break;
            case Kind::HardLink:
                ASSERT_EQ(::link(QFile::encodeName(dir.filePath("victim.txt")).constData(),
                                 target.constData()),
                          0);
                break;
            case Kind::Fifo:
                ASSERT_EQ(::mkfifo(target.constData(), 0644), 0);
                break;
        }
        struct stat before {};
        ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("victim.txt")).constData(), &before), 0);
        QStringList args{"--dt", "0.01", "--periods", "1", "-o", "out", "plain.txt"};
        if (c.skip_existing) args.prepend("--skip-existing");
        const Finished r = run(args, dir.path());
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.status, c.err.isEmpty() ? 0 : 1);
        EXPECT_FALSE(QFile::exists(dir.filePath("elsewhere.csv")));  // nothing made elsewhere
        if (c.kind == Kind::HardLink) {
            // Written in place: the same file under both names, the CSV now.
            struct stat after {};
            ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("victim.txt")).constData(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, 2u);
            EXPECT_TRUE(read("victim.txt").startsWith("record,"));
        } else {
            EXPECT_EQ(read("victim.txt"), victim);
            if (c.kind != Kind::Fifo)
                EXPECT_TRUE(QFileInfo(dir.filePath("out/plain.txt.csv")).isSymLink());
        }
    }
}

// A write that fails names the record, the file and the system's reason, and leaves nothing.
TEST_F(Program, AFailedWriteNamesRecordFileAndReason) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // A 1-block file-size limit: the manifest fits, ten rows do not.
    p.start("/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" \"$@\"", VANNOQUE_SPECTRA, "-o", "out",
                        "--periods", "1,1,1,1,1,1,1,1,1,1", "--dt", "0.01", "plain.txt"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(p.readAllStandardError(), "plain.txt: out/plain.txt.csv: File too large\n");
    EXPECT_EQ(files("out"), QStringList{"vannoque-spectra.manifest"});  // no temporary left
}

// A constant record less its baseline of order 0 is zero, so every spectrum row is; the filter's
// refusal that depends on the record (its Nyquist frequency) is that record's failure.
TEST_F(Program, ProcessingBeforeTheSpectrum) {
    write("constant.txt", "100\n100\n100\n100\n100\n100\n");
    const auto largest_psa = [](const QByteArray& out) {
        double largest = 0;
        for (const QByteArray& line : out.split('\n').mid(1))
            if (!line.isEmpty())
                largest = std::max(largest, std::fabs(line.split(',').last().toDouble()));
        return largest;
    };
    const QStringList grid{"--periods", "0,0.05,0.5", "--dt", "0.01"};
    const Finished raw = run(grid + QStringList{"constant.txt"}, dir.path());
    ASSERT_EQ(raw.status, 0) << raw.err.toStdString();
    EXPECT_GT(largest_psa(raw.out), 0.01);
    const Finished flat = run(grid + QStringList{"--baseline", "0", "constant.txt"}, dir.path());
    ASSERT_EQ(flat.status, 0) << flat.err.toStdString();
    EXPECT_EQ(flat.out.count('\n'), 4);  // the header and three periods
    EXPECT_LT(largest_psa(flat.out), 1e-12);

    const Finished filtered =
        run(grid + QStringList{"--filter", "1:20", "constant.txt", "plain.txt"}, dir.path());
    EXPECT_EQ(filtered.status, 0) << filtered.err.toStdString();
    const Finished refused =
        run(grid + QStringList{"--filter", "1:40", "constant.txt", "plain.txt@0.02"}, dir.path());
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "plain.txt: The filter's corner 40 Hz is not below the record's Nyquist frequency "
              "25 Hz (time step 0.02 s)\n");
}

// The manifest says the filter's pads are kept: a folder filtered by an earlier version, which
// cut them off, is not resumed into.
TEST_F(Program, AFolderFilteredWithoutPadsIsNotResumed) {
    const QStringList args{"--skip-existing", "--filter", "1:20", "--periods", "0.5", "--dt",
                           "0.02", "-o", "out", "plain.txt"};
    ASSERT_EQ(run(args, dir.path()).status, 0);
    const QByteArray manifest = read("out/vannoque-spectra.manifest");
    EXPECT_TRUE(manifest.contains("\nfilter=1:20 (pads of 6 s kept)\n"));
    EXPECT_EQ(run(args, dir.path()).status, 0);  // the same options resume
    write("out/vannoque-spectra.manifest",
          QByteArray(manifest).replace("filter=1:20 (pads of 6 s kept)", "filter=1:20"));
    const Finished old = run(args, dir.path());
    EXPECT_EQ(old.status, 2);
    EXPECT_EQ(old.err, QByteArray("vannoque-spectra: --filter: the results in out were made with "
                                  "1:20, this run asks for 1:20 (pads of 6 s kept); run without "
                                  "--skip-existing to replace them, or give another folder\n") +
                           kUsageTail);
}

// One row a record in the order given; a record that fails has none. plain.txt peaks at
// 30 mm/s², 30/9806.65 g.
TEST_F(Program, MeasuresOneRowARecord) {
    const Finished r = run({"--dt", "0.02", "--periods", "0.1", "--measures", "m.csv", "plain.txt",
                            "bad.AT2", "quake.AT2"},
                           dir.path());
    EXPECT_EQ(r.status, 1);
    const QList<QByteArray> lines = read("m.csv").split('\n');
    ASSERT_EQ(lines.size(), 4);  // header, two rows, the empty end
    EXPECT_EQ(lines[0],
              "record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,CAV_m_s,SI_mm,ASI_g_s,Tp_s,"
              "Tm_s");
    EXPECT_TRUE(lines[1].startsWith("plain.txt,3.059149e-03,")) << lines[1].toStdString();
    EXPECT_EQ(lines[1].count(','), 11);
    EXPECT_TRUE(lines[2].startsWith("quake.AT2,")) << lines[2].toStdString();
    EXPECT_EQ(lines[3], "");

    // SI at another damping ratio is named for it; the other columns keep their names.
    const Finished at20 = run({"--dt", "0.02", "--periods", "0.1", "--measures", "m20.csv",
                               "--si-damping", "0.2", "plain.txt"},
                              dir.path());
    EXPECT_EQ(at20.status, 0) << at20.err.toStdString();
    EXPECT_TRUE(read("m20.csv").startsWith(
        "record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,CAV_m_s,SI20_mm,ASI_g_s,Tp_s,"
        "Tm_s\n"));
}

// A resumed batch keeps every record's row: the rows of the records it skips come from the
// earlier file (or are computed again when that run left none), in the order given, and the
// rows of records not in this run stay after them.
TEST_F(Program, MeasuresKeptWhenABatchResumes) {
    const QStringList options{"--dt", "0.02", "--periods", "0.1", "-o", "out", "--measures",
                              "m.csv"};
    const QStringList three{"quake.AT2", "pair.csv", "plain.txt"};
    ASSERT_EQ(run(options + three, dir.path()).status, 0);
    const QList<QByteArray> rows = read("m.csv").split('\n');
    ASSERT_EQ(rows.size(), 5);  // header, three rows, the end
    const QByteArray whole = read("m.csv");
    const auto resume = [&](const QStringList& records) {
        const Finished r = run(QStringList{"--skip-existing"} + options + records, dir.path());
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, "");
    };

    // Nothing left to run: every row is the earlier one.
    resume(three);
    EXPECT_EQ(read("m.csv"), whole);
    // An interrupted run leaves no measures file: the rows of the records it had finished are
    // computed again, the same to the digit.
    ASSERT_TRUE(QFile::remove(dir.filePath("m.csv")));
    ASSERT_TRUE(QFile::remove(dir.filePath("out/pair.csv.csv")));
    resume(three);
    EXPECT_EQ(read("m.csv"), whole);
    // A run of one record keeps the others' rows after its own.
    resume({"plain.txt"});
    EXPECT_EQ(read("m.csv"), rows[0] + '\n' + rows[3] + '\n' + rows[1] + '\n' + rows[2] + '\n');

    // A file this program did not write is refused, and left as it was.
    write("m.csv", "not measures\n");
    const Finished refused = run(QStringList{"--skip-existing"} + options + three, dir.path());
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err,
              QByteArray("vannoque-spectra: --measures: m.csv holds no measures of this program "
                         "(its first line is not the columns' header); run without "
                         "--skip-existing to replace it, or give another file\n") +
                  kUsageTail);
    EXPECT_EQ(read("m.csv"), "not measures\n");
}

// No inf or nan reaches a file: each quantity beyond the double range is refused, naming the
// record (or the target) and the quantity.
TEST_F(Program, NonFiniteResultsAreRefused) {
    write("wide.txt", "0.1 1e-200\n1 1e200\n");
    QByteArray tiny, huge, big1, big2;
    for (int i = 0; i < 200; ++i) {
        const double s = std::sin(0.3 * i);
        tiny += "1e-320\n";
        huge += QByteArray::number(1e200 * s, 'g', 17) + '\n';
        big1 += QByteArray::number(1e300 * s, 'g', 17) + '\n';
        big2 += QByteArray::number(1e300 * std::cos(0.3 * i) * (i > 0), 'g', 17) + '\n';
    }
    write("tiny.txt", tiny);  // g: 1e-320 g at every sample
    write("huge.txt", huge);  // mm/s²
    write("big1.txt", big1);  // g
    write("big2.txt", big2);
    struct Case {
        const char* name;
        QStringList args;
        int status;
        QByteArray err;
        bool prefix = false;  // the rest names the number
        // Records warned of first, their PGA beyond 10 g or below 1e-6 g.
        QStringList warned = {};
    } const cases[] = {
        {"a target between 1e-200 and 1e200 g",
         {"--periods", "0.5", "--target", "@wide.txt"},
         2,
         QByteArray("vannoque-spectra: --target '@wide.txt': wide.txt: Sa at T = 0.5 s is inf, "
                    "not a finite number: the spectrum's values lie beyond the double range\n") +
             kUsageTail},
        {"ec8 with ag 1e308",
         {"--periods", "0.5", "--target", "ec8:type=1,ground=B,ag=1e308"},
         2,
         QByteArray("vannoque-spectra: --target 'ec8:type=1,ground=B,ag=1e308': ec8: Sa at T = "
                    "0.5 s is inf, not a finite number: the spectrum's values lie beyond the "
                    "double range\n") +
             kUsageTail},
        {"a suite with a 1e-320 g record",
         {"--units", "g", "--dt", "0.01", "--periods", "0.1,0.5,1", "--target",
          "asce7:sds=1,sd1=0.6,tl=8", "--scale", "0.1:1", "-o", "out", "tiny.txt"},
         1,
         "suite: tiny.txt: the scale factor e^",
         true,
         {"tiny.txt"}},
        {"measures of 1e200 mm/s²",
         {"--dt", "0.01", "--periods", "0.5", "--measures", "m.csv", "huge.txt"},
         1,
         "huge.txt: The measure arias_m_s (Arias intensity) is inf, not a finite number: the "
         "record's values lie beyond the double range\n",
         false,
         {"huge.txt"}},
        // GM of two 1e300 g components, √(PSA₀·PSA₉₀), is formed from the roots: no refusal.
        {"RotD of two 1e300 g records",
         {"--rotd", "--units", "g", "--dt", "0.01", "--periods", "0,0.5", "big1.txt", "big2.txt"},
         0,
         "",
         false,
         {"big1.txt", "big2.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(dir.filePath("out")).removeRecursively();
        QFile::remove(dir.filePath("m.csv"));
        Finished r = run(c.args, dir.path());
        EXPECT_EQ(r.status, c.status);
        // The warnings, each a line of its own, apart from the failures.
        QStringList warned;
        QByteArray rest;
        for (const QByteArray& line : r.err.split('\n')) {
            if (const qsizetype at = line.indexOf(": warning: PGA "); at > 0)
                warned << QString::fromUtf8(line.left(at));
            else if (!line.isEmpty())
                rest += line + '\n';
        }
        EXPECT_EQ(warned, c.warned);
        r.err = rest;
        if (c.prefix) {
            EXPECT_TRUE(r.err.startsWith(c.err)) << r.err.toStdString();
            EXPECT_TRUE(r.err.endsWith(" lies beyond the double range (the record's PSA is that "
                                       "far from the target)\n"))
                << r.err.toStdString();
        } else {
            EXPECT_EQ(r.err, c.err);
        }
        QByteArray everything = r.out;
        for (const auto& [path, bytes] : snapshot(dir.path())) everything += bytes;
        EXPECT_FALSE(everything.contains("inf"));
        EXPECT_FALSE(everything.contains("nan"));
        // The suite's files are not written; the measures file has no row of the record.
        EXPECT_FALSE(QFile::exists(dir.filePath("out/suite.csv")));
        if (c.args.contains("--measures"))
            EXPECT_EQ(read("m.csv"), "record,PGA_g,PGV_mm_s,PGD_mm,arias_m_s,D5_75_s,D5_95_s,"
                                     "CAV_m_s,SI_mm,ASI_g_s,Tp_s,Tm_s\n");
        if (c.args.contains("--rotd")) {  // GM of the ground row, √(PGA₁·PGA₂)
            double peak1 = 0, peak2 = 0;
            for (int i = 0; i < 200; ++i) {
                peak1 = std::max(peak1, std::fabs(std::sin(0.3 * i)));
                if (i > 0) peak2 = std::max(peak2, std::fabs(std::cos(0.3 * i)));
            }
            const QList<QByteArray> ground = r.out.split('\n')[1].split(',');
            ASSERT_EQ(ground.size(), 8);
            const double gm = 1e300 * std::sqrt(peak1 * peak2);
            EXPECT_NEAR(ground[6].toDouble(), gm, 1e-6 * gm);
        }
    }
}

// -0 is 0: "--damping -0" runs at 0 and writes it so.
TEST_F(Program, DampingMinusZeroIsZero) {
    const Finished r =
        run({"--damping", "-0", "--periods", "0.1", "--dt", "0.02", "-o", "out", "plain.txt"},
            dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(read("out/plain.txt.csv").split('\n')[1].startsWith("plain.txt,0.000000e+00,"));
    EXPECT_FALSE(read("out/plain.txt.csv").contains("-0.000000e+00"));
    EXPECT_TRUE(read("out/vannoque-spectra.manifest").contains("\ndamping=0\n"));
}

// plain.txt (0, 15, −30, 12 at dt 0.02 s) worked by hand: X_1 = 30 − 3i and X_2 = −57, so the
// amplitudes |X|·dt at 12.5 and 25 Hz are √909·0.02 and 1.14 mm/s.
TEST_F(Program, FourierSpectrumAFileARecord) {
    const Finished in_dir = run(
        {"--dt", "0.02", "--periods", "0.1", "--fourier", "-o", "out", "plain.txt"}, dir.path());
    ASSERT_EQ(in_dir.status, 0) << in_dir.err.toStdString();
    // The default smoothed frequencies, 0.1 … 50 Hz, that lie within 12.5 … 25 Hz: 22 of them.
    const QList<QByteArray> lines = read("out/plain.txt.fas.csv").split('\n');
    ASSERT_EQ(lines.size(), 1 + 2 + 22 + 1);
    EXPECT_EQ(lines[0], "series,frequency_hz,amplitude_mm_s");
    EXPECT_EQ(lines[1], "FAS,1.250000e+01,6.029925e-01");
    EXPECT_EQ(lines[2], "FAS,2.500000e+01,1.140000e+00");
    EXPECT_TRUE(lines[3].startsWith("FAS_smoothed,1.2")) << lines[3].toStdString();

    // At chosen frequencies: 12.5 and 25 Hz lie b·log10(2) = 12.04 apart, inside the cut 4π, so
    // each weighs the other by w = (sin 12.04/12.04)⁴ = 3.01e-6: 12.5 Hz gives
    // (0.6029925 + w·1.14)/(1 + w) = 0.60299415 and 25 Hz (1.14 + w·0.6029925)/(1 + w) = 1.1399984.
    const Finished chosen = run({"--dt", "0.02", "--periods", "0.1", "--fourier",
                                 "--fourier-frequencies", "1,12.5,25,30", "-o", "out", "plain.txt"},
                                dir.path());
    ASSERT_EQ(chosen.status, 0) << chosen.err.toStdString();
    EXPECT_EQ(read("out/plain.txt.fas.csv"),
              "series,frequency_hz,amplitude_mm_s\n"
              "FAS,1.250000e+01,6.029925e-01\n"
              "FAS,2.500000e+01,1.140000e+00\n"
              "FAS_smoothed,1.250000e+01,6.029942e-01\n"
              "FAS_smoothed,2.500000e+01,1.139998e+00\n");

    const Finished here = run({"--periods", "0.1", "--fourier", "quake.AT2"}, dir.path());
    ASSERT_EQ(here.status, 0) << here.err.toStdString();
    EXPECT_TRUE(read("quake.AT2.fas.csv").startsWith("series,frequency_hz,amplitude_mm_s\nFAS,"));
}

TEST_F(Program, UsageErrorsBeforeAnythingRuns) {
    for (const char* folder : {"io", "a", "b", "s", "out"})
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    write("io/q", "0\n1\n");
    write("io/q.csv", "0\n2\n");
    for (const char* folder : {"run", "mean"}) ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
    for (const char* name :
         {"run/vannoque-spectra.manifest", "run/suite.csv", "mean/suite-mean.csv"})
        write(name, "0\n3\n");
    const QStringList suite{
        "--dt", "0.01", "--periods", "0.1,1", "--target", "ec8:type=1,ground=B,ag=0.25", "-o"};
    write("a/q.AT2", read("quake.AT2"));
    write("b/q.AT2", read("quake.AT2"));
    write("X", "0\n1\n");
    write("X.fas", "0\n3\n");
    write("s/suite", "0\n4\n");
    write("s/suite-mean", "0\n5\n");
    write("q.fas.csv", "0\n6\n");
    write("out/suite.csv", "period_s,Sa_g\n0.1,0.5\n1,0.4\n");
    write("typo.txt", "0.1 O.5\n1 0.4\n");
    const QString asce7 = "asce7:sds=1,sd1=0.6,tl=8";
    struct Case {
        QStringList args;
        QByteArray message;
        bool prefix = false;  // the rest is the pipeline's own wording
    } const cases[] = {
        // An output that is one of the inputs.
        {{"--dt", "0.01", "-o", "io", "io/q", "io/q.csv"},
         "-o io: io/q.csv would replace the record io/q.csv",
         "io/q.csv"},
        {{"--dt", "0.01", "--plot", "q.png", "io/q", "q.png"},
         "--plot: q.png would replace the record q.png"},
        {{"--dt", "0.01", "--measures", "io/q.csv", "io/q", "io/q.csv"},
         "--measures: io/q.csv would replace the record io/q.csv"},
        {{"--dt", "0.01", "--fourier", "io/q", "q.fas.csv"},
         "--fourier: q.fas.csv would replace the record q.fas.csv"},
        {{"--periods", "0.1,1", "--target", "@out/suite.csv", "-o", "out", "--dt", "0.01",
          "io/q"},
         "-o out: out/suite.csv would replace the target file out/suite.csv"},
        // Two outputs of one name.
        {{"-o", "out", "a/q.AT2", "b/q.AT2"},
         "-o out: out/q.AT2.csv would be written twice, with the spectra of a/q.AT2 and with the "
         "spectra of b/q.AT2"},
        {{"-o", "./out/", "a/q.AT2", "b/q.AT2"},
         "-o ./out/: ./out/q.AT2.csv would be written twice, with the spectra of a/q.AT2 and "
         "with the spectra of b/q.AT2"},
        {{"a/q.AT2", "b/q.AT2"}, "b/q.AT2: its rows would carry the name q.AT2 of a/q.AT2 too"},
        {{"--dt", "0.01", "--fourier", "-o", "out", "X", "X.fas"},
         "--fourier: out/X.fas.csv would be written twice, with the spectra of X.fas and with "
         "the Fourier spectrum of X"},
        {{"--dt", "0.01", "--periods", "0.1,1", "--target", asce7, "-o", "out", "s/suite"},
         "-o out: out/suite.csv would be written twice, with the spectra of s/suite and with "
         "the suite's factors (--target)"},
        {{"--dt", "0.01", "--periods", "0.1,1", "--target", asce7, "-o", "out", "s/suite-mean"},
         "-o out: out/suite-mean.csv would be written twice, with the spectra of s/suite-mean "
         "and with the suite's mean (--target)"},
        {{"--dt", "0.01", "-o", "out", "--measures", "./out//q.csv", "io/q"},
         "--measures: ./out//q.csv would be written twice, with the spectra of io/q and with the "
         "measures (--measures)"},
        {{"--dt", "0.01", "--measures", "m.png", "--plot", "m.png", "io/q"},
         "--plot: m.png would be written twice, with the measures (--measures) and with the "
         "plot (--plot)"},
        {{"--rotd", "--dt", "0.01", "-o", "out", "a/q.AT2", "X", "b/q.AT2", "X"},
         "-o out: out/q.AT2+X.rotd.csv would be written twice, with the RotD spectra of "
         "a/q.AT2+X and with the RotD spectra of b/q.AT2+X"},
        // Values no record could be run with.
        {{"-o", "", "quake.AT2"}, "-o: the folder name is empty"},
        {{"--periods", "1:2", "quake.AT2"}, "--periods '1:2': ", true},
        {{"--periods", "0.1,1e300", "quake.AT2"},
         "--periods '0.1,1e300': the period 1e+300 s is too long: its stiffness (2π/T)² rounds "
         "to 0"},
        {{"--periods", "1e-160,1", "quake.AT2"},
         "--periods '1e-160,1': the period 1e-160 s is too short: its stiffness (2π/T)² lies "
         "beyond the double range"},
        // A first data row with a typo is no header.
        {{"--periods", "0.5", "--target", "@typo.txt"},
         "--target '@typo.txt': typo.txt:1: 'O.5' is not a number"},
    };
    write("q.png", "not a picture\n");
    const auto before = snapshot(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const Finished r = run(c.args, dir.path());
        EXPECT_EQ(r.status, 2);
        if (c.prefix)
            EXPECT_TRUE(r.err.startsWith("vannoque-spectra: " + c.message)) << r.err.toStdString();
        else
            EXPECT_EQ(r.err, "vannoque-spectra: " + c.message + "\n" + kUsageTail);
        EXPECT_TRUE(r.err.endsWith(kUsageTail));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(snapshot(dir.path()), before);  // nothing written, no input touched
    }

    const Finished help = run({"--help"}, dir.path());
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: vannoque-spectra [OPTION]... RECORD..."));
    const Finished version = run({"--version"}, dir.path());
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.startsWith("vannoque-spectra (Vannoque) "));
}

// On a terminal (here the pseudo-terminal of script(1)) a run ends with one summary line; the
// other tests, whose standard error is a pipe, see none.
TEST_F(Program, ASummaryLineOnATerminal) {
    QProcess p;
    p.setWorkingDirectory(dir.path());
    const QString command = QStringLiteral(
                                "'%1' --periods 1 --dt 0.01 -o out plain.txt bad.AT2 "
                                "quake.AT2")
                                .arg(VANNOQUE_SPECTRA);
    p.start("script", {"-qec", command, "/dev/null"});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
    const QByteArray seen = p.readAllStandardOutput();
    EXPECT_TRUE(seen.contains("bad.AT2:4: NPTS is 3 but 2 values follow\r\n"))
        << seen.toStdString();
    EXPECT_TRUE(seen.endsWith("3 records: 2 written to out, 1 failed\r\n")) << seen.toStdString();
}

TEST_F(Program, JobsBeyondTheCapRun) {
    const Finished r =
        run({"--jobs", "9999", "--periods", "1", "quake.AT2", "pair.csv"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.count('\n'), 3);
}

// SIGTERM ends a batch as SIGINT does, even one waiting for standard input.
TEST_F(Program, SigtermWhileWaitingEndsWith130) {
    for (int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(VANNOQUE_SPECTRA, {"--dt", "0.01", "-"});
        ASSERT_TRUE(p.waitForStarted());
        QThread::msleep(300);  // past the start, into the read
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_EQ(p.readAllStandardError(),
                  "vannoque-spectra: interrupted; the files written so far are complete\n");
    }
}

TEST_F(Program, PlotOfRecordsRunAndSkipped) {
    const QStringList grid{"--periods", "log:0.05:2:20"};
    Finished r = run(grid + QStringList{"-o", "out", "quake.AT2", "pair.csv"}, dir.path());
    ASSERT_EQ(r.status, 0);
    // Every record skipped: drawn from its CSV.
    r = run(grid + QStringList{"--skip-existing", "-o", "out", "--plot", "all.png", "quake.AT2",
                               "pair.csv"},
            dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const QImage skipped(dir.filePath("all.png"));
    ASSERT_FALSE(skipped.isNull());
    // The same picture as when both are computed.
    r = run(grid + QStringList{"--plot", "fresh.png", "quake.AT2", "pair.csv"}, dir.path());
    EXPECT_EQ(r.status, 0);
    const QImage fresh(dir.filePath("fresh.png"));
    ASSERT_EQ(fresh.size(), skipped.size());
    int differ = 0;  // the CSV's seven digits may move an antialiased edge, no more
    for (int y = 0; y < fresh.height(); ++y)
        for (int x = 0; x < fresh.width(); ++x) differ += fresh.pixel(x, y) != skipped.pixel(x, y);
    EXPECT_LT(differ, fresh.width() * fresh.height() / 1000);
    // Nothing to draw is a failure, not an empty picture.
    r = run(grid + QStringList{"--plot", "none.png", "bad.AT2"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "bad.AT2:4: NPTS is 3 but 2 values follow\nnone.png: no record to plot\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("none.png")));
}

// With --fourier the picture holds a second panel under the PSA: the Fourier spectra the run
// wrote, against frequency, the same as drawn from their files; resumed, it is drawn again from
// them.
TEST_F(Program, PlotWithFourierAddsTheFourierSpectra) {
    using namespace vannoque;
    const QStringList args{"--periods", "log:0.05:2:20", "--fourier", "-o", "out",
                           "quake.AT2", "pair.csv"};
    Finished r = run(args + QStringList{"--plot", "fas.png"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage fresh(dir.filePath("fas.png"));
    ASSERT_EQ(fresh.size(), QSize(kPlotSize.width(), 2 * kPlotSize.height()));
    std::vector<FourierCurve> curves;
    for (const QString name : {"quake.AT2", "pair.csv"}) {
        const spectra::FourierRows rows = spectra::read_fourier_rows(dir.filePath("out/" + name + ".fas.csv"));
        ASSERT_FALSE(rows.smoothed.frequency.empty());
        curves.push_back({name, rows.spectrum.frequency, rows.spectrum.amplitude,
                          rows.smoothed.frequency, rows.smoothed.amplitude, int(curves.size())});
    }
    const auto differ = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const QImage lower = fresh.copy(QRect(QPoint(0, kPlotSize.height()), kPlotSize));
    const QImage from_files = render_spectrum_plot(fourier_plot(curves), kPlotSize);
    // The files' seven digits may move an antialiased edge, no more.
    EXPECT_LT(differ(lower, from_files), kPlotSize.width() * kPlotSize.height() / 1000);

    r = run(QStringList{"--skip-existing", "--plot", "again.png"} + args, dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage again(dir.filePath("again.png"));
    ASSERT_EQ(again.size(), fresh.size());
    EXPECT_LT(differ(again, fresh), fresh.width() * fresh.height() / 1000);
}

// ---- RotD of pairs of components ------------------------------------------------------------

QByteArray plain_lines(const std::vector<double>& values) {
    QByteArray text;
    for (double v : values) text += QByteArray::number(v, 'g', 17) + '\n';
    return text;
}

// PSA (g) of a constant ground acceleration a0 (mm/s²) from rest, at the samples k·dt: the
// closed form u(t) = −(a0/ω²)·(1 − e^(−ξωt)·(cos ωd·t + ξ/√(1−ξ²)·sin ωd·t)), so that
// PSA = ω²·max|u|/g = (a0/g)·max|1 − …|. ω = c/T with the programs' c.
double constant_psa(double a0, double T, double xi, double dt, int samples) {
    const long double c = 6.28318530717958L, w = c / T, s = std::sqrt(1 - (long double)xi * xi);
    long double peak = 0;
    for (int k = 0; k < samples; ++k) {
        const long double t = k * (long double)dt;
        peak =
            std::max(peak, std::fabs(1 - std::exp(-xi * w * t) *
                                             (std::cos(w * s * t) + xi / s * std::sin(w * s * t))));
    }
    return double(a0 * peak / 9806.65L);
}

TEST_F(Program, RotdOfPairsAgainstTheClosedForm) {
    // A constant 1000 mm/s² with a component of zeros (shorter: padded), and the same motion
    // turned by 30°: a·cos 30°, a·sin 30°.
    constexpr int kSamples = 400;
    constexpr double kA = 1000, kDt = 0.01;
    const double phi = 30 * std::acos(-1.0L) / 180;
    write("c.txt", plain_lines(std::vector<double>(kSamples, kA)));
    write("z.txt", plain_lines(std::vector<double>(10, 0.0)));
    write("r1.txt", plain_lines(std::vector<double>(kSamples, kA * std::cos(phi))));
    write("r2.txt", plain_lines(std::vector<double>(kSamples, kA * std::sin(phi))));
    const Finished r = run({"--rotd", "--periods", "0.2,0.5,1", "--damping", "0.02,0.05", "--dt",
                            "0.01", "c.txt", "z.txt", "r1.txt", "r2.txt"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    const QList<QByteArray> lines = r.out.split('\n');
    ASSERT_EQ(lines.size(), 1 + 2 * 6 + 1);  // header, 2 pairs × 2 dampings × 3 periods, break
    EXPECT_EQ(lines[0], "pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,RotD100_angle_deg");
    const double cos45 = std::sqrt(0.5L);  // the median of |cos θ| over θ = 0° … 179°
    for (int i = 1; i <= 12; ++i) {
        SCOPED_TRACE(lines[i].toStdString());
        const QList<QByteArray> f = lines[i].split(',');
        ASSERT_EQ(f.size(), 8);
        const bool turned = i > 6;
        EXPECT_EQ(f[0], turned ? "r1.txt+r2.txt" : "c.txt+z.txt");  // in the order given
        const double xi = f[1].toDouble(), T = f[2].toDouble();
        EXPECT_EQ(xi, i % 6 >= 1 && i % 6 <= 3 ? 0.02 : 0.05);
        const double psa = constant_psa(kA, T, xi, kDt, kSamples);
        const double rotd00 = f[3].toDouble(), rotd50 = f[4].toDouble(), rotd100 = f[5].toDouble(),
                     gm = f[6].toDouble();
        EXPECT_NEAR(rotd100, psa, 1e-6 * psa);  // 7 digits printed
        EXPECT_NEAR(rotd50, psa * cos45, 1e-6 * psa);
        if (turned) {
            EXPECT_LT(rotd00, 1e-12 * psa);  // across the motion: round-off only
            EXPECT_NEAR(gm, psa * std::sqrt(std::cos(phi) * std::sin(phi)), 1e-6 * psa);
            EXPECT_EQ(f[7], "30");
        } else {
            EXPECT_EQ(f[3], "0.000000e+00");
            EXPECT_EQ(f[6], "0.000000e+00");
            EXPECT_EQ(f[7], "0");
        }
    }

    // Processing comes first, on each component alone: the constant less its mean is 0, in
    // either place of the pair.
    const Finished processed = run({"--rotd", "--baseline", "0", "--periods", "0,0.5", "--dt",
                                    "0.01", "c.txt", "z.txt", "z.txt", "c.txt"},
                                   dir.path());
    ASSERT_EQ(processed.status, 0) << processed.err.toStdString();
    const QByteArray zeros = ",0.000000e+00,0.000000e+00,0.000000e+00,0.000000e+00,0\n";
    QByteArray want = "pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,RotD100_angle_deg\n";
    for (const char* pair : {"c.txt+z.txt", "z.txt+c.txt"})
        for (const char* period : {"0.000000e+00", "5.000000e-01"})
            want += QByteArray(pair) + ",5.000000e-02," + period + zeros;
    EXPECT_EQ(processed.out, want);
}

TEST_F(Program, RotdPairsRefusedOrLeftOut) {
    write("a.txt", "1\n2\n");
    write("b.txt", "3\n4\n");
    struct Case {
        QStringList args;
        int status;
        QByteArray err;
    } const cases[] = {
        {{"--rotd", "a.txt@0.01", "b.txt@0.02"},
         1,
         "a.txt has the time step 0.01 s but b.txt has 0.02 s; the two components of a pair "
         "need the same time step\n"},
        {{"--rotd", "a.txt@0.01", "b.txt@0.01", "quake.AT2"},
         2,
         QByteArray("vannoque-spectra: --rotd: 3 records given; the components go in pairs "
                    "(first, second, first, second …), so their count must be even\n") +
             kUsageTail},
        // The first pair's file would be the third record.
        {{"--rotd", "--dt", "0.01", "-o", ".", "a.txt", "b.txt", "a.txt+b.txt.rotd.csv", "a.txt"},
         2,
         QByteArray("vannoque-spectra: -o .: ./a.txt+b.txt.rotd.csv would replace the record "
                    "a.txt+b.txt.rotd.csv\n") +
             kUsageTail},
        {{"--rotd", "a.txt@0.01", "bad.AT2"}, 1, "bad.AT2:4: NPTS is 3 but 2 values follow\n"},
    };
    write("a.txt+b.txt.rotd.csv", "5\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err.toStdString());
        const Finished r = run(c.args, dir.path());
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, c.status == 2 ? ""
                                       : "pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,"
                                         "GM_g,RotD100_angle_deg\n");
    }
    EXPECT_EQ(read("a.txt+b.txt.rotd.csv"), "5\n");
}

TEST_F(Program, RotdPairsByNameIntoAFolder) {
    const QByteArray at2 = read("quake.AT2");
    write("X_000.AT2", at2);
    write("X_090.AT2", QByteArray(at2).replace("  .1000000E-01", " -.9000000E-01"));
    write("Y_NS.AT2", at2);
    const QStringList args{"--rotd-pairs", "auto",      "--periods", "0,0.1,1",  "-o",
                           "out",          "X_090.AT2", "Y_NS.AT2",  "X_000.AT2"};
    const Finished first = run(args + QStringList{"--plot", "rotd.png"}, dir.path());
    EXPECT_EQ(first.status, 1);  // one record left out
    EXPECT_EQ(first.err, "pairs made: X_000.AT2+X_090.AT2\n"
                         "Y_NS.AT2: no other record pairs with it by a component mark; left out\n");
    EXPECT_EQ(first.out, "");
    EXPECT_EQ(files("out"),
              (QStringList{"vannoque-spectra.manifest", "X_000.AT2+X_090.AT2.rotd.csv"}));
    const QList<QByteArray> lines = read("out/X_000.AT2+X_090.AT2.rotd.csv").split('\n');
    ASSERT_EQ(lines.size(), 1 + 3 + 1);
    EXPECT_EQ(lines[0], "pair,damping,period_s,RotD00_g,RotD50_g,RotD100_g,GM_g,RotD100_angle_deg");
    // The ground row: the first samples, (0.01 g, −0.09 g), outweigh all others (at most
    // 0.025·√2 g) and point along atan2(0.09, −0.01) = 96.34°, so RotD100 is at 96°:
    // |0.01·cos 96° − 0.09·sin 96°| (97° gives less).
    const QList<QByteArray> ground = lines[1].split(',');
    ASSERT_EQ(ground.size(), 8);
    EXPECT_EQ(ground[0], "X_000.AT2+X_090.AT2");
    const double at96 =
        std::fabs(0.01 * std::cos(96 * M_PI / 180) - 0.09 * std::sin(96 * M_PI / 180));
    EXPECT_NEAR(ground[5].toDouble(), at96, 1e-6 * at96);
    EXPECT_EQ(ground[7], "96");
    EXPECT_TRUE(read("out/vannoque-spectra.manifest").contains("\nrotd=pairs\n"));
    const QImage plot(dir.filePath("rotd.png"));
    EXPECT_FALSE(plot.isNull());

    // Again with --skip-existing: nothing rewritten; a run of records' spectra there is refused.
    const QDateTime written =
        QFileInfo(dir.filePath("out/X_000.AT2+X_090.AT2.rotd.csv")).lastModified();
    QThread::msleep(20);
    const Finished again = run(QStringList{"--skip-existing"} + args, dir.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(QFileInfo(dir.filePath("out/X_000.AT2+X_090.AT2.rotd.csv")).lastModified(), written);
    const Finished records =
        run({"--skip-existing", "--periods", "0,0.1,1", "-o", "out", "X_000.AT2"}, dir.path());
    EXPECT_EQ(records.status, 2);
    EXPECT_TRUE(records.err.startsWith(
        "vannoque-spectra: --rotd: the results in out were made with pairs, this run asks for no;"))
        << records.err.toStdString();
}

// A record whose PGA no record in its unit has is warned of, with the --units that fixes it; the
// run goes on and succeeds.
TEST_F(Program, AnImplausiblePgaIsWarnedOf) {
    write("in_g.txt", "0\n0.004\n-0.002\n");  // 0.004 mm/s² is 4.08e-7 g
    const Finished r = run({"--periods", "1", "--dt", "0.01", "in_g.txt", "plain.txt"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err,
              "in_g.txt: warning: PGA 4.08e-07 g is implausibly small for a record in mm/s2 "
              "(assumed); if the file holds g, give --units g\n");
    EXPECT_EQ(r.out.count('\n'), 3);  // the header and both records' rows
}

// --rotd-pairs auto pairs by the files' own station, start time and directions before any mark:
// three K-NET files named without one give a pair (N-S first) and a vertical component, named on
// standard error and left out without failing the run.
TEST_F(Program, RotdPairsByTheRecordsOwnData) {
    const auto knet = [](const char* direction) {
        return QByteArray("Origin Time       2018/01/24 19:51:00\n"
                          "Lat.              41.0\n"
                          "Long.             142.5\n"
                          "Depth. (km)       30\n"
                          "Mag.              6.2\n"
                          "Station Code      AOM001\n"
                          "Station Lat.      41.5267\n"
                          "Station Long.     140.9244\n"
                          "Station Height(m) 39\n"
                          "Record Time       2018/01/24 19:51:43\n"
                          "Sampling Freq(Hz) 100Hz\n"
                          "Duration Time(s)  0.04\n"
                          "Dir.              ") +
               direction +
               "\nScale Factor      3920(gal)/3920000\n"
               "Max. Acc. (gal)   0.002\n"
               "Last Correction   2018/01/24 19:51:43\n"
               "Memo.             \n"
               "     100      102       98      100\n";
    };
    write("one", knet("E-W"));
    write("two", knet("U-D"));
    write("three", knet("N-S"));
    const Finished r = run({"--rotd-pairs", "auto", "--periods", "1", "one", "two", "three"},
                           dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "pairs made: three+one\ntwo: a vertical component; left out of the pairs\n");
    EXPECT_TRUE(r.out.contains("\nthree+one,")) << r.out.toStdString();
}

}  // namespace
