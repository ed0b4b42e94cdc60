// Compiled once per instruction set through Highway's foreach_target; see rotd_kernels.h.
//
// The rotation is the cost: 180 angles for every step and period against a dozen operations
// for the recurrence. The angles θ and 180° − θ share their products (u1·cos θ and u2·sin θ,
// their sum and their difference), and a pass holds the running peaks of a few angle pairs in
// registers while it runs down the buffer, so the inner loop loads two vectors and does
// arithmetic only.
#include "rotd_kernels.h"

#include <algorithm>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "rotd_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vannoque::rotd_kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

// Steps held between two rotations: both components' buffers together fill 16 KiB, half the
// level-1 cache, beside the block's peaks.
constexpr int kChunkSteps = 64;

struct alignas(64) Buffer {
    double u1[kChunkSteps][kBlockPeriods];
    double u2[kChunkSteps][kBlockPeriods];
};

// Angle pairs k … k + P − 1 with their mirrors 180° − k …, over rows 0 … rows − 1, for the
// periods of one vector at lane offset o.
template <int P>
HWY_INLINE void RotatePairs(RotdLanes& L, const Buffer& b, int rows, std::size_t o, int k,
                            const double* HWY_RESTRICT cosine, const double* HWY_RESTRICT sine) {
    const D d;
    V c[P], s[P], near[P], far[P];
    for (int j = 0; j < P; ++j) {
        c[j] = hn::Set(d, cosine[k + j]);
        s[j] = hn::Set(d, sine[k + j]);
        near[j] = hn::Load(d, L.peak[k + j] + o);
        far[j] = hn::Load(d, L.peak[kAngles - k - j] + o);
    }
    for (int r = 0; r < rows; ++r) {
        const V u1 = hn::Load(d, b.u1[r] + o);
        const V u2 = hn::Load(d, b.u2[r] + o);
        for (int j = 0; j < P; ++j) {
            const V p = hn::Mul(u1, c[j]);
            const V q = hn::Mul(u2, s[j]);
            near[j] = hn::Max(near[j], hn::Abs(hn::Add(p, q)));  // u1·cos θ + u2·sin θ
            far[j] = hn::Max(far[j], hn::Abs(hn::Sub(q, p)));    // at 180° − θ
        }
    }
    for (int j = 0; j < P; ++j) {
        hn::Store(near[j], d, L.peak[k + j] + o);
        hn::Store(far[j], d, L.peak[kAngles - k - j] + o);
    }
}

// 0° is u1 itself and 90° is u2 itself (cos 90° is 0 in the table).
HWY_INLINE void RotateAxes(RotdLanes& L, const Buffer& b, int rows, std::size_t o) {
    const D d;
    V p0 = hn::Load(d, L.peak[0] + o);
    V p90 = hn::Load(d, L.peak[kAngles / 2] + o);
    for (int r = 0; r < rows; ++r) {
        p0 = hn::Max(p0, hn::Abs(hn::Load(d, b.u1[r] + o)));
        p90 = hn::Max(p90, hn::Abs(hn::Load(d, b.u2[r] + o)));
    }
    hn::Store(p0, d, L.peak[0] + o);
    hn::Store(p90, d, L.peak[kAngles / 2] + o);
}

constexpr int kPairsPerPass = 4;
constexpr int kPairs = kAngles / 2 - 1;  // θ = 1° … 89° with their mirrors

// Whether some row could raise some angle's peak in some lane: |u1·cos θ + u2·sin θ| ≤
// √(u1² + u2²), so rows whose radius stays below the smallest peak of every angle cannot. The
// margin covers the rounding of the products and of the radius, so a skipped stretch leaves
// exactly the peaks a full rotation would leave. Once the strong shaking is over, the rest of
// a record is mostly skipped.
HWY_INLINE bool MayRaise(const RotdLanes& L, const Buffer& b, int rows, std::size_t o, int used) {
    const D d;
    V r2 = hn::Zero(d);
    for (int r = 0; r < rows; ++r) {
        const V u1 = hn::Load(d, b.u1[r] + o);
        const V u2 = hn::Load(d, b.u2[r] + o);
        r2 = hn::Max(r2, hn::Add(hn::Mul(u1, u1), hn::Mul(u2, u2)));
    }
    V low = hn::Load(d, L.peak[0] + o);
    for (int a = 1; a < kAngles; ++a) low = hn::Min(low, hn::Load(d, L.peak[a] + o));
    const V bound = hn::Mul(hn::Mul(low, low), hn::Set(d, 1 - 1e-12));
    // Written as "not below" so that a NaN radius is rotated too. Lanes past the used ones
    // (zeros throughout) raise nothing.
    const auto unused = hn::Not(hn::FirstN(d, static_cast<std::size_t>(used) - o));
    return !hn::AllTrue(d, hn::Or(hn::Lt(r2, bound), unused));
}

