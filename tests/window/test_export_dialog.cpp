// The save dialog of the two exports: the name it suggests and the extension it adds. What the
// exports write is the commands' tests' (tests/commands).
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

using Export = WindowTest;

// The save dialog offers "<record name>-timehistory.csv" or "-spectrum.csv" in the folder of the
// last import or export, whichever came last; a name typed without an extension gets ".csv".
TEST_F(Export, TheDialogSuggestsTheRecordsNameAndAddsTheExtension) {
    setRecord({0, 100, -50, 30, 10});
    type("Edit5", "4");
    ASSERT_EQ(click("Button1"), "");
    save->answers.push_back(std::nullopt);
    EXPECT_EQ(click("Button3"), "");
    save->answers.push_back(std::nullopt);
    EXPECT_EQ(click("Button5"), "");
    EXPECT_EQ(save->suggested, QStringList({"timehistory.csv", "spectrum.csv"}));

    QDir(dir.path()).mkdir("records");
    open->answers.push_back(writeFile("records/quake.v2.AT2.txt", "0\n100\n-50\n30\n10\n"));
    ASSERT_EQ(click("Button2"), "");
    save->answers.push_back(std::nullopt);
    EXPECT_EQ(click("Button5"), "");
    EXPECT_EQ(save->suggested.last(), path("records/quake.v2.AT2-spectrum.csv"));

    struct Case {
        const char* typed;
        const char* written;
    } const cases[] = {
        {"out", "out.csv"},     {"out.", "out.csv"},    {"out.csv", "out.csv"},
        {"out.txt", "out.txt"}, {"out.CSV", "out.CSV"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QFile::remove(path(c.written));
        save->answers.push_back(path(c.typed));
        ASSERT_EQ(click("Button3"), "");
        EXPECT_TRUE(QFile::exists(path(c.written)));
        EXPECT_FALSE(QString(c.typed) != c.written && QFile::exists(path(c.typed)));
        // The next suggestion is in the folder just written to.
        save->answers.push_back(std::nullopt);
        EXPECT_EQ(click("Button3"), "");
        EXPECT_EQ(save->suggested.last(), path("quake.v2.AT2-timehistory.csv"));
    }
    // Importing from another folder moves the suggestion there.
    open->answers.push_back(path("records/quake.v2.AT2.txt"));
    ASSERT_EQ(click("Button2"), "");
    save->answers.push_back(std::nullopt);
    EXPECT_EQ(click("Button3"), "");
    EXPECT_EQ(save->suggested.last(), path("records/quake.v2.AT2-timehistory.csv"));
}

}  // namespace
}  // namespace vannoque::testing
