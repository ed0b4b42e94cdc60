/*
 * Builds the names and results of RotD pairs of components. pair_label merges two component names
 * into one legend label, and pair_output_path places a pair's file under its pair_name.
 * process_pair runs app::run_pair on both components and turns each damping ratio's curve into CSV
 * rows and, when the request keeps rows, into RotD50 and RotD100 curves for the plot. The CSV is
 * either written with its header into the output folder or returned without it.
 */
#include "pairs.h"

#include <QDir>
#include <algorithm>

#include "errors.h"
#include "text.h"
#include "result_files.h"
#include "rotd_pair.h"

namespace vannoque::spectra {

QString pair_label(const QString& first, const QString& second) {
    // Classes a character as letter (1), digit (2) or other (0); only runs of one class widen the
    // differing part.
    const auto kind = [](QChar c) { return c.isLetter() ? 1 : c.isDigit() ? 2 : 0; };
    const qsizetype n = std::min(first.size(), second.size());
    qsizetype head = 0, tail = 0;
    while (head < n && first[head] == second[head]) ++head;
    // Identical names have no differing part, so the label is just the name.
    if (head == first.size() && head == second.size()) return first;
    // The tail stops before the common head in the shorter name, so head and tail never overlap.
    // For "CLS000.AT2" and "CLS090.AT2" the head is 4 ("CLS0") and the tail is 5 ("0.AT2").
    while (tail < n - head && first[first.size() - 1 - tail] == second[second.size() - 1 - tail])
        ++tail;
    // The differing parts, first[head, first.size() − tail) and second's, widened to whole runs:
    // back while the common head's last character runs on into either part, on while the
    // common tail's first one runs back into either.
    const auto runs_on = [&](QChar edge, const QString& s, qsizetype at) {
        return at >= head && at < s.size() - tail && kind(s[at]) == kind(edge);
    };
    // In that example the head shrinks from 4 to 3, because "0" runs on into the digit part "0",
    // and stops at the letter "S". The tail then shrinks from 5 to 4 and stops at ".", which is
    // class 0.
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
    // Rebuilds the label as the common head, first's part, '+', second's part and the common tail,
    // so the example gives "CLS" + "000" + "+" + "090" + ".AT2".
    return first.left(head) + first.mid(head, first.size() - head - tail) + '+' +
           second.mid(head, second.size() - head - tail) + first.right(tail);
}

QString pair_output_path(const QString& dir, const RecordArgument& first,
                         const RecordArgument& second) {
    return QDir(dir).filePath(pair_name(first, second) + ".rotd.csv");
}

PairResult process_pair(const RecordArgument& first, const RecordArgument& second,
                        const RecordRequest& request, RunControl* control) {
    const std::vector<app::RotdCurve> curves = app::run_pair(
        first, second, request.record, request.spectrum, request.processing, control, request.warn);
    const std::string name = text_of(pair_name(first, second));
    PairResult result;
    QByteArray csv;
    for (const app::RotdCurve& curve : curves) {
        // Every curve adds its rows to the CSV, whether or not the plot curves are kept.
        csv += app::rotd_rows(name, curve.damping, curve.rows);
        if (!request.keep_rows) continue;
        PsaCurve rotd50{curve.damping, {}, {}}, rotd100{curve.damping, {}, {}};
        for (const RotdRow& r : curve.rows)
            if (r.period > 0) {
                rotd50.period.push_back(r.period);
                rotd50.psa.push_back(r.rotd50);
                rotd100.period.push_back(r.period);
                rotd100.psa.push_back(r.rotd100);
            }
        result.rotd50.push_back(std::move(rotd50));
        result.rotd100.push_back(std::move(rotd100));
    }
    // With an output folder the header is prepended and the file is written, so result.csv stays
    // empty; otherwise the headerless rows go back to the caller.
    if (request.out_dir)
        app::write_result_file(pair_who(first, second),
                               pair_output_path(*request.out_dir, first, second),
                               app::header(app::kRotdHeader) + csv);
    else
        result.csv = std::move(csv);
    return result;
}

}  // namespace vannoque::spectra
