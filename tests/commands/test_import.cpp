#include <QStringEncoder>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding) {
    QStringEncoder encoder(encoding);
    return encoder.encode(text);
}

using Import = WindowTest;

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

// Whatever goes wrong, the record stays as it was: no mixture of two files.
TEST_F(Import, AFailedImportChangesNothing) {
    ASSERT_EQ(importBytes("1\n2\n"), "");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    } const cases[] = {
        {"a word in the middle", "5\n6\nabc\n7\n8\n", "'abc' is not a valid floating point value."},
        {"a tab", "5\n6\t\n", "'6\t' is not a valid floating point value."},
        {"a thousands separator", "1,500\n", "'1,500' is not a valid floating point value."},
        {"beyond the double range", "5\n1e400\n", "Floating point overflow."},
        {"one empty line at the end", "5\n6\n7\n\n", "'' is not a valid floating point value."},
        {"LF then CR", "5\n\r6\n", "'' is not a valid floating point value."},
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
    EXPECT_EQ(click("Button2"), "Cannot open file \"" + missing + "\". No such file or directory.");
    EXPECT_TRUE(ws.wave_data.empty());
}

TEST_F(Import, AFolderIsNoRecord) {
    open->answers.push_back(dir.path());
    const QString message = click("Button2");
    EXPECT_TRUE(message.startsWith("Cannot open file \"" + dir.path() + "\". "))
        << message.toStdString();
    EXPECT_TRUE(ws.wave_data.empty());
}

TEST_F(Import, CancelChangesNothing) {
    ASSERT_EQ(importBytes("1\n2\n"), "");
    open->answers.push_back(std::nullopt);
    EXPECT_EQ(click("Button2"), "");
    EXPECT_EQ(open->shown, 2);
    EXPECT_EQ(ws.wave_data, (std::vector<double>{1, 2, 0}));
}

TEST_F(Import, ReadsTheRegionalSeparator) {
    form->setDecimalSeparator(",");
    EXPECT_EQ(importBytes("1,5\n-0,25\n"), "");
    EXPECT_EQ(ws.wave_data, (std::vector<double>{1.5, -0.25, 0}));
    EXPECT_EQ(importBytes("1.5\n"), "'1.5' is not a valid floating point value.");
}

}  // namespace
}  // namespace vannoque::testing
