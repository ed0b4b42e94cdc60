// The codes' checks of a scaled suite, each at its thresholds, on suites built by hand.
#include <gtest/gtest.h>

#include "code_checks.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;
using V = std::vector<double>;

// The grid, with the ground's T = 0, and a flat target of 1 g (0.4 g at T = 0).
const V kPeriods = {0, 0.1, 0.2, 0.5, 1, 2};
// Index i is the target at kPeriods[i]; every built suite shares both vectors, so each spectrum
// must have the same six rows.
const V kTarget = {0.4, 1, 1, 1, 1, 1};

// A spectrum flat at `level`, `dip` at the period `at` (none when at is 0), PGA 0.4 g.
V spectrum(double level, double at = 0, double dip = 0) {
    // Row 0 is the T = 0 ordinate and stays at 0.4 g. For example, spectrum(1, 0.5, 0.75) gives
    // {0.4, 1, 1, 0.75, 1, 1}.
    V s = {0.4, level, level, level, level, level};
    // Starting at 1 keeps the T = 0 row from ever taking the dip, which is why at = 0 means no
    // dip.
    for (std::size_t i = 1; i < kPeriods.size(); ++i)
        if (kPeriods[i] == at) s[i] = dip;
    return s;
}

// A single component: psa2 and rotd100 stay empty, which the ASCE check counts as no pair.
MemberSpectra record(const V& psa, double pga = 0.4) {
    MemberSpectra m;
    m.psa1 = psa;
    m.pga1 = pga;
    return m;
}

// Both peaks are set to 0.4 g. rotd100 may be passed empty to stand for a RotD100 that was not
// computed.
MemberSpectra pair(const V& psa1, const V& psa2, const V& rotd100) {
    MemberSpectra m;
    m.psa1 = psa1;
    m.psa2 = psa2;
    m.rotd100 = rotd100;
    m.pga1 = m.pga2 = 0.4;
    return m;
}

// The members n times over, each with the factors f1, f2.
struct Built {
    // Index-aligned with fits: member i is scaled by fits[i].
    std::vector<MemberSpectra> members;
    std::vector<MemberFit> fits;
    // The two trailing fields are left empty; tests that need record names or artificial flags set
    // them on the returned copy.
    CheckedSuite suite() const { return {kPeriods, kTarget, members, fits, {}, {}}; }
};
Built times(std::size_t n, const MemberSpectra& m, double f1 = 1, double f2 = 1) {
    Built b;
    for (std::size_t i = 0; i < n; ++i) {
        b.members.push_back(m);
        // The first two fields are the factors for each component; a test sets the second as
        // factor2.
        b.fits.push_back({f1, f2, std::nullopt, 0});
    }
    return b;
}

const CheckItem& item(const CodeCheck& c, std::size_t i) {
    // at() throws on a missing item, so a check that returns too few items fails the test instead
    // of reading past the end.
    return c.items.at(i);
}

TEST(Ec8Check, RecordCountAtThree) {
    // T1 = 0.5 s and ag·S = 0.4 g. Two identical records fail on count alone, since the spectra
    // match the target.
    const CodeCheck two = ec8_check(times(2, record(spectrum(1))).suite(), 0.5, 0.4);
    EXPECT_EQ(two.verdict, Verdict::Fail);
    EXPECT_EQ(two.reason, "2 records; at least 3 are needed");
    EXPECT_EQ(item(two, 0).clause, "EN 1998-1 §3.2.3.1.2(4)a");
    const CodeCheck three = ec8_check(times(3, record(spectrum(1))).suite(), 0.5, 0.4);
    EXPECT_EQ(three.verdict, Verdict::Pass);
    EXPECT_EQ(item(three, 0).reason, "3 records (at least 3)");
}

