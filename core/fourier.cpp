/*
 * Turns a sampled acceleration record into its one-sided Fourier amplitude spectrum, smooths such
 * a spectrum with the Konno–Ohmachi window at chosen centre frequencies, reads the list of centres
 * from text and computes the mean period. Data flows from check_signal and
 * fourier_amplitude_spectrum into a FourierSpectrum, which smoothed_spectrum trims to the centres
 * inside its band before konno_ohmachi_at smooths it; mean_period reads the same struct. Every
 * refusal goes through fail, so a caller gets an AppError with the whole message and no partial
 * result. No state is kept between calls; the optional RunControl is only looked at inside the
 * smoothing's loops.
 */
#include "fourier.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <complex>
#include <string>

#include "errors.h"
#include "fft.h"
#include "pipeline.h"
#include "plain_number.h"
#include "smoothing_kernels.h"

namespace vannoque {

// Runs before any transform, so the spectrum and the measures never receive NaN or infinity from
// the input; sample numbers in the message count from 1.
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
    // df is the frequency spacing: n = 4000 samples at dt = 0.01 s give df = 0.025 Hz and 2000
    // entries, the last at 50 Hz, the Nyquist frequency.
    const double df = 1.0 / (static_cast<double>(n) * dt);
    // Starting at k = 1 drops the 0 Hz term; for odd n the last coefficient, k = n/2, lies just
    // below the Nyquist frequency.
    for (std::size_t k = 1; k <= n / 2; ++k) {
        s.frequency[k - 1] = static_cast<double>(k) * df;
        s.amplitude[k - 1] = std::abs(X[k]) * dt;
        // Finite samples can still give an infinite |X_k|·dt when the sums overflow; the check
        // names the frequency where that happens.
        if (!std::isfinite(s.amplitude[k - 1]))
            fail("The Fourier amplitude at " + plain_number(s.frequency[k - 1]) +
                 " Hz lies beyond the double range");
    }
    return s;
}

namespace {

void check_increasing(std::span<const double> values, const std::string& what) {
    // The negated comparisons also refuse NaN, which fails every comparison; equal neighbours are
    // refused as well as falling ones.
    for (std::size_t k = 0; k < values.size(); ++k)
        if (!(values[k] > 0 && std::isfinite(values[k])) || (k > 0 && !(values[k] > values[k - 1])))
            fail("The smoothing's " + what + " must be positive and increase; " +
                 plain_number(values[k]) + " Hz is " + std::to_string(k + 1) + " in the list");
}

}  // namespace

std::vector<double> konno_ohmachi_at(std::span<const double> frequency,
                                     std::span<const double> amplitude,
                                     std::span<const double> centres, double b,
                                     RunControl* control) {
    const std::size_t n = frequency.size();
    if (amplitude.size() != n)
        fail("The smoothing has " + std::to_string(n) + " frequencies but " +
             std::to_string(amplitude.size()) + " amplitudes");
    if (!(b > 0) || !std::isfinite(b))
        fail("The smoothing's bandwidth b " + plain_number(b) + " is not a positive number");
    check_increasing(frequency, "frequencies");
    check_increasing(centres, "centres");
    // The frequencies any centre's window reaches: b·log10 f within the cut of the first and
    // the last centre. Only these need their logarithm, sine and cosine.
    std::vector<double> smoothed(centres.size());
    // Validation has already run, so empty centres still refuse bad frequencies or a bad b.
    if (centres.empty()) return smoothed;
    // reach is the factor a window spans each way in frequency: with b = 40 it is 10^(4π/40) ≈
    // 2.06. The tiny widening keeps a frequency on a window's edge from being lost to rounding
    // before the exact test on bL below.
    const double reach = std::pow(10.0, kKonnoOhmachiCut / b) * (1 + 1e-12);
    const std::size_t lo = static_cast<std::size_t>(
        std::lower_bound(frequency.begin(), frequency.end(), centres.front() / reach) -
        frequency.begin());
    const std::size_t hi = static_cast<std::size_t>(
        std::upper_bound(frequency.begin(), frequency.end(), centres.back() * reach) -
        frequency.begin());
    // sin(b·L_k − b·L_c) = sin(b·L_k)·cos(b·L_c) − cos(b·L_k)·sin(b·L_c), with L = log10 f: one
    // sine and cosine per frequency instead of one per pair (the kernel takes the series where
    // the difference is small).
    std::vector<double> bL(hi - lo), s(hi - lo), c(hi - lo);
    // bL increases with frequency because b > 0, which the binary searches below rely on; if no
    // frequency lies within reach, bL is empty and the first centre is refused.
    for (std::size_t k = lo; k < hi; ++k) {
        check_cancel(control);
        bL[k - lo] = b * std::log10(frequency[k]);
        s[k - lo] = std::sin(bL[k - lo]);
        c[k - lo] = std::cos(bL[k - lo]);
    }
    for (std::size_t j = 0; j < centres.size(); ++j) {
        check_cancel(control);
        const double centre = b * std::log10(centres[j]);
        // first and last index bL, which starts at frequency lo, so the amplitude pointer passed
        // below is shifted by lo to line up with them.
        const auto first = std::lower_bound(bL.begin(), bL.end(), centre - kKonnoOhmachiCut);
        const auto last = std::upper_bound(first, bL.end(), centre + kKonnoOhmachiCut);
        if (first == last)
            fail("The smoothing's centre " + plain_number(centres[j]) +
                 " Hz has no frequency of the spectrum within its window");
        double sums[2];
        smoothing_kernels::window_sums(bL.data(), s.data(), c.data(), amplitude.data() + lo,
                                       static_cast<std::size_t>(first - bL.begin()),
                                       static_cast<std::size_t>(last - bL.begin()), centre,
                                       std::sin(centre), std::cos(centre), sums);
        // The ratio of the kernel's two sums is the weighted mean the header defines.
        smoothed[j] = sums[1] / sums[0];
    }
    // Checked only after every centre is done; as centres increase, the error names the lowest
    // centre whose value is not finite.
    for (std::size_t j = 0; j < centres.size(); ++j)
        if (!std::isfinite(smoothed[j]))
            fail("The smoothed Fourier amplitude at " + plain_number(centres[j]) +
                 " Hz lies beyond the double range");
    return smoothed;
}

