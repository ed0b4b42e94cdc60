#include <cmath>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class SpectrumCommand : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        std::vector<double> record(2001);
        for (int i = 0; i <= 2000; ++i)
            record[i] = 1000 * std::sin(i * 0.05) * std::exp(-i * 0.001);
        setRecord(record);
    }
    void periods(const char* start, const char* end, const char* step) {
        type("Edit2", start);
        type("Edit6", end);
        type("Edit12", step);
    }
    // A finished sweep to compare against: two periods 1 and 2.
    void earlierSweep() {
        periods("1", "2", "1");
        ASSERT_EQ(click("Button4"), "");
        earlier = ws;
    }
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
    EXPECT_EQ(click("Button4"), "");
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(ws.spec_count, 119);
    ASSERT_EQ(ws.spec_period.size(), 121u);
    EXPECT_EQ(ws.spec_period[0], 0.0);
    EXPECT_EQ(ws.spec_period[1], 0.05);
    EXPECT_EQ(ws.spec_period[120], 6.0);
    EXPECT_FALSE(image("Image4")->isBlank());
    EXPECT_FALSE(image("Image5")->isBlank());
    EXPECT_FALSE(text("Edit13").isEmpty());
    EXPECT_FALSE(text("Edit14").isEmpty());
    EXPECT_EQ(ws.th_data[21].size(), 201u);  // the last period's run stays in the table
    EXPECT_TRUE(text("Edit10").isEmpty());   // the oscillator read-outs are not touched
}

TEST_F(SpectrumCommand, HalfwayCountsRoundToEven) {
    type("Edit5", "100");
    periods("1", "3.5", "1");
    ASSERT_EQ(click("Button4"), "");
    EXPECT_EQ(ws.spec_period, (std::vector<double>{0, 1, 2, 3}));
    periods("1", "4.5", "1");
    ASSERT_EQ(click("Button4"), "");
    EXPECT_EQ(ws.spec_period, (std::vector<double>{0, 1, 2, 3, 4, 5}));
}

// The two methods report different accelerations: pseudo-acceleration K·x/(m·g) from the
// Simpson method, absolute acceleration from the exact one.
TEST_F(SpectrumCommand, MethodsDifferInTheirAcceleration) {
    type("Edit5", "400");
    periods("0.5", "1", "0.5");
    ASSERT_EQ(click("Button4"), "");
    const auto duhamel = ws.spec_alpha;
    selectMethod(1);
    ASSERT_EQ(click("Button4"), "");
    EXPECT_NE(ws.spec_alpha, duhamel);
    for (int i = 1; i <= 2; ++i) EXPECT_NEAR(ws.spec_alpha[i], duhamel[i], 0.2 * duhamel[i]);
}

TEST_F(SpectrumCommand, RefusalsAndFaultsLeaveTheSpectrumAsItWas) {
    struct Case {
        const char* name;
        const char *start, *end, *step;
        std::vector<std::pair<const char*, const char*>> fields;
        const char* message;
    } const cases[] = {
        {"T start not a number", "x", "6", "0.05", {}, "'x' is not a valid floating point value."},
        {"dT = 0", "0.05", "6", "0", {}, "Floating point division by zero."},
        {"dT = 0, T end = T start", "1", "1", "0", {}, "Invalid floating point operation."},
        {"one step backwards", "2", "1", "1", {}, "The period range holds no period."},
        {"two steps backwards", "3", "1", "1", {}, "The period range holds no period."},
        {"three steps backwards", "4", "1", "1", {}, "Range check error."},
        {"dT of the wrong sign", "0.05", "6", "-0.05", {}, "Range check error."},
        {"too many periods",
         "0",
         "10",
         "0.0001",
         {},
         "The period range holds 100001 periods; at most 100000 are allowed."},
        {"a count beyond 32 bits", "0", "10", "1e-12", {}, "Invalid floating point operation."},
        {"mass not a number",
         "1",
         "2",
         "1",
         {{"Edit15", "heavy"}},
         "'heavy' is not a valid floating point value."},
        {"step count not an integer",
         "1",
         "2",
         "1",
         {{"Edit5", "1e3"}},
         "'1e3' is not a valid integer value."},
        {"T start = 0", "0", "1", "0.5", {}, "Floating point division by zero."},
        {"a period of 0 inside the sweep",
         "-1",
         "1",
         "0.5",
         {},
         "Floating point division by zero."},
        {"beyond the record",
         "1",
         "2",
         "1",
         {{"Edit5", "5000"}},
         "The step count 5000 is outside the imported record (0 to 2001)"},
        {"critical damping, exact",
         "1",
         "2",
         "1",
         {{"Edit4", "1"}},
         "Invalid floating point operation."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        type("Edit5", "100");
        earlierSweep();
        const QImage chart = image("Image4")->picture();
        selectMethod(std::string(c.name).find("exact") != std::string::npos ? 1 : 0);
        periods(c.start, c.end, c.step);
        for (const auto& [field, value] : c.fields) type(field, value);
        EXPECT_EQ(click("Button4"), c.message);
        EXPECT_EQ(page(), 1);
        expectSpectrumUnchanged();
        EXPECT_EQ(image("Image4")->picture(), chart);
    }
}

// One period: its results are stored, then the first chart divides by spec_count = 0.
TEST_F(SpectrumCommand, ASinglePeriodIsStoredButCannotBeDrawn) {
    type("Edit5", "100");
    earlierSweep();
    const QImage second = image("Image5")->picture();
    periods("0.7", "0.7", "0.1");
    EXPECT_EQ(click("Button4"), "Floating point division by zero.");
    EXPECT_EQ(ws.spec_count, 0);
    EXPECT_EQ(ws.spec_period, (std::vector<double>{0, 0.7}));
    EXPECT_GT(ws.spec_kdisp[1], 0.0);
    EXPECT_EQ(image("Image5")->picture(), second);
}

TEST_F(SpectrumCommand, NoLoadGivesAZeroSpectrumAndAFlatChart) {
    type("Edit5", "100");
    type("Edit16", "0");
    EXPECT_EQ(click("Button4"), "Floating point division by zero.");
    EXPECT_EQ(ws.spec_count, 119);
    for (int i = 1; i <= 120; ++i) {
        EXPECT_EQ(ws.spec_alpha[i], 0.0);
        EXPECT_EQ(ws.spec_kdisp[i], 0.0);
    }
}

}  // namespace
}  // namespace vannoque::testing
