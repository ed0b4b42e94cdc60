#include "matching.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <string>

#include "checked.h"
#include "errors.h"
#include "fft.h"
#include "measures.h"
#include "pipeline.h"
#include "plain_number.h"
#include "rotd.h"

namespace vannoque {
namespace {

// The wavelet of Suárez & Montejo (2005), ψ(t) = e^(−ζΩ|t|)·sin(Ωt), with the parameters of
// Montejo & Suárez (2013).
constexpr ext kOmega = std::numbers::pi_v<ext>;
constexpr ext kZeta = 0.05L;
constexpr ext kA = kZeta * kOmega;  // the envelope's decay rate a = ζΩ

// The Fourier transform of ψ at ω, up to a constant factor: e^(−a|t|) transforms to
// 2a/(a² + ω²), and sin(Ωt) shifts it by ±Ω, so ψ̂(ω) ∝ 1/(a² + (ω − Ω)²) − 1/(a² + (ω + Ω)²)
// = 4ωΩ / ((a² + (ω − Ω)²)(a² + (ω + Ω)²)) (times −i: ψ is odd).
double wavelet_hat(double w) {
    constexpr double W = static_cast<double>(kOmega), a = static_cast<double>(kA);
    return 4 * w * W / ((a * a + (w - W) * (w - W)) * (a * a + (w + W) * (w + W)));
}

// The admissibility constant C = ∫₀^∞ ψ̂(x)²/x dx, in closed form. The denominator above is
// Q(x²) with Q(y) = y² + 2by + c, b = a² − Ω², c = (a² + Ω²)², so with y = x²
//   C = 8Ω² ∫₀^∞ dy/Q(y)² = 8Ω² [ −b/(2Dc) + (π/2 − atan(b/√D)) / (2D√D) ],  D = c − b² = 4a²Ω²
// (the standard integrals of 1/Q² and 1/Q for a quadratic without real roots).
ext admissibility() {
    const ext b = kA * kA - kOmega * kOmega;
    const ext c = (kA * kA + kOmega * kOmega) * (kA * kA + kOmega * kOmega);
    const ext D = 4 * kA * kA * kOmega * kOmega;
    const ext d = std::sqrt(D);
    const ext integral =
        -b / (2 * D * c) + (std::numbers::pi_v<ext> / 2 - std::atan(b / d)) / (2 * D * d);
    return 8 * kOmega * kOmega * integral;
}

// A scale's filter is kept over the bins where it is above this fraction of its peak; what it
// leaves out changes a detail by less than 10⁻⁵ of its size.
constexpr double kFilterCut = 1e-6;
// The zero pad after the record, in decay times s/(ζΩ) of the longest scale's wavelet: the
// detail filter's impulse response (the wavelet's autocorrelation) falls as
// (1 + t/τ)·e^(−t/τ), to below 10⁻⁴ of its peak after 12 τ, so what the periodic transform
// wraps round from one end of the record to the other stays below that.
constexpr double kPadDecays = 12;
// The margin of scales beyond each end of the range, in ln T: about twice the width of a
// scale's filter (its half-power width is 0.064 in ln ω).
constexpr double kMarginLn = 0.15;
int margin_scales(int per_decade) {
    return static_cast<int>(std::ceil(kMarginLn / (std::log(10.0) / per_decade)));
}

std::string range_text(PeriodRange r) {
    return plain_number(r.ta) + "–" + plain_number(r.tb) + " s";
}

struct Named {
    std::span<const double> samples;
    const char* name;  // "record", "first component", ...
};

void check_component(const Named& c) {
    if (c.samples.size() < 2)
        fail(std::string("Matching needs at least 2 samples; the ") + c.name + " holds " +
             std::to_string(c.samples.size()));
    bool nonzero = false;
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
        if (!std::isfinite(c.samples[i]))
            fail("Sample " + std::to_string(i + 1) + " of the " + c.name +
                 " is not a finite number");
        nonzero = nonzero || c.samples[i] != 0;
    }
    if (!nonzero)
        fail(std::string("The ") + c.name + " is zero throughout; it has no spectrum to match");
}

void check_request(const MatchRequest& r, double dt, std::size_t samples) {
    if (!std::isfinite(dt) || dt <= 0)
        fail("The time step " + plain_number(dt) + " s is not a positive number");
    const PeriodRange range = r.range;
    if (!(std::isfinite(range.ta) && std::isfinite(range.tb) && range.ta > 0 &&
          range.ta < range.tb))
        fail("The matching range " + range_text(range) + " is not 0 < Ta < Tb");
    const double nyquist = 2 * dt;
    if (range.ta < nyquist * (1 - kPeriodSlack))
        fail("The matching range " + range_text(range) + " starts below the record's Nyquist " +
             "period " + plain_number(nyquist) + " s (twice the time step)");
    const double duration = static_cast<double>(samples - 1) * dt;
    if (range.tb > duration * (1 + kPeriodSlack))
        fail("The matching range " + range_text(range) + " ends beyond the record's duration " +
             plain_number(duration) + " s");
    if (!(r.damping >= 0 && r.damping < 1))
        fail("The damping ratio " + plain_number(r.damping) + " is outside 0 ≤ ξ < 1");
    if (r.iterations < 0)
        fail("The number of iterations " + std::to_string(r.iterations) + " is below 0");
    if (!(std::isfinite(r.tolerance) && r.tolerance >= 0))
        fail("The misfit tolerance " + plain_number(r.tolerance) + " is not a number ≥ 0");
    if (!(std::isfinite(r.gravity) && r.gravity > 0))
        fail("The gravity " + plain_number(r.gravity) + " mm/s² is not a positive number");
}

// Velocity and displacement at the last sample, the record taken from rest, trapezoidal.
struct Ends {
    ext velocity = 0, displacement = 0;
};
Ends ends_from_rest(std::span<const double> a, double dt) {
    ext v = 0, d = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        const ext v_next = v + (ext(a[i - 1]) + a[i]) / 2 * dt;
        d += (v + v_next) / 2 * dt;
        v = v_next;
    }
    return {v, d};
}

