#include "record_scaling.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include "design_spectrum.h"
#include "errors.h"

namespace vannoque {
namespace {

void check_lengths(std::span<const double> periods, std::span<const double> a,
                   std::span<const double> b) {
    if (a.size() != periods.size() || b.size() != periods.size())
        fail("the spectra to compare hold " + std::to_string(a.size()) + " and " +
             std::to_string(b.size()) + " values for " + std::to_string(periods.size()) +
             " periods");
}

// ln of a PSA or target value at T, which a log fit needs above 0.
double log_of(double value, const char* what, double T) {
    if (!(value > 0) || !std::isfinite(value))
        fail(std::string(what) + " is " + short_number(value) + " g at T = " + short_number(T) +
             " s; a spectrum must be above 0 to be scaled in log");
    return std::log(value);
}

// A factor (or its error) beyond the double range: a record scaled by it could hold no number.
ScaleFit finite_fit(double ln_f, double mse) {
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
    if (!(range.ta > 0) || !(range.ta <= range.tb) || !std::isfinite(range.tb))
        fail("the period range " + range_text(range) + " is not 0 < Ta ≤ Tb");
    std::vector<std::size_t> in;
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
    for (std::size_t i = 0; i < periods.size(); ++i) {
        const double p = periods[i];
        if (!(p > 0)) continue;
        if (std::fabs(p - T) <= kPeriodSlack * T) return values[i];
        if (p < T && (below == periods.size() || p > periods[below])) below = i;
        if (p > T && (above == periods.size() || p < periods[above])) above = i;
    }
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
    const double t0 = periods[below], t1 = periods[above];
    const double v0 = log_of(values[below], "the spectrum", t0);
    const double v1 = log_of(values[above], "the spectrum", t1);
    const double w = std::log(T / t0) / std::log(t1 / t0);
    return std::exp(v0 + w * (v1 - v0));
}

ScaleFit scale_at_period(std::span<const double> periods, std::span<const double> psa,
                         std::span<const double> target, double t1, PeriodRange error_range) {
    check_lengths(periods, psa, target);
    const double at_psa = value_at_period(periods, psa, t1);
    const double at_target = value_at_period(periods, target, t1);
    const double ln_f = log_of(at_target, "the target", t1) - log_of(at_psa, "PSA", t1);
    const std::vector<std::size_t> in = periods_in_range(periods, error_range);
    return finite_fit(ln_f, mse_ln(periods, psa, target, in, ln_f));
}

SuiteMean suite_mean(std::span<const double> periods, std::span<const std::vector<double>> psas,
                     std::span<const double> factors, std::span<const double> target) {
    check_lengths(periods, target, target);
    if (psas.empty()) fail("a suite needs at least one record");
    if (factors.size() != psas.size())
        fail("a suite of " + std::to_string(psas.size()) + " records has " +
             std::to_string(factors.size()) + " factors");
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
