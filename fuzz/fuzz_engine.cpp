// The sweep engine against the extended-precision solvers, period by period: the engine either
// raises the fault the first faulting period raises in the extended run, or gives finite peaks
// that agree with the extended run's. Where the Simpson rule's panel spans a period (T < 4·dt)
// both results are rounding noise, and only their finiteness is held.
//
// Elsewhere a peak is held to 1e-7 of itself plus 1e-7 of the terms it is the difference of,
// since where those cancel both runs give rounding noise of the terms. For an oscillator far
// stiffer than the step (ω·dt of millions) the exact method's step x' = A11·x + A12·v + B11·a₀
// + B12·a₁ cancels to a tiny fraction of the static displacement, and its absolute acceleration
// −2ξω·v − ω²·x cancels as the mass follows the ground; the Simpson displacement
// S·(c10·sin − c17·cos) cancels on a row where the two sums are in phase (a record silent up to
// its last samples).
//
// Input bytes: method, time step, damping ratio, amplification factor, the number of periods,
// their periods, then the record as 16-bit samples.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "coefficients.h"
#include "errors.h"
#include "extended_runs.h"
#include "fuzz_support.h"
#include "solvers.h"
#include "pipeline.h"
#include "sweep_engine.h"

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size, at = 0;
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::int16_t word() { return std::int16_t(byte() | (byte() << 8)); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vannoque;
    Reader in{data, size};
    const Method method = in.byte() & 1 ? Method::Nigam : Method::Duhamel;
    constexpr double steps[] = {0.01, 0.02, 0.005, 1e-4, 0.5, 0.0, -0.01, 1e-300};
    const double dt = steps[in.byte() & 7];
    constexpr double dampings[] = {0.0, 0.05, 0.2, 0.9, -0.02, 0.999, 1.0, 2.0};
    const double damp = dampings[in.byte() & 7];
    constexpr double factors[] = {1.0, 0.0, -2.5, 1e300};
    const double gf = factors[in.byte() & 3];
    const int count = 1 + in.byte() % 4;
    std::vector<double> periods;
    for (int i = 0; i < count; ++i) {
        const std::int16_t code = in.word();
        // Periods from about 1e-6 s to 3e4 s, and now and then 0 or negative.
        periods.push_back(code == 0 ? 0.0 : std::copysign(std::exp2(double(code % 40) / 2 - 20), code));
    }
    std::vector<double> record;
    while (in.at + 1 < in.size && record.size() < 300) record.push_back(in.word() * 10.0);
    if (record.empty()) return 0;
    const auto nstep = std::int32_t(record.size() - 1);

    // The extended solvers, period by period, up to the first fault.
    std::vector<double> disp, alpha;
    std::vector<double> disp_terms, alpha_terms;  // the bounds of the terms each peak is made of
    std::string fault;
    for (double T : periods) {
        try {
            const Oscillator o = unit_oscillator(T);
            const double K = o.stiffness;
            if (method == Method::Nigam) {
                const NigamRun r = nigam_run(record, K, 1.0, dt, damp, gf, nstep, nullptr);
                disp.push_back(r.KDISP);
                alpha.push_back(r.ALPHA);
                // Each step's x' = A11·x + A12·v + B11·a₀ + B12·a₁ (and v' likewise) is bounded
                // by its terms at the peaks; ALPHA's terms then take x and v with those bounds.
                const NigamCoefficients k = nigam_coefficients(K, 1.0, dt, damp);
                long double pa = 0;
                for (double a : record) pa = std::max(pa, std::fabs((long double)gf * a));
                const long double px = r.KDISP, pv = r.peak_velocity, w = std::fabs(o.omega);
                const long double x_terms = std::fabs(k.A11) * px + std::fabs(k.A12) * pv +
                                            (std::fabs(k.B11) + std::fabs(k.B12)) * pa;
                const long double v_terms = std::fabs(k.A21) * px + std::fabs(k.A22) * pv +
                                            (std::fabs(k.B21) + std::fabs(k.B22)) * pa;
                disp_terms.push_back(double(x_terms));
                alpha_terms.push_back(double(
                    (2 * std::fabs(damp) * w * (pv + v_terms) + w * w * (px + x_terms)) /
                    kGravity));
            } else {
                const DuhamelRun r = duhamel_run(record, K, 1.0, dt, damp, gf, nstep, nullptr);
                disp.push_back(r.KDISP);
                alpha.push_back(r.ALPHA);
                // The rows that close a panel: columns 18 and 19 are c10·sin and c17·cos.
                double sums = 0;
                for (std::int32_t i = 0; i <= nstep; i += 2)
                    sums = std::max(sums, std::fabs(r.table[18][i]) + std::fabs(r.table[19][i]));
                const double S = std::fabs(duhamel_coefficients(K, 1.0, dt, damp).S);
                disp_terms.push_back(S * sums);
                alpha_terms.push_back(K * S * sums / kGravity);
            }
        } catch (const AppError& e) {
            fault = e.what();
            break;
        }
    }

    try {
        const SweepPeaks p = sweep_peaks(method, periods, record, dt, damp, gf);
        FUZZ_CHECK(fault.empty());
        for (std::size_t j = 0; j < periods.size(); ++j) {
            FUZZ_CHECK(std::isfinite(p.disp[j]) && std::isfinite(p.alpha[j]));
            if (method == Method::Duhamel && std::fabs(periods[j]) < 4 * std::fabs(dt)) continue;
            const auto close = [](double a, double b, double scale) {
                return std::fabs(a - b) <=
                       1e-7 * (std::max(std::fabs(a), std::fabs(b)) + scale) + 1e-300;
            };
            FUZZ_CHECK(close(p.disp[j], disp[j], disp_terms[j]));
            FUZZ_CHECK(close(p.alpha[j], alpha[j], alpha_terms[j]));
        }
    } catch (const AppError& e) {
        FUZZ_CHECK(e.what() == fault);
    }
    return 0;
}
