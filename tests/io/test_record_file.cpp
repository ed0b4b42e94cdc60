#include <gtest/gtest.h>

#include "file_errors.h"
#include "record_file.h"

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

}  // namespace
}  // namespace vannoque
