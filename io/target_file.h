// A design target given as a file: period in s and Sa in g, two columns a line, read by the
// rules of the columns record format (record_readers.h): blanks, a tab or a comma between the
// two; blank lines and '#' comments anywhere; one header line before the data (a line none of
// whose fields begins as a number does: "period_s,Sa_g"; a first line with any field that does,
// "0.1 O.5", is data and must read as two numbers); numbers as read_number reads them with the
// point (numbers.h); line breaks, encodings and binary content as RecordText. The points are
// then checked and interpolated by the core (TabulatedSpectrum).
//
// Every refusal is an AppError naming the file as given and the line: "path:line: ...".
#pragma once

#include <QByteArray>
#include <QString>
#include <string_view>
#include <vector>

#include "design_spectrum.h"
#include "target_spec.h"

namespace vannoque {

// The points of a target file's bytes, each with its line; name stands for the file.
std::vector<TargetPoint> parse_target_points(const QByteArray& bytes, const QString& name);

// Reads and checks a whole target file.
TabulatedSpectrum read_target_file(const QString& path);

// The spectrum a target text names, reading the file of "@FILE".
DesignSpectrum load_target(std::string_view text);

}  // namespace vannoque
