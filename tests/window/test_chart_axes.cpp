// The charts in the window: the captions and units beside them, the tooltip that reads a chart,
// the log period axis chosen by the check box or the context menu and kept in the settings, and
// the title band of a saved chart. What the commands draw and keep is the commands' tests'
// (tests/commands).
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QSettings>
#include <QToolTip>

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

// The acceleration spectrum's caption above it says which peak it holds for the method that
// drew it, clear of Max and its read-out; the third time-history chart and both spectrum
// read-outs name their units.
TEST_F(ChartAxes, CaptionsAndUnitsBesideTheCharts) {
    EXPECT_EQ(label("Label23"), "g");
    EXPECT_EQ(label("Label26"), "g");
    EXPECT_EQ(label("Label27"), "mm");
    struct Case {
        int method;
        const char* caption;
    } const cases[] = {{0, "加速度反应谱 PSA"}, {1, "加速度反应谱 SA"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        selectMethod(c.method);
        ASSERT_EQ(click("Button4"), "");
        EXPECT_EQ(label("Label16"), c.caption);
        const auto* caption = form->findChild<QLabel*>("Label16");
        EXPECT_LT(caption->geometry().right(), form->findChild<QLabel*>("Label18")->x());
    }
}

// The platform asks the image for its tooltip; the window answers with the point the pointer
// is over, or none before anything is drawn.
TEST_F(ChartAxes, TheToolTipEventShowsTheText) {
    auto* control = form->findChild<ImageControl*>("Image4");
    form->show();
    // 0.05 … 2 s, 40 periods: point 5 (0.3 s) at column 56 + 5·465/39.
    const QPoint at(static_cast<int>(std::nearbyint(56 + 5 * 465.0 / 39)), 100);
    QHelpEvent before(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &before);
    EXPECT_FALSE(QToolTip::isVisible());

    ASSERT_EQ(click("Button4"), "");
    QHelpEvent after(QEvent::ToolTip, at, control->mapToGlobal(at));
    QApplication::sendEvent(control, &after);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), form->chartToolTip(Image::Image4, at));
    EXPECT_TRUE(QToolTip::text().startsWith("T = 0.300 s, ")) << QToolTip::text().toStdString();
    EXPECT_TRUE(QToolTip::text().endsWith(" g"));
    QToolTip::hideText();
}

// A saved chart carries its title and, below it, the record's file name, the method and the
// damping ratio of the run it shows (the text is the commands' tests'); the chart below them is
// the picture on screen.
TEST_F(ChartAxes, ASavedChartCarriesItsTitleAndSourceAboveThePicture) {
    selectMethod(1);
    type("Edit4", "0.02");
    ASSERT_EQ(click("Button1"), "");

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
