/*
 * Builds a suite of ground-motion records, fits each to a target spectrum, and shows, checks,
 * matches and saves the result. Every button goes through handle, which hands the action to the
 * shared command runner. Long work runs through runner_ on a copy of model_, and the copy replaces
 * model_ only once the run returns. computedWith_ holds the inputs of the last Compute, and
 * showMean compares them with the fields to set stale_; a stale result is greyed, and Match and
 * Save refuse it. After each action, showMean and then fillTable bring the chart, words, checks
 * and table in line with model_ and match_.
 */
#include "suite_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "errors.h"
#include "numbers.h"
#include "pipeline.h"
#include "suite_plot.h"
#include "target_file.h"
#include "target_spec.h"
#include "tform1.h"

namespace vannoque {

// ---- the chart -------------------------------------------------------------------------------

class SuiteChart : public QWidget {
  public:
    // Shows a plot by rendering it to an image on each paint, at the widget's size but at least
    // 200 × 150. image() gives the same picture to chartImage.
    void show(SpectrumPlot plot) {
        plot_ = std::move(plot);
        update();
    }
    const SpectrumPlot& plot() const { return plot_; }
    QImage image() const {
        return render_spectrum_plot(plot_, size().expandedTo(QSize(200, 150)));
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image());
    }

  private:
    SpectrumPlot plot_;
};

// ---- the page --------------------------------------------------------------------------------

