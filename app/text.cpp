/*
 * Converts a QString to std::string in the local 8-bit encoding.
 */
#include "text.h"

namespace vannoque::app {

std::string text_of(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

}  // namespace vannoque::app
