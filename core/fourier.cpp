#include "fourier.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

#include "errors.h"
#include "fft.h"
#include "plain_number.h"
#include "smoothing_kernels.h"

namespace vannoque {

void check_signal(std::span<const double> record, double dt, const std::string& who) {
    if (record.size() < 2)
        fail(who + " at least 2 samples; the record holds " + std::to_string(record.size()));
    if (!std::isfinite(dt) || dt <= 0)
        fail("The time step " + plain_number(dt) + " s is not a positive number");
    for (std::size_t i = 0; i < record.size(); ++i)
        if (!std::isfinite(record[i]))
            fail("Sample " + std::to_string(i + 1) + " of the record is not a finite number");
}

FourierSpectrum fourier_amplitude_spectrum(std::span<const double> record, double dt) {
    check_signal(record, dt, "A Fourier spectrum needs");
    const std::size_t n = record.size();
    const std::vector<std::complex<double>> X = real_dft(record);
    FourierSpectrum s;
    s.frequency.resize(n / 2);
    s.amplitude.resize(n / 2);
    const double df = 1.0 / (static_cast<double>(n) * dt);
    for (std::size_t k = 1; k <= n / 2; ++k) {
        s.frequency[k - 1] = static_cast<double>(k) * df;
        s.amplitude[k - 1] = std::abs(X[k]) * dt;
        if (!std::isfinite(s.amplitude[k - 1]))
            fail("The Fourier amplitude at " + plain_number(s.frequency[k - 1]) +
                 " Hz lies beyond the double range");
    }
    return s;
}

std::vector<double> konno_ohmachi(std::span<const double> frequency,
                                  std::span<const double> amplitude, double b) {
    const std::size_t n = frequency.size();
    if (amplitude.size() != n)
        fail("The smoothing has " + std::to_string(n) + " frequencies but " +
             std::to_string(amplitude.size()) + " amplitudes");
    if (!(b > 0) || !std::isfinite(b))
        fail("The smoothing's bandwidth b " + plain_number(b) + " is not a positive number");
    for (std::size_t k = 0; k < n; ++k)
        if (!(frequency[k] > 0 && std::isfinite(frequency[k])) ||
            (k > 0 && !(frequency[k] > frequency[k - 1])))
            fail("The smoothing's frequencies must be positive and increase; " +
                 plain_number(frequency[k]) + " Hz is " + std::to_string(k + 1) + " in the list");
    // sin(b·L_k − b·L_j) = sin(b·L_k)·cos(b·L_j) − cos(b·L_k)·sin(b·L_j), with L = log10 f: one
    // sine and cosine per frequency instead of one per pair. The products lose nothing that
    // matters: an absolute error near 10⁻¹⁶ against a sine of at least b·(L_k − L_j), which for
    // neighbouring frequencies of a long record is still above 10⁻⁴.
    std::vector<double> bL(n), s(n), c(n);
    for (std::size_t k = 0; k < n; ++k) {
        bL[k] = b * std::log10(frequency[k]);
        s[k] = std::sin(bL[k]);
        c[k] = std::cos(bL[k]);
    }
    // Each pair is weighed once, at the lower of its two frequencies, which adds to its own sums
    // (over the frequencies above it) and to the other's (lower_w, lower_a: over those below).
    // When frequency j is the centre, every pair below it is done and its sums are whole.
    std::vector<double> smoothed(n), lower_w(n, 0.0), lower_a(n, 0.0);
    std::size_t hi = 0;  // the window above j: j + 1 … hi − 1
    for (std::size_t j = 0; j < n; ++j) {
        while (hi < n && bL[hi] - bL[j] <= kKonnoOhmachiCut) ++hi;
        double above[2];
        smoothing_kernels::window_sums(bL.data(), s.data(), c.data(), amplitude.data(), j + 1, hi,
                                       bL[j], s[j], c[j], amplitude[j], lower_w.data(),
                                       lower_a.data(), above);
        smoothed[j] = (amplitude[j] + lower_a[j] + above[1]) / (1 + lower_w[j] + above[0]);
    }
    for (std::size_t j = 0; j < n; ++j)
        if (!std::isfinite(smoothed[j]))
            fail("The smoothed Fourier amplitude at " + plain_number(frequency[j]) +
                 " Hz lies beyond the double range");
    return smoothed;
}

double mean_period(const FourierSpectrum& spectrum, double f_low, double f_high) {
    double weighted = 0, total = 0;
    for (std::size_t k = 0; k < spectrum.frequency.size(); ++k) {
        const double f = spectrum.frequency[k];
        if (f < f_low || f > f_high) continue;
        const double c2 = spectrum.amplitude[k] * spectrum.amplitude[k];
        weighted += c2 / f;
        total += c2;
    }
    if (total == 0)
        fail("The record has no Fourier amplitude between " + plain_number(f_low) + " and " +
             plain_number(f_high) + " Hz; its mean period is undefined");
    const double tm = weighted / total;
    if (!std::isfinite(tm))
        fail("The mean period Tm_s is " + plain_number(tm) +
             ", not a finite number: the squared Fourier amplitudes lie beyond the double range");
    return tm;
}

}  // namespace vannoque
