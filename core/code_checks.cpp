#include "code_checks.h"

#include <algorithm>
#include <cmath>

#include "design_spectrum.h"
#include "errors.h"

namespace vannoque {
namespace {

std::string range_text(double ta, double tb) {
    return short_number(ta) + "–" + short_number(tb) + " s";
}

std::string name_of(const CheckedSuite& s, std::size_t i) {
    return i < s.names.size() ? s.names[i] : "member " + std::to_string(i + 1);
}

void check_suite_shape(const CheckedSuite& s) {
    if (s.target.size() != s.periods.size())
        fail("the target holds " + std::to_string(s.target.size()) + " values for " +
             std::to_string(s.periods.size()) + " periods");
    if (s.fits.size() != s.members.size())
        fail("a suite of " + std::to_string(s.members.size()) + " members has " +
             std::to_string(s.fits.size()) + " fits");
    for (const MemberSpectra& m : s.members)
        if (m.psa1.size() != s.periods.size() || (m.is_pair() && m.psa2.size() != s.periods.size()))
            fail("a member's spectra do not hold one value per period of the grid");
}

void check_periods(std::span<const double> periods, const char* what) {
    if (periods.empty()) fail(std::string("the check needs ") + what);
    for (const double T : periods)
        if (!(T > 0) || !std::isfinite(T))
            fail(std::string("the structure's period ") + short_number(T) + " s is not above 0");
}

// The mean of the given scaled spectra at every period (no ratio: the checks take ratios where
// they compare). Summed in long double, so that the mean of equal values is that value and a
// suite does not fail a bound by the rounding of its sum.
std::vector<double> mean_of(std::size_t size,
                            const std::vector<std::pair<const std::vector<double>*, double>>& parts) {
    std::vector<long double> sum(size, 0.0L);
    for (const auto& [psa, f] : parts)
        for (std::size_t i = 0; i < size; ++i) sum[i] += static_cast<long double>(f * (*psa)[i]);
    std::vector<double> mean(size);
    for (std::size_t i = 0; i < size; ++i)
        mean[i] = static_cast<double>(sum[i] / static_cast<long double>(parts.size()));
    return mean;
}

// The smallest ratio mean/target over [ta, tb]: at the grid's periods inside and at both ends.
// Nothing, with the reason in why, where the grid's positive periods do not cover the range or
// a value needed is not above 0.
std::optional<RatioAt> smallest_over(std::span<const double> periods, std::span<const double> mean,
                                     std::span<const double> target, double ta, double tb,
                                     std::string& why) {
    double lo = 0, hi = 0;
    for (const double p : periods)
        if (p > 0) {
            lo = lo == 0 ? p : std::min(lo, p);
            hi = std::max(hi, p);
        }
    if (hi == 0 || ta < lo * (1 - kPeriodSlack) || tb > hi * (1 + kPeriodSlack)) {
        why = "the period grid " + (hi > 0 ? range_text(lo, hi) : std::string("(no period above 0)")) +
              " does not cover " + range_text(ta, tb);
        return std::nullopt;
    }
    try {
        std::optional<RatioAt> least;
        const auto consider = [&](double T, double ratio) {
            if (!least || ratio < least->ratio) least = RatioAt{T, ratio};
        };
        consider(ta, value_at_period(periods, mean, ta) / value_at_period(periods, target, ta));
        for (std::size_t i = 0; i < periods.size(); ++i)
            if (periods[i] >= ta * (1 - kPeriodSlack) && periods[i] <= tb * (1 + kPeriodSlack)) {
                if (!(target[i] > 0))
                    fail("the target is " + short_number(target[i]) + " g at T = " +
                         short_number(periods[i]) + " s");
                consider(periods[i], mean[i] / target[i]);
            }
        consider(tb, value_at_period(periods, mean, tb) / value_at_period(periods, target, tb));
        return least;
    } catch (const AppError& e) {
        why = e.what();
        return std::nullopt;
    }
}

CheckItem count_item(std::string clause, std::size_t count, std::size_t required,
                     const std::string& unit, const std::string& unit_plural) {
    CheckItem item;
    item.clause = std::move(clause);
    item.value = double(count);
    item.required = double(required);
    const std::string counted = std::to_string(count) + " " + (count == 1 ? unit : unit_plural);
    if (count >= required) {
        item.verdict = Verdict::Pass;
        item.reason = counted + " (at least " + std::to_string(required) + ")";
    } else {
        item.verdict = Verdict::Fail;
        item.reason = counted + "; at least " + std::to_string(required) + " are needed";
    }
    return item;
}

// The mean over [ta, tb] against bound·target.
CheckItem range_item(std::string clause, std::span<const double> periods,
                     std::span<const double> mean, std::span<const double> target, double ta,
                     double tb, double bound, const std::string& what) {
    CheckItem item;
    item.clause = std::move(clause);
    item.required = bound;
    std::string why;
    const std::optional<RatioAt> least = smallest_over(periods, mean, target, ta, tb, why);
    if (!least) {
        item.verdict = Verdict::NotChecked;
        item.reason = "not checked: " + why;
        return item;
    }
    item.worst = least;
    item.value = least->ratio;
    if (least->ratio >= bound) {
        item.verdict = Verdict::Pass;
        item.reason = what + " ≥ " + short_number(least->ratio) + " × target over " +
                      range_text(ta, tb) + " (least at " + short_number(least->period) + " s)";
    } else {
        item.verdict = Verdict::Fail;
        item.reason = what + " is " + short_number(least->ratio) + " × target at " +
                      short_number(least->period) + " s, below " + short_number(bound) +
                      " over " + range_text(ta, tb);
    }
    return item;
}

// The check's verdict and reason from its items; worst from the item named.
void conclude(CodeCheck& check, std::size_t spectral_item) {
    const auto first = [&](Verdict v) {
        return std::find_if(check.items.begin(), check.items.end(),
                            [&](const CheckItem& i) { return i.verdict == v; });
    };
    if (const auto failed = first(Verdict::Fail); failed != check.items.end()) {
        check.verdict = Verdict::Fail;
        check.reason = failed->reason;
    } else if (const auto open = first(Verdict::NotChecked); open != check.items.end()) {
        check.verdict = Verdict::NotChecked;
        check.reason = open->reason;
    } else {
        check.verdict = Verdict::Pass;
        check.reason = check.items[spectral_item].reason;
    }
    check.worst = check.items[spectral_item].worst;
}

// A component's peak ground acceleration as given, else the grid's value at T = 0.
std::optional<double> peak(std::span<const double> periods, const std::optional<double>& given,
                           const std::vector<double>& psa) {
    if (given) return given;
    for (std::size_t i = 0; i < periods.size(); ++i)
        if (periods[i] == 0) return psa[i];
    return std::nullopt;
}

// The multiplier c, raised by ulps until meets(c) holds: bound/ratio is the smallest in exact
// arithmetic, but the scaled mean formed again in floating point may land an ulp below the bound.
template <class Meets>
double rounded_up(double c, Meets meets) {
    for (int k = 0; k < 64 && !meets(c); ++k) c = std::nextafter(c, INFINITY);
    return c;
}

// The suite with every factor times c.
struct ScaledCopy {
    std::vector<MemberFit> fits;
    CheckedSuite suite;
    ScaledCopy(const CheckedSuite& s, double c) : suite(s) {
        for (const MemberFit& f : s.fits) fits.push_back(scaled_by(f, c));
        suite.fits = fits;
    }
};

// ---- EN 1998-1 §3.2.3.1.2(4) ------------------------------------------------------------------

constexpr std::size_t kEc8MinimumRecords = 3;  // (4)a
constexpr double kEc8Bound = 0.9;              // (4)c: no value below 90 %

struct Ec8Means {
    std::vector<double> spectrum;   // mean over every horizontal component
    std::optional<double> pga;      // mean zero-period acceleration, if every peak is known
};

Ec8Means ec8_means(const CheckedSuite& s) {
    std::vector<std::pair<const std::vector<double>*, double>> parts;
    long double pga_sum = 0;  // in long double, as mean_of
    bool pga_known = true;
    for (std::size_t i = 0; i < s.members.size(); ++i) {
        const MemberSpectra& m = s.members[i];
        parts.emplace_back(&m.psa1, s.fits[i].factor);
        const auto p1 = peak(s.periods, m.pga1, m.psa1);
        pga_known = pga_known && p1;
        pga_sum += static_cast<long double>(p1.value_or(0) * s.fits[i].factor);
        if (m.is_pair()) {
            parts.emplace_back(&m.psa2, s.fits[i].factor2);
            const auto p2 = peak(s.periods, m.pga2, m.psa2);
            pga_known = pga_known && p2;
            pga_sum += static_cast<long double>(p2.value_or(0) * s.fits[i].factor2);
        }
    }
    Ec8Means means{mean_of(s.periods.size(), parts), std::nullopt};
    if (pga_known)
        means.pga = static_cast<double>(pga_sum / static_cast<long double>(parts.size()));
    return means;
}

void ec8_arguments(const CheckedSuite& s, double t1, double ag_s) {
    check_suite_shape(s);
    if (s.members.empty()) fail("the suite holds no selected record to check");
    if (!(t1 > 0) || !std::isfinite(t1))
        fail("EN 1998-1 §3.2.3.1.2(4) needs the fundamental period T1 above 0; it is " +
             short_number(t1) + " s");
    if (!(ag_s > 0) || !std::isfinite(ag_s))
        fail("EN 1998-1 §3.2.3.1.2(4) needs ag·S above 0; it is " + short_number(ag_s) + " g");
}

// ---- ASCE 7-16 §16.2 --------------------------------------------------------------------------

constexpr std::size_t kAsceMinimumMotions = 11;  // §16.2.2
constexpr double kAsceScaledBound = 0.9;         // §16.2.3.1
constexpr double kAsceMatchedBound = 1.1;        // §16.2.3.2

// A pair's two factors are one where they agree to rounding (a common multiplier applied to
// both gives the same product).
bool one_factor(const MemberFit& f) {
    return std::fabs(f.factor - f.factor2) <= 1e-12 * std::max(f.factor, f.factor2);
}

struct AsceMean {
    std::vector<double> spectrum;  // empty where it cannot be formed
    std::string why;               // then why
    std::size_t pairs = 0, singles = 0;
    std::vector<std::size_t> two_factors;  // pairs whose components carry different factors
};

AsceMean asce_mean(const CheckedSuite& s) {
    AsceMean a;
    std::vector<std::pair<const std::vector<double>*, double>> parts;
    for (std::size_t i = 0; i < s.members.size(); ++i) {
        const MemberSpectra& m = s.members[i];
        if (!m.is_pair()) {
            ++a.singles;
            continue;
        }
        ++a.pairs;
        if (!one_factor(s.fits[i])) a.two_factors.push_back(i);
        if (m.rotd100.size() != s.periods.size() && a.why.empty())
            a.why = "the RotD100 spectrum of " + name_of(s, i) + " was not computed";
        parts.emplace_back(&m.rotd100, s.fits[i].factor);
    }
    if (a.pairs == 0 && a.why.empty()) a.why = "the suite holds no pair of horizontal components";
    if (!a.two_factors.empty() && a.why.empty())
        a.why = "the RotD100 of a pair whose components carry different factors is not that of "
                "the unscaled pair times a factor";
    if (a.why.empty()) a.spectrum = mean_of(s.periods.size(), parts);
    return a;
}

void asce_arguments(const CheckedSuite& s, std::span<const double> periods) {
    check_suite_shape(s);
    if (s.members.empty()) fail("the suite holds no selected record to check");
    check_periods(periods, "the structure's periods (ASCE 7-16 §16.2.1.1)");
}

// §16.2.1.1: the range spans 0.2·Tmin to 2·Tmax of the structure's periods.
std::pair<double, double> asce_range(std::span<const double> periods) {
    const auto [lo, hi] = std::minmax_element(periods.begin(), periods.end());
    return {0.2 * *lo, 2.0 * *hi};
}

// ---- GB 50011-2010 §5.1.2 ---------------------------------------------------------------------

constexpr std::size_t kGbMinimumRecords = 3;  // §5.1.2 note: three for the envelope
constexpr std::size_t kGbMeanRecords = 7;     // seven and more for the mean
constexpr double kGbLow = 0.8, kGbHigh = 1.2; // commentary: within 20 % at the main periods

std::vector<double> gb_mean(const CheckedSuite& s) {
    std::vector<std::pair<const std::vector<double>*, double>> parts;
    for (std::size_t i = 0; i < s.members.size(); ++i)
        parts.emplace_back(&s.members[i].psa1, s.fits[i].factor);
    return mean_of(s.periods.size(), parts);
}

void gb_arguments(const CheckedSuite& s, std::span<const double> main_periods) {
    check_suite_shape(s);
    if (s.members.empty()) fail("the suite holds no selected record to check");
    check_periods(main_periods, "the periods of the structure's main modes (GB 50011-2010 §5.1.2)");
    if (!s.artificial.empty() && s.artificial.size() != s.members.size())
        fail("the suite marks " + std::to_string(s.artificial.size()) + " records as real or "
             "artificial, but holds " + std::to_string(s.members.size()));
}

// The ratio of the mean to the target at each main period; throws where it cannot be taken.
std::vector<RatioAt> gb_ratios(const CheckedSuite& s, std::span<const double> mean,
                               std::span<const double> main_periods) {
    std::vector<RatioAt> out;
    for (const double T : main_periods) out.push_back({T, ratio_at(s.periods, mean, s.target, T)});
    return out;
}

}  // namespace

// EN 1998-1 §3.2.3.1.2(4): "a) a minimum of 3 accelerograms should be used; b) the mean of the
// zero period spectral response acceleration values (calculated from the individual time
// histories) should not be smaller than the value of ag·S for the site in question; c) in the
// range of periods between 0.2T1 and 2T1 ... no value of the mean 5 % damping elastic spectrum,
// calculated from all time histories, should be less than 90 % of the corresponding value of
// the 5 % damping elastic response spectrum."
CodeCheck ec8_check(const CheckedSuite& s, double t1, double ag_s) {
    ec8_arguments(s, t1, ag_s);
    CodeCheck check;
    check.code = "EN 1998-1 §3.2.3.1.2(4)";
    check.items.push_back(count_item("EN 1998-1 §3.2.3.1.2(4)a", s.members.size(),
                                     kEc8MinimumRecords, "record", "records"));
    const Ec8Means means = ec8_means(s);
    CheckItem zero;
    zero.clause = "EN 1998-1 §3.2.3.1.2(4)b";
    zero.required = 1;
    if (!means.pga) {
        zero.verdict = Verdict::NotChecked;
        zero.reason = "not checked: a component's peak ground acceleration is not known and the "
                      "grid holds no T = 0";
    } else {
        const double ratio = *means.pga / ag_s;
        zero.value = ratio;
        zero.worst = RatioAt{0, ratio};
        zero.verdict = ratio >= 1 ? Verdict::Pass : Verdict::Fail;
        zero.reason = "mean PGA " + short_number(*means.pga) + " g " +
                      (ratio >= 1 ? "≥" : "below") + " ag·S = " + short_number(ag_s) + " g (" +
                      short_number(ratio) + " ×)";
    }
    check.items.push_back(zero);
    check.items.push_back(range_item("EN 1998-1 §3.2.3.1.2(4)c", s.periods, means.spectrum,
                                     s.target, 0.2 * t1, 2 * t1, kEc8Bound, "mean"));
    conclude(check, 2);
    return check;
}

double ec8_minimum_multiplier(const CheckedSuite& s, double t1, double ag_s) {
    ec8_arguments(s, t1, ag_s);
    const Ec8Means means = ec8_means(s);
    std::string why;
    const auto least = smallest_over(s.periods, means.spectrum, s.target, 0.2 * t1, 2 * t1, why);
    if (!least) fail("EN 1998-1 §3.2.3.1.2(4)c: " + why);
    if (!(least->ratio > 0)) fail("the suite's mean is 0 at " + short_number(least->period) + " s");
    double c = kEc8Bound / least->ratio;
    if (!means.pga)
        fail("EN 1998-1 §3.2.3.1.2(4)b: a component's peak ground acceleration is not known and "
             "the grid holds no T = 0");
    if (!(*means.pga > 0)) fail("the suite's mean peak ground acceleration is 0");
    c = std::max(c, ag_s / *means.pga);
    return rounded_up(c, [&](double m) {
        const ScaledCopy copy(s, m);
        const Ec8Means scaled = ec8_means(copy.suite);
        std::string unused;
        const auto l = smallest_over(s.periods, scaled.spectrum, s.target, 0.2 * t1, 2 * t1, unused);
        return l && l->ratio >= kEc8Bound && *scaled.pga >= ag_s;
    });
}

// ASCE 7-16 §16.2.2: "not fewer than 11 ground motions shall be selected"; each is a pair of
// horizontal components for the three-dimensional analysis. §16.2.3.1 (amplitude scaling):
// "for each pair of horizontal ground motion components, a maximum-direction spectrum shall be
// constructed"; each pair is scaled with one factor such that the average of the maximum-
// direction spectra of all the motions is not below 90 % of the target over the period range
// of §16.2.1.1. §16.2.3.2 (spectral matching): the average of the matched motions' maximum-
// direction spectra not below 110 % of the target over the range.
CodeCheck asce7_check(const CheckedSuite& s, std::span<const double> periods, bool matched) {
    asce_arguments(s, periods);
    CodeCheck check;
    check.code = "ASCE 7-16 §16.2";
    const AsceMean a = asce_mean(s);
    CheckItem count = count_item("ASCE 7-16 §16.2.2", a.pairs, kAsceMinimumMotions, "pair", "pairs");
    if (a.singles > 0)
        count.reason += "; " + std::to_string(a.singles) +
                        (a.singles == 1 ? " single record is" : " single records are") +
                        " no pair and not counted";
    check.items.push_back(count);

    CheckItem one;
    one.clause = matched ? "ASCE 7-16 §16.2.3.2" : "ASCE 7-16 §16.2.3.1";
    if (matched) {
        one.verdict = Verdict::Pass;
        one.reason = "spectrally matched motions";
    } else if (a.two_factors.empty()) {
        one.verdict = Verdict::Pass;
        one.reason = "each pair is scaled by one factor";
    } else {
        const std::size_t i = a.two_factors.front();
        one.verdict = Verdict::Fail;
        one.value = double(a.two_factors.size());
        one.reason = name_of(s, i) + " has the factors " + short_number(s.fits[i].factor) +
                     " and " + short_number(s.fits[i].factor2) +
                     "; both components of a pair take one factor";
    }
    check.items.push_back(one);

    const auto [ta, tb] = asce_range(periods);
    const double bound = matched ? kAsceMatchedBound : kAsceScaledBound;
    const std::string clause = matched ? "ASCE 7-16 §16.2.3.2" : "ASCE 7-16 §16.2.3.1";
    if (a.spectrum.empty()) {
        CheckItem item;
        item.clause = clause;
        item.required = bound;
        item.verdict = Verdict::NotChecked;
        item.reason = "not checked: " + a.why;
        check.items.push_back(item);
    } else {
        check.items.push_back(
            range_item(clause, s.periods, a.spectrum, s.target, ta, tb, bound, "mean RotD100"));
    }
    conclude(check, 2);
    return check;
}

double asce7_minimum_multiplier(const CheckedSuite& s, std::span<const double> periods,
                                bool matched) {
    asce_arguments(s, periods);
    const AsceMean a = asce_mean(s);
    if (a.spectrum.empty()) fail("ASCE 7-16 §16.2.3: " + a.why);
    const auto [ta, tb] = asce_range(periods);
    std::string why;
    const auto least = smallest_over(s.periods, a.spectrum, s.target, ta, tb, why);
    if (!least) fail("ASCE 7-16 §16.2.3: " + why);
    if (!(least->ratio > 0)) fail("the suite's mean is 0 at " + short_number(least->period) + " s");
    const double bound = matched ? kAsceMatchedBound : kAsceScaledBound;
    return rounded_up(bound / least->ratio, [&](double m) {
        const ScaledCopy copy(s, m);
        std::string unused;
        const auto l = smallest_over(s.periods, asce_mean(copy.suite).spectrum, s.target, ta, tb, unused);
        return l && l->ratio >= bound;
    });
}

// GB 50011-2010 §5.1.2 item 3: records chosen by site class and design group, "实际强震记录的
// 数量不应少于总数的2/3"; "多组时程曲线的平均地震影响系数曲线应与振型分解反应谱法所采用的
// 地震影响系数曲线在统计意义上相符", which the commentary explains as a difference of no more
// than 20 % at the periods of the structure's main modes. Its note: three sets of records, the
// envelope of the results; seven and more, their mean. Elastic analysis: each record's base
// shear ≥ 65 % and the mean ≥ 80 % of the response-spectrum method's (the model's to check).
CodeCheck gb50011_check(const CheckedSuite& s, std::span<const double> main_periods) {
    gb_arguments(s, main_periods);
    CodeCheck check;
    check.code = "GB 50011-2010 §5.1.2";
    const std::size_t n = s.members.size();
    const std::size_t artificial =
        std::size_t(std::count(s.artificial.begin(), s.artificial.end(), true));
    const std::size_t real = n - artificial;

    CheckItem share;
    share.clause = "GB 50011-2010 §5.1.2 item 3 (real records)";
    share.value = double(real) / double(n);
    share.required = 2.0 / 3.0;
    // 3·real ≥ 2·n: the two thirds in whole numbers, no rounding of 2/3.
    share.verdict = 3 * real >= 2 * n ? Verdict::Pass : Verdict::Fail;
    share.reason = std::to_string(real) + " of " + std::to_string(n) + " records real" +
                   (share.verdict == Verdict::Pass ? " (at least 2/3)"
                                                   : "; at least 2/3 must be real records");
    check.items.push_back(share);

    CheckItem count = count_item("GB 50011-2010 §5.1.2 note (count)", n, kGbMinimumRecords,
                                 "record", "records");
    if (count.verdict == Verdict::Pass)
        count.reason = std::to_string(n) + " records: " +
                       (n >= kGbMeanRecords ? "the mean of the results may be taken"
                                            : "take the envelope of the results (7 or more for "
                                              "their mean)");
    check.items.push_back(count);

    const std::vector<double> mean = gb_mean(s);
    CheckItem consistent;
    consistent.clause = "GB 50011-2010 §5.1.2 item 3 (mean spectrum)";
    consistent.required = kGbHigh - 1;
    try {
        const std::vector<RatioAt> ratios = gb_ratios(s, mean, main_periods);
        const RatioAt furthest = *std::max_element(
            ratios.begin(), ratios.end(), [](const RatioAt& a, const RatioAt& b) {
                return std::fabs(a.ratio - 1) < std::fabs(b.ratio - 1);
            });
        consistent.worst = furthest;
        consistent.value = furthest.ratio;
        const bool inside = std::all_of(ratios.begin(), ratios.end(), [](const RatioAt& r) {
            return r.ratio >= kGbLow && r.ratio <= kGbHigh;
        });
        std::string at;
        for (const RatioAt& r : ratios) at += (at.empty() ? "" : ", ") + short_number(r.period);
        consistent.verdict = inside ? Verdict::Pass : Verdict::Fail;
        consistent.reason =
            inside ? "mean within ±20 % of α at T = " + at + " s (furthest " +
                         short_number(furthest.ratio) + " × at " + short_number(furthest.period) + " s)"
                   : "mean " + short_number(furthest.ratio) + " × α at T = " +
                         short_number(furthest.period) + " s, outside ±20 %";
    } catch (const AppError& e) {
        consistent.verdict = Verdict::NotChecked;
        consistent.reason = std::string("not checked: ") + e.what();
    }
    check.items.push_back(consistent);

    CheckItem shear;
    shear.clause = "GB 50011-2010 §5.1.2 item 3 (base shears)";
    shear.verdict = Verdict::LeftToModel;
    shear.required = 0.65;
    shear.reason = "each record's base shear ≥ 65 % and their mean ≥ 80 % of the response-"
                   "spectrum method's: left to the structural model";
    try {
        const double t1 = main_periods.front();
        const double alpha = value_at_period(s.periods, s.target, t1);
        std::size_t lowest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            check.ratios_at_t1.push_back(
                s.fits[i].factor * value_at_period(s.periods, s.members[i].psa1, t1) / alpha);
            if (check.ratios_at_t1[i] < check.ratios_at_t1[lowest]) lowest = i;
        }
        shear.value = check.ratios_at_t1[lowest];
        shear.reason += "; each record's Sa(T1)/α(T1) is a guide (lowest " +
                        short_number(check.ratios_at_t1[lowest]) + ", " + name_of(s, lowest) + ")";
    } catch (const AppError&) {
        check.ratios_at_t1.clear();  // T1 off the grid: the consistency item says so
    }
    check.items.push_back(shear);
    conclude(check, 2);
    return check;
}

