// The names a suite's records are listed and saved under.
#include <gtest/gtest.h>

#include <QStringList>
#include <string>
#include <vector>

#include "suite_commands.h"

namespace vannoque {
namespace {

// The names every scaled record is saved under: its own, or a number added where an earlier
// record of the list has taken it (letter case aside), never one another record owns.
TEST(SuiteNames, ScaledRecordsGetDistinctNames) {
    struct Case {
        std::vector<std::string> records;
        std::vector<QString> files;
    } const cases[] = {
        {{"r.AT2"}, {"r-scaled.AT2"}},
        {{"a/q.AT2", "b/q.AT2", "q.txt"}, {"q-scaled.AT2", "q-2-scaled.AT2", "q-3-scaled.AT2"}},
        {{"Q.AT2", "q.at2"}, {"Q-scaled.AT2", "q-2-scaled.AT2"}},
        {{"a/q.AT2", "b/q.AT2", "q-2.AT2"}, {"q-scaled.AT2", "q-3-scaled.AT2", "q-2-scaled.AT2"}},
        {{"r.txt.AT2", "r.txt"}, {"r.txt-scaled.AT2", "r-scaled.AT2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.records.front());
        EXPECT_EQ(scaled_record_names(c.records), c.files);
    }
}

TEST(SuiteNames, RecordsSharingAFileNameAreNamedWithTheirFolders) {
    struct Case {
        QStringList paths;
        std::vector<std::string> names;
    } const cases[] = {
        {{"/d/r.AT2"}, {"r.AT2"}},
        {{"/d/a/q.AT2", "/d/b/q.AT2", "/d/q.txt"}, {"a/q.AT2", "b/q.AT2", "q.txt"}},
        {{"/x/a/q.AT2", "/y/a/q.AT2", "/y/b/r.AT2"}, {"x/a/q.AT2", "y/a/q.AT2", "r.AT2"}},
        {{"/a/q.AT2", "/b/a/q.AT2"}, {"a/q.AT2", "b/a/q.AT2"}},
        {{"/d/Q.AT2", "/d/q.AT2"}, {"Q.AT2", "q.AT2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.paths.front().toStdString());
        EXPECT_EQ(distinct_record_names(c.paths), c.names);
    }
}

}  // namespace
}  // namespace vannoque
