#include "tform1.h"

#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QToolTip>
#include <algorithm>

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
    readings_[static_cast<int>(image)].reset();
    return images_[static_cast<int>(image)]->canvas();
}

std::optional<QString> TForm1::askOpenPath() {
    if (!openDialog1_->execute()) return std::nullopt;
    return openDialog1_->fileName();
}

std::optional<QString> TForm1::askSavePath() {
    if (!saveDialog1_->execute()) return std::nullopt;
    return saveDialog1_->fileName();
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
    } catch (const std::bad_alloc&) {
        return msg::kOutOfMemory;
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

void TForm1::run(const std::function<void(Form&, Workspace&)>& command) {
    if (const auto failure = failure_of([&] { command(*this, workspace_); }))
        reportFailure(*failure);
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
    return menu;
}

void TForm1::copyChartImage(Image image) {
    QGuiApplication::clipboard()->setImage(images_[static_cast<int>(image)]->picture());
}

void TForm1::saveChartImage(Image image) {
    const auto failure = failure_of([&] {
        if (!saveImageDialog_->execute()) return;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        images_[static_cast<int>(image)]->picture().save(&buffer, "PNG");
        write_file_atomically(saveImageDialog_->fileName(), png);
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