TEST(Ec8Check, NinetyPercentBetween0Point2And2TimesT1) {
    // T1 = 0.5 s: 0.1–1 s. Records at 0.4505 g scaled by 2: 0.901 at 0.5 s (exact: a power of 2).
    struct Case {
        double dip_at, dip;
        Verdict verdict;
        const char* reason;
    } const cases[] = {
        {0.5, 0.899, Verdict::Fail, "mean is 0.899 × target at 0.5 s, below 0.9 over 0.1–1 s"},
        {0.5, 0.901, Verdict::Pass, "mean ≥ 0.901 × target over 0.1–1 s (least at 0.5 s)"},
        {2, 0.5, Verdict::Pass, "mean ≥ 1 × target over 0.1–1 s (least at 0.1 s)"},  // outside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        V psa = spectrum(1, c.dip_at, c.dip);
        // Halving here and scaling by 2 through the factors is exact in binary, so the dip comes
        // back bit for bit and the ratio can be compared with EXPECT_EQ.
        for (double& v : psa) v /= 2;
        // A peak of 0.2 g scaled by 2 meets ag·S = 0.4 g, so only the spectral item decides the
        // verdict.
        const CodeCheck check = ec8_check(times(3, record(psa, 0.2), 2, 2).suite(), 0.5, 0.4);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(item(check, 2).reason, c.reason);
        ASSERT_TRUE(check.worst);
        // A dip at 2 s lies outside 0.1–1 s, so the least ratio there is 1, reported at the first
        // period of the range.
        EXPECT_EQ(check.worst->ratio, c.dip_at == 0.5 ? c.dip : 1.0);
    }
}

TEST(Ec8Check, BothComponentsOfAPairCountInTheMean) {
    // Components 1 and 0.798 g: a mean of 0.899 × target; 1 and 0.802 g: 0.901.
    for (const auto& [second, verdict] :
         {std::pair{0.798, Verdict::Fail}, std::pair{0.802, Verdict::Pass}}) {
        SCOPED_TRACE(second);
        // No RotD100 is given; EC8 averages the two components, so (1 + 0.798)/2 = 0.899 fails and
        // (1 + 0.802)/2 = 0.901 passes.
        const CodeCheck check =
            ec8_check(times(3, pair(spectrum(1), spectrum(second), {})).suite(), 0.5, 0.4);
        EXPECT_EQ(check.verdict, verdict) << check.reason;
        // A tolerance rather than equality, because (1 + second)/2 need not round to the same
        // double as the check's mean.
        EXPECT_NEAR(check.worst->ratio, (1 + second) / 2, 1e-15);
    }
}

TEST(Ec8Check, MeanZeroPeriodAccelerationAgainstAgS) {
    // Peaks 0.3996 and 0.4004 g against ag·S = 0.4 g.
    const CodeCheck low = ec8_check(times(3, record(spectrum(1), 0.3996)).suite(), 0.5, 0.4);
    EXPECT_EQ(low.verdict, Verdict::Fail);
    // 0.3996/0.4 = 0.999, printed to three decimals.
    EXPECT_EQ(low.reason, "mean PGA 0.3996 g below ag·S = 0.4 g (0.999 ×)");
    const CodeCheck high = ec8_check(times(3, record(spectrum(1), 0.4004)).suite(), 0.5, 0.4);
    EXPECT_EQ(high.verdict, Verdict::Pass);
    EXPECT_EQ(item(high, 1).reason, "mean PGA 0.4004 g ≥ ag·S = 0.4 g (1.001 ×)");
    // No peak given: the grid's T = 0 row (0.4 g) stands for it.
    MemberSpectra m = record(spectrum(1));
    // pga1 is optional; once it is reset, the check falls back to the T = 0 row of the spectrum.
    m.pga1.reset();
    EXPECT_EQ(ec8_check(times(3, m).suite(), 0.5, 0.4).verdict, Verdict::Pass);
}

TEST(Ec8Check, ARangeBeyondTheGridIsNotChecked) {
    // T1 = 1.5 s asks for 0.3–3 s, past the grid's 2 s, so the verdict is NotChecked rather than
    // Fail. The grid is reported from 0.1 s, without the T = 0 row.
    const CodeCheck check = ec8_check(times(3, record(spectrum(1))).suite(), 1.5, 0.4);
    EXPECT_EQ(check.verdict, Verdict::NotChecked);
    EXPECT_EQ(check.reason, "not checked: the period grid 0.1–2 s does not cover 0.3–3 s");
    EXPECT_EQ(thrown_message([] { ec8_check(times(3, record(spectrum(1))).suite(), 0, 0.4); }),
              "EN 1998-1 §3.2.3.1.2(4) needs the fundamental period T1 above 0; it is 0 s");
}

