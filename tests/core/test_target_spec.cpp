/*
 * Checks that parse_target_spec turns text of the form "code:key=value,..." or "@FILE" into a
 * TargetSpec, either a DesignSpectrum holding one code's spectrum or a TargetFile. It also checks
 * that every malformed text throws a message naming the key and what is accepted. Further tests
 * cover parse_scale_rule, which reads Ta:Tb into PeriodRange and @T1 into MatchAt, and
 * parse_scale_limits, which reads low:high. Messages are compared whole through thrown_message, so
 * any change of wording in the parsers must be made here too. Each table-driven case runs under
 * SCOPED_TRACE, so a failure names its input text.
 */
#include <gtest/gtest.h>

#include "target_spec.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// A copy, not a reference: the target parsed in the caller's expression is a temporary that
// ends with it.
template <class Spectrum>
Spectrum spectrum_of(const TargetSpec& spec) {
    // Both std::get calls throw std::bad_variant_access when the parse gave another alternative,
    // so a wrong code or a file target fails the test instead of yielding a spectrum.
    return std::get<Spectrum>(std::get<DesignSpectrum>(spec));
}

TEST(TargetSpec, Gb50011) {
    struct Case {
        const char* text;
        // The values expected in the parsed spectrum for each text; rows with amax give it
        // directly, the others rely on the code's tables.
        double alpha_max, tg;
    } const cases[] = {
        {"gb50011:intensity=8,site=II,group=1,level=frequent", 0.16, 0.35},
        {"gb50011:intensity=7.5,site=IV,group=3,level=rare", 0.72, 0.95},
        {"GB50011: Intensity = 8.50 , site=i0, group=2, level=Rare", 1.20, 0.30},
        {"gb50011:intensity=6,site=I1,group=1,level=rare", 0.28, 0.30},
        {"gb50011:site=III,group=2,level=frequent,amax=0.2", 0.2, 0.55},
        {"gb50011:intensity=9,site=I1,group=1,level=frequent,amax=0.3", 0.3, 0.25},
    };
    // The rows show that code, keys and values are read regardless of letter case and surrounding
    // spaces, that 8.50 counts as intensity 8.5, and that amax replaces the tabulated alpha_max,
    // even when an intensity is also given.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto gb = spectrum_of<Gb50011Spectrum>(parse_target_spec(c.text));
        EXPECT_EQ(gb.alpha_max, c.alpha_max);
        // Only tg is given a tolerance; alpha_max must match the expected double exactly.
        EXPECT_NEAR(gb.tg, c.tg, 1e-15);
    }
    // The intensity and level are kept for Table 5.1.2-2's peak acceleration; amax alone
    // leaves the intensity unknown.
    auto gb = spectrum_of<Gb50011Spectrum>(
        parse_target_spec("gb50011:intensity=7.5,site=II,group=1,level=fortification"));
    // Intensity 7.5 is stored as GbIntensity::I7_15g, the value checked two lines below.
    EXPECT_EQ(gb.alpha_max, 0.34);
    EXPECT_EQ(gb.tg, 0.35);
    EXPECT_EQ(gb.intensity, GbIntensity::I7_15g);
    EXPECT_EQ(gb.level, GbLevel::Fortification);
    gb = spectrum_of<Gb50011Spectrum>(
        parse_target_spec("gb50011:site=II,group=1,level=rare,amax=0.5"));
    // With only amax, the optional intensity stays empty while the level is still recorded.
    EXPECT_FALSE(gb.intensity);
    EXPECT_EQ(gb.level, GbLevel::Rare);
}

