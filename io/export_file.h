// The two export files: comma-separated text in the locale's character set, no byte-order mark,
// every line ended by CR LF.
//
//   time history: no header; "%0.3F,%0.6E" of i·dt and the displacement, i = 0, 2, 4 … nstep
//   spectrum:     "Period,Acc_Spec,Disp_Spec", then "%0.3F,%0.6E,%0.6E" per period
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>

#include "workspace.h"

namespace vannoque {

// Refuses with "No time history has been computed for %d steps" when the table does not hold
// rows 0 ... nstep. A negative nstep gives no line.
QStringList time_history_lines(const Workspace& ws, std::int32_t nstep, double dt,
                               std::string_view separator);

// The header, then one line per period of the last sweep (none before the first sweep).
QStringList spectrum_lines(const Workspace& ws, std::string_view separator);

// Writes the lines to a temporary file beside path and puts it in place only when everything
// was written, so a failure leaves an existing file as it was. "Cannot create file \"%s\". %s"
// when the file cannot be created, "Stream write error" when writing fails.
void write_lines(const QString& path, const QStringList& lines);

}  // namespace vannoque
