// Drives the real main window offscreen: types into fields, answers the file dialogs from a
// script, clicks buttons and collects what the error box would have shown. For what needs the
// widgets; the commands' own work is tested on a plain Form (tests/commands/fake_form.h).
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <cmath>

#include "temp_files.h"
#include "fakes.h"
#include "image_control.h"
#include "tform1.h"

// Lets GoogleTest print QStrings in its failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vannoque::testing {

class WindowTest : public ::testing::Test, public TempFiles {
  protected:
    void SetUp() override {
        ws = Workspace{};
        QSettings().remove(TForm1::kRecordUnitsKey);  // every test starts from mm/s²
        makeWindow(".");
    }

    // A new window whose start-up found this decimal separator in the locale.
    void makeWindow(const std::string& separator) {
        form.reset();
        form = std::make_unique<TForm1>(ws, "vannoque", separator);
        form->setOpenDialog(std::make_unique<ScriptedDialog>(open));
        form->setSaveDialog(std::make_unique<ScriptedDialog>(save));
        form->setSaveImageDialog(std::make_unique<ScriptedDialog>(saveImage));
        form->setErrorBox(std::make_unique<RecordingErrorBox>(errors));
        form->setWarningBox(std::make_unique<RecordingErrorBox>(warnings));
        form->setChoiceDialog(std::make_unique<ScriptedChoice>(choices));
    }

    void type(const char* field, const QString& text) { edit(field)->setText(text); }
    QString text(const char* field) const { return edit(field)->text(); }
    QLineEdit* edit(const char* field) const {
        auto* e = form->findChild<QLineEdit*>(field);
        if (!e) ADD_FAILURE() << "no field " << field;
        return e;
    }
    void selectMethod(int index) {
        form->findChild<QComboBox*>("ComboBox1")->setCurrentIndex(index);
    }
    int page() const { return form->findChild<QTabWidget*>("PageControl1")->currentIndex(); }
    const ImageControl* image(const char* name) const {
        return form->findChild<ImageControl*>(name);
    }

    // Clicks a button and returns the error box's text, or "" when nothing was reported.
    QString click(const char* button) {
        const auto before = errors->texts.size();
        form->findChild<QPushButton*>(button)->click();
        if (errors->texts.size() == before) return {};
        EXPECT_EQ(errors->texts.size(), before + 1);
        EXPECT_EQ(errors->captions.last(), "vannoque");
        return errors->texts.last();
    }


    // The import through the button, answering the open dialog with a file of these bytes.
    QString importBytes(const QByteArray& bytes) {
        open->answers.push_back(writeFile("record.txt", bytes));
        return click("Button2");
    }
    // The record without going through the file: n samples of f(i), as an import leaves it.
    void setRecord(const std::vector<double>& samples) { install_record(ws, samples); }

    Workspace ws;
    std::unique_ptr<TForm1> form;
    std::shared_ptr<ScriptedDialog::Script> open = std::make_shared<ScriptedDialog::Script>();
    std::shared_ptr<ScriptedDialog::Script> save = std::make_shared<ScriptedDialog::Script>();
    std::shared_ptr<ScriptedDialog::Script> saveImage = std::make_shared<ScriptedDialog::Script>();
    std::shared_ptr<RecordingErrorBox::Log> errors = std::make_shared<RecordingErrorBox::Log>();
    std::shared_ptr<RecordingErrorBox::Log> warnings = std::make_shared<RecordingErrorBox::Log>();
    // The unit and channel questions: the answer offered unless one is queued.
    std::shared_ptr<ScriptedChoice::Script> choices = std::make_shared<ScriptedChoice::Script>();
};

}  // namespace vannoque::testing
