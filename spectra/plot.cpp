#include "plot.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <limits>

#include "atomic_file.h"
#include "errors.h"

namespace vannoque::spectra {
namespace {

// Decades shown on an axis: whole powers of ten around the data, at least one decade.
struct Decades {
    int lo, hi;
};

Decades decades(double min, double max) {
    int lo = int(std::floor(std::log10(min) + 1e-9));
    int hi = int(std::ceil(std::log10(max) - 1e-9));
    if (hi <= lo) hi = lo + 1;
    return {lo, hi};
}

QString decade_label(int k) {
    return QString::number(std::pow(10.0, k), 'g', 12);
}

const QColor kColours[] = {QColor(0x1f, 0x77, 0xb4), QColor(0xd6, 0x27, 0x28),
                           QColor(0x2c, 0xa0, 0x2c), QColor(0xff, 0x7f, 0x0e),
                           QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
                           QColor(0xe3, 0x77, 0xc2), QColor(0x17, 0xbe, 0xcf)};
const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};

QPen curve_pen(const Curve& c) {
    QPen pen(kColours[std::size_t(c.colour) % std::size(kColours)], 2.5);
    pen.setStyle(kStyles[std::size_t(c.dash) % std::size(kStyles)]);
    return pen;
}

constexpr int kLegendRows = 24;  // beyond this the legend says how many more

void paint(QPainter& p, const std::vector<Curve>& curves) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), kPlotSize), Qt::white);
    const QRect area = plot_area();

    double xmin = std::numeric_limits<double>::max(), xmax = 0;
    double ymin = std::numeric_limits<double>::max(), ymax = 0;
    for (const Curve& c : curves)
        for (std::size_t i = 0; i < c.period.size(); ++i)
            if (c.period[i] > 0 && c.psa[i] > 0) {
                xmin = std::min(xmin, c.period[i]);
                xmax = std::max(xmax, c.period[i]);
                ymin = std::min(ymin, c.psa[i]);
                ymax = std::max(ymax, c.psa[i]);
            }
    if (xmax == 0) xmin = 0.1, xmax = 1, ymin = 0.1, ymax = 1;  // nothing to draw: empty axes
    const Decades dx = decades(xmin, xmax);
    Decades dy = decades(ymin, ymax);
    dy.lo = std::max(dy.lo, dy.hi - 5);  // the long-period tail below five decades is cut

    const auto X = [&](double T) {
        return area.left() + (std::log10(T) - dx.lo) / (dx.hi - dx.lo) * area.width();
    };
    const auto Y = [&](double a) {
        return area.bottom() - (std::log10(a) - dy.lo) / (dy.hi - dy.lo) * area.height();
    };

    QFont font = p.font();
    font.setPixelSize(18);
    p.setFont(font);
    const QPen grid(QColor(0xd8, 0xd8, 0xd8), 1);
    const QPen black(Qt::black, 2);

    // Grid and ticks: decades with labels, 2…9 between them.
    for (int k = dx.lo; k <= dx.hi; ++k)
        for (int m = 1; m <= (k < dx.hi ? 9 : 1); ++m) {
            const double x = X(m * std::pow(10.0, k));
            p.setPen(grid);
            p.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
            p.setPen(black);
            p.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + (m == 1 ? 10 : 5)));
            if (m == 1)
                p.drawText(QRectF(x - 60, area.bottom() + 14, 120, 24), Qt::AlignCenter,
                           decade_label(k));
        }
    for (int k = dy.lo; k <= dy.hi; ++k)
        for (int m = 1; m <= (k < dy.hi ? 9 : 1); ++m) {
            const double y = Y(m * std::pow(10.0, k));
            p.setPen(grid);
            p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
            p.setPen(black);
            p.drawLine(QPointF(area.left() - (m == 1 ? 10 : 5), y), QPointF(area.left(), y));
            if (m == 1)
                p.drawText(QRectF(area.left() - 134, y - 12, 120, 24),
                           Qt::AlignRight | Qt::AlignVCenter, decade_label(k));
        }
    p.setPen(black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);

    font.setPixelSize(20);
    p.setFont(font);
    p.drawText(QRectF(area.left(), area.bottom() + 44, area.width(), 30), Qt::AlignCenter,
               QStringLiteral("Period T (s)"));
    p.save();
    p.translate(area.left() - 100, area.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-area.height() / 2.0, -30, area.height(), 30), Qt::AlignCenter,
               QStringLiteral("Pseudo-spectral acceleration PSA (g)"));
    p.restore();

    // The curves, clipped to the frame; a point with nothing to show breaks the line.
    p.save();
    p.setClipRect(area);
    for (std::size_t c = 0; c < curves.size(); ++c) {
        p.setPen(curve_pen(curves[c]));
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < curves[c].period.size(); ++i) {
            const double T = curves[c].period[i], a = curves[c].psa[i];
            if (!(T > 0 && a > 0)) {
                open = false;
                continue;
            }
            const QPointF point(X(T), Y(a));
            if (open)
                path.lineTo(point);
            else
                path.moveTo(point);
            open = true;
        }
        p.drawPath(path);
    }
    p.restore();

    // The legend, right of the frame.
    font.setPixelSize(16);
    p.setFont(font);
    const int lx = area.right() + 20;
    int ly = area.top();
    for (std::size_t c = 0; c < curves.size() && c < kLegendRows; ++c, ly += 26) {
        p.setPen(curve_pen(curves[c]));
        p.drawLine(lx, ly + 12, lx + 36, ly + 12);
        p.setPen(Qt::black);
        const int room = kPlotSize.width() - lx - 52;
        p.drawText(QRectF(lx + 44, ly, room, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(curves[c].label, Qt::ElideMiddle, room));
    }
    if (curves.size() > kLegendRows) {
        p.setPen(Qt::black);
        p.drawText(QRectF(lx, ly, kPlotSize.width() - lx - 4, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("… and %1 more").arg(curves.size() - kLegendRows));
    }
}

}  // namespace

QRect plot_area() {
    return QRect(150, 30, 800, kPlotSize.height() - 30 - 110);
}

QImage render_plot(const std::vector<Curve>& curves) {
    QImage image(kPlotSize, QImage::Format_RGB32);
    QPainter p(&image);
    paint(p, curves);
    return image;
}

void write_plot(const QString& path, const std::vector<Curve>& curves) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(kPlotSize);
        svg.setViewBox(QRect(QPoint(0, 0), kPlotSize));
        svg.setTitle(QStringLiteral("Response spectra"));
        QPainter p(&svg);
        paint(p, curves);
    } else if (!render_plot(curves).save(&buffer, "PNG")) {
        fail("Stream write error");
    }
    write_file_atomically(path, buffer.data());
}

}  // namespace vannoque::spectra
