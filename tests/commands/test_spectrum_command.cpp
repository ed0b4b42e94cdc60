/*
 * Runs the spectrum command on a fake form over a fixed decaying-sine record and checks the sweep
 * it stores in the workspace: the period grid and its count, both spectra, the read-outs and the
 * two charts. The fixture types the three period fields and can keep a copy of a finished sweep. A
 * refused or faulting run is then compared against that copy member by member. The period and
 * spectrum arrays are read from index 1; index 0 holds 0 in the grid.
 */
#include <cmath>
#include <map>

#include "fake_form.h"

namespace vannoque::testing {
namespace {

class SpectrumCommand : public FormTest {
  protected:
    // The refusal test calls this again for each case, so every case starts from a fresh form with
    // this 2001-sample record: enough for runs of 200 or 400 steps, not for 5000.
    void SetUp() override {
        FormTest::SetUp();
        std::vector<double> record(2001);
        for (int i = 0; i <= 2000; ++i)
            record[i] = 1000 * std::sin(i * 0.05) * std::exp(-i * 0.001);
        setRecord(record);
    }
    // Edit2, Edit6 and Edit12 are T start, T end and dT, as the refusal messages below name them.
    void periods(const char* start, const char* end, const char* step) {
        type("Edit2", start);
        type("Edit6", end);
        type("Edit12", step);
    }
    // A finished sweep to compare against: two periods 1 and 2.
    void earlierSweep() {
        periods("1", "2", "1");
        ASSERT_EQ(run(spectrum_command), "");
        // The whole workspace is copied, so later runs cannot change what expectSpectrumUnchanged
        // compares against.
        earlier = ws;
    }
    // Meaningful only after earlierSweep has run; it compares the count, the grid and both spectra
    // with that copy.
    void expectSpectrumUnchanged() {
        EXPECT_EQ(ws.spec_count, earlier.spec_count);
        EXPECT_EQ(ws.spec_period, earlier.spec_period);
        EXPECT_EQ(ws.spec_alpha, earlier.spec_alpha);
        EXPECT_EQ(ws.spec_kdisp, earlier.spec_kdisp);
    }
    Workspace earlier;
};

TEST_F(SpectrumCommand, DefaultsSweep120PeriodsEndingOnSix) {
    type("Edit5", "200");
    EXPECT_EQ(run(spectrum_command), "");
    EXPECT_EQ(page(), 1);
    // From the defaults, 0.05 to 6 by 0.05: (6 − 0.05) / 0.05 = 119 steps, so 120 periods from
    // index 1 after the 0 at index 0, 121 entries in all.
    EXPECT_EQ(ws.spec_count, 119);
    ASSERT_EQ(ws.spec_period.size(), 121u);
    EXPECT_EQ(ws.spec_period[0], 0.0);
    EXPECT_EQ(ws.spec_period[1], 0.05);
    EXPECT_EQ(ws.spec_period[120], 6.0);
    EXPECT_FALSE(blank("Image4"));
    EXPECT_FALSE(blank("Image5"));
    expect_scientific(text("Edit13"), 4, peak_of(ws.spec_alpha));
    expect_scientific(text("Edit14"), 4, peak_of(ws.spec_kdisp));
    // 201 is the 200 steps typed in Edit5 plus the starting point.
    EXPECT_EQ(ws.th_data[21].size(), 201u);  // the last period's run stays in the table
    EXPECT_TRUE(text("Edit10").isEmpty());   // the oscillator read-outs are not touched
}

TEST_F(SpectrumCommand, HalfwayCountsRoundToEven) {
    type("Edit5", "100");
    // (3.5 − 1) / 1 = 2.5 rounds down to the even 2, giving periods 1 to 3; below, (4.5 − 1) / 1 =
    // 3.5 rounds up to 4, so the sweep runs past T end to 5.
    periods("1", "3.5", "1");
    ASSERT_EQ(run(spectrum_command), "");
    EXPECT_EQ(ws.spec_period, (std::vector<double>{0, 1, 2, 3}));
    periods("1", "4.5", "1");
    ASSERT_EQ(run(spectrum_command), "");
    EXPECT_EQ(ws.spec_period, (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

// The two methods report different accelerations: pseudo-acceleration K·x/(m·g) from the
// Simpson method, absolute acceleration from the exact one.
TEST_F(SpectrumCommand, MethodsDifferInTheirAcceleration) {
    type("Edit5", "400");
    periods("0.5", "1", "0.5");
    ASSERT_EQ(run(spectrum_command), "");
    const auto duhamel = ws.spec_alpha;
    // Index 1 is the exact method; at both periods, 0.5 and 1, its acceleration stays within 20 %
    // of the Simpson one.
    selectMethod(1);
    ASSERT_EQ(run(spectrum_command), "");
    EXPECT_NE(ws.spec_alpha, duhamel);
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(ws.spec_alpha[i], duhamel[i], 0.2 * duhamel[i]);
}

TEST_F(SpectrumCommand, RefusalsAndFaultsLeaveTheSpectrumAsItWas) {
    struct Case {
        const char* name;
        int method;  // ComboBox1's index
        const char *start, *end, *step;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* message;
    } const cases[] = {
        {"T start not a number",
         0,
         "x",
         "6",
         "0.05",
         {},
         "'x' is not a valid floating point value."},
        {"dT = 0", 0, "0.05", "6", "0", {}, "周期间隔 dT(sec) is 0; it must be greater than 0."},
        {"dT = 0, T end = T start",
         0,
         "1",
         "1",
         "0",
         {},
         "周期间隔 dT(sec) is 0; it must be greater than 0."},
        {"one step backwards",
         0,
         "2",
         "1",
         "1",
         {},
         "结束周期(T end) is 1; it must be at least 开始周期(T Start), 2."},
        {"less than a step backwards",
         0,
         "2",
         "1.99",
         "0.05",
         {},
         "结束周期(T end) is 1.99; it must be at least 开始周期(T Start), 2."},
        {"dT of the wrong sign",
         0,
         "0.05",
         "6",
         "-0.05",
         {},
         "周期间隔 dT(sec) is -0.05; it must be greater than 0."},
        {"too many periods",
         0,
         "0.0001",
         "10.0001",
         "0.0001",
         {},
         "The period range holds 100001 periods; at most 100000 are allowed."},
        {"a count beyond 32 bits", 0, "1", "10", "1e-12", {}, "Invalid floating point operation."},
        {"mass not a number",
         0,
         "1",
         "2",
         "1",
         {{"Edit15", "heavy"}},
         "'heavy' is not a valid floating point value."},
        {"step count not an integer",
         0,
         "1",
         "2",
         "1",
         {{"Edit5", "1e3"}},
         "'1e3' is not a valid integer value."},
        {"T start = 0",
         0,
         "0",
         "1",
         "0.5",
         {},
         "开始周期(T Start) is 0; it must be greater than 0."},
        {"a period of 0 inside the sweep",
         0,
         "-1",
         "1",
         "0.5",
         {},
         "开始周期(T Start) is -1; it must be greater than 0."},
        {"dt = 0",
         0,
         "1",
         "2",
         "1",
         {{"Edit3", "0"}},
         "地震波时间间隔(sec) is 0; it must be greater than 0."},
        {"beyond the record",
         0,
         "1",
         "2",
         "1",
         {{"Edit5", "5000"}},
         "The step count 5000 is outside the imported record (0 to 2001)"},
        {"critical damping, exact",
         1,
         "1",
         "2",
         "1",
         {{"Edit4", "1"}},
         "阻尼比 is 1; it must be at least 0 and less than 1 (0.05 for 5 %)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts anew, not from the wrong fields the previous case left typed.
        SetUp();
        type("Edit5", "100");
        earlierSweep();
        selectMethod(c.method);
        periods(c.start, c.end, c.step);
        for (const auto& [field, value] : c.fields) type(field, value);
        const QImage chart = picture("Image4");  // as the changed fields show it
        // The failed run must also leave the page on the spectrum and draw no chart.
        EXPECT_EQ(run(spectrum_command), c.message);
        EXPECT_EQ(page(), 1);
        expectSpectrumUnchanged();
        EXPECT_EQ(picture("Image4"), chart);
    }
}

// T start, T end, dT, then mass, dt, damp, nstep, K, gf: with every field wrong the message
// names the first in that order; mending it brings up the next.
TEST_F(SpectrumCommand, FieldsAreConvertedInTheirOrder) {
    type("Edit5", "100");
    // Rows follow the order in which the command converts the fields; only the step count is
    // parsed as an integer.
    const char* const order[][3] = {
        {"Edit2", "T0?", "floating point"},  {"Edit6", "T1?", "floating point"},
        {"Edit12", "dT?", "floating point"}, {"Edit15", "m?", "floating point"},
        {"Edit3", "dt?", "floating point"},  {"Edit4", "damp?", "floating point"},
        {"Edit5", "nstep?", "integer"},      {"Edit1", "K?", "floating point"},
        {"Edit16", "gf?", "floating point"},
    };
    std::map<std::string, QString> good;
    // Every field is spoiled first, its good text kept, so each run can report only the earliest
    // field still wrong.
    for (const auto& f : order) {
        good[f[0]] = text(f[0]);
        type(f[0], f[1]);
    }
    for (const auto& f : order) {
        SCOPED_TRACE(f[0]);
        EXPECT_EQ(run(spectrum_command), QString("'%1' is not a valid %2 value.").arg(f[1], f[2]));
        // No sweep has run in this fixture, so the grid stays empty after each refusal.
        EXPECT_TRUE(ws.spec_period.empty());
        type(f[0], good[f[0]]);
    }
    EXPECT_EQ(run(spectrum_command), "");
}

// The count check at its edges: 100000 periods sweep, 100001 do not; a range that runs backwards
// is refused by its field.
TEST_F(SpectrumCommand, TheLargestSweepIsAllowedAndOneMoreIsNot) {
    type("Edit5", "2");  // short runs: the count is what is tested
    struct Case {
        const char *start, *end, *step;
        const char* message;
        int count;
    } const cases[] = {
        {"0.0001", "10", "0.0001", "", 99999},
        {"0.0001", "10.0001", "0.0001",
         "The period range holds 100001 periods; at most 100000 are allowed.", 99999},
        {"2", "1", "1", "结束周期(T end) is 1; it must be at least 开始周期(T Start), 2.", 99999},
    };
    // The cases share one form and run in order. The first sweeps 0.0001 to 10: (10 − 0.0001) /
    // 0.0001 = 99999 steps, 100000 periods. The two refusals after it must leave that count and
    // its 100001 entries.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        periods(c.start, c.end, c.step);
        EXPECT_EQ(run(spectrum_command), c.message);
        EXPECT_EQ(ws.spec_count, c.count);
        EXPECT_EQ(ws.spec_period.size(), 100001u);
    }
}

// One period: its results are stored, then the first chart divides by spec_count = 0.
TEST_F(SpectrumCommand, ASinglePeriodIsStoredButCannotBeDrawn) {
    type("Edit5", "100");
    earlierSweep();
    // T end equal to T start gives a count of 0: the one period is computed and stored, then
    // drawing the first chart fails before the second is redrawn.
    periods("0.7", "0.7", "0.1");
    const QImage second = picture("Image5");
    EXPECT_EQ(run(spectrum_command), "Floating point division by zero.");
    EXPECT_EQ(ws.spec_count, 0);
    EXPECT_EQ(ws.spec_period, (std::vector<double>{0, 0.7}));
    ASSERT_EQ(ws.spec_kdisp.size(), 2u);
    EXPECT_GT(ws.spec_kdisp[1], 0.0);
    EXPECT_EQ(picture("Image5"), second);
}

TEST_F(SpectrumCommand, NoLoadGivesAZeroSpectrumAndAFlatChart) {
    type("Edit5", "100");
    // With gf 0 every response is 0. The 120 periods are still stored, and only the flat chart's
    // division fails.
    type("Edit16", "0");
    EXPECT_EQ(run(spectrum_command), "Floating point division by zero.");
    EXPECT_EQ(ws.spec_count, 119);
    ASSERT_EQ(ws.spec_alpha.size(), 121u);
    ASSERT_EQ(ws.spec_kdisp.size(), 121u);
    for (int i = 1; i <= 120; ++i) {
        EXPECT_EQ(ws.spec_alpha[i], 0.0);
        EXPECT_EQ(ws.spec_kdisp[i], 0.0);
    }
}

}  // namespace
}  // namespace vannoque::testing
