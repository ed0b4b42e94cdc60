#include "sweep_engine.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

#include "checked.h"
#include "coefficients.h"
#include "extended_runs.h"
#include "pipeline.h"
#include "sweep_kernels.h"
#include "trig.h"

namespace vannoque {
namespace {

using kernels::kBlockPeriods;
using kernels::kSeedRows;

// A period whose values stay below this (2^1020, a sixteenth of the largest double) cannot have
// overflowed in the extended run either: the two agree far better than a factor 16.
constexpr ext kNearOverflow = 0x1p1020L;

enum class Outcome : unsigned char { Done, Rerun, SetupFault, Overflow, Skipped };

// Where the largest values an extended-precision worksheet would store lie: the double run
// agrees with that worksheet far within kStoredMargin, so a value that far below the largest
// double is stored there too, one that far above overflows there, and only one in between needs
// the worksheet itself.
constexpr ext kStoredMargin = 0x1p-16L;
enum class Stored { Within, Beyond, Unsure };

// The worksheet's columns of lane l from the block's tracked maxima (duhamel_block with track),
// unscaled: the terms 4 and 11 and their copies, W times them (7, 14), D times the carries
// (8, 15), the sums 10 and 17 with their copies and the products 18, 19 (at most the sums), c20,
// c21 = S·c20 and c22 = K·c21/(m·9800).
Stored stored_largest(const kernels::DuhamelLanes& L, int l, double S, double K, ext unscale) {
    const ext term = L.stored_term[l] * unscale, c20 = L.stored_c20[l] * unscale;
    const ext largest = std::max({term, std::fabs(ext(L.W[l])) * term,
                                  std::fabs(ext(L.D[l])) * L.stored_carry[l] * unscale,
                                  ext(L.stored_sum[l]) * unscale, c20, std::fabs(ext(S)) * c20,
                                  ext(K) * std::fabs(ext(S)) * c20 / kGravity});
    constexpr ext kLargest = std::numeric_limits<double>::max();
    if (largest * (1 + kStoredMargin) < kLargest) return Stored::Within;
    if (largest * (1 - kStoredMargin) > kLargest) return Stored::Beyond;
    return Stored::Unsure;
}

struct Sweep {
    Method method;
    std::vector<double> periods, dampings;  // one entry per (period, damping ratio) pair
    std::span<const double> record;
    double dt, gf;
    std::int32_t nstep;

    // Exact method: a_i = gf·record_i; Duhamel: the load −a_i. Both times 2^−scale_exponent,
    // which keeps a record with samples near the end of the double range in the kernels'
    // range; the response is linear in the record, so the peaks scale back exactly.
    std::vector<double> samples{};
    ext peak_sample = 0;  // max |a_i| of the samples as the kernels see them
    int scale_exponent = 0;
    ext unscale = 1;       // 2^scale_exponent
    bool in_range = true;  // no shared value (a_i, time) left the double range

