// Writing a whole file, in the two ways the programs need.
#pragma once

#include <QByteArray>
#include <QString>

namespace vannoque {

// Complete or absent: the bytes go to a temporary file beside the target, which is renamed over
// it only when everything was written. "Cannot create file \"%s\". %s" when the file (or its
// temporary) cannot be created, or when an existing file may not be written; "Stream write
// error" when writing fails. Either way the target is as it was and no temporary is left.
void write_file_atomically(const QString& path, const QByteArray& bytes);

// The window's exports and chart images: the file stays what it was (owner, group, mode, links,
// a symlink stays a link). Replaced all or nothing as above where that changes nothing but the
// content: a new file, or a regular file of one link that the user owns, in a folder the user
// may write. Any other file is emptied and written in place, through a symlink to its target,
// and a write that fails part-way ("Stream write error") leaves it short.
void write_file_keeping_it(const QString& path, const QByteArray& bytes);

}  // namespace vannoque
