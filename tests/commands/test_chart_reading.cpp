// Reading the charts with the pointer: what each chart keeps when it is drawn names the drawn
// point nearest the pointer's column, with the values of the run that was drawn. The window shows
// it as the tooltip (tests/window).
#include <cmath>

#include "chart_reading.h"
#include "fake_form.h"

namespace vannoque::testing {
namespace {

// "%0.nE" as printf writes it, with the exponent widened to three digits.
QString sci(double v, int digits) {
    const QString printed = QString::asprintf("%.*E", digits - 1, v);
    const qsizetype e = printed.indexOf(u'E');
    const int exponent = printed.mid(e + 1).toInt();
    return printed.left(e) + (exponent < 0 ? "E-" : "E+") +
           QString("%1").arg(std::abs(exponent), 3, 10, QChar(u'0'));
}

// The pixel column the renderer gives position k of D across an image 535 px wide, whose plot
// frame runs from column 56 to 521: 56 + k·465/D, rounded half to even.
int column_of(int k, int D) {
    return static_cast<int>(std::nearbyint(56 + k * (465.0 / D)));
}

class ChartReadingTest : public FormTest {
  protected:
    // 101 samples of a decaying sine, so that no chart is flat.
    void SetUp() override {
        FormTest::SetUp();
        std::vector<double> record(101);
        for (int i = 0; i <= 100; ++i) record[i] = 500 * std::sin(i * 0.3) * std::exp(-i * 0.01);
        setRecord(record);
        type("Edit5", "100");
        type("Edit3", "0.01");
        type("Edit2", "0.1");
        type("Edit6", "2.0");
        type("Edit12", "0.1");  // 20 periods: spec_count 19
    }
    // The text the window's tooltip shows at column x of the image: the kept reading's point
    // nearest it.
    QString tip(Image image, int x) const {
        const auto& reading = form->readings[static_cast<int>(image)];
        if (!reading) return {};
        const int width = form->images[static_cast<int>(image)].width();
        return reading_text(*reading, nearest_point(*reading, x, width), form->separator);
    }
};

TEST_F(ChartReadingTest, NothingBeforeAnyDrawing) {
    for (Image image : {Image::Image1, Image::Image2, Image::Image3, Image::Image4, Image::Image5})
        for (int x : {0, 20, 300, 534}) EXPECT_EQ(tip(image, x), "");
}

TEST_F(ChartReadingTest, SpectrumPointsNameTheirPeriodAndValue) {
    ASSERT_EQ(run(spectrum_command), "");
    ASSERT_EQ(ws.spec_count, 19);
    for (int i = 1; i <= 20; ++i) {
        SCOPED_TRACE(i);
        const int x = column_of(i - 1, 19);
        const QString period = QString::number(0.1 * i, 'f', 3);
        EXPECT_EQ(tip(Image::Image4, x),
                  "T = " + period + " s, " + sci(ws.spec_alpha[i], 5) + " g");
        EXPECT_EQ(tip(Image::Image5, x),
                  "T = " + period + " s, " + sci(ws.spec_kdisp[i], 5) + " mm");
    }
    // Beyond the ends of the curve: its first and last point.
    EXPECT_TRUE(tip(Image::Image4, 0).startsWith("T = 0.100 s, "));
    EXPECT_TRUE(tip(Image::Image4, 534).startsWith("T = 2.000 s, "));
    // Half-way between two points' columns the pointer is nearer one of them.
    EXPECT_TRUE(tip(Image::Image4, column_of(4, 19) + 11).startsWith("T = 0.500 s, "));
    EXPECT_TRUE(tip(Image::Image4, column_of(4, 19) + 15).startsWith("T = 0.600 s, "));
}

// Only the even rows are drawn; row k stands at t = k·dt with the dt of the run drawn.
TEST_F(ChartReadingTest, TimeHistoryRowsNameTheirTime) {
    ASSERT_EQ(run(time_history_command), "");
    struct Chart {
        Image image;
        int column;
        QString unit;
    } const charts[] = {
        {Image::Image1, 24, " mm/s²"}, {Image::Image2, 21, " mm"}, {Image::Image3, 22, " g"}};
    for (const auto& chart : charts) {
        for (int k = 0; k <= 100; k += 2) {
            SCOPED_TRACE(k);
            const QString want = "t = " + QString::number(k * 0.01, 'f', 3) + " s, " +
                                 sci(ws.th_data[chart.column][k], 6) + chart.unit;
            EXPECT_EQ(tip(chart.image, column_of(k, 100)), want);
        }
    }
    EXPECT_EQ(tip(Image::Image4, 300), "");  // the spectrum charts are still blank
}

// A sweep rewrites th_data with its last run; the time-history charts still show, and name, the
// run they drew.
TEST_F(ChartReadingTest, TheChartsKeepWhatTheyDrew) {
    ASSERT_EQ(run(time_history_command), "");
    const int x = column_of(40, 100);
    const QString before = tip(Image::Image2, x);
    EXPECT_EQ(before, "t = 0.400 s, " + sci(ws.th_data[21][40], 6) + " mm");

    type("Edit3", "0.02");
    ASSERT_EQ(run(spectrum_command), "");
    ASSERT_NE(sci(ws.th_data[21][40], 6) + " mm", before.mid(13));
    EXPECT_EQ(tip(Image::Image2, x), before);
}

// A drawing that fails leaves empty frames and nothing to read; the charts the command did not
// reach keep their drawing and their reading.
TEST_F(ChartReadingTest, AFailedDrawingLeavesNothingToRead) {
    ASSERT_EQ(run(time_history_command), "");
    ASSERT_EQ(run(spectrum_command), "");
    const QString displacement = tip(Image::Image2, 200);
    const QString kdisp = tip(Image::Image5, 200);

    type("Edit16", "0");  // gf 0: the record chart is flat
    EXPECT_EQ(run(time_history_command), "Floating point division by zero.");
    EXPECT_EQ(tip(Image::Image1, 200), "");
    EXPECT_EQ(tip(Image::Image2, 200), displacement);

    type("Edit16", "1");
    type("Edit6", "0.1");  // one period: spec_count 0 cannot be drawn
    EXPECT_EQ(run(spectrum_command), "Floating point division by zero.");
    EXPECT_EQ(tip(Image::Image4, 200), "");
    EXPECT_EQ(tip(Image::Image5, 200), kdisp);
}

TEST_F(ChartReadingTest, NumbersUseTheWindowsSeparator) {
    makeForm(",");
    type("Edit5", "100");
    type("Edit3", "0,02");
    type("Edit2", "0,1");
    type("Edit6", "2");
    type("Edit12", "0,1");
    ASSERT_EQ(run(time_history_command), "");
    ASSERT_EQ(run(spectrum_command), "");
    EXPECT_EQ(tip(Image::Image1, column_of(36, 100)),
              "t = 0,720 s, " + sci(ws.th_data[24][36], 6).replace('.', ',') + " mm/s²");
    EXPECT_EQ(tip(Image::Image4, column_of(2, 19)),
              "T = 0,300 s, " + sci(ws.spec_alpha[3], 5).replace('.', ',') + " g");
}

}  // namespace
}  // namespace vannoque::testing
