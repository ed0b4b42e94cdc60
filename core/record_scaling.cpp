/*
 * Fits scale factors that bring response spectra (PSA) to a target spectrum and builds suites of
 * records from them. The fits work on logarithms. A factor is either the least-squares fit over a
 * period range or the log-log interpolated ratio at one period, and its error is the mean squared
 * log residual over periods_in_range. make_suite and make_member_suite fit each record, or each
 * member that may be a pair or carry PGA factors. When asked, they keep the k records with the
 * smallest error whose factors lie within the limits, then average the scaled spectra with
 * suite_mean and find the smallest ratio to the target over the range. Every refusal ends the call
 * through fail.
 */
#include "record_scaling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "design_spectrum.h"
#include "errors.h"

namespace vannoque {
namespace {

// Both a and b must match periods in size; callers that hold only one spectrum pass it twice.
void check_lengths(std::span<const double> periods, std::span<const double> a,
                   std::span<const double> b) {
    if (a.size() != periods.size() || b.size() != periods.size())
        fail("the spectra to compare hold " + std::to_string(a.size()) + " and " +
             std::to_string(b.size()) + " values for " + std::to_string(periods.size()) +
             " periods");
}

// ln of a PSA or target value at T, which a log fit needs above 0.
double log_of(double value, const char* what, double T) {
    // Written as !(value > 0) so that NaN is refused along with 0 and negatives; infinity is
    // caught by the finite test. ln 0 would be −∞ and poison every sum.
    if (!(value > 0) || !std::isfinite(value))
        fail(std::string(what) + " is " + short_number(value) + " g at T = " + short_number(T) +
             " s; a spectrum must be above 0 to be scaled in log");
    return std::log(value);
}

// A factor (or its error) beyond the double range: a record scaled by it could hold no number.
ScaleFit finite_fit(double ln_f, double mse) {
    // exp overflows to infinity once ln_f passes about 709 and underflows to 0 far below −700,
    // though ln_f itself is finite; both cases are refused.
    const double factor = std::exp(ln_f);
    if (!std::isfinite(factor) || !(factor > 0))
        fail("the scale factor e^" + short_number(ln_f) +
             " lies beyond the double range (the record's PSA is that far from the target)");
    if (!std::isfinite(mse)) fail("the mean squared log error is not a finite number");
    return {factor, mse};
}

std::string range_text(PeriodRange range) {
    return short_number(range.ta) + "–" + short_number(range.tb) + " s";
}

// The mean squared log error of factor·PSA against the target over the indices.
double mse_ln(std::span<const double> periods, std::span<const double> psa,
              std::span<const double> target, const std::vector<std::size_t>& in, double ln_f) {
    // Each residual is ln target − ln_f − ln psa. With target 0.2, PSA 0.1 and ln_f = ln 2 it is
    // 0. The index list comes from periods_in_range, which never returns it empty, so the division
    // is by at least 1.
    double sum = 0;
    for (const std::size_t i : in) {
        const double e =
            log_of(target[i], "the target", periods[i]) - ln_f - log_of(psa[i], "PSA", periods[i]);
        sum += e * e;
    }
    return sum / double(in.size());
}

}  // namespace

std::vector<std::size_t> periods_in_range(std::span<const double> periods, PeriodRange range) {
    // Each test is negated, so NaN in ta or tb also fails it; an infinite tb is refused
    // separately.
    if (!(range.ta > 0) || !(range.ta <= range.tb) || !std::isfinite(range.tb))
        fail("the period range " + range_text(range) + " is not 0 < Ta ≤ Tb");
    std::vector<std::size_t> in;
    // The slack widens both ends by the fraction kPeriodSlack, so a grid period a rounding away
    // from Ta or Tb still counts as inside.
    for (std::size_t i = 0; i < periods.size(); ++i)
        if (periods[i] >= range.ta * (1 - kPeriodSlack) &&
            periods[i] <= range.tb * (1 + kPeriodSlack))
            in.push_back(i);
    if (in.empty()) fail("the period range " + range_text(range) + " holds no period of the grid");
    return in;
}

ScaleFit least_squares_scale(std::span<const double> periods, std::span<const double> psa,
                             std::span<const double> target, PeriodRange range) {
    check_lengths(periods, psa, target);
    const std::vector<std::size_t> in = periods_in_range(periods, range);
    // The ln f that minimises Σ(ln target − ln f − ln psa)² is the mean of the log ratios, so the
    // factor is their geometric mean. With ratios 2 and 8, ln_f = ln 4, the factor is 4, the
    // residuals are ∓ln 2 and the error is (ln 2)² ≈ 0.48.
    double sum = 0;
    for (const std::size_t i : in)
        sum += log_of(target[i], "the target", periods[i]) - log_of(psa[i], "PSA", periods[i]);
    const double ln_f = sum / double(in.size());
    return finite_fit(ln_f, mse_ln(periods, psa, target, in, ln_f));
}

double value_at_period(std::span<const double> periods, std::span<const double> values, double T) {
    if (values.size() != periods.size())
        fail("the spectrum holds " + std::to_string(values.size()) + " values for " +
             std::to_string(periods.size()) + " periods");
    // The grid may come in any order and may hold the ground's 0: take the nearest positive
    // periods on either side of T.
    std::size_t below = periods.size(), above = periods.size();
    // below and above start at periods.size(), meaning none found. A grid period within a relative
    // kPeriodSlack of T returns its value directly, with no interpolation. Periods not above 0,
    // the ground's T = 0 among them, never bracket T.
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const double p = periods[i];
        if (!(p > 0)) continue;
        if (std::fabs(p - T) <= kPeriodSlack * T) return values[i];
        if (p < T && (below == periods.size() || p > periods[below])) below = i;
        if (p > T && (above == periods.size() || p < periods[above])) above = i;
    }
    // With T ≤ 0 no period can match or bracket it, so it lands here as well. lo and hi only feed
    // the message.
    if (!(T > 0) || below == periods.size() || above == periods.size()) {
        double lo = 0, hi = 0;
        for (const double p : periods)
            if (p > 0) {
                lo = lo == 0 ? p : std::min(lo, p);
                hi = std::max(hi, p);
            }
        fail("T = " + short_number(T) + " s is outside the grid's periods " +
             (hi > 0 ? short_number(lo) + "–" + short_number(hi) + " s"
                     : std::string("(none above 0)")));
    }
    // Power-law interpolation between the two neighbours: w = ln(T/t0)/ln(t1/t0). With t0 = 0.1,
    // t1 = 0.4, T = 0.2, the values 1 and 0.25 give w = 0.5 and exp(0.5·ln 0.25) = 0.5. Both
    // neighbouring values must be above 0.
    const double t0 = periods[below], t1 = periods[above];
    const double v0 = log_of(values[below], "the spectrum", t0);
    const double v1 = log_of(values[above], "the spectrum", t1);
    const double w = std::log(T / t0) / std::log(t1 / t0);
    return std::exp(v0 + w * (v1 - v0));
}

