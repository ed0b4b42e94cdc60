#include "export_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <cerrno>
#include <cstring>

#include "checked.h"
#include "errors.h"
#include "file_errors.h"
#include "numbers.h"

namespace vannoque {

namespace {

QString scientific(double value, int digits, std::string_view separator) {
    return QString::fromStdString(format_scientific(value, digits, separator));
}
QString fixed(double value, int decimals, std::string_view separator) {
    return QString::fromStdString(format_fixed(value, decimals, separator));
}

// Renaming a new file over the old one changes nothing but the content (and the inode number,
// which no other name refers to) only for a regular file of one link that the exporting user
// owns, in a folder that user may write. Anything else, a symlink included, is written in place.
bool replacing_changes_only_the_content(const QString& path, const struct stat& existing) {
    if (!S_ISREG(existing.st_mode) || existing.st_nlink != 1 || existing.st_uid != ::geteuid())
        return false;
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

// Empties the file and writes it anew, through a symlink to its target: owner, mode, links and
// inode stay. A write that fails part-way leaves the file short.
void write_in_place(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail_create(path, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.flush()) fail("Stream write error");
}

// All or nothing: the bytes go to a temporary file beside path, which takes the old file's mode
// and group and is renamed over it only when everything was written. A failure at any point
// leaves the old file as it was.
void replace_whole(const QString& path, const QByteArray& bytes, const struct stat* existing) {
    if (existing) {
        // Renaming would get past a file that may not be written: ask the system first, opening
        // it for appending, which changes nothing in it.
        QFile old(path);
        if (!old.open(QIODevice::WriteOnly | QIODevice::Append))
            fail_create(path, old.errorString());
    }
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly)) fail_create(path, file.errorString());
        // QSaveFile gives the temporary the default mode when the old file is read-only (root
        // may write it), and the user's group: both are set back to the old file's. A group the
        // user no longer belongs to cannot be given: then the file is written in place instead.
        const bool same_mode_and_group =
            !existing || (::fchmod(file.handle(), existing->st_mode & 07777) == 0 &&
                          ::fchown(file.handle(), static_cast<uid_t>(-1), existing->st_gid) == 0);
        if (same_mode_and_group) {
            // flush() before commit(): commit() alone has been seen to report success after a
            // short write (a file-size limit), which would put a truncated file in place of the
            // old one.
            if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
                fail("Stream write error");
            return;
        }
    }  // the temporary is removed here
    write_in_place(path, bytes);
}

}  // namespace

QStringList time_history_lines(const Workspace& ws, std::int32_t nstep, double dt,
                               std::string_view separator) {
    if (nstep >= 0) check_time_history(ws, nstep);  // a negative count writes no line
    const auto& displacement = ws.th_data[th_col::kDisplacement];
    QStringList lines;
    for (std::int32_t i = 0; i <= nstep; i += 2) {
        // The product of the index and dt, not a running sum.
        const double t = store(ext(i) * dt);
        lines << fixed(t, 3, separator) + u',' + scientific(displacement[i], 6, separator);
    }
    return lines;
}

QStringList spectrum_lines(const Workspace& ws, std::string_view separator) {
    QStringList lines{QStringLiteral("Period,Acc_Spec,Disp_Spec")};
    if (ws.spec_period.empty()) return lines;
    for (std::int32_t i = 1; i <= ws.spec_count + 1; ++i) {
        lines << fixed(ws.spec_period[i], 3, separator) + u',' +
                     scientific(ws.spec_alpha[i], 6, separator) + u',' +
                     scientific(ws.spec_kdisp[i], 6, separator);
    }
    return lines;
}

void write_lines(const QString& path, const QStringList& lines) {
    QStringEncoder encoder(QStringEncoder::System, QStringEncoder::Flag::Stateless);
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += encoder.encode(line);
        bytes += "\r\n";
    }

    const QByteArray native = QFile::encodeName(path);
    struct stat existing {};
    if (::lstat(native.constData(), &existing) != 0) {
        if (errno != ENOENT) fail_create(path, QString::fromLocal8Bit(std::strerror(errno)));
        replace_whole(path, bytes, nullptr);  // a new file
    } else if (replacing_changes_only_the_content(path, existing)) {
        replace_whole(path, bytes, &existing);
    } else {
        write_in_place(path, bytes);
    }
}

}  // namespace vannoque
