// 选波, the window's third page: a suite of records scaled to a design spectrum. Records are
// added by the file dialog (several at once) or dropped on the page; the code and its
// parameters, or a target file, the damping ratio, the grid, the range Ta–Tb, T1 and K are read
// from the page's fields; Compute scales and selects, the chart shows the target, the scaled
// selected records and their mean on log–log axes with the range shaded, and the table's
// "selected" boxes let the user change the choice. Save writes suite.csv, suite-mean.csv and the
// selected records, scaled, as AT2 files in g.
//
// The page is laid out by Qt layouts of its own and grows with the window; the first two pages
// keep their fixed places.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <string>

#include "run_control.h"
#include "suite_commands.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableWidget;

namespace vannoque {

class SuiteChart;

class SuitePage : public QWidget {
    Q_OBJECT
  public:
    // Runs long work as the window's compute does (worker thread, progress, Cancel).
    using Runner = std::function<void(const QString& unit, const std::function<void(RunControl&)>&)>;
    // Shows a failure's message in the window's error box.
    using Report = std::function<void(const std::string& message)>;

    SuitePage(Runner runner, Report report, std::string decimalSeparator,
              QWidget* parent = nullptr);

    // The dialogs; tests answer them in place of a person. An empty answer is a cancel.
    void setAskRecords(std::function<QStringList()> ask) { askRecords_ = std::move(ask); }
    void setAskFolder(std::function<QString()> ask) { askFolder_ = std::move(ask); }
    void setAskTarget(std::function<QString()> ask) { askTarget_ = std::move(ask); }

    const SuiteModel& model() const { return model_; }
    QTableWidget* table() const { return table_; }
    QString words() const;
    // The chart as last drawn, at the chart's size.
    QImage chartImage() const;

    // What the buttons and a drop do.
    void addPaths(const QStringList& paths);
    void removeSelectedRows();
    void computeSuite();
    void saveSuite();

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    SuiteSettings readSettings() const;
    std::string targetText() const;
    double number(const QLineEdit* field, const char* name) const;
    void fillTable();
    void showMean();
    void handle(const std::function<void()>& action);

    Runner runner_;
    Report report_;
    std::string separator_;
    SuiteModel model_;
    std::function<QStringList()> askRecords_;
    std::function<QString()> askFolder_;
    std::function<QString()> askTarget_;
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
    QTableWidget* table_ = nullptr;
    QLabel* words_ = nullptr;
    SuiteChart* chart_ = nullptr;
};

// What the suite chart shows: the target, the scaled selected records and their mean, all on the
// grid's periods (those above 0 are drawn), and the range shaded.
struct SuiteChartData {
    std::vector<double> periods, target, mean;
    std::vector<std::vector<double>> scaled;
    PeriodRange range{0, 0};
    QString title;
};

// Draws the chart on log–log axes over the whole image, its ticks and labels those of the chart
// renderer's logarithmic axes (log_ticks, tick_label) with the window's decimal separator.
void draw_suite_chart(QImage& image, const SuiteChartData& data, const std::string& separator);

}  // namespace vannoque
