#include "dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <utility>

namespace vannoque {
namespace {

class QtFileDialog : public FileDialog {
  public:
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
            dialog_->setNameFilters({QCoreApplication::translate("vannoque::FileDialog", "Records (*.txt *.dat *.AT2 *.at2)"),
                                     QCoreApplication::translate("vannoque::FileDialog", "All files (*)")});
        if (kind == FileDialogKind::Save) {
            dialog_->setNameFilters(
                {QCoreApplication::translate("vannoque::FileDialog", "CSV files (*.csv)"), QCoreApplication::translate("vannoque::FileDialog", "All files (*)")});
            dialog_->setDefaultSuffix(QStringLiteral("csv"));
        }
        if (kind == FileDialogKind::SaveImage) {
            dialog_->setNameFilter(QCoreApplication::translate("vannoque::FileDialog", "PNG images (*.png)"));
            dialog_->setDefaultSuffix(QStringLiteral("png"));
        }
    }
    ~QtFileDialog() override { delete dialog_; }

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
    explicit QtErrorBox(QWidget* fallback) : fallback_(fallback) {}
    void show(const QString& caption, const QString& text) override {
        QWidget* parent = QApplication::activeWindow();
        if (!parent) parent = fallback_.data();
        QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
        box.exec();
    }

  private:
    QPointer<QWidget> fallback_;
};

}  // namespace

std::unique_ptr<FileDialog> make_file_dialog(FileDialogKind kind, QWidget* parent) {
    return std::make_unique<QtFileDialog>(kind, parent);
}

std::unique_ptr<ErrorBox> make_error_box(QWidget* parent) {
    return std::make_unique<QtErrorBox>(parent);
}

}  // namespace vannoque
