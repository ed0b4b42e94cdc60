// TForm1, the one main window: its controls come from tform1.ui under their component names
// (Edit1 … Edit16, Button1 … Button5, Image1 … Image5, ComboBox1, PageControl1). Each button runs
// one command; a command that fails is reported in the error box from one place, reportFailure.
//
// The window names the imported record in its title and in a line beside the page tabs, keeps
// what each chart drew so as to draw it again (greyed with a note once the record or a field it
// was computed with has changed, and at the new size when the window grows), and suggests the
// export files' names.
#pragma once

#include <QMainWindow>
#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "dialogs.h"
#include "form.h"
#include "workspace.h"

class QLabel;
class QMenu;
class QLineEdit;

namespace Ui {
class TForm1;
}

namespace vannoque {

class ImageControl;

class TForm1 : public QMainWindow, public Form {
    Q_OBJECT
  public:
    // The decimal separator is the user's locale's; the second form takes it as given (tests).
    // Either way the defaults of the layout are shown with it.
    TForm1(Workspace& workspace, QString applicationTitle, QWidget* parent = nullptr);
    TForm1(Workspace& workspace, QString applicationTitle, std::string decimalSeparator,
           QWidget* parent = nullptr);
    ~TForm1() override;

    // Tests answer the dialogs and catch the error box in place of a person.
    void setOpenDialog(std::unique_ptr<FileDialog> dialog) { openDialog1_ = std::move(dialog); }
    void setSaveDialog(std::unique_ptr<FileDialog> dialog) { saveDialog1_ = std::move(dialog); }
    void setErrorBox(std::unique_ptr<ErrorBox> box) { errorBox_ = std::move(box); }
    void setSaveImageDialog(std::unique_ptr<FileDialog> dialog) {
        saveImageDialog_ = std::move(dialog);
    }
    void setChoiceDialog(std::unique_ptr<ChoiceDialog> dialog) { choiceDialog_ = std::move(dialog); }
    void setWarningBox(std::unique_ptr<ErrorBox> box) { warningBox_ = std::move(box); }

    // The separator every number in the window is read and written with. Read from the user's
    // locale at construction and again when the locale changes; tests set it directly.
    void setDecimalSeparator(std::string separator) { separator_ = std::move(separator); }

    // Form
    std::string decimalSeparator() const override { return separator_; }
    QString text(Field field) const override;
    void setText(Field field, const QString& text) override;
    int methodIndex() const override;
    void showPage(int tabIndex) override;
    void setCaption(Image image, const QString& caption) override;
    bool logPeriodAxis() const override;
    QImage& canvas(Image image) override;
    std::optional<QString> askOpenPath() override;
    std::optional<QString> askSavePath(ExportKind kind) override;
    void recordImported(const QString& path) override;
    // The unit question offers the unit chosen last, kept in the user's settings (key
    // kRecordUnitsKey) for the next start; mm/s² the first time.
    std::optional<Units> askUnits(const QString& path) override;
    std::optional<int> askChannel(const QString& path, const QStringList& channels,
                                  int offered) override;
    void recordDescribed(const QString& name, const QString& description,
                         const QString& inFull) override;
    void warn(const QString& text) override;
    static constexpr const char* kRecordUnitsKey = "import/units";
    void showMeasures(const QString& line) override;
    void compute(const QString& unit, const std::function<void(RunControl&)>& work) override;

    // How long a computation runs before its progress dialog shows; tests set it.
    void setProgressDelay(std::chrono::milliseconds delay) { progressDelay_ = delay; }

    // Runs one command as a button does, under the wait cursor, through the window's command
    // runner (one command at a time, every page's alike); whatever it throws ends it and goes to
    // the error box, except Cancelled, which reports nothing. No exception leaves it.
    void run(const std::function<void(Form&, Workspace&)>& command);

    // Reading and keeping a chart. The tooltip over pixel pos of an image names the drawn point
    // nearest the pointer; it is empty over an image that shows no drawing. The context menu
    // offers "Copy image" (to the clipboard) and "Save image…" (PNG): the chart with its title,
    // record name, method and damping ratio above it. On the spectrum charts it also offers
    // "Log period axis", as CheckBox1 does.
    QString chartToolTip(Image image, QPoint pos) const;
    std::unique_ptr<QMenu> chartMenu(Image image);
    void keepReading(Image image, ChartReading reading) override;
    // The picture a chart is saved or copied as; a null image for a chart not drawn. What the
    // chart shows, or nothing.
    QImage chartPicture(Image image) const;
    const ChartReading* chartReading(Image image) const {
        const auto& reading = readings_[static_cast<int>(image)];
        return reading ? &*reading : nullptr;
    }

    // The period axis of both spectrum charts: drawn charts are drawn again on it, and the
    // choice is kept in the user's settings (QSettings, key kLogPeriodAxisKey) for the next
    // start.
    void setLogPeriodAxis(bool on);
    static constexpr const char* kLogPeriodAxisKey = "charts/logPeriodAxis";