namespace {

// A combo box holding the items, with the item at index current chosen.
QComboBox* combo(const QStringList& items, int current = 0) {
    auto* box = new QComboBox;
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

// A line field holding text, at most 110 px wide.
QLineEdit* edit(const QString& text) {
    auto* field = new QLineEdit(text);
    field->setMaximumWidth(110);
    return field;
}

// The table's columns, in the order of the header labels set in the constructor. kSelected holds
// each record's tick.
enum Column { kName, kFactor, kError, kSelected };

}  // namespace

SuitePage::SuitePage(Runner runner, CommandRunner& commands, std::string decimalSeparator,
                     QWidget* parent)
    : QWidget(parent),
      runner_(std::move(runner)),
      commands_(commands),
      separator_(std::move(decimalSeparator)) {
    // Lays out the controls in a scrolling column on the left, and the chart, words, checks and
    // table on the right. It then wires every input to showMean, so staleness follows each edit.
    // Defaults are written in the user's decimal separator, because number() reads them back with
    // that separator.
    setObjectName(QStringLiteral("SuitePage"));
    setAcceptDrops(true);
    const QString sep = QString::fromStdString(separator_);
    // dec rewrites a default's points in the user's separator: with "," as the separator, "0.05"
    // becomes "0,05", which str_to_float reads back with separator_.
    const auto dec = [&](const char* text) { return QString::fromUtf8(text).replace(u'.', sep); };
    // gravity gives g to 10 significant digits in the same separator, for the tooltips and the
    // note.
    const auto gravity = [&](double g) { return QString::number(g, 'g', 10).replace(u'.', sep); };

    auto* controls = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add records…"));
    auto* remove = new QPushButton(tr("Remove"));
    add->setObjectName(QStringLiteral("AddRecords"));
    remove->setObjectName(QStringLiteral("RemoveRecords"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    controls->addLayout(buttons);
    auto* pairs = new QHBoxLayout;
    auto* addPair = new QPushButton(tr("Add pair…"));
    addPair->setObjectName(QStringLiteral("AddPair"));
    addPair->setToolTip(tr("Two horizontal components of one record, scaled together"));
    pairAuto_ = new QCheckBox(tr("Pair components"));
    pairAuto_->setObjectName(QStringLiteral("PairAuto"));
    // Pairing starts on, so addPaths calls addPaired unless the user unticks this box.
    pairAuto_->setChecked(true);
    pairAuto_->setToolTip(tr("Added files that are two components of one record become a pair "
                             "(by their own data or their names); vertical components are left "
                             "out"));
    pairs->addWidget(addPair);
    pairs->addWidget(pairAuto_);
    controls->addLayout(pairs);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(3);
    // recordOptions casts the chosen index to Units, so these items keep that enum's order.
    units_ = combo({QStringLiteral("g"), QStringLiteral("m/s2"), QStringLiteral("cm/s2"),
                    QStringLiteral("mm/s2")});
    units_->setObjectName(QStringLiteral("Units"));
    units_->setToolTip(tr("Units of a record file that does not state them; g is "
                          "standard gravity, %1 mm/s², here")
                           .arg(gravity(kStandardGravity)));
    form->addRow(tr("Record units"), units_);
    // The index chooses the page of codePages_, whose pages are added below in this same order. It
    // also chooses the branch taken in targetText, currentInputs and readSettings. Index 3, the
    // target file, names no code, so readSettings gives it no code check.
    code_ = combo({QStringLiteral("GB 50011-2010"), QStringLiteral("ASCE 7-16"),
                   QStringLiteral("EN 1998-1"), tr("Target file")});
    code_->setObjectName(QStringLiteral("Code"));
    form->addRow(tr("Target"), code_);
    controls->addLayout(form);

    codePages_ = new QStackedWidget;
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setContentsMargins(0, 0, 0, 0);
        f->setVerticalSpacing(3);
        // Index 3, "8", is chosen at the start. targetText maps the index through its own table,
        // so "7 (0.15 g)" at index 2 becomes intensity 7.5, and the two lists must stay aligned.
        gbIntensity_ = combo({QStringLiteral("6"), QStringLiteral("7"), dec("7 (0.15 g)"),
                              QStringLiteral("8"), dec("8 (0.30 g)"), QStringLiteral("9")},
                             3);
        // Site class II, at index 2, is chosen at the start.
        gbSite_ = combo({QStringLiteral("I0"), QStringLiteral("I1"), QStringLiteral("II"),
                         QStringLiteral("III"), QStringLiteral("IV")},
                        2);
        gbGroup_ = combo({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        gbLevel_ = combo({tr("frequent"), tr("rare")});
        gbIntensity_->setObjectName(QStringLiteral("Intensity"));
        gbSite_->setObjectName(QStringLiteral("SiteClass"));
        gbGroup_->setObjectName(QStringLiteral("Group"));
        gbLevel_->setObjectName(QStringLiteral("Earthquake"));
        f->addRow(tr("Intensity"), gbIntensity_);
        f->addRow(tr("Site class"), gbSite_);
        f->addRow(tr("Group"), gbGroup_);
        f->addRow(tr("Earthquake"), gbLevel_);
        codePages_->addWidget(page);
    }
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setContentsMargins(0, 0, 0, 0);
        sds_ = edit(dec("1.0"));
        sd1_ = edit(dec("0.6"));
        tl_ = edit(dec("8"));
        sds_->setObjectName(QStringLiteral("SDS"));
        sd1_->setObjectName(QStringLiteral("SD1"));
        tl_->setObjectName(QStringLiteral("TL"));
        f->addRow(QStringLiteral("SDS (g)"), sds_);
        f->addRow(QStringLiteral("SD1 (g)"), sd1_);
        f->addRow(QStringLiteral("TL (s)"), tl_);
        codePages_->addWidget(page);
    }
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setContentsMargins(0, 0, 0, 0);
        ec8Type_ = combo({QStringLiteral("1"), QStringLiteral("2")});
        // Ground B, at index 1, is chosen at the start.
        ec8Ground_ = combo({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D"), QStringLiteral("E")},
                           1);
        ag_ = edit(dec("0.25"));
        ec8Type_->setObjectName(QStringLiteral("Type"));
        ec8Ground_->setObjectName(QStringLiteral("Ground"));
        ag_->setObjectName(QStringLiteral("ag"));
        f->addRow(tr("Type"), ec8Type_);
        f->addRow(tr("Ground"), ec8Ground_);
        f->addRow(QStringLiteral("ag (g)"), ag_);
        codePages_->addWidget(page);
    }
    {
        auto* page = new QWidget;
        auto* f = new QHBoxLayout(page);
        f->setContentsMargins(0, 0, 0, 0);
        // The target file's path, typed or chosen with the browse button. targetText trims it and
        // puts "@" before it.
        targetFile_ = new QLineEdit;
        targetFile_->setObjectName(QStringLiteral("TargetFile"));
        targetFile_->setPlaceholderText(tr("period_s, Sa_g file"));
        auto* browse = new QPushButton(QStringLiteral("…"));
        browse->setMaximumWidth(28);
        f->addWidget(targetFile_);
        f->addWidget(browse);
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString path = askTarget_();
            if (!path.isEmpty()) targetFile_->setText(path);
        });
        codePages_->addWidget(page);
    }
    // A fixed height keeps the fields below in place whichever page is shown.
    codePages_->setFixedHeight(100);
    controls->addWidget(codePages_);
    // The page follows the code's index directly, which is why the pages were added in the combo's
    // order.
    connect(code_, &QComboBox::currentIndexChanged, codePages_, &QStackedWidget::setCurrentIndex);

    auto* run = new QFormLayout;
    run->setVerticalSpacing(3);
    damping_ = edit(dec("0.05"));
    // The default grid is "log:0.02:4:80" in the user's separator. readSettings parses it with
    // parse_period_grid.
    grid_ = new QLineEdit(dec("log:0.02:4:80"));
    const QString list = QStringList{dec("0.1"), dec("0.2"), dec("0.5")}.join(
        QChar(list_separator(separator_)));
    grid_->setToolTip(tr("a:b:step, log:a:b:n or a list such as %1").arg(list));
    // Index 0 fits over Ta–Tb, index 1 matches at T1 and index 2 scales to a PGA. readSettings and
    // currentInputs branch on these indices, and pga_ is enabled only at index 2.
    rule_ = combo({tr("least squares Ta–Tb"), tr("match at T1"), tr("PGA")});
    pga_ = edit(QString());
    pga_->setObjectName(QStringLiteral("PGA"));
    pga_->setPlaceholderText(tr("code"));
    pga_->setToolTip(tr("The peak the records are scaled to under PGA scaling; empty: GB 50011 "
                        "Table 5.1.2-2's value for the target's intensity and earthquake"));
    // Index 0 leaves the pair spectrum to the code. readSettings casts index − 1 to PairSpectrum,
    // so the other items keep that enum's order: RotD100, at index 1, becomes value 0.
    pairSpectrum_ = combo({tr("code's default"), QStringLiteral("RotD100"), QStringLiteral("RotD50"),
                           QStringLiteral("SRSS"), tr("geometric mean"), tr("each component")});
    pairSpectrum_->setObjectName(QStringLiteral("PairSpectrum"));
    pairSpectrum_->setToolTip(tr("The spectrum a pair's one factor is fitted on: RotD100 with "
                                 "ASCE 7, the geometric mean with EN 1998-1 and GB 50011 unless "
                                 "chosen here"));
    common_ = new QCheckBox(tr("Least common multiplier to pass"));
    common_->setObjectName(QStringLiteral("CommonMultiplier"));
    common_->setToolTip(tr("After each record's own factor, one common multiplier, the smallest "
                           "with which the mean meets the code's check"));
    checkPeriods_ = new QLineEdit;
    checkPeriods_->setObjectName(QStringLiteral("CheckPeriods"));
    checkPeriods_->setPlaceholderText(tr("T1"));
    checkPeriods_->setToolTip(tr("The structure's periods the code's check takes (EN 1998-1: T1; "
                                 "ASCE 7: its periods; GB 50011: the main periods, T1 first); "
                                 "empty: T1"));
    ta_ = edit(dec("0.2"));
    tb_ = edit(dec("3.0"));
    t1_ = edit(dec("1.0"));
    // K starts at 0, meaning every record. readSettings accepts only whole numbers from 0 to a
    // million.
    k_ = edit(QStringLiteral("0"));
    k_->setToolTip(tr("records to select, 0 for every record"));
    // The factor limits start at 0.25–4, which readSettings checks as 0 < low ≤ high.
    limitLow_ = edit(dec("0.25"));
    limitHigh_ = edit(dec("4"));
    limitLow_->setObjectName(QStringLiteral("LimitLow"));
    limitHigh_->setObjectName(QStringLiteral("LimitHigh"));
    limitLow_->setMaximumWidth(52);
    limitHigh_->setMaximumWidth(52);
    auto* limits = new QHBoxLayout;
    limits->addWidget(limitLow_);
    limits->addWidget(new QLabel(QStringLiteral("–")));
    limits->addWidget(limitHigh_);
    limits->addStretch(1);
    const QString limitsTip = tr("the factors a selected record may have, from the lower limit "
                                 "to the upper");
    limitLow_->setToolTip(limitsTip);
    limitHigh_->setToolTip(limitsTip);
    damping_->setObjectName(QStringLiteral("Damping"));
    grid_->setObjectName(QStringLiteral("Grid"));
    k_->setObjectName(QStringLiteral("K"));
    rule_->setObjectName(QStringLiteral("Rule"));
    ta_->setObjectName(QStringLiteral("Ta"));
    tb_->setObjectName(QStringLiteral("Tb"));
    t1_->setObjectName(QStringLiteral("T1"));
    run->addRow(tr("Damping ratio"), damping_);
    run->addRow(tr("Periods (s)"), grid_);
    run->addRow(tr("Scale by"), rule_);
    run->addRow(tr("PGA (g)"), pga_);
    run->addRow(tr("Pair spectrum"), pairSpectrum_);
    run->addRow(QStringLiteral("Ta (s)"), ta_);
    run->addRow(QStringLiteral("Tb (s)"), tb_);
    run->addRow(QStringLiteral("T1 (s)"), t1_);
    run->addRow(tr("K (0 = all)"), k_);
    run->addRow(tr("Factor limits"), limits);
    run->addRow(tr("Check periods (s)"), checkPeriods_);
    run->addRow(common_);
    controls->addLayout(run);

    auto* compute = new QPushButton(tr("Compute suite"));
    save_ = new QPushButton(tr("Save suite…"));
    matchButton_ = new QPushButton(tr("Match"));
    matchButton_->setToolTip(tr("Match the selected records to the target over Ta–Tb"));
    compute->setObjectName(QStringLiteral("ComputeSuite"));
    matchButton_->setObjectName(QStringLiteral("MatchSuite"));
    save_->setObjectName(QStringLiteral("SaveSuite"));
    auto* computeRow = new QHBoxLayout;
    computeRow->addWidget(compute, 2);
    computeRow->addWidget(matchButton_, 1);
    controls->addLayout(computeRow);
    controls->addWidget(save_);
    saved_ = new QLabel;
    saved_->setObjectName(QStringLiteral("SavedLine"));
    saved_->setWordWrap(true);
    saved_->hide();  // until the first save
    controls->addWidget(saved_);
    auto* note = new QLabel(
        tr("PSA in g = %1 mm/s² (standard gravity); Nigam–Jennings.")
            .arg(gravity(kStandardGravity)));
    note->setObjectName(QStringLiteral("GravityNote"));
    note->setToolTip(
        tr("This page reads records in g and gives PSA and the scaled records\n"
           "in g of standard gravity, %1 mm/s², as the design codes and\n"
           "vannoque-spectra do; the time-history and spectrum pages use\n"
           "g = %2 mm/s².")
            .arg(gravity(kStandardGravity), gravity(kGravity)));
    note->setWordWrap(true);
    controls->addWidget(note);
    controls->addStretch(1);

    auto* inner = new QWidget;
    inner->setLayout(controls);
    // The controls scroll where the window is too short for them all.
    auto* left = new QScrollArea;
    left->setWidget(inner);
    left->setWidgetResizable(true);
    left->setFrameShape(QFrame::NoFrame);
    left->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The column is 230 px wide, and the inner widget is that width less the scroll bar's. Where
    // the bar hints 15 px, the inner widget is 230 − 15 = 215 px.
    left->setFixedWidth(230);
    // As wide as the column beside its scroll bar: a long line (the pairs made) wraps or is cut,
    // never widens the controls out of sight.
    inner->setFixedWidth(230 - left->verticalScrollBar()->sizeHint().width());
    // Ignored horizontally, so the saved line's text never asks for more width than the fixed
    // column gives.
    saved_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    chart_ = new SuiteChart;
    chart_->setMinimumSize(300, 240);
    // Starts with the model's words, before there are any records or a result; showMean replaces
    // them.
    words_ = new QLabel(model_.words(separator_));
    words_->setObjectName(QStringLiteral("SuiteWords"));
    words_->setWordWrap(true);
    table_ = new QTableWidget(0, 4);
    table_->setObjectName(QStringLiteral("SuiteTable"));
    table_->setHorizontalHeaderLabels({tr("Record"), tr("Factor"), tr("Error (ln²)"),
                                       tr("Selected")});
    // The numbers take the width they need and the name the rest: at the start size their
    // default 100 px each left the name a few pixels.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the name column stretches; the other columns stay sized to their contents.
    table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    table_->setTextElideMode(Qt::ElideMiddle);  // the ends of a record's name tell it apart
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMaximumHeight(150);

    auto* right = new QVBoxLayout;
    right->addWidget(chart_, 1);
    right->addWidget(words_);
    checks_ = new QLabel;
    checks_->setObjectName(QStringLiteral("SuiteChecks"));
    checks_->setWordWrap(true);
    checks_->setTextFormat(Qt::RichText);
    right->addWidget(checks_);
    right->addWidget(table_);

    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addWidget(left);
    all->addLayout(right, 1);

    // The buttons and saveSuite open their dialogs through these members rather than calling the
    // dialogs inline.
    askRecords_ = [this] {
        return QFileDialog::getOpenFileNames(this, tr("Add records"), QString(),
                                             tr("Records (*.AT2 *.at2 *.txt *.csv *.dat);;All files (*)"),
                                             nullptr, QFileDialog::DontUseNativeDialog);
    };
    askFolder_ = [this] {
        return QFileDialog::getExistingDirectory(this, tr("Save the suite in"),
                                                 QString(), QFileDialog::DontUseNativeDialog |
                                                                QFileDialog::ShowDirsOnly);
    };
    askTarget_ = [this] {
        return QFileDialog::getOpenFileName(this, tr("Target spectrum"), QString(),
                                            QString(), nullptr, QFileDialog::DontUseNativeDialog);
    };

    askPair_ = [this] {
        return QFileDialog::getOpenFileNames(this, tr("Add a pair of components"), QString(),
                                             tr("Records (*.AT2 *.at2 *.txt *.csv *.dat);;All files (*)"),
                                             nullptr, QFileDialog::DontUseNativeDialog);
    };
    // True only when the user answers Yes, after which saveSuite saves with force.
    askOverwrite_ = [this](const QString& folder) {
        return QMessageBox::question(this, window()->windowTitle(),
                                     tr("%1 already holds a suite (suite.csv). Save this suite over "
                                        "it? The scaled records of the earlier suite that this one "
                                        "does not hold are removed.")
                                         .arg(QDir::toNativeSeparators(folder))) ==
               QMessageBox::Yes;
    };
    // Both add buttons do nothing when the dialog is cancelled and gives no paths.
    connect(addPair, &QPushButton::clicked, this, [this] {
        const QStringList paths = askPair_();
        if (!paths.isEmpty()) addPairPaths(paths);
    });
    connect(add, &QPushButton::clicked, this, [this] {
        const QStringList paths = askRecords_();
        if (!paths.isEmpty()) addPaths(paths);
    });
    connect(remove, &QPushButton::clicked, this, [this] { removeSelectedRows(); });
    connect(compute, &QPushButton::clicked, this, [this] { computeSuite(); });
    connect(matchButton_, &QPushButton::clicked, this, [this] { matchSuite(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveSuite(); });
    // A tick changes the model's selection. filling_ keeps the table's own writes, from fillTable
    // and from the reset below, from coming back here, and other columns are ignored. The row's
    // earlier tick is read first, so a match is dropped only when the selection really changed.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != kSelected) return;
        const auto row = std::size_t(item->row());
        handle([&] {
            const bool before = model_.computed() && model_.suite().selected[row];
            model_.setSelected(row, item->checkState() == Qt::Checked);
            // The match was of the selection it was made of.
            if (model_.computed() && model_.suite().selected[row] != before) match_.reset();
        });
        // A tick refused (a command under way) goes back to what the suite holds.
        if (model_.computed() && row < model_.suite().selected.size()) {
            // filling_ is set again, so the reset does not re-enter this handler.
            filling_ = true;
            item->setCheckState(model_.suite().selected[row] ? Qt::Checked : Qt::Unchecked);
            filling_ = false;
        }
        // showMean runs after each tick, because the mean and the Match button depend on the
        // selection.
        showMean();
    });
    // Whatever Compute reads may turn the result stale, or current again.
    for (QLineEdit* field : {sds_, sd1_, tl_, ag_, targetFile_, damping_, grid_, ta_, tb_, t1_, k_,
                             limitLow_, limitHigh_, pga_, checkPeriods_})
        connect(field, &QLineEdit::textChanged, this, [this] { showMean(); });
    for (QComboBox* choice :
         {code_, gbIntensity_, gbSite_, gbGroup_, gbLevel_, ec8Type_, ec8Ground_, rule_, pairSpectrum_})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { showMean(); });
    // The common-multiplier box is an input too, so toggling it can make the result stale.
    connect(common_, &QCheckBox::toggled, this, [this] { showMean(); });
    connect(rule_, &QComboBox::currentIndexChanged, this,
            [this](int index) { pga_->setEnabled(index == 2); });
    // Only the PGA rule reads pga_. The field starts disabled because the rule starts at index 0
    // and no index change has fired yet.
    pga_->setEnabled(false);
    // Draws empty axes and the model's words before anything is computed.
    showMean();
}

