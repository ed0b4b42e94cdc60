/*
 * Paints one spectrum plot onto a painter, always in two passes over the same data: measure works
 * out fonts scaled to the picture, the axes' decade ends, the title, verdict and note boxes, the
 * frame and the legend's place and rows into a Geometry, and paint_at_origin redraws from that
 * Geometry. The legend is placed by sampling every drawn curve into points about two pixels apart
 * and counting how many fall under each candidate box. Painting goes background, title, verdict,
 * shade, grid, ticks, axis titles, T1 mark, curves by role rank, frame, note, legend, so each
 * layer covers the ones before. spectrum_plot_layout reruns measure, so callers see exactly the
 * layout the painting used.
 */
#include "spectrum_plot.h"

#include <QCoreApplication>

#include <QFont>
#include <QFontMetricsF>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

#include "chart.h"

namespace vannoque {
namespace {

// Indexed only through curve_colour, which wraps any number into these kPalette entries.
const QRgb kColours[kPalette] = {
    0x1f77b4, 0xd62728, 0x2ca02c, 0xff7f0e, 0x9467bd, 0x8c564b, 0xe377c2,
    0xbcbd22, 0x17becf, 0x393b79, 0x637939, 0x843c39, 0x7b4173, 0xe7ba52,
    0x6baed6, 0xa55194, 0xf7b6d2, 0x9edae5, 0x525252, 0xc49c94,
};
// pen_of picks from these by dash modulo their count, so a dash of 4 is solid again and a negative
// dash counts as 0.
const Qt::PenStyle kStyles[] = {Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine};
const QColor kMajorGrid(0xc8, 0xc8, 0xc8);
const QColor kMinorGrid(0xe6, 0xe6, 0xe6);
const QColor kBoxOutline(0xa0, 0xa0, 0xa0);
// Out of 255; applied after any stale grey is chosen, so stale Faint curves stay pale too.
constexpr int kFaintAlpha = 60;

// Sizes at 1400 × 840, the batch program's picture; smaller pictures scale them down to a
// least font of 10 px, pens to a least width.
constexpr double kReferenceWidth = 1400, kReferenceHeight = 840, kReferenceFont = 18;
// The least tick-font size in pixels, whatever the picture's size.
constexpr int kLeastFont = 10;

// Scales by the tighter of the two ratios: 700 × 840 gives min(0.5, 1) = 0.5, so 18 · 0.5 = 9,
// raised to 10; 1400 × 840 gives 18.
int font_px_for(QSize size) {
    const double s = std::min(size.width() / kReferenceWidth, size.height() / kReferenceHeight);
    return std::max(kLeastFont, int(std::lround(kReferenceFont * s)));
}

// One family whatever the application's font, so that the window and the batch program draw
// the same text (the window's charts use it too).
QFont font_of(double px, bool bold = false) {
    QFont font(QStringLiteral("Arial"));
    // The size is rounded and kept at 1 px or more, since a pixel size must be positive.
    font.setPixelSize(std::max(1, int(std::lround(px))));
    font.setBold(bold);
    return font;
}

// Drawing order: faint under records, under percentiles, under means, under the target.
int rank(SeriesRole role) {
    switch (role) {
        case SeriesRole::Faint: return 0;
        case SeriesRole::Record: return 1;
        case SeriesRole::Percentile: return 2;
        case SeriesRole::Mean: return 3;
        case SeriesRole::Target: return 4;
    }
    // Reached only for a value outside the enum's cases; it is drawn with the records.
    return 1;
}

// The pen's width is the role's width times k, but never under the role's least: a Target at k =
// 10/18 ≈ 0.56 gets 5 · 0.56 ≈ 2.8, a Faint curve gets 1.2 · 0.56 ≈ 0.67, raised to 1. A stale
// plot swaps the colour for the role's grey.
QPen pen_of(const PlotSeries& s, bool stale, double k) {
    struct Look {
        double width, least;
    };
    Look look{2, 1};
    QColor colour = s.colour == kBlackCurve ? QColor(Qt::black) : curve_colour(s.colour);
    switch (s.role) {
        case SeriesRole::Target:
            look = {5, 2.5};
            if (stale) colour = QColor(kStaleTarget);
            break;
        case SeriesRole::Mean:
            look = {4.5, 2.5};
            if (stale) colour = QColor(kStaleMean);
            break;
        case SeriesRole::Percentile:
            look = {2.5, 1.5};
            if (stale) colour = QColor(kStaleMean);
            break;
        case SeriesRole::Record:
            if (stale) colour = QColor(kStaleRecord);
            break;
        case SeriesRole::Faint:
            look = {1.2, 1};
            if (stale) colour = QColor(kStaleRecord);
            colour.setAlpha(kFaintAlpha);
            break;
    }
    QPen pen(colour, std::max(look.least, look.width * k));
    pen.setStyle(kStyles[std::size_t(std::max(0, s.dash)) % std::size(kStyles)]);
    // Flat caps end each dash and each line exactly at its endpoints.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Log axes can place only positive finite values; every other point breaks the line, both when
// painting and when sampling for the legend.
bool drawn(double x, double y) {
    return x > 0 && y > 0 && std::isfinite(x) && std::isfinite(y);
}

// Whole decades around the values, at least one.
std::pair<double, double> decades_of(double lo, double hi) {
    // The 1e-9 keeps a value at an exact decade from slipping a decade through rounding of log10.
    // Example: lo 0.05 and hi 3 give 0.01 … 10; lo = hi = 1 gives a = b = 0, widened to 1 … 10.
    int a = int(std::floor(std::log10(lo) + 1e-9));
    int b = int(std::ceil(std::log10(hi) - 1e-9));
    if (b <= a) b = a + 1;
    return {std::pow(10.0, a), std::pow(10.0, b)};
}

// A legend line: a pen's sample (or a filled box for the shade) and its text.
struct Entry {
    QPen pen;
    QString text;
    bool box = false;
};

// The verdict in two lines at most: the first filled word by word up to `width`, the rest on
// the second, cut with an ellipsis when it is longer.
QStringList wrap(const QString& text, const QFontMetricsF& fm, double width) {
    // Empty parts are skipped, so runs of spaces do not make empty words.
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty() || width <= 0) return {};
    // The first word always starts line one, even when it alone is wider than width; elidedText
    // then cuts it.
    QString first = words.front();
    qsizetype i = 1;
    while (i < words.size() && fm.horizontalAdvance(first + u' ' + words[i]) <= width)
        first += u' ' + words[i++];
    QStringList lines{fm.elidedText(first, Qt::ElideRight, width)};
    if (i < words.size()) lines << fm.elidedText(words.mid(i).join(u' '), Qt::ElideRight, width);
    return lines;
}

// Everything measured once, for the layout and the painting alike.
struct Geometry {
    SpectrumLayout layout;
    // f / 18, so exactly 1 at 1400 × 840.
    double k = 1;  // pens and lengths relative to the 1400 × 840 picture
    QFont tick_font, title_font, axis_font, legend_font, note_font;
    QStringList verdict;
    QRect title_box, verdict_box, note_box;
    // Rows computed by box_for, texts already elided to the box's width.
    std::vector<Entry> legend;  // as shown (cut to what fits, "… and N more" last)
    int row = 0;                // legend row height
    int swatch = 0;             // legend sample length
};

// Series with an empty label get no line. Target and Mean series before the first other series
// come first; the shade and T1 lines follow, once only, just before the first other series, or
// last when there is none.
std::vector<Entry> legend_entries(const SpectrumPlot& plot, double k, bool short_legend) {
    std::vector<Entry> out;
    bool range_listed = false;
    // range_listed keeps the shade and T1 lines from being added twice, since add_range is called
    // for each non-leading series and once more at the end.
    const auto add_range = [&] {
        if (range_listed) return;
        range_listed = true;
        if (plot.shade && !plot.shade_label.isEmpty())
            out.push_back({QPen(QColor(plot.stale ? kStaleShade : kShadeColour)), plot.shade_label,
                           true});
        if (plot.t1 && !plot.t1_label.isEmpty()) {
            QPen mark(QColor(plot.stale ? kStaleMean : kMarkColour), std::max(1.5, 2.5 * k),
                      Qt::DashLine);
            mark.setCapStyle(Qt::FlatCap);
            out.push_back({mark, plot.t1_label});
        }
    };
    bool records_listed = false;
    for (const PlotSeries& s : plot.series) {
        const bool leading = s.role == SeriesRole::Target || s.role == SeriesRole::Mean;
        if (!leading) add_range();
        if (short_legend && s.role == SeriesRole::Record) {
            // Only the first Record series gets a line, in its own pen, standing for all of them
            // under records_label.
            if (!records_listed) out.push_back({pen_of(s, plot.stale, k), plot.records_label});
            records_listed = true;
            continue;
        }
        if (!s.label.isEmpty()) out.push_back({pen_of(s, plot.stale, k), s.label});
    }
    add_range();
    return out;
}

// Points along every drawn curve (and the marked T1), about two pixels apart, inside the frame:
// what a legend must not cover.
std::vector<QPointF> curve_points(const SpectrumPlot& plot, const SpectrumLayout& l) {
    // Samples each run of drawn points the way painting joins them; an undrawn point resets last,
    // so no segment bridges the gap. A point with no drawn neighbour counts alone when inside the
    // frame.
    std::vector<QPointF> points;
    const QRectF frame(l.frame);
    const auto add_segment = [&](QPointF a, QPointF b) {
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // About 2 px per step: a 10 px segment gives 5 steps, so 6 points. The clamp keeps at
        // least one step, and caps the work at 4000 for a segment that runs far outside the frame.
        const int steps = std::clamp(int(std::ceil(length / 2)), 1, 4000);
        for (int i = 0; i <= steps; ++i) {
            const QPointF q = a + (b - a) * (double(i) / steps);
            if (frame.contains(q)) points.push_back(q);
        }
    };
    for (const PlotSeries& s : plot.series) {
        std::optional<QPointF> last;
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i) {
            if (!drawn(s.x[i], s.y[i])) {
                last.reset();
                continue;
            }
            const QPointF q(l.px(s.x[i]), l.py(s.y[i]));
            if (last)
                add_segment(*last, q);
            else if (frame.contains(q))
                points.push_back(q);
            last = q;
        }
    }
    // The T1 mark is sampled over the frame's full height, so the legend also avoids the dashed
    // line.
    if (plot.t1 && *plot.t1 > 0)
        add_segment({l.px(*plot.t1), double(l.frame.top())}, {l.px(*plot.t1), double(l.frame.bottom())});
    return points;
}

// Counts points inside the box grown by margin on every side, so a legend just touching a curve
// still counts as covering it.
int covered(const std::vector<QPointF>& points, const QRect& box, int margin) {
    const QRectF area = QRectF(box).adjusted(-margin, -margin, margin, margin);
    return int(std::count_if(points.begin(), points.end(),
                             [&](const QPointF& q) { return area.contains(q); }));
}

Geometry measure(const SpectrumPlot& plot, QSize size) {
    Geometry g;
    SpectrumLayout& l = g.layout;
    const int f = font_px_for(size);
    l.font_px = f;
    // f is an int, so k follows the rounded font: at f = 10, k ≈ 0.56.
    g.k = f / kReferenceFont;
    g.tick_font = font_of(f);
    g.title_font = font_of(1.2 * f, true);
    g.axis_font = font_of(1.1 * f);
    g.legend_font = font_of(0.9 * f);
    g.note_font = font_of(0.9 * f);
    const int W = size.width(), H = size.height();

    // The axes' ends.
    double xmin = std::numeric_limits<double>::infinity(), xmax = 0;
    double ymin = std::numeric_limits<double>::infinity(), ymax = 0;
    for (const PlotSeries& s : plot.series)
        for (std::size_t i = 0; i < s.x.size() && i < s.y.size(); ++i)
            if (drawn(s.x[i], s.y[i])) {
                xmin = std::min(xmin, s.x[i]);
                xmax = std::max(xmax, s.x[i]);
                ymin = std::min(ymin, s.y[i]);
                ymax = std::max(ymax, s.y[i]);
            }
    if (xmax == 0) xmin = 0.01, xmax = 10, ymin = 0.01, ymax = 10;  // nothing to draw: empty axes
    std::tie(l.x_lo, l.x_hi) = decades_of(xmin, xmax);
    std::tie(l.y_lo, l.y_hi) = decades_of(ymin, ymax);
    // Only y is limited: values from 1e-8 to 2 give 1e-8 … 10, raised to 10 / 1e5 = 1e-4 with
    // kPlotDecades = 5.
    l.y_lo = std::max(l.y_lo, l.y_hi / std::pow(10.0, kPlotDecades));

    // Title and verdict across the top, then the frame with room for the axes' labels.
    const int pad = int(std::lround(0.4 * f));
    int top = pad;
    if (!plot.title.isEmpty()) {
        const int h = int(std::ceil(QFontMetricsF(g.title_font).height()));
        g.title_box = QRect(pad, top, W - 2 * pad, h);
        top += h + pad / 2;
    }
    const QFontMetricsF verdict_fm(g.tick_font);
    g.verdict = wrap(plot.verdict, verdict_fm, W - 2 * pad);
    if (!g.verdict.isEmpty()) {
        // One line spacing per verdict line, one or two.
        const int h = int(std::ceil(verdict_fm.lineSpacing() * g.verdict.size()));
        g.verdict_box = QRect(pad, top, W - 2 * pad, h);
        top += h;
    }
    top += int(std::lround(0.8 * f));
    // Room on the left for the y tick labels and the turned y title, below for the x tick labels
    // and the x title: 119, 74 and 29 px at f = 18.
    const int left = int(std::lround(6.6 * f)), bottom = int(std::lround(4.1 * f));
    const int right = int(std::lround(1.6 * f));
    // At least 10 px each way, so a tiny picture still gets a frame of positive size.
    l.frame = QRect(left, top, std::max(10, W - left - right), std::max(10, H - top - bottom));

    // The note of a stale plot, across the top of the frame.
    const QFontMetricsF note_fm(g.note_font);
    // A note is shown only for a stale plot; its box is as wide as the elided text plus a pad on
    // each side.
    if (plot.stale && !plot.note.isEmpty()) {
        const QString text = note_fm.elidedText(plot.note, Qt::ElideRight, l.frame.width() - 4 * pad);
        g.note_box = QRect(l.frame.left() + pad, l.frame.top() + pad,
                           int(std::ceil(note_fm.horizontalAdvance(text))) + 2 * pad,
                           int(std::ceil(note_fm.height())) + pad / 2);
    }

    // The legend: its size for the full list and the short one.
    const QFontMetricsF legend_fm(g.legend_font);
    // Each legend row is 1.35 times the font's height.
    g.row = int(std::ceil(legend_fm.height() * 1.35));
    g.swatch = int(std::lround(2 * f));
    // The legend's box for these entries within a width and height: rows that do not fit end
    // in "… and N more", texts too wide are cut in the middle. whole: neither was needed.
    struct Box {
        QSize size;
        bool whole = true;
        std::vector<Entry> shown;
    };
    // rows = max(1, (most_height − pad) / row). With 12 entries and 8 rows, 7 are kept and the
    // last reads "… and 5 more"; with a single row, every entry is hidden behind that line. Texts
    // are cut in the middle to the box's width less the swatch and pads.
    const auto box_for = [&](const std::vector<Entry>& entries, int most_width, int most_height) {
        Box b;
        b.shown = entries;
        const int rows = std::max(1, (most_height - pad) / g.row);
        if (int(b.shown.size()) > rows) {
            const std::size_t hidden = b.shown.size() - std::size_t(rows - 1);
            b.shown.resize(std::size_t(rows - 1));
            b.shown.push_back({QPen(Qt::NoPen), QCoreApplication::translate("vannoque::Charts", "… and %1 more").arg(hidden)});
            b.whole = false;
        }
        double text = 0;
        for (const Entry& e : b.shown) text = std::max(text, legend_fm.horizontalAdvance(e.text));
        const int fixed = pad + g.swatch + pad + pad;
        const int natural = fixed + int(std::ceil(text)) + 1;
        if (natural > most_width) b.whole = false;
        const int width = std::min(most_width, natural);
        for (Entry& e : b.shown) e.text = legend_fm.elidedText(e.text, Qt::ElideMiddle, width - fixed);
        b.size = QSize(width, int(b.shown.size()) * g.row + pad);
        return b;
    };
    const std::vector<Entry> full = legend_entries(plot, g.k, false);
    // No entries: the layout keeps an empty legend and place None, and painting stops before the
    // legend.
    if (full.empty()) return g;
    // Shortening needs a records_label and at least two Record series; otherwise the short list
    // would gain nothing.
    const bool can_shorten =
        !plot.records_label.isEmpty() &&
        std::count_if(plot.series.begin(), plot.series.end(),
                      [](const PlotSeries& s) { return s.role == SeriesRole::Record; }) > 1;
    const std::vector<Entry> brief = can_shorten ? legend_entries(plot, g.k, true) : full;

    const int inset = pad;
    // The top corners start under the note box when there is one, so the legend never covers it.
    const int below_note = g.note_box.isEmpty() ? l.frame.top() + inset : g.note_box.bottom() + inset;
    // The default branch is BottomRight; Outside is placed separately below.
    const auto corner = [&](LegendPlace place, QSize box) {
        const QRect& fr = l.frame;
        switch (place) {
            case LegendPlace::TopRight:
                return QRect(QPoint(fr.right() - inset - box.width(), below_note), box);
            case LegendPlace::TopLeft:
                return QRect(QPoint(fr.left() + inset, below_note), box);
            case LegendPlace::BottomLeft:
                return QRect(QPoint(fr.left() + inset, fr.bottom() - inset - box.height()), box);
            default:
                return QRect(QPoint(fr.right() - inset - box.width(),
                                    fr.bottom() - inset - box.height()),
                             box);
        }
    };
    const LegendPlace corners[] = {LegendPlace::TopRight, LegendPlace::TopLeft,
                                   LegendPlace::BottomLeft, LegendPlace::BottomRight};
    // A legend inside the frame may take at most 60 % of the frame's width.
    const int inside_width = int(0.6 * l.frame.width());
    const int inside_height = l.frame.bottom() - below_note - inset;
    // Sampled with the frame before any shrink for an outside legend; that placement does not use
    // the count.
    const std::vector<QPointF> points = curve_points(plot, l);
    const int margin = std::max(2, pad / 2);

    struct Choice {
        LegendPlace place;
        QRect box;
        bool brief;
        int covered;
        std::vector<Entry> shown;
    };
    std::optional<Choice> best;
    // The first corner that covers no curve point; every corner tried counts for the fewest.
    const auto try_corners = [&](const Box& box, bool is_brief) {
        for (const LegendPlace place : corners) {
            const QRect r = corner(place, box.size);
            const int n = covered(points, r, margin);
            if (!best || n < best->covered) best = Choice{place, r, is_brief, n, box.shown};
            if (n == 0) return true;
        }
        return false;
    };
    // The whole list inside; else right of the frame, when the frame keeps most of the width;
    // else the short list inside; else the list cut to fit; else the fewest points covered.
    const Box whole = box_for(full, inside_width, inside_height);
    // An uncut full list is tried first; a cut one waits, since an outside box or the short list
    // may show everything.
    bool found = whole.whole && try_corners(whole, false);
    if (!found) {
        // 40 % of the width left after the frame's margins; the box may be as tall as the frame.
        const int room = int(0.4 * (W - left - right));
        const Box outside = box_for(full, room, H - top - bottom);
        if (outside.whole) {
            const int gap = int(std::lround(0.8 * f));
            // The frame gives up the box's width plus a gap on its right, and the legend sits in
            // that strip at the frame's top; it counts as covering nothing.
            l.frame.setRight(l.frame.right() - outside.size.width() - gap);
            best = Choice{LegendPlace::Outside,
                          QRect(QPoint(l.frame.right() + gap, l.frame.top()), outside.size), false,
                          0, outside.shown};
            found = true;
        }
    }
    // The short list is tried even when box_for had to cut it too.
    if (!found && can_shorten) found = try_corners(box_for(brief, inside_width, inside_height), true);
    // Runs only when the full list was cut. It may still replace a short-list corner that covers
    // more points.
    if (!found && !whole.whole) try_corners(whole, false);
    // best is always set here: an uncut full list was tried at the corners, or the outside box was
    // taken, or the short list or the cut full list was tried.
    l.place = best->place;
    l.legend = best->box;
    l.short_legend = best->brief;
    l.covered = best->covered;
    g.legend = std::move(best->shown);
    return g;
}

void paint_at_origin(QPainter& p, QSize size, const SpectrumPlot& plot) {
    // The same measure as spectrum_plot_layout, so the painted positions match the layout returned
    // to callers.
    const Geometry g = measure(plot, size);
    const SpectrumLayout& l = g.layout;
    const QRect& fr = l.frame;
    const double k = g.k;
    const int f = l.font_px;
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QColor text(Qt::black);

    if (!g.title_box.isEmpty()) {
        p.setFont(g.title_font);
        p.setPen(text);
        p.drawText(g.title_box, Qt::AlignCenter,
                   QFontMetricsF(g.title_font).elidedText(plot.title, Qt::ElideRight, g.title_box.width()));
    }
    if (!g.verdict.isEmpty()) {
        p.setFont(g.tick_font);
        p.setPen(plot.stale ? QColor(kStaleMean) : text);
        p.drawText(g.verdict_box, Qt::AlignHCenter | Qt::AlignTop, g.verdict.join(u'\n'));
    }

    // The shaded range, under the grid.
    if (plot.shade) {
        // The shaded range is clamped to the frame and drawn only when something of it lies
        // inside.
        const double a = std::clamp(l.px(plot.shade->first), double(fr.left()), double(fr.right()));
        const double b = std::clamp(l.px(plot.shade->second), double(fr.left()), double(fr.right()));
        if (b > a)
            p.fillRect(QRectF(a, fr.top(), b - a, fr.height()),
                       QColor(plot.stale ? kStaleShade : kShadeColour));
    }

    // Grid, ticks and labels.
    const int major_tick = int(std::lround(0.55 * f)), minor_tick = int(std::lround(0.3 * f));
    p.setFont(g.tick_font);
    const QFontMetricsF tick_fm(g.tick_font);
    // Tick counts come from the frame's size in font sizes, at least 2: a 1252 px wide frame at f
    // = 18 gives 1252 / 63 ≈ 19 for x.
    const auto x_ticks = log_ticks(l.x_lo, l.x_hi, std::max(2, int(fr.width() / (3.5 * f))));
    const auto y_ticks = log_ticks(l.y_lo, l.y_hi, std::max(2, int(fr.height() / (2.2 * f))));
    for (const Tick& t : x_ticks) {
        const double x = l.px(t.value);
        // Labelled ticks get the darker grid line, the others the lighter one.
        p.setPen(QPen(t.labelled ? kMajorGrid : kMinorGrid, 1));
        p.drawLine(QPointF(x, fr.top()), QPointF(x, fr.bottom()));
    }
    for (const Tick& t : y_ticks) {
        const double y = l.py(t.value);
        p.setPen(QPen(t.labelled ? kMajorGrid : kMinorGrid, 1));
        p.drawLine(QPointF(fr.left(), y), QPointF(fr.right(), y));
    }
    p.setPen(QPen(text, 1));
    double last_right = -1e9;
    for (const Tick& t : x_ticks) {
        const double x = l.px(t.value);
        p.drawLine(QPointF(x, fr.bottom()), QPointF(x, fr.bottom() + (t.labelled ? major_tick : minor_tick)));
        if (!t.labelled) continue;
        const QString label = tick_label(t.value, t.step, plot.separator);
        const double w = tick_fm.horizontalAdvance(label);
        // last_right holds the right edge of the last label drawn; a label starting within half a
        // font of it is skipped. Its tick mark is still drawn.
        if (x - w / 2 < last_right + 0.5 * f) continue;  // it would touch the one before
        last_right = x + w / 2;
        p.drawText(QRectF(x - w / 2 - f, fr.bottom() + major_tick + 0.15 * f, w + 2 * f, tick_fm.height()),
                   Qt::AlignCenter, label);
    }
    double last_top = 1e9;
    for (const Tick& t : y_ticks) {
        const double y = l.py(t.value);
        p.drawLine(QPointF(fr.left() - (t.labelled ? major_tick : minor_tick), y), QPointF(fr.left(), y));
        if (!t.labelled) continue;
        const double h = tick_fm.height();
        // last_top holds the top of the last label drawn; a label whose bottom would reach below
        // it is skipped.
        if (y + h / 2 > last_top) continue;
        last_top = y - h / 2;
        const QString label = tick_label(t.value, t.step, plot.separator);
        p.drawText(QRectF(0, y - h / 2, fr.left() - major_tick - 0.25 * f, h),
                   Qt::AlignRight | Qt::AlignVCenter, label);
    }
    p.setFont(g.axis_font);
    const QFontMetricsF axis_fm(g.axis_font);
    const double label_bottom = fr.bottom() + major_tick + 0.15 * f + tick_fm.height();
    p.drawText(QRectF(fr.left(), label_bottom + 0.2 * f, fr.width(), axis_fm.height()),
               Qt::AlignCenter, axis_fm.elidedText(plot.x_title, Qt::ElideRight, fr.width()));
    p.save();
    // The origin moves to the picture's left edge at the frame's middle height, then turns so the
    // y title reads upward, centred along the frame's height.
    p.translate(0.25 * f, fr.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-fr.height() / 2.0, 0, fr.height(), axis_fm.height()), Qt::AlignCenter,
               axis_fm.elidedText(plot.y_title, Qt::ElideRight, fr.height()));
    p.restore();

