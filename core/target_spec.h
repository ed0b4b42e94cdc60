// The text that names a design spectrum on a command line or in a settings file:
//
//   gb50011:intensity=8,site=II,group=1,level=frequent   (level frequent, rare or fortification;
//                                                        amax= replaces the table's αmax)
//   asce7:sds=1.0,sd1=0.6,tl=8
//   ec8:type=1,ground=B,ag=0.25
//   @FILE                                                a file of period and Sa in g
//
// Codes, keys and words are read without regard to case; numbers as read_number reads them
// (numbers.h). The file of
// @FILE is the caller's to read (io reads it), so parsing touches no file.
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "design_spectrum.h"
#include "record_scaling.h"

namespace vannoque {

struct TargetFile {
    std::string path;
};

using TargetSpec = std::variant<DesignSpectrum, TargetFile>;

// Throws AppError for every mistake, naming the key and the values it accepts: an unknown code,
// a missing, unknown or repeated key, a value outside the code's tables or range.
TargetSpec parse_target_spec(std::string_view text);

// "Ta:Tb" (least squares over the range, 0 < Ta ≤ Tb) or "@T1" (match at T1 > 0), in s; numbers
// as read_number reads them.
ScaleRule parse_scale_rule(std::string_view text);

// "low:high", 0 < low ≤ high.
ScaleLimits parse_scale_limits(std::string_view text);

}  // namespace vannoque
