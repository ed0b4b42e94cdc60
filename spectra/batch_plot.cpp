/*
 * Builds the batch plot's panels: each record's or pair's PSA curves, and an optional Fourier
 * panel whose curves reuse their record's PSA colour. Items run now take their curves from
 * PlotData; items an earlier run wrote are read from their CSV and Fourier files. record_panels
 * fills colour_of while adding PSA curves and only then builds the Fourier panel, so that order
 * must hold. A file that fails to read is added to failures, and that item is left out rather than
 * stopping the plot.
 */
#include "batch_plot.h"

#include <QStringList>
#include <algorithm>

#include "errors.h"
#include "pairs.h"
#include "text.h"

namespace vannoque::spectra {
namespace {

QString damping_label(double xi) {
    // Six significant digits of the percentage; for example 0.05 gives "ξ = 5 %".
    return QStringLiteral("ξ = %1 %").arg(xi * 100, 0, 'g', 6);
}

// One item's curves: a record's PSA per damping ratio, or a pair's RotD50 solid and RotD100
// dashed in one colour with one legend line (the title says which is which); a suite of many
// pairs per quantity and damping ratio.
void add_curves(const Options& o, const Item& item, std::size_t i, const PlotData& data,
                std::vector<Curve>& plotted, int& colour_of) {
    for (std::size_t k = 0; k < data.curves[i].size(); ++k) {
        const PsaCurve& c = data.curves[i][k];
        const auto d = std::find(o.spectrum.dampings.begin(), o.spectrum.dampings.end(), c.damping);
        // The damping's position in the option list, so a ratio keeps the same dash across items;
        // a ratio missing from the list gets the list's size.
        const int dash = int(d - o.spectrum.dampings.begin());
        if (!o.rotd) {
            // The item's first curve's colour is kept for its Fourier curve; each record curve
            // gets its own colour, its index in plotted.
            if (colour_of < 0) colour_of = int(plotted.size());
            plotted.push_back({item.name + ", " + damping_label(c.damping),
                               damping_label(c.damping), c.period, c.psa, int(plotted.size()),
                               dash});
            continue;
        }
        // Each pair and damping pushes two curves, so halving numbers them; at plotted size 4 both
        // curves get colour 2. colour_of stays -1 for pairs.
        const int colour = int(plotted.size() / 2);
        // at throws if the RotD100 curves are fewer than the RotD50 ones.
        const PsaCurve& c100 = data.curves100[i].at(k);
        const auto [a, b] = o.pairs[i];
        const QString label = pair_label(record_name(o.records[a]), record_name(o.records[b])) +
                              ", " + damping_label(c.damping);
        for (const int quantity : {0, 1}) {
            const QString what =
                quantity ? QStringLiteral("RotD100, ") : QStringLiteral("RotD50, ");
            // Only RotD50 carries the legend label, giving one legend line; RotD100 takes the odd
            // dash 2*dash+1.
            plotted.push_back({quantity ? QString() : label, what + damping_label(c.damping),
                               c.period, quantity ? c100.psa : c.psa, colour, quantity,
                               2 * dash + quantity, QStringLiteral("pairs")});
        }
    }
}

// The Fourier panel's curves, each in its record's PSA colour where it has one.
std::vector<FourierCurve> fourier_curves(const Options& o, const std::vector<Item>& items,
                                         const std::vector<char>& failed,
                                         const std::vector<char>& skip, PlotData& data,
                                         const std::vector<int>& colour_of,
                                         std::vector<std::string>& failures) {
    std::vector<FourierCurve> spectra;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (failed[i]) continue;
        FourierRows& f = data.fourier[i];
        // Items an earlier run wrote have no spectrum in data, so their Fourier file is read back.
        if (skip[i]) try {
                f = read_fourier_rows(fourier_path(o.out_dir, o.records[i]));
            } catch (const AppError& e) {
                failures.push_back(items[i].who + ": " + e.what());
                continue;
            }
        if (f.spectrum.frequency.empty()) continue;  // cancelled before it ran
        // The vectors are moved out of data.fourier, so the panel can be built only once from it.
        spectra.push_back({items[i].name, std::move(f.spectrum.frequency),
                           std::move(f.spectrum.amplitude), std::move(f.smoothed.frequency),
                           std::move(f.smoothed.amplitude),
                           colour_of[i] >= 0 ? colour_of[i] : int(spectra.size())});
    }
    return spectra;
}

}  // namespace

QString plot_title(const Options& o) {
    QStringList dampings;
    for (double xi : o.spectrum.dampings) dampings << QString::number(xi * 100, 'g', 6);
    double lo = 0, hi = 0;
    int n = 0;
    // Only positive periods count, and lo and hi start at the first one: periods {0, 0.1, 1} give
    // "2 periods from 0.1 to 1 s". With none it reads 0 to 0.
    for (double T : o.spectrum.periods)
        if (T > 0) {
            lo = n ? std::min(lo, T) : T;
            hi = n ? std::max(hi, T) : T;
            ++n;
        }
    const QString method = o.rotd ? QStringLiteral("RotD50 (solid) and RotD100 (dashed)")
                                  : QStringLiteral("PSA by the %1")
                                        .arg(o.spectrum.method == Method::Nigam
                                                 ? QStringLiteral("exact method (Nigam–Jennings)")
                                                 : QStringLiteral("Duhamel integral (Simpson)"));
    return QStringLiteral("%1, ξ = %2 %, %3 periods from %4 to %5 s")
        .arg(method, dampings.join(", "), QString::number(n), QString::number(lo, 'g', 6),
             QString::number(hi, 'g', 6));
}

bool record_panels(const Options& o, const std::vector<Item>& items,
                   const std::vector<char>& failed, const std::vector<char>& skip, PlotData& data,
                   std::vector<std::string>& failures, PlotPanels& panels) {
    std::vector<Curve> plotted;
    std::vector<int> colour_of(items.size(), -1);  // a record's first curve's colour, for its FAS
    // A suite skips this loop, so it draws no PSA curves here and colour_of stays -1.
    for (std::size_t i = 0; i < items.size() && !o.suite; ++i) {
        if (failed[i]) continue;
        if (skip[i]) {  // a result of an earlier run: drawn from its file
            try {
                // A pair's file gives RotD50 from column 3 and RotD100 from column 4; a record's
                // PSA_g is column 6. Period-0 rows are left out.
                data.curves[i] = read_psa_curves(items[i].output, false, o.rotd ? 3 : 6);
                if (o.rotd) data.curves100[i] = read_psa_curves(items[i].output, false, 4);
            } catch (const AppError& e) {
                failures.push_back(items[i].who + ": " + e.what());
                continue;
            }
        }
        add_curves(o, items[i], i, data, plotted, colour_of[i]);
    }
    // The title is set only when a PSA curve was drawn, and the return value says whether one was.
    const bool drew_psa = !plotted.empty();
    if (drew_psa) {
        panels.curves = std::move(plotted);
        panels.title = plot_title(o);
    }
    // The Fourier panel is built even when no PSA curve was drawn.
    if (o.fourier)
        panels.fourier = fourier_curves(o, items, failed, skip, data, colour_of, failures);
    return drew_psa;
}

}  // namespace vannoque::spectra