TEST(TargetSpec, Asce7Ec8AndFile) {
    const auto asce = spectrum_of<Asce7Spectrum>(parse_target_spec("asce7:sds=1.0,sd1=0.6,tl=8"));
    EXPECT_EQ(asce.sds, 1.0);
    EXPECT_EQ(asce.sd1, 0.6);
    EXPECT_EQ(asce.tl, 8.0);
    // The ground letter is stored in upper case ('e' becomes 'E') and ag accepts exponent
    // notation, 2.5e-1 being 0.25.
    const auto ec8 = spectrum_of<Ec8Spectrum>(parse_target_spec("ec8:type=2,ground=e,ag=2.5e-1"));
    EXPECT_EQ(ec8.type, 2);
    EXPECT_EQ(ec8.ground, 'E');
    EXPECT_EQ(ec8.ag, 0.25);
    // A leading '+' is accepted on the integer type and on a number that starts with a dot.
    const auto signed_ = spectrum_of<Ec8Spectrum>(parse_target_spec("ec8:type=+1,ground=B,ag=+.25"));
    EXPECT_EQ(signed_.type, 1);
    EXPECT_EQ(signed_.ag, 0.25);
    // Everything after '@' is the path as written, inner space included.
    EXPECT_EQ(std::get<TargetFile>(parse_target_spec("@targets/site 3.txt")).path,
              "targets/site 3.txt");
}

