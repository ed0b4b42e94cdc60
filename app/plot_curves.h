// The curves of the batch program's plots as plain data (records_plot.h draws them): QtCore's
// QString and no more, so that the program assembles them without loading the drawing code.
#pragma once

#include <QString>
#include <vector>

namespace vannoque {

struct Curve {
    QString label;                    // empty: no line of its own in the legend
    QString damping;                  // "ξ = 5 %": names a suite of many records
    std::vector<double> period, psa;  // s, g; points with a period or PSA ≤ 0 are left out
    int colour = 0;                   // the curve's number: a colour of its own up to kPalette
    int dash = 0;  // the damping ratio's number: solid, dashed, dotted, dash-dotted
    int group = -1;  // a suite is the curves of one group (-1: of one dash)
    QString noun = QStringLiteral("records");  // what the curves of a suite are, for its legend
};

// A record's Fourier amplitude spectrum (mm/s) at its frequencies (Hz), and its smoothing at
// the smoothing's own centres.
struct FourierCurve {
    QString label;
    std::vector<double> frequency, amplitude;
    std::vector<double> smoothed_frequency, smoothed;
    int colour = 0;
};

// A matched record (or pair) in the batch program's plot (spectra/plot.h draws it): its spectra
// before and after matching over the shaded range, then each component's acceleration,
// velocity and displacement before (the seed scaled by the matching's first step) and after.
struct MatchHistoryRow {
    QString y_title;  // "a (g)", "v (mm/s)", "d (mm)"
    std::vector<double> before, after;
};

struct MatchHistory {
    QString title;
    double dt = 0.01;  // s
    std::vector<MatchHistoryRow> rows;
};

struct MatchDrawing {
    QString title, verdict;
    QString target_label, scaled_label;  // the legend's lines of the target and the scaled seed
    std::vector<double> period;          // s
    std::vector<double> target, recorded, scaled, matched;  // g, at the periods
    double ta = 0, tb = 0;  // the matching range (s)
    QString range_label;
    std::vector<MatchHistory> histories;  // one per component
};

}  // namespace vannoque
