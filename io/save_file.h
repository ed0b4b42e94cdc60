// Writing a whole file so that a failure never damages the file it replaces.
#pragma once

#include <QByteArray>
#include <QString>

namespace vannoque {

// Writes the bytes to a temporary file beside path and renames it into place only when
// everything was written. "Cannot create file \"%s\". %s" when the file cannot be created (or
// an existing one may not be written), "Stream write error" when writing fails.
void save_file(const QString& path, const QByteArray& bytes);

}  // namespace vannoque
