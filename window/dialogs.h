// The window's modal dialogs behind small interfaces, so that tests can answer them: a real
// modal dialog under the offscreen platform would wait forever.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <memory>

class QFileDialog;
class QWidget;

namespace vannoque {

// OpenDialog1 / SaveDialog1: execute() reports whether the user confirmed; fileName() is then
// the chosen full path. The dialog remembers the name chosen last.
class FileDialog {
  public:
    virtual ~FileDialog() = default;
    virtual bool execute() = 0;
    virtual QString fileName() const = 0;
    // The path the next execute() offers (its folder opened, its name typed in), in place of
    // the name chosen last. A relative path offers the name in the dialog's current folder.
    virtual void suggest(const QString& path) { (void)path; }
};

// The error box: critical icon, one OK button, modal over the active window.
class ErrorBox {
  public:
    virtual ~ErrorBox() = default;
    virtual void show(const QString& caption, const QString& text) = 0;
};

// A question with a few answers (a record's unit, a file's channel): the caption, the question
// and the answers, offered selected first; the index chosen, or nothing when cancelled.
class ChoiceDialog {
  public:
    virtual ~ChoiceDialog() = default;
    virtual std::optional<int> choose(const QString& caption, const QString& question,
                                      const QStringList& answers, int offered) = 0;
};

// Open and Save are OpenDialog1 and SaveDialog1; SaveImage asks where a chart's picture goes.
enum class FileDialogKind { Open, Save, SaveImage };

// Qt's own (non-native, so that it keeps the last file name) file dialog.
std::unique_ptr<FileDialog> make_file_dialog(FileDialogKind kind, QWidget* parent);
std::unique_ptr<ErrorBox> make_error_box(QWidget* parent);
// The warning box: as the error box, with the warning icon.
std::unique_ptr<ErrorBox> make_warning_box(QWidget* parent);
// The question as a modal dialog: a list of the answers, OK and Cancel (a double click chooses).
std::unique_ptr<ChoiceDialog> make_choice_dialog(QWidget* parent);

}  // namespace vannoque
