// Writing a whole file so that it is either complete or absent: the bytes go to a temporary
// file beside the target, which is renamed over it only when everything was written.
#pragma once

#include <QByteArray>
#include <QString>

namespace vannoque {

// "Cannot create file \"%s\". %s" when the file (or its temporary) cannot be created, or when
// an existing file may not be written; "Stream write error" when writing fails. Either way the
// target is as it was and no temporary is left.
void write_file_atomically(const QString& path, const QByteArray& bytes);

}  // namespace vannoque
