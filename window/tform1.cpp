#include "tform1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLocale>
#include <QPalette>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "commands.h"
#include "errors.h"
#include "image_control.h"
#include "ui_tform1.h"

namespace vannoque {
namespace {

void set_base_colour(QLineEdit* edit, QColor colour) {
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, colour);
    edit->setPalette(palette);
}

// An override cursor for as long as it lives: the wait cursor while a command runs, the arrow
// over it while a file dialog waits for the user, the busy cursor while Cancel may be clicked.
class CursorOverride {
  public:
    explicit CursorOverride(Qt::CursorShape shape) { QApplication::setOverrideCursor(shape); }
    ~CursorOverride() { QApplication::restoreOverrideCursor(); }
    CursorOverride(const CursorOverride&) = delete;
    CursorOverride& operator=(const CursorOverride&) = delete;
};

// How often a running computation is looked at: for its end, and for the progress shown.
constexpr int kProgressPollMs = 50;

void show_progress(QProgressDialog& dialog, const QString& unit, const RunControl& control) {
    const std::int64_t total = control.total.load(std::memory_order_relaxed);
    const std::int64_t done = std::clamp<std::int64_t>(control.done.load(), 0, total);
    if (control.cancel.load()) {
        dialog.setLabelText(QStringLiteral("Stopping …"));
    } else if (total > 0) {
        dialog.setLabelText(QStringLiteral("%1 %2 of %3").arg(unit).arg(done).arg(total));
        dialog.setRange(0, 1000);
        dialog.setValue(static_cast<int>(done * 1000 / total));
    } else {
        dialog.setLabelText(unit.isEmpty() ? QString() : unit + QStringLiteral(" …"));
        dialog.setRange(0, 0);  // how far is not known yet
    }
}

}  // namespace

std::string system_decimal_separator() {
    return QLocale::system().decimalPoint().toStdString();
}

