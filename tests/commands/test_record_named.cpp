// The record named and the charts that no longer show it: the title bar and the record line
// after an import, a drop and a failed import; stale charts greyed under a note until they are
// computed again; charts drawn again at the window's new size.
#include <QLabel>
#include <QSettings>

#include "chart.h"
#include "commands.h"
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

// Pixels of the curve colour, and of the stale grey, inside a chart's plot frame (its outline
// included: the curve reaches it).
struct CurvePixels {
    int red = 0, grey = 0;
};
CurvePixels curve_pixels(const QImage& picture) {
    CurvePixels count;
    const QRect plot = plot_frame(picture.size());
    for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (p == kCurveColour) ++count.red;
            if (p == kStaleCurveColour) ++count.grey;
        }
    return count;
}

// The stale note's box in the plot's top right corner: its top edge a grey run along the row
// 3 px below the frame, and dark text inside it.
bool has_note(const QImage& picture) {
    const QRect plot = plot_frame(picture.size());
    const int y = plot.top() + 3;
    for (int x = plot.right() - 60; x <= plot.right() - 3; ++x)
        if (picture.pixel(x, y) != kStaleCurveColour) return false;
    int dark = 0;
    for (int yy = y + 1; yy < y + 14; ++yy)
        for (int x = plot.right() - 60; x < plot.right() - 4; ++x)
            dark += qGray(picture.pixel(x, yy)) < 140;
    return dark > 10;
}

class RecordNamed : public WindowTest {
  protected:
    // A record of n samples of a decaying sine, as a plain file.
    QString recordFile(const QString& name, int n) {
        QByteArray text;
        for (int i = 0; i < n; ++i)
            text +=
                QByteArray::number(500 * std::sin(i * 0.3) * std::exp(-i * 0.002), 'g', 10) + '\n';
        return writeFile(name, text);
    }
    QString import(const QString& file) {
        open->answers.push_back(file);
        return click("Button2");
    }
    QString drop(const QString& file) {
        const auto before = errors->texts.size();
        form->run([&](Form& f, Workspace& w) { import_dropped_files(f, w, {file}); });
        return errors->texts.size() == before ? QString() : errors->texts.last();
    }
    // Imports a record of 301 samples and computes both pages over 300 steps.
    void computeBoth() {
        ASSERT_EQ(import(recordFile("first.txt", 301)), "");
        type("Edit5", "300");
        ASSERT_EQ(click("Button1"), "");
        ASSERT_EQ(click("Button4"), "");
    }
    bool stale(Image image) const { return form->chartIsStale(image); }
    QImage picture(const char* name) const { return image(name)->picture(); }
};

TEST_F(RecordNamed, TitleAndRecordLineFollowTheImports) {
    form->show();
    const QPoint chart = image("Image4")->mapTo(form.get(), QPoint(0, 0));
    EXPECT_EQ(form->windowTitle(), "Vannoque(byQuorvane)");
    EXPECT_EQ(form->recordLine(), "");

    ASSERT_EQ(import(recordFile("quake one.txt", 7995)), "");
    EXPECT_EQ(form->windowTitle(), "quake one.txt — Vannoque(byQuorvane)");
    EXPECT_EQ(form->recordLine(),
              "quake one.txt — plain, mm/s2 (given) — dt 0.02 s, 7995 samples");
    // dt is the field's, as the next run reads it.
    type("Edit3", "0.005");
    EXPECT_EQ(form->recordLine(),
              "quake one.txt — plain, mm/s2 (given) — dt 0.005 s, 7995 samples");
    type("Edit3", "fast");
    EXPECT_EQ(form->recordLine(),
              "quake one.txt — plain, mm/s2 (given) — dt ? s, 7995 samples");
    type("Edit3", "0.005");

    EXPECT_EQ(drop(recordFile("dropped.dat", 12)), "");
    EXPECT_EQ(form->windowTitle(), "dropped.dat — Vannoque(byQuorvane)");
    EXPECT_EQ(form->recordLine(),
              "dropped.dat — plain, mm/s2 (given) — dt 0.005 s, 12 samples");

    // A failed import, by the button or dropped, changes neither.
    const QString bad = writeFile("bad.txt", "1\nabc\n");
    EXPECT_EQ(import(bad), bad + ":2: 'abc' is not a valid floating point value.");
    EXPECT_NE(drop(writeFile("bad2.txt", "x\n")), "");
    EXPECT_EQ(form->windowTitle(), "dropped.dat — Vannoque(byQuorvane)");
    EXPECT_EQ(form->recordLine(),
              "dropped.dat — plain, mm/s2 (given) — dt 0.005 s, 12 samples");
    // A cancelled dialog neither.
    open->answers.push_back(std::nullopt);
    EXPECT_EQ(click("Button2"), "");
    EXPECT_EQ(form->windowTitle(), "dropped.dat — Vannoque(byQuorvane)");

    // The line stands beside the page tabs: the pages and their charts stay where they were.
    EXPECT_EQ(form->findChild<QLabel*>("RecordLine")->text(), form->recordLine());
    EXPECT_TRUE(form->findChild<QLabel*>("RecordLine")->isVisible());
    EXPECT_EQ(image("Image4")->mapTo(form.get(), QPoint(0, 0)), chart);
}

