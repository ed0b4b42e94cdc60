#include "measures.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <utility>

#include "checked.h"
#include "coefficients.h"
#include "errors.h"
#include "fourier.h"
#include "measures_kernels.h"
#include "pipeline.h"
#include "plain_number.h"

namespace vannoque {
namespace {

void check_record(std::span<const double> record, double dt) {
    check_signal(record, dt, "The measures need");
}

// ∫₀^(t_i) a² dt at every sample, trapezoidal, in extended precision.
std::vector<ext> husid_curve(std::span<const double> record, double dt) {
    std::vector<ext> H(record.size(), 0.0L);
    for (std::size_t i = 1; i < record.size(); ++i)
        H[i] =
            H[i - 1] + (ext(record[i - 1]) * record[i - 1] + ext(record[i]) * record[i]) / 2 * dt;
    return H;
}

// ∫|a| dt over one step of the record taken as linear between its samples, per unit dt, for
// CAV (EPRI 1988, ∫|a(t)| dt). Where a changes sign the line crosses zero at the fraction
// |a0|/(|a0| + |a1|) of the step and the two triangles give (a0² + a1²)/(2(|a0| + |a1|)); the
// trapezoid of |a| there would count the area between |a| and the chord, and overstate CAV
// on every record that oscillates.
ext abs_integral(double a0, double a1) {
    const ext p = std::fabs(ext(a0)), q = std::fabs(ext(a1));
    if ((a0 < 0) == (a1 < 0) || p == 0 || q == 0) return (p + q) / 2;
    return (p * p + q * q) / (2 * (p + q));
}

// Arias (1970) from the Husid curve's end: mm²/s³ · π/(2g) is mm/s; m/s is a thousandth of it.
double arias_of(const std::vector<ext>& H, double gravity) {
    return static_cast<double>(std::numbers::pi_v<ext> / (2 * ext(gravity)) * H.back() / 1000);
}

// The first time the curve reaches level·H_end, between the samples i − 1 and i around it.
double crossing(const std::vector<ext>& H, double dt, double level) {
    const ext target = level * H.back();
    const auto it = std::lower_bound(H.begin(), H.end(), target);
    const auto i = static_cast<std::size_t>(it - H.begin());
    if (i == 0) return 0;
    const ext fraction = (target - H[i - 1]) / (H[i] - H[i - 1]);
    return static_cast<double>((ext(i - 1) + fraction) * dt);
}

void check_nonzero(const std::vector<ext>& H) {
    if (H.back() == 0) fail("The record is zero throughout; its durations are undefined");
}

// ∫ y dT over the grid's points first … last, trapezoidal.
double trapezoid(const std::vector<double>& T, const std::vector<double>& y, std::size_t first,
                 std::size_t last) {
    ext sum = 0;
    for (std::size_t j = first; j < last; ++j)
        sum += (ext(y[j]) + y[j + 1]) / 2 * (T[j + 1] - T[j]);
    return static_cast<double>(sum);
}

// The 5 % oscillators of the measures' grid at one time step: the step coefficients in the
// kernel's blocks, and what the quantities and the engine's range check need of each.
struct MeasureOscillators {
    double dt = 0;
    bool formed = false, usable = false;  // usable: every oscillator was set up without fault
    std::vector<measure_kernels::DisplacementLanes> blocks;
    std::vector<Oscillator> oscillators;
    std::vector<double> m2xw, w2;  // −2·ξω and ω², as the engine keeps them
};

// The records of a batch mostly share their time step, and each coefficient is a power series
// in extended precision: they are formed once per thread and time step.
const MeasureOscillators& measure_oscillators(double dt) {
    thread_local MeasureOscillators cache;
    if (cache.formed && cache.dt == dt) return cache;
    cache.formed = false;
    const std::vector<double> T = measure_periods();
    constexpr std::size_t B = measure_kernels::kBlockPeriods;
    cache.blocks.assign((T.size() + B - 1) / B, measure_kernels::DisplacementLanes{});
    cache.oscillators.clear();
    cache.m2xw.assign(T.size(), 0.0);
    cache.w2.assign(T.size(), 0.0);
    cache.usable = true;
    try {
        for (std::size_t j = 0; j < T.size(); ++j) {
            const Oscillator o = unit_oscillator(T[j]);
            const NigamCoefficients k = nigam_coefficients(o.stiffness, 1.0, dt, kMeasureDamping);
            measure_kernels::DisplacementLanes& L = cache.blocks[j / B];
            const std::size_t l = j % B;
            put_step_matrices(L, l, k);
            cache.m2xw[j] = -2 * k.xw;
            cache.w2[j] = k.w2;
            cache.oscillators.push_back(o);
        }
    } catch (const AppError&) {
        cache.usable = false;  // the pipeline's sweep raises the fault with its message
    }
    cache.dt = dt;
    cache.formed = true;
    return cache;
}

struct Spectrum5 {
    std::vector<double> psv, psa;
};

// PSV = ω·SD and PSA = K·SD/g over the measures' grid, to the bit what response_spectrum gives
// (the engine's recurrence, its SD, the quantities formed in extended precision and rounded
// once), or nothing where the engine would not keep its double run: a record or a response
// near the end of the double range (2^1020, the engine's own margin), an oscillator that cannot
// be set up, a quantity out of range, a gravity below 1 (where the engine's SA could overflow).
// The pipeline's sweep then decides, with its reruns in extended precision and its faults.
std::optional<Spectrum5> displacement_spectrum(std::span<const double> record, double dt,
                                               double gravity) {
    constexpr ext kNearOverflow = 0x1p1020L;
    if (gravity < 1 ||
        record.size() - 1 > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return std::nullopt;
    for (const double a : record)
        if (!(std::fabs(a) < kNearOverflow)) return std::nullopt;
    const MeasureOscillators& m = measure_oscillators(dt);
    if (!m.usable) return std::nullopt;
    const std::size_t P = m.oscillators.size();
    Spectrum5 s{std::vector<double>(P), std::vector<double>(P)};
    std::atomic<bool> kept{true};
    constexpr std::size_t B = measure_kernels::kBlockPeriods;
    // Blocks of periods side by side in the caller's threads, as the engine runs them.
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, m.blocks.size(), 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            for (std::size_t b = range.begin(); b != range.end(); ++b) {
                measure_kernels::DisplacementLanes lanes = m.blocks[b];
                measure_kernels::displacement_block(lanes, record.data(),
                                                    static_cast<std::int64_t>(record.size() - 1));
                for (std::size_t l = 0; l < B && b * B + l < P; ++l) {
                    const std::size_t j = b * B + l;
                    const ext px = lanes.peak_x[l], pv = lanes.peak_v[l];
                    // |acc| ≤ 2ξω·|v| + ω²·|x| bounds every acceleration the engine would form.
                    const ext acc_bound = std::fabs(ext(m.m2xw[j])) * pv + ext(m.w2[j]) * px;
                    const Oscillator& o = m.oscillators[j];
                    const double sd = lanes.peak_x[l];
                    s.psa[j] = static_cast<double>(ext(o.stiffness) * sd / gravity);
                    s.psv[j] = static_cast<double>(ext(o.omega) * sd);
                    if (!(lanes.end_state[l] == 0 && px < kNearOverflow && pv < kNearOverflow &&
                          acc_bound < kNearOverflow && std::isfinite(s.psa[j]) &&
                          std::isfinite(s.psv[j])))
                        kept = false;
                }
            }
        },
        tbb::simple_partitioner());
    if (!kept) return std::nullopt;
    return s;
}

// The pipeline's 5 % spectrum: PSV = ω·SD and PSA = ω²·SD/g of the unit oscillators.
Spectrum5 pipeline_spectrum(std::span<const double> record, double dt, double gravity) {
    const std::vector<double> T = measure_periods();
    const std::vector<SpectrumRow> rows =
        response_spectrum(record, dt, {T, {kMeasureDamping}, Method::Nigam, gravity});
    Spectrum5 s{std::vector<double>(T.size()), std::vector<double>(T.size())};
    for (std::size_t j = 0; j < T.size(); ++j) {
        s.psv[j] = *rows[j].psv;
        s.psa[j] = rows[j].psa;
    }
    return s;
}

}  // namespace

