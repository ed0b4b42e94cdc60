#include "coefficients.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#include "checked.h"
#include "pipeline.h"
#include "solvers.h"
#include "trig.h"

namespace vannoque {
namespace {

// Below this ω·dt the closed form's differences cancel after its partial results have been
// rounded to double: at 0.1 its B coefficients are off by hundreds of units in the last place,
// at 1e-5 in the fifth digit, at 1e-7 wholly wrong. Above it the closed form keeps all but a
// few of a double's last bits, and so it stays there as it always was.
constexpr ext kSeriesBelow = 1.0L;

// The step of ẍ + 2ξωẋ + ω²x = −a(t), a linear over the step, as power series. In the state
// y = (ω·x, v) the system is ẏ = M·y/dt − (0, a) with M = [[0, h], [−h, −2ξh]], h = ω·dt, so
//   y₁ = e^M·y₀ − dt·(φ₁ − φ₂)(M)·(0, 1)·a₀ − dt·φ₂(M)·(0, 1)·a₁,
//   e^M = Σ Mᵏ/k!,  φ₁ − φ₂ = Σ (k+1)·Mᵏ/(k+2)!,  φ₂ = Σ Mᵏ/(k+2)!.
// For |h| < 1, ‖M‖ < 3 and 40 terms bring the remainder below 1e-25; the terms are summed in
// extended precision, whose four spare digits cover the little the signs cancel, so every
// coefficient is the double nearest the true value or next to it.
void series_step(NigamCoefficients& k, double dt) {
    const ext h = ext(k.w) * dt;
    const ext M[2][2] = {{0, h}, {-h, -2 * (ext(k.xw) * dt)}};
    ext P[2][2] = {{1, 0}, {0, 1}};  // Mᵏ
    ext E[2][2] = {}, F[2][2] = {}, G[2][2] = {};  // e^M, φ₁ − φ₂, φ₂
    ext factorial = 1;                             // k!
    // The terms fall as ‖M‖ᵏ/k!; the sum stops once a term is below 2⁻⁷⁰ of the first-order
    // term, which the B coefficients are made of (a handful of terms for small h).
    const ext norm = std::fabs(M[1][0]) + std::fabs(M[1][1]);
    ext power = 1;  // ‖M‖ᵏ, a bound of every entry of Mᵏ
    for (int n = 0; n < 40 && power / factorial >= 0x1p-70L * norm; ++n) {
        const ext f2 = factorial * (n + 1) * (n + 2);  // (k+2)!
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                E[i][j] += P[i][j] / factorial;
                F[i][j] += P[i][j] * (n + 1) / f2;
                G[i][j] += P[i][j] / f2;
            }
        ext Q[2][2];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) Q[i][j] = P[i][0] * M[0][j] + P[i][1] * M[1][j];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) P[i][j] = Q[i][j];
        factorial *= n + 1;
        power *= norm;
    }
    const ext w = k.w;
    k.A11 = store(E[0][0]);
    k.A12 = store(E[0][1] / w);
    k.A21 = store(w * E[1][0]);
    k.A22 = store(E[1][1]);
    k.B11 = store(-(dt / w) * F[0][1]);
    k.B12 = store(-(dt / w) * G[0][1]);
    k.B21 = store(-ext(dt) * F[1][1]);
    k.B22 = store(-ext(dt) * G[1][1]);
}

}  // namespace

DuhamelCoefficients duhamel_coefficients(double K, double m, double dt, double damp) {
    DuhamelCoefficients k{};
    k.wn = store(checked_sqrt(checked_div(K, m)));
    if (k.wn == 0) fail(msg::kDivByZero);
    k.W = store(4 * std::exp((ext(-damp) * k.wn) * dt));
    k.D = store(std::exp((ext(-2 * ext(damp)) * k.wn) * dt));
    k.S = store(checked_div(dt, (ext(3) * m) * k.wn));
    return k;
}

