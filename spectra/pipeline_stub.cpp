// Stand-in for core/pipeline.cpp until it lands; removed then.
#include <tbb/parallel_for.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "checked.h"
#include "errors.h"
#include "pipeline.h"
#include "spectrum.h"
#include "sweep_engine.h"

namespace vannoque {
namespace {
double number(std::string_view t) {
    double v = 0;
    const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole text must parse as one finite number: an empty part, trailing characters, or an
    // infinity or NaN all fail.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size() || !std::isfinite(v))
        fail("'" + std::string(t) + "' is not a number");
    return v;
}
// Keeps empty parts, so "1,,2" gives three parts and empty text gives one empty part, which
// number() then refuses.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}
}  // namespace

std::vector<double> linear_periods(double a, double b, double step) {
    const std::int32_t count = period_count(a, b, step);
    check_period_count(count);
    std::vector<double> periods;
    // Each period is computed from its index rather than by adding the step again and again, so
    // rounding does not accumulate; indices run from 0 to count inclusive, giving count + 1
    // periods.
    for (std::int32_t i = 0; i <= count; ++i) periods.push_back(store(ext(i) * step + a));
    return periods;
}

std::vector<double> log_periods(double a, double b, int n) {
    if (!(a > 0) || !(b > a)) fail("a log grid needs 0 < start < end");
    if (n < 2) fail("a log grid needs at least 2 periods");
    std::vector<double> periods(static_cast<std::size_t>(n));
    const double span = std::log(b / a);
    // Spaces periods evenly in log(T), e.g. a = 0.1, b = 10, n = 3 gives about 0.1, 1 and 10.
    for (int i = 0; i < n; ++i) periods[i] = a * std::exp(span * double(i) / double(n - 1));
    // Pins both ends to the exact inputs, which exp(log(b / a)) can miss by rounding.
    periods.front() = a;
    periods.back() = b;
    return periods;
}

std::vector<double> parse_period_grid(std::string_view text) {
    std::vector<double> periods;
    // Tested before the plain ':' form, because "log:" text also contains colons.
    if (text.starts_with("log:")) {
        const auto p = split(text, ':');
        if (p.size() != 4) fail("write log:start:end:count");
        // The count is truncated to an int, so "log:0.1:10:3.7" asks for 3 periods.
        periods = log_periods(number(p[1]), number(p[2]), int(number(p[3])));
    } else if (text.find(':') != std::string_view::npos) {
        const auto p = split(text, ':');
        if (p.size() != 3) fail("write start:end:step");
        periods = linear_periods(number(p[0]), number(p[1]), number(p[2]));
    } else {
        for (auto part : split(text, ',')) periods.push_back(number(part));
    }
    // Applies to all three forms, so a list or grid with a negative period is refused.
    for (double T : periods)
        if (!(T >= 0) || !std::isfinite(T)) fail("the period " + std::to_string(T) + " is negative");
    return periods;
}

std::vector<double> parse_dampings(std::string_view text) {
    std::vector<double> d;
    for (auto part : split(text, ',')) {
        const double xi = number(part);
        // The negated test also refuses a NaN damping ratio.
        if (!(xi >= 0 && xi < 1))
            fail("the damping ratio '" + std::string(part) + "' lies outside 0 ≤ ξ < 1");
        d.push_back(xi);
    }
    return d;
}

Oscillator unit_oscillator(double T) {
    return {T, store(kPeriodConstantSquared / (ext(T) * T)), store(kPeriodConstant / T)};
}

std::vector<SpectrumRow> response_spectrum(std::span<const double> record, double dt,
                                           const SpectrumRequest& request, RunControl* control) {
    double pga = 0;
    for (double a : record) pga = std::max(pga, std::fabs(a));
    std::vector<double> positive;
    for (double T : request.periods)
        if (T > 0) positive.push_back(T);
    const double g = request.gravity;
    std::vector<SweepPeaks> peaks(request.dampings.size());
    // Damping ratios run in parallel, each writing only its own slot of peaks.
    tbb::parallel_for(std::size_t{0}, request.dampings.size(), [&](std::size_t d) {
        peaks[d] = sweep_peaks(request.method, positive, record, dt, request.dampings[d], 1.0, 0,
                               control);
    });
    std::vector<SpectrumRow> rows;
    for (std::size_t d = 0; d < request.dampings.size(); ++d) {
        // k indexes the positive periods' peaks and advances only for rows with T > 0, keeping it
        // aligned with the positive list.
        std::size_t k = 0;
        for (double T : request.periods) {
            const double xi = request.dampings[d];
            if (T == 0) {
                // At T = 0 the oscillator follows the ground, so its accelerations are PGA/g and
                // the other quantities are zero.
                rows.push_back({xi, 0, 0, 0.0, pga / g, 0.0, pga / g});
                continue;
            }
            const SweepPeaks& p = peaks[d];
            const double w = unit_oscillator(T).omega;
            SpectrumRow row{xi, T, p.disp[k], {}, {}, {}, w * w * p.disp[k] / g};
            // Only Nigam fills sv, sa and psv; other methods leave them empty, and value_or(0)
            // lets the check below skip them.
            if (request.method == Method::Nigam) {
                row.sv = p.velocity[k];
                row.sa = p.acceleration[k] / g;
                row.psv = w * p.disp[k];
            }
            for (double v : {row.sd, row.psa, row.sv.value_or(0), row.sa.value_or(0),
                             row.psv.value_or(0)})
                if (!std::isfinite(v)) {
                    char t[32];
                    std::snprintf(t, sizeof t, "%g", T);
                    fail(std::string("T = ") + t + " s: a quantity is not finite");
                }
            // Rows are ordered by damping ratio, then by period as given.
            rows.push_back(row);
            ++k;
        }
    }
    return rows;
}

}  // namespace vannoque
