#include <sys/resource.h>

#include <QProcess>
#include <cmath>
#include <csignal>

#include "fake_form.h"

namespace vannoque::testing {
namespace {

using Export = FormTest;

// A record of zeros: every displacement is 0, written as 0.00000E+000, at times i·dt.
TEST_F(Export, TimeHistoryOfARecordOfZeros) {
    setRecord(std::vector<double>(7, 0.0));
    type("Edit5", "6");
    EXPECT_EQ(run(time_history_command), "Floating point division by zero.");  // the flat record chart
    save->answers.push_back(path("th.csv"));
    EXPECT_EQ(run(export_time_history_command), "");
    EXPECT_EQ(readFile(path("th.csv")),
              "0.000,0.00000E+000\r\n0.040,0.00000E+000\r\n0.080,0.00000E+000\r\n"
              "0.120,0.00000E+000\r\n");

    // The fields at the moment of the click count, not those of the computation.
    type("Edit3", "0.01");
    type("Edit5", "5");
    save->answers.push_back(path("th.csv"));
    EXPECT_EQ(run(export_time_history_command), "");
    EXPECT_EQ(readFile(path("th.csv")),
              "0.000,0.00000E+000\r\n0.020,0.00000E+000\r\n0.040,0.00000E+000\r\n");
}

// Unit mass, T = 0.4 s, undamped, constant 980 mm/s² from rest, exact method, dt = 0.1: at
// t = 0.2 (= T/2) the displacement is −2·a0/ω² = −1960/246.74011… = −7.9435808 mm.
TEST_F(Export, TimeHistoryOfAConstantRecordIsTheExactResponse) {
    setRecord({980, 980, 980, 0});
    selectMethod(1);
    type("Edit1", "246.74011002723395");
    type("Edit15", "1");
    type("Edit3", "0.1");
    type("Edit4", "0");
    type("Edit5", "2");
    // Rows 0 … 2 of the record chart are flat; the table is complete all the same.
    ASSERT_EQ(run(time_history_command), "Floating point division by zero.");
    save->answers.push_back(path("th.csv"));
    EXPECT_EQ(run(export_time_history_command), "");
    EXPECT_EQ(readFile(path("th.csv")), "0.000,0.00000E+000\r\n0.200,-7.94358E+000\r\n");

    form->separator = ",";
    type("Edit3", "0,1");
    save->answers.push_back(path("comma.csv"));
    EXPECT_EQ(run(export_time_history_command), "");
    EXPECT_EQ(readFile(path("comma.csv")), "0,000;0,00000E+000\r\n0,200;-7,94358E+000\r\n");
}

TEST_F(Export, StepCountsAndWhatTheTableHolds) {
    setRecord({0, 100, -50, 30, 10});
    type("Edit5", "4");
    ASSERT_EQ(run(time_history_command), "");
    struct Case {
        const char* nstep;
        int lines;
    } const cases[] = {{"0", 1}, {"1", 1}, {"2", 2}, {"3", 2}, {"4", 3}, {"-1", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nstep);
        type("Edit5", c.nstep);
        save->answers.push_back(path("th.csv"));
        EXPECT_EQ(run(export_time_history_command), "");
        EXPECT_EQ(readFile(path("th.csv")).count("\r\n"), c.lines);
    }
    // More steps than the last run computed, by one or more: refused before the dialog.
    const int shown = save->shown;
    type("Edit5", "5");
    EXPECT_EQ(run(export_time_history_command), "No time history has been computed for 5 steps.");
    type("Edit5", "6");
    EXPECT_EQ(run(export_time_history_command), "No time history has been computed for 6 steps.");
    EXPECT_EQ(save->shown, shown);
    type("Edit5", "abc");
    EXPECT_EQ(run(export_time_history_command), "'abc' is not a valid integer value.");
    EXPECT_EQ(save->shown, shown);
}

TEST_F(Export, NothingComputedYet) {
    EXPECT_EQ(run(export_time_history_command), "No time history has been computed for 2000 steps.");
    save->answers.push_back(path("spec.csv"));
    EXPECT_EQ(run(export_spectrum_command), "");
    EXPECT_EQ(readFile(path("spec.csv")), "Period,Acc_Spec,Disp_Spec\r\n");
    EXPECT_EQ(readFile(path("spec.csv")).size(), 27);
}

TEST_F(Export, SpectrumRowsAfterASweep) {
    std::vector<double> record(201);
    for (int i = 0; i <= 200; ++i) record[i] = 500 * std::sin(i * 0.3);
    setRecord(record);
    type("Edit5", "200");
    ASSERT_EQ(run(spectrum_command), "");
    save->answers.push_back(path("spec.csv"));
    ASSERT_EQ(run(export_spectrum_command), "");
    const QList<QByteArray> lines = readFile(path("spec.csv")).split('\n');
    ASSERT_EQ(lines.size(), 122);  // header, 120 rows, and the empty rest after the last break
    EXPECT_EQ(lines[0], "Period,Acc_Spec,Disp_Spec\r");
    EXPECT_TRUE(lines[1].startsWith("0.050,"));
    EXPECT_TRUE(lines[120].startsWith("6.000,"));
    EXPECT_EQ(lines[121], "");
    const QList<QByteArray> fields = lines[60].chopped(1).split(',');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], "3.000");
    EXPECT_EQ(fields[1].toDouble(),
              std::stod(QString::number(ws.spec_alpha[60], 'E', 5).toStdString()));
}

