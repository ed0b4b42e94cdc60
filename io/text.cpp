/*
 * Converts names and paths to std::string for messages, via the local 8-bit encoding.
 */
#include "text.h"

namespace vannoque {

std::string text_of(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

}  // namespace vannoque
