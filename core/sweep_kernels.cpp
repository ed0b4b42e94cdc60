// Compiled once per instruction set through Highway's foreach_target; see sweep_kernels.h.
//
// A block's periods are taken G vectors at a time so that several independent recurrences are
// in flight while one waits for its multiply and adds. The vectors sit in small arrays: fine on
// x86, the only targets this is built for (sizeless SVE or RVV vectors would need locals).
#include "sweep_kernels.h"

#include <algorithm>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "sweep_kernels.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vannoque::kernels {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

template <int G>
HWY_INLINE void NigamGroups(NigamLanes& L, std::size_t first, const double* HWY_RESTRICT a,
                            std::int64_t n) {
    const D d;
    const std::size_t N = hn::Lanes(d);
    V A11[G], A12[G], A21[G], A22[G], B11[G], B12[G], B21[G], B22[G], m2xw[G], w2[G];
    V x[G], v[G], px[G], pv[G], pa[G];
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
        m2xw[g] = hn::Load(d, L.m2xw + o);
        w2[g] = hn::Load(d, L.w2 + o);
        x[g] = v[g] = px[g] = pv[g] = pa[g] = hn::Zero(d);
    }
    V a0 = hn::Set(d, a[0]);
    for (std::int64_t i = 1; i <= n; ++i) {
        const V a1 = hn::Set(d, a[i]);
        for (int g = 0; g < G; ++g) {
            // The record's terms first: they do not wait for the previous step, so only one
            // multiply and two adds lie between one step's state and the next.
            const V x1 = hn::Add(hn::Add(hn::Mul(B12[g], a1), hn::Mul(B11[g], a0)),
                                 hn::Add(hn::Mul(A12[g], v[g]), hn::Mul(A11[g], x[g])));
            const V v1 = hn::Add(hn::Add(hn::Mul(B22[g], a1), hn::Mul(B21[g], a0)),
                                 hn::Add(hn::Mul(A22[g], v[g]), hn::Mul(A21[g], x[g])));
            const V acc = hn::Sub(hn::Mul(m2xw[g], v1), hn::Mul(w2[g], x1));
            px[g] = hn::Max(px[g], hn::Abs(x1));
            pv[g] = hn::Max(pv[g], hn::Abs(v1));
            pa[g] = hn::Max(pa[g], hn::Abs(acc));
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
        hn::Store(pa[g], d, L.peak_acc + o);
        hn::Store(hn::Add(hn::Mul(x[g], zero), hn::Mul(v[g], zero)), d, L.end_state + o);
    }
}

void NigamBlock(NigamLanes& lanes, const double* a, std::int64_t nstep, int used) {
    constexpr int G = 4;
    static_assert(kBlockPeriods % (G * hn::MaxLanes(D())) == 0);
    const std::size_t N = hn::Lanes(D());
    for (std::size_t first = 0; first < static_cast<std::size_t>(used); first += G * N)
        NigamGroups<G>(lanes, first, a, nstep);
}

// The largest magnitude of each kind of value the worksheet stores, when asked for: the terms
// (columns 4 and 11), the carries before their factor D (6 + 9 and 13 + 16), the sums (10 and
// 17) and the kernel difference c20 on every row, odd ones included.
struct Stored {
    V term, carry, sum, c20;
};

// One row of a Simpson chain: sum = (term + W·term[i−1]) + (term[i−2] + sum[i−2])·D, as the
// worksheet forms columns 7 to 10. back2_term and back2_sum hold row i−2 and receive row i.
template <bool kTrack>
HWY_INLINE V ChainRow(V term, V back1_term, V& back2_term, V& back2_sum, V W, V D2, Stored& m) {
    const V carry = hn::Add(back2_term, back2_sum);
    const V sum = hn::Add(hn::Add(term, hn::Mul(W, back1_term)), hn::Mul(carry, D2));
    if (kTrack) {
        m.term = hn::Max(m.term, hn::Abs(term));
        m.carry = hn::Max(m.carry, hn::Abs(carry));
        m.sum = hn::Max(m.sum, hn::Abs(sum));
    }
    back2_term = term;
    back2_sum = sum;
    return sum;
}

