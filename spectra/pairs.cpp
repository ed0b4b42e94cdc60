#include "pairs.h"

#include <QDir>

#include "atomic_file.h"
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

QString pair_output_path(const QString& dir, const RecordArgument& first,
                         const RecordArgument& second) {
    return QDir(dir).filePath(pair_name(first, second) + ".rotd.csv");
}

PairResult process_pair(const RecordArgument& first, const RecordArgument& second,
                        const RecordRequest& request, RunControl* control) {
    const GroundRecord ground1 = read_record(first, request.record, control);
    const GroundRecord ground2 = read_record(second, request.record, control);
    require_same_time_step(record_who(first), ground1.dt, record_who(second), ground2.dt);

    // Each component processed alone, as for its own spectrum.
    const bool processing = request.baseline || request.filter;
    const auto processed = [&](const GroundRecord& ground, const RecordArgument& record) {
        try {
            return processing ? process_samples(ground, request) : ground.samples;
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
    for (const double xi : request.spectrum.dampings) {
        std::vector<RotdRow> rows;
        try {
            rows = rotd_spectrum(a1, a2, ground1.dt, request.spectrum.periods, xi,
                                 request.spectrum.gravity, control);
        } catch (const AppError& e) {
            fail(who + ": " + e.what());
        }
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
        try {
            write_file_keeping_it(path,
                                  QByteArray(kRotdHeader.data(), qsizetype(kRotdHeader.size())) + csv);
        } catch (const WriteError& e) {
            fail(who + ": " + text_of(path) + ": " + e.reason);
        }
    } else {
        result.csv = std::move(csv);
    }
    return result;
}

}  // namespace vannoque::spectra
