// Compiled once per instruction set through Highway's foreach_target; see smoothing_kernels.h.
#include "smoothing_kernels.h"

#include <cmath>

#undef HWY_TARGET_INCLUDE
// The accumulator lanes are summed below in lane order 0 … 7, so the whole sum has one fixed order
// on every target.
#define HWY_TARGET_INCLUDE "smoothing_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vannoque::smoothing_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// Eight partial sums whatever the vector width. Accumulator slot p = g·N + lane collects
// frequencies first + p, first + 8 + p, … both when N = 2 with four groups and when N = 8 with
// one, so each slot adds the same terms in the same order.
constexpr std::size_t kAccumulators = 8;

// sin Δ / Δ, as the vector loop forms it.
inline double Sinc(double delta, double s, double c, double sin_centre, double cos_centre) {
    // Same threshold and same expression order as the vector loop, so a tail frequency gets the
    // bits a lane would give it.
    if (std::fabs(delta) < kSeriesBelow) {
        const double d2 = delta * delta;
        return 1 - d2 / 6 * (1 - d2 / 20);
    }
    // sin(bL_k − bL_centre) expanded as s_k·cos_centre − c_k·sin_centre, then divided by Δ.
    return (s * cos_centre - c * sin_centre) / delta;
}

void WindowSums(const double* HWY_RESTRICT bL, const double* HWY_RESTRICT s,
                const double* HWY_RESTRICT c, const double* HWY_RESTRICT A, std::size_t first,
                std::size_t last, double bL_centre, double sin_centre, double cos_centre,
                double sums[2]) {
    const D d;
    const std::size_t N = hn::Lanes(d);
    constexpr std::size_t kMaxN = hn::MaxLanes(D());
    static_assert(kAccumulators % kMaxN == 0);
    constexpr std::size_t G = kAccumulators / kMaxN;
    const std::size_t groups = kAccumulators / N;  // G on every fixed-width target
    const V centre = hn::Set(d, bL_centre), sc = hn::Set(d, sin_centre),
            cc = hn::Set(d, cos_centre), one = hn::Set(d, 1.0), sixth = hn::Set(d, 6.0),
            twentieth = hn::Set(d, 20.0), below = hn::Set(d, kSeriesBelow), zero = hn::Zero(d);
    V weights[G], weighted[G];
    for (std::size_t g = 0; g < groups; ++g) weights[g] = weighted[g] = zero;
    std::size_t k = first;
    // Only whole runs of eight frequencies go through the lanes. For example, first = 3 and last =
    // 20 run 3 … 10 and 11 … 18 here and leave 19 to the scalar tail.
    for (; k + kAccumulators <= last; k += kAccumulators) {
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t i = k + g * N;
            const V delta = hn::Sub(hn::LoadU(d, bL + i), centre);
            // The quotient is formed in every lane, even at Δ = 0 where it is 0/0. The select
            // below replaces it with the series whenever |Δ| < kSeriesBelow, which includes Δ = 0.
            const V product = hn::Div(
                hn::Sub(hn::Mul(hn::LoadU(d, s + i), cc), hn::Mul(hn::LoadU(d, c + i), sc)), delta);
            const V d2 = hn::Mul(delta, delta);
            const V series =
                hn::Sub(one, hn::Mul(hn::Div(d2, sixth), hn::Sub(one, hn::Div(d2, twentieth))));
            const V r = hn::IfThenElse(hn::Lt(hn::Abs(delta), below), series, product);
            const V r2 = hn::Mul(r, r);
            // w = r⁴ as (r·r)·(r·r), the grouping the scalar tail also uses.
            const V w = hn::Mul(r2, r2);
            weights[g] = hn::Add(weights[g], w);
            weighted[g] = hn::Add(weighted[g], hn::Mul(w, hn::LoadU(d, A + i)));
        }
    }
    alignas(64) double lanes_w[kAccumulators], lanes_a[kAccumulators];
    for (std::size_t g = 0; g < groups; ++g) {
        hn::Store(weights[g], d, lanes_w + g * N);
        hn::Store(weighted[g], d, lanes_a + g * N);
    }
    double total_w = 0, total_a = 0;
    for (std::size_t l = 0; l < kAccumulators; ++l) {
        total_w += lanes_w[l];
        total_a += lanes_a[l];
    }
    // At most seven frequencies remain here; they are added after the lane totals.
    for (; k < last; ++k) {
        const double r = Sinc(bL[k] - bL_centre, s[k], c[k], sin_centre, cos_centre);
        const double w = (r * r) * (r * r);
        total_w += w;
        total_a += w * A[k];
    }
    sums[0] = total_w;
    sums[1] = total_a;
}

}  // namespace HWY_NAMESPACE
}  // namespace vannoque::smoothing_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vannoque::smoothing_kernels {

HWY_EXPORT(WindowSums);

void window_sums(const double* bL, const double* s, const double* c, const double* A,
                 std::size_t first, std::size_t last, double bL_centre, double sin_centre,
                 double cos_centre, double sums[2]) {
    HWY_DYNAMIC_DISPATCH(WindowSums)
    (bL, s, c, A, first, last, bL_centre, sin_centre, cos_centre, sums);
}

}  // namespace vannoque::smoothing_kernels
#endif