double gb50011_minimum_multiplier(const CheckedSuite& s, std::span<const double> main_periods) {
    gb_arguments(s, main_periods);
    const std::vector<double> mean = gb_mean(s);
    double c = 0;
    for (const RatioAt& r : gb_ratios(s, mean, main_periods)) {
        if (!(r.ratio > 0)) fail("the suite's mean is 0 at " + short_number(r.period) + " s");
        c = std::max(c, kGbLow / r.ratio);
    }
    return rounded_up(c, [&](double m) {
        const ScaledCopy copy(s, m);
        const std::vector<RatioAt> ratios = gb_ratios(copy.suite, gb_mean(copy.suite), main_periods);
        return std::all_of(ratios.begin(), ratios.end(),
                           [](const RatioAt& r) { return r.ratio >= kGbLow; });
    });
}

CodeCheck check_suite(const CheckedSuite& suite, const CheckRequest& r) {
    switch (r.code) {
        case CheckCode::Ec8:
            if (r.periods.size() != 1) fail("EN 1998-1 §3.2.3.1.2(4) takes one period, T1");
            return ec8_check(suite, r.periods.front(), r.ag_s);
        case CheckCode::Asce7: return asce7_check(suite, r.periods, r.matched);
        case CheckCode::Gb50011: break;
    }
    return gb50011_check(suite, r.periods);
}

double minimum_common_multiplier(const CheckedSuite& suite, const CheckRequest& r) {
    switch (r.code) {
        case CheckCode::Ec8:
            if (r.periods.size() != 1) fail("EN 1998-1 §3.2.3.1.2(4) takes one period, T1");
            return ec8_minimum_multiplier(suite, r.periods.front(), r.ag_s);
        case CheckCode::Asce7: return asce7_minimum_multiplier(suite, r.periods, r.matched);
        case CheckCode::Gb50011: break;
    }
    return gb50011_minimum_multiplier(suite, r.periods);
}

std::string verdict_name(Verdict verdict) {
    switch (verdict) {
        case Verdict::Pass: return "pass";
        case Verdict::Fail: return "fail";
        case Verdict::NotChecked: return "not checked";
        case Verdict::LeftToModel: break;
    }
    return "left to the model";
}

}  // namespace vannoque
