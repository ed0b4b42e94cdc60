/*
 * Computes design spectral accelerations for three building codes and for a user's tabulated
 * target, and formats their titles. The code tables are fixed arrays indexed by enum values, and
 * gb_column picks a row by earthquake level and a column by intensity. Each code's function first
 * checks the period through check_period or up_to, which pulls a grid period lying a few ulps past
 * the code's last period back onto it, and then evaluates its piecewise branches. design_sa
 * dispatches over the DesignSpectrum variant and refuses any non-finite result, so callers get
 * either a finite Sa or an error.
 */
#include "design_spectrum.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

#include "errors.h"

namespace vannoque {
namespace {

// Table 5.1.4-1, columns 6, 7, 7 (0.15 g), 8, 8 (0.30 g), 9.
constexpr std::array<double, 6> kAlphaMaxFrequent = {0.04, 0.08, 0.12, 0.16, 0.24, 0.32};
constexpr std::array<double, 6> kAlphaMaxRare = {0.28, 0.50, 0.72, 0.90, 1.20, 1.40};
// The commentary of §3.10.3: the fortification earthquake's αmax, same columns.
constexpr std::array<double, 6> kAlphaMaxFortification = {0.12, 0.23, 0.34, 0.45, 0.68, 0.90};

// Table 5.1.2-2, peak acceleration of a time-history input in cm/s², columns 6, 7, 7 (0.15 g),
// 8, 8 (0.30 g), 9; rows the frequent, the fortification and the rare earthquake.
constexpr std::array<double, 6> kTimeHistoryPgaFrequent = {18, 35, 55, 70, 110, 140};
constexpr std::array<double, 6> kTimeHistoryPgaFortification = {50, 100, 150, 200, 300, 400};
constexpr std::array<double, 6> kTimeHistoryPgaRare = {125, 220, 310, 400, 510, 620};

// The enumerator's value is the column index, so every table's column order must follow
// GbIntensity; at() throws std::out_of_range rather than read past the six columns.
template <class Table>
double gb_column(const Table& frequent, const Table& fortification, const Table& rare,
                 GbIntensity intensity, GbLevel level) {
    const auto& table = level == GbLevel::Frequent        ? frequent
                        : level == GbLevel::Fortification ? fortification
                                                          : rare;
    return table.at(static_cast<std::size_t>(intensity));
}

// Table 5.1.4-2, rows design groups 1–3, columns site classes I0, I1, II, III, IV.
constexpr std::array<std::array<double, 5>, 3> kTg = {{
    {0.20, 0.25, 0.35, 0.45, 0.65},
    {0.25, 0.30, 0.40, 0.55, 0.75},
    {0.30, 0.35, 0.45, 0.65, 0.90},
}};

// EN 1998-1 Tables 3.2 and 3.3, rows ground types A–E: S, TB, TC, TD.
constexpr std::array<Ec8Ground, 5> kEc8Type1 = {{
    {1.00, 0.15, 0.4, 2.0},
    {1.20, 0.15, 0.5, 2.0},
    {1.15, 0.20, 0.6, 2.0},
    {1.35, 0.20, 0.8, 2.0},
    {1.40, 0.15, 0.5, 2.0},
}};
constexpr std::array<Ec8Ground, 5> kEc8Type2 = {{
    {1.00, 0.05, 0.25, 1.2},
    {1.35, 0.05, 0.25, 1.2},
    {1.50, 0.10, 0.25, 1.2},
    {1.80, 0.10, 0.30, 1.2},
    {1.60, 0.05, 0.25, 1.2},
}};

constexpr double kGbLastPeriod = 6.0;   // GB 50011-2010 §5.1.5
constexpr double kEc8LastPeriod = 4.0;  // EN 1998-1 §3.2.2.2 (3.5)

void check_period(const char* who, double T) {
    // Written as !(T >= 0) so that a NaN period, for which every comparison is false, is refused
    // too; isfinite then catches +∞.
    if (!(T >= 0) || !std::isfinite(T))
        fail(std::string(who) + ": period " + short_number(T) + " s is not a period ≥ 0");
}

// T within the code's last period, the slack's few ulps beyond it read as the limit itself.
double up_to(const char* who, double T, double last, const char* clause) {
    check_period(who, T);
    // The slack lets 6.000000000000001 from a 0.05:6:0.05 grid pass, and the min below returns it
    // as 6, while 6.1 is refused.
    if (T > last * (1 + kPeriodSlack))
        fail(std::string(who) + ": period " + short_number(T) + " s is beyond " +
             short_number(last) + " s, where " + clause);
    return std::min(T, last);
}

}  // namespace

std::string short_number(double value) {
    // Six significant digits with an exponent fit well within 32 chars; for example, 0.35 gives
    // "0.35" and 1e-200 gives "1e-200".
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    return std::string(buffer, result.ptr);
}

double gb50011_alpha_max(GbIntensity intensity, GbLevel level) {
    return gb_column(kAlphaMaxFrequent, kAlphaMaxFortification, kAlphaMaxRare, intensity, level);
}

double gb50011_time_history_pga_cm_s2(GbIntensity intensity, GbLevel level) {
    return gb_column(kTimeHistoryPgaFrequent, kTimeHistoryPgaFortification, kTimeHistoryPgaRare,
                     intensity, level);
}

double gb50011_tg(GbSite site, int group, GbLevel level) {
    if (group < 1 || group > 3)
        fail("gb50011: design group " + std::to_string(group) + " is not 1, 2 or 3");
    const double tg = kTg[std::size_t(group - 1)].at(static_cast<std::size_t>(site));
    // Site II and group 1 give 0.35 s for the frequent and fortification earthquakes, and 0.40 s
    // for the rare one.
    return level == GbLevel::Rare ? tg + 0.05 : tg;
}

GbDampingTerms gb50011_damping_terms(double xi) {
    // At ξ = 0.05 every fraction vanishes, giving γ = 0.9, η1 = 0.02 and η2 = 1; the max calls
    // keep η1 ≥ 0 and η2 ≥ 0.55 at large ξ.
    const double gamma = 0.9 + (0.05 - xi) / (0.3 + 6 * xi);                  // (5.1.5-1)
    const double eta1 = std::max(0.0, 0.02 + (0.05 - xi) / (4 + 32 * xi));    // (5.1.5-2)
    const double eta2 = std::max(0.55, 1 + (0.05 - xi) / (0.08 + 1.6 * xi));  // (5.1.5-3)
    return {gamma, eta1, eta2};
}

double gb50011_alpha(const Gb50011Spectrum& spectrum, double T, double xi) {
    T = up_to("gb50011", T, kGbLastPeriod,
              "GB 50011-2010 §5.1.5 ends the spectrum (longer periods need special study)");
    const auto [gamma, eta1, eta2] = gb50011_damping_terms(xi);
    const double amax = spectrum.alpha_max, tg = spectrum.tg;
    // The branches meet: at T = 0.1 the line reaches η2·αmax, and at T = 5·Tg both descents give
    // η2·0.2^γ·αmax. With αmax 0.16, Tg 0.35 s, ξ 0.05 and T 0.7 s, the curved descent gives
    // 0.5^0.9·0.16 ≈ 0.086 g.
    if (T < 0.1) return (0.45 + 10 * (eta2 - 0.45) * T) * amax;     // rising line from 0.45·αmax
    if (T <= tg) return eta2 * amax;                                // plateau
    if (T <= 5 * tg) return std::pow(tg / T, gamma) * eta2 * amax;  // curved descent
    return (eta2 * std::pow(0.2, gamma) - eta1 * (T - 5 * tg)) * amax;  // straight descent
}

double asce7_sa(const Asce7Spectrum& spectrum, double T, double xi) {
    check_period("asce7", T);
    // The §11.4.6 spectrum is the 5 %-damped one; scaling a record's 2 % spectrum to it would
    // compare unlike quantities, so other ratios are refused rather than silently accepted.
    if (xi != 0.05)
        fail("asce7: ASCE 7-16 §11.4.6 gives the 5 % damped spectrum; damping ratio " +
             short_number(xi) + " is refused (use 0.05, or give the target as @FILE)");
    const auto [sds, sd1, tl] = spectrum;
    // SDS 1.0 g and SD1 0.6 g give Ts = 0.6 s and T0 = 0.12 s; the rising line reaches SDS at T0,
    // and sd1/T equals SDS at Ts, so the branches join.
    const double ts = sd1 / sds, t0 = 0.2 * ts;
    if (T < t0) return sds * (0.4 + 0.6 * T / t0);  // (11.4-5)
    if (T <= ts) return sds;
    if (T <= tl) return sd1 / T;  // (11.4-6)
    return sd1 * tl / (T * T);    // (11.4-7)
}

Ec8Ground ec8_ground(int type, char ground) {
    if (type != 1 && type != 2)
        fail("ec8: spectrum type " + std::to_string(type) + " is not 1 or 2");
    if (ground < 'A' || ground > 'E')
        fail(std::string("ec8: ground type ") + ground + " is not A, B, C, D or E");
    // The ground letter indexes the row: 'C' is row 2, which for Type 1 gives S 1.15 and TC 0.6 s.
    return (type == 1 ? kEc8Type1 : kEc8Type2)[std::size_t(ground - 'A')];
}

double ec8_eta(double xi) {
    // The factor 100 turns ξ into the percent that the formula takes, so ξ = 0.05 gives √(10/10) =
    // 1.
    return std::max(0.55, std::sqrt(10 / (5 + 100 * xi)));
}

double ec8_se(const Ec8Spectrum& spectrum, double T, double xi) {
    T = up_to("ec8", T, kEc8LastPeriod, "EN 1998-1 §3.2.2.2 ends the elastic spectrum");
    const auto [s, tb, tc, td] = ec8_ground(spectrum.type, spectrum.ground);
    const double eta = ec8_eta(xi), plateau = spectrum.ag * s * eta * 2.5;
    // At T = 0 this gives ag·S, and at T = TB it reaches the plateau ag·S·2.5·η, so (3.2) and
    // (3.3) join.
    if (T <= tb) return spectrum.ag * s * (1 + T / tb * (eta * 2.5 - 1));  // (3.2)
    if (T <= tc) return plateau;                                           // (3.3)
    if (T <= td) return plateau * (tc / T);                                // (3.4)
    return plateau * (tc * td / (T * T));                                  // (3.5)
}

TabulatedSpectrum::TabulatedSpectrum(std::string name, std::vector<TargetPoint> points)
    : name_(std::move(name)), points_(std::move(points)) {
    const auto at = [&](const TargetPoint& p) {
        return name_ + ":" + std::to_string(p.line) + ": ";
    };
    // Points are checked in file order, so the first bad line is the one named. The count check
    // comes after the loop and refuses an empty file or a single point.
    for (std::size_t i = 0; i < points_.size(); ++i) {
        const TargetPoint& p = points_[i];
        if (!(p.period > 0) || !std::isfinite(p.period))
            fail(at(p) + "period " + short_number(p.period) + " s is not above 0");
        if (!(p.sa > 0) || !std::isfinite(p.sa))
            fail(at(p) + "Sa " + short_number(p.sa) +
                 " g is not above 0 (a log–log target needs positive values)");
        // Strictly increasing periods let sa use lower_bound and find a neighbour below any T that
        // falls between points.
        if (i > 0 && !(p.period > points_[i - 1].period))
            fail(at(p) + "period " + short_number(p.period) + " s does not come after " +
                 short_number(points_[i - 1].period) + " s");
    }
    if (points_.size() < 2)
        fail(name_ + ": a target needs at least two points, this one has " +
             std::to_string(points_.size()));
}

double TabulatedSpectrum::sa(double T) const {
    const double first = points_.front().period, last = points_.back().period;
    if (!(T >= first * (1 - kPeriodSlack) && T <= last * (1 + kPeriodSlack)))
        fail(name_ + ": period " + short_number(T) + " s is outside the target's " +
             short_number(first) + "–" + short_number(last) + " s");
    // After the slack check, clamping keeps T within the points, so lower_bound never returns end.
    // A T equal to the first period is answered by the first point itself, so hi − 1 below is
    // taken only when hi is not the first point.
    T = std::clamp(T, first, last);
    // The first point whose period is not below T: T lies on it or between it and the one before.
    const auto hi = std::lower_bound(points_.begin(), points_.end(), T,
                                     [](const TargetPoint& p, double t) { return p.period < t; });
    if (hi->period == T) return hi->sa;
    const auto lo = hi - 1;
    // w is T's fraction of the way between the two periods on a log scale, and Sa follows a
    // straight line in log–log space. For points (0.1 s, 0.2 g) and (1 s, 0.8 g) at T = √0.1 ≈
    // 0.316 s, w = 0.5 and Sa = 0.2·√4 = 0.4 g.
    const double w = std::log(T / lo->period) / std::log(hi->period / lo->period);
    return std::exp(std::log(lo->sa) + w * std::log(hi->sa / lo->sa));
}

double design_sa(const DesignSpectrum& spectrum, double T, double xi) {
    // The visitor carries T and ξ into each branch; the tabulated target ignores ξ.
    struct Visit {
        double T, xi;
        double operator()(const Gb50011Spectrum& s) const { return gb50011_alpha(s, T, xi); }
        double operator()(const Asce7Spectrum& s) const { return asce7_sa(s, T, xi); }
        double operator()(const Ec8Spectrum& s) const { return ec8_se(s, T, xi); }
        double operator()(const TabulatedSpectrum& s) const { return s.sa(T); }
    };
    const double sa = std::visit(Visit{T, xi}, spectrum);
    // Numbers near the end of the double range (ec8's ag = 1e308, a file's 1e-200 and 1e200
    // g on either side of T) can leave it; such an Sa would reach every factor and ratio.
    if (!std::isfinite(sa)) {
        // Gives the name the message starts with: the same prefix each function's own refusals
        // use, or the target's file name.
        struct Who {
            std::string operator()(const Gb50011Spectrum&) const { return "gb50011"; }
            std::string operator()(const Asce7Spectrum&) const { return "asce7"; }
            std::string operator()(const Ec8Spectrum&) const { return "ec8"; }
            std::string operator()(const TabulatedSpectrum& s) const { return s.name(); }
        };
        fail(std::visit(Who{}, spectrum) + ": Sa at T = " + short_number(T) + " s is " +
             short_number(sa) + ", not a finite number: the spectrum's values lie beyond the "
             "double range");
    }
    return sa;
}

std::vector<double> design_sa(const DesignSpectrum& spectrum, std::span<const double> periods,
                              double xi) {
    std::vector<double> sa;
    sa.reserve(periods.size());
    // Periods are evaluated in order, and the first refused period refuses the whole call.
    for (const double T : periods) sa.push_back(design_sa(spectrum, T, xi));
    return sa;
}

std::string design_title(const DesignSpectrum& spectrum, std::string_view separator) {
    const auto number = [&](double value) {
        std::string text = short_number(value);
        // Only the first point is replaced, which covers short_number's output because it holds at
        // most one; for example, 0.35 with "," becomes "0,35".
        if (const std::size_t point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, separator);
        return text;
    };
    struct Visit {
        // The visitor holds the lambda by reference and spells its unnamed type with decltype; it
        // lives only within the visit call below, while number is still alive.
        decltype(number)& n;
        std::string operator()(const Gb50011Spectrum& s) const {
            return "GB 50011-2010, αmax " + n(s.alpha_max) + ", Tg " + n(s.tg) + " s";
        }
        std::string operator()(const Asce7Spectrum& s) const {
            return "ASCE 7-16, SDS " + n(s.sds) + " g, SD1 " + n(s.sd1) + " g, TL " + n(s.tl) +
                   " s";
        }
        std::string operator()(const Ec8Spectrum& s) const {
            return "EN 1998-1 Type " + std::to_string(s.type) + ", ground " + s.ground + ", ag " +
                   n(s.ag) + " g";
        }
        std::string operator()(const TabulatedSpectrum& s) const { return "target " + s.name(); }
    };
    return std::visit(Visit{number}, spectrum);
}

}  // namespace vannoque
