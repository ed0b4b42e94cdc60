// Checked arithmetic. Intermediate results are carried in long double (the x87 80-bit format
// here); a fault is raised at the operation that causes it, so a command stops exactly where
// its arithmetic goes wrong and no infinity or NaN ever reaches the workspace.
#pragma once

#include <cmath>

#include "errors.h"

namespace vannoque {

using ext = long double;

// Rounds an extended result to double when it is stored. NaN would come from an invalid
// operation upstream; infinity after rounding is an overflow.
inline double store(ext value) {
    if (std::isnan(value)) fail(msg::kInvalidOp);
    const double d = static_cast<double>(value);
    if (std::isinf(d)) fail(msg::kOverflow);
    return d;
}

inline ext checked_div(ext num, ext den) {
    if (den == 0) fail(num == 0 || std::isnan(num) ? msg::kInvalidOp : msg::kDivByZero);
    return num / den;
}

inline ext checked_sqrt(ext x) {
    if (x < 0 || std::isnan(x)) fail(msg::kInvalidOp);
    return std::sqrt(x);
}

}  // namespace vannoque
