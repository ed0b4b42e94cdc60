#include "rotd.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "checked.h"
#include "coefficients.h"
#include "errors.h"
#include "pipeline.h"
#include "plain_number.h"
#include "rotd_kernels.h"

namespace vannoque {
namespace {

using rotd_kernels::kAngles;
using rotd_kernels::kBlockPeriods;

// cos θ and sin θ of θ = 0° … 179°, from extended-precision values, with the mirror angles
// exactly symmetric (the kernel forms the peak at 180° − θ from the products of θ) and cos 90°
// exactly 0, so that 0° and 90° are the components themselves.
struct AngleTable {
    double cosine[kAngles], sine[kAngles];
    AngleTable() {
        for (int k = 0; k <= kAngles / 2; ++k) {
            const ext theta = k * (std::numbers::pi_v<ext> / 180);
            cosine[k] = k == 90 ? 0.0 : static_cast<double>(std::cos(theta));
            sine[k] = k == 0 ? 0.0 : static_cast<double>(std::sin(theta));
            if (k > 0 && k < kAngles / 2) {
                cosine[kAngles - k] = -cosine[k];
                sine[kAngles - k] = sine[k];
            }
        }
    }
};

void check_finite(std::span<const double> record, const char* which) {
    for (std::size_t i = 0; i < record.size(); ++i)
        if (!std::isfinite(record[i]))
            fail(std::string("Sample ") + std::to_string(i + 1) + " of the " + which +
                 " component is not a finite number");
}

// The ground's lanes carry the record itself: x' = a₁, so the "displacement" at every step is
// the acceleration there.
void set_ground_lane(rotd_kernels::RotdLanes& L, int l, double a1_start, double a2_start) {
    L.B12[l] = 1.0;
    L.x1_start[l] = a1_start;
    L.x2_start[l] = a2_start;
}

}  // namespace

void require_same_time_step(std::string_view name1, double dt1, std::string_view name2,
                            double dt2) {
    if (std::fabs(dt1 - dt2) <= 1e-6 * std::max(std::fabs(dt1), std::fabs(dt2))) return;
    fail(std::string(name1) + " has the time step " + plain_number(dt1) + " s but " +
         std::string(name2) + " has " + plain_number(dt2) +
         " s; the two components of a pair need the same time step");
}

namespace {

// The sweep behind every RotD spectrum: checks the input, pads the components, runs every
// (period, damping ratio) pair, damping ratio by damping ratio, in the lanes of one sweep (a block
// fills across the damping ratios) and hands each pair's 180 peaks (as PSA, in g, angle by angle)
// to row(j, peaks) in the block's thread, j = d·periods.size() + p, which returns the name of a
// quantity it formed beyond the double range, or nullptr. Throws as rotd_spectrum documents, the
// first fault in pair order.
template <class Row>
void rotd_sweep(std::span<const double> component1, std::span<const double> component2, double dt,
                std::span<const double> periods, std::span<const double> dampings, double gravity,
                RunControl* control, Row row) {
    if (component1.empty() || component2.empty()) fail(msg::kNoRecord);
    if (!std::isfinite(dt) || dt <= 0)
        fail("The time step " + plain_number(dt) + " s is not a positive number");
    for (const double damping : dampings)
        if (!(damping >= 0 && damping < 1))
            fail("The damping ratio " + plain_number(damping) + " is outside 0 ≤ ξ < 1");
    if (!std::isfinite(gravity) || gravity <= 0)
        fail("The gravity " + plain_number(gravity) + " mm/s² is not a positive number");
    for (double T : periods)
        if (!std::isfinite(T) || T < 0)
            fail("The period " + plain_number(T) + " s is not a number ≥ 0");
    check_finite(component1, "first");
    check_finite(component2, "second");

    // Both components padded with zeros to the longer's length.
    const std::size_t n = std::max(component1.size(), component2.size());
    std::vector<double> a1(n, 0.0), a2(n, 0.0);
    std::copy(component1.begin(), component1.end(), a1.begin());
    std::copy(component2.begin(), component2.end(), a2.begin());
    const auto nstep = static_cast<std::int64_t>(n - 1);

    static const AngleTable angles;
    const std::size_t P = periods.size() * dampings.size();
    std::vector<double> pair_T(P), pair_xi(P);
    for (std::size_t d = 0; d < dampings.size(); ++d)
        for (std::size_t p = 0; p < periods.size(); ++p) {
            pair_T[d * periods.size() + p] = periods[p];
            pair_xi[d * periods.size() + p] = dampings[d];
        }
    std::vector<const char*> out_of_range(P, nullptr);  // the quantity beyond the range
    std::vector<std::string> fault(P);  // a pair whose coefficients could not be formed
    if (control) control->total += static_cast<std::int64_t>(P);
    const std::size_t blocks = (P + kBlockPeriods - 1) / kBlockPeriods;
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, blocks, 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            for (std::size_t b = range.begin(); b != range.end(); ++b) {
                if (control && control->cancelled()) return;
                const std::size_t first = b * kBlockPeriods;
                const int count = static_cast<int>(std::min<std::size_t>(kBlockPeriods, P - first));
                rotd_kernels::RotdLanes lanes{};
                double scale[kBlockPeriods] = {};  // PSA per unit of peak
                int used = 0;                      // lanes set up before the block's first fault
                for (; used < count; ++used) {
                    const double T = pair_T[first + used];
                    if (T == 0) {
                        set_ground_lane(lanes, used, a1[0], a2[0]);
                        scale[used] = 1.0 / gravity;
                        continue;
                    }
                    try {
                        const UnitNigam u = unit_nigam_coefficients(T, dt, pair_xi[first + used]);
                        put_step_matrices(lanes, used, u.k);
                        scale[used] = u.K / gravity;  // ω² = K/m for the unit mass
                    } catch (const AppError& e) {
                        fault[first + used] = "The period " + plain_number(T) + " s: " + e.what();
                        break;
                    }
                }
                if (used > 0)
                    rotd_kernels::rotd_block(lanes, a1.data(), a2.data(), nstep, angles.cosine,
                                             angles.sine, used);
                for (int l = 0; l < used; ++l) {
                    double peaks[kAngles];
                    for (int a = 0; a < kAngles; ++a) peaks[a] = lanes.peak[a][l] * scale[l];
                    const bool response_out =
                        lanes.end_state[l] != 0 ||
                        !std::isfinite(*std::max_element(peaks, peaks + kAngles));
                    const char* formed_out = row(first + l, peaks);
                    out_of_range[first + l] = response_out ? "The response" : formed_out;
                }
                if (control) control->done += count;
            }
        },
        tbb::simple_partitioner());
    check_cancel(control);
    for (std::size_t j = 0; j < P; ++j) {
        if (!fault[j].empty()) fail(fault[j]);
        if (out_of_range[j])
            fail(std::string(out_of_range[j]) + " at the period " + plain_number(pair_T[j]) +
                 " s goes beyond the double range");
    }
}

}  // namespace

