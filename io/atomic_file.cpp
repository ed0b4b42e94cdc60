#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "errors.h"
#include "file_errors.h"

namespace vannoque {
namespace {

[[noreturn]] void create_failed(const QString& path, const QString& reason) {
    const std::string why = file_reason(reason);
    throw WriteError(
        "Cannot create file \"" + QFileInfo(path).absoluteFilePath().toStdString() + "\". " + why,
        path, why);
}

[[noreturn]] void write_failed(const QString& path, const std::string& reason) {
    throw WriteError("Stream write error", path, reason.empty() ? "write error" : reason);
}

// Writes every byte to the descriptor; the system's reason when it cannot ("No space left on
// device", "File too large"), which the buffered Qt devices report as "Unknown error".
std::string write_all(int fd, const QByteArray& bytes) {
    const char* at = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, at, std::size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? std::strerror(errno) : "nothing written";
        at += n;
        left -= n;
    }
    return {};
}

// Renaming would get past a file that may not be written: ask the system first, opening it for
// appending, which changes nothing in it.
void refuse_unwritable(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    QFile existing(path);
    if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
        create_failed(path, existing.errorString());
}

// As replace_whole below, without QSaveFile's flush of the data to the disk before the rename:
// the batch makes a whole folder of such files durable with one sync at its end
// (deferred_sync.h). The temporary is created with O_EXCL under a fresh name beside the file and
// mode 0666 less the umask, as QSaveFile's is.
bool replace_whole_unflushed(const QString& path, const QByteArray& bytes, const struct stat* keep) {
    const QByteArray native = QFile::encodeName(path);
    QByteArray temp;
    int fd = -1;
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = native + '.' + QByteArray::number(qlonglong(::getpid())) + '.' +
               QByteArray::number(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp";
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            create_failed(path, QString::fromLocal8Bit(std::strerror(errno)));
    }
    const auto abandon = [&] {
        ::close(fd);
        ::unlink(temp.constData());
    };
    if (keep && (::fchmod(fd, keep->st_mode & 07777) != 0 ||
                 ::fchown(fd, static_cast<uid_t>(-1), keep->st_gid) != 0)) {
        abandon();
        return false;
    }
    if (const std::string reason = write_all(fd, bytes); !reason.empty()) {
        abandon();
        write_failed(path, reason);
    }
    if (::close(fd) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temp.constData());
        write_failed(path, reason);
    }
    if (::rename(temp.constData(), native.constData()) != 0) {
        const std::string reason = std::strerror(errno);
        ::unlink(temp.constData());
        write_failed(path, reason);
    }
    return true;
}

// Writes the temporary beside path and renames it into place. With `keep`, the temporary first
// takes the old file's mode and group (QSaveFile would give it the default mode, and the user's
// group); when that is not allowed (a group the user is not in), nothing is written and the
// result is false.
bool replace_whole(const QString& path, const QByteArray& bytes, const struct stat* keep,
                   bool flush) {
    if (!flush) return replace_whole_unflushed(path, bytes, keep);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) create_failed(path, file.errorString());
    if (keep && (::fchmod(file.handle(), keep->st_mode & 07777) != 0 ||
                 ::fchown(file.handle(), static_cast<uid_t>(-1), keep->st_gid) != 0))
        return false;  // the temporary is removed with `file`
    // Written straight to the descriptor, so a short write is seen with its reason, and only then
    // committed (renamed into place).
    if (const std::string reason = write_all(file.handle(), bytes); !reason.empty()) {
        file.cancelWriting();
        write_failed(path, reason);
    }
    if (!file.commit()) write_failed(path, file_reason(file.errorString()));
    return true;
}

// Renaming a new file over the old one changes nothing but the content (and the inode number,
// which no other name refers to) only for a regular file of one link that the exporting user
// owns, in a folder that user may write.
bool replacing_changes_only_the_content(const QString& path, const struct stat& existing) {
    if (!S_ISREG(existing.st_mode) || existing.st_nlink != 1 || existing.st_uid != ::geteuid())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Empties the file and writes it anew: owner, mode, links and inode stay. Opened without following
// a link, and only if it is still the file looked at before.
void write_in_place(const QString& path, const QByteArray& bytes, const struct stat& looked_at) {
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        create_failed(path, errno == ELOOP ? QStringLiteral("It is a symbolic link")
                                           : QString::fromLocal8Bit(std::strerror(errno)));
    struct stat opened {};
    std::string reason;
    if (::fstat(fd, &opened) != 0 || opened.st_dev != looked_at.st_dev ||
        opened.st_ino != looked_at.st_ino) {
        ::close(fd);
        create_failed(path, QStringLiteral("It was replaced while being written"));
    }
    if (::ftruncate(fd, 0) != 0) reason = std::strerror(errno);
    if (reason.empty()) reason = write_all(fd, bytes);
    if (::close(fd) != 0 && reason.empty()) reason = std::strerror(errno);
    if (!reason.empty()) write_failed(path, reason);
}

}  // namespace

void write_file_keeping_it(const QString& path, const QByteArray& bytes) {
    write_file_keeping_it(path, bytes, Flush::Now);
}