    // The curves, clipped to the frame, each drawn through its points in one path.
    p.save();
    p.setClipRect(fr);
    p.setBrush(Qt::NoBrush);
    // The T1 mark is drawn before the curves, so they pass over it.
    if (plot.t1 && *plot.t1 > 0) {
        QPen mark(QColor(plot.stale ? kStaleMean : kMarkColour), std::max(1.5, 2.5 * k), Qt::DashLine);
        mark.setCapStyle(Qt::FlatCap);
        p.setPen(mark);
        p.drawLine(QPointF(l.px(*plot.t1), fr.top()), QPointF(l.px(*plot.t1), fr.bottom()));
    }
    std::vector<const PlotSeries*> order;
    for (const PlotSeries& s : plot.series) order.push_back(&s);
    // The stable sort keeps the series order within each rank, so a later series of the same role
    // lies over an earlier one.
    std::stable_sort(order.begin(), order.end(), [](const PlotSeries* a, const PlotSeries* b) {
        return rank(a->role) < rank(b->role);
    });
    for (const PlotSeries* s : order) {
        QPainterPath path;
        // An undrawn point closes the subpath; the next drawn point begins a new one with moveTo.
        bool open = false;
        for (std::size_t i = 0; i < s->x.size() && i < s->y.size(); ++i) {
            if (!drawn(s->x[i], s->y[i])) {
                open = false;
                continue;
            }
            const QPointF q(l.px(s->x[i]), l.py(s->y[i]));
            if (open)
                path.lineTo(q);
            else
                path.moveTo(q);
            open = true;
        }
        p.setPen(pen_of(*s, plot.stale, k));
        p.drawPath(path);
    }
    p.restore();
    // The frame's border is drawn after the clip is lifted, over the curves' ends at the edges.
    p.setPen(QPen(text, std::max(1.0, std::round(2 * k))));
    p.setBrush(Qt::NoBrush);
    p.drawRect(fr);