// The smallest added acceleration (least squares over the record) that brings the final
// velocity and displacement to zero: both are linear functionals of the record, so the
// least-squares correction lies in the span of their kernels, 1 and (T − t) in the continuous
// form, a straight line in time. Its two coefficients solve the 2 × 2 system of the ends of the
// basis records 1 and t/T, integrated by the same rule, so the corrected ends are zero up to
// rounding.
class Baseline {
  public:
    Baseline(std::size_t n, double dt) : dt_(dt), ramp_(n) {
        const ext T = ext(n - 1) * dt;
        for (std::size_t i = 0; i < n; ++i) ramp_[i] = static_cast<double>(ext(i) * dt / T);
        e0_ = ends_from_rest(std::vector<double>(n, 1.0), dt);
        e1_ = ends_from_rest(ramp_, dt);
        det_ = e0_.velocity * e1_.displacement - e1_.velocity * e0_.displacement;
    }

    void correct(std::vector<double>& a) const {
        const Ends e = ends_from_rest(a, dt_);
        if (e.velocity == 0 && e.displacement == 0) return;
        const ext c0 = (-e.velocity * e1_.displacement + e1_.velocity * e.displacement) / det_;
        const ext c1 = (-e0_.velocity * e.displacement + e.velocity * e0_.displacement) / det_;
        for (std::size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<double>(a[i] + c0 + c1 * ramp_[i]);
    }

  private:
    double dt_;
    std::vector<double> ramp_;  // t/T
    Ends e0_, e1_;              // the ends of the records 1 and t/T
    ext det_;
};

RecordCharacter character(std::span<const double> a, double dt, double gravity) {
    RecordCharacter c;
    c.pga_g = static_cast<double>(ext(ground_peaks(a, dt).pga) / gravity);
    c.arias_m_s = arias_intensity(a, dt, gravity);
    c.d5_95_s = husid_time(a, dt, 0.95) - husid_time(a, dt, 0.05);
    return c;
}

// One scale's zero-phase filter g(f) = Δ·ψ̂(s·2πf)²/C over the bins first … first + size − 1,
// Δ the scales' spacing in ln s: Σ over the scales of g is then 1 across their band (the
// inverse wavelet transform, ∫ ψ̂(sω)² ds/s = C, as a sum over the log grid).
struct ScaleFilter {
    std::size_t first = 0;
    std::vector<double> gain;
};

// The scales' periods: the matching periods, and beyond each end of the range a margin of
// kMarginLn more at the same spacing (none below the Nyquist period), so that the periods near
// the ends are fed by a whole band of adjusted scales as those inside are; without it the
// seed's untouched content just beyond the range holds the end periods' spectrum. A margin
// scale takes the factor of the nearest end.
struct Scales {
    std::vector<double> periods;
    std::vector<std::size_t> source;  // the matching period whose factor each scale takes
    ext spacing = 0;                  // in ln T
};

Scales scales_of(std::span<const double> matching, double dt, int margin) {
    const std::size_t K = matching.size();
    Scales s;
    s.spacing = (std::log(ext(matching.back())) - std::log(ext(matching.front()))) / ext(K - 1);
    for (int i = margin; i >= 1; --i) {
        const double T = static_cast<double>(matching.front() * std::exp(-i * s.spacing));
        if (T < 2 * dt) continue;
        s.periods.push_back(T);
        s.source.push_back(0);
    }
    for (std::size_t k = 0; k < K; ++k) {
        s.periods.push_back(matching[k]);
        s.source.push_back(k);
    }
    for (int i = 1; i <= margin; ++i) {
        s.periods.push_back(static_cast<double>(matching.back() * std::exp(i * s.spacing)));
        s.source.push_back(K - 1);
    }
    return s;
}

std::vector<ScaleFilter> scale_filters(const Scales& scales, std::size_t N, double dt) {
    const std::span<const double> periods = scales.periods;
    const std::size_t K = periods.size(), bins = N / 2 + 1;
    const double norm = static_cast<double>(scales.spacing / admissibility());
    const double dw = 2 * std::numbers::pi / (static_cast<double>(N) * dt);  // rad/s per bin
    std::vector<ScaleFilter> filters(K);
    for (std::size_t k = 0; k < K; ++k) {
        const double s = periods[k] / 2;  // the wavelet's centre Ω/s at 2π/T
        const auto value = [&](std::size_t j) {
            const double h = wavelet_hat(s * dw * static_cast<double>(j));
            return norm * h * h;
        };
        // The peak lies at ω = Ω/s; walk out from it to the cut on either side.
        const auto centre = std::min<std::size_t>(
            bins - 1, static_cast<std::size_t>(std::llround(kOmega / (s * dw))));
        const double cut = kFilterCut * value(centre);
        std::size_t lo = centre, hi = centre;
        while (lo > 1 && value(lo - 1) >= cut) --lo;
        while (hi + 1 < bins && value(hi + 1) >= cut) ++hi;
        ScaleFilter& f = filters[k];
        f.first = lo;
        f.gain.resize(hi - lo + 1);
        for (std::size_t j = lo; j <= hi; ++j) f.gain[j - lo] = value(j);
    }
    return filters;
}

// The factors' update. Montejo & Suárez multiply each scale's factor by target/PSA at its
// period; here that ratio (in logs, r = ln(target/PSA)) is first smoothed over the neighbouring
// periods and the steps are then accelerated.
//
// Smoothing: two scales whose frequencies differ by less than 1/duration cannot be told apart
// within the record, and two closer than the oscillator's or the wavelet's half-power
// half-width excite the same oscillators; driven each by its own ratio, such neighbours pull
// their factors apart (one up, the other towards 0) without moving the spectrum. The ratio is
// therefore averaged with Gaussian weights in ln T of standard deviation
//   σ(T) = max(max(ξ, ζ)/2, T/duration),
// the second term the record's frequency resolution 1/duration expressed at the period T.
//
// Acceleration: the update x ← x + r(x) (x = ln factor) is a fixed-point iteration; Anderson
// acceleration (Anderson 1965, "Iterative procedures for nonlinear integral equations", J. ACM
// 12(4), 547–560; in the form of Walker & Ni 2011, "Anderson acceleration for fixed-point
// iterations", SIAM J. Numer. Anal. 49(4), 1715–1735) combines the last kAndersonDepth steps
// into one, x ← x + r − Σ γᵢ(Δxᵢ + Δrᵢ) with γ the least-squares fit of r by the Δr: a secant
// model of how the spectrum answers the factors. No step moves a factor by more than a factor
// e^kMaxStep.
constexpr std::size_t kAndersonDepth = 5;
constexpr double kMaxStep = 0.7;

class FactorUpdate {
  public:
    FactorUpdate(std::span<const double> periods, double duration, double damping) {
        const std::size_t K = periods.size();
        const double floor = std::max(damping, static_cast<double>(kZeta)) / 2;
        weights_.resize(K);
        first_.resize(K);
        for (std::size_t k = 0; k < K; ++k) {
            const double sigma = std::max(floor, periods[k] / duration);
            const double lnT = std::log(periods[k]);
            std::size_t lo = k, hi = k;
            while (lo > 0 && lnT - std::log(periods[lo - 1]) <= 3 * sigma) --lo;
            while (hi + 1 < K && std::log(periods[hi + 1]) - lnT <= 3 * sigma) ++hi;
            double total = 0;
            for (std::size_t j = lo; j <= hi; ++j) {
                const double d = (std::log(periods[j]) - lnT) / sigma;
                weights_[k].push_back(std::exp(-d * d / 2));
                total += weights_[k].back();
            }
            for (double& w : weights_[k]) w /= total;
            first_[k] = lo;
        }
    }