TEST(Ec8Check, MinimumCommonMultiplier) {
    // A dip to 0.75 at 0.5 s: c = 0.9/0.75 = 1.2, which the peaks (0.5 g, ag·S 0.4 g) allow.
    Built b = times(3, record(spectrum(1, 0.5, 0.75), 0.5));
    // The multiplier is the largest factor either bound needs: here 0.9/0.75 = 1.2 from the
    // spectrum, while the peaks (0.5 g ≥ 0.4 g) need none.
    double c = ec8_minimum_multiplier(b.suite(), 0.5, 0.4);
    EXPECT_NEAR(c, 1.2, 1e-14);
    // Applying the same c to every fit must make the suite pass; this shows the returned value is
    // sufficient.
    for (MemberFit& f : b.fits) f = scaled_by(f, c);
    EXPECT_EQ(ec8_check(b.suite(), 0.5, 0.4).verdict, Verdict::Pass);
    // Peaks of 0.3 g against 0.4 g: c = 4/3 although the spectrum needs none.
    b = times(3, record(spectrum(1), 0.3));
    c = ec8_minimum_multiplier(b.suite(), 0.5, 0.4);
    EXPECT_NEAR(c, 4.0 / 3, 1e-14);
    // Well above: brought down to the bound, 0.9/1.5.
    b = times(3, record(spectrum(1.5), 1.0));
    // The result can fall below 1: 0.9/1.5 = 0.6 keeps the peaks at 0.6 g, still above 0.4 g, so
    // the spectral bound governs.
    EXPECT_NEAR(ec8_minimum_multiplier(b.suite(), 0.5, 0.4), 0.6, 1e-14);
}

TEST(Asce7Check, ElevenPairs) {
    // Components at 0.7 and 0.6 would fail a 0.9 bound on their own. The pass relies on the mean
    // being taken from RotD100, which sits at 1.
    const MemberSpectra p = pair(spectrum(0.7), spectrum(0.6), spectrum(1));
    const V periods = {0.5};
    const CodeCheck ten = asce7_check(times(10, p).suite(), periods, false);
    EXPECT_EQ(ten.verdict, Verdict::Fail);
    EXPECT_EQ(ten.reason, "10 pairs; at least 11 are needed");
    EXPECT_EQ(item(ten, 0).clause, "ASCE 7-16 §16.2.2");
    const CodeCheck eleven = asce7_check(times(11, p).suite(), periods, false);
    EXPECT_EQ(eleven.verdict, Verdict::Pass);
    // A single record is no pair: it does not count.
    Built b = times(10, p);
    // The extra member has empty psa2 and rotd100 and a default fit; it is reported in the reason
    // but not counted toward the 11 pairs.
    b.members.push_back(record(spectrum(1)));
    b.fits.push_back({});
    const CodeCheck mixed = asce7_check(b.suite(), periods, false);
    EXPECT_EQ(mixed.verdict, Verdict::Fail);
    EXPECT_EQ(mixed.reason, "10 pairs; at least 11 are needed; 1 single record is no pair and not "
                            "counted");
}

TEST(Asce7Check, MeanRotD100AgainstNinetyAndMatchedAgainstOneHundredTenPercent) {
    // Structure periods 0.5 and 1 s: 0.1–2 s; the RotD100 dips at 2 s.
    const V periods = {1, 0.5};
    struct Case {
        double dip;
        bool matched;
        Verdict verdict;
    } const cases[] = {
        {0.899, false, Verdict::Fail}, {0.901, false, Verdict::Pass},
        {1.099, true, Verdict::Fail},  {1.101, true, Verdict::Pass},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dip);
        // RotD100 is 1.2 × target everywhere except the dip at 2 s, so the dip is always the worst
        // ratio. The matched flag raises the bound from 0.9 to 1.1 and changes the clause.
        V rotd = spectrum(1.2, 2, c.dip);
        const CodeCheck check =
            asce7_check(times(11, pair(spectrum(1), spectrum(1), rotd)).suite(), periods, c.matched);
        EXPECT_EQ(check.verdict, c.verdict);
        ASSERT_TRUE(check.worst);
        EXPECT_EQ(check.worst->period, 2);
        EXPECT_EQ(check.worst->ratio, c.dip);
        EXPECT_EQ(item(check, 2).clause, c.matched ? "ASCE 7-16 §16.2.3.2" : "ASCE 7-16 §16.2.3.1");
    }
    // With T = 0.5 s alone the range is 0.1–1 s: the dip at 2 s does not count.
    const V one = {0.5};
    // Only 0.5 s gives 0.1–1 s; a dip as deep as 0.5 at 2 s still passes.
    EXPECT_EQ(asce7_check(times(11, pair(spectrum(1), spectrum(1), spectrum(1.2, 2, 0.5))).suite(),
                          one, false)
                  .verdict,
              Verdict::Pass);
}