TEST_F(RecordNamed, ANewImportMarksEveryChartUntilItsPageIsComputedAgain) {
    computeBoth();
    for (const Image i :
         {Image::Image1, Image::Image2, Image::Image3, Image::Image4, Image::Image5})
        EXPECT_FALSE(stale(i));
    EXPECT_GT(curve_pixels(picture("Image2")).red, 100);
    EXPECT_EQ(curve_pixels(picture("Image2")).grey, 0);
    const QString tip = form->chartToolTip(Image::Image2, QPoint(200, 70));

    ASSERT_EQ(import(recordFile("second.txt", 401)), "");
    for (const Image i :
         {Image::Image1, Image::Image2, Image::Image3, Image::Image4, Image::Image5})
        EXPECT_TRUE(stale(i));
    EXPECT_EQ(form->chartNote(Image::Image2),
              "Not current: first.txt, Duhamel积分法, K 2700, m 9.86, dt 0.02, ξ 0.05, 300 "
              "steps, gf 1");
    EXPECT_EQ(form->chartNote(Image::Image4),
              "Not current: first.txt, Duhamel积分法, dt 0.02, ξ 0.05, 300 steps, gf 1, T 0.05 to "
              "6.00 by 0.05");
    // The curve is greyed, the same points drawn; the note stands in the plot's corner.
    const CurvePixels greyed = curve_pixels(picture("Image2"));
    EXPECT_EQ(greyed.red, 0);
    EXPECT_GT(greyed.grey, 100);
    EXPECT_TRUE(has_note(picture("Image2")));
    EXPECT_EQ(form->chartToolTip(Image::Image2, QPoint(200, 70)), tip);  // it reads as before

    // Computing the time history clears its page only.
    ASSERT_EQ(click("Button1"), "");
    for (const Image i : {Image::Image1, Image::Image2, Image::Image3}) EXPECT_FALSE(stale(i));
    EXPECT_TRUE(stale(Image::Image4));
    EXPECT_EQ(form->chartNote(Image::Image2), "");
    EXPECT_EQ(curve_pixels(picture("Image2")).grey, 0);
    EXPECT_FALSE(has_note(picture("Image2")));
    ASSERT_EQ(click("Button4"), "");
    EXPECT_FALSE(stale(Image::Image4));
    EXPECT_FALSE(stale(Image::Image5));
    EXPECT_EQ(curve_pixels(picture("Image5")).grey, 0);

    // The same file imported again is a new record all the same: its content may have changed.
    ASSERT_EQ(import(path("second.txt")), "");
    EXPECT_TRUE(stale(Image::Image4));
}

