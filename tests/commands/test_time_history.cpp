#include <sys/resource.h>
#include <unistd.h>

#include <QTextStream>
#include <cmath>
#include <map>
#include <numbers>

#include "commands.h"
#include "test_support.h"
#include "fake_form.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANNOQUE_CLANG_ASAN 1
#endif
#endif

namespace vannoque::testing {
namespace {

class TimeHistory : public FormTest {
  protected:
    std::map<std::string, QString> order_defaults;
    // A smooth record of 2001 samples with a peak of 2940 mm/s² at sample 100.
    void SetUp() override {
        FormTest::SetUp();
        std::vector<double> record(2001);
        for (int i = 0; i <= 2000; ++i) record[i] = 2940 * std::sin(i * std::numbers::pi / 200);
        setRecord(record);
    }
};

TEST_F(TimeHistory, DefaultsShowTheNaturalVibrationAndThreeCharts) {
    EXPECT_EQ(run(time_history_command), "");
    EXPECT_EQ(page(), 0);
    // wn = √(2700/9.86) = 16.5479…, Tn = 6.28318530717958/wn = 0.3796963…
    EXPECT_EQ(text("Edit10"), "1.65E+001");
    EXPECT_EQ(text("Edit11"), "0.379696");
    EXPECT_EQ(text("Edit9"), "2.9400E+003");
    expect_scientific(text("Edit7"), 5, peak_of(ws.th_data[21]));
    expect_scientific(text("Edit8"), 5, peak_of(ws.th_data[22]));
    for (const char* name : {"Image1", "Image2", "Image3"}) EXPECT_FALSE(blank(name));
    EXPECT_TRUE(blank("Image4"));
    EXPECT_EQ(ws.th_data[21].size(), 2001u);
}

// Undamped unit mass with T = 0.4 s under a constant 980 mm/s²: the peaks come at t = T/2,
// 3T/2 …, multiples of dt, with x = 2·a0/ω² and absolute acceleration 2·a0 (0.2 g). The last
// sample drops to 0 so that the record chart is not flat; at t = 2.0 = 5·T the oscillator is
// back near rest, so that last step makes no larger peak.
TEST_F(TimeHistory, TheExactMethodShowsTheStepResponsePeaks) {
    std::vector<double> record(101, 980.0);
    record[100] = 0;
    setRecord(record);
    selectMethod(1);
    type("Edit1", "246.74011002723395");  // 4π²/0.4²
    type("Edit15", "1");
    type("Edit4", "0");
    type("Edit5", "100");
    EXPECT_EQ(run(time_history_command), "");
    EXPECT_EQ(text("Edit7"), "7.9436E+000");  // 1960/246.74011… = 7.9435808
    EXPECT_EQ(text("Edit8"), "2.0000E-001");
    EXPECT_EQ(text("Edit9"), "9.8000E+002");
}

struct Failure {
    const char* name;
    int method;  // ComboBox1's index
    std::vector<std::pair<const char*, const char*>> fields;
    const char* message;
    bool readouts_written;
};

TEST_F(TimeHistory, FailuresStopWhereTheyHappen) {
    const Failure cases[] = {
        {"mass not a number",
         0,
         {{"Edit15", "ton"}},
         "'ton' is not a valid floating point value.",
         false},
        {"stiffness with a thousands separator",
         0,
         {{"Edit1", "2,700"}},
         "'2,700' is not a valid floating point value.",
         false},
        {"step count with a trailing space",
         0,
         {{"Edit5", "2000 "}},
         "'2000 ' is not a valid integer value.",
         false},
        {"beyond the double range", 0, {{"Edit16", "1e999"}}, "Floating point overflow.", false},
        {"m = 0", 0, {{"Edit15", "0"}}, "质量(ton) is 0; it must be greater than 0.", false},
        {"K = 0 and m = 0",
         0,
         {{"Edit15", "0"}, {"Edit1", "0"}},
         "质量(ton) is 0; it must be greater than 0.",
         false},
        {"K = 0", 0, {{"Edit1", "0"}}, "刚度K(kN/m) is 0; it must be greater than 0.", false},
        {"K negative",
         0,
         {{"Edit1", "-2700"}},
         "刚度K(kN/m) is -2700; it must be greater than 0.",
         false},
        {"K and m both negative",
         1,
         {{"Edit1", "-2700"}, {"Edit15", "-9.86"}},
         "质量(ton) is -9.86; it must be greater than 0.",
         false},
        {"dt = 0, exact method",
         1,
         {{"Edit3", "0"}},
         "地震波时间间隔(sec) is 0; it must be greater than 0.",
         false},
        {"dt negative",
         0,
         {{"Edit3", "-0.02"}},
         "地震波时间间隔(sec) is -0.02; it must be greater than 0.",
         false},
        {"negative damping",
         0,
         {{"Edit4", "-0.01"}},
         "阻尼比 is -0.01; it must be at least 0 and less than 1 (0.05 for 5 %)",
         false},
        {"beyond the record",
         0,
         {{"Edit5", "2002"}},
         "The step count 2002 is outside the imported record (0 to 2001)",
         true},
        {"negative step count",
         0,
         {{"Edit5", "-4"}},
         "The step count -4 is outside the imported record (0 to 2001)",
         true},
        {"critical damping, exact method",
         1,
         {{"Edit4", "1"}},
         "阻尼比 is 1; it must be at least 0 and less than 1 (0.05 for 5 %)",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        selectMethod(c.method);
        type("Edit10", "old wn");
        type("Edit11", "old Tn");
        for (const auto& [field, value] : c.fields) type(field, value);
        EXPECT_EQ(run(time_history_command), c.message);
        EXPECT_EQ(page(), 0);  // the page comes to the front before anything can fail
        EXPECT_EQ(text("Edit10") != "old wn", c.readouts_written);
        EXPECT_EQ(text("Edit11") != "old Tn", c.readouts_written);
        EXPECT_TRUE(blank("Image1"));
        EXPECT_TRUE(ws.th_data[21].empty());
    }
}

// m, dt, damp, nstep, K, gf: with every field wrong the message names the first in that order;
// mending it brings up the next.
TEST_F(TimeHistory, FieldsAreConvertedInTheirOrder) {
    const std::pair<const char*, const char*> order[] = {
        {"Edit15", "'m?' is not a valid floating point value."},
        {"Edit3", "'dt?' is not a valid floating point value."},
        {"Edit4", "'damp?' is not a valid floating point value."},
        {"Edit5", "'nstep?' is not a valid integer value."},
        {"Edit1", "'K?' is not a valid floating point value."},
        {"Edit16", "'gf?' is not a valid floating point value."},
    };
    for (const auto& [field, message] : order) {
        const QString good = text(field);
        type(field, QString(message).section('\'', 1, 1));
        order_defaults[field] = good;
    }
    for (const auto& [field, message] : order) {
        SCOPED_TRACE(field);
        EXPECT_EQ(run(time_history_command), message);
        EXPECT_EQ(text("Edit10"), "");
        type(field, order_defaults[field]);
    }
    EXPECT_EQ(run(time_history_command), "");
}

// The rows the last run computed bound what a chart may read: n rows and fewer draw, n + 1 is
// refused before anything is drawn.
TEST_F(TimeHistory, AChartReadsNoRowTheRunDidNotCompute) {
    type("Edit5", "100");
    ASSERT_EQ(run(time_history_command), "");
    struct Case {
        const char* nstep;
        const char* message;
    } const cases[] = {
        {"99", "<no error>"},
        {"100", "<no error>"},
        {"101", "No time history has been computed for 101 steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nstep);
        type("Edit5", c.nstep);
        const QImage before = picture("Image2");
        const std::string message = thrown_message([&] { DRAW_DATA(*form, ws, Image::Image2, 2); });
        EXPECT_EQ(message, c.message);
        if (message != "<no error>") EXPECT_EQ(picture("Image2"), before);
    }
}

// A flat first chart fails after the solver ran: its frames stand with no curve, its read-out
// keeps the earlier text, and the later charts keep their earlier pictures and read-outs.
TEST_F(TimeHistory, AFlatRecordStopsAtTheFirstChart) {
    for (const auto& [field, value] : {std::pair{"Edit16", "0"}, std::pair{"Edit5", "0"}}) {
        SCOPED_TRACE(field);
        SetUp();
        ASSERT_EQ(run(time_history_command), "");
        const QString peak1 = text("Edit9"), peak2 = text("Edit7");
        type(field, value);
        const QImage chart2 = picture("Image2");  // as the changed field shows it
        EXPECT_EQ(run(time_history_command), "Floating point division by zero.");
        const QImage chart1 = picture("Image1");
        const QRect plot = plot_frame(chart1.size());
        EXPECT_EQ(chart1.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(chart1.pixel(plot.topLeft()), qRgb(0, 0, 0));
        for (int y = 1; y < chart1.height() - 1; ++y)
            for (int x = 1; x < chart1.width() - 1; ++x)
                if (!plot.contains(x, y) || plot.adjusted(1, 1, -1, -1).contains(x, y))
                    ASSERT_EQ(chart1.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
        EXPECT_EQ(text("Edit9"), peak1);
        EXPECT_EQ(text("Edit7"), peak2);
        EXPECT_EQ(picture("Image2"), chart2);
        EXPECT_EQ(ws.th_data[21].size(), field == std::string("Edit5") ? 1u : 2001u);  // solver ran
    }
}

TEST_F(TimeHistory, TheRecordChartIsTheSameForBothMethods) {
    ASSERT_EQ(run(time_history_command), "");
    const QImage duhamel = picture("Image1");
    const QString wn = text("Edit10"), disp = text("Edit7");
    selectMethod(1);
    ASSERT_EQ(run(time_history_command), "");
    EXPECT_EQ(picture("Image1"), duhamel);
    EXPECT_EQ(text("Edit10"), wn);
    EXPECT_NE(text("Edit7"), disp);
}

TEST_F(TimeHistory, ReadoutsUseTheRegionalSeparator) {
    form->separator = ",";
    type("Edit15", "9,86");
    type("Edit3", "0,02");
    type("Edit4", "0,05");
    EXPECT_EQ(run(time_history_command), "");
    EXPECT_EQ(text("Edit10"), "1,65E+001");
    EXPECT_EQ(text("Edit11"), "0,379696");
}

// The machine runs out of memory part-way through a time history (the address space capped below
// what its table needs, so some of its columns are allocated and others not): "Out of memory.",
// and the earlier run stays whole: its read-outs, and the rows the export then writes.
TEST_F(TimeHistory, RunningOutOfMemoryKeepsTheEarlierRun) {
#if defined(__SANITIZE_ADDRESS__) || defined(VANNOQUE_CLANG_ASAN)
    // Its reserved shadow counts in the address space, and its own allocator aborts at the cap
    // where the program's would throw std::bad_alloc.
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
    const int n = 4'000'000;  // a table of 25 × 32 MB
    std::vector<double> record(n + 1);
    for (int i = 0; i <= n; ++i) record[i] = 1000 * std::sin(0.05 * i);
    setRecord(record);
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        selectMethod(method);
        type("Edit5", "200");
        ASSERT_EQ(run(time_history_command), "");
        QStringList readouts;
        for (const char* field : {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
            readouts << text(field);
        save->answers.push_back(path("before.csv"));
        ASSERT_EQ(run(export_time_history_command), "");

        long pages = 0;
        {
            QFile statm("/proc/self/statm");
            ASSERT_TRUE(statm.open(QIODevice::ReadOnly));
            QTextStream(&statm) >> pages;
        }
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_AS, &old), 0);
        rlimit capped = old;
        capped.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256l << 20);
        if (old.rlim_max != RLIM_INFINITY && capped.rlim_cur > old.rlim_max)
            GTEST_SKIP() << "the address-space limit is already below what this test needs";
        ASSERT_EQ(setrlimit(RLIMIT_AS, &capped), 0);
        type("Edit5", QString::number(n));
        const QString message = run(time_history_command);
        setrlimit(RLIMIT_AS, &old);
        EXPECT_EQ(message, "Out of memory.");

        QStringList after;
        for (const char* field : {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11"})
            after << text(field);
        EXPECT_EQ(after, readouts);
        // The failed run's step count names rows the table does not hold.
        EXPECT_EQ(run(export_time_history_command),
                  QString("No time history has been computed for %1 steps.").arg(n));
        type("Edit5", "200");
        save->answers.push_back(path("after.csv"));
        ASSERT_EQ(run(export_time_history_command), "");
        EXPECT_EQ(readFile(path("after.csv")), readFile(path("before.csv")));
    }
}

}  // namespace
}  // namespace vannoque::testing
