#include "plot.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "atomic_file.h"
#include "errors.h"
#include "time_history_plot.h"

namespace vannoque::spectra {

void write_plot(const QString& path, const std::vector<SpectrumPlot>& panels) {
    if (panels.empty()) return write_panels(path, {});
    std::vector<PlotPanel> painters;
    for (const SpectrumPlot& plot : panels)
        painters.push_back([&plot](QPainter& p, const QRect& where) {
            paint_spectrum_plot(p, where, plot);
        });
    write_panels(path, painters);
}

void write_panels(const QString& path, const std::vector<PlotPanel>& panels) {
    const QSize size = stacked_size(panels.size(), kPlotSize);
    const auto paint = [&](QPainter& p) {
        if (panels.empty()) paint_stacked(p, {}, kPlotSize);
        for (std::size_t i = 0; i < panels.size(); ++i)
            panels[i](p, QRect(QPoint(0, int(i) * kPlotSize.height()), kPlotSize));
    };
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Response spectra"));
        QPainter p(&svg);
        paint(p);
    } else {
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter p(&image);
            paint(p);
        }
        if (!image.save(&buffer, "PNG")) fail("Stream write error");
    }
    write_file_keeping_it(path, buffer.data());
}

std::vector<PlotPanel> match_panels(const MatchDrawing& m) {
    SpectrumPlot spectra;
    spectra.title = m.title;
    spectra.verdict = m.verdict;
    spectra.x_title = kPeriodTitle;
    spectra.y_title = kPsaTitle;
    // The seed as recorded, faint, and scaled by the matching's first step: what the matching
    // itself changed is the distance from the scaled seed to the matched record.
    spectra.series.push_back({m.target_label, m.period, m.target, SeriesRole::Target, kBlackCurve, 0});
    spectra.series.push_back({QStringLiteral("seed as recorded"), m.period, m.recorded,
                              SeriesRole::Record, 0, 2});
    spectra.series.push_back({m.scaled_label, m.period, m.scaled, SeriesRole::Record, 0, 1});
    spectra.series.push_back({QStringLiteral("matched"), m.period, m.matched, SeriesRole::Mean,
                              kMeanColour, 0});
    spectra.shade = std::pair{m.ta, m.tb};
    spectra.shade_label = m.range_label;
    std::vector<PlotPanel> panels;
    panels.push_back([spectra](QPainter& p, const QRect& where) {
        paint_spectrum_plot(p, where, spectra);
    });
    for (const MatchHistory& history : m.histories) {
        TimeHistoryPlot h;
        h.title = history.title;
        h.dt = history.dt;
        for (const MatchHistoryRow& row : history.rows)
            h.rows.push_back({row.y_title,
                              {{m.scaled_label, row.before, 0, true},
                               {QStringLiteral("matched"), row.after, kMeanColour, false}}});
        panels.push_back([h](QPainter& p, const QRect& where) {
            paint_time_history_plot(p, where, h);
        });
    }
    return panels;
}

}  // namespace vannoque::spectra
