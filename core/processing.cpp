#include "processing.h"

#include <cmath>
#include <complex>
#include <string>

#include "errors.h"
#include "fft.h"
#include "numbers.h"
#include "plain_number.h"

namespace vannoque {
namespace {

void check_samples(std::span<const double> record) {
    for (std::size_t i = 0; i < record.size(); ++i)
        if (!std::isfinite(record[i]))
            fail("Sample " + std::to_string(i + 1) + " of the record is not a finite number");
}

void check_band(Band band) {
    const auto corner = [](const char* name, double f) {
        if (!std::isfinite(f) || f < 0)
            fail(std::string("The filter's ") + name + " corner " + plain_number(f) +
                 " Hz is not a number ≥ 0");
    };
    corner("low", band.low_hz);
    corner("high", band.high_hz);
    if (band.low_hz == 0 && band.high_hz == 0)
        fail("The filter has neither corner (FL:FH with 0 for none, not both)");
    if (band.low_hz > 0 && band.high_hz > 0 && band.low_hz >= band.high_hz)
        fail("The filter's low corner " + plain_number(band.low_hz) +
             " Hz is not below its high corner " + plain_number(band.high_hz) + " Hz");
}

}  // namespace

std::vector<double> remove_baseline(std::span<const double> record, int order) {
    return remove_baseline(std::vector<double>(record.begin(), record.end()), order);
}

std::vector<double> remove_baseline(std::vector<double>&& record, int order) {
    if (order < 0 || order > kMaxBaselineOrder)
        fail("The baseline order " + std::to_string(order) + " is outside 0 to " +
             std::to_string(kMaxBaselineOrder));
    const std::size_t n = record.size(), m = static_cast<std::size_t>(order) + 1;
    if (n < m)
        fail("A baseline of order " + std::to_string(order) + " needs at least " +
             std::to_string(m) + " samples; the record holds " + std::to_string(n));
    check_samples(record);

    // The columns P_0(τ) … P_order(τ), τ = 2i/(n − 1) − 1, by the three-term recurrence
    // (k + 1)·P_(k+1) = (2k + 1)·τ·P_k − k·P_(k−1).
    std::vector<std::vector<double>> A(m, std::vector<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double tau = n == 1 ? 0.0 : 2.0 * static_cast<double>(i) / (n - 1) - 1.0;
        A[0][i] = 1;
        if (m > 1) A[1][i] = tau;
        for (std::size_t k = 1; k + 1 < m; ++k)
            A[k + 1][i] = ((2 * k + 1) * tau * A[k][i] - k * A[k - 1][i]) / (k + 1);
    }
    // Householder reflections H_j = I − 2·v·vᵀ/(vᵀv) make A upper triangular; y becomes Qᵀy.
    // The residual is Q·(0, …, 0, (Qᵀy)_m, …): the reflections applied backwards to Qᵀy with
    // its first m entries cleared, with no triangular solve and no fitted polynomial to subtract.
    std::vector<double> y = std::move(record);
    // Reflector j is v[j … n) of a vector of n: column j's own storage, since the column is not
    // read once its reflector is formed (its own reflection would only be thrown away).
    std::vector<std::vector<double>> reflectors(m);
    const auto reflect = [n](const std::vector<double>& v, std::size_t j, double vv, double* x) {
        double dot = 0;
        for (std::size_t i = j; i < n; ++i) dot += v[i] * x[i];
        const double f = 2 * dot / vv;
        for (std::size_t i = j; i < n; ++i) x[i] -= f * v[i];
    };
    std::vector<double> vv(m, 0.0);
    for (std::size_t j = 0; j < m; ++j) {
        // The Legendre columns stay within ±1 (and their reflections within their norms), so
        // the squares neither overflow nor underflow.
        double squares = 0;
        for (std::size_t i = j; i < n; ++i) squares += A[j][i] * A[j][i];
        const double norm = std::sqrt(squares);
        std::vector<double> v = std::move(A[j]);
        v[j] += v[j] >= 0 ? norm : -norm;  // away from A[j][j]: no cancellation
        for (std::size_t i = j; i < n; ++i) vv[j] += v[i] * v[i];
        if (vv[j] > 0) {
            for (std::size_t c = j + 1; c < m; ++c) reflect(v, j, vv[j], A[c].data());
            reflect(v, j, vv[j], y.data());
        }
        reflectors[j] = std::move(v);
    }
    for (std::size_t j = 0; j < m; ++j) y[j] = 0;
    for (std::size_t j = m; j-- > 0;)
        if (vv[j] > 0) reflect(reflectors[j], j, vv[j], y.data());
    return y;
}

Band parse_band(std::string_view text) {
    const auto bad = [&] {
        fail("The filter '" + std::string(text) +
             "' is not FL:FH (corners in Hz, 0 for none, e.g. 0.1:25)");
    };
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
        bad();
    // A corner left out is the form's fault; one given that is no number is refused as every
    // number is.
    const auto number = [&](std::string_view part) {
        double value = 0;
        const NumberRead read = read_number(part, value);
        if (read == NumberRead::NotNumber && part.find_first_not_of(" \t") == std::string_view::npos)
            bad();
        if (read != NumberRead::Number)
            fail("The filter '" + std::string(text) + "': '" + std::string(part) + "' " +
                 number_refusal(read));
        return value;
    };
    const Band band{number(text.substr(0, colon)), number(text.substr(colon + 1))};
    check_band(band);
    return band;
}

double band_pass_pad(Band band, int order) {
    return 1.5 * order / (band.low_hz > 0 ? band.low_hz : band.high_hz);
}

namespace {

// band_pass of record; with owner (the vector record lies in), the record is let go once it is
// copied into the transform's input.
ProcessedRecord band_pass_of(std::span<const double> record, double dt, Band band, int order,
                             std::vector<double>* owner) {
    check_band(band);
    if (!std::isfinite(dt) || dt <= 0)
        fail("The time step " + plain_number(dt) + " s is not a positive number");
    if (record.empty()) fail(msg::kNoRecord);
    check_samples(record);
    const double nyquist = 1 / (2 * dt);
    for (const double f : {band.low_hz, band.high_hz})
        if (f >= nyquist)
            fail("The filter's corner " + plain_number(f) +
                 " Hz is not below the record's Nyquist frequency " + plain_number(nyquist) +
                 " Hz (time step " + plain_number(dt) + " s)");

    const double pad_seconds = band_pass_pad(band, order);
    constexpr double kMaxSamples = 1 << 24;
    const double pad_samples = std::ceil(pad_seconds / dt);
    if (2 * pad_samples + static_cast<double>(record.size()) > kMaxSamples)
        fail("The filter's pads of " + plain_number(pad_seconds) + " s each make the record " +
             "longer than " + std::to_string(1 << 24) + " samples; raise the low corner");
    const auto pad = static_cast<std::size_t>(pad_samples);
    // The record between its pads; the zeros up to FFTW's fast length lengthen the end pad, so
    // the circular transform never wraps the record's end onto its start.
    const std::size_t kept = record.size() + 2 * pad;
    const std::size_t length = fast_dft_length(kept);
    const double df = 1.0 / (static_cast<double>(length) * dt);
    const int power = 2 * order;
    const auto gain_at = [&](std::size_t k) {
        const double f = static_cast<double>(k) * df;
        double gain = 1;
        if (band.low_hz > 0) gain = f == 0 ? 0 : gain / (1 + std::pow(band.low_hz / f, power));
        if (band.high_hz > 0) gain /= 1 + std::pow(f / band.high_hz, power);
        return gain;
    };
    // The padded record's transform times the gain, transformed back, in FFTW's own arrays.
    std::vector<double> filtered = gained_real_dft(record, pad, length, kept, gain_at, owner);
    return {std::move(filtered), pad, pad};
}

}  // namespace

ProcessedRecord band_pass(std::span<const double> record, double dt, Band band, int order) {
    return band_pass_of(record, dt, band, order, nullptr);
}

ProcessedRecord process_samples(std::span<const double> record, double dt,
                                const Processing& processing) {
    if (!processing.filter) {
        if (processing.baseline) return {remove_baseline(record, *processing.baseline), 0, 0};
        return {std::vector<double>(record.begin(), record.end()), 0, 0};
    }
    if (!processing.baseline) return band_pass(record, dt, *processing.filter);
    return band_pass(remove_baseline(record, *processing.baseline), dt, *processing.filter);
}

ProcessedRecord process_samples(std::vector<double>&& record, double dt,
                                const Processing& processing) {
    if (!processing.filter) {
        if (processing.baseline) return {remove_baseline(std::move(record), *processing.baseline), 0, 0};
        return {std::move(record), 0, 0};
    }
    std::vector<double> own = processing.baseline
                                  ? remove_baseline(std::move(record), *processing.baseline)
                                  : std::move(record);
    return band_pass_of(own, dt, *processing.filter, kButterworthOrder, &own);
}

}  // namespace vannoque
