// What the charts say about themselves: captions and units beside them, the log period axis
// chosen by the check box or the context menu and kept in the settings, and the title, record,
// method and damping ratio on a saved chart.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QSettings>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class ChartAxes : public WindowTest {
  protected:
    void SetUp() override {
        QSettings().remove(TForm1::kLogPeriodAxisKey);
        WindowTest::SetUp();
        std::vector<double> record(201);
        for (int i = 0; i <= 200; ++i) record[i] = 800 * std::sin(i * 0.2) * std::exp(-i * 0.01);
        const QString lines = [&] {
            QString text;
            for (double v : record) text += QString::number(v, 'f', 4) + "\n";
            return text;
        }();
        ASSERT_EQ(importBytes(lines.toUtf8()), "");
        setFields();
    }
    void setFields() {
        type("Edit5", "200");
        type("Edit2", "0.05");
        type("Edit6", "2");
        type("Edit12", "0.05");  // 40 periods
    }
    QString label(const char* name) const { return form->findChild<QLabel*>(name)->text(); }
    QCheckBox* logBox() const { return form->findChild<QCheckBox*>("CheckBox1"); }
    QAction* logEntry(Image image) {
        menu = form->chartMenu(image);
        for (QAction* action : menu->actions())
            if (action->text() == "Log period axis") return action;
        return nullptr;
    }
    std::unique_ptr<QMenu> menu;
};

// The acceleration spectrum says which peak it holds for the method that drew it; the third
// time-history chart and both spectrum read-outs name their units.
TEST_F(ChartAxes, CaptionsAndUnitsSayWhatIsDrawn) {
    EXPECT_EQ(label("Label23"), "g");
    EXPECT_EQ(label("Label26"), "g");
    EXPECT_EQ(label("Label27"), "mm");
    struct Case {
        int method;
        const char* caption;
        const char* axis;
    } const cases[] = {{0, "加速度反应谱 PSA", "PSA (g)"}, {1, "加速度反应谱 SA", "SA (g)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        selectMethod(c.method);
        ASSERT_EQ(click("Button4"), "");
        EXPECT_EQ(label("Label16"), c.caption);
        EXPECT_EQ(form->chartReading(Image::Image4)->options.y_title, c.axis);
        EXPECT_EQ(form->chartReading(Image::Image5)->options.y_title, "SD (mm)");
        // The caption stays clear of Max and its read-out.
        const auto* caption = form->findChild<QLabel*>("Label16");
        EXPECT_LT(caption->geometry().right(), form->findChild<QLabel*>("Label18")->x());
    }
    ASSERT_EQ(click("Button1"), "");
    EXPECT_EQ(form->chartReading(Image::Image3)->unit, "g");
    EXPECT_TRUE(form->chartToolTip(Image::Image3, QPoint(200, 60)).endsWith(" g"));
    EXPECT_TRUE(form->chartToolTip(Image::Image4, QPoint(200, 60)).endsWith(" g"));
}

// A saved chart carries its title and, below it, the record's file name, the method and the
// damping ratio of the run it shows; the chart below them is the picture on screen.
TEST_F(ChartAxes, ASavedChartNamesItsRecordMethodAndDamping) {
    selectMethod(1);
    type("Edit4", "0.02");
    ASSERT_EQ(click("Button1"), "");
    const ChartReading* reading = form->chartReading(Image::Image2);
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->title, "位移结果 — relative displacement");
    EXPECT_EQ(reading->source, "record.txt · Nigam精确方法 · ξ = 0.02");

    saveImage->answers.push_back(path("displacement.png"));
    const auto chart_menu = form->chartMenu(Image::Image2);
    ASSERT_EQ(chart_menu->actions().size(), 2);
    chart_menu->actions()[1]->trigger();
    ASSERT_TRUE(errors->texts.isEmpty());
    const QImage saved =
        QImage(path("displacement.png"), "PNG").convertToFormat(QImage::Format_RGB32);
    const QImage& shown = image("Image2")->picture();
    const int band = saved.height() - shown.height();
    ASSERT_GE(band, 30);
    EXPECT_EQ(saved.copy(0, band, shown.width(), shown.height()), shown);
    int title = 0, source = 0;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < saved.width(); ++x)
            (y < band / 2 ? title : source) += qGray(saved.pixel(x, y)) < 128;
    EXPECT_GT(title, 100);
    EXPECT_GT(source, 100);
    // The axes are in the picture: labels left of and below the plot frame, grid inside it.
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

    // A record set in memory (no file) is said to be one.
    setRecord(std::vector<double>(201, 0.0));
    ws.record_name.clear();
    ws.wave_data[10] = 5;
    ASSERT_EQ(click("Button1"), "");
    EXPECT_EQ(form->chartReading(Image::Image2)->source,
              "record in memory · Nigam精确方法 · ξ = 0.02");
}

