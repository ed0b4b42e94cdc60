// Writing a whole file, keeping the file what it was.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "errors.h"

namespace vannoque {

// A file that could not be written. what() is the window's message ("Cannot create file ..." or
// "Stream write error"); path and reason (the system's, e.g. "No space left on device") let the
// batch program name the file its own way.
class WriteError : public AppError {
  public:
    WriteError(const std::string& message, QString path, std::string reason)
        : AppError(message), path(std::move(path)), reason(std::move(reason)) {}
    QString path;
    std::string reason;
};

// The window's exports and chart images and the batch program's results: the file stays what it
// was (owner, group, mode, hard links). Replaced all or nothing where that changes nothing but
// the content (a new file, or a regular file of one link that the user owns, in a folder the user
// may write): the bytes go to a temporary beside it, renamed over it only when all were written,
// so a failure leaves the old file and no temporary. Any other regular file is emptied and written
// in place, and a write that fails part-way ("Stream write error") leaves it short. A symbolic link
// is refused
// ("Cannot create file \"%s\". It is a symbolic link"), whether it leads to a file, nowhere or
// round in a loop: the name to write is the file itself, never a pointer to another file a
// program or another user could have planted there.
void write_file_keeping_it(const QString& path, const QByteArray& bytes);

// The same with the choice of when the bytes reach the disk. Flush::Now (the form above) flushes
// a file replaced whole before renaming it into place. Flush::Later leaves that to the caller,
// who makes every such file durable at once (sync_written_folders, deferred_sync.h): until then a
// power cut may leave the file empty, short or missing, and, where it replaced a file, neither
// the old content nor the new. A failure is reported as by the form above either way.
enum class Flush { Now, Later };
void write_file_keeping_it(const QString& path, const QByteArray& bytes, Flush flush);

// A set of files that belong together (a suite's tables and records), written into one folder
// all or none. Before anything is written, every path is checked: the same folder for all, no
// name twice (letter case aside, as some file systems ignore it), and each existing file one that
// can be replaced whole, changing nothing but its content (as above; a symbolic link, anything
// but a regular file, a file of several links or of another owner is refused). The bytes then go
// to a temporary folder beside the files; only when every file has been written whole are they
// renamed into place, each taking the mode and group of the file it replaces. A failure leaves
// every file as it was and no temporary behind, and throws a WriteError that names the file
// ("Cannot write file \"%s\". %s; nothing was saved", with the system's reason, such as "No
// space left on device"). A file that cannot be created is "Cannot create file ..." as above.
struct FileBytes {
    QString path;
    QByteArray bytes;
};
void write_files_all_or_none(const std::vector<FileBytes>& files);

}  // namespace vannoque