    // The line beside the page tabs: the record's name, its description (format, station,
    // component, unit; cut at its end to leave the tabs whole) and "dt 0.005 s, 7995 samples":
    // "quake.AT2 — at2, G — dt 0.005 s, 7995 samples"; empty before the first import. dt is
    // 地震波时间间隔 as the next run will read it. Its tooltip: the path and the description in
    // full.
    QString recordLine() const;
    // A chart is stale when the record was imported, or a field or the method it was computed
    // with changed, after it was drawn; it is then drawn greyed under a note of what it shows.
    bool chartIsStale(Image image) const;
    QString chartNote(Image image) const;  // empty for a chart that is not stale

    // The record's measures below the third chart, empty before the first time history. Once
    // the record is imported again or 地震波时间间隔 changes, the line is greyed and names the
    // record and time step it was computed with: "Not current (first.txt, dt 0.02 s): PGA …".
    QString measuresLine() const;
    bool measuresAreStale() const;

  public slots:
    void Button1Click();  // time history
    void Button2Click();  // record import
    void Button3Click();  // time-history export
    void Button4Click();  // response spectrum
    void Button5Click();  // spectrum export

  protected:
    void changeEvent(QEvent* event) override;
    // Beyond the start size the charts take the room; below it nothing moves.
    void resizeEvent(QResizeEvent* event) override;
    // A file dropped on the window is imported as Button2 would import it.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // Tooltips and context menus of the five images.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void reportFailure(const std::string& message);
    void addLanguageMenu();  // the language chosen for the next start, in the status bar
    void alignFieldCaptions();
    // The layout's defaults are written with a point; shown once, at construction, with the
    // window's separator. Typed text is never rewritten.
    void showDefaultsWithSeparator();

    std::unique_ptr<Ui::TForm1> ui;
    Workspace& workspace_;
    QString title_;
    std::string separator_;
    std::array<QLineEdit*, 16> fields_{};
    std::array<ImageControl*, 5> images_{};
    std::unique_ptr<FileDialog> openDialog1_;
    std::unique_ptr<FileDialog> saveDialog1_;
    std::unique_ptr<ErrorBox> errorBox_;
    std::unique_ptr<ErrorBox> warningBox_;
    std::unique_ptr<ChoiceDialog> choiceDialog_;
    std::chrono::milliseconds progressDelay_{500};
    CommandRunner commands_{[this](const std::string& message) { reportFailure(message); }};

    void copyChartImage(Image image);
    void saveChartImage(Image image);
    std::array<std::optional<ChartReading>, 5> readings_;
    std::unique_ptr<FileDialog> saveImageDialog_;

    // What a chart was computed with: the record (by import) and the fields' texts.
    struct ChartSettings {
        int record = 0;
        QString recordName;
        int method = 0;
        std::vector<std::pair<Field, QString>> fields;
    };
    // What a chart was computed with and whether that is still current. A time history also
    // keeps the column as the renderer scans it (every row, where its reading keeps the drawn
    // ones) to draw it again; a spectrum draws again from its reading.
    struct ShownChart {
        bool spectrum = false;
        std::vector<double> series;  // a time history's rows 0 ... count
        int count = 0;               // n of a time history, spec_count of a spectrum
        ChartSettings settings;
        bool stale = false;
    };
    ChartSettings currentSettings(bool spectrum) const;
    bool sameSettings(const ChartSettings& a, const ChartSettings& b) const;
    QString settingsNote(const ChartSettings& settings, bool spectrum) const;
    void updateStaleMarks();
    void drawShown(int index);
    void updateRecordLine();
    void layoutForSize();

    std::array<std::optional<ShownChart>, 5> shown_;

    struct ShownMeasures {
        QString line;
        ChartSettings settings;
        bool stale = false;
    };
    ChartSettings measuresSettings() const;
    void showMeasuresLine();
    std::optional<ShownMeasures> measures_;
    QLabel* measuresLine_ = nullptr;
    QString recordPath_;  // the record's full path, empty before the first import
    // The record's name ("CE58667.V2#1" for a channel of several) and description, as the
    // import described them; taken over by recordImported, so a failed import changes neither.
    QString recordName_, recordDescription_, recordDescriptionInFull_;
    QString describedName_, describedDescription_, describedInFull_;
    std::int32_t recordSamples_ = 0;
    int recordGeneration_ = 0;  // counts the imports
    QString startTitle_;
    QLabel* recordLine_ = nullptr;
    QString lastFolder_;                                   // of the last import or export
    QRect startPages_;                                     // PageControl1 at the start size
    std::vector<std::pair<QWidget*, QRect>> startPlaces_;  // the pages' children at the start size
};

// The decimal separator of the user's locale.
std::string system_decimal_separator();

}  // namespace vannoque