ScaleFit scale_at_period(std::span<const double> periods, std::span<const double> psa,
                         std::span<const double> target, double t1, PeriodRange error_range) {
    check_lengths(periods, psa, target);
    // The factor is target/PSA at t1, each interpolated on the grid. The error is still taken over
    // error_range, not at t1 alone.
    const double at_psa = value_at_period(periods, psa, t1);
    const double at_target = value_at_period(periods, target, t1);
    const double ln_f = log_of(at_target, "the target", t1) - log_of(at_psa, "PSA", t1);
    const std::vector<std::size_t> in = periods_in_range(periods, error_range);
    return finite_fit(ln_f, mse_ln(periods, psa, target, in, ln_f));
}

SuiteMean suite_mean(std::span<const double> periods, std::span<const std::vector<double>> psas,
                     std::span<const double> factors, std::span<const double> target) {
    // Passing target twice checks only the target against the grid; each record's size is checked
    // in the loop.
    check_lengths(periods, target, target);
    if (psas.empty()) fail("a suite needs at least one record");
    if (factors.size() != psas.size())
        fail("a suite of " + std::to_string(psas.size()) + " records has " +
             std::to_string(factors.size()) + " factors");
    // The mean is arithmetic in the scaled values, not in logs. For factors 2 and 1 on PSA 0.1 and
    // 0.3 it is (0.2 + 0.3)/2 = 0.25, and a target of 0.5 gives the ratio 0.5.
    SuiteMean suite{std::vector<double>(target.size(), 0.0), {}};
    for (std::size_t r = 0; r < psas.size(); ++r) {
        if (psas[r].size() != target.size())
            fail("a record's spectrum holds " + std::to_string(psas[r].size()) +
                 " values, the target " + std::to_string(target.size()));
        for (std::size_t i = 0; i < target.size(); ++i) suite.mean[i] += factors[r] * psas[r][i];
    }
    suite.ratio.reserve(target.size());
    for (std::size_t i = 0; i < target.size(); ++i) {
        suite.mean[i] /= double(psas.size());
        // The target is checked here, per period, because only the ratio divides by it.
        if (!(target[i] > 0))
            fail("the target is " + short_number(target[i]) +
                 " g at T = " + short_number(periods[i]) + " s; a ratio to it needs it above 0");
        suite.ratio.push_back(suite.mean[i] / target[i]);
        if (!std::isfinite(suite.mean[i]) || !std::isfinite(suite.ratio[i]))
            fail("the suite's mean at T = " + short_number(periods[i]) + " s is " +
                 short_number(suite.mean[i]) + " g and its ratio to the target " +
                 short_number(suite.ratio[i]) + ": not finite numbers");
    }
    return suite;
}

