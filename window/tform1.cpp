#include "tform1.h"

#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "atomic_file.h"
#include "commands.h"
#include "errors.h"
#include "image_control.h"
#include "ui_tform1.h"

namespace vannoque {
namespace {

// The local paths of a drag's URLs; nothing when it carries none, or anything but local files.
std::optional<QStringList> dragged_paths(const QMimeData* mime) {
    if (!mime || !mime->hasUrls() || mime->urls().isEmpty()) return std::nullopt;
    QStringList paths;
    for (const QUrl& url : mime->urls()) {
        if (!url.isLocalFile()) return std::nullopt;
        paths << url.toLocalFile();
    }
    return paths;
}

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
    : TForm1(workspace, std::move(applicationTitle), system_decimal_separator(), parent) {}

TForm1::TForm1(Workspace& workspace, QString applicationTitle, std::string decimalSeparator,
               QWidget* parent)
    : QMainWindow(parent),
      ui(std::make_unique<Ui::TForm1>()),
      workspace_(workspace),
      title_(std::move(applicationTitle)),
      separator_(std::move(decimalSeparator)) {
    ui->setupUi(this);
    resize(831, 621);

    fields_ = {ui->Edit1,  ui->Edit2,  ui->Edit3,  ui->Edit4,  ui->Edit5,  ui->Edit6,
               ui->Edit7,  ui->Edit8,  ui->Edit9,  ui->Edit10, ui->Edit11, ui->Edit12,
               ui->Edit13, ui->Edit14, ui->Edit15, ui->Edit16};
    images_ = {ui->Image1, ui->Image2, ui->Image3, ui->Image4, ui->Image5};
    showDefaultsWithSeparator();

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
    saveImageDialog_ = make_file_dialog(FileDialogKind::SaveImage, this);
    for (ImageControl* image : images_) {
        image->installEventFilter(this);
        image->setMouseTracking(true);  // the tooltip follows the pointer once it is shown
    }

    setAcceptDrops(true);

    ui->CheckBox1->setChecked(QSettings().value(kLogPeriodAxisKey, false).toBool());
    connect(ui->CheckBox1, &QCheckBox::toggled, this, &TForm1::setLogPeriodAxis);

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

void TForm1::setCaption(Image image, const QString& caption) {
    QLabel* const labels[] = {ui->Label7, ui->Label9, ui->Label8, ui->Label16, ui->Label17};
    QLabel* label = labels[static_cast<int>(image)];
    label->setText(caption);
    label->adjustSize();
}

bool TForm1::logPeriodAxis() const {
    return ui->CheckBox1->isChecked();
}

void TForm1::setLogPeriodAxis(bool on) {
    if (ui->CheckBox1->isChecked() != on) {
        ui->CheckBox1->setChecked(on);  // comes back here through toggled
        return;
    }
    QSettings().setValue(kLogPeriodAxisKey, on);
    const auto failure = failure_of([&] {
        for (const Image image : {Image::Image4, Image::Image5}) {
            auto& reading = readings_[static_cast<int>(image)];
            if (reading) redraw_spectrum(images_[static_cast<int>(image)]->canvas(), *reading, on);
        }
    });
    if (failure) reportFailure(*failure);
}

QImage& TForm1::canvas(Image image) {
    readings_[static_cast<int>(image)].reset();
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
    const auto show_dialog = [&] {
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
    };
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (finished.load()) return loop.quit();
        if (!dialog && clock.elapsed() >= progressDelay_.count()) return show_dialog();
        if (dialog) show_progress(*dialog, unit, control);
    });
    if (progressDelay_.count() <= 0) show_dialog();  // no delay: shown from the start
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

void TForm1::showDefaultsWithSeparator() {
    const QString separator = QString::fromStdString(separator_);
    for (QLineEdit* field : fields_) field->setText(field->text().replace(u'.', separator));
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
    if (dragged_paths(event->mimeData())) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
    const auto paths = dragged_paths(event->mimeData());
    if (!paths) return;
    event->acceptProposedAction();
    // The import runs after the drop has ended: an error box inside the drop would hold the
    // program the file came from until it is closed.
    QMetaObject::invokeMethod(
        this,
        [this, paths = *paths] {
            run([&](Form& form, Workspace& ws) { import_dropped_files(form, ws, paths); });
        },
        Qt::QueuedConnection);
}

void TForm1::keepReading(Image image, ChartReading reading) {
    readings_[static_cast<int>(image)] = std::move(reading);
}

QString TForm1::chartToolTip(Image image, QPoint pos) const {
    const auto& reading = readings_[static_cast<int>(image)];
    if (!reading) return {};
    const int width = images_[static_cast<int>(image)]->picture().width();
    return reading_text(*reading, nearest_point(*reading, pos.x(), width), separator_);
}

std::unique_ptr<QMenu> TForm1::chartMenu(Image image) {
    auto menu = std::make_unique<QMenu>(this);
    const bool drawn = !images_[static_cast<int>(image)]->isBlank();
    QAction* copy =
        menu->addAction(QStringLiteral("Copy image"), [this, image] { copyChartImage(image); });
    QAction* save =
        menu->addAction(QStringLiteral("Save image…"), [this, image] { saveChartImage(image); });
    copy->setEnabled(drawn);
    save->setEnabled(drawn);
    if (image == Image::Image4 || image == Image::Image5) {
        menu->addSeparator();
        QAction* log = menu->addAction(QStringLiteral("Log period axis"),
                                       [this](bool on) { setLogPeriodAxis(on); });
        log->setCheckable(true);
        log->setChecked(logPeriodAxis());
    }
    return menu;
}

QImage TForm1::chartPicture(Image image) const {
    const QImage& picture = images_[static_cast<int>(image)]->picture();
    const auto& reading = readings_[static_cast<int>(image)];
    return reading ? chart_picture(picture, *reading) : picture;
}

void TForm1::copyChartImage(Image image) {
    QGuiApplication::clipboard()->setImage(chartPicture(image));
}

void TForm1::saveChartImage(Image image) {
    const auto failure = failure_of([&] {
        if (!saveImageDialog_->execute()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        chartPicture(image).save(&buffer, "PNG");
        write_file_keeping_it(saveImageDialog_->fileName(), png);
    });
    if (failure) reportFailure(*failure);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const auto found = std::find(images_.begin(), images_.end(), watched);
    if (found == images_.end()) return QMainWindow::eventFilter(watched, event);
    const auto image = static_cast<Image>(found - images_.begin());
    ImageControl* control = *found;

    switch (event->type()) {
        case QEvent::ToolTip: {
            const auto* help = static_cast<QHelpEvent*>(event);
            const QString tip = chartToolTip(image, help->pos());
            if (tip.isEmpty())
                QToolTip::hideText();
            else
                QToolTip::showText(help->globalPos(), tip, control);
            return true;
        }
        case QEvent::MouseMove:
            if (QToolTip::isVisible()) {
                const auto* move = static_cast<QMouseEvent*>(event);
                const QString tip = chartToolTip(image, move->position().toPoint());
                if (!tip.isEmpty())
                    QToolTip::showText(move->globalPosition().toPoint(), tip, control);
            }
            return false;
        case QEvent::ContextMenu:
            chartMenu(image)->exec(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        default:
            return false;
    }
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) separator_ = system_decimal_separator();
    QMainWindow::changeEvent(event);
}

}  // namespace vannoque