    // factor ← the next factors, from the spectrum psa they gave.
    void step(std::vector<double>& factor, std::span<const double> target,
              std::span<const double> psa) {
        const std::size_t K = factor.size();
        std::vector<double> ratio(K), r(K, 0.0), x(K);
        for (std::size_t k = 0; k < K; ++k) {
            ratio[k] = std::log(target[k] / psa[k]);
            x[k] = std::log(factor[k]);
        }
        for (std::size_t k = 0; k < K; ++k)
            for (std::size_t j = 0; j < weights_[k].size(); ++j)
                r[k] += weights_[k][j] * ratio[first_[k] + j];

        std::vector<double> next(K);
        for (std::size_t k = 0; k < K; ++k) next[k] = x[k] + r[k];
        xs_.push_back(x);
        rs_.push_back(r);
        if (xs_.size() > kAndersonDepth + 1) {
            xs_.erase(xs_.begin());
            rs_.erase(rs_.begin());
        }
        // Δxᵢ, Δrᵢ: the differences of the steps kept.
        const std::size_t q = xs_.size() - 1;
        if (q > 0) {
            std::vector<std::vector<double>> dx(q, std::vector<double>(K)),
                dr(q, std::vector<double>(K));
            for (std::size_t i = 0; i < q; ++i)
                for (std::size_t k = 0; k < K; ++k) {
                    dx[i][k] = xs_[i + 1][k] - xs_[i][k];
                    dr[i][k] = rs_[i + 1][k] - rs_[i][k];
                }
            const std::vector<double> gamma = least_squares(dr, r);
            for (std::size_t k = 0; k < K; ++k)
                for (std::size_t i = 0; i < q; ++i) next[k] -= gamma[i] * (dx[i][k] + dr[i][k]);
        }
        for (std::size_t k = 0; k < K; ++k)
            factor[k] = std::exp(x[k] + std::clamp(next[k] - x[k], -kMaxStep, kMaxStep));
    }

