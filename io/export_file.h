// The two export files: comma-separated text in the locale's character set, no byte-order mark,
// every line ended by CR LF. Where the decimal separator is the comma, a semicolon separates the
// fields instead (header included), so that every line still holds its two or three fields.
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

// Writes the lines, each ended by CR LF, and keeps the file what it was: its owner, mode and
// links. A new file, or an existing regular file of one link owned by the user in a folder the
// user may write, is written beside and renamed into place only when complete, so a failure
// leaves the old file as it was. Every other file (in a read-only folder, owned by another user,
// with more links, or reached through a symlink) is emptied and written in place, as far as the
// write gets. "Cannot create file \"%s\". %s" with the system's reason when the file cannot be
// opened for writing (a file that may not be written, a symlink loop, a missing folder), "Stream
// write error" when writing fails.
void write_lines(const QString& path, const QStringList& lines);

}  // namespace vannoque