std::vector<double> measure_periods() {
    std::vector<double> periods(400);
    for (int i = 0; i < 400; ++i) periods[i] = (i + 1) / 100.0;
    return periods;
}

GroundPeaks ground_peaks(std::span<const double> record, double dt) {
    check_record(record, dt);
    ext v = 0, d = 0, pga = std::fabs(record[0]), pgv = 0, pgd = 0;
    for (std::size_t i = 1; i < record.size(); ++i) {
        const ext v1 = v + (ext(record[i - 1]) + record[i]) / 2 * dt;
        d += (v + v1) / 2 * dt;
        v = v1;
        pga = std::max<ext>(pga, std::fabs(record[i]));
        pgv = std::max(pgv, std::fabs(v));
        pgd = std::max(pgd, std::fabs(d));
    }
    return {static_cast<double>(pga), static_cast<double>(pgv), static_cast<double>(pgd)};
}

double husid_time(std::span<const double> record, double dt, double level) {
    check_record(record, dt);
    const std::vector<ext> H = husid_curve(record, dt);
    check_nonzero(H);
    return crossing(H, dt, level);
}

double arias_intensity(std::span<const double> record, double dt, double gravity) {
    if (record.size() < 2) return 0;
    return arias_of(husid_curve(record, dt), gravity);
}

