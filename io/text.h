// Text in messages.
#pragma once

#include <QString>
#include <string>

namespace vannoque {

// A path or name as a message shows it: whole, in the local 8-bit encoding the system names files
// in, so that a message names the very file.
std::string text_of(const QString& s);

}  // namespace vannoque
