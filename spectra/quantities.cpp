#include "quantities.h"

#include <tbb/parallel_for.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>

#include "solvers.h"
#include "sweep_engine.h"

namespace vannoque::spectra {

std::vector<SpectrumRow> response_spectrum(std::span<const double> record, double dt,
                                           std::span<const double> periods,
                                           std::span<const double> dampings, Method method) {
    double pga = 0;
    for (double a : record) pga = std::max(pga, std::fabs(a));
    std::vector<double> positive;
    for (double T : periods)
        if (T > 0) positive.push_back(T);

    // Each damping ratio is one engine sweep (all the threads the process may have; the program
    // caps the whole process with --jobs).
    std::vector<SweepPeaks> peaks(dampings.size());
    tbb::parallel_for(std::size_t{0}, dampings.size(), [&](std::size_t d) {
        peaks[d] = sweep_peaks(method, positive, record, dt, dampings[d], 1.0);
    });

    std::vector<SpectrumRow> rows;
    rows.reserve(dampings.size() * periods.size());
    for (std::size_t d = 0; d < dampings.size(); ++d) {
        std::size_t k = 0;  // index among the positive periods
        for (double T : periods) {
            if (T == 0) {
                rows.push_back({dampings[d], 0, 0, 0.0, pga / kGravity, 0.0, pga / kGravity});
                continue;
            }
            const SweepPeaks& p = peaks[d];
            const double w = 2 * std::numbers::pi / T;
            SpectrumRow row{dampings[d], T, p.disp[k], {}, {}, {}, w * w * p.disp[k] / kGravity};
            if (method == Method::Nigam) {
                row.sv = p.velocity[k];
                row.sa = p.acceleration[k] / kGravity;
                row.psv = w * p.disp[k];
            }
            rows.push_back(row);
            ++k;
        }
    }
    return rows;
}

namespace {

void append_number(QByteArray& out, double value) {
    char buffer[32];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 6).ptr;
    out.append(buffer, end - buffer);
}

void append_field(QByteArray& out, const std::optional<double>& value) {
    out += ',';
    if (value) append_number(out, *value);
}

QByteArray quoted(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos)
        return QByteArray(text.data(), qsizetype(text.size()));
    QByteArray q = "\"";
    for (char c : text) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + '"';
}

}  // namespace

QByteArray csv_rows(std::string_view record, const std::vector<SpectrumRow>& rows) {
    const QByteArray name = quoted(record);
    QByteArray out;
    out.reserve(qsizetype(rows.size() * (name.size() + 100)));
    for (const SpectrumRow& r : rows) {
        out += name;
        append_field(out, r.damping);
        append_field(out, r.period);
        append_field(out, r.sd);
        append_field(out, r.sv);
        append_field(out, r.sa);
        append_field(out, r.psv);
        append_field(out, r.psa);
        out += '\n';
    }
    return out;
}

}  // namespace vannoque::spectra