    std::vector<Outcome> outcome{};
    std::vector<std::string> block_fault{};  // the message of a block's first set-up fault
    std::atomic<std::size_t> first_fault{std::numeric_limits<std::size_t>::max()};
    SweepPeaks peaks{};
};

// Records the set-up fault of pair j, the block's first.
void set_up_fault(Sweep& s, std::size_t block, std::size_t j, const AppError& e) {
    s.outcome[j] = Outcome::SetupFault;
    s.block_fault[block] = e.what();
    std::size_t seen = s.first_fault.load();
    while (j < seen && !s.first_fault.compare_exchange_weak(seen, j)) {
    }
}

void nigam_block(Sweep& s, std::size_t block, std::size_t first, int count) {
    kernels::NigamLanes lanes{};
    UnitNigam units[kBlockPeriods];
    std::optional<AppError> fault;
    const int ready = static_cast<int>(
        unit_nigam_coefficients(s.periods.data() + first, s.dampings.data() + first,
                                static_cast<std::size_t>(count), s.dt, units, &fault));
    if (ready < count) set_up_fault(s, block, first + ready, *fault);
    for (int l = 0; l < ready; ++l) {
        const NigamCoefficients& k = units[l].k;
        put_step_matrices(lanes, l, k);
        lanes.m2xw[l] = -2 * k.xw;
        lanes.w2[l] = k.w2;
    }
    if (ready == 0) return;
    kernels::nigam_block(lanes, s.samples.data(), s.nstep, ready);
    for (int l = 0; l < ready; ++l) {
        const std::size_t j = first + l;
        const ext px = lanes.peak_x[l] * s.unscale, pv = lanes.peak_v[l] * s.unscale,
                  pa = lanes.peak_acc[l] * s.unscale;
        // |acc| ≤ 2ξω·|v| + ω²·|x| bounds every acceleration the run formed.
        const ext acc_bound = std::fabs(ext(lanes.m2xw[l])) * pv + ext(lanes.w2[l]) * px;
        const bool ok = s.in_range && lanes.end_state[l] == 0 && px < kNearOverflow &&
                        pv < kNearOverflow && acc_bound < kNearOverflow;
        if (!ok) {
            s.outcome[j] = Outcome::Rerun;
            continue;
        }
        s.peaks.disp[j] = static_cast<double>(px);
        s.peaks.velocity[j] = static_cast<double>(pv);
        s.peaks.acceleration[j] = static_cast<double>(pa);
        s.peaks.alpha[j] = static_cast<double>(pa / kGravity);
        s.outcome[j] = Outcome::Done;
    }
}

void duhamel_block(Sweep& s, std::size_t block, std::size_t first, int count) {
    kernels::DuhamelLanes lanes{};
    double K[kBlockPeriods] = {}, S[kBlockPeriods] = {}, wn[kBlockPeriods] = {};
    int ready = 0;
    for (; ready < count; ++ready) {
        const std::size_t j = first + ready;
        UnitDuhamel u;
        try {
            u = unit_duhamel_coefficients(s.periods[j], s.dt, s.dampings[j]);
        } catch (const AppError& e) {
            set_up_fault(s, block, j, e);
            break;
        }
        K[ready] = u.K;
        S[ready] = u.k.S;
        wn[ready] = u.k.wn;
        lanes.W[ready] = u.k.W;
        lanes.D[ready] = u.k.D;
        lanes.sin_step[ready] = u.sin_step;
        lanes.cos_step[ready] = u.cos_step;
    }
    if (ready == 0) return;

    // The sine and cosine of wn·t at every kSeedRows-th row, t rounded to double as the
    // worksheet rounds its times. Rather than a sine and cosine per seed, seed k turns seed k − 1
    // in extended precision by θ_k − θ_{k−1} (θ = wn·t, the difference exact), whose sine and
    // cosine come from those of Δ = wn·kSeedRows·dt, formed once, and the small rest
    // e = θ_k − θ_{k−1} − Δ left by the rounding of the times, to second order in e. Each turn
    // adds an error of a few 2^−64, far below the double the seed is rounded to.
    const std::size_t seeds = std::max<std::size_t>(1, (s.nstep + kSeedRows - 1) / kSeedRows);
    std::vector<double> seed_sin(seeds * kBlockPeriods), seed_cos(seeds * kBlockPeriods);
    const ext span = ext(kSeedRows) * s.dt;
    for (int l = 0; l < ready; ++l) {
        const ext w = wn[l], delta = w * span;
        ext sin_delta, cos_delta;
        sincos_ext(delta, sin_delta, cos_delta);
        ext sine = 0, cosine = 1, theta = 0;  // row 0: t = 0
        seed_sin[l] = 0;
        seed_cos[l] = 1;
        for (std::size_t seed = 1; seed < seeds; ++seed) {
            const double t = static_cast<double>(ext(seed * kSeedRows) * s.dt);
            const ext next = w * t;
            const ext e = (next - theta) - delta;
            const ext half_e2 = e * e / 2;
            const ext sd = sin_delta * (1 - half_e2) + e * cos_delta;
            const ext cd = cos_delta * (1 - half_e2) - e * sin_delta;
            const ext turned = sine * cd + cosine * sd;
            cosine = cosine * cd - sine * sd;
            sine = turned;
            theta = next;
            seed_sin[seed * kBlockPeriods + l] = static_cast<double>(sine);
            seed_cos[seed * kBlockPeriods + l] = static_cast<double>(cosine);
        }
    }
    kernels::duhamel_block(lanes, seed_sin.data(), seed_cos.data(), s.samples.data(), s.nstep,
                           ready);

    // Every value of a row is at most |a|·(1 + W) + |c10| + |c17| (the chains' terms and
    // carries) or twice that (the kernel difference), times S for the displacement and K/g more
    // for the ratio. Where that bound comes near the end of the double range, as it does for a
    // record with a sample near it, the block runs again keeping the largest value of each kind
    // the worksheet stores, which tells whether the extended run overflows.
    bool tracked = false;
    for (int l = 0; l < ready; ++l) {
        const std::size_t j = first + l;
        const ext bound =
            2 * (s.peak_sample * (1 + std::fabs(ext(lanes.W[l]))) + ext(lanes.peak_sums[l])) *
            s.unscale;
        const ext disp_bound = std::fabs(ext(S[l])) * bound;
        const bool ok = s.in_range && lanes.end_state[l] == 0 && bound < kNearOverflow &&
                        disp_bound < kNearOverflow && ext(K[l]) * disp_bound < kNearOverflow;
        if (ok) continue;
        if (!(s.in_range && lanes.end_state[l] == 0)) {
            s.outcome[j] = Outcome::Rerun;  // the double run itself left the double range
            continue;
        }
        if (!tracked) {
            kernels::duhamel_block(lanes, seed_sin.data(), seed_cos.data(), s.samples.data(),
                                   s.nstep, ready, true);
            tracked = true;
        }
        const Stored stored = stored_largest(lanes, l, S[l], K[l], s.unscale);
        if (stored == Stored::Beyond) {
            s.outcome[j] = Outcome::Overflow;
            continue;
        }
        if (stored == Stored::Unsure) {
            s.outcome[j] = Outcome::Rerun;
            continue;
        }
    }

    for (int l = 0; l < ready; ++l) {
        const std::size_t j = first + l;
        if (s.outcome[j] != Outcome::Skipped) continue;
        // The peak of c21 = S·c20 and of c22 = K·c21/(m·9800): rounding is monotonic, so the
        // peak of the rounded products is the rounded product of the peak.
        const double KDISP =
            static_cast<double>(std::fabs(ext(S[l])) * lanes.peak_c20[l] * s.unscale);
        s.peaks.disp[j] = KDISP;
        s.peaks.alpha[j] = static_cast<double>((ext(K[l]) * KDISP) / (ext(1.0) * kGravity));
        s.outcome[j] = Outcome::Done;
    }
}

// The period again through the extended solver, on storage of its own: raises the fault the
// double run ran into, or gives the peaks if there is none.
void rerun(Sweep& s, std::size_t j) {
    const double K = unit_oscillator(s.periods[j]).stiffness;
    if (s.method == Method::Nigam) {
        const NigamRun r = nigam_run(s.record, K, 1.0, s.dt, s.dampings[j], s.gf, s.nstep, nullptr);
        s.peaks.disp[j] = r.KDISP;
        s.peaks.alpha[j] = r.ALPHA;
        s.peaks.velocity[j] = r.peak_velocity;
        s.peaks.acceleration[j] = r.peak_acceleration;
    } else {
        const DuhamelRun r =
            duhamel_run(s.record, K, 1.0, s.dt, s.dampings[j], s.gf, s.nstep, nullptr);
        s.peaks.disp[j] = r.KDISP;
        s.peaks.alpha[j] = r.ALPHA;
    }
}

}  // namespace

SweepPeaks sweep_peaks(Method method, std::span<const double> periods,
                       std::span<const double> record, double dt, double damp, double gf,
                       RunControl* control) {
    return sweep_pairs(method, periods, std::span<const double>(&damp, 1), record, dt, gf, control);
}

SweepPeaks sweep_pairs(Method method, std::span<const double> periods,
                       std::span<const double> dampings, std::span<const double> record, double dt,
                       double gf, RunControl* control) {
    method_from_index(static_cast<int>(method));
    if (record.empty()) fail(msg::kNoRecord);
    if (record.size() - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        fail("The record holds " + std::to_string(record.size()) + " samples; at most " +
             std::to_string(std::numeric_limits<std::int32_t>::max()) + " steps are allowed");

    Sweep s{method, {}, {}, record, dt, gf, static_cast<std::int32_t>(record.size() - 1)};
    const std::size_t P = periods.size() * dampings.size();
    s.periods.reserve(P);
    s.dampings.reserve(P);
    for (const double xi : dampings)
        for (const double T : periods) {
            s.periods.push_back(T);
            s.dampings.push_back(xi);
        }
    s.peaks.disp.assign(P, 0.0);
    s.peaks.alpha.assign(P, 0.0);
    if (method == Method::Nigam) {
        s.peaks.velocity.assign(P, 0.0);
        s.peaks.acceleration.assign(P, 0.0);
    }
    const std::size_t blocks = (P + kBlockPeriods - 1) / kBlockPeriods;
    s.outcome.assign(P, Outcome::Skipped);
    s.block_fault.resize(blocks);

    // The scaled record as both solvers round it; a sample beyond the double range faults in
    // the step loop of every period that gets that far.
    s.samples.resize(record.size());
    for (std::size_t i = 0; i < record.size(); ++i) {
        const double a = static_cast<double>(ext(gf) * record[i]);
        s.in_range = s.in_range && std::isfinite(a);
        s.peak_sample = std::max(s.peak_sample, std::fabs(ext(a)));
        s.samples[i] = method == Method::Nigam ? a : -a;
    }
    // A power of two that brings the largest sample below 2^1000 changes no bit of the run
    // except in subnormal values, far below anything the peaks are made of.
    if (s.in_range && s.peak_sample >= kNearOverflow) {
        s.scale_exponent = std::ilogb(s.peak_sample) - 999;
        s.unscale = std::ldexp(ext(1), s.scale_exponent);
        for (double& a : s.samples) a = std::ldexp(a, -s.scale_exponent);
        s.peak_sample = std::ldexp(s.peak_sample, -s.scale_exponent);
    }
    if (method == Method::Duhamel)  // the worksheet's last time, nstep·dt, is its largest
        s.in_range = s.in_range && std::isfinite(static_cast<double>(ext(s.nstep) * dt));

    if (control) control->total += static_cast<std::int64_t>(P);
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, blocks, 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            for (std::size_t b = range.begin(); b != range.end(); ++b) {
                const std::size_t first = b * kBlockPeriods;
                // A block after a set-up fault cannot change the outcome.
                if (first > s.first_fault.load() ||
                    (control && control->cancelled()))
                    continue;
                const int count = static_cast<int>(std::min<std::size_t>(kBlockPeriods, P - first));
                if (method == Method::Nigam)
                    nigam_block(s, b, first, count);
                else
                    duhamel_block(s, b, first, count);
                if (control) control->done += count;
            }
        },
        tbb::simple_partitioner());
    check_cancel(control);

    // Faults in period order, as a sweep of the extended solvers meets them.
    for (std::size_t j = 0; j < P; ++j) {
        switch (s.outcome[j]) {
            case Outcome::Done:
                break;
            case Outcome::Rerun:
                rerun(s, j);
                break;
            case Outcome::SetupFault:
                fail(s.block_fault[j / kBlockPeriods]);
            case Outcome::Overflow:  // what the extended run raises there
                fail(msg::kOverflow);
            case Outcome::Skipped:
                throw std::logic_error("sweep_peaks: a period before the first fault was skipped");
        }
    }
    return std::move(s.peaks);
}

}  // namespace vannoque
