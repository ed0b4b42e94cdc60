// Compiled once per instruction set through Highway's foreach_target; see measures_kernels.h.
#include "measures_kernels.h"

#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "measures_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vannoque::measure_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// x1 and v1 exactly as the engine's kernel forms them (sweep_kernels.cpp).
template <int G>
HWY_INLINE void Groups(DisplacementLanes& L, std::size_t first, const double* HWY_RESTRICT a,
                       std::int64_t n) {
    const D d;
    const std::size_t N = hn::Lanes(d);
    V A11[G], A12[G], A21[G], A22[G], B11[G], B12[G], B21[G], B22[G];
    V x[G], v[G], px[G], pv[G];
    for (int g = 0; g < G; ++g) {
        const std::size_t o = first + g * N;
        A11[g] = hn::Load(d, L.A11 + o);
        A12[g] = hn::Load(d, L.A12 + o);
        A21[g] = hn::Load(d, L.A21 + o);
        A22[g] = hn::Load(d, L.A22 + o);
        B11[g] = hn::Load(d, L.B11 + o);
        B12[g] = hn::Load(d, L.B12 + o);
        B21[g] = hn::Load(d, L.B21 + o);
        B22[g] = hn::Load(d, L.B22 + o);
        x[g] = v[g] = px[g] = pv[g] = hn::Zero(d);
    }
    V a0 = hn::Set(d, a[0]);
    for (std::int64_t i = 1; i <= n; ++i) {
        const V a1 = hn::Set(d, a[i]);
        for (int g = 0; g < G; ++g) {
            const V x1 = hn::Add(hn::Add(hn::Mul(B12[g], a1), hn::Mul(B11[g], a0)),
                                 hn::Add(hn::Mul(A12[g], v[g]), hn::Mul(A11[g], x[g])));
            const V v1 = hn::Add(hn::Add(hn::Mul(B22[g], a1), hn::Mul(B21[g], a0)),
                                 hn::Add(hn::Mul(A22[g], v[g]), hn::Mul(A21[g], x[g])));
            px[g] = hn::Max(px[g], hn::Abs(x1));
            pv[g] = hn::Max(pv[g], hn::Abs(v1));
            x[g] = x1;
            v[g] = v1;
        }
        a0 = a1;
    }
    const V zero = hn::Zero(d);
    for (int g = 0; g < G; ++g) {
        const std::size_t o = first + g * N;
        hn::Store(px[g], d, L.peak_x + o);
        hn::Store(pv[g], d, L.peak_v + o);
        hn::Store(hn::Add(hn::Mul(x[g], zero), hn::Mul(v[g], zero)), d, L.end_state + o);
    }
}

void DisplacementBlock(DisplacementLanes& lanes, const double* a, std::int64_t nstep, int used) {
    constexpr int G = 4;
    static_assert(kBlockPeriods % (G * hn::MaxLanes(D())) == 0);
    const std::size_t N = hn::Lanes(D());
    for (std::size_t first = 0; first < static_cast<std::size_t>(used); first += G * N)
        Groups<G>(lanes, first, a, nstep);
}

}  // namespace HWY_NAMESPACE
}  // namespace vannoque::measure_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vannoque::measure_kernels {

HWY_EXPORT(DisplacementBlock);

void displacement_block(DisplacementLanes& lanes, const double* a, std::int64_t nstep, int used) {
    HWY_DYNAMIC_DISPATCH(DisplacementBlock)(lanes, a, nstep, used);
}

}  // namespace vannoque::measure_kernels
#endif