// Chains of one group of periods. Rows alternate between the even and the odd slots, so the
// slot a row writes is the one holding the row two back.
struct Chains {
    V c4_even, c10_even, c11_even, c17_even;
    V c4_odd, c10_odd, c11_odd, c17_odd;
};

// Row i: the cosine and sine terms of the load p, both chains, the kernel difference
// c20 = c10·sin − c17·cos and the running peaks.
template <bool kEven, bool kTrack>
HWY_INLINE void SimpsonRow(Chains& k, V p, V s, V c, V W, V D2, V& peak_c20, V& peak_sums,
                           Stored& m) {
    const V c4 = hn::Mul(p, c);
    const V c11 = hn::Mul(p, s);
    V c10, c17;
    if (kEven) {
        c10 = ChainRow<kTrack>(c4, k.c4_odd, k.c4_even, k.c10_even, W, D2, m);
        c17 = ChainRow<kTrack>(c11, k.c11_odd, k.c11_even, k.c17_even, W, D2, m);
    } else {
        c10 = ChainRow<kTrack>(c4, k.c4_even, k.c4_odd, k.c10_odd, W, D2, m);
        c17 = ChainRow<kTrack>(c11, k.c11_even, k.c11_odd, k.c17_odd, W, D2, m);
    }
    peak_sums = hn::Max(peak_sums, hn::Add(hn::Abs(c10), hn::Abs(c17)));
    if (kEven || kTrack) {
        const V c20 = hn::Sub(hn::Mul(c10, s), hn::Mul(c17, c));
        if (kEven) peak_c20 = hn::Max(peak_c20, hn::Abs(c20));
        if (kTrack) m.c20 = hn::Max(m.c20, hn::Abs(c20));
    }
}

// sin and cos of wn·t one row on: a rotation by wn·dt.
HWY_INLINE void Rotate(V& s, V& c, V sd, V cd) {
    const V s1 = hn::Add(hn::Mul(s, cd), hn::Mul(c, sd));
    c = hn::Sub(hn::Mul(c, cd), hn::Mul(s, sd));
    s = s1;
}