IntensityMeasures intensity_measures(std::span<const double> record, double dt, double gravity) {
    check_record(record, dt);
    if (!std::isfinite(gravity) || gravity <= 0)
        fail("The gravity " + plain_number(gravity) + " mm/s² is not a positive number");
    IntensityMeasures m{};
    const GroundPeaks peaks = ground_peaks(record, dt);
    m.pga_g = peaks.pga / gravity;
    m.pgv_mm_s = peaks.pgv;
    m.pgd_mm = peaks.pgd;

    const std::vector<ext> H = husid_curve(record, dt);
    check_nonzero(H);
    m.arias_m_s = arias_of(H, gravity);
    const double t5 = crossing(H, dt, 0.05);
    m.d5_75_s = crossing(H, dt, 0.75) - t5;
    m.d5_95_s = crossing(H, dt, 0.95) - t5;

    ext cav = 0;
    for (std::size_t i = 1; i < record.size(); ++i)
        cav += abs_integral(record[i - 1], record[i]) * dt;
    m.cav_m_s = static_cast<double>(cav / 1000);

    // The 5 % spectrum: the displacement-only kernel, or the pipeline's sweep where that kernel
    // would not give the pipeline's numbers.
    const std::vector<double> T = measure_periods();
    std::optional<Spectrum5> spectrum = displacement_spectrum(record, dt, gravity);
    if (!spectrum) spectrum = pipeline_spectrum(record, dt, gravity);
    const std::vector<double>& psv = spectrum->psv;
    const std::vector<double>& psa = spectrum->psa;
    // Grid indices: T_i = (i + 1)/100.
    m.si_mm = trapezoid(T, psv, 9, 249);
    m.asi_g_s = trapezoid(T, psa, 9, 49);
    m.tp_s = T[static_cast<std::size_t>(std::max_element(psa.begin(), psa.end()) - psa.begin())];
    // The measures so far are checked before the mean period, whose sums of squared amplitudes
    // leave the double range with the Arias intensity's: the first column at fault is named.
    check_measures(m);
    m.tm_s = mean_period(fourier_amplitude_spectrum(record, dt));
    return m;
}

void check_measures(const IntensityMeasures& m) {
    const std::pair<double, const char*> named[] = {
        {m.pga_g, "PGA_g (peak ground acceleration)"},
        {m.pgv_mm_s, "PGV_mm_s (peak ground velocity)"},
        {m.pgd_mm, "PGD_mm (peak ground displacement)"},
        {m.arias_m_s, "arias_m_s (Arias intensity)"},
        {m.d5_75_s, "D5_75_s (significant duration 5–75 %)"},
        {m.d5_95_s, "D5_95_s (significant duration 5–95 %)"},
        {m.cav_m_s, "CAV_m_s (cumulative absolute velocity)"},
        {m.si_mm, "SI_mm (spectrum intensity)"},
        {m.asi_g_s, "ASI_g_s (acceleration spectrum intensity)"},
        {m.tp_s, "Tp_s (predominant period)"},
        {m.tm_s, "Tm_s (mean period)"},
    };
    for (const auto& [value, name] : named)
        if (!std::isfinite(value))
            fail(std::string("The measure ") + name + " is " + plain_number(value) +
                 ", not a finite number: the record's values lie beyond the double range");
}

}  // namespace vannoque
