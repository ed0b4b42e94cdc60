// What an export does to the file it writes: the new content, and otherwise the file stays what
// it was (owner, group, mode, links, the inode where it is written in place, a symlink stays a
// symlink), or the message and the old content untouched.
//
// As root the exports of an ordinary user run in a child process that has dropped to "nobody",
// so that another user's files and read-only folders mean what they mean to that user; root's
// own cases run in this process. Not as root, the cases that need a second user are skipped.
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include "errors.h"
#include "export_file.h"

namespace vannoque {
namespace {

struct User {
    uid_t uid;
    gid_t gid;
};

std::string message_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("<unexpected ") + e.what() + ">";
    }
    return "";
}

// The export's message ("" when it succeeded) when `user` runs it: in this process when that is
// who we are, else in a child process that has dropped to that user.
std::string export_as(const User& user, const QString& path, const QStringList& lines) {
    if (user.uid == ::geteuid()) return message_of([&] { write_lines(path, lines); });
    int fds[2];
    if (::pipe(fds) != 0) return "<no pipe>";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::string message = "<cannot drop to the user>";
        if (::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0)
            message = message_of([&] { write_lines(path, lines); });
        [[maybe_unused]] const auto written = ::write(fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[512];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) message.append(buffer, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return message;
}

struct stat stat_of(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
    return st;
}

QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes, mode_t mode, const User& owner) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
    f.close();
    const QByteArray native = QFile::encodeName(path);
    ASSERT_EQ(::chown(native.constData(), owner.uid, owner.gid), 0);
    ASSERT_EQ(::chmod(native.constData(), mode), 0);
}

enum class Target {
    None,           // no file of that name yet
    MissingFolder,  // the folder does not exist either
    File,
    HardLinked,  // a file with a second name beside
    Symlink,     // a symlink to a file beside
    SymlinkLoop,
};

struct Case {
    const char* name;
    bool by_root;  // root exports, else the ordinary user
    Target target;
    bool others_file;   // the file belongs to another user than the one who exports
    bool others_group;  // and to a group the exporting user is not in
    mode_t mode;        // of the existing file
    bool folder_writable;
    const char* reason;  // the system's reason in "Cannot create file", "" when it succeeds
    bool in_place;       // written in place: the inode stays
};

class ExportFile : public ::testing::Test {
  protected:
    void SetUp() override {
        root = ::geteuid() == 0;
        me = User{::geteuid(), ::getegid()};
        if (const passwd* nobody = ::getpwnam("nobody"); root && nobody)
            ordinary = User{nobody->pw_uid, nobody->pw_gid};
        else
            ordinary = me;
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    }

    bool root = false;
    User me{}, ordinary{};
    QTemporaryDir dir;
    const QStringList lines{"Period,Acc_Spec,Disp_Spec", "0.050,6.46897E-001,4.01459E-001"};
    const QByteArray written = "Period,Acc_Spec,Disp_Spec\r\n0.050,6.46897E-001,4.01459E-001\r\n";
    const QByteArray old = "what the file held before, and it was longer than the new content\r\n";
};

