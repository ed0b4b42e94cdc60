#include "tform1.h"

#include "suite_page.h"

#include <QActionGroup>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPalette>
#include <QProgressDialog>
#include <QResizeEvent>
#include <QSettings>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

#include "atomic_file.h"
#include "chart.h"
#include "commands.h"
#include "errors.h"
#include "image_control.h"
#include "language.h"
#include "numbers.h"
#include "solvers.h"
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
        dialog.setLabelText(QCoreApplication::translate("vannoque::TForm1", "Stopping …"));
    } else if (total > 0) {
        dialog.setLabelText(
            QCoreApplication::translate("vannoque::TForm1", "%1 %2 of %3").arg(unit).arg(done).arg(total));
        dialog.setRange(0, 1000);
        dialog.setValue(static_cast<int>(done * 1000 / total));
    } else {
        dialog.setLabelText(unit.isEmpty() ? QString() : unit + QStringLiteral(" …"));
        dialog.setRange(0, 0);  // how far is not known yet
    }
}

// The window's size when it starts: its controls stand where the layout puts them.
constexpr int kStartWidth = 831;
constexpr int kStartHeight = 621;

// The fields a chart's computation reads, beside the record and the method.
const Field kTimeHistoryFields[] = {Field::Edit1, Field::Edit15, Field::Edit3,
                                    Field::Edit4, Field::Edit5,  Field::Edit16};
const Field kSpectrumFields[] = {Field::Edit3, Field::Edit4, Field::Edit5, Field::Edit16,
                                 Field::Edit2, Field::Edit6, Field::Edit12};

