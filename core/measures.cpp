#include "measures.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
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

// The (period, damping ratio) pairs of the measures' spectra and the peak displacement SD of
// each.
struct Pairs {
    std::vector<double> T, xi, sd, psv, psa;
};

std::uint64_t bits(double x) {
    return std::bit_cast<std::uint64_t>(x);
}

// PSV = ω·SD and PSA = K·SD/g of pair j, to the bit what response_spectrum gives; false when
// either is not finite.
bool form_pseudo(Pairs& p, std::size_t j, double gravity) {
    const Oscillator o = unit_oscillator(p.T[j]);
    p.psv[j] = static_cast<double>(ext(o.omega) * p.sd[j]);
    p.psa[j] = static_cast<double>(ext(o.stiffness) * p.sd[j] / gravity);
    return std::isfinite(p.psv[j]) && std::isfinite(p.psa[j]);
}

// SD of the pairs not yet known, grouped by damping ratio through the pipeline's sweep, with its
// reruns in extended precision and its faults, first fault in damping and period order.
void pipeline_displacements(std::span<const double> record, double dt, double gravity, Pairs& p,
                            const std::vector<std::size_t>& missing, RunControl* control) {
    for (std::size_t m = 0; m < missing.size();) {
        const double xi = p.xi[missing[m]];
        std::vector<std::size_t> group;
        for (; m < missing.size() && bits(p.xi[missing[m]]) == bits(xi); ++m)
            group.push_back(missing[m]);
        std::vector<double> periods;
        for (const std::size_t j : group) periods.push_back(p.T[j]);
        const std::vector<SpectrumRow> rows =
            response_spectrum(record, dt, {periods, {xi}, Method::Nigam, gravity}, control);
        for (std::size_t k = 0; k < group.size(); ++k) {
            p.sd[group[k]] = rows[k].sd;
            form_pseudo(p, group[k], gravity);  // finite: the pipeline checked both
        }
    }
}

// SD of every pair: from the known rows where they hold it, else from the displacement-only
// kernel in blocks of pairs in the caller's threads, or through the pipeline where the engine
// would not keep its double run: a record or a response near the end of the double range
// (2^1020, the engine's own margin), an oscillator that cannot be set up, a quantity out of range,
// a gravity below 1 (where the engine's SA could overflow).
void pair_displacements(std::span<const double> record, double dt, double gravity, Pairs& p,
                        std::span<const SpectrumRow> known, RunControl* control) {
    const std::size_t P = p.T.size();
    p.sd.assign(P, 0.0);
    p.psv.assign(P, 0.0);
    p.psa.assign(P, 0.0);
    std::map<std::pair<std::uint64_t, std::uint64_t>, double> held;
    for (const SpectrumRow& row : known)
        if (row.period > 0 && row.sv)
            held.emplace(std::pair(bits(row.period), bits(row.damping)), row.sd);
    std::vector<std::size_t> missing;
    for (std::size_t j = 0; j < P; ++j) {
        const auto it = held.find({bits(p.T[j]), bits(p.xi[j])});
        if (it != held.end()) {
            p.sd[j] = it->second;
            if (form_pseudo(p, j, gravity)) continue;
        }
        missing.push_back(j);
    }
    if (missing.empty()) return;

    constexpr ext kNearOverflow = 0x1p1020L;
    bool kernel =
        gravity >= 1 &&
        record.size() - 1 <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
    for (const double a : record) kernel = kernel && std::fabs(a) < kNearOverflow;
    if (!kernel) return pipeline_displacements(record, dt, gravity, p, missing, control);

    constexpr std::size_t B = measure_kernels::kBlockPeriods;
    const std::size_t blocks = (missing.size() + B - 1) / B;
    std::atomic<bool> kept{true};
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, blocks, 1),
        [&](const tbb::blocked_range<std::size_t>& range) {
            for (std::size_t b = range.begin(); b != range.end(); ++b) {
                if (!kept || (control && control->cancelled())) return;
                const std::size_t first = b * B;
                const std::size_t count = std::min(B, missing.size() - first);
                double T[B], xi[B];
                for (std::size_t l = 0; l < count; ++l) {
                    T[l] = p.T[missing[first + l]];
                    xi[l] = p.xi[missing[first + l]];
                }
                UnitNigam units[B];
                std::optional<AppError> fault;
                if (unit_nigam_coefficients(T, xi, count, dt, units, &fault) < count) {
                    kept = false;  // the pipeline raises the fault with its message
                    return;
                }
                measure_kernels::DisplacementLanes lanes{};
                for (std::size_t l = 0; l < count; ++l) put_step_matrices(lanes, l, units[l].k);
                measure_kernels::displacement_block(lanes, record.data(),
                                                    static_cast<std::int64_t>(record.size() - 1),
                                                    static_cast<int>(count));
                for (std::size_t l = 0; l < count; ++l) {
                    const NigamCoefficients& k = units[l].k;
                    const ext px = lanes.peak_x[l], pv = lanes.peak_v[l];
                    // |acc| ≤ 2ξω·|v| + ω²·|x| bounds every acceleration the engine would form,
                    // with −2·ξω and ω² as the engine keeps them.
                    const ext acc_bound = std::fabs(ext(-2 * k.xw)) * pv + ext(k.w2) * px;
                    p.sd[missing[first + l]] = lanes.peak_x[l];
                    if (!(lanes.end_state[l] == 0 && px < kNearOverflow && pv < kNearOverflow &&
                          acc_bound < kNearOverflow && form_pseudo(p, missing[first + l], gravity)))
                        kept = false;
                }
            }
        },
        tbb::simple_partitioner());
    check_cancel(control);
    if (!kept) pipeline_displacements(record, dt, gravity, p, missing, control);
}

}  // namespace

