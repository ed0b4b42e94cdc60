/*
 * Implements the dialog interfaces with Qt widgets. The file dialog is a non-native QFileDialog
 * set up for its kind; it keeps the last accepted path and takes a one-shot suggestion. The error
 * and warning boxes are one QMessageBox class differing only in icon, shown over the active window
 * or a fallback parent. The choice dialog is a sized list with OK and Cancel. Callers get each
 * object only through the make_ functions, as the interface type.
 */
#include "dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>
#include <QCoreApplication>
#include <algorithm>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <utility>

namespace vannoque {
namespace {

class QtFileDialog : public FileDialog {
  public:
    // The QFileDialog is parented, so its parent may delete it first. The QPointer then turns
    // null, and the delete in the destructor does nothing.
    QtFileDialog(FileDialogKind kind, QWidget* parent) : dialog_(new QFileDialog(parent)) {
        dialog_->setObjectName(kind == FileDialogKind::Open   ? QStringLiteral("OpenDialog1")
                               : kind == FileDialogKind::Save ? QStringLiteral("SaveDialog1")
                                                              : QStringLiteral("SaveImageDialog"));
        dialog_->setOption(QFileDialog::DontUseNativeDialog);
        if (kind == FileDialogKind::Open) {
            dialog_->setAcceptMode(QFileDialog::AcceptOpen);
            dialog_->setFileMode(QFileDialog::ExistingFile);
        } else {
            dialog_->setAcceptMode(QFileDialog::AcceptSave);
            dialog_->setFileMode(QFileDialog::AnyFile);
        }
        if (kind == FileDialogKind::Open)
            // The format is found from the content; the names are those the databases give.
            dialog_->setNameFilters(
                {QCoreApplication::translate("vannoque::FileDialog", "Records (*.txt *.dat *.csv *.AT2 *.at2 *.EW *.NS *.UD *.EW? "
                                "*.NS? *.UD? *.V1 *.V2 *.v1 *.v2 *.V2c *.V1A *.V2A *.ASC *.asc "
                                "*.mseed *.miniseed *.sac *.SAC)"),
                 QCoreApplication::translate("vannoque::FileDialog", "All files (*)")});
        if (kind == FileDialogKind::Save) {
            dialog_->setNameFilters(
                {QCoreApplication::translate("vannoque::FileDialog", "CSV files (*.csv)"), QCoreApplication::translate("vannoque::FileDialog", "All files (*)")});
            // A name typed without an extension is given ".csv".
            dialog_->setDefaultSuffix(QStringLiteral("csv"));
        }
        if (kind == FileDialogKind::SaveImage) {
            dialog_->setNameFilter(QCoreApplication::translate("vannoque::FileDialog", "PNG images (*.png)"));
            dialog_->setDefaultSuffix(QStringLiteral("png"));
        }
    }
    ~QtFileDialog() override { delete dialog_; }

    // A suggestion is used once and cleared by std::exchange, so later calls go back to offering
    // the last accepted path. On cancel chosen_ is kept, and fileName() still gives the previous
    // choice.
    bool execute() override {
        if (!suggested_.isEmpty())
            dialog_->selectFile(std::exchange(suggested_, QString()));
        else if (!chosen_.isEmpty())
            dialog_->selectFile(chosen_);
        if (dialog_->exec() != QDialog::Accepted || dialog_->selectedFiles().isEmpty())
            return false;
        chosen_ = dialog_->selectedFiles().constFirst();
        return true;
    }
    QString fileName() const override { return chosen_; }
    void suggest(const QString& path) override { suggested_ = path; }

  private:
    QPointer<QFileDialog> dialog_;
    QString chosen_;
    QString suggested_;
};

class QtErrorBox : public ErrorBox {
  public:
    QtErrorBox(QWidget* fallback, QMessageBox::Icon icon) : fallback_(fallback), icon_(icon) {}
    void show(const QString& caption, const QString& text) override {
        // The active window is preferred, so the box stays modal over a window opened above the
        // main one. Otherwise the fallback is used; if it was destroyed, the QPointer is null and
        // the box has no parent.
        QWidget* parent = QApplication::activeWindow();
        if (!parent) parent = fallback_.data();
        QMessageBox box(icon_, caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

  private:
    QPointer<QWidget> fallback_;
    QMessageBox::Icon icon_;
};

class QtChoiceDialog : public ChoiceDialog {
  public:
    explicit QtChoiceDialog(QWidget* parent) : parent_(parent) {}
    std::optional<int> choose(const QString& caption, const QString& question,
                              const QStringList& answers, int offered) override {
        // The dialog lives on the stack; the layout, label, list and buttons are its children and
        // are destroyed with it when choose returns.
        QDialog dialog(parent_.data());
        dialog.setObjectName(QStringLiteral("ChoiceDialog"));
        dialog.setWindowTitle(caption);
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(question, &dialog);
        label->setWordWrap(true);
        auto* list = new QListWidget(&dialog);
        list->setObjectName(QStringLiteral("Answers"));
        list->addItems(answers);
        list->setCurrentRow(offered);
        // As tall as the answers, up to ten of them.
        const int rows = std::min<int>(int(answers.size()), 10);
        // For example, three answers with 20 px rows and a 1 px frame give 20·3 + 2 + 4 = 66 px.
        // More than ten answers scroll inside the ten-row height.
        list->setFixedHeight(list->sizeHintForRow(0) * rows + 2 * list->frameWidth() + 4);
        // At least 300 px wide, or the widest answer plus 30 px.
        list->setMinimumWidth(std::max(300, list->sizeHintForColumn(0) + 30));
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        layout->addWidget(label);
        layout->addWidget(list);
        layout->addWidget(buttons);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
        // Cancel, closing the window, or having no current row (−1) all give no answer.
        if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0) return std::nullopt;
        return list->currentRow();
    }

  private:
    QPointer<QWidget> parent_;
};

}  // namespace

std::unique_ptr<FileDialog> make_file_dialog(FileDialogKind kind, QWidget* parent) {
    return std::make_unique<QtFileDialog>(kind, parent);
}

std::unique_ptr<ErrorBox> make_error_box(QWidget* parent) {
    return std::make_unique<QtErrorBox>(parent, QMessageBox::Critical);
}

std::unique_ptr<ErrorBox> make_warning_box(QWidget* parent) {
    // Same class as the error box; only the icon differs.
    return std::make_unique<QtErrorBox>(parent, QMessageBox::Warning);
}

std::unique_ptr<ChoiceDialog> make_choice_dialog(QWidget* parent) {
    return std::make_unique<QtChoiceDialog>(parent);
}

}  // namespace vannoque
