// 选波, the window's third page: a suite of records scaled to a design spectrum. Records are
// added by the file dialog (several at once) or dropped on the page; the code and its
// parameters, or a target file, the damping ratio, the grid, the range Ta–Tb, T1 and K are read
// from the page's fields; Compute scales and selects, the chart shows the target, the scaled
// selected records and their mean on log–log axes with the least-squares range shaded (or the
// matched T1 marked) and how the mean meets the target in words, and the table's
// "selected" boxes let the user change the choice; the factor limits (0.25–4 unless changed) bound
// the factors a selected record may have. Match matches the selected records to the target over
// Ta–Tb (commands/suite_match.h) and shows them as the suite; a new Compute, an added or removed
// record or a changed tick goes back to the scaled suite. Save writes suite.csv, suite-mean.csv
// and the selected records, scaled, as AT2 files in g, and after a Match the matched records too. The chart is the spectrum plot vannoque-spectra
// --plot draws of a suite (charts/suite_plot.h), its verdict under its title.
//
// A computed suite shows what it was computed with. Once a field or choice that Compute reads
// changes (the target and its parameters, the damping ratio, the grid, the rule, Ta, Tb, T1, K,
// the factor limits),
// or records are added, the result shown is stale: the chart and its words greyed under a note, the ticks
// frozen, and Save and Match disabled until the suite is computed again; a field changed back to the value
// it was computed with makes it current again. Ticking and removing records change the result
// itself (the mean, the chart and the words follow at once), so they never leave it stale.
//
// Every button, tick and drop runs through the window's command runner, one command at a time.
//
// The page is laid out by Qt layouts of its own and grows with the window; the first two pages
// keep their fixed places.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "command_runner.h"
#include "run_control.h"
#include "spectrum_plot.h"
#include "suite_commands.h"
#include "suite_match.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace vannoque {

class SuiteChart;

class SuitePage : public QWidget {
    Q_OBJECT
  public:
    // Runs long work as the window's compute does (worker thread, progress, Cancel).
    using Runner = std::function<void(const QString& unit, const std::function<void(RunControl&)>&)>;

    // commands: the window's runner, which reports every failure in its error box.
    SuitePage(Runner runner, CommandRunner& commands, std::string decimalSeparator,
              QWidget* parent = nullptr);

    // The dialogs; tests answer them in place of a person. An empty answer is a cancel.
    void setAskRecords(std::function<QStringList()> ask) { askRecords_ = std::move(ask); }
    void setAskFolder(std::function<QString()> ask) { askFolder_ = std::move(ask); }
    void setAskTarget(std::function<QString()> ask) { askTarget_ = std::move(ask); }
    void setAskPair(std::function<QStringList()> ask) { askPair_ = std::move(ask); }
    // Whether to save over the suite a folder already holds.
    void setAskOverwrite(std::function<bool(const QString&)> ask) { askOverwrite_ = std::move(ask); }

    // How far Match goes (the core's defaults unless set; tests take few iterations).
    void setMatchOptions(SuiteMatchOptions options) { matchOptions_ = options; }

    const SuiteModel& model() const { return model_; }
    // The suite's selected records as matched by the last Match, while it stands.
    const std::optional<SuiteMatch>& match() const { return match_; }
    QTableWidget* table() const { return table_; }
    QString words() const;
    // The chart as last drawn, at the chart's size, and what it shows.
    QImage chartImage() const;
    const SpectrumPlot& chartPlot() const;
    // The result shown no longer follows the page's inputs (see above).
    bool resultIsStale() const { return stale_; }
    // The line under Save after a save: where the suite went, and any record saved under a
    // changed name. Empty before the first save.
    QString savedLine() const;

    // What the buttons and a drop do.
    void addPaths(const QStringList& paths);
    void addPairPaths(const QStringList& paths);
    // The line of the code's check and of the records outside the factor limits.
    QString checksLine() const;
    void removeSelectedRows();
    void computeSuite();
    void matchSuite();
    void saveSuite();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    // Each input Compute reads, by its caption: a field's text or a choice's index. For the
    // target, only the chosen code's.
    using Inputs = std::vector<std::pair<QString, QString>>;

    SuiteSettings readSettings() const;
    RecordOptions recordOptions() const;
    QString periodsText(const QString& text) const;
    void showChecks();
    std::string targetText() const;
    double number(const QLineEdit* field, const char* name) const;
    Inputs currentInputs() const;
    QStringList changedInputs() const;
    void fillTable();
    void showMean();
    void handle(const std::function<void()>& action);

    Runner runner_;
    CommandRunner& commands_;
    std::string separator_;
    SuiteModel model_;
    std::optional<SuiteMatch> match_;
    SuiteMatchOptions matchOptions_;
    std::optional<Inputs> computedWith_;  // of the last suite computed
    QString computedNote_;                // what it was computed with, as its note says
    SpectrumPlot lastChart_;              // the last result shown, kept to be shown stale
    QString lastWords_;
    bool stale_ = false;
    std::function<QStringList()> askRecords_;
    std::function<QString()> askFolder_;
    std::function<QString()> askTarget_;
    std::function<QStringList()> askPair_;
    std::function<bool(const QString&)> askOverwrite_;
    bool filling_ = false;

    QComboBox* units_ = nullptr;
    QComboBox* code_ = nullptr;
    QStackedWidget* codePages_ = nullptr;
    QComboBox* gbIntensity_ = nullptr;
    QComboBox* gbSite_ = nullptr;
    QComboBox* gbGroup_ = nullptr;
    QComboBox* gbLevel_ = nullptr;
    QLineEdit* sds_ = nullptr;
    QLineEdit* sd1_ = nullptr;
    QLineEdit* tl_ = nullptr;
    QComboBox* ec8Type_ = nullptr;
    QComboBox* ec8Ground_ = nullptr;
    QLineEdit* ag_ = nullptr;
    QLineEdit* targetFile_ = nullptr;
    QLineEdit* damping_ = nullptr;
    QLineEdit* grid_ = nullptr;
    QComboBox* rule_ = nullptr;
    QLineEdit* ta_ = nullptr;
    QLineEdit* tb_ = nullptr;
    QLineEdit* t1_ = nullptr;
    QLineEdit* k_ = nullptr;
    QLineEdit* limitLow_ = nullptr;
    QLineEdit* limitHigh_ = nullptr;
    QLineEdit* pga_ = nullptr;
    QComboBox* pairSpectrum_ = nullptr;
    QCheckBox* common_ = nullptr;
    QCheckBox* pairAuto_ = nullptr;
    QLineEdit* checkPeriods_ = nullptr;
    QLabel* checks_ = nullptr;
    QTableWidget* table_ = nullptr;
    QLabel* words_ = nullptr;
    SuiteChart* chart_ = nullptr;
    QPushButton* matchButton_ = nullptr;
    QPushButton* save_ = nullptr;
    QLabel* saved_ = nullptr;
};

}  // namespace vannoque
