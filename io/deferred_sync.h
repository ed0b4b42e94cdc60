// Many result files made durable by one sync at the end of a batch, not one flush a file.
//
// write_file_syncing_later writes a file by the exports' rule (write_file_keeping_it with
// Flush::Later) and notes its folder; sync_written_folders then asks the system once per folder
// to write everything of that folder's file system to the disk (syncfs), which takes the files'
// data, their names and the renames that put them in place. Until it has returned, a power cut
// may leave any of those files empty, short or missing: a reader that resumes from them checks
// that each is complete before it trusts it.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace vannoque {

// write_file_keeping_it(path, bytes, Flush::Later), the folder noted. Throws WriteError.
void write_file_syncing_later(const QString& path, const QByteArray& bytes);

// One sync of each folder noted since the last call (the noted set is then emptied). Returns the
// failures, each "<folder>: <the system's reason>"; nothing when all reached the disk.
std::vector<std::string> sync_written_folders();

}  // namespace vannoque
