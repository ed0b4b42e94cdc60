/*
 * Turns a program path into a title: the file name cut at its first dot, with every character
 * after the first lowercased.
 */
#include "app_title.h"

#include <QFileInfo>

namespace vannoque {

QString application_title(const QString& program_path) {
    QString name = QFileInfo(program_path).fileName();
    const qsizetype stop = name.indexOf(u'.');
    if (stop >= 0) name.truncate(stop);
    return name.left(1) + name.mid(1).toLower();
}

}  // namespace vannoque
