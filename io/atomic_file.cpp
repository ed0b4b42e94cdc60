#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "file_errors.h"

namespace vannoque {
namespace {

[[noreturn]] void create_failed(const QString& path, const QString& reason) {
    const std::string why = file_reason(reason);
    throw WriteError("Cannot create file \"" + QFileInfo(path).absoluteFilePath().toStdString() +
                         "\". " + why,
                     path, why);
}

[[noreturn]] void write_failed(const QString& path, const QString& reason) {
    std::string why = file_reason(reason);
    if (why.empty()) why = "write error";
    throw WriteError("Stream write error", path, why);
}

// Renaming would get past a file that may not be written: ask the system first, opening it for
// appending, which changes nothing in it.
void refuse_unwritable(const QString& path) {
    if (!QFileInfo::exists(path)) return;
    QFile existing(path);
    if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
        create_failed(path, existing.errorString());
}

// Writes the temporary beside path and renames it into place. With `keep`, the temporary first
// takes the old file's mode and group (QSaveFile would give it the default mode, and the user's
// group); when that is not allowed (a group the user is not in), nothing is written and the
// result is false.
bool replace_whole(const QString& path, const QByteArray& bytes, const struct stat* keep) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) create_failed(path, file.errorString());
    if (keep && (::fchmod(file.handle(), keep->st_mode & 07777) != 0 ||
                 ::fchown(file.handle(), static_cast<uid_t>(-1), keep->st_gid) != 0))
        return false;  // the temporary is removed with `file`
    // flush() before commit(): commit() alone has been seen to report success after a short write
    // (a file-size limit), which would put a truncated file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        write_failed(path, file.errorString());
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

// Empties the file and writes it anew: owner, mode, links and inode stay.
void write_in_place(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        create_failed(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) write_failed(path, file.errorString());
}

}  // namespace

void write_file_keeping_it(const QString& path, const QByteArray& bytes) {
    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    if (::lstat(native.constData(), &existing) != 0) {
        if (errno != ENOENT) create_failed(path, QString::fromLocal8Bit(std::strerror(errno)));
        replace_whole(path, bytes, nullptr);  // a new file
        return;
    }
    if (S_ISLNK(existing.st_mode)) create_failed(path, QStringLiteral("It is a symbolic link"));
    if (replacing_changes_only_the_content(path, existing)) {
        refuse_unwritable(path);
        if (replace_whole(path, bytes, &existing)) return;
    }
    write_in_place(path, bytes);
}

}  // namespace vannoque