TEST(Asce7Check, APairTakesOneFactor) {
    Built b = times(11, pair(spectrum(1), spectrum(1), spectrum(1)));
    // Member index 3 is reported as "member 4". Because of the conflicting factors, the mean item
    // (item 2) is left NotChecked.
    b.fits[3].factor2 = 1.1;
    const CodeCheck check = asce7_check(b.suite(), V{0.5}, false);
    EXPECT_EQ(check.verdict, Verdict::Fail);
    EXPECT_EQ(check.reason, "member 4 has the factors 1 and 1.1; both components of a pair take one "
                            "factor");
    EXPECT_EQ(item(check, 2).verdict, Verdict::NotChecked);
    // Without RotD100 the mean is not checked.
    const CodeCheck none = asce7_check(times(11, pair(spectrum(1), spectrum(1), {})).suite(),
                                       V{0.5}, false);
    EXPECT_EQ(none.verdict, Verdict::NotChecked);
    EXPECT_EQ(none.reason, "not checked: the RotD100 spectrum of member 1 was not computed");
}

TEST(Asce7Check, MinimumCommonMultiplier) {
    Built b = times(11, pair(spectrum(1), spectrum(1), spectrum(1, 0.5, 0.75)));
    const double c = asce7_minimum_multiplier(b.suite(), V{0.5}, false);
    EXPECT_NEAR(c, 1.2, 1e-14);
    for (MemberFit& f : b.fits) f = scaled_by(f, c);
    EXPECT_EQ(asce7_check(b.suite(), V{0.5}, false).verdict, Verdict::Pass);
    b = times(11, pair(spectrum(1), spectrum(1), spectrum(1, 0.5, 0.75)));
    // Matched records need 1.1 × target, so the same 0.75 dip needs 1.1/0.75 instead of 0.9/0.75.
    EXPECT_NEAR(asce7_minimum_multiplier(b.suite(), V{0.5}, true), 1.1 / 0.75, 1e-14);
}

TEST(Gb50011Check, WithinTwentyPercentAtTheMainPeriods) {
    // The first main period is T1; the ±20 % band is tested 0.001 inside and outside each edge.
    const V main = {0.5, 0.2};
    struct Case {
        double at_t1;
        Verdict verdict;
        const char* reason;
    } const cases[] = {
        {0.799, Verdict::Fail, "mean 0.799 × α at T = 0.5 s, outside ±20 %"},
        {0.801, Verdict::Pass, "mean within ±20 % of α at T = 0.5, 0.2 s (furthest 0.801 × at 0.5 s)"},
        {1.199, Verdict::Pass, "mean within ±20 % of α at T = 0.5, 0.2 s (furthest 1.199 × at 0.5 s)"},
        {1.201, Verdict::Fail, "mean 1.201 × α at T = 0.5 s, outside ±20 %"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at_t1);
        const CodeCheck check = gb50011_check(times(7, record(spectrum(1, 0.5, c.at_t1))).suite(), main);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(item(check, 2).reason, c.reason);
        EXPECT_EQ(check.worst->period, 0.5);
        EXPECT_EQ(check.worst->ratio, c.at_t1);
        // The base shears are the model's: neither passed nor failed, each record's ratio at T1
        // given as a guide.
        EXPECT_EQ(item(check, 3).verdict, Verdict::LeftToModel);
        // One ratio per record at T1 = 0.5 s, where every record sits at the dip value.
        EXPECT_EQ(check.ratios_at_t1, V(7, c.at_t1));
    }
}

