#include "plot.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "atomic_file.h"
#include "errors.h"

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

}  // namespace vannoque::spectra