std::vector<RotdRow> rotd_spectrum(std::span<const double> component1,
                                   std::span<const double> component2, double dt,
                                   std::span<const double> periods, double damping, double gravity,
                                   RunControl* control) {
    return rotd_spectra(component1, component2, dt, periods, std::span<const double>(&damping, 1),
                        gravity, control);
}

std::vector<RotdRow> rotd_spectra(std::span<const double> component1,
                                  std::span<const double> component2, double dt,
                                  std::span<const double> periods, std::span<const double> dampings,
                                  double gravity, RunControl* control) {
    std::vector<RotdRow> rows(periods.size() * dampings.size());
    rotd_sweep(component1, component2, dt, periods, dampings, gravity, control,
               [&](std::size_t j, double* peaks) {
                   RotdRow& row = rows[j];
                   row.period = periods[j % periods.size()];
                   const double* largest = std::max_element(peaks, peaks + kAngles);
                   row.rotd100 = *largest;
                   row.rotd100_angle = static_cast<int>(largest - peaks);
                   // The product of the two PSA leaves the double range before either does
                   // (two 1e300 g records): then the roots are taken first.
                   const double p0 = peaks[0], p90 = peaks[kAngles / 2], product = p0 * p90;
                   row.gm = std::isnormal(product) || (product == 0 && (p0 == 0 || p90 == 0))
                                ? std::sqrt(product)
                                : std::sqrt(p0) * std::sqrt(p90);
                   std::sort(peaks, peaks + kAngles);
                   row.rotd00 = peaks[0];
                   row.rotd50 = (peaks[kAngles / 2 - 1] + peaks[kAngles / 2]) / 2;
                   return !std::isfinite(row.rotd50) ? "RotD50"
                          : !std::isfinite(row.gm)   ? "GM"
                                                     : nullptr;
               });
    return rows;
}

std::vector<double> rotdnn_spectrum(std::span<const double> component1,
                                    std::span<const double> component2, double dt,
                                    std::span<const double> periods, double damping,
                                    double percentile, double gravity, RunControl* control) {
    if (!(percentile >= 0 && percentile <= 100))
        fail("The RotD percentile " + plain_number(percentile) + " is outside 0 … 100");
    std::vector<double> psa(periods.size());
    // Rank p/100·179 among the sorted peaks, (1 − f)·below + f·above: at the ranks of RotD00,
    // RotD50 and RotD100 the very values rotd_spectrum forms (halving is exact).
    const double rank = percentile / 100 * (kAngles - 1);
    const int below = std::min(static_cast<int>(rank), kAngles - 1);
    const double fraction = rank - below;
    rotd_sweep(component1, component2, dt, periods, std::span<const double>(&damping, 1), gravity,
               control, [&](std::size_t j, double* peaks) {
                   std::sort(peaks, peaks + kAngles);
                   psa[j] = fraction == 0
                                ? peaks[below]
                                : (1 - fraction) * peaks[below] + fraction * peaks[below + 1];
                   return std::isfinite(psa[j]) ? nullptr : "The RotD percentile";
               });
    return psa;
}

}  // namespace vannoque