RatioAt smallest_ratio(std::span<const double> periods, std::span<const double> ratio,
                       PeriodRange range) {
    check_lengths(periods, ratio, ratio);
    // periods_in_range never returns an empty list, so least always ends up taken from the grid.
    // On ties the earliest index wins, since only a strictly smaller ratio replaces it.
    RatioAt least{0, 0};
    bool first = true;
    for (const std::size_t i : periods_in_range(periods, range))
        if (first || ratio[i] < least.ratio) {
            least = {periods[i], ratio[i]};
            first = false;
        }
    return least;
}

double ratio_at(std::span<const double> periods, std::span<const double> mean,
                std::span<const double> target, double T) {
    check_lengths(periods, mean, target);
    return value_at_period(periods, mean, T) / value_at_period(periods, target, T);
}

std::vector<std::size_t> select_records(std::span<const ScaleFit> fits, std::size_t k,
                                        ScaleLimits limits) {
    // The negated tests refuse NaN limits as well as low ≤ 0 and low > high.
    if (!(limits.low > 0) || !(limits.low <= limits.high) || !std::isfinite(limits.high))
        fail("the scale limits " + short_number(limits.low) + ":" + short_number(limits.high) +
             " are not 0 < low ≤ high");
    if (k < 1) fail("a suite needs at least one record; 0 were asked for");
    std::vector<std::size_t> within;
    for (std::size_t i = 0; i < fits.size(); ++i)
        if (fits[i].factor >= limits.low && fits[i].factor <= limits.high) within.push_back(i);
    if (k > within.size())
        fail(std::to_string(k) + (k == 1 ? " record was" : " records were") +
             " asked for, but only " + std::to_string(within.size()) + " of the " +
             std::to_string(fits.size()) + " have a scale factor within " +
             short_number(limits.low) + "–" + short_number(limits.high));
    // stable_sort keeps the input order among equal errors, resize keeps the k best, and the final
    // sort hands them back in input order. Errors 0.3, 0.1, 0.1 with k = 2 give 1, 2, 0, then 1,
    // 2.
    std::stable_sort(within.begin(), within.end(),
                     [&](std::size_t a, std::size_t b) { return fits[a].mse_ln < fits[b].mse_ln; });
    within.resize(k);
    std::sort(within.begin(), within.end());
    return within;
}

Suite make_suite(std::span<const double> periods, std::span<const std::vector<double>> psas,
                 std::span<const double> target, const SuiteRequest& request) {
    if (psas.empty()) fail("a suite needs at least one record");
    Suite suite;
    // The range is the rule's own; with no rule or a MatchAt rule it is the grid's whole positive
    // span. It serves both the error of each fit and smallest_ratio.
    if (const auto* range = request.rule ? std::get_if<PeriodRange>(&*request.rule) : nullptr) {
        suite.range = *range;
    } else {
        double lo = 0, hi = 0;
        for (const double p : periods)
            if (p > 0) {
                lo = lo == 0 ? p : std::min(lo, p);
                hi = std::max(hi, p);
            }
        if (hi == 0) fail("the grid holds no period above 0 to compare the spectra at");
        suite.range = {lo, hi};
    }
    for (const std::vector<double>& psa : psas) {
        // With no rule each record stays unscaled: factor 1, and its error is taken with ln_f = 0.
        if (!request.rule) {
            const std::vector<std::size_t> in = periods_in_range(periods, suite.range);
            check_lengths(periods, psa, target);
            suite.fits.push_back({1.0, mse_ln(periods, psa, target, in, 0.0)});
        } else if (const auto* range = std::get_if<PeriodRange>(&*request.rule)) {
            suite.fits.push_back(least_squares_scale(periods, psa, target, *range));
        } else {
            suite.fits.push_back(scale_at_period(periods, psa, target,
                                                 std::get<MatchAt>(*request.rule).t1, suite.range));
        }
    }
    // With no selection asked for, every record is selected; otherwise only those select_records
    // returns.
    suite.selected.assign(psas.size(), !request.select);
    if (request.select)
        for (const std::size_t i : select_records(suite.fits, *request.select, request.limits))
            suite.selected[i] = true;

    std::vector<std::vector<double>> chosen;
    std::vector<double> factors;
    for (std::size_t i = 0; i < psas.size(); ++i)
        if (suite.selected[i]) {
            chosen.push_back(psas[i]);
            factors.push_back(suite.fits[i].factor);
        }
    suite.mean = suite_mean(periods, chosen, factors, target);
    suite.smallest = smallest_ratio(periods, suite.mean.ratio, suite.range);
    return suite;
}

}  // namespace vannoque

