#include "measures.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "checked.h"
#include "errors.h"
#include "fourier.h"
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
    // mm²/s³ · π/(2g) is mm/s; m/s is a thousandth of it.
    m.arias_m_s =
        static_cast<double>(std::numbers::pi_v<ext> / (2 * ext(gravity)) * H.back() / 1000);
    const double t5 = crossing(H, dt, 0.05);
    m.d5_75_s = crossing(H, dt, 0.75) - t5;
    m.d5_95_s = crossing(H, dt, 0.95) - t5;

    ext cav = 0;
    for (std::size_t i = 1; i < record.size(); ++i)
        cav += (std::fabs(ext(record[i - 1])) + std::fabs(ext(record[i]))) / 2 * dt;
    m.cav_m_s = static_cast<double>(cav / 1000);

    // The pipeline's 5 % spectrum: PSV = ω·SD and PSA = ω²·SD/g of the unit oscillators.
    const std::vector<double> T = measure_periods();
    const std::vector<SpectrumRow> rows =
        response_spectrum(record, dt, {T, {kMeasureDamping}, Method::Nigam, gravity});
    std::vector<double> psv(T.size()), psa(T.size());
    for (std::size_t j = 0; j < T.size(); ++j) {
        psv[j] = *rows[j].psv;
        psa[j] = rows[j].psa;
    }
    // Grid indices: T_i = (i + 1)/100.
    m.si_mm = trapezoid(T, psv, 9, 249);
    m.asi_g_s = trapezoid(T, psa, 9, 49);
    m.tp_s = T[static_cast<std::size_t>(std::max_element(psa.begin(), psa.end()) - psa.begin())];
    m.tm_s = mean_period(fourier_amplitude_spectrum(record, dt));
    return m;
}

}  // namespace vannoque
