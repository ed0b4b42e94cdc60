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

// The ten of the usual scientific palette but its grey, then eleven more of other hue or
// lightness: 20 curves before a colour comes again.
const QRgb kColours[kPalette] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2,
    0xbcbd22, 0x17becf, 0x393b79, 0x637939, 0x843c39, 0x7b4173, 0xe7ba52,
    0x6baed6, 0xa55194, 0xf7b6d2, 0x9edae5, 0x525252, 0xc49c94,
};
const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};

QPen curve_pen(const Curve& c) {
    QPen pen(curve_colour(c.colour), 2.5);
    pen.setStyle(kStyles[std::size_t(c.dash) % std::size(kStyles)]);
    return pen;
}

// A damping ratio with many records: its curves, and the quantiles drawn over them.
struct Suite {
    int key;  // the group, or the dash of curves with none
    QString damping, noun;
    std::vector<std::size_t> members;  // indices into the curves
    std::vector<double> period, q16, q50, q84;
};

int key_of(const Curve& c) {
    return c.group >= 0 ? c.group : c.dash;
}

std::vector<Suite> suites_of(const std::vector<Curve>& curves) {
    std::vector<Suite> suites;
    for (std::size_t c = 0; c < curves.size(); ++c) {
        auto it = std::find_if(suites.begin(), suites.end(),
                               [&](const Suite& s) { return s.key == key_of(curves[c]); });
        if (it == suites.end()) {
            suites.push_back(
                {key_of(curves[c]), curves[c].damping, curves[c].noun, {}, {}, {}, {}, {}});
            it = suites.end() - 1;
        }
        it->members.push_back(c);
    }
    std::erase_if(suites, [](const Suite& s) { return s.members.size() <= kFaintAbove; });
    for (Suite& s : suites) {
        // Period by period over the curves of the first one's periods (all of them in a batch:
        // one grid for every record).
        const std::vector<double>& periods = curves[s.members.front()].period;
        s.period = periods;
        std::vector<double> values;
        for (std::size_t j = 0; j < periods.size(); ++j) {
            values.clear();
            for (std::size_t c : s.members)
                if (curves[c].period == periods) values.push_back(curves[c].psa[j]);
            s.q16.push_back(quantile(values, 0.16));
            s.q50.push_back(quantile(values, 0.50));
            s.q84.push_back(quantile(values, 0.84));
        }
    }
    return suites;
}

bool in_suite(const std::vector<Suite>& suites, const Curve& c) {
    return std::any_of(suites.begin(), suites.end(),
                       [&](const Suite& s) { return s.key == key_of(c); });
}

QColor suite_colour(const Suite& s) {
    return curve_colour(s.key);
}

constexpr int kLegendRows = 24;  // beyond this the legend says how many more

// The suite's own pens: the target and the mean stand out from the thin scaled records.
const QPen kTargetPen(Qt::black, 5);
const QPen kMeanPen(QColor(0xd6, 0x27, 0x28), 4.5);
const QColor kShade(0x1f, 0x77, 0xb4, 40);

