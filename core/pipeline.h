// The one way from a record to its response spectrum, under every front end (the window's
// spectrum command, vannoque-spectra, the Python module, the benchmarks): period grids, the
// oscillator of each period, the sweep, and the spectrum quantities.
//
// Units: record in mm/s², dt and periods in s, SD in mm, SV and PSV in mm/s, SA and PSA in
// multiples of the gravity given (mm/s² per g).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "errors.h"
#include "run_control.h"
#include "solvers.h"

namespace vannoque {

// Period grids. Each throws AppError for a grid it cannot form.

inline constexpr std::int32_t kMaxPeriods = 100000;

// The window's rule: count = (t_end − t_start)/dT rounded to the nearest integer, ties to even,
// then periods i·dT + t_start for i = 0 … count, with the window's faults and refusals. Periods
// may be negative or 0 (the window's sweep gives them meaning); parse_period_grid refuses them.
std::vector<double> linear_periods(double t_start, double t_end, double dT);

// The rule in its parts, for the window, which forms the count before it reads its other fields
// and runs the periods that can be formed before it reports the one that cannot.
//
// (t_end − t_start)/dT in extended precision, rounded to the nearest integer with ties to even:
// the number of period intervals. dT = 0 is a division by zero (0/0 when t_end = t_start); a
// quotient beyond the 32-bit range is an invalid operation.
std::int32_t period_count(double t_start, double t_end, double dT);
// Refuses a count that gives no period (−1, −2), a negative length (−3 or less: "Range check
// error") or more than kMaxPeriods periods.
void check_period_count(std::int32_t count);
// Periods i·dT + t_start for i = 0 … count, each formed from its index in extended precision and
// rounded once, so no error builds up along the grid. A period beyond the double range ends the
// grid: `periods` holds those before it and `fault` its fault.
struct LinearPeriods {
    std::vector<double> periods;
    std::optional<AppError> fault;
};
LinearPeriods form_linear_periods(double t_start, double dT, std::int32_t count);

// n ≥ 1 periods from a to b, equally spaced in log T, both ends exactly as given: finite ends
// with 0 < a < b (a = b for n = 1).
std::vector<double> log_periods(double a, double b, int n);

// "a:b:step" (the linear rule, step > 0, b ≥ a), "log:a:b:n", or a list "0,0.01,0.1" (0 is
// the ground's row); numbers as read_number reads them (numbers.h), n a whole number. Every
// period ≥ 0, at most kMaxPeriods of them. Messages start with the text in quotes. With the
// comma as decimal separator (the window's suite page under such a locale) the numbers take the
// comma and a list's items are separated by semicolons: "log:0,02:4:80", "0,1;0,2;0,5".
std::vector<double> parse_period_grid(std::string_view text,
                                      std::string_view separator = ".");

// What separates a list's items where numbers use decimal_separator: ';' beside a comma, else ','.
char list_separator(std::string_view decimal_separator);

// "0.05" or "0.02,0.05,0.1", each 0 ≤ ξ < 1, numbers as read_number reads them. Messages start
// with the text in quotes.
std::vector<double> parse_dampings(std::string_view text);

// The oscillator that has period T: unit mass, K = c²/T², ω = c/T (c = kPeriodConstant), formed
// here for the sweep engine and for the quantities, each in extended precision and rounded once.
// T = 0, or a T so long that the stiffness rounds to 0, is a division by zero (as every solver
// would meet it) and a stiffness beyond the double range an overflow; a negative T gives the
// stiffness of its magnitude (and a negative ω).
struct Oscillator {
    double period, stiffness, omega;
};
Oscillator unit_oscillator(double T);

// Refuses a period above 0 whose oscillator unit_oscillator cannot form, in words a user can act
// on before any record runs: "the period 1e+300 s is too long: its stiffness (2π/T)² rounds to
// 0", "the period 1e-160 s is too short: its stiffness (2π/T)² lies beyond the double range".
void check_oscillator_periods(std::span<const double> periods);

// SD, SV, SA, PSV = ω·SD, PSA = ω²·SD/g. The Duhamel method gives SD and PSA only. A period of
// 0 is the ground itself: SA = PSA = peak |a|/g, the others 0.
struct SpectrumRow {
    double damping, period, sd;
    std::optional<double> sv, sa, psv;
    double psa;
};

struct SpectrumRequest {
    std::vector<double> periods;  // s, in the order wanted; 0 gives the ground's row
    std::vector<double> dampings;
    Method method = Method::Nigam;
    double gravity = kStandardGravity;  // mm/s² per g of SA and PSA
};

// Rows damping ratio by damping ratio, each over every period in the order given. Runs in the
// caller's threads (the caller's oneTBB arena). Throws AppError for a fault and for a quantity
// that is not finite (naming the period), Cancelled through the control. A period that is
// negative or not finite, or a gravity that is not a positive number, is refused. The first
// fault in damping and period order decides the message: the engine's faults as the extended
// solvers raise them, an oscillator that cannot be formed as "T = <period> s: <fault>".
// The control's total grows by the periods of every damping ratio, its done as they finish.
std::vector<SpectrumRow> response_spectrum(std::span<const double> record, double dt,
                                           const SpectrumRequest& request,
                                           RunControl* control = nullptr);

}  // namespace vannoque
