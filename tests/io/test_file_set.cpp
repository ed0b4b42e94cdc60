// A set of files written all or none: what is refused before anything is written, and a set that
// replaces an earlier one, each file keeping its mode.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <string>

#include "atomic_file.h"
#include "errors.h"

namespace vannoque {
namespace {

// Runs f and returns the message of the AppError it throws, or an empty string when f returns
// normally; any other exception escapes this helper and fails the test.
std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "";
}

// Reads the whole file; a file that cannot be opened yields the text "<unreadable>", so an
// equality check against the expected contents fails with a readable value.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Writes the bytes and then sets the mode with chmod, so the mode is exactly the one given and is
// not reduced by the process umask.
void put(const QString& path, const QByteArray& bytes, mode_t mode = 0644) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Lists every entry, hidden and system ones included, sorted by name; comparing two listings
// therefore also catches a stray temporary file left behind by a write.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                      QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Each test gets its own QTemporaryDir, removed with its contents when the test ends.
class FileSet : public ::testing::Test {
  protected:
    QString path(const char* name) const { return QDir(dir.path()).filePath(name); }
    QTemporaryDir dir;
};

// Each refused whole: the files before it in the set are not written either.
TEST_F(FileSet, WhatCannotBeReplacedWholeIsRefusedBeforeAnythingIsWritten) {
    put(path("a.csv"), "old a");
    put(path("held.csv"), "kept");
    // The target is relative, so it resolves inside the same temporary directory and link.csv
    // points at held.csv.
    ASSERT_EQ(::symlink("held.csv", QFile::encodeName(path("link.csv")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.csv"));
    put(path("linked.csv"), "two names");
    // A second hard link gives linked.csv a link count of two.
    ASSERT_EQ(::link(QFile::encodeName(path("linked.csv")).constData(),
                     QFile::encodeName(path("second.csv")).constData()),
              0);
    // name is the third file of the set and reason the tail the error message must end with.
    // "A.CSV" differs from a.csv only in case and is refused as naming a file twice.
    struct Case {
        const char* name;
        const char* reason;
    } const cases[] = {
        {"link.csv", "It is a symbolic link"},
        {"folder.csv", "It is not a regular file"},
        {"A.CSV", "The files to save name it twice"},
        {"linked.csv", "It cannot be replaced whole: it has other links or another owner"},
    };
    const QStringList before = entries(dir.path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The refused file comes last, after a.csv and b.csv, so a refusal made only after writing
        // the first two would leave b.csv or "new a" behind.
        const std::vector<FileBytes> set = {{path("a.csv"), "new a"}, {path("b.csv"), "new b"},
                                            {path(c.name), "new"}};
        EXPECT_EQ(message_of([&] { write_files_all_or_none(set); }),
                  "Cannot create file \"" + path(c.name).toStdString() + "\". " + c.reason);
        // The listing is unchanged: no b.csv was created and no temporary file remains.
        EXPECT_EQ(entries(dir.path()), before);
        EXPECT_EQ(contents(path("a.csv")), "old a");
        // held.csv and linked.csv keep their bytes, so nothing was written through the symbolic or
        // the hard link.
        EXPECT_EQ(contents(path("held.csv")), "kept");
        EXPECT_EQ(contents(path("linked.csv")), "two names");
    }
}

TEST_F(FileSet, AnEarlierSetIsReplacedEachFileKeepingItsMode) {
    // These modes differ from put's default 0644, so a kept mode can be told apart from a fresh
    // file's mode.
    put(path("suite.csv"), "old suite", 0640);
    put(path("r-scaled.AT2"), "old record", 0600);
    write_files_all_or_none({{path("suite.csv"), "new suite"},
                             {path("r-scaled.AT2"), "new record"},
                             {path("q-scaled.AT2"), "new file"}});
    // Exactly three entries, so no temporary file is left beside them.
    EXPECT_EQ(entries(dir.path()), (QStringList{"q-scaled.AT2", "r-scaled.AT2", "suite.csv"}));
    EXPECT_EQ(contents(path("suite.csv")), "new suite");
    EXPECT_EQ(contents(path("r-scaled.AT2")), "new record");
    EXPECT_EQ(contents(path("q-scaled.AT2")), "new file");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("suite.csv")).constData(), &st), 0);
    // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    ASSERT_EQ(::stat(QFile::encodeName(path("r-scaled.AT2")).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

}  // namespace
}  // namespace vannoque
