// Drives the real main window offscreen: types into fields, answers the file dialogs from a
// script, clicks buttons and collects what the error box would have shown.
#pragma once

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <span>

#include "fakes.h"
#include "image_control.h"
#include "tform1.h"

// Lets GoogleTest print QStrings in its failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vannoque::testing {

// A read-out of "%0.nE": one digit, the point, n − 1 digits, E, sign, three exponent digits, and
// the value it stands for within half a unit of its last digit. The value comes from the
// workspace the command filled, not from the read-out itself.
inline void expect_scientific(const QString& text, int digits, double value) {
    const QRegularExpression form(QStringLiteral("^\\d\\.\\d{%1}E[+-]\\d{3}$").arg(digits - 1));
    EXPECT_TRUE(form.match(text).hasMatch())
        << text.toStdString() << " is not %0." << digits << "E";
    const double shown = text.toDouble();
    const double ulp = std::pow(10.0, std::floor(std::log10(std::fabs(value))) - (digits - 1));
    EXPECT_LE(std::fabs(shown - value), 0.5 * ulp * (1 + 1e-12)) << text.toStdString();
}

inline double peak_of(std::span<const double> series) {
    double peak = 0;
    for (double v : series) peak = std::max(peak, std::fabs(v));
    return peak;
}

inline void expect_same_workspace(const Workspace& a, const Workspace& b) {
    EXPECT_EQ(a.wave_data, b.wave_data);
    EXPECT_EQ(a.wave_count, b.wave_count);
    for (int c = 0; c < kThColumns; ++c) EXPECT_EQ(a.th_data[c], b.th_data[c]) << "column " << c;
    EXPECT_EQ(a.spec_period, b.spec_period);
    EXPECT_EQ(a.spec_alpha, b.spec_alpha);
    EXPECT_EQ(a.spec_kdisp, b.spec_kdisp);
    EXPECT_EQ(a.spec_count, b.spec_count);
    EXPECT_EQ(a.nigam_disp, b.nigam_disp);
    EXPECT_EQ(a.nigam_acc, b.nigam_acc);
}

class WindowTest : public ::testing::Test {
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

    QString path(const QString& name) const { return dir.filePath(name); }
    QString writeFile(const QString& name, const QByteArray& bytes) const {
        QFile f(path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path(name);
    }
    QByteArray readFile(const QString& file) const {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        return f.readAll();
    }

    // The import through the button, answering the open dialog with a file of these bytes.
    QString importBytes(const QByteArray& bytes) {
        open->answers.push_back(writeFile("record.txt", bytes));
        return click("Button2");
    }
    // The record without going through the file: n samples of f(i), as an import leaves it.
    void setRecord(const std::vector<double>& samples) { install_record(ws, samples); }

    QTemporaryDir dir;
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
