#pragma once

#include <QString>

namespace vannoque {

// The application title from the program file: its name without folder and without everything
// from the first full stop on, every character after the first lowered ("AbcDef.exe" → "Abcdef").
// It is the caption of the error box.
QString application_title(const QString& program_path);

}  // namespace vannoque
