// A record written as a PEER AT2 file, in g, so that the window's suites can be handed to any
// program that reads the database's records:
//
//   line 1  PEER NGA STRONG MOTION DATABASE RECORD
//   line 2  the title (the record's name and how it was scaled)
//   line 3  ACCELERATION TIME SERIES IN UNITS OF G
//   line 4  NPTS=   7995, DT=   .0050 SEC
//   then    the samples, five a line, "%15.7E" with the point whatever the locale
//
// Seven significant digits keep a sample within 5e-8 of its value relative to it, as PEER's own
// files do.
#pragma once

#include <QByteArray>
#include <span>
#include <string_view>

#include "solvers.h"

namespace vannoque {

// samples in mm/s², dt in s; gravity is mm/s² per g. Refuses an empty record, dt not above 0,
// a gravity not above 0 and a sample that is not finite (naming its index).
QByteArray at2_bytes(std::span<const double> samples, double dt, std::string_view title,
                     double gravity = kStandardGravity);

}  // namespace vannoque
