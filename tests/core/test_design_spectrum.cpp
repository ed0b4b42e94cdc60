/*
 * Checks the design-spectrum functions against values worked by hand from GB 50011-2010, ASCE
 * 7-16, EN 1998-1 and tabulated targets. It covers code-table lookups, damping terms and their
 * floors, the ordinate at every branch corner and between corners, and each refusal with its exact
 * message text. Each test builds a spectrum or a table of cases, traces each case, and compares
 * table entries exactly and computed ordinates within kRel. thrown_message from test_support turns
 * a throwing call into its message, so refusals compare as plain strings.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "design_spectrum.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// Expected values below are worked from the codes' formulas with a 30-digit decimal calculator
// and written to 15 significant digits; the bound allows the few ulps pow and exp add.
constexpr double kRel = 1e-12;

// The bound is relative to the wanted value, so a wanted 0 would allow only an exact result; the
// cases with floors of 0 use EXPECT_NEAR with an absolute bound instead.
void expect_close(double got, double want) {
    EXPECT_NEAR(got, want, kRel * std::fabs(want)) << "want " << want;
}

// EXPECT_EQ, not a tolerance: the lookups must hand back the table's literal numbers to the bit,
// with no arithmetic on the way.
TEST(Gb50011, AlphaMaxIsTable514_1) {
    struct Case {
        GbIntensity intensity;
        double frequent, rare;
    } const cases[] = {
        {GbIntensity::I6, 0.04, 0.28},     {GbIntensity::I7, 0.08, 0.50},
        {GbIntensity::I7_15g, 0.12, 0.72}, {GbIntensity::I8, 0.16, 0.90},
        {GbIntensity::I8_30g, 0.24, 1.20}, {GbIntensity::I9, 0.32, 1.40},
    };
    for (const auto& c : cases) {
        // The trace prints the enum's underlying integer, which is enough to tell which row
        // failed.
        SCOPED_TRACE(int(c.intensity));
        EXPECT_EQ(gb50011_alpha_max(c.intensity, GbLevel::Frequent), c.frequent);
        EXPECT_EQ(gb50011_alpha_max(c.intensity, GbLevel::Rare), c.rare);
    }
}

// The fortification earthquake: αmax from the commentary of §3.10.3, Tg the table's own.
TEST(Gb50011, FortificationEarthquake) {
    const GbIntensity intensities[] = {GbIntensity::I6, GbIntensity::I7, GbIntensity::I7_15g,
                                       GbIntensity::I8, GbIntensity::I8_30g, GbIntensity::I9};
    // Fortification values lie between the frequent and rare columns of the table above, one per
    // intensity, in the same order as intensities.
    const double alpha_max[] = {0.12, 0.23, 0.34, 0.45, 0.68, 0.90};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(gb50011_alpha_max(intensities[i], GbLevel::Fortification), alpha_max[i]);
    // Site III, group 2 gives 0.55 s, the same as frequent[1][3] below, so the fortification level
    // takes the frequent Tg unchanged.
    EXPECT_EQ(gb50011_tg(GbSite::III, 2, GbLevel::Fortification), 0.55);
}

TEST(Gb50011, TgIsTable514_2AndRareAdds005) {
    const GbSite sites[] = {GbSite::I0, GbSite::I1, GbSite::II, GbSite::III, GbSite::IV};
    const double frequent[3][5] = {{0.20, 0.25, 0.35, 0.45, 0.65},
                                   {0.25, 0.30, 0.40, 0.55, 0.75},
                                   {0.30, 0.35, 0.45, 0.65, 0.90}};
    const double rare[3][5] = {{0.25, 0.30, 0.40, 0.50, 0.70},
                               {0.30, 0.35, 0.45, 0.60, 0.80},
                               {0.35, 0.40, 0.50, 0.70, 0.95}};
    // group runs 1 to 3 and picks row group − 1; s walks the five sites in the order of sites.
    for (int group = 1; group <= 3; ++group)
        for (int s = 0; s < 5; ++s) {
            SCOPED_TRACE(std::to_string(group) + "/" + std::to_string(s));
            EXPECT_EQ(gb50011_tg(sites[s], group, GbLevel::Frequent), frequent[group - 1][s]);
            // Rare is compared with a 1e-15 bound rather than exactly because a value formed as
            // frequent + 0.05 may land an ulp off the decimal literal, e.g. 0.20 + 0.05.
            EXPECT_NEAR(gb50011_tg(sites[s], group, GbLevel::Rare), rare[group - 1][s], 1e-15);
        }
    // Only groups 1, 2 and 3 exist; any other group is refused with this message rather than read
    // past the table.
    EXPECT_EQ(thrown_message([] { gb50011_tg(GbSite::II, 4, GbLevel::Frequent); }),
              "gb50011: design group 4 is not 1, 2 or 3");
}

TEST(Gb50011, DampingTermsAndTheirFloors) {
    struct Case {
        // The worked comments follow γ = 0.9 + (0.05 − ξ)/(0.3 + 6ξ), η1 = 0.02 + (0.05 − ξ)/(4 +
        // 32ξ), η2 = 1 + (0.05 − ξ)/(0.08 + 1.6ξ); at ξ = 0.02 the denominators are 0.42, 4.64 and
        // 0.112.
        double xi, gamma, eta1, eta2;
    } const cases[] = {
        // γ = 0.9 + 0.03/0.42 = 34/35; η1 = 0.02 + 0.03/4.64; η2 = 1 + 0.03/0.112 = 71/56
        {0.02, 0.971428571428571, 0.0264655172413793, 1.26785714285714},
        {0.05, 0.9, 0.02, 1.0},
        // γ = 0.9 − 0.05/0.9 = 38/45; η1 = 0.02 − 0.05/7.2; η2 = 1 − 0.05/0.24 = 19/24
        {0.10, 0.844444444444444, 0.0130555555555556, 0.791666666666667},
        // γ = 0.9 − 0.35/2.7; η1 = 0.02 − 0.35/16.8 < 0 → 0; η2 = 1 − 0.35/0.72 < 0.55 → 0.55
        {0.40, 0.770370370370370, 0.0, 0.55},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xi);
        const GbDampingTerms t = gb50011_damping_terms(c.xi);
        // An absolute bound is used because η1 may be floored to exactly 0, where a relative bound
        // would demand bit equality.
        EXPECT_NEAR(t.gamma, c.gamma, 1e-14);
        EXPECT_NEAR(t.eta1, c.eta1, 1e-14);
        EXPECT_NEAR(t.eta2, c.eta2, 1e-14);
    }
}

// Intensity 8, frequent, site II, group 1: αmax = 0.16, Tg = 0.35 s, 5Tg = 1.75 s. Branches:
// T < 0.1: (0.45 + 10(η2 − 0.45)T)αmax; to Tg: η2αmax; to 5Tg: (Tg/T)^γ η2αmax;
// to 6 s: (η2·0.2^γ − η1(T − 5Tg))αmax.
TEST(Gb50011, AlphaAtCornersAndBetween) {
    struct Case {
        double xi, T, want;
    } const cases[] = {
        // ξ = 0.05: γ = 0.9, η1 = 0.02, η2 = 1; 0.2^0.9 = 0.234923788617604
        {0.05, 0, 0.072},                  // 0.45 × 0.16
        {0.05, 0.05, 0.116},               // (0.45 + 10 × 0.55 × 0.05) × 0.16 = 0.725 × 0.16
        {0.05, 0.1, 0.16},                 // η2αmax
        {0.05, 0.35, 0.16},                // Tg
        {0.05, 0.7, 0.0857418770029035},   // 0.5^0.9 = 0.535886731268147, × 0.16
        {0.05, 1.75, 0.0375878061788166},  // 5Tg: 0.2^0.9 × 0.16
        {0.05, 3.0, 0.0335878061788166},   // (0.234923788617604 − 0.02 × 1.25) × 0.16
        {0.05, 6.0, 0.0239878061788166},   // (0.234923788617604 − 0.02 × 4.25) × 0.16
        // ξ = 0.02: γ = 34/35, η1 = 0.0264655172413793, η2 = 71/56;
        // 0.2^γ = 0.209411519089781
        {0.02, 0, 0.072},
        {0.02, 0.05, 0.137428571428571},  // (0.45 + 0.5 × (71/56 − 0.45)) × 0.16
        {0.02, 0.1, 0.202857142857143},   // 71/56 × 0.16
        {0.02, 0.35, 0.202857142857143},
        {0.02, 0.7, 0.103457306098436},    // 0.5^γ = 0.510000804710600, × 71/56 × 0.16
        {0.02, 1.75, 0.0424806224439270},  // 0.209411519089781 × 71/56 × 0.16
        {0.02, 3.0, 0.0371875189956511},  // (0.265503890274544 − 0.0264655172413793 × 1.25) × 0.16
        {0.02, 6.0, 0.0244840707197890},  // (0.265503890274544 − 0.0264655172413793 × 4.25) × 0.16
        // ξ = 0.10: γ = 38/45, η1 = 0.0130555555555556, η2 = 19/24;
        // 0.2^γ = 0.256896781328556
        {0.10, 0, 0.072},
        {0.10, 0.05, 0.0993333333333333},  // (0.45 + 0.5 × (19/24 − 0.45)) × 0.16
        {0.10, 0.1, 0.126666666666667},    // 19/24 × 0.16
        {0.10, 0.35, 0.126666666666667},
        {0.10, 0.7, 0.0705438624132726},   // 0.5^γ = 0.556925229578468, × 19/24 × 0.16
        {0.10, 1.75, 0.0325402589682838},  // 0.256896781328556 × 19/24 × 0.16
        {0.10, 3.0, 0.0299291478571727},  // (0.203376618551774 − 0.0130555555555556 × 1.25) × 0.16
        {0.10, 6.0, 0.0236624811905060},  // (0.203376618551774 − 0.0130555555555556 × 4.25) × 0.16
    };
    // The two fields are αmax and Tg. At T = 0 every damping ratio gives 0.45 × 0.16 = 0.072,
    // because the rising branch starts from 0.45αmax whatever η2 is.
    const Gb50011Spectrum spectrum{0.16, 0.35};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.xi) + " at " + std::to_string(c.T));
        // The cases cross every branch boundary from both sides: 0.1 s, Tg = 0.35 s and 5Tg = 1.75
        // s each appear as a corner.
        expect_close(gb50011_alpha(spectrum, c.T, c.xi), c.want);
    }
}

TEST(Gb50011, EndsAtSixSeconds) {
    const Gb50011Spectrum spectrum{0.16, 0.35};
    // A grid's period meant as 6 s may land an ulp above it (a log grid's exponential, a sum
    // of steps); it is read as 6 s itself.
    const double grid_end = std::nextafter(6.0, 7.0);
    expect_close(gb50011_alpha(spectrum, grid_end, 0.05), 0.0239878061788166);
    // 6.05 s lies well past any rounding slack, so it is refused rather than clamped to 6 s.
    EXPECT_EQ(thrown_message([&] { gb50011_alpha(spectrum, 6.05, 0.05); }),
              "gb50011: period 6.05 s is beyond 6 s, where GB 50011-2010 §5.1.5 ends the "
              "spectrum (longer periods need special study)");
    // A negative period is refused, while T = 0 itself is a valid period that gives 0.45αmax.
    EXPECT_EQ(thrown_message([&] { gb50011_alpha(spectrum, -0.1, 0.05); }),
              "gb50011: period -0.1 s is not a period ≥ 0");
}

// SDS = 1.0, SD1 = 0.6, TL = 8: TS = 0.6 s, T0 = 0.12 s.
TEST(Asce7, SaAtCornersAndBetween) {
    struct Case {
        double T, want;
    } const cases[] = {
        {0, 0.4},       // 0.4 SDS
        {0.06, 0.7},    // SDS (0.4 + 0.6 × 0.06/0.12)
        {0.12, 1.0},    // T0
        {0.3, 1.0},     // plateau
        {0.6, 1.0},     // TS
        {1.2, 0.5},     // SD1/T = 0.6/1.2
        {8, 0.075},     // TL: 0.6/8
        {16, 0.01875},  // SD1·TL/T² = 0.6 × 8/256
    };
    // Fields are SDS, SD1 and TL. TS = SD1/SDS = 0.6 s and T0 is a fifth of that, 0.12 s; beyond
    // TL the ordinate falls as 1/T², e.g. 0.6 × 8/16² = 0.01875 at 16 s.
    const Asce7Spectrum spectrum{1.0, 0.6, 8};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        expect_close(asce7_sa(spectrum, c.T, 0.05), c.want);
    }
}

TEST(Asce7, OtherDampingRatiosAreRefused) {
    const Asce7Spectrum spectrum{1.0, 0.6, 8};
    // Only ξ = 0.05 is accepted; both a lower and a higher ratio are refused instead of being
    // scaled.
    for (const double xi : {0.02, 0.10}) {
        SCOPED_TRACE(xi);
        // The message prints the ratio in shortest form, 0.1 rather than 0.10, which is why the
        // expected text is built per case.
        EXPECT_EQ(thrown_message([&] { asce7_sa(spectrum, 1.0, xi); }),
                  "asce7: ASCE 7-16 §11.4.6 gives the 5 % damped spectrum; damping ratio " +
                      std::string(xi == 0.02 ? "0.02" : "0.1") +
                      " is refused (use 0.05, or give the target as @FILE)");
    }
}

TEST(Ec8, GroundTypesAreTables32And33) {
    struct Case {
        int type;
        char ground;
        double s, tb, tc, td;
    } const cases[] = {
        {1, 'A', 1.0, 0.15, 0.4, 2.0},   {1, 'B', 1.2, 0.15, 0.5, 2.0},
        {1, 'C', 1.15, 0.20, 0.6, 2.0},  {1, 'D', 1.35, 0.20, 0.8, 2.0},
        {1, 'E', 1.4, 0.15, 0.5, 2.0},   {2, 'A', 1.0, 0.05, 0.25, 1.2},
        {2, 'B', 1.35, 0.05, 0.25, 1.2}, {2, 'C', 1.5, 0.10, 0.25, 1.2},
        {2, 'D', 1.8, 0.10, 0.30, 1.2},  {2, 'E', 1.6, 0.05, 0.25, 1.2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.ground);
        // Each type and ground pair is looked up from the tables; EXPECT_EQ again requires the
        // literal values.
        const Ec8Ground g = ec8_ground(c.type, c.ground);
        EXPECT_EQ(g.s, c.s);
        EXPECT_EQ(g.tb, c.tb);
        EXPECT_EQ(g.tc, c.tc);
        EXPECT_EQ(g.td, c.td);
    }
    // The spectrum type and the ground letter are each checked, and each has its own message.
    EXPECT_EQ(thrown_message([] { ec8_ground(3, 'A'); }), "ec8: spectrum type 3 is not 1 or 2");
    EXPECT_EQ(thrown_message([] { ec8_ground(1, 'S'); }),
              "ec8: ground type S is not A, B, C, D or E");
}

TEST(Ec8, EtaAndItsFloor) {
    // The values follow η = √(10/(5 + 100ξ)) with a floor of 0.55: ξ = 0.02 gives √(10/7), and ξ =
    // 0.50 gives √(10/55) ≈ 0.426, which is raised to 0.55.
    expect_close(ec8_eta(0.02), 1.19522860933439);  // √(10/7)
    expect_close(ec8_eta(0.05), 1.0);
    expect_close(ec8_eta(0.10), 0.816496580927726);  // √(10/15)
    expect_close(ec8_eta(0.50), 0.55);               // √(10/55) = 0.426 → 0.55
}

// Type 1, ground B (S = 1.2, TB = 0.15, TC = 0.5, TD = 2.0), ag = 0.25: ag·S = 0.3, the plateau
// ag·S·η·2.5 = 0.75η. η = √(10/7) = 1.19522860933439 at 2 %, 1 at 5 %, √(2/3) = 0.816496580927726
// at 10 %.
TEST(Ec8, Type1SeAtCornersAndBetween) {
    struct Case {
        double xi, T, want;
    } const cases[] = {
        {0.05, 0, 0.3},        // ag·S
        {0.05, 0.075, 0.525},  // 0.3 (1 + 0.5 (2.5 − 1))
        {0.05, 0.15, 0.75},    // TB
        {0.05, 0.3, 0.75},
        {0.05, 0.5, 0.75},                // TC
        {0.05, 1.0, 0.375},               // 0.75 × 0.5/1
        {0.05, 2.0, 0.1875},              // TD: 0.75 × 0.5/2
        {0.05, 3.0, 0.0833333333333333},  // 0.75 × 0.5 × 2/9
        {0.05, 4.0, 0.046875},            // 0.75 × 1/16
        {0.02, 0, 0.3},
        {0.02, 0.075, 0.598210728500398},  // 0.3 (1 + 0.5 (2.98807152333598 − 1))
        {0.02, 0.15, 0.896421457000795},   // 0.75 × 1.19522860933439
        {0.02, 0.5, 0.896421457000795},
        {0.02, 1.0, 0.448210728500398},
        {0.02, 2.0, 0.224105364250199},
        {0.02, 3.0, 0.0996023841111995},
        {0.02, 4.0, 0.0560263410625497},
        {0.10, 0, 0.3},
        {0.10, 0.075, 0.456186217847897},  // 0.3 (1 + 0.5 (2.04124145231932 − 1))
        {0.10, 0.15, 0.612372435695795},   // 0.75 × 0.816496580927726
        {0.10, 0.5, 0.612372435695795},
        {0.10, 1.0, 0.306186217847897},
        {0.10, 2.0, 0.153093108923949},
        {0.10, 3.0, 0.0680413817439772},
        {0.10, 4.0, 0.0382732772309872},
    };
    // Fields are spectrum type, ground letter and ag. Past TC the plateau falls as TC/T, and past
    // TD as TC·TD/T²; at 3 s that is 0.75 × 0.5 × 2/9 = 0.0833.
    const Ec8Spectrum spectrum{1, 'B', 0.25};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.xi) + " at " + std::to_string(c.T));
        expect_close(ec8_se(spectrum, c.T, c.xi), c.want);
    }
}

// Type 2, ground D (S = 1.8, TB = 0.1, TC = 0.3, TD = 1.2), ag = 0.1, ξ = 0.05: ag·S = 0.18,
// plateau 0.45.
TEST(Ec8, Type2SeAtCornersAndBetween) {
    struct Case {
        double T, want;
    } const cases[] = {
        {0, 0.18},       {0.05, 0.315},                // 0.18 (1 + 0.5 × 1.5)
        {0.1, 0.45},     {0.3, 0.45},   {0.6, 0.225},  // 0.45 × 0.3/0.6
        {1.2, 0.1125},                                 // 0.45 × 0.3/1.2
        {2.4, 0.028125},                               // 0.45 × 0.36/5.76
        {4.0, 0.010125},                               // 0.45 × 0.36/16
    };
    // Type 2 ground D has TD = 1.2, so at 2.4 s the ordinate is 0.45 × 0.3 × 1.2/2.4² = 0.028125.
    const Ec8Spectrum spectrum{2, 'D', 0.1};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        expect_close(ec8_se(spectrum, c.T, 0.05), c.want);
    }
    // 4 s is the last period accepted, as the case above shows, and 4.5 s is refused.
    EXPECT_EQ(thrown_message([&] { ec8_se(spectrum, 4.5, 0.05); }),
              "ec8: period 4.5 s is beyond 4 s, where EN 1998-1 §3.2.2.2 ends the elastic "
              "spectrum");
}

TabulatedSpectrum three_points() {
    // Each point is a period, an Sa value and a number that the refusal messages below print after
    // the file name, as in "t:5".
    return TabulatedSpectrum("target.txt", {{0.1, 0.2, 3}, {1.0, 0.8, 4}, {4.0, 0.05, 6}});
}

TEST(Tabulated, LogLogBetweenPointsAndExactOnThem) {
    const TabulatedSpectrum t = three_points();
    struct Case {
        double T, want;
    } const cases[] = {
        {0.1, 0.2},
        {1.0, 0.8},
        {4.0, 0.05},
        {std::nextafter(4.0, 5.0), 0.05},  // an ulp beyond the last point reads as on it
        // Halfway in log between 0.1 and 1: √(0.1 × 1) = 0.316…, Sa = √(0.2 × 0.8) = 0.4.
        {0.316227766016838, 0.4},
        // Halfway in log between 1 and 4: T = 2, Sa = √(0.8 × 0.05) = 0.2.
        {2.0, 0.2},
        // 1/4 of the way from 0.1 to 1 in log: 0.1^0.75 × 1^0.25; Sa = 0.2^0.75 × 0.8^0.25 =
        // 0.2 × 4^0.25 = 0.282842712474619.
        {0.177827941003892, 0.282842712474619},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.T);
        // Interpolation is linear in log T against log Sa, so the geometric mean of two periods
        // maps to the geometric mean of their Sa values, and points given in the table come back
        // exactly.
        expect_close(t.sa(c.T), c.want);
    }
}

TEST(Tabulated, Refusals) {
    // Periods outside the first and last points are refused, except for the one-ulp slack above
    // the last point that is shown earlier.
    EXPECT_EQ(thrown_message([] { three_points().sa(0.09); }),
              "target.txt: period 0.09 s is outside the target's 0.1–4 s");
    EXPECT_EQ(thrown_message([] { three_points().sa(4.5); }),
              "target.txt: period 4.5 s is outside the target's 0.1–4 s");
    struct Case {
        std::vector<TargetPoint> points;
        const char* message;
    } const cases[] = {
        {{{0.1, 0.2, 2}}, "t: a target needs at least two points, this one has 1"},
        {{{0, 0.2, 2}, {1, 0.3, 3}}, "t:2: period 0 s is not above 0"},
        {{{0.1, 0.2, 2}, {1, 0, 5}},
         "t:5: Sa 0 g is not above 0 (a log–log target needs positive values)"},
        {{{0.1, 0.2, 2}, {0.1, 0.3, 3}}, "t:3: period 0.1 s does not come after 0.1 s"},
        {{{0.2, 0.2, 2}, {0.1, 0.3, 3}}, "t:3: period 0.1 s does not come after 0.2 s"},
    };
    // The constructor validates the points: it needs at least two of them, requires positive
    // periods and Sa, and requires periods that rise strictly. The message cites the file name and
    // the offending point's own number.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(thrown_message([&] { TabulatedSpectrum("t", c.points); }), c.message);
    }
}

TEST(DesignSpectrum, GridAndTitles) {
    const DesignSpectrum gb = Gb50011Spectrum{0.16, 0.35};
    const std::vector<double> grid = {0, 0.35, 1.75};
    // design_sa evaluates the held spectrum once per grid period, in grid order, at one damping
    // ratio.
    const std::vector<double> sa = design_sa(gb, grid, 0.05);
    ASSERT_EQ(sa.size(), 3u);
    expect_close(sa[0], 0.072);
    expect_close(sa[1], 0.16);
    expect_close(sa[2], 0.0375878061788166);
    // Titles print values in shortest form (SDS 1 g, not 1.0), and a tabulated target is named by
    // its file name.
    EXPECT_EQ(design_title(gb), "GB 50011-2010, αmax 0.16, Tg 0.35 s");
    EXPECT_EQ(design_title(Asce7Spectrum{1, 0.6, 8}), "ASCE 7-16, SDS 1 g, SD1 0.6 g, TL 8 s");
    EXPECT_EQ(design_title(Ec8Spectrum{1, 'B', 0.25}), "EN 1998-1 Type 1, ground B, ag 0.25 g");
    EXPECT_EQ(design_title(three_points()), "target target.txt");
}

}  // namespace
}  // namespace vannoque
