// The five commands of the main window's buttons and the two chart operations they call. Each
// runs from its first step to its end or to its first failure, which it throws as an AppError
// for the window to report; whatever it did before the failure stays done.
#pragma once

#include <QStringList>
#include <optional>

#include "form.h"
#include "workspace.h"

namespace vannoque {

// Button2 "导入地震波": asks for a record file and imports it as import_record_file does, then
// tells the window which file its record now is.
void import_record_command(Form& form, Workspace& ws);

// Makes the record file at path the workspace's record, its format found from its content by
// the shared readers: one value per line with the window's separator; a time and acceleration
// per line (under a comma separator, a comma separates no columns); or any format of the
// databases (record_readers.h), whose units in g become mm/s² with the window's g. A file that
// states no unit (one value or two columns a line) is asked for one (Form::askUnits); a file of
// several channels for the channel (Form::askChannel, the first horizontal one offered). A file
// with its own time step has it and its last step put into Edit3 and Edit5; the file's name
// (with "#n" for a channel of several) becomes ws.record_name, which the charts drawn from the
// record carry, and with the record's description goes to Form::recordDescribed. Binary content
// of no record format is refused, and every refusal names the file and the line. A file that
// fails anywhere, or an import cancelled (a question included: Cancelled is thrown), changes
// nothing, neither the record nor a field. Returns the warning on a PGA no record in its unit
// has (record_checks.h), for the caller to show once the import is complete.
std::optional<QString> import_record_file(Form& form, Workspace& ws, const QString& path);

// Files dropped on the window: exactly one file, imported as import_record_file does, then named
// to the window. Several files or a folder are refused before anything is read.
void import_dropped_files(Form& form, Workspace& ws, const QStringList& paths);

// Button1 "计算时程": checks the fields (field_checks.h), shows wn and Tn of the oscillator in
// the window, runs the selected solver and draws the record, the displacement and the response
// ratio; shows the line of the record's measures (record_measures.h), computed in the same run.
void time_history_command(Form& form, Workspace& ws);

// Button4 "生成加速度反应谱": checks the fields (field_checks.h), sweeps the periods with unit
// mass and draws both spectra. The workspace's spectrum changes only when every period has been
// solved.
void spectrum_command(Form& form, Workspace& ws);

// Button3 "导出结果文本" and Button5 "导出反应谱文本".
void export_time_history_command(Form& form, Workspace& ws);
void export_spectrum_command(Form& form, Workspace& ws);

// Draws th_data column 24, 21 or 22 (TY = 1, 2, 3) for the step count in Edit5 against
// t = row·Edit3, with its peak in Edit9, Edit7 or Edit8, and keeps what it drew for the pointer
// and for saving (title, record name, method, damping ratio).
void DRAW_DATA(Form& form, const Workspace& ws, Image IMAGE1, int TY);

// Draws spec_alpha or spec_kdisp (TY = 1, 2) against the periods, on the period axis the window
// has chosen, with its peak in Edit13 or Edit14; keeps what it drew, and captions the
// acceleration chart with its quantity (SA for the exact method, PSA for the Duhamel method).
void DRAW_SPEC(Form& form, const Workspace& ws, Image IMAGE1, int TY);

}  // namespace vannoque