    // The same pad as measure computed, so the note and legend rows line up with their measured
    // boxes.
    const int pad = int(std::lround(0.4 * f));
    // The note box is filled white, hiding the curves beneath it.
    if (!g.note_box.isEmpty()) {
        p.setPen(kBoxOutline);
        p.setBrush(Qt::white);
        p.drawRect(g.note_box);
        p.setPen(text);
        p.setFont(g.note_font);
        p.drawText(g.note_box, Qt::AlignCenter,
                   QFontMetricsF(g.note_font).elidedText(plot.note, Qt::ElideRight, g.note_box.width() - pad));
    }

    // No legend was placed because there were no entries.
    if (l.legend.isEmpty()) return;
    p.setPen(QPen(kBoxOutline, 1));
    p.setBrush(Qt::white);
    p.drawRect(l.legend);
    p.setFont(g.legend_font);
    int y = l.legend.top() + pad / 2;
    for (const Entry& e : g.legend) {
        const double mid = y + g.row / 2.0;
        const int x0 = l.legend.left() + pad;
        if (e.box) {
            // The shade's line shows a filled block at 60 % of the row's height instead of a line.
            p.fillRect(QRectF(x0, mid - g.row * 0.3, g.swatch, g.row * 0.6), e.pen.color());
        } else if (e.pen.style() != Qt::NoPen) {
            p.setPen(e.pen);
            p.drawLine(QPointF(x0, mid), QPointF(x0 + g.swatch, mid));
        }
        p.setPen(text);
        p.drawText(QRectF(x0 + g.swatch + pad, y, l.legend.right() - x0 - g.swatch - pad, g.row),
                   Qt::AlignLeft | Qt::AlignVCenter, e.text);
        y += g.row;
    }
}

}  // namespace

