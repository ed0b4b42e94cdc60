#include <sys/stat.h>

#include <QStringEncoder>

#include "fake_form.h"

namespace vannoque::testing {
namespace {

QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

using Import = FormTest;

// The same three samples under every encoding and line-break form a record file may use, each
// imported through the window.
TEST_F(Import, EveryEncodingAndLineBreakGivesTheSameRecord) {
    struct Case {
        const char* name;
        QByteArray bytes;
    } const cases[] = {
        {"ANSI, CR LF", "1.5\r\n -2 \r\n3e2\r\n"},
        {"ANSI, LF, no final break", "1.5\n -2 \n3e2"},
        {"ANSI, CR", "1.5\r -2 \r3e2\r"},
        {"ANSI, mixed", "1.5\r -2 \n3e2\r\n"},
        {"UTF-8 mark",
         "\xEF\xBB\xBF"
         "1.5\r\n -2 \r\n3e2\r\n"},
        {"UTF-16 LE mark", "\xFF\xFE" + utf16("1.5\r\n -2 \r\n3e2\r\n", QStringEncoder::Utf16LE)},
        {"UTF-16 BE mark", "\xFE\xFF" + utf16("1.5\n -2 \n3e2", QStringEncoder::Utf16BE)},
        {"text ends at the first NUL", QByteArray("1.5\n -2 \n3e2\n\0"
                                                  "99\n",
                                                  15)},
        {"NUL inside the last line", QByteArray("1.5\n -2 \n3e2\0"
                                                "7",
                                                14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ws = Workspace{};
        EXPECT_EQ(importBytes(c.bytes), "");
        EXPECT_EQ(ws.wave_count, 3);
        EXPECT_EQ(ws.wave_data, (std::vector<double>{1.5, -2, 300, 0}));
    }
    EXPECT_EQ(page(), 1);  // the import selects no page
}

// Element n is not written: a shorter record after a longer one leaves the earlier sample there;
// a longer one after it finds a new element, zero.
TEST_F(Import, ElementNFollowsTheResizeRule) {
    ASSERT_EQ(importBytes("10\n11\n12\n13\n14\n"), "");
    ASSERT_EQ(importBytes("20\n21\n22\n"), "");
    EXPECT_EQ(ws.wave_count, 3);
    EXPECT_EQ(ws.wave_data, (std::vector<double>{20, 21, 22, 13}));
    ASSERT_EQ(importBytes("30\n31\n32\n33\n34\n"), "");
    EXPECT_EQ(ws.wave_data, (std::vector<double>{30, 31, 32, 33, 34, 0}));
    ASSERT_EQ(importBytes(""), "");  // an empty file: no sample, one element kept
    EXPECT_EQ(ws.wave_count, 0);
    EXPECT_EQ(ws.wave_data, (std::vector<double>{30}));
}

// Whatever goes wrong, the record stays as it was: no mixture of two files. Every refusal names
// the file and the line.
TEST_F(Import, AFailedImportChangesNothing) {
    ASSERT_EQ(importBytes("1\n2\n"), "");
    const QString file = path("record.txt");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } const cases[] = {
        {"a word in the middle", "5\n6\nabc\n7\n8\n",
         file + ":3: 'abc' is not a valid floating point value."},
        {"a tab", "5\n6\t\n", file + ":2: '6\t' is not a valid floating point value."},
        // With the point as decimal separator a comma separates columns: a thousands separator
        // makes a row of two, which gives no time step alone.
        {"a thousands separator", "1,500\n", file + ":1: a single row gives no time step."},
        {"beyond the double range", "5\n1e400\n", file + ":2: Floating point overflow."},
        {"one empty line at the end", "5\n6\n7\n\n",
         file + ":4: '' is not a valid floating point value."},
        {"LF then CR", "5\n\r6\n", file + ":2: '' is not a valid floating point value."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importBytes(c.bytes), c.message);
        EXPECT_EQ(ws.wave_count, 2);
        EXPECT_EQ(ws.wave_data, (std::vector<double>{1, 2, 0}));
    }
}

TEST_F(Import, AMissingFileNamesItsFullPath) {
    const QString missing = path("no such record.txt");
    open->answers.push_back(missing);
    EXPECT_EQ(run(import_record_command), "Cannot open file \"" + missing + "\". No such file or directory.");
    EXPECT_TRUE(ws.wave_data.empty());
}

TEST_F(Import, AFolderIsNoRecord) {
    open->answers.push_back(dir.path());
    const QString message = run(import_record_command);
    EXPECT_TRUE(message.startsWith("Cannot open file \"" + dir.path() + "\". "))
        << message.toStdString();
    EXPECT_TRUE(ws.wave_data.empty());
}

// The window is told which file the record now is after a whole import only: not after a
// Cancel, nor after a failure.
TEST_F(Import, CancelChangesNothing) {
    ASSERT_EQ(importBytes("1\n2\n"), "");
    EXPECT_EQ(form->imported, QStringList{path("record.txt")});
    EXPECT_EQ(ws.record_name, "record.txt");
    open->answers.push_back(std::nullopt);
    EXPECT_EQ(run(import_record_command), "");
    EXPECT_EQ(open->shown, 2);
    EXPECT_EQ(ws.wave_data, (std::vector<double>{1, 2, 0}));
    open->answers.push_back(path("missing.txt"));
    EXPECT_NE(run(import_record_command), "");
    EXPECT_EQ(form->imported, QStringList{path("record.txt")});
    EXPECT_EQ(ws.record_name, "record.txt");
}

TEST_F(Import, ReadsTheRegionalSeparator) {
    form->separator = ",";
    EXPECT_EQ(importBytes("1,5\n-0,25\n"), "");
    EXPECT_EQ(ws.wave_data, (std::vector<double>{1.5, -0.25, 0}));
    EXPECT_EQ(importBytes("1.5\n"),
              path("record.txt") + ":1: '1.5' is not a valid floating point value.");
}

// Under a comma locale a comma never separates columns: "-12,5" is one value, and a two-column
// file separates its columns by blanks.
TEST_F(Import, UnderACommaLocaleACommaSeparatesNoColumns) {
    makeForm(",");
    type("Edit3", "0,5");
    type("Edit5", "7");
    EXPECT_EQ(importBytes("-12,5\n3\n0,25\n"), "");
    EXPECT_EQ(ws.wave_data, (std::vector<double>{-12.5, 3, 0.25, 0}));
    EXPECT_EQ(text("Edit3"), "0,5");  // a plain record leaves the fields as typed
    EXPECT_EQ(text("Edit5"), "7");
}

// A time and acceleration per line, as the batch program reads it: the samples in mm/s², the
// time step from the time column into 地震波时间间隔 and the last step into 时程步数.
TEST_F(Import, ATwoColumnFileFillsTheTimeStepAndStepCount) {
    struct Case {
        const char* name;
        std::string separator;
        QByteArray bytes;
        std::vector<double> record;
        QString edit3;
    } const cases[] = {
        {"commas and a header", ".", "time_s,acc_mm_s2\n0,1\n0.01,-2\n0.02,3\n", {1, -2, 3, 0},
         "0.01"},
        {"blanks, comments", ".", "# from a logger\n0.0 1.5\n0.5 -2.5\n", {1.5, -2.5, 0}, "0.5"},
        {"the comma locale, a tab", ",", "t\ta\n0\t1,5\n0,01\t-12,5\n0,02\t3\n",
         {1.5, -12.5, 3, 0}, "0,01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ws = Workspace{};
        makeForm(c.separator);
        type("Edit3", "7");
        type("Edit5", "1");
        EXPECT_EQ(importBytes(c.bytes), "");
        EXPECT_EQ(ws.wave_data, c.record);
        EXPECT_EQ(text("Edit3"), c.edit3);
        EXPECT_EQ(text("Edit5"), QString::number(c.record.size() - 2));
    }
}

// Files no import may take, through the button: each refused with the file's name (and the
// line where there is one), the record and the fields as they were, nothing waiting on a pipe.
TEST_F(Import, HostileFilesChangeNothing) {
    ASSERT_EQ(importBytes("1\n2\n"), "");
    type("Edit3", "0.02");
    type("Edit5", "1");
    const QString file = path("record.txt");
    const QString pipe = path("pipe.txt");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    struct Case {
        const char* name;
        QString path;
        QByteArray bytes;  // written to path unless it is the pipe
        QString message;
    } const cases[] = {
        {"a PNG image", file, QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
         file + ": not a record file (binary content)"},
        {"a named pipe", pipe, {},
         "Cannot open file \"" + pipe + "\". It is a named pipe, not a record file."},
        {"a 6 MB line", file, QByteArray(6'000'000, '7') + "x\n",
         file + ":1: '" + QString(40, '7') + "…' is not a valid floating point value."},
        {"times at both ends of the double range", file, "-1.7e308 1\n1.7e308 2\n",
         file + ": the time column from '-1.7e308' to '1.7e308' gives no finite time step."},
        {"time standing still", file, "0 1\n0 2\n", file + ":2: time '0' does not come after '0'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.path == file) writeFile("record.txt", c.bytes);
        open->answers.push_back(c.path);
        EXPECT_EQ(run(import_record_command), c.message);
        EXPECT_EQ(ws.wave_data, (std::vector<double>{1, 2, 0}));
        EXPECT_EQ(text("Edit3"), "0.02");
        EXPECT_EQ(text("Edit5"), "1");
    }
}

}  // namespace
}  // namespace vannoque::testing