void paint(QPainter& p, const std::vector<Curve>& given, const QString& title,
           const SuiteOverlay* overlay) {
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(QPoint(0, 0), kPlotSize), Qt::white);
    const QRect area = plot_area();
    const std::vector<Curve>& curves = overlay ? overlay->records : given;

    double xmin = std::numeric_limits<double>::max(), xmax = 0;
    double ymin = std::numeric_limits<double>::max(), ymax = 0;
    const auto extend = [&](const std::vector<double>& period, const std::vector<double>& psa) {
        for (std::size_t i = 0; i < period.size(); ++i)
            if (period[i] > 0 && psa[i] > 0) {
                xmin = std::min(xmin, period[i]);
                xmax = std::max(xmax, period[i]);
                ymin = std::min(ymin, psa[i]);
                ymax = std::max(ymax, psa[i]);
            }
    };
    for (const Curve& c : curves) extend(c.period, c.psa);
    if (overlay) {
        extend(overlay->period, overlay->target);
        if (!overlay->mean.empty()) extend(overlay->period, overlay->mean);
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
    const auto draw = [&](const std::vector<double>& period, const std::vector<double>& psa,
                          const QPen& pen) {
        p.setPen(pen);
        QPainterPath path;
        bool open = false;
        for (std::size_t i = 0; i < period.size(); ++i) {
            const double T = period[i], a = psa[i];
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
    };
    // A suite's own records are few and scaled: each drawn thin, no quantiles over them.
    const std::vector<Suite> suites = overlay ? std::vector<Suite>() : suites_of(curves);
    const auto pen_of = [&](const Curve& c) {
        return overlay ? QPen(curve_colour(c.colour), 1.5) : curve_pen(c);
    };
    p.save();
    p.setClipRect(area);
    if (overlay && overlay->shade) {
        const double x0 = X(overlay->shade->first), x1 = X(overlay->shade->second);
        p.fillRect(QRectF(x0, area.top(), std::max(x1 - x0, 2.0), area.height()), kShade);
    }
    if (overlay && overlay->t1) {
        p.setPen(QPen(QColor(0x1f, 0x77, 0xb4), 2, Qt::DashLine));
        p.drawLine(QPointF(X(*overlay->t1), area.top()), QPointF(X(*overlay->t1), area.bottom()));
    }
    for (const Suite& s : suites) {
        QColor faint = suite_colour(s);
        faint.setAlpha(60);
        for (std::size_t c : s.members) draw(curves[c].period, curves[c].psa, QPen(faint, 1.2));
    }
    for (const Curve& c : curves)
        if (!in_suite(suites, c)) draw(c.period, c.psa, pen_of(c));
    if (overlay) {
        if (!overlay->mean.empty()) draw(overlay->period, overlay->mean, kMeanPen);
        draw(overlay->period, overlay->target, kTargetPen);
    }
    for (const Suite& s : suites) {
        QPen spread(suite_colour(s), 2.5, Qt::DashLine);
        draw(s.period, s.q16, spread);
        draw(s.period, s.q84, spread);
        draw(s.period, s.q50, QPen(suite_colour(s), 4.5));
    }
    p.restore();

    // The legend, right of the frame: the curves drawn on their own, then each suite.
    struct Entry {
        QPen pen;
        QString label;
    };
    std::vector<Entry> entries;
    std::size_t hidden = 0;
    if (overlay) {
        entries.push_back({kTargetPen, overlay->target_label});
        if (!overlay->mean.empty()) entries.push_back({kMeanPen, overlay->mean_label});
        if (overlay->shade)
            entries.push_back({QPen(kShade, 14), QStringLiteral("scaling range %1–%2 s")
                                                     .arg(overlay->shade->first, 0, 'g', 6)
                                                     .arg(overlay->shade->second, 0, 'g', 6)});
        if (overlay->t1)
            entries.push_back({QPen(QColor(0x1f, 0x77, 0xb4), 2, Qt::DashLine),
                               QStringLiteral("T1 = %1 s").arg(*overlay->t1, 0, 'g', 6)});
    }
    for (const Curve& c : curves)
        if (!in_suite(suites, c) && !c.label.isEmpty()) entries.push_back({pen_of(c), c.label});
    for (const Suite& s : suites) {
        QColor faint = suite_colour(s);
        faint.setAlpha(60);
        const QString n = QString::number(s.members.size());
        entries.push_back({QPen(suite_colour(s), 4.5),
                           QStringLiteral("median of %1 %2, %3").arg(n, s.noun, s.damping)});
        entries.push_back({QPen(suite_colour(s), 2.5, Qt::DashLine),
                           QStringLiteral("16th and 84th percentiles, %1").arg(s.damping)});
        entries.push_back(
            {QPen(faint, 1.2), QStringLiteral("the %1 %2, %3").arg(n, s.noun, s.damping)});
    }
    if (entries.size() > kLegendRows) {
        hidden = entries.size() - kLegendRows;
        entries.resize(kLegendRows);
    }
    font.setPixelSize(16);
    p.setFont(font);
    const int lx = area.right() + 20;
    int ly = area.top();
    for (const Entry& e : entries) {
        p.setPen(e.pen);
        p.drawLine(lx, ly + 12, lx + 36, ly + 12);
        p.setPen(Qt::black);
        const int room = kPlotSize.width() - lx - 52;
        p.drawText(QRectF(lx + 44, ly, room, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(e.label, Qt::ElideMiddle, room));
        ly += 26;
    }
    if (hidden > 0) {
        p.setPen(Qt::black);
        p.drawText(QRectF(lx, ly, kPlotSize.width() - lx - 4, 24), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("… and %1 more").arg(hidden));
    }

    // The title, above the frame.
    if (!title.isEmpty()) {
        font.setPixelSize(22);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QRectF(10, 10, kPlotSize.width() - 20, 40), Qt::AlignCenter, title);
    }
}

}  // namespace

QColor curve_colour(int i) {
    return QColor(kColours[std::size_t(i) % kPalette]);
}

double quantile(std::vector<double>& values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const double h = (double(values.size()) - 1) * p;
    const std::size_t lo = std::size_t(std::floor(h));
    if (lo + 1 >= values.size()) return values.back();
    return values[lo] + (h - double(lo)) * (values[lo + 1] - values[lo]);
}

QRect plot_area() {
    return QRect(150, 70, 800, kPlotSize.height() - 70 - 110);
}

QImage render_plot(const std::vector<Curve>& curves, const QString& title,
                   const SuiteOverlay* overlay) {
    QImage image(kPlotSize, QImage::Format_RGB32);
    QPainter p(&image);
    paint(p, curves, title, overlay);
    return image;
}

void write_plot(const QString& path, const std::vector<Curve>& curves, const QString& title,
                const SuiteOverlay* overlay) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(kPlotSize);
        svg.setViewBox(QRect(QPoint(0, 0), kPlotSize));
        svg.setTitle(QStringLiteral("Response spectra"));
        QPainter p(&svg);
        paint(p, curves, title, overlay);
    } else if (!render_plot(curves, title, overlay).save(&buffer, "PNG")) {
        fail("Stream write error");
    }
    write_file_keeping_it(path, buffer.data());
}

}  // namespace vannoque::spectra