QColor curve_colour(int i) {
    if (i == kBlackCurve) return QColor(Qt::black);
    // The double modulo wraps negative numbers too: −3 gives (−3 + 20) % 20 = 17, and 21 gives 1.
    return QColor(kColours[std::size_t(((i % kPalette) + kPalette) % kPalette)]);
}

double SpectrumLayout::px(double x) const {
    // x_lo maps to the frame's left edge and x_hi to its right: with 0.01 … 10, x = 0.1 lands a
    // third of the width in, log10(10) / log10(1000) = 1/3.
    return frame.left() + std::log10(x / x_lo) / std::log10(x_hi / x_lo) * frame.width();
}

double SpectrumLayout::py(double y) const {
    // Measured up from the frame's bottom, so larger values sit higher.
    return frame.bottom() - std::log10(y / y_lo) / std::log10(y_hi / y_lo) * frame.height();
}

SpectrumLayout spectrum_plot_layout(const SpectrumPlot& plot, QSize size) {
    // The frame and legend rectangles are relative to the picture's top left corner, as
    // paint_spectrum_plot paints relative to where.topLeft().
    return measure(plot, size).layout;
}

void paint_spectrum_plot(QPainter& p, const QRect& where, const SpectrumPlot& plot) {
    // The translation and clip let paint_at_origin work from (0, 0); restore hands the painter
    // back unchanged.
    p.save();
    p.translate(where.topLeft());
    p.setClipRect(QRect(QPoint(0, 0), where.size()));
    paint_at_origin(p, where.size(), plot);
    p.restore();
}

QImage render_spectrum_plot(const SpectrumPlot& plot, QSize size) {
    // RGB32 has no alpha channel; the white background fill covers every pixel.
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paint_spectrum_plot(p, QRect(QPoint(0, 0), size), plot);
    return image;
}

QSize stacked_size(std::size_t count, QSize panel) {
    // A count of 0 still gives one panel's height, matching the single empty plot paint_stacked
    // draws.
    return QSize(panel.width(), panel.height() * int(std::max<std::size_t>(1, count)));
}

void paint_stacked(QPainter& p, const std::vector<SpectrumPlot>& plots, QSize panel) {
    if (plots.empty()) {
        // A default SpectrumPlot has no series, so this panel shows the empty 0.01 … 10 axes.
        paint_spectrum_plot(p, QRect(QPoint(0, 0), panel), SpectrumPlot{});
        return;
    }
    for (std::size_t i = 0; i < plots.size(); ++i)
        paint_spectrum_plot(p, QRect(QPoint(0, int(i) * panel.height()), panel), plots[i]);
}

}  // namespace vannoque