TEST(TargetSpec, EveryMistakeNamesTheKeyAndWhatIsAccepted) {
    // Common message tails, appended to many expected messages below; a change to one of them
    // changes every case that uses it.
    const std::string codes =
        "accepted: gb50011, asce7, ec8, or @FILE for a file of period and Sa in g";
    const std::string intensities = "accepted values: 6, 7, 7.5, 8, 8.5, 9 (or give amax=)";
    const std::string gb_keys = "accepted keys: intensity, site, group, level, amax";
    struct Case {
        const char* text;
        // A std::string, because most messages are built by concatenation with the tails above.
        std::string message;
    } const cases[] = {
        {"", "no target given; " + codes},
        {"  ", "no target given; " + codes},
        {"@", "@ names no file; write @FILE for a file of period and Sa in g"},
        {"nz1170:z=0.4", "unknown code 'nz1170'; " + codes},
        {"ec8-1:type=1", "unknown code 'ec8-1'; " + codes},
        // gb50011: every key missing, unknown, repeated, empty or outside the tables
        {"gb50011", "gb50011: key 'intensity' is missing; " + intensities},
        {"gb50011:site=II,group=1,level=frequent",
         "gb50011: key 'intensity' is missing; " + intensities},
        {"gb50011:intensity=8,group=1,level=frequent",
         "gb50011: key 'site' is missing; accepted values: I0, I1, II, III, IV"},
        {"gb50011:intensity=8,site=II,level=frequent",
         "gb50011: key 'group' is missing; accepted values: 1, 2, 3"},
        {"gb50011:intensity=8,site=II,group=1",
         "gb50011: key 'level' is missing; accepted values: frequent, rare, fortification"},
        {"gb50011:intensity=10,site=II,group=1,level=frequent",
         "gb50011: intensity=10 is not accepted; " + intensities},
        {"gb50011:intensity=7.6,site=II,group=1,level=frequent",
         "gb50011: intensity=7.6 is not accepted; " + intensities},
        {"gb50011:intensity=VIII,site=II,group=1,level=frequent",
         "gb50011: intensity: 'VIII' is not a number; " + intensities},
        {"gb50011:intensity=8,site=V,group=1,level=frequent",
         "gb50011: site=V is not accepted; accepted values: I0, I1, II, III, IV"},
        {"gb50011:intensity=8,site=I,group=1,level=frequent",
         "gb50011: site=I is not accepted; accepted values: I0, I1, II, III, IV"},
        {"gb50011:intensity=8,site=II,group=4,level=frequent",
         "gb50011: group=4 is not accepted; accepted values: 1, 2, 3"},
        {"gb50011:intensity=8,site=II,group=1.5,level=frequent",
         "gb50011: group=1.5 is not accepted; accepted values: 1, 2, 3"},
        {"gb50011:intensity=8,site=II,group=1,level=design",
         "gb50011: level=design is not accepted; accepted values: frequent, rare, fortification"},
        {"gb50011:site=II,group=1,level=rare,amax=0",
         "gb50011: amax=0 is not accepted; accepted values: a number > 0"},
        {"gb50011:site=II,group=1,level=rare,amax=-0.5",
         "gb50011: amax=-0.5 is not accepted; accepted values: a number > 0"},
        {"gb50011:site=II,group=1,level=rare,amax=0,9", "gb50011: unknown key '9'; " + gb_keys},
        {"gb50011:intensity=11,site=II,group=1,level=rare,amax=0.9",
         "gb50011: intensity=11 is not accepted; " + intensities},
        {"gb50011:intensity=8,site=II,group=1,level=frequent,damping=0.05",
         "gb50011: unknown key 'damping'; " + gb_keys},
        {"gb50011:intensity=8,site=II,Intensity=7", "gb50011: key 'intensity' is given twice"},
        {"gb50011:intensity=8,,site=II", "gb50011: an empty parameter between commas; " + gb_keys},
        {"gb50011:intensity=8,site=II,", "gb50011: an empty parameter between commas; " + gb_keys},
        {"gb50011:intensity=,site=II", "gb50011: key 'intensity' has no value; " + intensities},
        {"gb50011:intensity,site=II", "gb50011: key 'intensity' has no value; " + intensities},
        // asce7
        {"asce7:sd1=0.6,tl=8", "asce7: key 'sds' is missing; accepted values: a number > 0"},
        {"asce7:sds=1,tl=8", "asce7: key 'sd1' is missing; accepted values: a number > 0"},
        {"asce7:sds=1,sd1=0.6", "asce7: key 'tl' is missing; accepted values: a number > 0"},
        {"asce7:sds=0,sd1=0.6,tl=8", "asce7: sds=0 is not accepted; accepted values: a number > 0"},
        {"asce7:sds=1g,sd1=0.6,tl=8",
         "asce7: sds: '1g' is not a number; accepted values: a number > 0"},
        {"asce7:sds=inf,sd1=0.6,tl=8",
         "asce7: sds: 'inf' is not a number; accepted values: a number > 0"},
        {"asce7:sds=1e999,sd1=0.6,tl=8",
         "asce7: sds: '1e999' lies outside the double range; accepted values: a number > 0"},
        {"ec8:type=1,ground=B,ag=0x1p-2",
         "ec8: ag: '0x1p-2' is not a number; accepted values: a number > 0"},
        {"ec8:type=1.,ground=B,ag=1e", "ec8: ag: '1e' is not a number; accepted values: a number > 0"},
        {"asce7:sds=1,sd1=-0.6,tl=8",
         "asce7: sd1=-0.6 is not accepted; accepted values: a number > 0"},
        {"asce7:sds=1,sd1=0.6,tl=0.5",
         "asce7: tl=0.5 is below TS = sd1/sds = 0.6 s; accepted values: a number ≥ TS"},
        {"asce7:sds=1,sd1=0.6,tl=8,s1=0.4", "asce7: unknown key 's1'; accepted keys: sds, sd1, tl"},
        // ec8
        {"ec8:ground=B,ag=0.25", "ec8: key 'type' is missing; accepted values: 1, 2"},
        {"ec8:type=1,ag=0.25", "ec8: key 'ground' is missing; accepted values: A, B, C, D, E"},
        {"ec8:type=1,ground=B", "ec8: key 'ag' is missing; accepted values: a number > 0"},
        {"ec8:type=3,ground=B,ag=0.25", "ec8: type=3 is not accepted; accepted values: 1, 2"},
        {"ec8:type=1,ground=S1,ag=0.25",
         "ec8: ground=S1 is not accepted; accepted values: A, B, C, D, E"},
        {"ec8:type=1,ground=B,ag=-0.25",
         "ec8: ag=-0.25 is not accepted; accepted values: a number > 0"},
        {"ec8:type=1,ground=B,ag=0.25,q=1.5",
         "ec8: unknown key 'q'; accepted keys: type, ground, ag"},
    };
    // Notable rows: "amax=0,9" splits at the comma first, so '9' becomes an unknown key. Intensity
    // 11 is rejected even beside amax. "Intensity" repeats "intensity" regardless of case. "inf"
    // and hexadecimal floats are refused as not numbers. An overflowing 1e999 gets its own
    // message. tl=0.5 fails because TS = 0.6/1 = 0.6 s.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The lambda only parses; an input that threw nothing would yield a message that matches
        // no expected text.
        EXPECT_EQ(thrown_message([&] { parse_target_spec(c.text); }), c.message);
    }
}

