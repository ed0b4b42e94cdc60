#include "deferred_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <map>

#include "atomic_file.h"

namespace vannoque {
namespace {

// Each folder noted, open from its first file on: syncfs reports a write-back error of the file
// system that happened since the descriptor was opened (Linux 5.8 and later), so it is opened
// before the files are written. -1 (with the reason) when it could not be opened.
struct Folder {
    int fd = -1;
    int error = 0;
};
std::mutex g_mutex;
std::map<QString, Folder>& noted() {
    static std::map<QString, Folder> folders;
    return folders;
}

}  // namespace

void write_file_syncing_later(const QString& path, const QByteArray& bytes) {
    // Noted before the write: a write that fails part-way may still have renamed a file.
    {
        const QString folder = QFileInfo(path).absolutePath();
        std::lock_guard lock(g_mutex);
        if (!noted().count(folder)) {
            Folder f;
            f.fd = ::open(QFile::encodeName(folder).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            f.error = f.fd < 0 ? errno : 0;
            noted().emplace(folder, f);
        }
    }
    write_file_keeping_it(path, bytes, Flush::Later);
}

std::vector<std::string> sync_written_folders() {
    std::map<QString, Folder> folders;
    {
        std::lock_guard lock(g_mutex);
        folders.swap(noted());
    }
    std::vector<std::string> failures;
    for (const auto& [folder, f] : folders) {
        // syncfs writes out the whole file system the folder is on (the files' data and the
        // folder's entries); a folder's own fsync would take its entries only.
        int failed = f.error;
        if (f.fd >= 0) {
            if (::syncfs(f.fd) != 0) failed = errno;
            ::close(f.fd);
        }
        if (failed)
            failures.push_back(folder.toLocal8Bit().toStdString() + ": " + std::strerror(failed));
    }
    return failures;
}

}  // namespace vannoque