TForm1::TForm1(Workspace& workspace, QString applicationTitle, QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TForm1>()),
      workspace_(workspace),
      title_(std::move(applicationTitle)),
      separator_(system_decimal_separator()) {
    ui->setupUi(this);
    resize(831, 621);

    fields_ = {ui->Edit1,  ui->Edit2,  ui->Edit3,  ui->Edit4,  ui->Edit5,  ui->Edit6,
               ui->Edit7,  ui->Edit8,  ui->Edit9,  ui->Edit10, ui->Edit11, ui->Edit12,
               ui->Edit13, ui->Edit14, ui->Edit15, ui->Edit16};
    images_ = {ui->Image1, ui->Image2, ui->Image3, ui->Image4, ui->Image5};

    // A label sizes itself to its caption; only its left and top are laid out.
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();

    for (QLineEdit* readout :
         {ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit13, ui->Edit14})
        set_base_colour(readout, QColor(255, 255, 0));
    set_base_colour(ui->Edit15, QColor(255, 255, 255));

    // Two fixed-width panels of our own; nothing changes them.
    auto* panel1 =
        new QLabel(QStringLiteral("Vannoque %1").arg(QStringLiteral("0.1.0")), ui->StatusBar1);
    auto* panel2 = new QLabel(QStringLiteral("SDOF response spectra"), ui->StatusBar1);
    panel1->setObjectName(QStringLiteral("StatusPanel1"));
    panel2->setObjectName(QStringLiteral("StatusPanel2"));
    panel1->setFixedWidth(120);
    panel2->setFixedWidth(150);
    ui->StatusBar1->setFixedHeight(19);  // its labels would make it 22 px; the layout has 19
    ui->StatusBar1->addWidget(panel1);
    ui->StatusBar1->addWidget(panel2);

    openDialog1_ = make_file_dialog(FileDialogKind::Open, this);
    saveDialog1_ = make_file_dialog(FileDialogKind::Save, this);
    errorBox_ = make_error_box(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(ui->Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
}

TForm1::~TForm1() = default;

QString TForm1::text(Field field) const {
    return fields_[static_cast<int>(field)]->text();
}

void TForm1::setText(Field field, const QString& text) {
    fields_[static_cast<int>(field)]->setText(text);
}

int TForm1::methodIndex() const {
    return ui->ComboBox1->currentIndex();
}

void TForm1::showPage(int tabIndex) {
    ui->PageControl1->setCurrentIndex(tabIndex);
}

QImage& TForm1::canvas(Image image) {
    return images_[static_cast<int>(image)]->canvas();
}

std::optional<QString> TForm1::askOpenPath() {
    CursorOverride arrow(Qt::ArrowCursor);
    if (!openDialog1_->execute()) return std::nullopt;
    return openDialog1_->fileName();
}

std::optional<QString> TForm1::askSavePath() {
    CursorOverride arrow(Qt::ArrowCursor);
    if (!saveDialog1_->execute()) return std::nullopt;
    return saveDialog1_->fileName();
}

// The computation runs on a worker thread while this one spins a local event loop: paint and
// timer events go on, user input waits in the queue (as it would behind a busy window) until
// the progress dialog shows, which is modal and takes the only input there is, Cancel. The
// workspace is touched by the worker alone meanwhile; nothing in this loop reads it.
void TForm1::compute(const QString& unit, const std::function<void(RunControl&)>& work) {
    RunControl control;
    std::exception_ptr failure;
    std::atomic<bool> finished{false};
    QEventLoop loop;
    std::unique_ptr<QProgressDialog> dialog;
    std::optional<CursorOverride> busy;

    std::jthread worker([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
    // Whatever leaves this function early stops the worker before it is joined.
    struct StopOnExit {
        RunControl& control;
        ~StopOnExit() { control.cancel.store(true); }
    } stop_on_exit{control};

    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(kProgressPollMs);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load()) return loop.quit();
        if (!dialog && clock.elapsed() >= progressDelay_.count()) {
            dialog = std::make_unique<QProgressDialog>(this);
            dialog->setObjectName(QStringLiteral("ProgressDialog1"));
            dialog->setWindowTitle(title_);
            dialog->setWindowModality(Qt::ApplicationModal);
            dialog->setAutoReset(false);
            dialog->setAutoClose(false);
            dialog->setMinimumDuration(0);
            connect(dialog.get(), &QProgressDialog::canceled, &loop,
                    [&control] { control.cancel.store(true); });
            show_progress(*dialog, unit, control);
            dialog->show();
            busy.emplace(Qt::BusyCursor);
            loop.quit();  // on again, now with user input for the dialog
            return;
        }
        if (dialog) show_progress(*dialog, unit, control);
    });
    poll.start();
    while (!finished.load())
        loop.exec(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    poll.stop();
    worker.join();
    busy.reset();
    dialog.reset();
    if (failure) std::rethrow_exception(failure);
}

void TForm1::Button1Click() {
    run(time_history_command);
}
void TForm1::Button2Click() {
    run(import_record_command);
}
void TForm1::Button3Click() {
    run(export_time_history_command);
}
void TForm1::Button4Click() {
    run(spectrum_command);
}
void TForm1::Button5Click() {
    run(export_spectrum_command);
}

std::optional<std::string> failure_of(const std::function<void()>& command) {
    try {
        command();
    } catch (const Cancelled&) {
        return std::nullopt;  // the user stopped it: nothing to report
    } catch (const std::bad_alloc&) {
        return msg::kOutOfMemory;
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

void TForm1::run(const std::function<void(Form&, Workspace&)>& command) {
    std::optional<std::string> failure;
    {
        CursorOverride wait(Qt::WaitCursor);
        failure = failure_of([&] { command(*this, workspace_); });
    }
    if (failure) reportFailure(*failure);
}

void TForm1::reportFailure(const std::string& message) {
    errorBox_->show(title_, QString::fromStdString(with_full_stop(message)));
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) separator_ = system_decimal_separator();
    QMainWindow::changeEvent(event);
}

}  // namespace vannoque