  private:
    // γ minimising |r − Σ γᵢ·aᵢ|², by the normal equations with a ridge of 10⁻¹⁰ of their trace
    // (differences that repeat, as on a converged stretch, leave them singular otherwise).
    static std::vector<double> least_squares(const std::vector<std::vector<double>>& a,
                                             std::span<const double> r) {
        const std::size_t q = a.size(), K = r.size();
        std::vector<ext> M(q * q), b(q);
        ext trace = 0;
        for (std::size_t i = 0; i < q; ++i) {
            for (std::size_t j = 0; j < q; ++j) {
                ext s = 0;
                for (std::size_t k = 0; k < K; ++k) s += ext(a[i][k]) * a[j][k];
                M[i * q + j] = s;
            }
            ext s = 0;
            for (std::size_t k = 0; k < K; ++k) s += ext(a[i][k]) * r[k];
            b[i] = s;
            trace += M[i * q + i];
        }
        std::vector<double> gamma(q, 0.0);
        if (trace == 0) return gamma;
        for (std::size_t i = 0; i < q; ++i) M[i * q + i] += 1e-10L * trace;
        // Gaussian elimination: the matrix is symmetric positive definite.
        for (std::size_t i = 0; i < q; ++i)
            for (std::size_t j = i + 1; j < q; ++j) {
                const ext f = M[j * q + i] / M[i * q + i];
                for (std::size_t l = i; l < q; ++l) M[j * q + l] -= f * M[i * q + l];
                b[j] -= f * b[i];
            }
        for (std::size_t i = q; i-- > 0;) {
            ext s = b[i];
            for (std::size_t l = i + 1; l < q; ++l) s -= M[i * q + l] * gamma[l];
            gamma[i] = static_cast<double>(s / M[i * q + i]);
        }
        return gamma;
    }