// ---- PGA scaling and suites of records and pairs ----------------------------------------------

namespace vannoque {
namespace {

// A factor beyond the double range or not above 0 cannot scale a record.
double finite_factor(double factor, double from, double to) {
    // The ratio can leave the range although both peaks are finite and above 0, e.g. 1e300/1e-10.
    if (!std::isfinite(factor) || !(factor > 0))
        fail("the scale factor " + short_number(to) + "/" + short_number(from) +
             " lies beyond the double range");
    return factor;
}

void check_member(std::span<const double> periods, const MemberSpectra& m) {
    // The second spectrum is checked only for a pair.
    if (m.psa1.size() != periods.size() || (m.is_pair() && m.psa2.size() != periods.size()))
        fail("a member's spectra hold " + std::to_string(m.psa1.size()) +
             (m.is_pair() ? " and " + std::to_string(m.psa2.size()) : std::string()) +
             " values for " + std::to_string(periods.size()) + " periods");
}

// The peak of a component: given, else the grid's value at T = 0 (the ground's own peak).
double peak_of(std::span<const double> periods, const std::optional<double>& given,
               std::span<const double> psa, const char* which) {
    // A given peak wins. Otherwise the first grid entry at exactly T = 0 supplies it.
    if (given) return *given;
    for (std::size_t i = 0; i < periods.size(); ++i)
        if (periods[i] == 0) return psa[i];
    fail(std::string("the ") + which +
         " has no peak ground acceleration, and the grid holds no T = 0 to take it from");
}

// Whether every factor of a member lies within the limits.
bool within(const MemberFit& f, const MemberSpectra& m, ScaleLimits limits) {
    // A single record is judged on factor alone; a pair needs both horizontal factors within the
    // limits.
    const auto in = [&](double x) { return x >= limits.low && x <= limits.high; };
    return in(f.factor) && (!m.is_pair() || in(f.factor2));
}

}  // namespace

double pga_scale(double pga, double value) {
    if (!(pga > 0) || !std::isfinite(pga))
        fail("the record's peak ground acceleration is " + short_number(pga) +
             "; PGA scaling needs a peak above 0");
    if (!(value > 0) || !std::isfinite(value))
        fail("the PGA to scale to is " + short_number(value) + "; it must be above 0");
    return finite_factor(value / pga, pga, value);
}

PgaFactors pga_scale_components(double value, double pga1, std::optional<double> pga2,
                                std::optional<double> vertical_pga) {
    // Each factor is its component's target over its own peak. The second horizontal aims at
    // kGbSecondHorizontalPga·value and the vertical at kGbVerticalPga·value, and each is computed
    // only when its peak is given.
    PgaFactors f{pga_scale(pga1, value), std::nullopt, std::nullopt};
    if (pga2) f.second = pga_scale(*pga2, kGbSecondHorizontalPga * value);
    if (vertical_pga) f.vertical = pga_scale(*vertical_pga, kGbVerticalPga * value);
    return f;
}

std::string pair_spectrum_name(PairSpectrum kind) {
    // EachComponent leaves the switch, so it is named after it.
    switch (kind) {
        case PairSpectrum::RotD100: return "RotD100";
        case PairSpectrum::RotD50: return "RotD50";
        case PairSpectrum::SRSS: return "SRSS";
        case PairSpectrum::GM: return "GM";
        case PairSpectrum::EachComponent: break;
    }
    return "each component";
}

std::vector<double> pair_spectrum(const MemberSpectra& m, PairSpectrum kind) {
    if (!m.is_pair()) fail("a single record has no " + pair_spectrum_name(kind) + " pair spectrum");
    if (m.psa1.size() != m.psa2.size())
        fail("the pair's components hold " + std::to_string(m.psa1.size()) + " and " +
             std::to_string(m.psa2.size()) + " spectral values");
    // A precomputed RotD spectrum must match the grid. An empty one is reported as not computed,
    // any other length with both counts.
    const auto computed = [&](const std::vector<double>& rotd) {
        if (rotd.size() != m.psa1.size())
            fail("the pair's " + pair_spectrum_name(kind) + " spectrum was not computed" +
                 (rotd.empty() ? std::string()
                               : " on the grid (" + std::to_string(rotd.size()) + " values for " +
                                     std::to_string(m.psa1.size()) + ")"));
        return rotd;
    };
    std::vector<double> out(m.psa1.size());
    switch (kind) {
        case PairSpectrum::RotD100: return computed(m.rotd100);
        case PairSpectrum::RotD50: return computed(m.rotd50);
        case PairSpectrum::SRSS:
            // hypot: no overflow of the squares for spectra near the end of the double range.
            for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::hypot(m.psa1[i], m.psa2[i]);
            return out;
        case PairSpectrum::GM:
            for (std::size_t i = 0; i < out.size(); ++i) {
                const double a = m.psa1[i], b = m.psa2[i], product = a * b;
                // The roots first where the product leaves the double range.
                out[i] = std::isnormal(product) || product == 0 ? std::sqrt(product)
                                                                : std::sqrt(a) * std::sqrt(b);
            }
            return out;
        case PairSpectrum::EachComponent: break;
    }
    // Reached only for EachComponent, whose components make_member_suite fits one by one.
    fail("each component of a pair is scaled on its own; there is no one pair spectrum");
}

// Every factor, the vertical one only when present, is multiplied by c; mse_ln is copied
// unchanged.
MemberFit scaled_by(const MemberFit& fit, double c) {
    MemberFit out = fit;
    out.factor *= c;
    out.factor2 *= c;
    if (out.vertical_factor) *out.vertical_factor *= c;
    return out;
}

MemberSuite make_member_suite(std::span<const double> periods,
                              std::span<const MemberSpectra> members,
                              std::span<const double> target, const MemberSuiteRequest& request) {
    if (members.empty()) fail("a suite needs at least one record");
    MemberSuite suite;
    // At most one of these three is non-null. With none, fit_one leaves spectra unscaled. Under a
    // PGA rule the range is the grid's span.
    const auto* range_rule =
        request.rule ? std::get_if<PeriodRange>(&*request.rule) : nullptr;
    const auto* match_rule = request.rule ? std::get_if<MatchAt>(&*request.rule) : nullptr;
    const auto* pga_rule = request.rule ? std::get_if<PgaTo>(&*request.rule) : nullptr;
    if (range_rule) {
        suite.range = *range_rule;
    } else {
        double lo = 0, hi = 0;
        for (const double p : periods)
            if (p > 0) {
                lo = lo == 0 ? p : std::min(lo, p);
                hi = std::max(hi, p);
            }
        if (hi == 0) fail("the grid holds no period above 0 to compare the spectra at");
        suite.range = {lo, hi};
    }
    check_lengths(periods, target, target);
    // in serves the unscaled fits and the PGA fits' error; the rule fits pick their own periods.
    const std::vector<std::size_t> in = periods_in_range(periods, suite.range);
    const bool apart = request.pair_spectrum == PairSpectrum::EachComponent;

    // The fit of one spectrum by the rule (not PGA).
    const auto fit_one = [&](std::span<const double> psa) -> ScaleFit {
        if (range_rule) return least_squares_scale(periods, psa, target, *range_rule);
        if (match_rule) return scale_at_period(periods, psa, target, match_rule->t1, suite.range);
        return {1.0, mse_ln(periods, psa, target, in, 0.0)};
    };

    // The scaled spectra each member adds to the mean, as (spectrum, factor).
    std::vector<std::vector<double>> compared;
    std::vector<double> compared_factors;
    std::vector<std::size_t> compared_member;

    for (const MemberSpectra& m : members) {
        check_member(periods, m);
        MemberFit fit;
        // Under the PGA rule only the first horizontal component's error is measured and only its
        // spectrum enters the mean, even for a pair. factor2 falls back to the first factor when
        // there is no second component.
        if (pga_rule) {
            const double p1 = peak_of(periods, m.pga1, m.psa1, "record");
            const PgaFactors f = pga_scale_components(
                pga_rule->pga, p1,
                m.is_pair() ? std::optional<double>(peak_of(periods, m.pga2, m.psa2,
                                                            "pair's second component"))
                            : std::nullopt,
                m.vertical_pga);
            fit.factor = f.first;
            fit.factor2 = f.second.value_or(f.first);
            fit.vertical_factor = f.vertical;
            fit.mse_ln = mse_ln(periods, m.psa1, target, in, std::log(f.first));
            compared.push_back(m.psa1);
            compared_factors.push_back(fit.factor);
            compared_member.push_back(suite.fits.size());
        } else if (!m.is_pair()) {
            const ScaleFit f = fit_one(m.psa1);
            fit.factor = fit.factor2 = f.factor;
            fit.mse_ln = f.mse_ln;
            compared.push_back(m.psa1);
            compared_factors.push_back(fit.factor);
            compared_member.push_back(suite.fits.size());
        } else if (apart) {
            const ScaleFit f1 = fit_one(m.psa1), f2 = fit_one(m.psa2);
            fit.factor = f1.factor;
            fit.factor2 = f2.factor;
            fit.mse_ln = (f1.mse_ln + f2.mse_ln) / 2;
            for (const auto& [psa, f] : {std::pair{&m.psa1, f1.factor}, std::pair{&m.psa2, f2.factor}}) {
                compared.push_back(*psa);
                compared_factors.push_back(f);
                compared_member.push_back(suite.fits.size());
            }
        } else {
            // The combined spectrum is fitted once, and both horizontal factors share its factor.
            std::vector<double> spectrum = pair_spectrum(m, request.pair_spectrum);
            const ScaleFit f = fit_one(spectrum);
            fit.factor = fit.factor2 = f.factor;
            fit.mse_ln = f.mse_ln;
            compared.push_back(std::move(spectrum));
            compared_factors.push_back(fit.factor);
            compared_member.push_back(suite.fits.size());
        }
        // A vertical component keeps its ratio to the first horizontal one, unless the PGA
        // rule gave it its own 0.65·value.
        if (m.vertical_pga && !fit.vertical_factor) fit.vertical_factor = fit.factor;
        suite.fits.push_back(fit);
    }

    suite.selected.assign(members.size(), !request.select);
    // The same refusals and order as select_records, applied to members through within. ok is not
    // sorted back, since selected is a flag per member.
    if (request.select) {
        const ScaleLimits limits = request.limits;
        if (!(limits.low > 0) || !(limits.low <= limits.high) || !std::isfinite(limits.high))
            fail("the scale limits " + short_number(limits.low) + ":" + short_number(limits.high) +
                 " are not 0 < low ≤ high");
        const std::size_t k = *request.select;
        if (k < 1) fail("a suite needs at least one record; 0 were asked for");
        std::vector<std::size_t> ok;
        for (std::size_t i = 0; i < members.size(); ++i)
            if (within(suite.fits[i], members[i], limits)) ok.push_back(i);
        if (k > ok.size())
            fail(std::to_string(k) + (k == 1 ? " record was" : " records were") +
                 " asked for, but only " + std::to_string(ok.size()) + " of the " +
                 std::to_string(members.size()) + " have every scale factor within " +
                 short_number(limits.low) + "–" + short_number(limits.high));
        std::stable_sort(ok.begin(), ok.end(), [&](std::size_t a, std::size_t b) {
            return suite.fits[a].mse_ln < suite.fits[b].mse_ln;
        });
        ok.resize(k);
        for (const std::size_t i : ok) suite.selected[i] = true;
    }

    std::vector<std::vector<double>> chosen;
    std::vector<double> factors;
    // compared_member ties each compared spectrum to its member, so both components of a selected
    // pair join the mean. The spectra are moved out, since compared is not read again.
    for (std::size_t c = 0; c < compared.size(); ++c)
        if (suite.selected[compared_member[c]]) {
            chosen.push_back(std::move(compared[c]));
            factors.push_back(compared_factors[c]);
        }
    suite.mean = suite_mean(periods, chosen, factors, target);
    // The smallest ratio is sought over the suite's range, the grid's whole span unless a
    // PeriodRange rule set it.
    suite.smallest = smallest_ratio(periods, suite.mean.ratio, suite.range);
    return suite;
}

}  // namespace vannoque