// Every action runs through commands_, the same runner that dropEvent asks whether it is busy.
// handle itself catches nothing the action throws.
void SuitePage::handle(const std::function<void()>& action) {
    commands_.run(action);
}

QString SuitePage::savedLine() const {
    return saved_->text();
}

// Reads the files into a copy of the model, counting one progress step per path, then clears the
// match, since the suite it was made of has changed. With pairing on, addPaired returns a line on
// the pairs it made; that line is shown in the saved label, which is hidden when the line is
// empty. With pairing off, the line stays empty. showMean and fillTable run after handle whether
// or not the action succeeded.
void SuitePage::addPaths(const QStringList& paths) {
    handle([&] {
        const RecordOptions options = recordOptions();
        SuiteModel next = model_;
        std::string paired;
        runner_(tr("Record", "what the progress counts"), [&](RunControl& control) {
            control.total.store(paths.size());
            if (pairAuto_->isChecked())
                paired = next.addPaired(paths, options, &control);
            else
                next.addRecords(paths, options, &control);
        });
        model_ = std::move(next);
        match_.reset();
        saved_->setText(QString::fromStdString(paired));
        saved_->setToolTip(QString::fromStdString(paired));
        saved_->setVisible(!paired.empty());
    });
    showMean();
    fillTable();
}

