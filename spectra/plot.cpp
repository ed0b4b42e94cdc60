/*
 * Draws the panels stacked into a memory buffer, as SVG when the path ends in .svg (any case) and
 * as PNG otherwise, then writes those bytes with write_file_keeping_it.
 */
#include "plot.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include "atomic_file.h"
#include "errors.h"

namespace vannoque::spectra {

void write_plot(const QString& path, const std::vector<SpectrumPlot>& panels) {
    const QSize size = stacked_size(panels.size(), kPlotSize);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(0, 0), size));
        svg.setTitle(QStringLiteral("Response spectra"));
        QPainter p(&svg);
        paint_stacked(p, panels, kPlotSize);
    } else {
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter p(&image);
            paint_stacked(p, panels, kPlotSize);
        }
        if (!image.save(&buffer, "PNG")) fail("Stream write error");
    }
    write_file_keeping_it(path, buffer.data());
}

}  // namespace vannoque::spectra
