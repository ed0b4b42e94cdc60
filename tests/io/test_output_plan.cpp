// The outputs of a run against one another and against its inputs, as the file system resolves
// them: folders through links and "./", existing files through hard links.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "output_plan.h"

namespace vannoque {
namespace {

// The current folder is moved to the temporary one, so every relative path in the cases resolves
// inside it; the old folder is put back after the loop.
TEST(OutputPlan, ClashesAsTheFileSystemResolvesThem) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    QDir().mkdir("out");
    // "link" is a symbolic link to the folder "out", so "link/a.csv" and "out/a.csv" name one file
    // although the strings differ.
    ASSERT_EQ(::symlink("out", "link"), 0);
    {
        QFile f("rec.txt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1\n");
    }
    // out/hard.csv becomes a second name for rec.txt's data, so writing it would overwrite the
    // input under a path that shares nothing with it.
    ASSERT_EQ(::link("rec.txt", "out/hard.csv"), 0);
    const std::vector<PlannedFile> inputs{{"rec.txt", "the record rec.txt", {}}};
    struct Case {
        const char* name;
        std::vector<PlannedFile> outputs;
        // std::nullopt means no clash; otherwise the exact message, naming the later output's
        // option and path, then both outputs' descriptions or the input's.
        std::optional<std::string> clash;
    } const cases[] = {
        {"apart", {{"out/a.csv", "A", "-o out"}, {"out/b.csv", "B", "-o out"}}, std::nullopt},
        {"through a linked folder",
         {{"out/a.csv", "A", "-o out"}, {"link/a.csv", "B", "--measures"}},
         "--measures: link/a.csv would be written twice, with A and with B"},
        {"through ./ and a doubled slash",
         {{"out/a.csv", "A", "-o out"}, {"./out//a.csv", "B", "--plot"}},
         "--plot: ./out//a.csv would be written twice, with A and with B"},
        {"in a folder not made yet",
         {{"new/a.csv", "A", "-o new"}, {"new/../new/a.csv", "B", "--plot"}},
         "--plot: new/../new/a.csv would be written twice, with A and with B"},
        {"a hard link to an input",
         {{"out/hard.csv", "A", "-o out"}},
         "-o out: out/hard.csv would replace the record rec.txt"},
        {"the input by another name", {{"./rec.txt", "A", "--plot"}},
         "--plot: ./rec.txt would replace the record rec.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole optional string is compared, so both whether a clash is found and its wording
        // are checked; "new" is never created, so that case must resolve without the folder
        // existing.
        EXPECT_EQ(output_clash(c.outputs, inputs), c.clash);
    }
    QDir::setCurrent(previous);
}

}  // namespace
}  // namespace vannoque