std::vector<double> konno_ohmachi(std::span<const double> frequency,
                                  std::span<const double> amplitude, double b) {
    if (amplitude.size() != frequency.size())
        fail("The smoothing has " + std::to_string(frequency.size()) + " frequencies but " +
             std::to_string(amplitude.size()) + " amplitudes");
    // Each frequency is its own centre and its b·log10 comes from the same expression, so every
    // window holds at least that frequency and the no-frequency refusal cannot arise here.
    return konno_ohmachi_at(frequency, amplitude, frequency, b);
}

std::vector<double> parse_fourier_frequencies(std::string_view text) {
    // Messages quote at most the first 60 characters, with ... marking a longer text.
    const std::string quoted =
        "'" + std::string(text.substr(0, 60)) + (text.size() > 60 ? "...'" : "'");
    const auto refuse = [&](const std::string& what) { fail(quoted + ": " + what); };
    const auto number = [&](std::string_view part) {
        while (!part.empty() && (part.front() == ' ' || part.front() == '\t'))
            part.remove_prefix(1);
        while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
        double value = 0;
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || ec != std::errc() || end != part.data() + part.size())
            refuse("'" + std::string(part) + "' is not a number");
        if (!(value > 0 && std::isfinite(value)))
            refuse("the frequency '" + std::string(part) + "' is not a positive number");
        return value;
    };
    std::vector<std::string_view> parts;
    for (std::string_view rest = text;;) {
        // The separator is chosen from the whole text: "log:0.1:50:200" splits into log, 0.1, 50
        // and 200, while a list splits on commas and a trailing comma leaves an empty part that
        // number refuses.
        const std::size_t at = rest.find(text.starts_with("log:") ? ':' : ',');
        parts.push_back(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + 1);
    }
    if (text.starts_with("log:")) {
        if (parts.size() != 4) refuse("write log:start:end:count");
        const double a = number(parts[1]), z = number(parts[2]);
        long long count = 0;
        const std::string_view n = parts[3];
        // Unlike the frequencies, the count is not trimmed of spaces; it is compared with
        // kMaxPeriods before the cast to int.
        const auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), count);
        if (n.empty() || ec != std::errc() || end != n.data() + n.size() || count < 1)
            refuse("the count '" + std::string(n) + "' is not a whole number above 0");
        if (count > kMaxPeriods)
            refuse(std::to_string(count) + " frequencies; at most " + std::to_string(kMaxPeriods) +
                   " are allowed");
        try {
            return log_periods(a, z, static_cast<int>(count));
        } catch (const AppError& e) {
            // log_periods's own refusal is raised again with the quoted text in front.
            refuse(e.what());
        }
    }
    // The length is checked before any part is parsed, so an overlong list fails on its length
    // first.
    if (parts.size() > std::size_t(kMaxPeriods))
        refuse(std::to_string(parts.size()) + " frequencies; at most " +
               std::to_string(kMaxPeriods) + " are allowed");
    std::vector<double> frequencies;
    for (const std::string_view part : parts) {
        frequencies.push_back(number(part));
        if (frequencies.size() > 1 && !(frequencies.back() > frequencies[frequencies.size() - 2]))
            refuse("the frequencies must increase; '" + std::string(part) + "' does not");
    }
    return frequencies;
}

SmoothedSpectrum smoothed_spectrum(const FourierSpectrum& spectrum, std::span<const double> centres,
                                   double b, RunControl* control) {
    SmoothedSpectrum s;
    if (spectrum.frequency.empty()) return s;
    const double first = spectrum.frequency.front(), last = spectrum.frequency.back();
    // Both ends are inclusive; centres outside the band are dropped, and the kept ones stay in the
    // given order, so unsorted centres are refused by konno_ohmachi_at.
    for (const double f : centres)
        if (f >= first && f <= last) s.frequency.push_back(f);
    s.amplitude = konno_ohmachi_at(spectrum.frequency, spectrum.amplitude, s.frequency, b, control);
    return s;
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
    // total is 0 both when no frequency lies in the band and when every amplitude there is zero.
    // Example: amplitude 1 at 1 Hz and 2 at 2 Hz give weighted = 1 + 4/2 = 3, total = 5, Tm = 0.6
    // s.
    if (total == 0)
        fail("The record has no Fourier amplitude between " + plain_number(f_low) + " and " +
             plain_number(f_high) + " Hz; its mean period is undefined");
    const double tm = weighted / total;
    // Overflowing squares make both sums infinite, and infinity divided by infinity is NaN.
    if (!std::isfinite(tm))
        fail("The mean period Tm_s is " + plain_number(tm) +
             ", not a finite number: the squared Fourier amplitudes lie beyond the double range");
    return tm;
}

}  // namespace vannoque
