#include <gtest/gtest.h>

#include <QDir>

#include "file_errors.h"
#include "record_file.h"
#include "test_support.h"

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vannoque {
namespace {

TEST(RecordLines, BreaksAndEmptyLines) {
    EXPECT_EQ(record_lines(""), QStringList());
    EXPECT_EQ(record_lines("\xEF\xBB\xBF"), QStringList());
    EXPECT_EQ(record_lines("\n"), QStringList{""});
    EXPECT_EQ(record_lines("1\n\r2"), (QStringList{"1", "", "2"}));  // LF then CR: two breaks
    EXPECT_EQ(record_lines("1\n\n"), (QStringList{"1", ""}));
}

// The system's reason as it stands inside "Cannot open file ..." and "Cannot create file ...".
TEST(FileReason, DropsTrailingSpacesBreaksAndFullStops) {
    struct Case {
        const char* reason;
        const char* want;
    } const cases[] = {
        {"No such file or directory", "No such file or directory"},
        {"Permission denied.", "Permission denied"},
        {"Disk full. \r\n", "Disk full"},
        {"Ends in dots...", "Ends in dots"},
        {"Inner. stop stays", "Inner. stop stays"},
        {" \n.", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(file_reason(c.reason), c.want);
    }
}

// What the messages of a file that cannot be read or written hold: the full path, whatever was
// asked for, and the system's reason trimmed.
TEST(FileMessages, NameTheFullPathAndTheTrimmedReason) {
    const QString relative = "records/in.txt";
    const std::string full = QDir::current().absoluteFilePath(relative).toStdString();
    struct Case {
        const char* reason;
        const char* shown;
    } const cases[] = {
        {"No such file or directory", "No such file or directory"},
        {"Permission denied.", "Permission denied"},
        {"Too many levels of symbolic links. \r\n", "Too many levels of symbolic links"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(testing::thrown_message([&] { fail_open(relative, c.reason); }),
                  "Cannot open file \"" + full + "\". " + c.shown);
        EXPECT_EQ(testing::thrown_message([&] { fail_create(relative, c.reason); }),
                  "Cannot create file \"" + full + "\". " + c.shown);
    }
    // The reason Qt gives for a missing file, as it reaches the message.
    const QString missing = QDir::current().absoluteFilePath("no such folder/in.txt");
    EXPECT_EQ(testing::thrown_message([&] { read_file_bytes(missing); }),
              "Cannot open file \"" + missing.toStdString() + "\". No such file or directory");
}

}  // namespace
}  // namespace vannoque
