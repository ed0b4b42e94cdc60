// The messages of files that cannot be read or written, with the full path and the operating
// system's reason.
#pragma once

#include <QString>
#include <string>

namespace vannoque {

// The operating system's description of a file error, without trailing spaces, line breaks and
// full stops, as it stands inside "Cannot open file ..." and "Cannot create file ...".
std::string file_reason(const QString& error_string);

// "Cannot open file \"%s\". %s" and "Cannot create file \"%s\". %s".
[[noreturn]] void fail_open(const QString& path, const QString& reason);
[[noreturn]] void fail_create(const QString& path, const QString& reason);

}  // namespace vannoque