// Takes exactly two paths as one pair's components. If three are chosen, it fails with "3 were
// chosen" before any file is read. Like addPaths, it commits the copy only after the run and drops
// any match.
void SuitePage::addPairPaths(const QStringList& paths) {
    handle([&] {
        if (paths.size() != 2)
            fail(tr("A pair is two files, its two horizontal components; %1 were chosen")
                     .arg(paths.size())
                     .toStdString());
        SuiteModel next = model_;
        runner_(tr("Record", "what the progress counts"), [&](RunControl& control) {
            next.addPair(paths[0], paths[1], recordOptions(), &control);
        });
        model_ = std::move(next);
        match_.reset();
        saved_->hide();
    });
    showMean();
    fillTable();
}

// The options each record is read with: the chosen units, standard gravity for records in g, and
// the user's decimal separator.
RecordOptions SuitePage::recordOptions() const {
    RecordOptions options;
    options.units = static_cast<Units>(units_->currentIndex());
    options.gravity = kStandardGravity;  // this page's g, for records in g
    options.decimal_separator = separator_;
    return options;
}

// Removes rows from the highest down, so earlier removals do not move the rows still to go. With
// rows 1 and 3 selected, removing row 1 first would move the old row 3 to row 2, and removing row
// 3 would then take the old row 4. A match is dropped only when a row was removed.
void SuitePage::removeSelectedRows() {
    handle([&] {
        std::vector<int> rows;
        for (const QModelIndex& index : table_->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.rbegin(), rows.rend());
        for (const int row : rows) model_.removeRecord(std::size_t(row));
        if (!rows.empty()) match_.reset();
    });
    showMean();
    fillTable();
}

