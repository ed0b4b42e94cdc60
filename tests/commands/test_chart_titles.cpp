// What the charts say about themselves, as the commands draw and keep them: the acceleration
// spectrum's caption and axis for the method that drew it, the units, the axes in the picture,
// and the title, record, method and damping ratio a saved chart carries. How the window shows
// and saves them is the window's tests' (tests/window).
#include <cmath>

#include "chart.h"
#include "chart_reading.h"
#include "fake_form.h"

namespace vannoque::testing {
namespace {

class ChartTitles : public FormTest {
  protected:
    void SetUp() override {
        FormTest::SetUp();
        std::vector<double> record(201);
        for (int i = 0; i <= 200; ++i) record[i] = 800 * std::sin(i * 0.2) * std::exp(-i * 0.01);
        const QString lines = [&] {
            QString text;
            for (double v : record) text += QString::number(v, 'f', 4) + "\n";
            return text;
        }();
        ASSERT_EQ(importBytes(lines.toUtf8()), "");
        type("Edit5", "200");
        type("Edit2", "0.05");
        type("Edit6", "2");
        type("Edit12", "0.05");  // 40 periods
    }
    const ChartReading* reading(Image image) const {
        const auto& kept = form->readings[static_cast<int>(image)];
        return kept ? &*kept : nullptr;
    }
    // The text of drawn point j of the image's kept reading, as the tooltip shows it.
    QString point(Image image, std::size_t j) const {
        return reading_text(*reading(image), j, form->separator);
    }
};

// The acceleration spectrum says which peak it holds for the method that drew it; the third
// time-history chart and the spectra name their units.
TEST_F(ChartTitles, CaptionsAndUnitsSayWhatIsDrawn) {
    struct Case {
        int method;
        const char* caption;
        const char* axis;
    } const cases[] = {{0, "加速度反应谱 PSA", "PSA (g)"}, {1, "加速度反应谱 SA", "SA (g)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        selectMethod(c.method);
        ASSERT_EQ(run(spectrum_command), "");
        EXPECT_EQ(form->captions[static_cast<int>(Image::Image4)], c.caption);
        ASSERT_TRUE(reading(Image::Image4));
        ASSERT_TRUE(reading(Image::Image5));
        EXPECT_EQ(reading(Image::Image4)->options.y_title, c.axis);
        EXPECT_EQ(reading(Image::Image5)->options.y_title, "SD (mm)");
    }
    ASSERT_EQ(run(time_history_command), "");
    ASSERT_TRUE(reading(Image::Image3));
    EXPECT_EQ(reading(Image::Image3)->unit, "g");
    EXPECT_TRUE(point(Image::Image3, 10).endsWith(" g"));
    EXPECT_TRUE(point(Image::Image4, 10).endsWith(" g"));
}

// A saved chart carries its title and, below it, the record's file name, the method and the
// damping ratio of the run it shows; a record set in memory (no file) is said to be one. The
// chart itself has its axes: labels left of and below the plot frame, the grid inside it.
TEST_F(ChartTitles, AChartNamesItsRecordMethodAndDamping) {
    selectMethod(1);
    type("Edit4", "0.02");
    ASSERT_EQ(run(time_history_command), "");
    ASSERT_TRUE(reading(Image::Image2));
    EXPECT_EQ(reading(Image::Image2)->title, "位移结果 — relative displacement");
    EXPECT_EQ(reading(Image::Image2)->source, "record.txt · Nigam精确方法 · ξ = 0.02");

    const QImage& shown = picture("Image2");
    const QRect plot = plot_frame(shown.size());
    int labels = 0, grid = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb c = shown.pixel(x, y);
            if (!plot.adjusted(-3, -3, 3, 3).contains(x, y) && x > 0 && y > 0 &&
                x < shown.width() - 1 && y < shown.height() - 1)
                labels += qGray(c) < 128;
            grid += c == kGridColour;
        }
    EXPECT_GT(labels, 150);
    EXPECT_GT(grid, 500);

    setRecord(std::vector<double>(201, 0.0));
    ws.record_name.clear();
    ws.wave_data[10] = 5;
    ASSERT_EQ(run(time_history_command), "");
    EXPECT_EQ(reading(Image::Image2)->source, "record in memory · Nigam精确方法 · ξ = 0.02");
}

}  // namespace
}  // namespace vannoque::testing
