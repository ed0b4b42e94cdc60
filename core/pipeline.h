// The one way from a record to its response spectrum, under every front end (the window's
// spectrum command, vannoque-spectra, the Python module, the benchmarks): period grids, the
// oscillator of each period, the sweep, and the spectrum quantities.
//
// Units: record in mm/s², dt and periods in s, SD in mm, SV and PSV in mm/s, SA and PSA in
// multiples of the gravity given (mm/s² per g).
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "run_control.h"
#include "solvers.h"

namespace vannoque {

// Period grids. Each throws AppError for a grid it cannot form.

// The window's rule: count = (t_end − t_start)/dT rounded to the nearest integer, ties to even,
// then periods i·dT + t_start for i = 0 … count, with the window's faults and refusals.
std::vector<double> linear_periods(double t_start, double t_end, double dT);

// n periods from a to b, equally spaced in log T, both ends included.
std::vector<double> log_periods(double a, double b, int n);

// "a:b:step" (the linear rule), "log:a:b:n", or a list "0,0.01,0.1" (0 is the ground's row);
// numbers with the point. Every period finite and ≥ 0.
std::vector<double> parse_period_grid(std::string_view text);

// "0.05" or "0.02,0.05,0.1", each 0 ≤ ξ < 1.
std::vector<double> parse_dampings(std::string_view text);

// The oscillator that has period T: unit mass, K = c²/T², ω = c/T (c = kPeriodConstant), formed
// once here for the sweep and for the quantities.
struct Oscillator {
    double period, stiffness, omega;
};
Oscillator unit_oscillator(double T);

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
// that is not finite (naming the period), Cancelled through the control.
std::vector<SpectrumRow> response_spectrum(std::span<const double> record, double dt,
                                           const SpectrumRequest& request,
                                           RunControl* control = nullptr);

}  // namespace vannoque
