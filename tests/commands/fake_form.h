// A plain Form for the commands' tests: the fields, the method and the page as values, the five
// images as rasters of the window's sizes, the file dialogs answered from a script, and the
// computation run as the window runs it, with a Cancel the test places: never, part-way (once
// a computation has reported progress) or at its end (after its last look at the flag).
//
// Commands are run through a CommandRunner, as the window runs them, and what ends one comes
// back as the text the window's error box would show. An import's unit and channel questions are
// answered from a script (the answer offered when none is queued, nullopt: cancel), and its
// description and warnings are kept.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "temp_files.h"
#include "command_runner.h"
#include "commands.h"
#include "errors.h"
#include "form.h"
#include "workspace.h"

// Lets GoogleTest print QStrings in its failure messages.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace vannoque::testing {

// What a file dialog answers: each ask takes the next queued path, or cancels (nullopt, or
// nothing queued).
struct DialogScript {
    std::deque<std::optional<QString>> answers;
    int shown = 0;

    std::optional<QString> ask() {
        ++shown;
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

// The texts the window's layout starts with (the window's own tests check it shows these).
inline constexpr std::array<const char*, 16> kLayoutTexts = {
    "2700",  // Edit1  K
    "0.05",  // Edit2  T start
    "0.02",  // Edit3  dt
    "0.05",  // Edit4  damping ratio
    "2000",  // Edit5  steps
    "6.00",  // Edit6  T end
    "",    "", "", "", "",  // Edit7 … Edit11: read-outs
    "0.05",  // Edit12 dT
    "",    "",           // Edit13, Edit14: read-outs
    "9.86",  // Edit15 m
    "1",     // Edit16 gf
};

class FakeForm : public Form {
  public:
    enum class Cancel { Never, PartWay, AtTheEnd };

    FakeForm(std::string separator, std::shared_ptr<DialogScript> open,
             std::shared_ptr<DialogScript> save)
        : separator(std::move(separator)), open_(std::move(open)), save_(std::move(save)) {
        for (std::size_t i = 0; i < fields.size(); ++i)
            fields[i] = QString(kLayoutTexts[i]).replace(u'.', QString::fromStdString(this->separator));
    }

    std::array<QString, 16> fields;
    std::string separator;
    int method = 0;
    int page = kSpectrumPage;  // the page the window starts with
    bool logAxis = false;
    std::array<QString, 5> captions;
    std::array<QImage, 5> images;  // null until first drawn on
    std::array<std::optional<ChartReading>, 5> readings;
    std::vector<ExportKind> saveKinds;           // what each save dialog was asked for
    QStringList imported;                        // recordImported, in order
    std::optional<QString> measures;             // the last line shown
    QStringList units;                           // of each computation, in order
    Cancel cancel = Cancel::Never;
    bool stoppedWhileRunning = false;            // a part-way Cancel stopped the computation

    // The unit question: the path of each ask, and the answers queued (mm/s² when none is, as
    // a form that cannot ask takes).
    QStringList unitsAsked;
    std::deque<std::optional<Units>> unitAnswers;
    // The channel question: the channels of each ask and the one offered, and the answers.
    std::vector<QStringList> channelsAsked;
    std::vector<int> channelsOffered;
    std::deque<std::optional<int>> channelAnswers;
    // recordDescribed's last name, description and description in full.
    std::optional<std::array<QString, 3>> described;
    QStringList warnings;                        // warn, in order

    QString text(Field field) const override { return fields[static_cast<int>(field)]; }
    void setText(Field field, const QString& text) override {
        fields[static_cast<int>(field)] = text;
    }
    std::string decimalSeparator() const override { return separator; }
    int methodIndex() const override { return method; }
    void showPage(int tabIndex) override { page = tabIndex; }
    void setCaption(Image image, const QString& caption) override {
        captions[static_cast<int>(image)] = caption;
    }
    bool logPeriodAxis() const override { return logAxis; }

    // At the image controls' sizes in the window at its start size, white when first asked for
    // and kept from one drawing to the next, as the control keeps it.
    QImage& canvas(Image image) override {
        const int i = static_cast<int>(image);
        readings[i].reset();
        if (images[i].isNull()) {
            images[i] = QImage(QSize(535, i < 3 ? 143 : 219), QImage::Format_RGB32);
            images[i].fill(Qt::white);
        }
        return images[i];
    }
    void keepReading(Image image, ChartReading reading) override {
        readings[static_cast<int>(image)] = std::move(reading);
    }
    std::optional<QString> askOpenPath() override { return open_->ask(); }
    std::optional<QString> askSavePath(ExportKind kind) override {
        saveKinds.push_back(kind);
        return save_->ask();
    }
    void recordImported(const QString& path) override { imported << path; }
    std::optional<Units> askUnits(const QString& path) override {
        unitsAsked << path;
        return next(unitAnswers, std::optional<Units>(Units::MillimetresPerS2));
    }
    std::optional<int> askChannel(const QString& path, const QStringList& channels,
                                  int offered) override {
        (void)path;
        channelsAsked.push_back(channels);
        channelsOffered.push_back(offered);
        return next(channelAnswers, std::optional<int>(offered));
    }
    void recordDescribed(const QString& name, const QString& description,
                         const QString& inFull) override {
        described = std::array<QString, 3>{name, description, inFull};
    }
    void warn(const QString& text) override { warnings << text; }
    void showMeasures(const QString& line) override { measures = line; }

    // As the window's: a Cancel, however late, throws Cancelled once the computation has ended.
    void compute(const QString& unit, const std::function<void(RunControl&)>& work) override {
        units << unit;
        RunControl control;
        std::exception_ptr failure;
        if (cancel == Cancel::PartWay) {
            std::atomic<bool> finished{false};
            std::jthread worker([&] {
                try {
                    work(control);
                } catch (...) {
                    failure = std::current_exception();
                }
                finished.store(true);
            });
            while (!finished.load() && control.done.load() == 0)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            // A computation that ends without reporting progress (an import's look at the
            // format) runs whole; the Cancel waits for the next one.
            const bool progressed = control.done.load() != 0;
            if (progressed) control.cancel.store(true);
            worker.join();
            if (progressed) stoppedWhileRunning = is_cancelled(failure);
        } else {
            try {
                work(control);
            } catch (...) {
                failure = std::current_exception();
            }
            if (cancel == Cancel::AtTheEnd) control.cancel.store(true);
        }
        if (control.cancel.load()) throw Cancelled();
        if (failure) std::rethrow_exception(failure);
    }

  private:
    template <class T>
    static std::optional<T> next(std::deque<std::optional<T>>& answers, std::optional<T> offered) {
        if (answers.empty()) return offered;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    static bool is_cancelled(const std::exception_ptr& failure) {
        if (!failure) return false;
        try {
            std::rethrow_exception(failure);
        } catch (const Cancelled&) {
            return true;
        } catch (...) {
            return false;
        }
    }

    std::shared_ptr<DialogScript> open_, save_;
};

// The field of a component name, "Edit1" … "Edit16".
inline Field field_named(const char* name) {
    const int n = QString(name).mid(4).toInt();
    if (!QString(name).startsWith("Edit") || n < 1 || n > 16) ADD_FAILURE() << "no field " << name;
    return static_cast<Field>(std::clamp(n, 1, 16) - 1);
}

// The image of a component name, "Image1" … "Image5".
inline Image image_named(const char* name) {
    const int n = QString(name).mid(5).toInt();
    if (!QString(name).startsWith("Image") || n < 1 || n > 5) ADD_FAILURE() << "no image " << name;
    return static_cast<Image>(std::clamp(n, 1, 5) - 1);
}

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

class FormTest : public ::testing::Test, public TempFiles {
  protected:
    void SetUp() override {
        ws = Workspace{};
        makeForm(".");
    }

    // A new form whose start-up found this decimal separator in the locale.
    void makeForm(const std::string& separator) {
        form = std::make_unique<FakeForm>(separator, open, save);
    }

    void type(const char* field, const QString& text) { form->setText(field_named(field), text); }
    QString text(const char* field) const { return form->text(field_named(field)); }
    void selectMethod(int index) { form->method = index; }
    int page() const { return form->page; }
    const QImage& picture(const char* image) const {
        return form->images[static_cast<int>(image_named(image))];
    }
    bool blank(const char* image) const { return picture(image).isNull(); }

    // Runs a command as the window runs a button's and returns what its error box would show,
    // or "" when nothing was reported.
    QString run(const std::function<void(Form&, Workspace&)>& command) {
        std::optional<std::string> reported;
        CommandRunner runner([&](const std::string& message) { reported = message; });
        runner.run([&] { command(*form, ws); });
        return reported ? QString::fromStdString(with_full_stop(*reported)) : QString();
    }


    // The import, the open dialog answered with a file of these bytes.
    QString importBytes(const QByteArray& bytes) {
        open->answers.push_back(writeFile("record.txt", bytes));
        return run(import_record_command);
    }
    // The record without going through a file, as an import leaves it.
    void setRecord(const std::vector<double>& samples) { install_record(ws, samples); }

    Workspace ws;
    std::shared_ptr<DialogScript> open = std::make_shared<DialogScript>();
    std::shared_ptr<DialogScript> save = std::make_shared<DialogScript>();
    std::unique_ptr<FakeForm> form;
};

}  // namespace vannoque::testing