void write_file_keeping_it(const QString& path, const QByteArray& bytes, Flush flush) {
    const bool now = flush == Flush::Now;
    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    if (::lstat(native.constData(), &existing) != 0) {
        if (errno != ENOENT) create_failed(path, QString::fromLocal8Bit(std::strerror(errno)));
        replace_whole(path, bytes, nullptr, now);  // a new file
        return;
    }
    if (S_ISLNK(existing.st_mode)) create_failed(path, QStringLiteral("It is a symbolic link"));
    if (!S_ISREG(existing.st_mode)) create_failed(path, QStringLiteral("It is not a regular file"));
    if (replacing_changes_only_the_content(path, existing)) {
        refuse_unwritable(path);
        if (replace_whole(path, bytes, &existing, now)) return;
    }
    write_in_place(path, bytes, existing);
}


namespace {

// One file of a set on its way: written to `temp`, then moved to `path`, the file it replaces
// (if any) set aside as `backup` until the whole set is in place.
struct Planned {
    const FileBytes* file = nullptr;
    bool exists = false;
    struct stat old {};
    QString temp, backup;
    bool backed_up = false, moved = false;
};

std::string system_reason() { return std::strerror(errno); }

[[noreturn]] void set_write_failed(const QString& path, const std::string& reason) {
    throw WriteError("Cannot write file \"" + QFileInfo(path).absoluteFilePath().toStdString() +
                         "\". " + reason + "; nothing was saved",
                     path, reason);
}

// A new file at temp holding bytes, with the mode and group of `old` when given, flushed to the
// disk so that once it is renamed into place it holds them.
std::string write_new_file(const QString& temp, const QByteArray& bytes, const struct stat* old) {
    const int fd = ::open(QFile::encodeName(temp).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return system_reason();
    std::string reason;
    if (old && (::fchmod(fd, old->st_mode & 07777) != 0 ||
                ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0))
        reason = system_reason();
    if (reason.empty()) reason = write_all(fd, bytes);
    if (reason.empty() && ::fsync(fd) != 0) reason = system_reason();
    if (::close(fd) != 0 && reason.empty()) reason = system_reason();
    return reason;
}

// Puts back what the move had replaced, last file first.
void roll_back(std::vector<Planned>& plan) {
    for (auto it = plan.rbegin(); it != plan.rend(); ++it) {
        const QByteArray path = QFile::encodeName(it->file->path);
        if (it->backed_up)
            ::rename(QFile::encodeName(it->backup).constData(), path.constData());
        else if (it->moved)
            ::unlink(path.constData());
    }
}

}  // namespace

void write_files_all_or_none(const std::vector<FileBytes>& files) {
    if (files.empty()) return;
    const QString folder = QFileInfo(files.front().path).absolutePath();
    std::vector<Planned> plan(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        const QString& path = files[i].path;
        const QFileInfo info(path);
        if (info.absolutePath() != folder)
            throw std::invalid_argument("write_files_all_or_none: files in two folders");
        for (std::size_t j = 0; j < i; ++j)
            if (QFileInfo(files[j].path).fileName().compare(info.fileName(), Qt::CaseInsensitive) == 0)
                create_failed(path, QStringLiteral("The files to save name it twice"));
        Planned& p = plan[i];
        p.file = &files[i];
        if (::lstat(QFile::encodeName(path).constData(), &p.old) != 0) {
            if (errno != ENOENT) create_failed(path, QString::fromLocal8Bit(std::strerror(errno)));
            continue;
        }
        p.exists = true;
        if (S_ISLNK(p.old.st_mode)) create_failed(path, QStringLiteral("It is a symbolic link"));
        if (!S_ISREG(p.old.st_mode)) create_failed(path, QStringLiteral("It is not a regular file"));
        if (!replacing_changes_only_the_content(path, p.old))
            create_failed(path, QStringLiteral("It cannot be replaced whole: it has other links or "
                                               "another owner"));
        refuse_unwritable(path);
    }

    // Beside the files, so that the renames stay on one file system; removed with all it holds
    // (temporaries, or the replaced files once the set is in place) whatever happens.
    QTemporaryDir temp(QDir(folder).filePath(QStringLiteral(".vannoque-save-XXXXXX")));
    if (!temp.isValid()) create_failed(files.front().path, temp.errorString());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        Planned& p = plan[i];
        p.temp = temp.filePath(QString::number(i));
        p.backup = p.temp + QStringLiteral(".replaced");
        const std::string reason =
            write_new_file(p.temp, p.file->bytes, p.exists ? &p.old : nullptr);
        if (!reason.empty()) set_write_failed(p.file->path, reason);
    }
    for (Planned& p : plan) {
        const QByteArray path = QFile::encodeName(p.file->path);
        if (p.exists) {
            if (::rename(path.constData(), QFile::encodeName(p.backup).constData()) != 0) {
                const std::string reason = system_reason();
                roll_back(plan);
                set_write_failed(p.file->path, reason);
            }
            p.backed_up = true;
        }
        if (::rename(QFile::encodeName(p.temp).constData(), path.constData()) != 0) {
            const std::string reason = system_reason();
            roll_back(plan);
            set_write_failed(p.file->path, reason);
        }
        p.moved = true;
    }
    // The renames themselves reach the disk with the folder.
    if (const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace vannoque
