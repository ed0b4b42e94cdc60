// Design spectra: the spectral acceleration in g that a building code asks a record suite to
// match, at a period T ≥ 0 (s) and a damping ratio ξ (fraction of critical). Three codes, each
// function beside its clause, and a user's own target tabulated in a file:
//
//   GB 50011-2010  §5.1.4 (Tables 5.1.4-1 and 5.1.4-2) and §5.1.5: the seismic influence
//                  coefficient α, defined up to 6 s; longer periods are refused, since the code
//                  leaves them to special study and its last branch turns negative beyond.
//   ASCE 7-16      §11.4.6: the 5 %-damped design response spectrum; any other ξ is refused.
//   EN 1998-1      §3.2.2.2: the horizontal elastic spectrum, Type 1 and 2, ground types A–E,
//                  defined up to 4 s; longer periods are refused.
//   tabulated      period and Sa in g, interpolated log–log, refused outside its points.
//
// Every refusal is an AppError whose message names the spectrum and the period.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vannoque {

// A period counts as lying on a limit (6 s, 4 s, a target's last point, a range's end) within
// this relative slack: grid periods are formed as i·dT + start and land a few ulps off the
// decimal the user wrote (0.05:6:0.05 ends at 6.000000000000001).
inline constexpr double kPeriodSlack = 1e-9;

// ---- GB 50011-2010 -------------------------------------------------------------------------

// 多遇地震, 罕遇地震, 设防地震 (the last appended, so that the first two keep their numbers).
enum class GbLevel { Frequent, Rare, Fortification };
enum class GbIntensity { I6, I7, I7_15g, I8, I8_30g, I9 };  // Table 5.1.4-1's columns
enum class GbSite { I0, I1, II, III, IV };                  // Table 5.1.4-2's columns

// Table 5.1.4-1: αmax of the frequent and the rare earthquake. Table 5.1.4-1 (2010, and its
// 2016 revision) has no row for the fortification earthquake; its αmax is the one the
// commentary of §3.10.3 (performance-based design) tabulates beside the table's two rows:
// 0.12, 0.23 (0.34), 0.45 (0.68), 0.90, i.e. 2.25 times the design basic acceleration of
// Table 3.2.2, rounded.
double gb50011_alpha_max(GbIntensity intensity, GbLevel level);

// Table 5.1.2-2: the peak acceleration of the input for a time-history analysis, in cm/s²,
// for the frequent, fortification and rare earthquake (§5.1.2 item 3).
double gb50011_time_history_pga_cm_s2(GbIntensity intensity, GbLevel level);

// Table 5.1.4-2: Tg in s for design group 1, 2 or 3; §5.1.4 adds 0.05 s for the rare
// earthquake only (the frequent and the fortification earthquake take the table's value).
double gb50011_tg(GbSite site, int group, GbLevel level);

// §5.1.5 (5.1.5-1) to (5.1.5-3): the decay exponent γ, the slope η1 of the last branch (not
// below 0) and the damping adjustment η2 (not below 0.55).
struct GbDampingTerms {
    double gamma, eta1, eta2;
};
GbDampingTerms gb50011_damping_terms(double xi);

struct Gb50011Spectrum {
    double alpha_max;  // g
    double tg;         // s, the rare earthquake's 0.05 s already added
    // Where the spectrum came from the tables: the intensity (none when αmax was given) and the
    // earthquake level, from which Table 5.1.2-2 gives the time-history peak acceleration.
    std::optional<GbIntensity> intensity = std::nullopt;
    GbLevel level = GbLevel::Frequent;
};

// §5.1.5, Figure 5.1.5: α(T) in g for 0 ≤ T ≤ 6 s.
double gb50011_alpha(const Gb50011Spectrum& spectrum, double T, double xi);

// ---- ASCE 7-16 ------------------------------------------------------------------------------

struct Asce7Spectrum {
    double sds, sd1;  // g
    double tl;        // s, long-period transition
};

// §11.4.6: Sa(T) in g, 5 % damping only.
double asce7_sa(const Asce7Spectrum& spectrum, double T, double xi);

// ---- EN 1998-1 ------------------------------------------------------------------------------

// Table 3.2 (Type 1) and Table 3.3 (Type 2): soil factor S and the corner periods in s.
struct Ec8Ground {
    double s, tb, tc, td;
};
Ec8Ground ec8_ground(int type, char ground);

// §3.2.2.2 (3.6): η = √(10/(5 + ξ in percent)), not below 0.55.
double ec8_eta(double xi);

struct Ec8Spectrum {
    int type;     // 1 or 2
    char ground;  // 'A' … 'E'
    double ag;    // design ground acceleration on type A ground, g
};

// §3.2.2.2 (3.2) to (3.5): Se(T) in g for 0 ≤ T ≤ 4 s.
double ec8_se(const Ec8Spectrum& spectrum, double T, double xi);

// ---- a user's target ------------------------------------------------------------------------

// One point of a tabulated target; line is where it stands in its file (1-based), for messages.
struct TargetPoint {
    double period, sa;
    std::size_t line;
};

class TabulatedSpectrum {
  public:
    // At least two points, periods > 0 and increasing, Sa > 0; name stands for the file in the
    // messages ("name:line: ...").
    TabulatedSpectrum(std::string name, std::vector<TargetPoint> points);

    // Log–log between the neighbouring points, a point's own value on it.
    double sa(double T) const;

    const std::string& name() const { return name_; }
    const std::vector<TargetPoint>& points() const { return points_; }

  private:
    std::string name_;
    std::vector<TargetPoint> points_;
};

// ---- any of them ----------------------------------------------------------------------------

using DesignSpectrum = std::variant<Gb50011Spectrum, Asce7Spectrum, Ec8Spectrum, TabulatedSpectrum>;

// Sa in g of any of them; an Sa that is not finite (values near the end of the double range) is
// refused, naming the spectrum and the period.
double design_sa(const DesignSpectrum& spectrum, double T, double xi);
std::vector<double> design_sa(const DesignSpectrum& spectrum, std::span<const double> periods,
                              double xi);

// One line naming the spectrum and its numbers, for plot titles and reports:
// "GB 50011-2010, αmax 0.16, Tg 0.35 s"; the numbers with the decimal separator given (the
// window's locale's on its suite page).
std::string design_title(const DesignSpectrum& spectrum, std::string_view separator = ".");

// A number as messages and titles show it: at most six significant digits, the point always.
std::string short_number(double value);

}  // namespace vannoque
