#include "file_errors.h"

#include <QFileInfo>

#include "errors.h"

namespace vannoque {

std::string file_reason(const QString& error_string) {
    std::string reason = error_string.toStdString();
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '\n' ||
                               reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

void fail_open(const QString& path, const QString& reason) {
    fail("Cannot open file \"" + QFileInfo(path).absoluteFilePath().toStdString() + "\". " +
         file_reason(reason));
}

void fail_create(const QString& path, const QString& reason) {
    fail("Cannot create file \"" + QFileInfo(path).absoluteFilePath().toStdString() + "\". " +
         file_reason(reason));
}

}  // namespace vannoque
