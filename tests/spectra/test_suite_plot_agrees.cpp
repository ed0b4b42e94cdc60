// One suite of the example records, computed on the window's suite page and by the batch
// program's functions (--target, --scale, --select, --plot): the same plot, series by series, and
// the same picture at the page's size and the batch's. Only the verdict's words are each front
// end's own.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>

#include "batch_suite.h"
#include "command_runner.h"
#include "spectrum_plot.h"
#include "suite_page.h"

namespace vannoque {
namespace {

TEST(SuitePlotAgrees, ThePageAndTheBatchDrawOneSuiteAlike) {
    QStringList records;
    for (const QString& name :
         QDir(VANNOQUE_EXAMPLES_DIR "/suite").entryList({"suite_*.AT2"}, QDir::Files, QDir::Name))
        records << QDir(VANNOQUE_EXAMPLES_DIR "/suite").filePath(name);
    ASSERT_EQ(records.size(), 8);

    std::vector<std::string> reports;
    CommandRunner commands{[&](const std::string& m) { reports.push_back(m); }};
    SuitePage page{[](const QString&, const std::function<void(RunControl&)>& work) {
                       RunControl control;
                       work(control);
                   },
                   commands, "."};
    // EN 1998-1 Type 1, ground C, ag 0.25 g; least squares over 0.2–2 s; the best 4.
    page.findChild<QComboBox*>("Code")->setCurrentIndex(2);
    page.findChild<QComboBox*>("Type")->setCurrentIndex(0);
    page.findChild<QComboBox*>("Ground")->setCurrentIndex(2);
    page.findChild<QLineEdit*>("ag")->setText("0.25");
    page.findChild<QLineEdit*>("Grid")->setText("log:0.05:4:60");
    page.findChild<QComboBox*>("Rule")->setCurrentIndex(0);
    page.findChild<QLineEdit*>("Ta")->setText("0.2");
    page.findChild<QLineEdit*>("Tb")->setText("2");
    page.findChild<QLineEdit*>("K")->setText("4");
    page.addPaths(records);
    page.computeSuite();
    ASSERT_TRUE(reports.empty()) << reports.front();
    const SpectrumPlot& shown = page.chartPlot();

    const SpectrumPlot batch = testing::batch_suite_plot(
        QStringList{"--target", "ec8:type=1,ground=C,ag=0.25", "--periods", "log:0.05:4:60",
                    "--scale", "0.2:2", "--select", "4"} +
        records);

    EXPECT_EQ(shown.title, batch.title);
    EXPECT_EQ(shown.title, QStringLiteral("EN 1998-1 Type 1, ground C, ag 0.25 g, ξ = 5 %"));
    EXPECT_EQ(shown.x_title, batch.x_title);
    EXPECT_EQ(shown.y_title, batch.y_title);
    EXPECT_EQ(shown.x_kind, batch.x_kind);
    EXPECT_EQ(shown.separator, batch.separator);
    EXPECT_EQ(shown.stale, batch.stale);
    ASSERT_EQ(shown.series.size(), batch.series.size());
    ASSERT_EQ(shown.series.size(), 1u + 1u + 4u);  // the target, the mean, 4 records
    for (std::size_t i = 0; i < shown.series.size(); ++i) {
        SCOPED_TRACE(i);
        const PlotSeries &a = shown.series[i], &b = batch.series[i];
        EXPECT_EQ(a.label, b.label);
        EXPECT_EQ(a.role, b.role);
        EXPECT_EQ(a.colour, b.colour);
        EXPECT_EQ(a.dash, b.dash);
        EXPECT_EQ(a.x, b.x);
        EXPECT_EQ(a.y, b.y);
    }
    EXPECT_EQ(shown.series[0].role, SeriesRole::Target);
    EXPECT_EQ(shown.series[1].role, SeriesRole::Mean);
    EXPECT_EQ(shown.series[2].label, QStringLiteral("suite_02.AT2 × 1.01542"));
    EXPECT_EQ(shown.shade, batch.shade);
    EXPECT_EQ(shown.shade_label, batch.shade_label);
    EXPECT_EQ(shown.shade_label, QStringLiteral("scaling range 0.2–2 s"));
    EXPECT_EQ(shown.t1, batch.t1);
    EXPECT_EQ(shown.records_label, batch.records_label);
    EXPECT_FALSE(shown.verdict.isEmpty());
    EXPECT_FALSE(batch.verdict.isEmpty());

    // Drawn, they are one picture, at the batch's size and at a chart's.
    SpectrumPlot a = shown, b = batch;
    a.verdict = b.verdict = QStringLiteral("the verdict");
    for (const QSize size : {kPlotSize, QSize(420, 360)}) {
        SCOPED_TRACE(size.width());
        EXPECT_EQ(render_spectrum_plot(a, size), render_spectrum_plot(b, size));
    }
}

}  // namespace
}  // namespace vannoque