TEST(Gb50011Check, RealRecordsAndTheirCount) {
    const V main = {0.5};
    struct Case {
        std::size_t n, artificial;
        Verdict verdict;
        const char* share, *count;
    } const cases[] = {
        {7, 3, Verdict::Fail, "4 of 7 records real; at least 2/3 must be real records",
         "7 records: the mean of the results may be taken"},
        {7, 2, Verdict::Pass, "5 of 7 records real (at least 2/3)",
         "7 records: the mean of the results may be taken"},
        {6, 2, Verdict::Pass, "4 of 6 records real (at least 2/3)",
         "6 records: take the envelope of the results (7 or more for their mean)"},
        {3, 0, Verdict::Pass, "3 of 3 records real (at least 2/3)",
         "3 records: take the envelope of the results (7 or more for their mean)"},
        {2, 0, Verdict::Fail, "2 of 2 records real (at least 2/3)", "2 records; at least 3 are needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.share);
        const Built b = times(c.n, record(spectrum(1)));
        CheckedSuite s = b.suite();
        s.artificial.assign(c.n, false);
        // The first c.artificial members are flagged. The share must reach 2/3: 4/7 fails, 5/7
        // passes, and 4/6 passes at exactly 2/3.
        for (std::size_t i = 0; i < c.artificial; ++i) s.artificial[i] = true;
        const CodeCheck check = gb50011_check(s, main);
        EXPECT_EQ(check.verdict, c.verdict);
        EXPECT_EQ(item(check, 0).reason, c.share);
        EXPECT_EQ(item(check, 1).reason, c.count);
    }
}

TEST(Gb50011Check, EachRecordsRatioAtT1AndTheMultiplier) {
    // Records at 0.5, 1.5 and 1 × α at T1 = 0.5 s, and a pair whose first component is at 1 ×
    // (its second, far lower, does not count).
    Built b = times(3, record(spectrum(1, 0.5, 0.5)));
    b.members[1] = record(spectrum(1, 0.5, 1.5));
    b.members[2] = record(spectrum(1, 0.5, 1.0));
    // Only the first component of a pair counts toward its ratio at T1, so the 0.1 second
    // component does not lower it.
    b.members.push_back(pair(spectrum(1, 0.5, 1.0), spectrum(0.1), {}));
    // Keeps fits aligned with members; the default fit is enough for this check.
    b.fits.push_back({});
    CheckedSuite s = b.suite();
    // Names let the guide name the lowest record ("a") next to its ratio.
    s.names = {"a", "b", "c", "d"};
    const CodeCheck check = gb50011_check(s, V{0.5});
    EXPECT_EQ(check.ratios_at_t1, (V{0.5, 1.5, 1.0, 1.0}));
    EXPECT_EQ(item(check, 3).reason,
              "each record's base shear ≥ 65 % and their mean ≥ 80 % of the response-spectrum "
              "method's: left to the structural model; each record's Sa(T1)/α(T1) is a guide "
              "(lowest 0.5, a)");
    // Mean 0.5 × α at 0.5 s and 1 × at 0.2 s: c = 0.8/0.5 = 1.6, which takes 0.2 s to 1.6 ×,
    // beyond 1.2: no common multiplier meets the check, and the check says so.
    b = times(3, record(spectrum(1, 0.5, 0.5)));
    // 0.8/0.5 = 1.6 lifts T1 into the band but takes the 0.2 s mean from 1 to 1.6, past 1.2, so
    // the check still fails and names 0.2 s as the worst period.
    const double c = gb50011_minimum_multiplier(b.suite(), V{0.5, 0.2});
    EXPECT_NEAR(c, 1.6, 1e-14);
    for (MemberFit& f : b.fits) f = scaled_by(f, c);
    const CodeCheck after = gb50011_check(b.suite(), V{0.5, 0.2});
    EXPECT_EQ(after.verdict, Verdict::Fail);
    EXPECT_EQ(after.worst->period, 0.2);
}

TEST(CheckSuite, DispatchesByCode) {
    // Eleven pairs with RotD100 are valid input for all three codes, so only the dispatch differs
    // between the calls.
    const Built b = times(11, pair(spectrum(1), spectrum(1), spectrum(1)));
    // The option fields are the code, the structure's periods, the matched flag and ag·S; only EC8
    // uses the last one here.
    EXPECT_EQ(check_suite(b.suite(), {CheckCode::Ec8, {0.5}, false, 0.4}).code,
              "EN 1998-1 §3.2.3.1.2(4)");
    EXPECT_EQ(check_suite(b.suite(), {CheckCode::Asce7, {0.5}, false, 0}).code, "ASCE 7-16 §16.2");
    EXPECT_EQ(check_suite(b.suite(), {CheckCode::Gb50011, {0.5}, false, 0}).code,
              "GB 50011-2010 §5.1.2");
    EXPECT_EQ(thrown_message([&] {
                  check_suite(b.suite(), {CheckCode::Ec8, {0.5, 1}, false, 0.4});
              }),
              "EN 1998-1 §3.2.3.1.2(4) takes one period, T1");
    EXPECT_EQ(thrown_message([&] { check_suite(b.suite(), {CheckCode::Asce7, {}, false, 0}); }),
              "the check needs the structure's periods (ASCE 7-16 §16.2.1.1)");
    EXPECT_EQ(verdict_name(Verdict::LeftToModel), "left to the model");
}

}  // namespace
}  // namespace vannoque