// Reads a field's number with the user's separator. A field that is not a number fails with the
// field's translated name before the parser's message, as in "T1: …".
double SuitePage::number(const QLineEdit* field, const char* name) const {
    try {
        return str_to_float(field->text().toStdString(), separator_);
    } catch (const AppError& e) {
        fail(tr(name).toStdString() + ": " + e.what());
    }
}

// Builds the target spec that load_target reads. With the first page's defaults, it gives
// "gb50011:intensity=8,site=II,group=1,level=frequent". The ASCE 7 and EN 1998-1 pages give their
// numbers through short_number. The file page gives "@" and the trimmed path, and fails when the
// path is empty.
std::string SuitePage::targetText() const {
    const auto n = [&](const QLineEdit* f, const char* name) { return short_number(number(f, name)); };
    switch (code_->currentIndex()) {
        case 0: {
            // Index-aligned with gbIntensity_'s items, so the 0.15 g and 0.30 g variants are
            // written 7.5 and 8.5.
            static const char* kIntensity[] = {"6", "7", "7.5", "8", "8.5", "9"};
            return std::string("gb50011:intensity=") + kIntensity[gbIntensity_->currentIndex()] +
                   ",site=" + gbSite_->currentText().toStdString() +
                   ",group=" + gbGroup_->currentText().toStdString() +
                   ",level=" + (gbLevel_->currentIndex() == 0 ? "frequent" : "rare");
        }
        case 1:
            return "asce7:sds=" + n(sds_, "SDS") + ",sd1=" + n(sd1_, "SD1") + ",tl=" + n(tl_, "TL");
        case 2:
            return "ec8:type=" + ec8Type_->currentText().toStdString() +
                   ",ground=" + ec8Ground_->currentText().toStdString() + ",ag=" + n(ag_, "ag");
        default:
            if (targetFile_->text().trimmed().isEmpty()) fail(tr("choose a target file").toStdString());
            return "@" + targetFile_->text().trimmed().toStdString();
    }
}

