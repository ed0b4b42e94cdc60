// Scaling records to a design spectrum and choosing a suite of them. Every function works on
// one period grid: a record's PSA (g) and the target's Sa (g) at the same periods (s).
//
// Least squares in log: over the grid's periods in [Ta, Tb], the factor f minimising
// Σ (ln target − ln(f·PSA))² is ln f = mean(ln target − ln PSA); what remains,
// mean((ln target − ln f − ln PSA)²), is the record's error: the shape's misfit, whatever the
// record's amplitude. The suite is the arithmetic mean of its scaled spectra, as the codes'
// suite checks compare it with the target (ASCE 7-16 §16.2.3, EN 1998-1 §3.2.3.1.2–3,
// GB 50011-2010 §5.1.2).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vannoque {

struct PeriodRange {
    double ta, tb;  // s, 0 < ta ≤ tb
};

// The indices of the grid's periods in [ta, tb] (within kPeriodSlack). Refuses a range that is
// not 0 < ta ≤ tb and a range that holds no period of the grid.
std::vector<std::size_t> periods_in_range(std::span<const double> periods, PeriodRange range);

struct ScaleFit {
    double factor;  // multiplies the record
    double mse_ln;  // mean squared log error of the scaled record over the error range
};

// The least-squares factor over range and its error there. Refuses a PSA or target that is not
// above 0 at a period in the range, naming the period, and a factor beyond the double range
// (a record of 1e-320 g against a target of 1 g).
ScaleFit least_squares_scale(std::span<const double> periods, std::span<const double> psa,
                             std::span<const double> target, PeriodRange range);

// The factor that makes the scaled PSA equal the target at t1, and the error of the record so
// scaled over error_range. t1 need not be a grid period: between two, PSA and target are each
// interpolated log–log; outside the grid's positive periods it is refused, as is a factor
// beyond the double range.
ScaleFit scale_at_period(std::span<const double> periods, std::span<const double> psa,
                         std::span<const double> target, double t1, PeriodRange error_range);

// values at T: the grid's own value at a grid period, log–log between the neighbouring
// positive periods, refused outside them or where a neighbour's value is not above 0.
double value_at_period(std::span<const double> periods, std::span<const double> values, double T);

// The mean of factor·PSA over the records, and its ratio to the target, at every period;
// either beyond the double range is refused, naming the period.
struct SuiteMean {
    std::vector<double> mean, ratio;
};
SuiteMean suite_mean(std::span<const double> periods, std::span<const std::vector<double>> psas,
                     std::span<const double> factors, std::span<const double> target);

// The smallest ratio over the grid's periods in range and where it falls (the first of equals).
struct RatioAt {
    double period, ratio;
};
RatioAt smallest_ratio(std::span<const double> periods, std::span<const double> ratio,
                       PeriodRange range);

// The mean's ratio to the target at T, both taken by value_at_period.
double ratio_at(std::span<const double> periods, std::span<const double> mean,
                std::span<const double> target, double T);

// A factor is acceptable within [low, high]; the default keeps records within a factor of 4.
struct ScaleLimits {
    double low = 0.25, high = 4;
};

// The k records with the smallest error among those whose factor lies within limits, ties to
// the earlier record; their indices in the order the records are given. Refuses k < 1, limits
// that are not 0 < low ≤ high, and k above the count of records within the limits.
std::vector<std::size_t> select_records(std::span<const ScaleFit> fits, std::size_t k,
                                        ScaleLimits limits = {});

// ---- a whole suite ----------------------------------------------------------------------

// Match the target at one period.
struct MatchAt {
    double t1;  // s
};

// Least squares over a range, or a match at one period.
using ScaleRule = std::variant<PeriodRange, MatchAt>;

struct SuiteRequest {
    std::optional<ScaleRule> rule;      // none: every factor is 1
    std::optional<std::size_t> select;  // K; none: every record is selected
    ScaleLimits limits;                 // for the selection
};

struct Suite {
    std::vector<ScaleFit> fits;  // one per record, in the order given
    std::vector<bool> selected;
    PeriodRange range;  // where the errors and the smallest ratio are taken: the rule's range,
                        // else the grid's periods above 0
    SuiteMean mean;     // of the selected records, scaled
    RatioAt smallest;   // of mean.ratio over range
};

// Scales every record's PSA (one vector per record, on the grid) to the target, selects and
// averages. Throws AppError for the refusals above and for a grid with no period above 0.
Suite make_suite(std::span<const double> periods, std::span<const std::vector<double>> psas,
                 std::span<const double> target, const SuiteRequest& request);

// ---- PGA scaling ----------------------------------------------------------------------------

// GB 50011-2010 §5.1.2 and its commentary: for two-directional input the peak accelerations of
// the two horizontal components are scaled 1 : 0.85, for three-directional input the two
// horizontal and the vertical 1 : 0.85 : 0.65 (the first horizontal to the table's value).
inline constexpr double kGbSecondHorizontalPga = 0.85;
inline constexpr double kGbVerticalPga = 0.65;

// The factor that makes a record whose peak is `pga` peak at `value` (the same unit). Refuses a
// peak or value that is not above 0 and finite, and a factor beyond the double range.
double pga_scale(double pga, double value);

