#include "batch.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>

#include "atomic_file.h"
#include "deferred_sync.h"
#include "errors.h"
#include "input_checks.h"
#include "numbers.h"
#include "quantities.h"
#include "record_checks.h"

namespace vannoque::spectra {
namespace {

std::string text_of(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

std::string number_text(double v) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;  // shortest, exact
    return std::string(buffer, end);
}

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

std::string record_who(const RecordArgument& record) {
    return record.standard_input() ? "stdin" : text_of(record.path);
}

GroundRecord read_record(const RecordArgument& record, const RecordOptions& given,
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

GroundRecord read_checked_record(const RecordArgument& record, const RecordRequest& request,
                                 RunControl* control) {
    GroundRecord ground = read_record(record, request.record, control);
    if (request.warn)
        if (const auto warning = pga_warning(ground, request.record.gravity, "give --units {}"))
            request.warn(ground.info.name + ": warning: " + *warning);
    return ground;
}

QString record_name(const RecordArgument& record) {
    if (record.standard_input()) return QStringLiteral("stdin");
    return QFileInfo(record.path).fileName();
}

QString output_path(const QString& dir, const RecordArgument& record) {
    return QDir(dir).filePath(record_name(record) + ".csv");
}

QString fourier_path(const std::optional<QString>& dir, const RecordArgument& record) {
    const QString file = record_name(record) + ".fas.csv";
    return dir ? QDir(*dir).filePath(file) : file;
}

void write_result_file(const std::string& who, const QString& path, const QByteArray& bytes) {
    try {
        write_file_syncing_later(path, bytes);  // durable with the batch's one sync at its end
    } catch (const WriteError& e) {
        fail(who + ": " + text_of(path) + ": " + e.reason);
    }
}

namespace {

// The measures at the request's SI damping ratio; rows the record's spectrum already has by the
// exact method, and its Fourier spectrum, serve where given.
QByteArray measures_line(const QString& name, std::span<const double> samples, double dt,
                         const RecordRequest& request, RunControl* control,
                         std::span<const SpectrumRow> known = {},
                         const FourierSpectrum* spectrum = nullptr) {
    MeasuresRequest m{request.spectrum.gravity, request.si_damping};
    if (request.spectrum.method == Method::Nigam) m.known = known;
    m.spectrum = spectrum;
    return measures_row(text_of(name), intensity_measures(samples, dt, m, control));
}

}  // namespace

QByteArray record_measures(const RecordArgument& record, const RecordRequest& request,
                           RunControl* control) {
    const GroundRecord ground = read_checked_record(record, request, control);
    try {
        if (!request.processing.any())
            return measures_line(record_name(record), ground.samples, ground.dt, request, control);
        return measures_line(record_name(record),
                             process_samples(ground.samples, ground.dt, request.processing).samples,
                             ground.dt, request, control);
    } catch (const AppError& e) {
        fail(record_who(record) + ": " + e.what());
    }
}

RecordResult process_record(const RecordArgument& record, const RecordRequest& request,
                            RunControl* control) {
    const QString name = record_name(record);
    const std::string who = record_who(record);
    const GroundRecord ground = read_checked_record(record, request, control);

    // The Python module refuses the same periods with the same words.
    try {
        check_duhamel_periods(request.spectrum.method, request.spectrum.periods, ground.dt);
    } catch (const AppError& e) {
        fail(who + ": " + e.what());
    }

    std::vector<SpectrumRow> rows;
    QByteArray measures, fourier;
    FourierSpectrum spectrum;
    SmoothedSpectrum smoothed;
    try {
        // The processed record, pads and all, is the record every quantity is taken from.
        const ProcessedRecord processed =
            request.processing.any() ? process_samples(ground.samples, ground.dt, request.processing)
                                     : ProcessedRecord{};
        const std::vector<double>& samples =
            request.processing.any() ? processed.samples : ground.samples;
        rows = response_spectrum(samples, ground.dt, request.spectrum, control);
        // One transform serves the Fourier file and the mean period; the record's own rows by
        // the exact method hold some of the measures' spectra.
        if (request.fourier) {
            spectrum = fourier_amplitude_spectrum(samples, ground.dt);
            smoothed = smoothed_spectrum(spectrum, request.fourier_frequencies, kKonnoOhmachiB,
                                         control);
        }
        if (request.measures)
            measures = measures_line(name, samples, ground.dt, request, control, rows,
                                     request.fourier ? &spectrum : nullptr);
        if (request.fourier)
            fourier = QByteArray(kFourierHeader.data(), qsizetype(kFourierHeader.size())) +
                      fourier_rows(spectrum, smoothed);
    } catch (const AppError& e) {
        fail(who + ": " + e.what());
    }

    if (request.fourier) {
        const QString path = fourier_path(request.out_dir, record);
        write_result_file(who, path, fourier);
    }
    RecordResult result;
    QByteArray csv = csv_rows(text_of(name), rows);
    if (request.out_dir) {
        const QString path = output_path(*request.out_dir, record);
        write_result_file(who, path,
                          QByteArray(kCsvHeader.data(), qsizetype(kCsvHeader.size())) + csv);
    } else {
        result.csv = std::move(csv);
    }
    if (request.keep_rows) {
        result.rows = std::move(rows);
        result.fourier = std::move(spectrum);
        result.fourier_smoothed = std::move(smoothed);
    }
    result.measures = std::move(measures);
    return result;
}

// ---- the manifest ----------------------------------------------------------------------------

namespace {

using Entries = std::map<std::string, std::string>;

Entries entries_of(const QByteArray& text) {
    Entries entries;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#')) continue;
        const qsizetype eq = line.indexOf('=');
        if (eq > 0) entries[line.left(eq).toStdString()] = line.mid(eq + 1).toStdString();
    }
    return entries;
}

// Each line that decides the results, with the option that sets it. "periods" is the grid as
// typed and "period_values" what it gave: the values decide, the text is what a message shows.
// "rotd" is written only by a run of pairs: a folder of records' spectra, older than the line,
// reads as "no".
struct Key {
    const char* key;
    const char* option;
    const char* absent = "(not said)";
};
constexpr Key kKeys[] = {{"period_values", "--periods"}, {"damping", "--damping"},
                         {"method", "--method"},         {"gravity", "--gravity"},
                         {"units", "--units"},           {"dt", "--dt"},
                         {"format", "--format"},         {"baseline", "--baseline"},
                         {"filter", "--filter"},         {"rotd", "--rotd", "no"},
                         {"stationxml", "--stationxml", "(none)"}};

}  // namespace

QByteArray manifest_text(const Options& o) {
    std::string text =
        "# The options that made the CSV files of this folder, written by vannoque-spectra.\n"
        "# A run with --skip-existing and other options is refused; remove this file (and the\n"
        "# CSV files) to start the folder afresh.\n";
    text += "version=" + std::string(version()) + "\n";
    text += "periods=" + text_of(o.periods_text) + "\n";
    std::string values;
    for (double T : o.spectrum.periods) values += (values.empty() ? "" : ",") + number_text(T);
    text += "period_values=" + values + "\n";
    std::string dampings;
    for (double xi : o.spectrum.dampings)
        dampings += (dampings.empty() ? "" : ",") + number_text(xi);
    text += "damping=" + dampings + "\n";
    text +=
        std::string("method=") + (o.spectrum.method == Method::Nigam ? "exact" : "duhamel") + "\n";
    text += "gravity=" + number_text(o.spectrum.gravity) + "\n";
    text += std::string("units=") + (o.record.units ? units_name(*o.record.units) : "file") + "\n";
    text += "dt=" + (o.record.dt ? number_text(*o.record.dt) : std::string("file")) + "\n";
    text += std::string("format=") + format_name(o.record.format) + "\n";
    text += "baseline=" + (o.baseline ? std::to_string(*o.baseline) : std::string("none")) + "\n";
    // The pads are said with the corners: results filtered by an earlier version, which cut
    // them off again, are no results of this run to keep.
    text += "filter=" +
            (o.filter ? number_text(o.filter->low_hz) + ":" + number_text(o.filter->high_hz) +
                            " (pads of " + number_text(band_pass_pad(*o.filter)) + " s kept)"
                      : std::string("none")) +
            "\n";
    if (o.rotd) text += "rotd=pairs\n";
    if (!o.record.stationxml.isEmpty()) text += "stationxml=" + text_of(o.record.stationxml) + "\n";
    return QByteArray::fromStdString(text);
}

std::optional<std::string> manifest_difference(const QByteArray& held_text,
                                               const QByteArray& wanted_text, const QString& dir) {
    const Entries held = entries_of(held_text), wanted = entries_of(wanted_text);
    const std::string where = "the results in " + text_of(dir);
    const auto field = [](const Entries& e, const char* key, const char* absent = "(not said)") {
        const auto it = e.find(key);
        return it == e.end() ? std::string(absent) : it->second;
    };
    if (field(held, "version") != field(wanted, "version"))
        return where + " were made by vannoque-spectra " + field(held, "version") + ", this is " +
               field(wanted, "version");
    for (const Key& k : kKeys) {
        if (field(held, k.key, k.absent) == field(wanted, k.key, k.absent)) continue;
        const char* shown = std::strcmp(k.key, "period_values") == 0 ? "periods" : k.key;
        return std::string(k.option) + ": " + where + " were made with " +
               field(held, shown, k.absent) + ", this run asks for " +
               field(wanted, shown, k.absent);
    }
    return std::nullopt;
}

// ---- PSA curves for the plot ------------------------------------------------------------------

std::vector<PsaCurve> psa_curves(const std::vector<SpectrumRow>& rows) {
    std::vector<PsaCurve> curves;
    for (const SpectrumRow& r : rows) {
        if (curves.empty() || curves.back().damping != r.damping)
            curves.push_back({r.damping, {}, {}});
        if (r.period > 0) {
            curves.back().period.push_back(r.period);
            curves.back().psa.push_back(r.psa);
        }
    }
    return curves;
}

std::vector<PsaCurve> read_psa_curves(const QString& csv_path, bool ground_rows, int column) {
    QFile file(csv_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(text_of(csv_path) + ": " + text_of(file.errorString()));
    const QByteArray bytes = file.readAll();
    std::vector<PsaCurve> curves;
    int line_number = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++line_number;
        if (line_number == 1 || line.isEmpty()) continue;
        // The last seven fields are numbers (the record's name before them may hold commas).
        std::vector<std::string_view> fields;
        std::string_view rest(line.constData(), std::size_t(line.size()));
        for (int i = 0; i < 7; ++i) {
            const std::size_t comma = rest.rfind(',');
            if (comma == std::string_view::npos) break;
            fields.insert(fields.begin(), rest.substr(comma + 1));
            rest = rest.substr(0, comma);
        }
        const auto value = [](std::string_view t) {
            double v = 0;
            return read_number(t, v) == NumberRead::Number ? std::optional(v) : std::nullopt;
        };
        std::optional<double> damping, period, psa;
        if (fields.size() == 7)
            damping = value(fields[0]), period = value(fields[1]), psa = value(fields[column]);
        if (!damping || !period || !psa)
            fail(text_of(csv_path) + ":" + std::to_string(line_number) +
                 ": not a row of vannoque-spectra");
        if (curves.empty() || curves.back().damping != *damping)
            curves.push_back({*damping, {}, {}});
        if (*period > 0 || ground_rows) {
            curves.back().period.push_back(*period);
            curves.back().psa.push_back(*psa);
        }
    }
    return curves;
}

FourierRows read_fourier_rows(const QString& csv_path) {
    QFile file(csv_path);
    if (!file.open(QIODevice::ReadOnly))
        fail(text_of(csv_path) + ": " + text_of(file.errorString()));
    const QByteArray bytes = file.readAll();
    FourierRows out;
    int line_number = 0;
    for (const QByteArray& line : bytes.split('\n')) {
        ++line_number;
        if (line_number == 1 || line.isEmpty()) continue;
        // series,frequency,amplitude: FAS rows at the transform's bins, FAS_smoothed at the
        // smoothing's centres.
        std::string_view rest(line.constData(), std::size_t(line.size()));
        const std::size_t first = rest.find(',');
        const std::string_view series = rest.substr(0, first);
        const bool raw = series == "FAS";
        bool ok = first != std::string_view::npos && (raw || series == "FAS_smoothed");
        double v[2] = {0, 0};
        if (ok) rest = rest.substr(first + 1);
        for (int i = 0; i < 2 && ok; ++i) {
            const std::size_t comma = i == 0 ? rest.find(',') : rest.size();
            if (comma == std::string_view::npos) {
                ok = false;
                break;
            }
            const std::string_view field = rest.substr(0, comma);
            const auto r = std::from_chars(field.data(), field.data() + field.size(), v[i]);
            ok = r.ec == std::errc() && r.ptr == field.data() + field.size();
            rest = comma < rest.size() ? rest.substr(comma + 1) : std::string_view();
        }
        if (!ok) fail(text_of(csv_path) + ":" + std::to_string(line_number) +
                      ": not a row of a Fourier spectrum of vannoque-spectra");
        auto& to_frequency = raw ? out.spectrum.frequency : out.smoothed.frequency;
        auto& to_amplitude = raw ? out.spectrum.amplitude : out.smoothed.amplitude;
        to_frequency.push_back(v[0]);
        to_amplitude.push_back(v[1]);
    }
    return out;
}

}  // namespace vannoque::spectra
