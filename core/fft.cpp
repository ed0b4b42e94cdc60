#include "fft.h"

#include <fftw3.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

namespace vannoque {
namespace {

// FFTW's planner is not thread-safe (its plans are: fftw_execute may run in many threads at
// once), and the batch program transforms records on several threads.
std::recursive_mutex planner;

struct FreeFftw {
    void operator()(void* p) const { fftw_free(p); }
};
template <class T>
std::unique_ptr<T[], FreeFftw> fftw_array(std::size_t n) {
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * std::max<std::size_t>(n, 1)));
    if (!p) throw std::bad_alloc();
    return std::unique_ptr<T[], FreeFftw>(p);
}

// FFTW_ESTIMATE: a plan at once, without timing trial transforms; the same plan, and the same
// bits, on every run.
struct Plan {
    fftw_plan plan;
    explicit Plan(fftw_plan p) : plan(p) {
        if (!plan) throw std::bad_alloc();
    }
    ~Plan() {
        std::lock_guard lock(planner);
        fftw_destroy_plan(plan);
    }
    Plan(const Plan&) = delete;
    Plan& operator=(const Plan&) = delete;
};

enum class Kind { Forward, Inverse };

// The plans made so far, by kind and length, kept for the process: a batch transforms record
// after record of the same few lengths (and the measures and the Fourier file the same record),
// and making a plan (its twiddle factors, a sine and cosine each) costs about as much as the
// transform. The plan is made on arrays from fftw_malloc and run on other such arrays
// (fftw_execute_dft_*), which FFTW allows for arrays of the same alignment; the same plan gives
// the same bits. Past kKeptPlans lengths the store starts afresh, so a folder of records of
// many lengths cannot make it grow without end.
constexpr std::size_t kKeptPlans = 16;
std::map<std::pair<Kind, std::size_t>, std::shared_ptr<Plan>> kept_plans;

template <class Make>
std::shared_ptr<Plan> plan_for(Kind kind, std::size_t n, Make make) {
    std::lock_guard lock(planner);  // recursive: a plan dropped here takes it to be destroyed
    const auto key = std::make_pair(kind, n);
    if (const auto it = kept_plans.find(key); it != kept_plans.end()) return it->second;
    // Plans still running elsewhere stay alive through their shared_ptr.
    if (kept_plans.size() >= kKeptPlans) kept_plans.clear();
    auto plan = std::make_shared<Plan>(make());
    kept_plans.emplace(key, plan);
    return plan;
}

}  // namespace

std::vector<std::complex<double>> real_dft(std::span<const double> x) {
    const std::size_t n = x.size();
    auto in = fftw_array<double>(n);
    auto out = fftw_array<fftw_complex>(n / 2 + 1);
    std::copy(x.begin(), x.end(), in.get());
    const std::shared_ptr<Plan> plan = plan_for(Kind::Forward, n, [&] {
        return fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
    });
    fftw_execute_dft_r2c(plan->plan, in.get(), out.get());
    std::vector<std::complex<double>> X(n / 2 + 1);
    for (std::size_t k = 0; k < X.size(); ++k) X[k] = {out[k][0], out[k][1]};
    return X;
}

std::vector<double> inverse_real_dft(std::span<const std::complex<double>> X, std::size_t n) {
    auto in = fftw_array<fftw_complex>(n / 2 + 1);
    auto out = fftw_array<double>(n);
    const std::shared_ptr<Plan> plan = plan_for(Kind::Inverse, n, [&] {
        return fftw_plan_dft_c2r_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
    });
    for (std::size_t k = 0; k < n / 2 + 1; ++k) {
        in[k][0] = X[k].real();
        in[k][1] = X[k].imag();
    }
    fftw_execute_dft_c2r(plan->plan, in.get(), out.get());
    std::vector<double> x(n);
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = out[j] * scale;
    return x;
}

std::vector<double> gained_real_dft(std::span<const double> samples, std::size_t at, std::size_t n,
                                    std::size_t keep, const std::function<double(std::size_t)>& gain,
                                    std::vector<double>* owner) {
    auto in = fftw_array<double>(n);
    std::fill(in.get(), in.get() + n, 0.0);
    std::copy(samples.begin(), samples.end(), in.get() + at);
    if (owner) std::vector<double>().swap(*owner);
    auto spectrum = fftw_array<fftw_complex>(n / 2 + 1);
    const std::shared_ptr<Plan> forward = plan_for(Kind::Forward, n, [&] {
        return fftw_plan_dft_r2c_1d(static_cast<int>(n), in.get(), spectrum.get(), FFTW_ESTIMATE);
    });
    fftw_execute_dft_r2c(forward->plan, in.get(), spectrum.get());
    in.reset();
    for (std::size_t k = 0; k < n / 2 + 1; ++k) {
        // As real_dft's coefficient times the gain: the same operation on the same values.
        std::complex<double> X{spectrum[k][0], spectrum[k][1]};
        X *= gain(k);
        spectrum[k][0] = X.real();
        spectrum[k][1] = X.imag();
    }
    auto out = fftw_array<double>(n);
    const std::shared_ptr<Plan> inverse = plan_for(Kind::Inverse, n, [&] {
        // The planner may write into its arrays: a scratch input, not the coefficients.
        auto scratch = fftw_array<fftw_complex>(n / 2 + 1);
        return fftw_plan_dft_c2r_1d(static_cast<int>(n), scratch.get(), out.get(), FFTW_ESTIMATE);
    });
    fftw_execute_dft_c2r(inverse->plan, spectrum.get(), out.get());
    spectrum.reset();
    std::vector<double> x(keep);
    const double scale = 1.0 / static_cast<double>(n);
    for (std::size_t j = 0; j < keep; ++j) x[j] = out[j] * scale;
    return x;
}

InverseRealDft::InverseRealDft(std::size_t n) : n_(n) {
    auto in = fftw_array<fftw_complex>(n / 2 + 1);
    auto out = fftw_array<double>(n);
    plan_ = plan_for(Kind::Inverse, n, [&] {
        return fftw_plan_dft_c2r_1d(static_cast<int>(n), in.get(), out.get(), FFTW_ESTIMATE);
    });
    // fftw_complex is double[2], the layout of std::complex<double>.
    in_ = reinterpret_cast<std::complex<double>*>(in.release());
    out_ = out.release();
}

InverseRealDft::~InverseRealDft() {
    fftw_free(in_);
    fftw_free(out_);
}

std::span<const double> InverseRealDft::run() {
    const auto* plan = static_cast<const Plan*>(plan_.get());
    fftw_execute_dft_c2r(plan->plan, reinterpret_cast<fftw_complex*>(in_), out_);
    const double scale = 1.0 / static_cast<double>(n_);
    for (std::size_t j = 0; j < n_; ++j) out_[j] *= scale;
    return {out_, n_};
}

std::size_t fast_dft_length(std::size_t n) {
    for (std::size_t m = std::max<std::size_t>(n, 1);; ++m) {
        std::size_t r = m;
        for (const std::size_t p : {2, 3, 5, 7})
            while (r % p == 0) r /= p;
        if (r == 1) return m;
    }
}

}  // namespace vannoque