    std::vector<std::vector<double>> weights_;
    std::vector<std::size_t> first_;
    std::vector<std::vector<double>> xs_, rs_;  // the steps kept for the acceleration
};

// The misfit of psa against target.
MatchMisfit misfit(std::span<const double> psa, std::span<const double> target) {
    ext worst = 0, squares = 0;
    for (std::size_t j = 0; j < psa.size(); ++j) {
        const ext e = std::fabs(ext(psa[j]) / target[j] - 1);
        worst = std::max(worst, e);
        squares += e * e;
    }
    return {static_cast<double>(worst), static_cast<double>(std::sqrt(squares / psa.size()))};
}

// The spectrum that is matched: a component's PSA or a pair's RotDnn, at the matching periods.
struct Spectrum {
    std::span<const double> periods;
    double dt, damping, percentile, gravity;
    std::vector<double> operator()(const std::vector<std::vector<double>>& records,
                                   RunControl* part) const {
        if (records.size() == 2)
            return rotdnn_spectrum(records[0], records[1], dt, periods, damping, percentile,
                                   gravity, part);
        SpectrumRequest request;
        request.periods.assign(periods.begin(), periods.end());
        request.dampings = {damping};
        request.method = Method::Nigam;
        request.gravity = gravity;
        const std::vector<SpectrumRow> rows = response_spectrum(records[0], dt, request, part);
        std::vector<double> psa(rows.size());
        for (std::size_t j = 0; j < rows.size(); ++j) psa[j] = rows[j].psa;
        return psa;
    }
};

MatchResult match(std::span<const Named> seeds, double dt, const DesignSpectrum& target,
                  const MatchRequest& request, RunControl* control) {
    for (const Named& c : seeds) check_component(c);
    std::size_t n = 0;
    for (const Named& c : seeds) n = std::max(n, c.samples.size());
    check_request(request, dt, n);
    if (seeds.size() == 2 && !(request.percentile >= 0 && request.percentile <= 100))
        fail("The RotD percentile " + plain_number(request.percentile) + " is outside 0 … 100");

    MatchResult result;
    result.periods = matching_periods(request.range, request.periods_per_decade);
    const std::vector<double>& periods = result.periods;
    const std::size_t K = periods.size();
    try {
        result.target = design_sa(target, periods, request.damping);
    } catch (const AppError& e) {
        fail("The target over the matching range " + range_text(request.range) +
             " at ξ = " + plain_number(request.damping) + ": " + e.what());
    }
    for (std::size_t j = 0; j < K; ++j)
        if (!(std::isfinite(result.target[j]) && result.target[j] > 0))
            fail("The target is " + plain_number(result.target[j]) + " g at the period " +
                 plain_number(periods[j]) + " s; matching needs a target above 0");

    // Progress in periods of spectra: the seed's, the scaled seed's and one per iteration.
    const auto spectra = static_cast<std::int64_t>(request.iterations) + 2;
    const auto per_spectrum = static_cast<std::int64_t>(K);
    if (control) control->total += spectra * per_spectrum;
    RunControl part;  // the engine's own count; stops with the whole
    part.whole = control;
    std::int64_t taken = 0;
    const Spectrum spectrum{periods, dt, request.damping, request.percentile, request.gravity};
    const auto take = [&](const std::vector<std::vector<double>>& records) {
        check_cancel(control);
        std::vector<double> psa = spectrum(records, &part);
        for (std::size_t j = 0; j < K; ++j)
            if (!(std::isfinite(psa[j]) && psa[j] > 0))
                fail("The record has no response at the matching period " +
                     plain_number(periods[j]) + " s; it cannot be matched there");
        if (control) control->done += per_spectrum;
        ++taken;
        return psa;
    };

    // 1. The seed, padded to the common length, and its amplitude scale.
    std::vector<std::vector<double>> seed(seeds.size(), std::vector<double>(n, 0.0));
    for (std::size_t c = 0; c < seeds.size(); ++c)
        std::copy(seeds[c].samples.begin(), seeds[c].samples.end(), seed[c].begin());
    result.psa_seed = take(seed);
    result.scale =
        least_squares_scale(periods, result.psa_seed, result.target, request.range).factor;

    // 2. The decomposition: each component's transform, scaled, over the padded length.
    const Scales scales = scales_of(periods, dt, margin_scales(request.periods_per_decade));
    const double tau = scales.periods.back() / 2 / static_cast<double>(kZeta * kOmega);
    const std::size_t N =
        fast_dft_length(n + static_cast<std::size_t>(std::ceil(kPadDecays * tau / dt)));
    const std::vector<ScaleFilter> filters = scale_filters(scales, N, dt);
    std::vector<std::vector<std::complex<double>>> transform(seeds.size());
    std::vector<std::vector<double>> base(seeds.size());
    for (std::size_t c = 0; c < seeds.size(); ++c) {
        base[c].resize(n);
        for (std::size_t i = 0; i < n; ++i) base[c][i] = result.scale * seed[c][i];
        std::vector<double> padded(N, 0.0);
        std::copy(base[c].begin(), base[c].end(), padded.begin());
        transform[c] = real_dft(padded);
    }

    // 3. Iterations. factor: each scale's running factor; the record of iteration m is the
    // scaled seed plus Σ (factor − 1)·detail, baseline corrected.
    const double duration = static_cast<double>(n - 1) * dt;
    FactorUpdate update(periods, duration, request.damping);
    const Baseline baseline(n, dt);
    std::vector<double> factor(K, 1.0), gain(N / 2 + 1);
    InverseRealDft inverse(N);
    std::vector<std::vector<double>> current = base, best;
    std::vector<double> psa, best_psa;
    MatchMisfit best_misfit;
    for (int m = 0;; ++m) {
        if (m > 0) {
            update.step(factor, result.target, psa);
            std::fill(gain.begin(), gain.end(), 0.0);
            for (std::size_t k = 0; k < filters.size(); ++k) {
                const double f = factor[scales.source[k]] - 1;
                const ScaleFilter& filter = filters[k];
                double* __restrict g = gain.data() + filter.first;
                const double* __restrict h = filter.gain.data();
                for (std::size_t j = 0; j < filter.gain.size(); ++j) g[j] += f * h[j];
            }
            for (std::size_t c = 0; c < seeds.size(); ++c) {
                const std::span<std::complex<double>> product = inverse.coefficients();
                for (std::size_t j = 0; j < product.size(); ++j)
                    product[j] = transform[c][j] * gain[j];
                const std::span<const double> added = inverse.run();
                for (std::size_t i = 0; i < n; ++i) current[c][i] = base[c][i] + added[i];
            }
        }
        for (std::vector<double>& record : current) baseline.correct(record);
        psa = take(current);
        const MatchMisfit now = misfit(psa, result.target);
        result.history.push_back(now);
        const bool within = now.max <= request.tolerance;
        if (m == 0 || within || now.rms < best_misfit.rms) {
            best = current;
            best_psa = psa;
            best_misfit = now;
            result.chosen = m;
        }
        if (within || m == request.iterations) break;
    }
    if (control) control->done += (spectra - taken) * per_spectrum;  // stopped early
    result.converged = best_misfit.max <= request.tolerance;
    result.psa_matched = std::move(best_psa);

    for (std::size_t c = 0; c < seeds.size(); ++c) {
        MatchedComponent out;
        out.before = character(seeds[c].samples, dt, request.gravity);
        out.after = character(best[c], dt, request.gravity);
        const Ends e = ends_from_rest(best[c], dt);
        out.final_velocity_mm_s = static_cast<double>(e.velocity);
        out.final_displacement_mm = static_cast<double>(e.displacement);
        out.samples = std::move(best[c]);
        result.components.push_back(std::move(out));
    }
    return result;
}

}  // namespace

std::vector<double> matching_periods(PeriodRange range, int per_decade) {
    if (!(std::isfinite(range.ta) && std::isfinite(range.tb) && range.ta > 0 &&
          range.ta < range.tb))
        fail("The matching range " + range_text(range) + " is not 0 < Ta < Tb");
    if (per_decade < 1 || per_decade > 1000)
        fail("The matching periods per decade " + std::to_string(per_decade) +
             " are outside 1 … 1000");
    const double decades = std::log10(range.tb / range.ta);
    const auto count = static_cast<int>(std::ceil(decades * per_decade - 1e-9)) + 1;
    return log_periods(range.ta, range.tb, std::max(count, 2));
}

MatchResult match_record(std::span<const double> record, double dt, const DesignSpectrum& target,
                         const MatchRequest& request, RunControl* control) {
    const Named seeds[] = {{record, "record"}};
    return match(seeds, dt, target, request, control);
}

MatchResult match_pair(std::span<const double> component1, std::span<const double> component2,
                       double dt, const DesignSpectrum& target, const MatchRequest& request,
                       RunControl* control) {
    const Named seeds[] = {{component1, "first component"}, {component2, "second component"}};
    return match(seeds, dt, target, request, control);
}

}  // namespace vannoque
