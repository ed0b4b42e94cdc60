#include "pairs.h"

#include <QDir>
#include <algorithm>

#include "errors.h"
#include "quantities.h"
#include "rotd.h"

namespace vannoque::spectra {
namespace {

std::string text_of(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

}  // namespace

QString pair_name(const RecordArgument& first, const RecordArgument& second) {
    return record_name(first) + '+' + record_name(second);
}

QString pair_label(const QString& first, const QString& second) {
    const auto kind = [](QChar c) { return c.isLetter() ? 1 : c.isDigit() ? 2 : 0; };
    const qsizetype n = std::min(first.size(), second.size());
    qsizetype head = 0, tail = 0;
    while (head < n && first[head] == second[head]) ++head;
    if (head == first.size() && head == second.size()) return first;
    while (tail < n - head && first[first.size() - 1 - tail] == second[second.size() - 1 - tail])
        ++tail;
    // The differing parts, first[head, first.size() − tail) and second's, widened to whole runs:
    // back while the common head's last character runs on into either part, on while the
    // common tail's first one runs back into either.
    const auto runs_on = [&](QChar edge, const QString& s, qsizetype at) {
        return at >= head && at < s.size() - tail && kind(s[at]) == kind(edge);
    };
    while (head > 0 && kind(first[head - 1]) != 0 &&
           (runs_on(first[head - 1], first, head) || runs_on(first[head - 1], second, head)))
        --head;
    while (tail > 0) {
        const QChar edge = first[first.size() - tail];
        if (kind(edge) == 0 || !(runs_on(edge, first, first.size() - tail - 1) ||
                                 runs_on(edge, second, second.size() - tail - 1)))
            break;
        --tail;
    }
    return first.left(head) + first.mid(head, first.size() - head - tail) + '+' +
           second.mid(head, second.size() - head - tail) + first.right(tail);
}

QString pair_output_path(const QString& dir, const RecordArgument& first,
                         const RecordArgument& second) {
    return QDir(dir).filePath(pair_name(first, second) + ".rotd.csv");
}

PairResult process_pair(const RecordArgument& first, const RecordArgument& second,
                        const RecordRequest& request, RunControl* control) {
    const GroundRecord ground1 = read_checked_record(first, request, control);
    const GroundRecord ground2 = read_checked_record(second, request, control);
    require_same_time_step(record_who(first), ground1.dt, record_who(second), ground2.dt);

    // Each component processed alone, as for its own spectrum, both at the first's time step
    // (the pair's, as the RotD below): the same pads, so their samples stay aligned in time.
    const auto processed = [&](const GroundRecord& ground, const RecordArgument& record) {
        try {
            return request.processing.any()
                       ? process_samples(ground.samples, ground1.dt, request.processing).samples
                       : ground.samples;
        } catch (const AppError& e) {
            fail(record_who(record) + ": " + e.what());
        }
    };
    const std::vector<double> a1 = processed(ground1, first);
    const std::vector<double> a2 = processed(ground2, second);

    const std::string who = record_who(first) + "+" + record_who(second);
    const std::string name = text_of(pair_name(first, second));
    PairResult result;
    QByteArray csv;
    // Every damping ratio's periods in the lanes of one sweep.
    std::vector<RotdRow> all;
    try {
        all = rotd_spectra(a1, a2, ground1.dt, request.spectrum.periods, request.spectrum.dampings,
                           request.spectrum.gravity, control);
    } catch (const AppError& e) {
        fail(who + ": " + e.what());
    }
    const std::size_t P = request.spectrum.periods.size();
    for (std::size_t d = 0; d < request.spectrum.dampings.size(); ++d) {
        const double xi = request.spectrum.dampings[d];
        const std::vector<RotdRow> rows(all.begin() + std::ptrdiff_t(d * P),
                                        all.begin() + std::ptrdiff_t((d + 1) * P));
        csv += rotd_rows(name, xi, rows);
        if (request.keep_rows) {
            PsaCurve rotd50{xi, {}, {}}, rotd100{xi, {}, {}};
            for (const RotdRow& r : rows)
                if (r.period > 0) {
                    rotd50.period.push_back(r.period);
                    rotd50.psa.push_back(r.rotd50);
                    rotd100.period.push_back(r.period);
                    rotd100.psa.push_back(r.rotd100);
                }
            result.rotd50.push_back(std::move(rotd50));
            result.rotd100.push_back(std::move(rotd100));
        }
    }

    if (request.out_dir) {
        const QString path = pair_output_path(*request.out_dir, first, second);
        write_result_file(who, path,
                          QByteArray(kRotdHeader.data(), qsizetype(kRotdHeader.size())) + csv);
    } else {
        result.csv = std::move(csv);
    }
    return result;
}

}  // namespace vannoque::spectra