// The value of a field's text, or nothing when it is no number.
std::optional<double> value_of(const QString& text, const std::string& separator) {
    try {
        return str_to_float(text.toStdString(), separator);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// An export's name with ".csv" added when the name has no extension (a folder is left as it is,
// for the export to refuse).
QString with_csv_suffix(const QString& path) {
    const QFileInfo file(path);
    if (path.isEmpty() || file.isDir() || !file.suffix().isEmpty()) return path;
    return path + (path.endsWith(u'.') ? QStringLiteral("csv") : QStringLiteral(".csv"));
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
    resize(kStartWidth, kStartHeight);
    setMinimumSize(kStartWidth, kStartHeight);
    startTitle_ = windowTitle();

    fields_ = {ui->Edit1,  ui->Edit2,  ui->Edit3,  ui->Edit4,  ui->Edit5,  ui->Edit6,
               ui->Edit7,  ui->Edit8,  ui->Edit9,  ui->Edit10, ui->Edit11, ui->Edit12,
               ui->Edit13, ui->Edit14, ui->Edit15, ui->Edit16};
    images_ = {ui->Image1, ui->Image2, ui->Image3, ui->Image4, ui->Image5};
    showDefaultsWithSeparator();

    // A label sizes itself to its caption; only its left and top are laid out.
    for (QLabel* label : findChildren<QLabel*>()) label->adjustSize();
    // The layout places its captions by their width in its own language; in a translation,
    // each caption before a field ends 6 px before the field instead.
    if (QCoreApplication::translate("TForm1", "计算方法") != QStringLiteral("计算方法"))
        alignFieldCaptions();

    // Below the third chart, in the 18 px the page leaves there; it moves down as the charts
    // grow and keeps its width, which holds the longest line.
    measuresLine_ = new QLabel(ui->PageControl1->widget(kTimeHistoryPage));
    measuresLine_->setObjectName(QStringLiteral("MeasuresLine"));
    measuresLine_->setGeometry(12, 541, 537, 16);

    // Where everything on the pages stands at the start size, for the window to grow from.
    startPages_ = ui->PageControl1->geometry();
    for (int page = 0; page < ui->PageControl1->count(); ++page)
        for (QWidget* child :
             ui->PageControl1->widget(page)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            startPlaces_.emplace_back(child, child->geometry());

    // 选波, the third page, lays itself out and so stays out of the places above.
    auto* suitePage = new SuitePage(
        [this](const QString& unit, const std::function<void(RunControl&)>& work) {
            compute(unit, work);
        },
        commands_, separator_);
    ui->PageControl1->addTab(suitePage, tr("选波"));

    recordLine_ = new QLabel(ui->PageControl1);
    recordLine_->setObjectName(QStringLiteral("RecordLine"));
    recordLine_->setContentsMargins(0, 0, 6, 0);
    ui->PageControl1->setCornerWidget(recordLine_, Qt::TopRightCorner);

    for (QLineEdit* readout :
         {ui->Edit7, ui->Edit8, ui->Edit9, ui->Edit10, ui->Edit11, ui->Edit13, ui->Edit14})
        set_base_colour(readout, QColor(255, 255, 0));
    set_base_colour(ui->Edit15, QColor(255, 255, 255));

    // Two fixed-width panels of our own; nothing changes them.
    auto* panel1 =
        new QLabel(tr("Vannoque %1").arg(QStringLiteral("0.1.0")), ui->StatusBar1);
    auto* panel2 = new QLabel(tr("SDOF response spectra"), ui->StatusBar1);
    panel1->setObjectName(QStringLiteral("StatusPanel1"));
    panel2->setObjectName(QStringLiteral("StatusPanel2"));
    panel1->setFixedWidth(120);
    panel2->setFixedWidth(150);
    ui->StatusBar1->setFixedHeight(19);  // its labels would make it 22 px; the layout has 19
    ui->StatusBar1->addWidget(panel1);
    ui->StatusBar1->addWidget(panel2);
    addLanguageMenu();

    openDialog1_ = make_file_dialog(FileDialogKind::Open, this);
    saveDialog1_ = make_file_dialog(FileDialogKind::Save, this);
    errorBox_ = make_error_box(this);
    warningBox_ = make_warning_box(this);
    choiceDialog_ = make_choice_dialog(this);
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

    for (QLineEdit* field : {ui->Edit1, ui->Edit15, ui->Edit3, ui->Edit4, ui->Edit5, ui->Edit16,
                             ui->Edit2, ui->Edit6, ui->Edit12})
        connect(field, &QLineEdit::textChanged, this, [this] { updateStaleMarks(); });
    connect(ui->ComboBox1, &QComboBox::currentIndexChanged, this, [this] { updateStaleMarks(); });
    connect(ui->Edit3, &QLineEdit::textChanged, this, [this] { updateRecordLine(); });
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
    shown_[static_cast<int>(image)].reset();
    return images_[static_cast<int>(image)]->canvas();
}

std::optional<QString> TForm1::askOpenPath() {
    CursorOverride arrow(Qt::ArrowCursor);
    if (!openDialog1_->execute()) return std::nullopt;
    return openDialog1_->fileName();
}

// The dialog offers "<record name>-timehistory.csv" or "-spectrum.csv" in the folder of the last
// import or export, whichever came last.
std::optional<QString> TForm1::askSavePath(ExportKind kind) {
    QString name = kind == ExportKind::TimeHistory ? QStringLiteral("timehistory.csv")
                                                   : QStringLiteral("spectrum.csv");
    if (!recordPath_.isEmpty()) name = QFileInfo(recordPath_).completeBaseName() + u'-' + name;
    saveDialog1_->suggest(lastFolder_.isEmpty() ? name : QDir(lastFolder_).filePath(name));
    CursorOverride arrow(Qt::ArrowCursor);
    if (!saveDialog1_->execute()) return std::nullopt;
    const QString path = with_csv_suffix(saveDialog1_->fileName());
    lastFolder_ = QFileInfo(path).absolutePath();
    return path;
}

std::optional<Units> TForm1::askUnits(const QString& path) {
    static constexpr Units kUnits[] = {Units::G, Units::MetresPerS2, Units::CentimetresPerS2,
                                       Units::MillimetresPerS2};
    static const QStringList kAnswers = {QStringLiteral("g"), QStringLiteral("m/s²"),
                                         QStringLiteral("cm/s² (gal)"), QStringLiteral("mm/s²")};
    const auto last = units_from_name(
        QSettings().value(kRecordUnitsKey, QStringLiteral("mm/s2")).toString().toStdString());
    int offered = 3;
    for (int k = 0; k < 4; ++k)
        if (last && kUnits[k] == *last) offered = k;
    CursorOverride arrow(Qt::ArrowCursor);
    const std::optional<int> chosen = choiceDialog_->choose(
        title_,
        tr("%1 does not say in which unit its accelerations are. Read them in:")
            .arg(QFileInfo(path).fileName()),
        kAnswers, offered);
    if (!chosen || *chosen < 0 || *chosen >= 4) return std::nullopt;
    QSettings().setValue(kRecordUnitsKey, QString::fromLatin1(units_name(kUnits[*chosen])));
    return kUnits[*chosen];
}

std::optional<int> TForm1::askChannel(const QString& path, const QStringList& channels,
                                      int offered) {
    CursorOverride arrow(Qt::ArrowCursor);
    const std::optional<int> chosen = choiceDialog_->choose(
        title_,
        tr("%1 holds %2 acceleration channels. Import:")
            .arg(QFileInfo(path).fileName())
            .arg(channels.size()),
        channels, offered);
    if (!chosen || *chosen < 0 || *chosen >= channels.size()) return std::nullopt;
    return chosen;
}

void TForm1::recordDescribed(const QString& name, const QString& description,
                             const QString& inFull) {
    describedName_ = name;
    describedDescription_ = description;
    describedInFull_ = inFull;
}

void TForm1::warn(const QString& text) {
    CursorOverride arrow(Qt::ArrowCursor);
    warningBox_->show(title_, text);
}

void TForm1::recordImported(const QString& path) {
    const QFileInfo file(path);
    recordPath_ = file.absoluteFilePath();
    recordName_ = std::exchange(describedName_, QString());
    if (recordName_.isEmpty()) recordName_ = file.fileName();
    recordDescription_ = std::exchange(describedDescription_, QString());
    recordDescriptionInFull_ = std::exchange(describedInFull_, QString());
    recordSamples_ = workspace_.wave_count;
    ++recordGeneration_;
    lastFolder_ = file.absolutePath();
    setWindowTitle(file.fileName() + QStringLiteral(" — ") + startTitle_);
    updateRecordLine();
    updateStaleMarks();
}

void TForm1::showMeasures(const QString& line) {
    measures_ = ShownMeasures{line, measuresSettings(), false};
    showMeasuresLine();
}

QString TForm1::measuresLine() const {
    return measuresLine_->text();
}

bool TForm1::measuresAreStale() const {
    return measures_ && measures_->stale;
}

// The line follows the record and the time step only: the measures are the imported record's,
// whatever the oscillator, the method, the step count or gf.
TForm1::ChartSettings TForm1::measuresSettings() const {
    ChartSettings settings;
    settings.record = recordGeneration_;
    settings.recordName = recordName_;
    settings.fields.emplace_back(Field::Edit3, text(Field::Edit3).trimmed());
    return settings;
}

void TForm1::showMeasuresLine() {
    if (!measures_) return measuresLine_->clear();
    // Greyed as a disabled label is, though it stays enabled for its tooltip.
    QPalette palette = QApplication::palette();
    if (measures_->stale)
        palette.setColor(QPalette::WindowText,
                         palette.color(QPalette::Disabled, QPalette::WindowText));
    measuresLine_->setPalette(palette);
    const ChartSettings& settings = measures_->settings;
    const QString source =
        (settings.recordName.isEmpty() ? tr("(no file)") : settings.recordName) +
        tr(", dt %1 s").arg(settings.fields.front().second);
    QString line = measures_->line;
    if (measures_->stale) {
        const QString name = measuresLine_->fontMetrics().elidedText(source, Qt::ElideMiddle, 150);
        line = tr("Not current (%1): %2").arg(name, line);
    }
    measuresLine_->setText(line);
    measuresLine_->setToolTip(
        (measures_->stale ? tr("Not current: ") : QString()) + source +
        tr(", every sample as imported (gf not applied), g = %1 mm/s²").arg(kGravity));
}

QString TForm1::recordLine() const {
    return recordLine_->text();
}

void TForm1::updateRecordLine() {
    if (recordPath_.isEmpty()) return recordLine_->clear();
    const QString dt = ui->Edit3->text().trimmed();
    const QFontMetrics metrics = recordLine_->fontMetrics();
    const QString name = metrics.elidedText(recordName_, Qt::ElideMiddle, 240);
    const QString tail = tr(" — dt %1 s, %2 samples")
                             .arg(value_of(dt, separator_) ? dt : QStringLiteral("?"))
                             .arg(recordSamples_);
    // The description takes what the page tabs leave, cut at its end where it must be: the tabs
    // stay whole.
    const int room = ui->PageControl1->width() - ui->PageControl1->tabBar()->sizeHint().width() -
                     recordLine_->contentsMargins().right() - 16;
    QString line = name + tail;
    if (!recordDescription_.isEmpty()) {
        const int left = room - metrics.horizontalAdvance(name + tail + QStringLiteral(" — "));
        const QString description =
            metrics.elidedText(recordDescription_, Qt::ElideRight, std::max(left, 0));
        if (!description.isEmpty()) line = name + QStringLiteral(" — ") + description + tail;
    }
    recordLine_->setText(line);
    recordLine_->setToolTip(
        recordDescription_.isEmpty()
            ? recordPath_
            : recordPath_ + QStringLiteral("\n") + recordDescriptionInFull_);
}

TForm1::ChartSettings TForm1::currentSettings(bool spectrum) const {
    ChartSettings settings;
    settings.record = recordGeneration_;
    settings.recordName = recordName_;
    settings.method = methodIndex();
    const auto add = [&](const auto& fields) {
        for (Field field : fields) settings.fields.emplace_back(field, text(field).trimmed());
    };
    if (spectrum)
        add(kSpectrumFields);
    else
        add(kTimeHistoryFields);
    return settings;
}

// Fields are the same when they hold the same value ("0.050" is "0.05"), or the same text when
// either is no number.
bool TForm1::sameSettings(const ChartSettings& a, const ChartSettings& b) const {
    if (a.record != b.record || a.method != b.method || a.fields.size() != b.fields.size())
        return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i) {
        const QString &x = a.fields[i].second, &y = b.fields[i].second;
        const auto vx = value_of(x, separator_), vy = value_of(y, separator_);
        if (vx && vy ? *vx != *vy : x != y) return false;
    }
    return true;
}

QString TForm1::settingsNote(const ChartSettings& settings, bool spectrum) const {
    const auto field = [&](Field f) {
        for (const auto& [which, text] : settings.fields)
            if (which == f) return text;
        return QString();
    };
    QString note =
        tr("Not current: ") +
        (settings.recordName.isEmpty() ? tr("(no file)") : settings.recordName) +
        QStringLiteral(", ") + ui->ComboBox1->itemText(settings.method);
    if (!spectrum)
        note += tr(", K %1, m %2").arg(field(Field::Edit1), field(Field::Edit15));
    note += tr(", dt %1, ξ %2, %3 steps, gf %4")
                .arg(field(Field::Edit3), field(Field::Edit4), field(Field::Edit5),
                     field(Field::Edit16));
    if (spectrum)
        note += tr(", T %1 to %2 by %3")
                    .arg(field(Field::Edit2), field(Field::Edit6), field(Field::Edit12));
    return note;
}

bool TForm1::chartIsStale(Image image) const {
    const auto& chart = shown_[static_cast<int>(image)];
    return chart && chart->stale;
}

QString TForm1::chartNote(Image image) const {
    const auto& chart = shown_[static_cast<int>(image)];
    return chart && chart->stale ? settingsNote(chart->settings, chart->spectrum) : QString();
}

// A chart turning stale is greyed in place, and its reading notes it, so that it stays greyed
// when drawn again on the other period axis, at a new size or saved; one turning current again
// is drawn anew in red. A chart on a page behind, whose control has grown since it was drawn,
// is drawn anew too: its raster would come back white at the new size.
void TForm1::updateStaleMarks() {
    if (measures_) {
        const bool stale = !sameSettings(measures_->settings, measuresSettings());
        if (stale != measures_->stale) {
            measures_->stale = stale;
            showMeasuresLine();
        }
    }
    for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
        if (!shown_[i] || !readings_[i]) continue;
        ShownChart& chart = *shown_[i];
        const bool stale = !sameSettings(chart.settings, currentSettings(chart.spectrum));
        if (stale == chart.stale) continue;
        chart.stale = stale;
        if (stale && images_[i]->picture().size() == images_[i]->size())
            mark_chart_stale(images_[i]->canvas(), *readings_[i],
                             settingsNote(chart.settings, chart.spectrum));
        else
            drawShown(i);
    }
}

// Draws a kept chart again at the control's present size, greyed under its note when stale. It
// drew once from the same series, so it draws again; should it fail at a new size, the frames
// stand empty, as after any failed drawing.
void TForm1::drawShown(int index) {
    const ShownChart& chart = *shown_[index];
    if (!readings_[index]) return;
    ChartReading& reading = *readings_[index];
    reading.options.stale = chart.stale;
    reading.options.note = chart.stale ? settingsNote(chart.settings, chart.spectrum) : QString();
    failure_of([&] {
        QImage& canvas = images_[index]->canvas();
        if (chart.spectrum)
            draw_spectrum(canvas, reading.x, reading.value, reading.options);
        else
            draw_time_history(canvas, chart.series, chart.count, reading.dt, reading.options);
    });
}

void TForm1::resizeEvent(QResizeEvent* event) {
    layoutForSize();
    updateRecordLine();  // the description takes the room the window gains
    QMainWindow::resizeEvent(event);
}

// The pages grow with the window; on each page the panels share the added height equally and
// take the added width, whatever stands below a panel moves down with it, and the log-axis box
// keeps to the right edge.
void TForm1::layoutForSize() {
    const int dx = std::max(0, width() - kStartWidth);
    const int dy = std::max(0, height() - kStartHeight);
    ui->PageControl1->setGeometry(startPages_.adjusted(0, 0, dx, dy));
    for (int page = 0; page < ui->PageControl1->count(); ++page) {
        const QWidget* pageWidget = ui->PageControl1->widget(page);
        std::vector<QRect> panels;  // at the start size, top to bottom
        for (const auto& [widget, place] : startPlaces_)
            if (widget->parentWidget() == pageWidget &&
                widget->findChild<ImageControl*>(QString(), Qt::FindDirectChildrenOnly))
                panels.push_back(place);
        std::sort(panels.begin(), panels.end(),
                  [](const QRect& a, const QRect& b) { return a.top() < b.top(); });
        const auto share = [&](std::size_t j) {  // the last panel takes the remainder
            const int n = static_cast<int>(panels.size());
            return dy / n + (j + 1 == panels.size() ? dy % n : 0);
        };
        for (const auto& [widget, place] : startPlaces_) {
            if (widget->parentWidget() != pageWidget) continue;
            int down = 0, grow = 0;
            for (std::size_t j = 0; j < panels.size(); ++j) {
                if (panels[j].bottom() < place.top()) down += share(j);
                if (panels[j] == place) grow = share(j);
            }
            const bool isPanel = std::find(panels.begin(), panels.end(), place) != panels.end();
            QRect at = place.translated(0, down);
            if (isPanel) at.adjust(0, 0, dx, grow);
            // The log-axis box stands at the top right of its chart and stays there.
            if (widget == ui->CheckBox1) at.translate(dx, 0);
            widget->setGeometry(at);
            if (auto* image =
                    widget->findChild<ImageControl*>(QString(), Qt::FindDirectChildrenOnly))
                image->setGeometry(1, 1, at.width() - 2, at.height() - 2);
        }
    }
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
    // Cancel has one meaning: nothing changes. A click that came after the computation's last
    // look at the flag (at "N of N") still stops the command here, before it commits anything.
    if (control.cancel.load()) throw Cancelled();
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

void TForm1::run(const std::function<void(Form&, Workspace&)>& command) {
    commands_.run([&] {
        CursorOverride wait(Qt::WaitCursor);
        command(*this, workspace_);
    });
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
    if (commands_.busy()) {
        // Refused, not queued: the record would change under the command's results. The box
        // shows after the drop has ended, as an import's would.
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { commands_.reportBusy(); }, Qt::QueuedConnection);
        return;
    }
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
    const int i = static_cast<int>(image);
    // A time history keeps the column it was drawn from, as DRAW_DATA draws it: th_data column
    // 24, 21 or 22 over rows 0 ... n.
    ShownChart chart;
    chart.spectrum = reading.axis == ChartReading::Axis::Period;
    chart.count = reading.divisor;
    chart.settings = currentSettings(chart.spectrum);
    static constexpr int kColumns[] = {th_col::kGroundAcc, th_col::kDisplacement,
                                       th_col::kResponse};
    const std::size_t length = static_cast<std::size_t>(chart.count) + 1;
    if (chart.spectrum) {
        shown_[i] = std::move(chart);
    } else if (i < 3 && chart.count >= 0 && workspace_.th_data[kColumns[i]].size() >= length) {
        const auto& source = workspace_.th_data[kColumns[i]];
        chart.series.assign(source.begin(), source.begin() + static_cast<std::ptrdiff_t>(length));
        shown_[i] = std::move(chart);
    }
    readings_[i] = std::move(reading);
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
        menu->addAction(tr("Copy image"), [this, image] { copyChartImage(image); });
    QAction* save =
        menu->addAction(tr("Save image…"), [this, image] { saveChartImage(image); });
    copy->setEnabled(drawn);
    save->setEnabled(drawn);
    if (image == Image::Image4 || image == Image::Image5) {
        menu->addSeparator();
        QAction* log = menu->addAction(tr("Log period axis"),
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
        case QEvent::Resize:
            if (shown_[static_cast<int>(image)]) drawShown(static_cast<int>(image));
            return false;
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

void TForm1::alignFieldCaptions() {
    std::vector<QLabel*> labels{ui->Label25};
    for (QWidget* box : {static_cast<QWidget*>(ui->GroupBox1), static_cast<QWidget*>(ui->GroupBox2)})
        for (QLabel* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            labels.push_back(label);
    for (QLabel* label : labels) {
        const QRect at = label->geometry();
        for (QWidget* field : label->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!qobject_cast<QLineEdit*>(field) && !qobject_cast<QComboBox*>(field)) continue;
            if (field->x() <= at.x() || std::abs(field->geometry().center().y() - at.center().y()) > 8)
                continue;
            label->move(std::max(2, field->x() - 6 - at.width()), at.y());
            break;
        }
    }
}

// The window's language, at the right of the status bar. A choice is kept for the next start and
// said so in the language chosen: the window's texts are set once, many of them drawn into
// charts and written into lines that stay as they were made, so the language is not switched
// under a running window.
void TForm1::addLanguageMenu() {
    static const char* const kAtNextStart =
        QT_TRANSLATE_NOOP("vannoque::TForm1", "The language changes at the next start.");
    auto* button = new QToolButton(ui->StatusBar1);
    button->setObjectName(QStringLiteral("LanguageButton"));
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setFixedHeight(17);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("LanguageMenu"));
    auto* group = new QActionGroup(menu);
    const auto show_choice = [button](const QString& code) {
        button->setText(tr("Language: %1").arg(language_name(code)));
    };
    for (const QString& code : window_languages()) {
        QAction* action = menu->addAction(language_name(code));
        action->setData(code);
        action->setCheckable(true);
        action->setChecked(code == chosen_language());
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, code, show_choice] {
            if (code == chosen_language()) return;
            choose_language(code);
            show_choice(code);
            const auto translator = window_translator(code);
            QString note = translator ? translator->translate("vannoque::TForm1", kAtNextStart)
                                      : QString();
            ui->StatusBar1->showMessage(note.isEmpty() ? tr(kAtNextStart) : note, 10000);
        });
    }
    button->setMenu(menu);
    show_choice(chosen_language());
    ui->StatusBar1->addPermanentWidget(button);
}

void TForm1::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange) separator_ = system_decimal_separator();
    QMainWindow::changeEvent(event);
}

}  // namespace vannoque
