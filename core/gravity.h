// The acceleration of gravity, mm/s², and which part of the program uses which.
//
// Two values, each used whole by the paths that take it, so that a path never mixes them:
//
// - kGravity, 9800 mm/s²: the window's first two pages (time history and spectrum). Every ratio
//   to g there (the base-shear coefficient, ALPHA, the acceleration spectrum, the measures line's
//   PGA) divides by it, and a record in g imported there is converted with it. The window has
//   always used it; its exports and tests depend on it.
// - kStandardGravity, 9806.65 mm/s² (standard gravity, SI): every other path. The window's
//   suite page (records in g read with it, PSA in g of it, scaled records written in g of it),
//   vannoque-spectra (its default; --gravity gives another), the Python module (its default;
//   gravity= gives another, and a Record carries the g it was read with) and the core's default
//   arguments. The design codes state their spectra in g, which standard gravity is.
//
// Where a path writes files it names its g: the batch program's manifest has gravity=, the
// Python module's Record its gravity; the suite page says its g beside its results.
#pragma once

namespace vannoque {

// Gravity in mm/s², the divisor of every acceleration ratio of the window's first two pages.
inline constexpr double kGravity = 9800.0;

// Standard gravity (SI), mm/s²: the g of every path but the window's first two pages.
inline constexpr double kStandardGravity = 9806.65;

}  // namespace vannoque