TEST_F(Export, CancelWritesNothingAndAnExistingFileIsReplacedWhole) {
    const QString target = writeFile("old.csv", QByteArray(5000, 'x'));
    save->answers.push_back(std::nullopt);
    EXPECT_EQ(run(export_spectrum_command), "");
    EXPECT_EQ(readFile(target), QByteArray(5000, 'x'));

    setRecord({0, 0, 0});
    type("Edit5", "2");
    run(time_history_command);
    save->answers.push_back(std::nullopt);
    EXPECT_EQ(run(export_time_history_command), "");
    EXPECT_EQ(readFile(target), QByteArray(5000, 'x'));

    // Each export asks for its own kind of file, so that the dialog can suggest its name.
    EXPECT_EQ(form->saveKinds, (std::vector<ExportKind>{ExportKind::Spectrum, ExportKind::TimeHistory}));

    save->answers.push_back(target);
    EXPECT_EQ(run(export_spectrum_command), "");
    EXPECT_EQ(readFile(target), "Period,Acc_Spec,Disp_Spec\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              QStringList{"old.csv"});  // no temporary left
}

TEST_F(Export, AFileThatCannotBeCreatedIsNamed) {
    const QString target = path("missing folder/spec.csv");
    save->answers.push_back(target);
    const QString message = run(export_spectrum_command);
    EXPECT_TRUE(message.startsWith("Cannot create file \"" + target + "\". "))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(".")) << message.toStdString();
    EXPECT_FALSE(QFile::exists(target));
}

// A write that fails half-way (here: the process may not write more than 1000 bytes to a file)
// leaves the existing file exactly as it was and no temporary beside it.
TEST_F(Export, AFailedWriteLeavesTheExistingFileAlone) {
    std::vector<double> record(101);
    for (int i = 0; i <= 100; ++i) record[i] = 300 * std::sin(i * 0.7);
    setRecord(record);
    type("Edit5", "100");
    ASSERT_EQ(run(spectrum_command), "");  // 120 periods: about 3.7 kB of text
    const QString target = writeFile("spec.csv", "what the file held before\r\n");

    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    save->answers.push_back(target);
    const QString message = run(export_spectrum_command);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(message, "Stream write error.");
    EXPECT_EQ(readFile(target), "what the file held before\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"spec.csv"});
}

// Python's csv module, with the field separator given, reading a file back: one line per row, its
// fields as Python's floats (a decimal comma read as the point), or as text where no number.
QStringList python_rows(const QString& file, const QString& delimiter) {
    QProcess python;
    python.start("/usr/bin/python3", {"-c", R"(
import csv, sys
with open(sys.argv[1], newline="", encoding="ascii") as f:
    for row in csv.reader(f, delimiter=sys.argv[2]):
        out = []
        for field in row:
            try:
                out.append(repr(float(field.replace(",", "."))))
            except ValueError:
                out.append(field)
        print(len(row), *out)
)",
                                      file, delimiter});
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QString::fromLatin1(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Under a comma locale the fields are separated by semicolons, the header too: read back by a
// CSV reader with that separator, every row holds its fields and the numbers of the point
// locale's export.
TEST_F(Export, ACommaLocaleExportReadsBackAsTheSameNumbers) {
    std::vector<double> record(201);
    for (int i = 0; i <= 200; ++i) record[i] = 500 * std::sin(i * 0.3) - 120;
    setRecord(record);
    type("Edit5", "200");
    type("Edit6", "1");
    ASSERT_EQ(run(time_history_command), "");
    ASSERT_EQ(run(spectrum_command), "");
    for (const bool spectrum : {true, false}) {
        SCOPED_TRACE(spectrum ? "spectrum" : "time history");
        const auto command = spectrum ? export_spectrum_command : export_time_history_command;
        form->separator = ".";
        save->answers.push_back(path("point.csv"));
        ASSERT_EQ(run(command), "");
        form->separator = ",";
        type("Edit3", "0,02");
        save->answers.push_back(path("comma.csv"));
        ASSERT_EQ(run(command), "");
        type("Edit3", "0.02");

        const QByteArray comma = readFile(path("comma.csv"));
        if (spectrum)
            EXPECT_TRUE(comma.startsWith("Period;Acc_Spec;Disp_Spec\r\n0,050;"));
        else
            EXPECT_TRUE(comma.startsWith("0,000;0,00000E+000\r\n0,040;"));
        const QStringList point_rows = python_rows(path("point.csv"), ",");
        const QStringList comma_rows = python_rows(path("comma.csv"), ";");
        ASSERT_EQ(point_rows.size(), spectrum ? 21 : 101);
        EXPECT_EQ(comma_rows, point_rows);
        const int fields = spectrum ? 3 : 2;
        for (const QString& row : comma_rows)
            EXPECT_EQ(row.section(' ', 0, 0).toInt(), fields) << row.toStdString();
    }
    // The numbers are the workspace's, to the six digits written: the time history's last row.
    const QStringList row = python_rows(path("comma.csv"), ";").value(100).split(' ');
    ASSERT_EQ(row.size(), 3);
    EXPECT_EQ(row[1].toDouble(), 4.0);  // t = 200 · 0.02
    EXPECT_NEAR(row[2].toDouble(), ws.th_data[21][200], 5e-6 * std::fabs(ws.th_data[21][200]));
}

TEST_F(Export, AFolderIsNoFile) {
    save->answers.push_back(dir.path());
    const QString message = run(export_spectrum_command);
    EXPECT_TRUE(message.startsWith("Cannot create file \"" + dir.path() + "\". "))
        << message.toStdString();
}

}  // namespace
}  // namespace vannoque::testing