// Reads every field into the settings that Compute takes, failing at the first bad field with that
// field's name. The target is read first, so a bad target is reported before any bad number.
SuiteSettings SuitePage::readSettings() const {
    SuiteSettings s;
    s.target = load_target(targetText());
    s.damping = number(damping_, QT_TR_NOOP("Damping ratio"));
    s.periods = parse_period_grid(grid_->text().toStdString(), separator_);
    const PeriodRange check{number(ta_, "Ta"), number(tb_, "Tb")};
    const double t1 = number(t1_, "T1");
    s.check = check;
    s.t1 = t1;
    // Rule 0 fits over the check range Ta–Tb, and rule 1 matches at T1. PGA scaling takes pga_'s
    // number, or nullopt when the field is empty, which leaves the value to the code's table named
    // in pga_'s tooltip.
    switch (rule_->currentIndex()) {
        case 0:
            s.rule = check;
            break;
        case 1:
            s.rule = MatchAt{t1};
            break;
        default:
            s.pga = app::PgaRule{pga_->text().trimmed().isEmpty()
                                     ? std::nullopt
                                     : std::optional<double>(number(pga_, "PGA"))};
    }
    if (pairSpectrum_->currentIndex() > 0)
        s.pair_spectrum = static_cast<PairSpectrum>(pairSpectrum_->currentIndex() - 1);
    // The code's check where the target is a code's spectrum; a target file names no code.
    app::SuiteChecks checks;
    // An empty field leaves checks.periods unset, which the tooltip calls T1. A list the parser
    // refuses fails under the field's name.
    if (!checkPeriods_->text().trimmed().isEmpty()) try {
            checks.periods = parse_period_grid(checkPeriods_->text().toStdString(), separator_);
        } catch (const AppError& e) {
            fail(tr("Check periods").toStdString() + ": " + e.what());
        }
    if (code_->currentIndex() != 3) s.checks = checks;
    s.common_multiplier = common_->isChecked();
    const double k = number(k_, "K");
    // The negated test also refuses NaN. 3 passes, while 2.5, −1 and 2e6 fail, so the cast below
    // always takes a whole number no greater than a million.
    if (!(k >= 0) || k != std::floor(k) || k > 1e6)
        fail(tr("K: '%1' is not a whole number ≥ 0").arg(k_->text()).toStdString());
    s.k = std::size_t(k);
    s.limits = {number(limitLow_, QT_TR_NOOP("Factor limits")),
                number(limitHigh_, QT_TR_NOOP("Factor limits"))};
    // Accepts 0.25–4 and 1–1. Refuses 0–4, 4–0.25 and an infinite upper limit, and the negated
    // form also refuses a NaN in either limit.
    if (!(s.limits.low > 0 && s.limits.low <= s.limits.high && std::isfinite(s.limits.high)))
        fail(tr("Factor limits: %1–%2 are not limits 0 < low ≤ high")
                 .arg(limitLow_->text().trimmed(), limitHigh_->text().trimmed())
                 .toStdString());
    return s;
}

// Snapshots the inputs before computing, but sets computedWith_ only once the run has returned. A
// field that fails readSettings leaves the earlier result and its inputs as they were. The saved
// line is hidden because it belongs to an earlier result.
void SuitePage::computeSuite() {
    handle([&] {
        const Inputs inputs = currentInputs();
        const SuiteSettings settings = readSettings();
        SuiteModel next = model_;
        runner_(tr("Period", "what the progress counts"), [&](RunControl& control) {
            next.compute(settings, &control);
        });
        model_ = std::move(next);
        match_.reset();
        computedWith_ = inputs;
        saved_->hide();
    });
    showMean();
    fillTable();
}

// Refuses a stale suite, naming what changed. The target text is built only for a computed suite,
// and match_suite_command is handed match_ along with the model.
void SuitePage::matchSuite() {
    handle([&] {
        if (stale_)
            fail(tr("The suite shown is not current (%1 changed since it was computed): compute "
                    "it again before matching it").arg(changedInputs().join(", ")).toStdString());
        // The target of a current suite is the one the fields give.
        const std::string target = model_.computed() ? targetText() : std::string();
        match_suite_command(runner_, model_, target, matchOptions_, match_);
        saved_->hide();
    });
    showMean();
    fillTable();
}

// Saves only a current, computed suite. A cancelled folder dialog or a refused overwrite returns
// with nothing saved. A match, when there is one, is saved with the suite. The line shown counts
// the files and names the folder, adds the rename note when save_suite gives one, and lists every
// file in its tooltip.
void SuitePage::saveSuite() {
    handle([&] {
        if (stale_)
            fail(tr("The suite shown is not current (%1 changed since it was computed): compute "
                    "it again before saving it").arg(changedInputs().join(", ")).toStdString());
        if (!model_.computed()) fail(tr("compute the suite before saving it").toStdString());
        const QString folder = askFolder_();
        if (folder.isEmpty()) return;
        // A suite already in the folder is saved over only when the user says so.
        const bool force = app::holds_suite(folder);
        if (force && !askOverwrite_(folder)) return;
        const SuiteModel::Saved saved =
            save_suite(model_, match_ ? &*match_ : nullptr, folder, force);
        QString line = tr("Saved %1 files in %2.")
                           .arg(saved.files.size())
                           .arg(QDir(folder).dirName());
        if (!saved.renamed.isEmpty()) line += u' ' + saved.renamed + u'.';
        saved_->setText(line);
        saved_->setToolTip(saved.files.join(u'\n'));
        saved_->show();
    });
}

// A field's value as text, so that "0.050" and "0.05" compare equal; a field that holds no
// number, as typed.
namespace {

// Seventeen significant digits keep distinct doubles distinct. With "," as the separator, "0,050"
// and "0,05" both give "0.05".
QString value_text(const QLineEdit* field, const std::string& separator) {
    try {
        return QString::number(str_to_float(field->text().toStdString(), separator), 'g', 17);
    } catch (const AppError&) {
        return field->text().trimmed();
    }
}

}  // namespace

// A grid or a list of periods by its periods where it gives some, so that the same periods
// written another way are the same; else as typed.
QString SuitePage::periodsText(const QString& text) const {
    // A text the grid parser refuses is kept trimmed, so spaces added around it do not count as a
    // change.
    QString out = text.trimmed();
    try {
        QStringList periods;
        for (const double t : parse_period_grid(out.toStdString(), separator_))
            periods << QString::number(t, 'g', 17);
        out = periods.join(u' ');
    } catch (const std::exception&) {
    }
    return out;
}