// Each field a page's computation reads marks that page's charts when it changes, and only
// those; setting it back to the value computed with clears the mark.
TEST_F(RecordNamed, AFieldChangeMarksTheChartsThatUseIt) {
    computeBoth();
    struct Case {
        const char* field;
        const char* value;
        bool time_history, spectrum;
    } const cases[] = {
        {"Edit1", "2000", true, false},      {"Edit15", "5", true, false},
        {"Edit3", "0.01", true, true},       {"Edit4", "0.02", true, true},
        {"Edit5", "200", true, true},        {"Edit16", "2", true, true},
        {"Edit2", "0.1", false, true},       {"Edit6", "3", false, true},
        {"Edit12", "0.1", false, true},      {"Edit4", "0.050", false, false},  // the same value
        {"Edit7", "read-out", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        const QString was = text(c.field);
        type(c.field, c.value);
        EXPECT_EQ(stale(Image::Image1), c.time_history);
        EXPECT_EQ(stale(Image::Image3), c.time_history);
        EXPECT_EQ(stale(Image::Image5), c.spectrum);
        EXPECT_EQ(curve_pixels(picture("Image3")).red == 0, c.time_history);
        type(c.field, was);
        EXPECT_FALSE(stale(Image::Image1));
        EXPECT_FALSE(stale(Image::Image5));
    }
    selectMethod(1);
    EXPECT_TRUE(stale(Image::Image2));
    EXPECT_TRUE(stale(Image::Image4));
    EXPECT_EQ(form->chartNote(Image::Image4),
              "Not current: first.txt, Duhamel积分法, dt 0.02, ξ 0.05, 300 steps, gf 1, T 0.05 to "
              "6.00 by 0.05");

    // Recomputed with the changed field, the charts are current again; a command that fails
    // leaves a stale chart stale.
    type("Edit4", "0.02");
    type("Edit6", "x");
    EXPECT_EQ(click("Button4"), "'x' is not a valid floating point value.");
    EXPECT_TRUE(stale(Image::Image4));
    type("Edit6", "6.00");
    ASSERT_EQ(click("Button1"), "");
    ASSERT_EQ(click("Button4"), "");
    for (const Image i :
         {Image::Image1, Image::Image2, Image::Image3, Image::Image4, Image::Image5})
        EXPECT_FALSE(stale(i));
    type("Edit4", "0.05");
    EXPECT_EQ(form->chartNote(Image::Image1),
              "Not current: first.txt, Nigam精确方法, K 2700, m 9.86, dt 0.02, ξ 0.02, 300 steps, "
              "gf 1");
}

// The window grows: the charts are drawn again at their new size (those of the page behind when
// it comes to the front), with the same extremes at the frame's edges, and the tooltips read the
// new width; back at the start size they are as drawn.
TEST_F(RecordNamed, ChartsAreDrawnAgainAtTheirNewSize) {
    computeBoth();
    form->show();
    const QImage start = picture("Image2");
    const QImage spectrum = picture("Image5");
    form->resize(1000, 800);
    EXPECT_EQ(picture("Image5").size(), QSize(704, 309));  // the page in front
    EXPECT_GT(curve_pixels(picture("Image5")).red, curve_pixels(spectrum).red);
    form->showPage(kTimeHistoryPage);
    const QImage grown = picture("Image2");
    EXPECT_EQ(grown.size(), QSize(704, 202));
    EXPECT_EQ(grown.size(), image("Image2")->size());
    EXPECT_GT(curve_pixels(grown).red, curve_pixels(start).red);
    // The curve's maximum touches the top of the plot frame, its minimum the bottom.
    const QRect plot = plot_frame(grown.size());
    bool top = false, bottom = false;
    for (int x = plot.left(); x <= plot.right(); ++x) {
        top = top || grown.pixel(x, plot.top()) == kCurveColour ||
              grown.pixel(x, plot.top() + 1) == kCurveColour;
        bottom = bottom || grown.pixel(x, plot.bottom()) == kCurveColour ||
                 grown.pixel(x, plot.bottom() - 1) == kCurveColour;
    }
    EXPECT_TRUE(top);
    EXPECT_TRUE(bottom);
    // The last point sits at the right edge of the frame: t = 300 · 0.02 = 6 s.
    EXPECT_TRUE(form->chartToolTip(Image::Image2, QPoint(plot.right(), 100)).startsWith("t = 6.000 s"));

    type("Edit4", "0.1");  // stale at the new size, then drawn current at the start size
    EXPECT_EQ(picture("Image2").size(), QSize(704, 202));
    EXPECT_EQ(curve_pixels(picture("Image2")).red, 0);
    EXPECT_TRUE(has_note(picture("Image2")));
    type("Edit4", "0.05");
    form->resize(831, 621);
    EXPECT_EQ(picture("Image2"), start);
    form->showPage(kSpectrumPage);
    EXPECT_EQ(picture("Image5"), spectrum);
}

// A stale chart stays greyed under its note wherever it is drawn again: on the other period
// axis, at a new size, and in the picture it is saved or copied as; typed back current, it is
// red on the axis and at the size it then has.
TEST_F(RecordNamed, AStaleChartStaysGreyedOnTheLogAxisAtANewSizeAndWhenSaved) {
    QSettings().remove(TForm1::kLogPeriodAxisKey);
    makeWindow(".");
    computeBoth();
    form->show();
    type("Edit12", "0.1");
    ASSERT_TRUE(stale(Image::Image4));
    const auto expect_greyed = [&](const char* name, Image which) {
        const QImage shown = picture(name);
        EXPECT_EQ(curve_pixels(shown).red, 0);
        EXPECT_GT(curve_pixels(shown).grey, 100);
        EXPECT_TRUE(has_note(shown));
        // The saved picture is the chart as shown, under its title band.
        const QImage saved = form->chartPicture(which);
        EXPECT_EQ(saved.copy(0, saved.height() - shown.height(), shown.width(), shown.height()),
                  shown);
    };
    const QImage linear = picture("Image4");
    form->setLogPeriodAxis(true);
    EXPECT_NE(picture("Image4"), linear);  // drawn again on the log axis
    expect_greyed("Image4", Image::Image4);
    expect_greyed("Image5", Image::Image5);
    EXPECT_TRUE(form->chartReading(Image::Image4)->options.log_periods);

    form->resize(1000, 800);
    EXPECT_EQ(picture("Image4").size(), QSize(704, 308));
    expect_greyed("Image4", Image::Image4);
    EXPECT_TRUE(form->chartReading(Image::Image4)->options.log_periods);

    type("Edit12", "0.05");
    EXPECT_FALSE(stale(Image::Image4));
    EXPECT_EQ(picture("Image4").size(), QSize(704, 308));
    EXPECT_EQ(curve_pixels(picture("Image4")).grey, 0);
    EXPECT_GT(curve_pixels(picture("Image4")).red, 100);
    EXPECT_FALSE(has_note(picture("Image4")));
    EXPECT_TRUE(form->chartReading(Image::Image4)->options.log_periods);
    EXPECT_FALSE(form->chartReading(Image::Image4)->options.stale);
    form->setLogPeriodAxis(false);
    QSettings().remove(TForm1::kLogPeriodAxisKey);
}

}  // namespace
}  // namespace vannoque::testing