// The factors of one record, or of the components of a pair, scaled to a PGA of `value`: the
// first (horizontal) component to value, the second horizontal to 0.85·value, a vertical to
// 0.65·value. A component not given gets no factor.
struct PgaFactors {
    double first;
    std::optional<double> second, vertical;
};
PgaFactors pga_scale_components(double value, double pga1, std::optional<double> pga2,
                                std::optional<double> vertical_pga);

// ---- suites of records and pairs ------------------------------------------------------------
//
// A member of a suite is a record or a pair: the two horizontal components of one recording,
// scaled together. A pair's factor is fitted by the rule (least squares over a range, a match
// at T1) on one pair spectrum:
//   RotD100        the maximum-direction spectrum (ASCE 7-16 §16.2.3.1; Boore 2010)
//   RotD50         the median over the orientations (Boore 2010)
//   SRSS           √(SA₁² + SA₂²) of the two components (ASCE 7-10 §16.1.3.2)
//   GM             √(SA₁·SA₂), the geometric mean of the two components. Since
//                  ln GM = (ln SA₁ + ln SA₂)/2, a pair's least-squares factor on GM is the
//                  geometric mean of its components' own least-squares factors.
//   EachComponent  no pair spectrum: each component gets its own factor, as a record does.
// Each one-factor spectrum scales as the pair does (RotD and SRSS of f·a₁, f·a₂ are f times
// those of a₁, a₂), so the factor fitted on the unscaled pair spectrum is the pair's.
//
// PGA scaling (PgaTo) scales each component to its own peak: a record or a pair's first
// component to the value, the second to 0.85 of it, a vertical to 0.65 (GB 50011-2010 §5.1.2).

enum class PairSpectrum { RotD100, RotD50, SRSS, GM, EachComponent };

// Scale a record, or a pair's first component, so that its peak ground acceleration is pga (g).
struct PgaTo {
    double pga;  // g
};

using MemberRule = std::variant<PeriodRange, MatchAt, PgaTo>;

// One member's spectra on the grid, in g.
struct MemberSpectra {
    std::vector<double> psa1;  // the record, or the pair's first horizontal component
    std::vector<double> psa2;  // the pair's second horizontal component; empty for a record
    std::vector<double> rotd100, rotd50;  // the pair's, where computed (rotd_spectrum); else empty
    // Peak ground accelerations, g; needed by PGA scaling and EN 1998-1's zero-period check
    // (where absent, the grid's value at T = 0 stands for them, the ground's own peak).
    std::optional<double> pga1, pga2;
    std::optional<double> vertical_pga;  // a vertical component's peak, scaled with the member
    bool is_pair() const { return !psa2.empty(); }
};

// The spectrum a pair's one factor is fitted on, on the grid, g. Refuses EachComponent (there
// is none), a record (no pair), components of other lengths and a RotD not computed.
std::vector<double> pair_spectrum(const MemberSpectra& member, PairSpectrum kind);

// As messages and files name it: "RotD100", "RotD50", "SRSS", "GM", "each component".
std::string pair_spectrum_name(PairSpectrum kind);

struct MemberFit {
    double factor = 1;   // the record's, or the pair's first component's
    double factor2 = 1;  // the pair's second component's: the same one factor, except for
                         // EachComponent and PGA scaling
    std::optional<double> vertical_factor;  // when the member has a vertical component
    double mse_ln = 0;  // the error of the spectrum the factor was fitted on (EachComponent: the
                        // mean of the components'; PGA: the first component's) over the range
};

struct MemberSuiteRequest {
    std::optional<MemberRule> rule;  // none: every factor is 1
    PairSpectrum pair_spectrum = PairSpectrum::RotD100;
    std::optional<std::size_t> select;  // K members; none: every member is selected
    ScaleLimits limits;                 // for the selection: every factor of a member within them
};

struct MemberSuite {
    std::vector<MemberFit> fits;  // one per member, in the order given
    std::vector<bool> selected;
    PeriodRange range;  // the rule's range, else the grid's periods above 0
    // The arithmetic mean, over the selected members, of the scaled spectra they are compared
    // by: a record's PSA; a pair's pair spectrum; with EachComponent both components, each
    // counting once; with PGA scaling a pair's first component (the one at the full value).
    SuiteMean mean;
    RatioAt smallest;  // of mean.ratio over range
};

// Scales every member to the target on the grid, selects and averages. A vertical component
// takes the PGA rule's 0.65·value, and otherwise the factor of the first horizontal component.
// Throws AppError for make_suite's refusals, a member whose spectra do not fit the grid, a
// pair spectrum a member cannot give, PGA scaling of a member without a peak (and no T = 0 on
// the grid), and a PGA rule's value that is not above 0.
MemberSuite make_member_suite(std::span<const double> periods,
                              std::span<const MemberSpectra> members,
                              std::span<const double> target, const MemberSuiteRequest& request);

// Every factor of fit (both components' and the vertical's) times the common multiplier c, as
// the minimum-factor rule applies one multiplier after the individual fits.
MemberFit scaled_by(const MemberFit& fit, double c);

}  // namespace vannoque