SuitePage::Inputs SuitePage::currentInputs() const {
    // Lists (caption, value) pairs. A caption repeats where it covers several fields: the target
    // holds its code and each of its parameters, and "rule" holds its index, the PGA and the
    // common multiplier. Combo boxes are kept by index, numbers through value_text and period
    // lists through periodsText, so the same inputs written another way compare equal.
    Inputs in;
    const auto choice = [&](const QString& caption, const QComboBox* box) {
        in.emplace_back(caption, QString::number(box->currentIndex()));
    };
    const auto value = [&](const QString& caption, const QLineEdit* field) {
        in.emplace_back(caption, value_text(field, separator_));
    };
    const QString target = tr("target");
    choice(target, code_);
    switch (code_->currentIndex()) {
        case 0:
            for (const QComboBox* box : {gbIntensity_, gbSite_, gbGroup_, gbLevel_}) choice(target, box);
            break;
        case 1:
            for (const QLineEdit* field : {sds_, sd1_, tl_}) value(target, field);
            break;
        case 2:
            choice(target, ec8Type_);
            choice(target, ec8Ground_);
            value(target, ag_);
            break;
        default:
            in.emplace_back(target, targetFile_->text().trimmed());
    }
    value(tr("damping ratio"), damping_);
    in.emplace_back(tr("periods"), periodsText(grid_->text()));
    choice(tr("rule"), rule_);
    if (rule_->currentIndex() == 2) value(tr("rule"), pga_);
    choice(tr("pair spectrum"), pairSpectrum_);
    // The common multiplier counts under "rule", so ticking it makes the result stale with "rule"
    // named.
    in.emplace_back(tr("rule"), common_->isChecked() ? QStringLiteral("common") : QString());
    in.emplace_back(tr("check periods"), periodsText(checkPeriods_->text()));
    value(QStringLiteral("Ta"), ta_);
    value(QStringLiteral("Tb"), tb_);
    value(QStringLiteral("T1"), t1_);
    value(QStringLiteral("K"), k_);
    const QString limits = tr("factor limits");
    value(limits, limitLow_);
    value(limits, limitHigh_);
    return in;
}

// What differs from the inputs the shown suite was computed with, each named once; "records"
// when records were added since (the model then holds no suite).
QStringList SuitePage::changedInputs() const {
    // Before the first Compute, nothing is stale.
    QStringList changed;
    if (!computedWith_) return changed;
    if (!model_.computed()) changed << tr("records");
    // Compared caption by caption: the target has as many entries as its code has parameters.
    const auto values = [](const Inputs& inputs, const QString& caption) {
        QStringList out;
        for (const auto& [which, value] : inputs)
            if (which == caption) out << value;
        return out;
    };
    // Each caption's whole list is compared, so a target that changes code, and with it its number
    // of parameters, differs too. Under ASCE 7, changing SDS from 1.0 to 1.2 names "target" once.
    const Inputs now = currentInputs();
    for (const auto& [caption, value] : now)
        if (!changed.contains(caption) && values(now, caption) != values(*computedWith_, caption))
            changed << caption;
    return changed;
}

