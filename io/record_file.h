// The ground-motion record file: one acceleration in mm/s² per line, nothing else.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string_view>
#include <vector>

#include "run_control.h"

namespace vannoque {

// The lines of a record file's bytes. Encoding by byte-order mark (EF BB BF UTF-8, FF FE UTF-16
// little-endian, FE FF UTF-16 big-endian), else the locale's character set; the text ends at the
// first NUL; CR LF, LF and CR each end a line, and a break at the very end starts no further
// line.
QStringList record_lines(const QByteArray& bytes);

// The whole file's bytes. Throws "Cannot open file \"%s\". %s" when the file cannot be read.
QByteArray read_file_bytes(const QString& path);

// The samples of a record file's bytes: every line converted with the text-to-real conversion and
// this decimal separator. Throws the conversion's message for the first line that is not a
// number. Counts the lines converted in control and stops with Cancelled when asked to.
std::vector<double> record_values(const QByteArray& bytes, std::string_view separator,
                                  RunControl* control = nullptr);

}  // namespace vannoque