NigamCoefficients nigam_coefficients(double K, double m, double dt, double damp) {
    // Each coefficient is rounded to double once. The closed form serves where ω·dt is not
    // small; below that its differences cancel and the power series takes over.
    NigamCoefficients k{};
    k.T = store(kPeriodConstant * checked_sqrt(checked_div(m, K)));
    k.w = store(checked_div(kPeriodConstant, k.T));
    const double w = k.w;
    const double w2 = k.w2 = store(ext(w) * w);
    const double xw = k.xw = store(ext(damp) * w);
    const double wd = k.wd = store(checked_sqrt(1 - ext(damp) * damp) * w);
    const double wdt = k.wdt = store(ext(wd) * dt);
    const double ex = store(std::exp(-ext(xw) * dt));
    const double cs = store(std::cos(ext(wdt)));
    const double sn = store(std::sin(ext(wdt)));
    if (wdt != 0 && std::fabs(ext(w) * dt) < kSeriesBelow) {
        series_step(k, dt);
        return k;
    }

    k.A11 = store((checked_div(ext(xw) * sn, wd) + cs) * ex);
    k.A12 = store(checked_div(ext(ex) * sn, wd));
    k.A21 = store(checked_div(-ext(ex) * w2 * sn, wd));
    k.A22 = store((cs - checked_div(ext(xw) * sn, wd)) * ex);

    const double p1 = store(-ext(xw) * sn - ext(wd) * cs);
    const double p2 = store(-ext(xw) * cs + ext(wd) * sn);
    const double q1 = store(checked_div(ext(ex) * p1 + wd, w2));
    const double q2 = store(checked_div(ext(ex) * p2 + xw, w2));
    const double r1 = store(checked_div(ext(ex) * dt * p1 + ext(xw) * q1 + ext(wd) * q2, w2));
    const double r2 = store(checked_div(ext(ex) * dt * p2 + ext(xw) * q2 - ext(wd) * q1, w2));
    const double s1 = store(ext(dt) * q1 - r1);
    const double s2 = store(ext(dt) * q2 - r2);

    k.B11 = store(checked_div(-ext(r1), wdt));
    k.B12 = store(checked_div(-ext(s1), wdt));
    k.B21 = store(checked_div(ext(xw) * r1 - ext(wd) * r2, wdt));
    k.B22 = store(checked_div(ext(xw) * s1 - ext(wd) * s2, wdt));
    return k;
}

namespace {

struct Key {
    std::uint64_t T, damp, dt;
    bool operator==(const Key&) const = default;
};

Key key_of(double T, double damp, double dt) {
    return {std::bit_cast<std::uint64_t>(T), std::bit_cast<std::uint64_t>(damp),
            std::bit_cast<std::uint64_t>(dt)};
}

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        std::uint64_t h = k.T * 0x9E3779B97F4A7C15ull;
        h = (h ^ (h >> 29) ^ k.damp) * 0xBF58476D1CE4E5B9ull;
        h = (h ^ (h >> 32) ^ k.dt) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(h ^ (h >> 31));
    }
};

// Readers share the lock; a thread that formed new sets takes it alone to put them in.
template <class Value>
class Store {
  public:
    std::shared_mutex mutex;
    std::unordered_map<Key, Value, KeyHash> sets;

    void put(const Key& key, const Value& value) {
        if (sets.size() >= kKeptCoefficients) sets.clear();
        sets.emplace(key, value);
    }
};

Store<UnitNigam>& nigam_store() {
    static Store<UnitNigam> store;
    return store;
}
Store<UnitDuhamel>& duhamel_store() {
    static Store<UnitDuhamel> store;
    return store;
}

UnitNigam form_nigam(double T, double dt, double damp) {
    const double K = unit_oscillator(T).stiffness;
    return {K, nigam_coefficients(K, 1.0, dt, damp)};
}

}  // namespace

std::size_t unit_nigam_coefficients(const double* T, const double* damp, std::size_t count,
                                    double dt, UnitNigam* out, std::optional<AppError>* fault) {
    Store<UnitNigam>& store = nigam_store();
    std::vector<std::size_t> missing;
    {
        std::shared_lock lock(store.mutex);
        for (std::size_t i = 0; i < count; ++i) {
            const auto it = store.sets.find(key_of(T[i], damp[i], dt));
            if (it == store.sets.end())
                missing.push_back(i);
            else
                out[i] = it->second;
        }
    }
    if (missing.empty()) return count;
    std::size_t formed = 0, ready = count;
    for (; formed < missing.size(); ++formed) {
        const std::size_t i = missing[formed];
        try {
            out[i] = form_nigam(T[i], dt, damp[i]);
        } catch (const AppError& e) {
            *fault = e;
            ready = i;
            break;
        }
    }
    std::unique_lock lock(store.mutex);
    for (std::size_t m = 0; m < formed; ++m) {
        const std::size_t i = missing[m];
        store.put(key_of(T[i], damp[i], dt), out[i]);
    }
    return ready;
}

UnitNigam unit_nigam_coefficients(double T, double dt, double damp) {
    UnitNigam out;
    std::optional<AppError> fault;
    if (unit_nigam_coefficients(&T, &damp, 1, dt, &out, &fault) == 0) throw *fault;
    return out;
}

UnitDuhamel unit_duhamel_coefficients(double T, double dt, double damp) {
    Store<UnitDuhamel>& store = duhamel_store();
    const Key key = key_of(T, damp, dt);
    {
        std::shared_lock lock(store.mutex);
        if (const auto it = store.sets.find(key); it != store.sets.end()) return it->second;
    }
    const double K = unit_oscillator(T).stiffness;
    UnitDuhamel formed{K, duhamel_coefficients(K, 1.0, dt, damp), 0, 0};
    ext sine, cosine;
    sincos_ext(ext(formed.k.wn) * dt, sine, cosine);
    formed.sin_step = static_cast<double>(sine);
    formed.cos_step = static_cast<double>(cosine);
    std::unique_lock lock(store.mutex);
    store.put(key, formed);
    return formed;
}

}  // namespace vannoque