TEST(ScaleRule, RangeOrOnePeriod) {
    const auto range = std::get<PeriodRange>(parse_scale_rule("0.2:3"));
    EXPECT_EQ(range.ta, 0.2);
    EXPECT_EQ(range.tb, 3.0);
    // Ta equal to Tb is a valid one-period range, since the rule is 0 < Ta ≤ Tb.
    EXPECT_EQ(std::get<PeriodRange>(parse_scale_rule("1:1")).tb, 1.0);
    EXPECT_EQ(std::get<MatchAt>(parse_scale_rule("@1.25")).t1, 1.25);
    // Limits take the same colon form but have their own parser and error messages.
    const ScaleLimits limits = parse_scale_limits("0.5:2");
    EXPECT_EQ(limits.low, 0.5);
    EXPECT_EQ(limits.high, 2.0);
    struct Case {
        const char* text;
        const char* message;
    } const cases[] = {
        {"0.2-3",
         "'0.2-3' is neither Ta:Tb (least squares over the range, in s) nor @T1 (match at T1)"},
        {"0.2:",
         "'0.2:' is neither Ta:Tb (least squares over the range, in s) nor @T1 (match at T1)"},
        {"3:0.2", "'3:0.2' is not a range 0 < Ta ≤ Tb"},
        {"0:3", "'0:3' is not a range 0 < Ta ≤ Tb"},
        {"@0", "'@0' is not @T1 with a period T1 > 0 in s"},
        {"@", "'@' is not @T1 with a period T1 > 0 in s"},
        {"@x", "'@x': 'x' is not a number"},
        {"@inf", "'@inf': 'inf' is not a number"},
        {"0.2:3s", "'0.2:3s': '3s' is not a number"},
        {"0.2:1e999", "'0.2:1e999': '1e999' lies outside the double range"},
    };
    // Rows cover a wrong separator, a missing bound, a reversed or zero range, a zero or missing
    // T1, and values that are not numbers or overflow.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(thrown_message([&] { parse_scale_rule(c.text); }), c.message);
    }
    // A reversed pair and a single number get the same range message from the limits parser.
    EXPECT_EQ(thrown_message([] { parse_scale_limits("4:0.25"); }),
              "'4:0.25' is not low:high with 0 < low ≤ high");
    EXPECT_EQ(thrown_message([] { parse_scale_limits("0.25"); }),
              "'0.25' is not low:high with 0 < low ≤ high");
    // "nan" is refused as not a number, like "inf" in the rule parser.
    EXPECT_EQ(thrown_message([] { parse_scale_limits("0.5:nan"); }), "'0.5:nan': 'nan' is not a number");
    // Spaces around the numbers and the colon, a leading '+', and a trailing dot ("3.") are
    // accepted.
    EXPECT_EQ(std::get<PeriodRange>(parse_scale_rule(" +0.2 : 3. ")).ta, 0.2);
    // A space between '@' and the period is skipped, and ".5" reads as 0.5.
    EXPECT_EQ(std::get<MatchAt>(parse_scale_rule("@ .5")).t1, 0.5);
}

}  // namespace
}  // namespace vannoque