TEST_F(ExportFile, KeepsTheFileWhatItWas) {
    const Case cases[] = {
        {"a new file", false, Target::None, false, false, 0, true, "", false},
        {"an own file", false, Target::File, false, false, 0604, true, "", false},
        {"an own file of a group the user is not in", false, Target::File, false, true, 0640, true,
         "", true},
        {"an own file in a read-only folder", false, Target::File, false, false, 0644, false, "",
         true},
        {"another user's file that all may write", false, Target::File, true, false, 0666, true, "",
         true},
        {"a file with a second link", false, Target::HardLinked, false, false, 0644, true, "",
         true},
        {"a symlink to an own file", false, Target::Symlink, false, false, 0640, true,
         "It is a symbolic link", true},
        {"a symlink loop", false, Target::SymlinkLoop, false, false, 0, true,
         "It is a symbolic link", true},
        {"a new file in a read-only folder", false, Target::None, false, false, 0, false,
         "Permission denied", true},
        {"a missing folder", false, Target::MissingFolder, false, false, 0, true,
         "No such file or directory", true},
        {"an own read-only file", false, Target::File, false, false, 0444, true,
         "Permission denied", true},
        {"another user's file", false, Target::File, true, false, 0644, true, "Permission denied",
         true},
        // Root may write any file: the mode stays, and so does the owner.
        {"root: its own read-only file", true, Target::File, false, true, 0444, true, "", false},
        {"root: another user's read-only file", true, Target::File, true, false, 0400, true, "",
         true},
    };
    mode_t umask_now = ::umask(022);
    ::umask(umask_now);

    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool needs_two_users = c.by_root || c.others_file || c.others_group;
        if (needs_two_users && !(root && ordinary.uid != me.uid)) {
            std::cout << "[  SKIPPED ] " << c.name << ": needs root and the user nobody\n";
            continue;
        }
        const User exporter = c.by_root ? me : ordinary;
        const User other = c.by_root ? ordinary : me;
        const User owner = c.others_file ? other : exporter;
        const User file_owner{owner.uid,
                              c.others_group ? (c.by_root ? ordinary.gid : 0) : owner.gid};

        const QString folder = dir.filePath(QString("case%1").arg(n++));
        ASSERT_TRUE(QDir().mkdir(folder));
        const QByteArray native_folder = QFile::encodeName(folder);
        ASSERT_EQ(::chown(native_folder.constData(), exporter.uid, exporter.gid), 0);

        QString path = folder + "/spec.csv", file = path, second = folder + "/second.csv";
        switch (c.target) {
            case Target::None:
                break;
            case Target::MissingFolder:
                path = file = folder + "/missing/spec.csv";
                break;
            case Target::File:
                put(file, old, c.mode, file_owner);
                break;
            case Target::HardLinked:
                put(file, old, c.mode, file_owner);
                ASSERT_TRUE(::link(QFile::encodeName(file).constData(),
                                   QFile::encodeName(second).constData()) == 0);
                break;
            case Target::Symlink:
                file = folder + "/target.csv";
                put(file, old, c.mode, file_owner);
                ASSERT_TRUE(QFile::link("target.csv", path));
                // The exporter's own link: it would be its to replace.
                ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), exporter.uid, exporter.gid),
                          0);
                break;
            case Target::SymlinkLoop:
                ASSERT_EQ(::symlink("loop.csv", QFile::encodeName(path).constData()), 0);
                ASSERT_EQ(
                    ::symlink("spec.csv", QFile::encodeName(folder + "/loop.csv").constData()), 0);
                for (const QString& link : {path, folder + "/loop.csv"})
                    ASSERT_EQ(
                        ::lchown(QFile::encodeName(link).constData(), exporter.uid, exporter.gid),
                        0);
                break;
        }
        if (!c.folder_writable) ASSERT_EQ(::chmod(native_folder.constData(), 0555), 0);
        const bool existed = c.target != Target::None && c.target != Target::MissingFolder &&
                             c.target != Target::SymlinkLoop;
        struct stat before {};
        if (existed) before = stat_of(file);
        const QStringList entries = QDir(folder).entryList(QDir::AllEntries | QDir::System);

        const std::string message = export_as(exporter, path, lines);

        const bool succeeds = std::string(c.reason).empty();
        if (succeeds) {
            EXPECT_EQ(message, "");
            EXPECT_EQ(contents(file), written);
        } else {
            EXPECT_EQ(message, "Cannot create file \"" + path.toStdString() + "\". " + c.reason);
            if (existed) EXPECT_EQ(contents(file), old);
            if (!existed) EXPECT_FALSE(QFile::exists(file));
        }
        if (existed) {
            const struct stat after = stat_of(file);
            EXPECT_EQ(after.st_uid, before.st_uid);
            EXPECT_EQ(after.st_gid, before.st_gid);
            EXPECT_EQ(after.st_mode, before.st_mode);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
            if (c.in_place || !succeeds) EXPECT_EQ(after.st_ino, before.st_ino);
            if (!c.in_place && succeeds) EXPECT_NE(after.st_ino, before.st_ino);
        } else if (succeeds) {
            const struct stat after = stat_of(file);
            EXPECT_EQ(after.st_uid, exporter.uid);
            EXPECT_EQ(after.st_mode & 07777, 0666 & ~umask_now);
        }
        if (c.target == Target::HardLinked) EXPECT_EQ(contents(second), contents(file));
        if (c.target == Target::Symlink || c.target == Target::SymlinkLoop)
            EXPECT_TRUE(QFileInfo(path).isSymLink());
        if (c.target == Target::Symlink) EXPECT_EQ(QFile::symLinkTarget(path), file);
        // Nothing left beside: no temporary, and a symlink is not replaced by a file.
        QStringList now = QDir(folder).entryList(QDir::AllEntries | QDir::System);
        if (c.target == Target::None && succeeds) now.removeOne("spec.csv");
        EXPECT_EQ(now, entries);
        ::chmod(native_folder.constData(), 0755);
    }
}

// A write cut short (the process may not write more than 40 bytes to a file): replaced whole,
// the old file stays as it was; written in place, the file is short and the export says so.
TEST_F(ExportFile, AShortWriteIsAStreamWriteError) {
    struct Case {
        const char* name;
        bool second_link;
        bool old_kept;
    } const cases[] = {{"replaced whole", false, true}, {"written in place", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString("%1.csv").arg(c.second_link));
        put(path, old, 0644, me);
        if (c.second_link)
            ASSERT_EQ(::link(QFile::encodeName(path).constData(),
                             QFile::encodeName(path + ".link").constData()),
                      0);
        const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old_limit{};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
        rlimit small = old_limit;
        small.rlim_cur = 40;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string message = message_of([&] { write_lines(path, lines); });
        ::setrlimit(RLIMIT_FSIZE, &old_limit);
        std::signal(SIGXFSZ, old_handler);

        EXPECT_EQ(message, "Stream write error");
        if (c.old_kept)
            EXPECT_EQ(contents(path), old);
        else
            EXPECT_EQ(contents(path), written.first(40));
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{"0.csv", "1.csv", "1.csv.link"}));
}

}  // namespace
}  // namespace vannoque