template <int G, bool kTrack>
HWY_INLINE void DuhamelGroups(DuhamelLanes& L, std::size_t first,
                              const double* HWY_RESTRICT seed_sin,
                              const double* HWY_RESTRICT seed_cos, const double* HWY_RESTRICT load,
                              std::int64_t n) {
    const D d;
    const std::size_t N = hn::Lanes(d);
    V W[G], D2[G], sd[G], cd[G], s[G], c[G], peak_c20[G], peak_sums[G];
    Chains k[G];
    Stored m[G];
    for (int g = 0; g < G; ++g) {
        m[g].term = m[g].carry = m[g].sum = m[g].c20 = hn::Zero(d);
        const std::size_t o = first + g * N;
        W[g] = hn::Load(d, L.W + o);
        D2[g] = hn::Load(d, L.D + o);
        sd[g] = hn::Load(d, L.sin_step + o);
        cd[g] = hn::Load(d, L.cos_step + o);
        s[g] = hn::LoadU(d, seed_sin + o);
        c[g] = hn::LoadU(d, seed_cos + o);
        peak_c20[g] = peak_sums[g] = hn::Zero(d);
        k[g].c4_even = k[g].c10_even = k[g].c11_even = k[g].c17_even = hn::Zero(d);
        k[g].c4_odd = k[g].c10_odd = k[g].c11_odd = k[g].c17_odd = hn::Zero(d);
    }
    {
        const V p = hn::Set(d, load[0]);
        for (int g = 0; g < G; ++g)
            SimpsonRow<true, kTrack>(k[g], p, s[g], c[g], W[g], D2[g], peak_c20[g], peak_sums[g],
                                     m[g]);
    }
    // Rows seed·kSeedRows + 1 ... (seed + 1)·kSeedRows start from the exact seed of the row
    // before them, so the rotation's rounding never builds up over more than kSeedRows rows.
    std::int64_t row = 1;
    for (std::size_t seed = 0; row <= n; ++seed) {
        for (int g = 0; g < G; ++g) {
            const std::size_t o = seed * kBlockPeriods + first + g * N;
            s[g] = hn::LoadU(d, seed_sin + o);
            c[g] = hn::LoadU(d, seed_cos + o);
        }
        const std::int64_t end = std::min<std::int64_t>(row + kSeedRows - 1, n);
        for (; row < end; row += 2) {
            const V p_odd = hn::Set(d, load[row]);
            const V p_even = hn::Set(d, load[row + 1]);
            for (int g = 0; g < G; ++g) {
                Rotate(s[g], c[g], sd[g], cd[g]);
                SimpsonRow<false, kTrack>(k[g], p_odd, s[g], c[g], W[g], D2[g], peak_c20[g],
                                          peak_sums[g], m[g]);
                Rotate(s[g], c[g], sd[g], cd[g]);
                SimpsonRow<true, kTrack>(k[g], p_even, s[g], c[g], W[g], D2[g], peak_c20[g],
                                         peak_sums[g], m[g]);
            }
        }
        if (row == end) {  // an odd nstep ends on a lone odd row
            const V p_odd = hn::Set(d, load[row]);
            for (int g = 0; g < G; ++g) {
                Rotate(s[g], c[g], sd[g], cd[g]);
                SimpsonRow<false, kTrack>(k[g], p_odd, s[g], c[g], W[g], D2[g], peak_c20[g],
                                          peak_sums[g], m[g]);
            }
            ++row;
        }
    }
    const V zero = hn::Zero(d);
    for (int g = 0; g < G; ++g) {
        const std::size_t o = first + g * N;
        hn::Store(peak_c20[g], d, L.peak_c20 + o);
        hn::Store(peak_sums[g], d, L.peak_sums + o);
        const V chains =
            hn::Add(hn::Add(k[g].c10_even, k[g].c10_odd), hn::Add(k[g].c17_even, k[g].c17_odd));
        hn::Store(hn::Mul(chains, zero), d, L.end_state + o);
        if (kTrack) {
            hn::Store(m[g].term, d, L.stored_term + o);
            hn::Store(m[g].carry, d, L.stored_carry + o);
            hn::Store(m[g].sum, d, L.stored_sum + o);
            hn::Store(m[g].c20, d, L.stored_c20 + o);
        }
    }
}

void DuhamelBlock(DuhamelLanes& lanes, const double* seed_sin, const double* seed_cos,
                  const double* load, std::int64_t nstep, int used, bool track) {
    constexpr int G = 2;
    static_assert(kBlockPeriods % (G * hn::MaxLanes(D())) == 0);
    const std::size_t N = hn::Lanes(D());
    for (std::size_t first = 0; first < static_cast<std::size_t>(used); first += G * N) {
        if (track)
            DuhamelGroups<G, true>(lanes, first, seed_sin, seed_cos, load, nstep);
        else
            DuhamelGroups<G, false>(lanes, first, seed_sin, seed_cos, load, nstep);
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace vannoque::kernels
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vannoque::kernels {

HWY_EXPORT(NigamBlock);
HWY_EXPORT(DuhamelBlock);

void nigam_block(NigamLanes& lanes, const double* a, std::int64_t nstep, int used) {
    HWY_DYNAMIC_DISPATCH(NigamBlock)(lanes, a, nstep, used);
}

void duhamel_block(DuhamelLanes& lanes, const double* seed_sin, const double* seed_cos,
                   const double* load, std::int64_t nstep, int used, bool track) {
    HWY_DYNAMIC_DISPATCH(DuhamelBlock)(lanes, seed_sin, seed_cos, load, nstep, used, track);
}

}  // namespace vannoque::kernels
#endif