std::vector<double> measure_periods() {
    std::vector<double> periods;
    for (int i = 1; i <= 250; ++i) periods.push_back(i / 100.0);
    for (int i = 255; i <= 400; i += 5) periods.push_back(i / 100.0);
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

std::string si_column(double si_damping) {
    if (si_damping == kMeasureDamping) return "SI_mm";
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.6g", si_damping * 100);
    return std::string("SI") + percent + "_mm";
}

IntensityMeasures intensity_measures(std::span<const double> record, double dt, double gravity) {
    MeasuresRequest request;
    request.gravity = gravity;
    return intensity_measures(record, dt, request);
}

IntensityMeasures intensity_measures(std::span<const double> record, double dt,
                                     const MeasuresRequest& request, RunControl* control) {
    const double gravity = request.gravity;
    check_record(record, dt);
    if (!std::isfinite(gravity) || gravity <= 0)
        fail("The gravity " + plain_number(gravity) + " mm/s² is not a positive number");
    if (!(request.si_damping >= 0 && request.si_damping < 1))
        fail("The SI damping ratio " + plain_number(request.si_damping) +
             " lies outside 0 ≤ ξ < 1");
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
    check_cancel(control);

    // The 5 % spectrum over the whole grid (ASI, Tp, and SI at 5 %), and SI's own periods at
    // another damping ratio: all in one sweep.
    const std::vector<double> T = measure_periods();
    const auto at = [&](double period) {
        return static_cast<std::size_t>(std::find(T.begin(), T.end(), period) - T.begin());
    };
    const std::size_t i01 = at(0.1), i05 = at(0.5), i25 = at(2.5);
    Pairs p;
    p.T = T;
    p.xi.assign(T.size(), kMeasureDamping);
    const bool own_si = bits(request.si_damping) != bits(kMeasureDamping);
    if (own_si)
        for (std::size_t j = i01; j <= i25; ++j) {
            p.T.push_back(T[j]);
            p.xi.push_back(request.si_damping);
        }
    pair_displacements(record, dt, gravity, p, request.known, control);

    // ∫ y dT over the grid's points first … last, trapezoidal; y of pair offset + j.
    const auto trapezoid = [&](bool velocity, std::size_t offset, std::size_t first,
                               std::size_t last) {
        ext sum = 0;
        const std::vector<double>& y = velocity ? p.psv : p.psa;
        for (std::size_t j = first; j < last; ++j)
            sum += (ext(y[offset + j]) + y[offset + j + 1]) / 2 * (T[j + 1] - T[j]);
        return static_cast<double>(sum);
    };
    m.si_damping = request.si_damping;
    // SI's own pairs follow the grid's: pair T.size() + (j − i01) is grid period j.
    m.si_mm = own_si ? trapezoid(true, T.size() - i01, i01, i25) : trapezoid(true, 0, i01, i25);
    m.asi_g_s = trapezoid(false, 0, i01, i05);
    m.tp_s = T[static_cast<std::size_t>(std::max_element(p.psa.begin(), p.psa.begin() + T.size()) -
                                        p.psa.begin())];
    // The measures so far are checked before the mean period, whose sums of squared amplitudes
    // leave the double range with the Arias intensity's: the first column at fault is named.
    check_measures(m);
    check_cancel(control);
    m.tm_s =
        mean_period(request.spectrum ? *request.spectrum : fourier_amplitude_spectrum(record, dt));
    return m;
}

void check_measures(const IntensityMeasures& m) {
    const std::string si = si_column(m.si_damping) + " (spectrum intensity)";
    const std::pair<double, const char*> named[] = {
        {m.pga_g, "PGA_g (peak ground acceleration)"},
        {m.pgv_mm_s, "PGV_mm_s (peak ground velocity)"},
        {m.pgd_mm, "PGD_mm (peak ground displacement)"},
        {m.arias_m_s, "arias_m_s (Arias intensity)"},
        {m.d5_75_s, "D5_75_s (significant duration 5–75 %)"},
        {m.d5_95_s, "D5_95_s (significant duration 5–95 %)"},
        {m.cav_m_s, "CAV_m_s (cumulative absolute velocity)"},
        {m.si_mm, si.c_str()},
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
