#include "atomic_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "errors.h"
#include "file_errors.h"

namespace vannoque {

void write_file_atomically(const QString& path, const QByteArray& bytes) {
    // Replacing by rename would get past a file that may not be written: ask the system first,
    // opening it for appending, which changes nothing in it.
    if (QFileInfo::exists(path)) {
        QFile existing(path);
        if (!existing.open(QIODevice::WriteOnly | QIODevice::Append))
            fail_create(path, existing.errorString());
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) fail_create(path, file.errorString());
    // flush() before commit(): commit() alone has been seen to report success after a short write
    // (a file-size limit), which would put a truncated file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
        fail("Stream write error");
}

}  // namespace vannoque