void SuitePage::fillTable() {
    // Rebuilds every row from model_, with filling_ set so the itemChanged handler ignores the
    // table's own writes.
    filling_ = true;
    const QColor greyed = palette().color(QPalette::Disabled, QPalette::Text);
    table_->setRowCount(int(model_.records().size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const auto& record = model_.records()[std::size_t(row)];
        // A pair is one row naming both its components.
        const QString name = record.is_pair()
                                 ? QString::fromStdString(record.components[0]) + QStringLiteral(" + ") +
                                       QString::fromStdString(record.components[1])
                                 : QString::fromStdString(record.name);
        table_->setItem(row, kName, new QTableWidgetItem(name));
        table_->item(row, kName)->setToolTip(
            record.is_pair() ? record.path + u'\n' + record.path2 : record.path);
        QString factor, error;
        auto* tick = new QTableWidgetItem;
        if (model_.computed()) {
            const ScaleFit& fit = model_.suite().fits[std::size_t(row)];
            const QString sep = QString::fromStdString(separator_);
            // Three decimals in the user's separator: 1.23456 with "," shows as "1,235".
            factor = QString::number(fit.factor, 'f', 3).replace(u'.', sep);
            // A pair's second component where it has a factor of its own (each component on
            // its own, PGA scaling at 1 : 0.85).
            const MemberFit& member = model_.recordSuite().fits()[std::size_t(row)];
            if (record.is_pair() && member.factor2 != member.factor)
                factor += QStringLiteral(" / ") + QString::number(member.factor2, 'f', 3).replace(u'.', sep);
            error = QString::number(fit.mse_ln, 'f', 4).replace(u'.', sep);
            // A stale suite's ticks stay as computed: its mean is not to be taken again.
            tick->setFlags(stale_ ? Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                  : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            tick->setCheckState(model_.suite().selected[std::size_t(row)] ? Qt::Checked
                                                                          : Qt::Unchecked);
        } else {
            // Before a Compute there is no tick to set, so the cell is selectable only and has no
            // check state.
            tick->setFlags(Qt::ItemIsSelectable);
        }
        auto* factorItem = new QTableWidgetItem(factor);
        auto* errorItem = new QTableWidgetItem(error);
        // A stale result's numbers are greyed, while its ticks are disabled above.
        if (stale_) {
            factorItem->setForeground(greyed);
            errorItem->setForeground(greyed);
        }
        table_->setItem(row, kFactor, factorItem);
        table_->setItem(row, kError, errorItem);
        table_->setItem(row, kSelected, tick);
    }
    filling_ = false;
}

// Shows the suite's mean, words and chart, current or stale, and enables Save for a current
// suite only. A stale result is the last one computed, as it was when it turned stale.
void SuitePage::showMean() {
    // The last result is remembered only while the model holds one. After records change, the
    // model holds none, and the remembered chart and words are what is shown as stale.
    if (model_.computed() && match_) {
        lastChart_ = matched_plot(*match_, separator_);
        lastWords_ = matched_words(*match_, separator_);
    } else if (model_.computed()) {
        lastChart_ = suite_plot(model_.figure(separator_), separator_);
        lastWords_ = model_.words(separator_);
    }
    const QStringList changed = changedInputs();
    const bool stale = !changed.isEmpty();
    // flipped marks a change of staleness, after which fillTable must run to enable or disable the
    // ticks and grey the numbers.
    const bool flipped = stale != stale_;
    stale_ = stale;

    QPalette palette = this->palette();
    SpectrumPlot data;  // empty axes before the first Compute
    data.x_title = period_title();
    data.y_title = psa_title();
    data.separator = separator_;
    // Before the first Compute, the chart shows empty axes and the label shows the model's words.
    if (!computedWith_) {
        words_->setText(model_.words(separator_));
    } else if (stale_) {
        const QString what = tr("%1 changed").arg(changed.join(QStringLiteral(", ")));
        words_->setText(tr("Not current (%1 since Compute): %2").arg(what, lastWords_));
        palette.setColor(QPalette::WindowText,
                         palette.color(QPalette::Disabled, QPalette::WindowText));
        data = lastChart_;
        data.stale = true;
        data.note = tr("Not current: ") + what;
    } else {
        words_->setText(lastWords_.isEmpty() ? model_.words(separator_) : lastWords_);
        data = lastChart_;
    }
    words_->setPalette(palette);
    words_->setVisible(!computedWith_);  // a result's words are in its chart
    chart_->show(std::move(data));
    // Save needs a current, computed suite; Match also needs at least one selected record.
    save_->setEnabled(model_.computed() && !stale_);
    matchButton_->setEnabled(model_.computed() && !stale_ && model_.selectedCount() > 0);
    save_->setToolTip(stale_ ? tr("The suite shown is not current: compute it again")
                             : QString());
    showChecks();
    if (flipped) fillTable();
}

// The code's check of the suite shown (the matched one after a Match) in words after a mark,
// green where it passes, red where it fails, grey where it is not decided or the result is
// stale; each item of the check in the tooltip; then every record outside the factor limits.
void SuitePage::showChecks() {
    // The check is of the matched suite when a match exists, else of the computed one. Before any
    // Compute, the label is cleared and hidden.
    const app::RecordSuite* suite = nullptr;
    if (model_.computed()) suite = match_ ? &*match_->suite : &model_.recordSuite();
    if (!suite || !computedWith_) {
        checks_->clear();
        checks_->setToolTip(QString());
        checks_->hide();
        return;
    }
    std::optional<CodeCheck> check;
    QStringList items;
    // A check that cannot be made throws AppError. check then stays empty, the mark stays grey and
    // the tooltip lists no items.
    try {
        check = suite->code_check();
        for (const std::string& item : suite->check_item_words(separator_))
            items << QString::fromStdString(item);
    } catch (const AppError&) {
        // check_words says why it is not checked.
    }
    QString colour = QStringLiteral("#808080");
    if (check && !stale_) {
        if (check->verdict == Verdict::Pass) colour = QStringLiteral("#1a8f1a");
        if (check->verdict == Verdict::Fail) colour = QStringLiteral("#c8161d");
    }
    // When stale, the whole text is set in grey, and the mark is already grey.
    const QString text = stale_ ? QStringLiteral("#808080") : QString();
    QStringList lines;
    const QString words = QString::fromStdString(suite->check_words(separator_));
    // The texts are HTML-escaped because the label shows rich text.
    if (!words.isEmpty())
        lines << QStringLiteral("<span style=\"color:%1\">●</span> %2")
                     .arg(colour, words.toHtmlEscaped());
    for (const std::string& line : suite->limit_words(separator_))
        lines << QString::fromStdString(line).toHtmlEscaped();
    checks_->setText(text.isEmpty() ? lines.join(QStringLiteral("<br>"))
                                    : QStringLiteral("<span style=\"color:%1\">%2</span>")
                                          .arg(text, lines.join(QStringLiteral("<br>"))));
    checks_->setToolTip(items.join(u'\n'));
    // Hidden when there is neither a check line nor a record outside the limits.
    checks_->setVisible(!lines.isEmpty());
}

QString SuitePage::checksLine() const {
    // Gives the label's rich text as plain text: tags are dropped and escaped characters restored.
    QTextDocument document;
    document.setHtml(checks_->text());
    return document.toPlainText();
}

// These accessors read what the page shows, without computing anything.
QString SuitePage::words() const { return words_->text(); }

QImage SuitePage::chartImage() const { return chart_->image(); }

const SpectrumPlot& SuitePage::chartPlot() const { return chart_->plot(); }

// Any URL drag is accepted here; dropEvent keeps only the local files.
void SuitePage::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls()) event->acceptProposedAction();
}

void SuitePage::dropEvent(QDropEvent* event) {
    // URLs that are not local files are left out without a message.
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    if (commands_.busy()) {
        // Refused, as a drop on the window is: read now, the records would change under the
        // command, and its end would drop them again. The box shows after the drop has ended.
        event->ignore();
        QMetaObject::invokeMethod(this, [this] { commands_.reportBusy(); }, Qt::QueuedConnection);
        return;
    }
    event->acceptProposedAction();
    // Read after the drop has ended: an error box inside the drop would hold the program the
    // files came from until it is closed.
    if (!paths.isEmpty())
        QMetaObject::invokeMethod(this, [this, paths] { addPaths(paths); }, Qt::QueuedConnection);
}

}  // namespace vannoque
