/*
 * Handles the window's commands: importing a record from a dialog or a drop, running the time
 * history and the spectrum, exporting both, and drawing the five charts. Each computing command
 * reads and checks its fields, computes inside form.compute with a RunControl, and commits to the
 * workspace only after compute returns. This is how a Cancel or a failure leaves the earlier
 * state. DRAW_DATA and DRAW_SPEC copy the committed results into a ChartReading that the form
 * keeps for the pointer and for saving.
 */
#include "commands.h"

#include <QCoreApplication>

#include <QFileInfo>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "chart.h"
#include "chart_reading.h"
#include "checked.h"
#include "errors.h"
#include "export_file.h"
#include "field_checks.h"
#include "record_file.h"
#include "record_checks.h"
#include "record_measures.h"
#include "record_readers.h"
#include "solvers.h"
#include "spectrum.h"
#include "text_io.h"

namespace vannoque {
namespace {

Method selected_method(const Form& form) {
    return method_from_index(form.methodIndex());
}

}  // namespace

void import_record_command(Form& form, Workspace& ws) {
    // A dismissed dialog ends the command with nothing changed.
    const auto path = form.askOpenPath();
    if (!path) return;
    const std::optional<QString> warning = import_record_file(form, ws, *path);
    // Reached only if the import did not throw, so the window notes the file only once the
    // workspace holds it. The warning comes after.
    form.recordImported(*path);
    if (warning) form.warn(*warning);
}

std::optional<QString> import_record_file(Form& form, Workspace& ws, const QString& path) {
    // Every sample is converted before anything in the workspace or the window changes.
    const std::string separator = form.decimalSeparator();
    // The format first, so that a file stating no unit is asked for one before it is read.
    std::optional<RecordFormat> format;
    // Detects the format first. When no format claims the content, binary bytes are refused here
    // and text is left to be read as Plain.
    form.compute(QCoreApplication::translate("vannoque::Commands", "Line", "what the progress counts"), [&](RunControl& control) {
        const QByteArray bytes = read_file_bytes(path);
        check_cancel(&control);
        format = find_format(bytes, separator);
        // Content no format claims: binary content is refused here; a text is read as the
        // window's record file, whose first line that is no number is then refused.
        if (!format) refuse_binary(RecordText(bytes), path);
    });
    const RecordFormat as = format.value_or(RecordFormat::Plain);
    std::optional<Units> units;
    // Units are asked only for a detected Plain or Columns file. Undetected text gets no question,
    // and at 710 its units fall back to mm/s².
    if (format && (as == RecordFormat::Plain || as == RecordFormat::Columns)) {
        units = form.askUnits(path);
        // Thrown as Cancelled, which the command runner does not report.
        if (!units) throw Cancelled();  // as a Cancel of the reading: nothing changes
    }
    std::vector<GroundRecord> records;
    form.compute(QCoreApplication::translate("vannoque::Commands", "Line", "what the progress counts"), [&](RunControl& control) {
        if (as == RecordFormat::Plain) {
            const RecordText text(read_file_bytes(path));
            refuse_binary(text, path);
            GroundRecord record;
            record.samples = record_values(text, separator, path, &control);
            record.format = RecordFormat::Plain;
            const Units u = units.value_or(Units::MillimetresPerS2);
            record.info.name = path.toStdString();
            record.info.units_found = units_name(u);
            record.info.units_source = UnitsSource::Given;
            // Converts in place. A product that is not finite fails with the file and its 1-based
            // sample number, such as "quake.txt:12: Floating point overflow".
            const double factor = units_factor(u, kGravity);
            if (factor != 1)
                for (std::size_t k = 0; k < record.samples.size(); ++k)
                    if (!std::isfinite(record.samples[k] *= factor))
                        fail(path.toStdString() + ":" + std::to_string(k + 1) +
                             ": Floating point overflow");
            records.push_back(std::move(record));
        } else {
            RecordOptions options;
            options.format = as;
            options.units = units;
            options.gravity = kGravity;  // the window's g, for files in g
            options.decimal_separator = separator;
            // The other formats bring their own time step and units; the window's g is passed for
            // files in g.
            records = read_ground_records(path, options, &control);
        }
        check_cancel(&control);  // a Cancel clicked while the last line was read still counts
    });
    // A single record is taken as it is. With several, the user picks a channel, default_channel
    // preselects one, and no answer or an index out of range cancels the import.
    std::size_t chosen = 0;
    if (records.size() > 1) {
        QStringList channels;
        for (const GroundRecord& r : records)
            channels << QString::fromStdString(
                channel_choice_text(r, QFileInfo(path).fileName().toStdString()));
        const std::optional<int> answer =
            form.askChannel(path, channels, default_channel(records));
        if (!answer || *answer < 0 || std::size_t(*answer) >= records.size()) throw Cancelled();
        chosen = std::size_t(*answer);
    }
    GroundRecord& record = records[chosen];
    // The workspace changes only here, after every sample has been converted and a channel chosen.
    install_record(ws, record.samples);
    QString name = QFileInfo(path).fileName();
    // A file with several channels is named with the chosen one: "quake.txt#2".
    if (records.size() > 1) name += u'#' + QString::number(record.info.channel);
    ws.record_name = name.toStdString();
    form.recordDescribed(name, QString::fromStdString(record_description(record, false)),
                         QString::fromStdString(record_description(record)));
    std::optional<QString> warning;
    // The text is filled by pga_warning; a non-empty result is shown after the import with the
    // record's name in front.
    if (const auto text = pga_warning(record, kGravity, "import it again and choose {}"))
        warning = name + QStringLiteral(": ") + QString::fromStdString(*text);
    // A Plain record keeps the time step and length the user typed.
    if (record.format == RecordFormat::Plain) return warning;
    // AT2 and two-column files carry their own time step and length: the fields take them, so
    // that a run covers the whole record.
    form.setText(Field::Edit3, round_trip_text(form, record.dt));
    // The step count is one less than the samples: 2001 samples set 2000 steps.
    form.setText(Field::Edit5, QString::number(record.samples.size() - 1));
    return warning;
}

void import_dropped_files(Form& form, Workspace& ws, const QStringList& paths) {
    // A drop must hold exactly one path, and it must not be a folder, before anything is read.
    if (paths.size() != 1)
        fail(QCoreApplication::translate("vannoque::Commands",
                                         "Only one record file can be imported at a time; %1 were dropped")
                 .arg(paths.size())
                 .toStdString());
    const QFileInfo file(paths.constFirst());
    if (file.isDir())
        fail(QCoreApplication::translate("vannoque::Commands", "\"%1\" is a folder, not a record file")
                 .arg(file.absoluteFilePath())
                 .toStdString());
    const std::optional<QString> warning = import_record_file(form, ws, paths.constFirst());
    form.recordImported(paths.constFirst());
    if (warning) form.warn(*warning);
}

void time_history_command(Form& form, Workspace& ws) {
    form.showPage(kTimeHistoryPage);
    const double m = field_real(form, Field::Edit15);
    const double dt = field_real(form, Field::Edit3);
    const double damp = field_real(form, Field::Edit4);
    const std::int32_t nstep = field_int(form, Field::Edit5);
    const double K = field_real(form, Field::Edit1);
    const double gf = field_real(form, Field::Edit16);
    // Every field is read and checked before anything is computed.
    check_time_history_fields(form, m, dt, damp, K);

    // wn = √(K/m) and Tn follows from it; both are shown before the run. K = 400 and m = 1 give wn
    // = 20.
    const double wn = store(checked_sqrt(checked_div(K, m)));
    const double Tn = store(checked_div(kPeriodConstant, wn));
    form.setText(Field::Edit10, scientific_text(form, wn, 3));
    form.setText(Field::Edit11, fixed_text(form, Tn, 6));

    // The run is computed on the side and becomes the workspace's only here, once compute has
    // returned: a Cancel that came while it ran, however late, leaves the earlier run in place.
    // The record's measures come from the same run, so that a Cancel leaves their line too.
    const Method method = selected_method(form);
    SolverRun run;
    RecordMeasures measures;
    // The run and the record's measures are both computed here, the measures over the first
    // wave_count samples. Neither reaches the workspace or the window if compute is cancelled.
    form.compute(QCoreApplication::translate("vannoque::Commands", "Step", "what the progress counts"), [&](RunControl& control) {
        run = compute_solver_run(method, ws, K, m, dt, damp, gf, nstep, &control);
        measures = record_measures(
            std::span(ws.wave_data).first(static_cast<std::size_t>(ws.wave_count)), dt, kGravity);
    });
    // Committed only after compute has returned, so the charts below draw the new run.
    commit_solver_run(ws, std::move(run));
    form.showMeasures(measures_line(measures, form.decimalSeparator()));

    // The three time-history charts, one per TY, each reading the committed run.
    DRAW_DATA(form, ws, Image::Image1, 1);
    DRAW_DATA(form, ws, Image::Image2, 2);
    DRAW_DATA(form, ws, Image::Image3, 3);
}

void spectrum_command(Form& form, Workspace& ws) {
    form.showPage(kSpectrumPage);
    const double t_start = field_real(form, Field::Edit2);
    const double t_end = field_real(form, Field::Edit6);
    const double dT = field_real(form, Field::Edit12);
    check_period_fields(form, t_start, t_end, dT);
    // The period count is derived and checked before the remaining fields are read.
    const std::int32_t count = period_count(t_start, t_end, dT);
    check_period_count(count);

    // The mass and stiffness are read only so that a bad entry is refused; their values are not
    // used in the sweep.
    field_real(form, Field::Edit15);  // the mass: converted, then replaced by 1
    const double dt = field_real(form, Field::Edit3);
    const double damp = field_real(form, Field::Edit4);
    const std::int32_t nstep = field_int(form, Field::Edit5);
    field_real(form, Field::Edit1);  // the stiffness: converted, then replaced per period
    const double gf = field_real(form, Field::Edit16);
    check_spectrum_fields(form, dt, damp);

    const Method method = selected_method(form);
    Spectrum spectrum;
    form.compute(QCoreApplication::translate("vannoque::Commands", "Period", "what the progress counts"), [&](RunControl& control) {
        spectrum = sweep_spectrum(ws, method, t_start, dT, count, dt, damp, gf, nstep, &control);
    });
    // Committed after compute returns, together with the count the sweep used.
    commit_spectrum(ws, count, std::move(spectrum));

    // The acceleration spectrum and the displacement spectrum, in that order.
    DRAW_SPEC(form, ws, Image::Image4, 1);
    DRAW_SPEC(form, ws, Image::Image5, 2);
}

void export_time_history_command(Form& form, Workspace& ws) {
    const std::int32_t nstep = field_int(form, Field::Edit5);
    const double dt = field_real(form, Field::Edit3);
    // Build the lines first: a table that does not hold the rows is refused before the dialog.
    const QStringList lines = time_history_lines(ws, nstep, dt, form.decimalSeparator());
    const auto path = form.askSavePath(ExportKind::TimeHistory);
    if (!path) return;
    write_lines(*path, lines);
}

void export_spectrum_command(Form& form, Workspace& ws) {
    // The spectrum lines are built from the committed sweep after the path is chosen.
    const auto path = form.askSavePath(ExportKind::Spectrum);
    if (!path) return;
    write_lines(*path, spectrum_lines(ws, form.decimalSeparator()));
}

namespace {

// "quake.AT2 · Nigam精确方法 · ξ = 0.05": what a saved chart names besides its title.
QString chart_source(const Form& form, const Workspace& ws) {
    // Indexed by the Method's integer value, so the order must match the enum. The names are
    // translated in the "TForm1" context.
    static const char* const methods[] = {QT_TRANSLATE_NOOP("TForm1", "Duhamel积分法"),
                                          QT_TRANSLATE_NOOP("TForm1", "Nigam精确方法")};
    // An unnamed record reads "record in memory". The damping is shown as typed, trimmed.
    const QString record = ws.record_name.empty()
                               ? QCoreApplication::translate("vannoque::Commands", "record in memory")
                                                  : QString::fromStdString(ws.record_name);
    return record + QStringLiteral(" · ") +
           QCoreApplication::translate("TForm1", methods[static_cast<int>(selected_method(form))]) +
           QStringLiteral(" · ξ = ") + form.text(Field::Edit4).trimmed();
}

}  // namespace

void DRAW_DATA(Form& form, const Workspace& ws, Image IMAGE1, int TY) {
    const std::int32_t n = field_int(form, Field::Edit5);
    struct Member {
        int column;
        Field readout;
    };
    // TY 1 … 3 picks the column and the field that shows its peak; other values are not accepted.
    static const Member members[] = {{th_col::kGroundAcc, Field::Edit9},
                                     {th_col::kDisplacement, Field::Edit7},
                                     {th_col::kResponse, Field::Edit8}};
    const Member& member = members[TY - 1];
    const auto& column = ws.th_data[member.column];
    // The workspace is checked against the step count before any column is read.
    check_time_history(ws, n);
    const double dt = field_real(form, Field::Edit3);
    ChartReading reading = time_history_reading(ws, TY, n, dt);
    reading.options.separator = form.decimalSeparator();
    reading.source = chart_source(form, ws);
    // The reading's options, including the separator, are used for drawing before the reading
    // moves into the form.
    const double peak = draw_time_history(form.canvas(IMAGE1), column, n, dt, reading.options);
    form.keepReading(IMAGE1, std::move(reading));
    // The peak the drawing returns is shown with 5 significant digits.
    form.setText(member.readout, scientific_text(form, peak, 5));
}

void DRAW_SPEC(Form& form, const Workspace& ws, Image IMAGE1, int TY) {
    const auto& series = TY == 1 ? ws.spec_alpha : ws.spec_kdisp;
    const Field readout = TY == 1 ? Field::Edit13 : Field::Edit14;
    // spectrum_reading copies indices 1 … spec_count + 1, so both arrays need spec_count + 2
    // entries. A missing or short sweep is refused with msg::kNoPeriod.
    if (ws.spec_count < 0 || series.size() < static_cast<std::size_t>(ws.spec_count) + 2 ||
        ws.spec_period.size() < static_cast<std::size_t>(ws.spec_count) + 2)
        fail(msg::kNoPeriod);
    const Method method = selected_method(form);
    ChartReading reading = spectrum_reading(ws, TY, method);
    reading.options.separator = form.decimalSeparator();
    // The log axis follows the window's current setting, and the reading keeps it for later
    // redraws.
    reading.options.log_periods = form.logPeriodAxis();
    reading.source = chart_source(form, ws);
    const double peak =
        draw_spectrum(form.canvas(IMAGE1), reading.x, reading.value, reading.options);
    form.keepReading(IMAGE1, std::move(reading));
    // The caption follows the method selected now, like the reading's title.
    form.setCaption(IMAGE1, spectrum_kind(TY, method).caption);
    // The peak is shown with 4 significant digits.
    form.setText(readout, scientific_text(form, peak, 4));
}

}  // namespace vannoque
