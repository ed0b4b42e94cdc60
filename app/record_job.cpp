#include "record_job.h"

#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "errors.h"
#include "input_checks.h"
#include "record_checks.h"
#include "text.h"

namespace vannoque::app {
namespace {

// Standard input to its end. A signal that asks the batch to stop ends the wait too (the
// handlers are installed without SA_RESTART).
QByteArray read_standard_input(RunControl* control) {
    QByteArray bytes;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, n);
        } else if (n == 0) {
            return bytes;
        } else if (errno == EINTR) {
            check_cancel(control);
        } else {
            fail("stdin: " + std::string(std::strerror(errno)));
        }
    }
}

}  // namespace

QString record_name(const RecordSource& record) {
    if (record.standard_input()) return QStringLiteral("stdin");
    return QFileInfo(record.path).fileName();
}

std::string record_who(const RecordSource& record) {
    return record.standard_input() ? "stdin" : text_of(record.path);
}

GroundRecord read_record(const RecordSource& record, const RecordOptions& given,
                         RunControl* control) {
    RecordOptions options = given;
    if (record.dt) options.dt = record.dt;
    // The reader gets no control: it would count the lines first to report progress no one sees,
    // and a file is read in a fraction of the sweep's time; the cancel is seen right after.
    GroundRecord ground =
        record.standard_input()
            ? parse_ground_record(read_standard_input(control), record_name(record), options)
            : read_ground_record(record.path, options);
    check_cancel(control);
    return ground;
}

GroundRecord read_checked_record(const RecordSource& record, const RecordOptions& options,
                                 const Warn& warn, RunControl* control) {
    GroundRecord ground = read_record(record, options, control);
    if (warn)
        if (const auto warning = pga_warning(ground, options.gravity, "give --units {}"))
            warn(ground.info.name + ": warning: " + *warning);
    return ground;
}

ProcessedSamples::ProcessedSamples(std::span<const double> record, double dt,
                                   const Processing& processing)
    : view_(record) {
    if (!processing.any()) return;
    owned_ = process_samples(record, dt, processing).samples;
    view_ = owned_;
}

ProcessedSamples::ProcessedSamples(std::vector<double>&& record, double dt,
                                   const Processing& processing) {
    std::vector<double> given = std::move(record);
    owned_ = processing.any() ? process_samples(std::move(given), dt, processing).samples
                              : std::move(given);
    view_ = owned_;
}

void check_record_job(const RecordJob& job, double dt) {
    if (job.rows) check_duhamel_periods(job.spectrum.method, job.spectrum.periods, dt);
}

RecordResult record_quantities(std::span<const double> samples, double dt, const RecordJob& job,
                               RunControl* control) {
    RecordResult result;
    if (job.rows) result.rows = response_spectrum(samples, dt, job.spectrum, control);
    if (job.fourier) {
        FourierSpectrum s = fourier_amplitude_spectrum(samples, dt);
        SmoothedSpectrum smoothed =
            smoothed_spectrum(s, job.fourier_frequencies, job.smoothing_b, control);
        result.fourier = FourierResult{std::move(s), std::move(smoothed)};
    }
    if (job.measures) {
        MeasuresRequest m{job.spectrum.gravity, job.si_damping};
        if (job.spectrum.method == Method::Nigam) m.known = result.rows;
        if (result.fourier) m.spectrum = &result.fourier->spectrum;
        result.measures = intensity_measures(samples, dt, m, control);
    }
    return result;
}

RecordResult run_record(const RecordSource& record, const RecordOptions& options,
                        const RecordJob& job, RunControl* control) {
    GroundRecord ground = read_checked_record(record, options, job.warn, control);
    try {
        check_record_job(job, ground.dt);
        // The processed record, pads and all, is the record every quantity is taken from; the
        // record as read is not needed beside it.
        const ProcessedSamples processed(std::move(ground.samples), ground.dt, job.processing);
        return record_quantities(processed.samples(), ground.dt, job, control);
    } catch (const AppError& e) {
        fail(record_who(record) + ": " + e.what());
    }
}

}  // namespace vannoque::app