void Rotate(RotdLanes& L, const Buffer& b, int rows, const double* cosine, const double* sine,
            int used) {
    const std::size_t N = hn::Lanes(D());
    for (std::size_t o = 0; o < static_cast<std::size_t>(used); o += N) {
        if (!MayRaise(L, b, rows, o, used)) continue;
        RotateAxes(L, b, rows, o);
        int k = 1;
        for (; k + kPairsPerPass - 1 <= kPairs; k += kPairsPerPass)
            RotatePairs<kPairsPerPass>(L, b, rows, o, k, cosine, sine);
        for (; k <= kPairs; ++k) RotatePairs<1>(L, b, rows, o, k, cosine, sine);
    }
}

void RotdBlock(RotdLanes& L, const double* HWY_RESTRICT a1, const double* HWY_RESTRICT a2,
               std::int64_t n, const double* cosine, const double* sine, int used) {
    const D d;
    constexpr std::size_t kMaxN = hn::MaxLanes(D());
    static_assert(kBlockPeriods % kMaxN == 0);
    constexpr int G = static_cast<int>(kBlockPeriods / kMaxN);
    const std::size_t N = hn::Lanes(d);
    // The vectors that hold a used lane (G on every fixed-width target for a full block).
    const int groups = static_cast<int>((static_cast<std::size_t>(used) + N - 1) / N);

    for (int a = 0; a < kAngles; ++a) std::fill_n(L.peak[a], kBlockPeriods, 0.0);
    Buffer buffer;
    V x1[G], v1[G], x2[G], v2[G];
    for (int g = 0; g < groups; ++g) {
        x1[g] = hn::Load(d, L.x1_start + g * N);
        x2[g] = hn::Load(d, L.x2_start + g * N);
        v1[g] = v2[g] = hn::Zero(d);
        hn::Store(x1[g], d, buffer.u1[0] + g * N);
        hn::Store(x2[g], d, buffer.u2[0] + g * N);
    }
    int rows = 1;
    V a1_0 = hn::Set(d, a1[0]), a2_0 = hn::Set(d, a2[0]);
    for (std::int64_t i = 1; i <= n; ++i) {
        const V a1_1 = hn::Set(d, a1[i]), a2_1 = hn::Set(d, a2[i]);
        for (int g = 0; g < groups; ++g) {
            const std::size_t o = g * N;
            const V A11 = hn::Load(d, L.A11 + o), A12 = hn::Load(d, L.A12 + o);
            const V A21 = hn::Load(d, L.A21 + o), A22 = hn::Load(d, L.A22 + o);
            const V B11 = hn::Load(d, L.B11 + o), B12 = hn::Load(d, L.B12 + o);
            const V B21 = hn::Load(d, L.B21 + o), B22 = hn::Load(d, L.B22 + o);
            // The record's terms first, as in the spectrum engine's kernel.
            const V y1 = hn::Add(hn::Add(hn::Mul(B12, a1_1), hn::Mul(B11, a1_0)),
                                 hn::Add(hn::Mul(A12, v1[g]), hn::Mul(A11, x1[g])));
            const V w1 = hn::Add(hn::Add(hn::Mul(B22, a1_1), hn::Mul(B21, a1_0)),
                                 hn::Add(hn::Mul(A22, v1[g]), hn::Mul(A21, x1[g])));
            const V y2 = hn::Add(hn::Add(hn::Mul(B12, a2_1), hn::Mul(B11, a2_0)),
                                 hn::Add(hn::Mul(A12, v2[g]), hn::Mul(A11, x2[g])));
            const V w2 = hn::Add(hn::Add(hn::Mul(B22, a2_1), hn::Mul(B21, a2_0)),
                                 hn::Add(hn::Mul(A22, v2[g]), hn::Mul(A21, x2[g])));
            x1[g] = y1;
            v1[g] = w1;
            x2[g] = y2;
            v2[g] = w2;
            hn::Store(y1, d, buffer.u1[rows] + o);
            hn::Store(y2, d, buffer.u2[rows] + o);
        }
        a1_0 = a1_1;
        a2_0 = a2_1;
        if (++rows == kChunkSteps) {
            Rotate(L, buffer, rows, cosine, sine, used);
            rows = 0;
        }
    }
    if (rows > 0) Rotate(L, buffer, rows, cosine, sine, used);

    const V zero = hn::Zero(d);
    for (int g = 0; g < groups; ++g) {
        const V state = hn::Add(hn::Add(hn::Mul(x1[g], zero), hn::Mul(v1[g], zero)),
                                hn::Add(hn::Mul(x2[g], zero), hn::Mul(v2[g], zero)));
        hn::Store(state, d, L.end_state + g * N);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace vannoque::rotd_kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vannoque::rotd_kernels {

HWY_EXPORT(RotdBlock);

void rotd_block(RotdLanes& lanes, const double* a1, const double* a2, std::int64_t nstep,
                const double* cosine, const double* sine, int used) {
    HWY_DYNAMIC_DISPATCH(RotdBlock)(lanes, a1, a2, nstep, cosine, sine, used);
}

}  // namespace vannoque::rotd_kernels
#endif
