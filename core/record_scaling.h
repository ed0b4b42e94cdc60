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

}  // namespace vannoque
