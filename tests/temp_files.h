// Files a test writes and reads back in a temporary folder of its own.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace vannoque::testing {

class TempFiles {
  public:
    QString path(const QString& name) const { return dir.filePath(name); }
    // Writes the bytes as name in the folder and returns the file's full path.
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QByteArray readFile(const QString& file) const {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    QTemporaryDir dir;
};

}  // namespace vannoque::testing
