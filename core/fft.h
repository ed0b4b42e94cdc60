// The discrete Fourier transform of real sequences, by FFTW (see the README for why FFTW).
// Internal to the core: the Fourier spectrum and the band-pass filter use it.
#pragma once

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

namespace vannoque {

// X_k = Σ_j x_j·e^(−2πi·jk/n), k = 0 … n/2 (unnormalised), n = x.size() ≥ 1.
std::vector<std::complex<double>> real_dft(std::span<const double> x);

// The real sequence of length n whose transform is X (n/2 + 1 coefficients): x_j =
// (1/n)·Σ_k X_k·e^(2πi·jk/n), the imaginary parts of X_0 and of X_(n/2) for even n ignored.
std::vector<double> inverse_real_dft(std::span<const std::complex<double>> X, std::size_t n);

// The smallest length ≥ n whose only prime factors are 2, 3, 5 and 7, which FFTW transforms
// fastest.
std::size_t fast_dft_length(std::size_t n);

}  // namespace vannoque