// The check box and the menu entry are one choice: either redraws both spectrum charts at once,
// the tooltip follows the drawn axis, and the choice is there at the next start.
TEST_F(ChartAxes, TheLogPeriodAxisIsOneChoiceKeptInTheSettings) {
    EXPECT_FALSE(logBox()->isChecked());
    ASSERT_TRUE(logEntry(Image::Image4));
    EXPECT_FALSE(logEntry(Image::Image4)->isChecked());
    EXPECT_EQ(logEntry(Image::Image1), nullptr);  // no period axis there

    ASSERT_EQ(click("Button4"), "");
    const QImage linear4 = image("Image4")->picture(), linear5 = image("Image5")->picture();
    // 0.05 … 2 s on 465 px: 0.1 s at 56 + log(2)/log(40)·465 on the log axis, at point 1's
    // column 56 + 465/39 on the linear one.
    const int log_column =
        static_cast<int>(std::nearbyint(56 + std::log(2.0) / std::log(40.0) * 465));
    const int linear_column = static_cast<int>(std::nearbyint(56 + 465.0 / 39));
    EXPECT_TRUE(
        form->chartToolTip(Image::Image4, QPoint(linear_column, 50)).startsWith("T = 0.100 s"));

    logEntry(Image::Image5)->trigger();
    EXPECT_TRUE(logBox()->isChecked());
    EXPECT_TRUE(QSettings().value(TForm1::kLogPeriodAxisKey).toBool());
    EXPECT_NE(image("Image4")->picture(), linear4);
    EXPECT_NE(image("Image5")->picture(), linear5);
    EXPECT_TRUE(
        form->chartToolTip(Image::Image4, QPoint(log_column, 50)).startsWith("T = 0.100 s"));
    EXPECT_TRUE(form->chartToolTip(Image::Image5, QPoint(521, 50)).startsWith("T = 2.000 s"));
    // A sweep drawn now is drawn on the log axis: the same picture as the redrawn one.
    const QImage redrawn = image("Image4")->picture();
    ASSERT_EQ(click("Button4"), "");
    EXPECT_EQ(image("Image4")->picture(), redrawn);

    // The next window starts with the axis chosen; unticking in it brings the linear charts back.
    menu.reset();  // the window owns it too
    makeWindow(".");
    setFields();
    EXPECT_TRUE(logBox()->isChecked());
    EXPECT_TRUE(logEntry(Image::Image4)->isChecked());
    ASSERT_EQ(click("Button4"), "");
    EXPECT_EQ(image("Image4")->picture(), redrawn);
    logBox()->setChecked(false);
    EXPECT_FALSE(QSettings().value(TForm1::kLogPeriodAxisKey).toBool());
    EXPECT_EQ(image("Image4")->picture(), linear4);
    EXPECT_EQ(image("Image5")->picture(), linear5);
    menu.reset();
    makeWindow(".");
    EXPECT_FALSE(logBox()->isChecked());
}

}  // namespace
}  // namespace vannoque::testing
