// The discrete Fourier transform of real sequences, by FFTW (see the README for why FFTW).
// Internal to the core: the Fourier spectrum and the band-pass filter use it.
#pragma once

#include <complex>
#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <vector>

namespace vannoque {

// X_k = Σ_j x_j·e^(−2πi·jk/n), k = 0 … n/2 (unnormalised), n = x.size() ≥ 1.
std::vector<std::complex<double>> real_dft(std::span<const double> x);

// The real sequence of length n whose transform is X (n/2 + 1 coefficients): x_j =
// (1/n)·Σ_k X_k·e^(2πi·jk/n), the imaginary parts of X_0 and of X_(n/2) for even n ignored.
std::vector<double> inverse_real_dft(std::span<const std::complex<double>> X, std::size_t n);

// inverse_real_dft(X, n) of X = real_dft(x), each X_k first multiplied by gain(k), where x is
// samples from index at and zeros elsewhere (n values), and only its first keep values
// (keep ≤ n): the same bits as those three steps, in FFTW's own two arrays and one for the
// result. With owner (the vector samples lie in), the samples are let go once they are copied
// into FFTW's input, so that they and the transform are never held at once.
std::vector<double> gained_real_dft(std::span<const double> samples, std::size_t at, std::size_t n,
                                    std::size_t keep, const std::function<double(std::size_t)>& gain,
                                    std::vector<double>* owner = nullptr);

// inverse_real_dft for one length n, many times over, on buffers of its own: the caller fills
// coefficients() (n/2 + 1 of them) and run() returns the sequence (scaled by 1/n), valid until
// the next run. Nothing is allocated per run, which matters for lengths whose buffers the
// allocator maps and unmaps on every call.
class InverseRealDft {
  public:
    explicit InverseRealDft(std::size_t n);
    ~InverseRealDft();
    InverseRealDft(const InverseRealDft&) = delete;
    InverseRealDft& operator=(const InverseRealDft&) = delete;

    std::span<std::complex<double>> coefficients() { return {in_, n_ / 2 + 1}; }
    std::span<const double> run();

  private:
    std::size_t n_;
    std::complex<double>* in_;  // fftw_malloc'ed, as FFTW's plans want
    double* out_;
    std::shared_ptr<void> plan_;
};

// The smallest length ≥ n whose only prime factors are 2, 3, 5 and 7, which FFTW transforms
// fastest.
std::size_t fast_dft_length(std::size_t n);

}  // namespace vannoque
