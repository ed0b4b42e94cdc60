#include "suite_page.h"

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
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "chart.h"
#include "errors.h"
#include "pipeline.h"
#include "target_file.h"
#include "target_spec.h"
#include "tform1.h"

namespace vannoque {

// ---- the chart -------------------------------------------------------------------------------

class SuiteChart : public QWidget {
  public:
    explicit SuiteChart(std::string separator) : separator_(std::move(separator)) {}
    void show(SuiteChartData data) {
        data_ = std::move(data);
        update();
    }
    QImage image() const {
        QImage image(size().expandedTo(QSize(200, 150)), QImage::Format_RGB32);
        draw_suite_chart(image, data_, separator_);
        return image;
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, image());
    }

  private:
    std::string separator_;
    SuiteChartData data_;
};

namespace {

// Decades that hold every value above 0 of the series given.
std::pair<double, double> decades(const std::vector<const std::vector<double>*>& series) {
    double lo = 0, hi = 0;
    for (const auto* values : series)
        for (const double v : *values)
            if (v > 0 && std::isfinite(v)) {
                lo = lo == 0 ? v : std::min(lo, v);
                hi = std::max(hi, v);
            }
    if (hi == 0) return {0.01, 10};
    lo = std::pow(10.0, std::floor(std::log10(lo)));
    hi = std::pow(10.0, std::ceil(std::log10(hi)));
    if (hi <= lo) hi = lo * 10;
    return {lo, hi};
}

}  // namespace

void draw_suite_chart(QImage& image, const SuiteChartData& data, const std::string& separator) {
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect plot(58, 22, image.width() - 58 - 14, image.height() - 22 - 40);
    p.setPen(Qt::black);
    if (!data.title.isEmpty())
        p.drawText(QRect(plot.left(), 2, plot.width(), 18), Qt::AlignCenter, data.title);

    std::vector<const std::vector<double>*> xs{&data.periods};
    std::vector<const std::vector<double>*> ys{&data.target, &data.mean};
    for (const auto& s : data.scaled) ys.push_back(&s);
    const auto [x0, x1] = decades(xs);
    const auto [y0, y1] = decades(ys);
    const auto px = [&, x0 = x0, x1 = x1](double t) {
        return plot.left() + plot.width() * std::log(t / x0) / std::log(x1 / x0);
    };
    const auto py = [&, y0 = y0, y1 = y1](double v) {
        return plot.bottom() - plot.height() * std::log(v / y0) / std::log(y1 / y0);
    };

    // A stale result keeps its pens, in greys from dark (target) to light (records).
    const QColor targetColour = data.stale ? QColor(80, 80, 80) : QColor(Qt::black);
    const QColor meanColour = data.stale ? QColor(150, 150, 150) : QColor(230, 100, 0);
    const QColor rangeColour = data.stale ? QColor(236, 236, 236) : QColor(255, 235, 170);
    // The range, shaded under everything else.
    if (data.range.tb > 0) {
        const double a = std::clamp(px(std::max(data.range.ta, x0)), double(plot.left()),
                                    double(plot.right()));
        const double b = std::clamp(px(data.range.tb), double(plot.left()), double(plot.right()));
        p.fillRect(QRectF(a, plot.top(), b - a, plot.height()), rangeColour);
    }
    // Grid at 1…9 of every decade, labels at the decades.
    QFont font = p.font();
    font.setPixelSize(10);
    p.setFont(font);
    // Ticks and labels from the chart renderer's logarithmic axes.
    const QColor major(170, 170, 170), minor(225, 225, 225);
    for (const Tick& tick : log_ticks(x0, x1, std::max(2, plot.width() / 60))) {
        const double x = px(tick.value);
        p.setPen(QPen(tick.labelled ? major : minor, 1));
        p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        if (!tick.labelled) continue;
        p.setPen(Qt::black);
        p.drawText(QRectF(x - 30, plot.bottom() + 3, 60, 14), Qt::AlignCenter,
                   tick_label(tick.value, tick.step, separator));
    }
    for (const Tick& tick : log_ticks(y0, y1, std::max(2, plot.height() / 30))) {
        const double y = py(tick.value);
        p.setPen(QPen(tick.labelled ? major : minor, 1));
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        if (!tick.labelled) continue;
        p.setPen(Qt::black);
        p.drawText(QRectF(0, y - 7, plot.left() - 4, 14), Qt::AlignRight | Qt::AlignVCenter,
                   tick_label(tick.value, tick.step, separator));
    }
    p.setPen(Qt::black);
    p.drawText(QRect(plot.left(), plot.bottom() + 18, plot.width(), 16), Qt::AlignCenter,
               QStringLiteral("Period T (s)"));
    p.save();
    p.translate(12, plot.center().y());
    p.rotate(-90);
    p.drawText(QRect(-80, -8, 160, 16), Qt::AlignCenter, QStringLiteral("PSA (g)"));
    p.restore();

    p.setClipRect(plot);
    const auto curve = [&](const std::vector<double>& values, QPen pen) {
        QPolygonF line;
        for (std::size_t i = 0; i < values.size() && i < data.periods.size(); ++i)
            if (data.periods[i] > 0 && values[i] > 0) line << QPointF(px(data.periods[i]), py(values[i]));
        p.setPen(pen);
        p.drawPolyline(line);
    };
    static const QColor kColours[] = {{31, 119, 180}, {44, 160, 44},  {214, 39, 40},
                                      {148, 103, 189}, {140, 86, 75}, {227, 119, 194},
                                      {127, 127, 127}, {188, 189, 34}, {23, 190, 207}};
    const auto recordColour = [&](std::size_t i) {
        return data.stale ? QColor(200, 200, 200) : kColours[i % std::size(kColours)];
    };
    for (std::size_t i = 0; i < data.scaled.size(); ++i)
        curve(data.scaled[i], QPen(recordColour(i), 1));
    if (!data.mean.empty()) curve(data.mean, QPen(meanColour, 3));
    curve(data.target, QPen(targetColour, 3));
    p.setClipping(false);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // The note of a stale result across the top of the plot, the legend below it; else the
    // legend at the top right.
    int legendTop = plot.top() + 6;
    if (data.stale && !data.note.isEmpty()) {
        const QFontMetrics fm(p.font());
        const QString text = fm.elidedText(data.note, Qt::ElideRight, plot.width() - 20);
        const QRect box(plot.left() + 6, plot.top() + 6, fm.horizontalAdvance(text) + 8,
                        fm.height() + 4);
        p.setPen(QColor(160, 160, 160));
        p.setBrush(Qt::white);
        p.drawRect(box);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, text);
        legendTop = box.bottom() + 5;
    }
    const QRect legend(plot.right() - 150, legendTop, 144, 52);
    p.fillRect(legend, Qt::white);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(legend);
    const auto key = [&](int row, QPen pen, const QString& text) {
        const int y = legend.top() + 10 + 16 * row;
        p.setPen(pen);
        p.drawLine(legend.left() + 6, y, legend.left() + 30, y);
        p.setPen(Qt::black);
        p.drawText(QRect(legend.left() + 36, y - 7, 106, 14), Qt::AlignVCenter, text);
    };
    key(0, QPen(targetColour, 3), QStringLiteral("target"));
    key(1, QPen(meanColour, 3), QStringLiteral("mean of selected"));
    key(2, QPen(recordColour(0), 1), QStringLiteral("scaled records"));
}

// ---- the page --------------------------------------------------------------------------------

namespace {

QComboBox* combo(const QStringList& items, int current = 0) {
    auto* box = new QComboBox;
    box->addItems(items);
    box->setCurrentIndex(current);
    return box;
}

QLineEdit* edit(const QString& text) {
    auto* field = new QLineEdit(text);
    field->setMaximumWidth(110);
    return field;
}

enum Column { kName, kFactor, kError, kSelected };

}  // namespace

SuitePage::SuitePage(Runner runner, CommandRunner& commands, std::string decimalSeparator,
                     QWidget* parent)
    : QWidget(parent),
      runner_(std::move(runner)),
      commands_(commands),
      separator_(std::move(decimalSeparator)) {
    setObjectName(QStringLiteral("SuitePage"));
    setAcceptDrops(true);
    const QString sep = QString::fromStdString(separator_);
    const auto dec = [&](const char* text) { return QString::fromUtf8(text).replace(u'.', sep); };

    auto* controls = new QVBoxLayout;
    auto* buttons = new QHBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add records…"));
    auto* remove = new QPushButton(QStringLiteral("Remove"));
    add->setObjectName(QStringLiteral("AddRecords"));
    remove->setObjectName(QStringLiteral("RemoveRecords"));
    buttons->addWidget(add);
    buttons->addWidget(remove);
    controls->addLayout(buttons);

    auto* form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(3);
    units_ = combo({QStringLiteral("g"), QStringLiteral("m/s2"), QStringLiteral("cm/s2"),
                    QStringLiteral("mm/s2")});
    units_->setObjectName(QStringLiteral("Units"));
    units_->setToolTip(QStringLiteral("Units of a record file that does not state them"));
    form->addRow(QStringLiteral("Record units"), units_);
    code_ = combo({QStringLiteral("GB 50011-2010"), QStringLiteral("ASCE 7-16"),
                   QStringLiteral("EN 1998-1"), QStringLiteral("Target file")});
    code_->setObjectName(QStringLiteral("Code"));
    form->addRow(QStringLiteral("Target"), code_);
    controls->addLayout(form);

    codePages_ = new QStackedWidget;
    {
        auto* page = new QWidget;
        auto* f = new QFormLayout(page);
        f->setContentsMargins(0, 0, 0, 0);
        f->setVerticalSpacing(3);
        gbIntensity_ = combo({QStringLiteral("6"), QStringLiteral("7"), QStringLiteral("7 (0.15 g)"),
                              QStringLiteral("8"), QStringLiteral("8 (0.30 g)"), QStringLiteral("9")},
                             3);
        gbSite_ = combo({QStringLiteral("I0"), QStringLiteral("I1"), QStringLiteral("II"),
                         QStringLiteral("III"), QStringLiteral("IV")},
                        2);
        gbGroup_ = combo({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        gbLevel_ = combo({QStringLiteral("frequent"), QStringLiteral("rare")});
        gbIntensity_->setObjectName(QStringLiteral("Intensity"));
        gbSite_->setObjectName(QStringLiteral("SiteClass"));
        gbGroup_->setObjectName(QStringLiteral("Group"));
        gbLevel_->setObjectName(QStringLiteral("Earthquake"));
        f->addRow(QStringLiteral("Intensity"), gbIntensity_);
        f->addRow(QStringLiteral("Site class"), gbSite_);
        f->addRow(QStringLiteral("Group"), gbGroup_);
        f->addRow(QStringLiteral("Earthquake"), gbLevel_);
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
        ec8Ground_ = combo({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                            QStringLiteral("D"), QStringLiteral("E")},
                           1);
        ag_ = edit(dec("0.25"));
        ec8Type_->setObjectName(QStringLiteral("Type"));
        ec8Ground_->setObjectName(QStringLiteral("Ground"));
        ag_->setObjectName(QStringLiteral("ag"));
        f->addRow(QStringLiteral("Type"), ec8Type_);
        f->addRow(QStringLiteral("Ground"), ec8Ground_);
        f->addRow(QStringLiteral("ag (g)"), ag_);
        codePages_->addWidget(page);
    }
    {
        auto* page = new QWidget;
        auto* f = new QHBoxLayout(page);
        f->setContentsMargins(0, 0, 0, 0);
        targetFile_ = new QLineEdit;
        targetFile_->setObjectName(QStringLiteral("TargetFile"));
        targetFile_->setPlaceholderText(QStringLiteral("period_s, Sa_g file"));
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
    codePages_->setFixedHeight(100);
    controls->addWidget(codePages_);
    connect(code_, &QComboBox::currentIndexChanged, codePages_, &QStackedWidget::setCurrentIndex);

    auto* run = new QFormLayout;
    run->setVerticalSpacing(3);
    damping_ = edit(dec("0.05"));
    grid_ = new QLineEdit(QStringLiteral("log:0.02:4:80"));
    grid_->setToolTip(QStringLiteral("a:b:step, log:a:b:n or a list, numbers with the point"));
    rule_ = combo({QStringLiteral("least squares Ta–Tb"), QStringLiteral("match at T1")});
    ta_ = edit(dec("0.2"));
    tb_ = edit(dec("3.0"));
    t1_ = edit(dec("1.0"));
    k_ = edit(QStringLiteral("0"));
    k_->setToolTip(QStringLiteral("records to select, 0 for every record"));
    damping_->setObjectName(QStringLiteral("Damping"));
    grid_->setObjectName(QStringLiteral("Grid"));
    k_->setObjectName(QStringLiteral("K"));
    rule_->setObjectName(QStringLiteral("Rule"));
    ta_->setObjectName(QStringLiteral("Ta"));
    tb_->setObjectName(QStringLiteral("Tb"));
    t1_->setObjectName(QStringLiteral("T1"));
    run->addRow(QStringLiteral("Damping ratio"), damping_);
    run->addRow(QStringLiteral("Periods (s)"), grid_);
    run->addRow(QStringLiteral("Scale by"), rule_);
    run->addRow(QStringLiteral("Ta (s)"), ta_);
    run->addRow(QStringLiteral("Tb (s)"), tb_);
    run->addRow(QStringLiteral("T1 (s)"), t1_);
    run->addRow(QStringLiteral("K (0 = all)"), k_);
    controls->addLayout(run);

    auto* compute = new QPushButton(QStringLiteral("Compute suite"));
    save_ = new QPushButton(QStringLiteral("Save suite…"));
    compute->setObjectName(QStringLiteral("ComputeSuite"));
    save_->setObjectName(QStringLiteral("SaveSuite"));
    controls->addWidget(compute);
    controls->addWidget(save_);
    saved_ = new QLabel;
    saved_->setObjectName(QStringLiteral("SavedLine"));
    saved_->setWordWrap(true);
    saved_->hide();  // until the first save
    controls->addWidget(saved_);
    auto* note = new QLabel(QStringLiteral("PSA in g of 9.80665 m/s²; Nigam–Jennings."));
    note->setWordWrap(true);
    controls->addWidget(note);
    controls->addStretch(1);

    auto* left = new QWidget;
    left->setLayout(controls);
    left->setFixedWidth(230);

    chart_ = new SuiteChart(separator_);
    chart_->setMinimumSize(300, 240);
    words_ = new QLabel(model_.words());
    words_->setObjectName(QStringLiteral("SuiteWords"));
    words_->setWordWrap(true);
    table_ = new QTableWidget(0, 4);
    table_->setObjectName(QStringLiteral("SuiteTable"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Record"), QStringLiteral("Factor"),
                                       QStringLiteral("Error (ln²)"), QStringLiteral("Selected")});
    // The numbers take the width they need and the name the rest: at the start size their
    // default 100 px each left the name a few pixels.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(kName, QHeaderView::Stretch);
    table_->setTextElideMode(Qt::ElideMiddle);  // the ends of a record's name tell it apart
    table_->verticalHeader()->setDefaultSectionSize(18);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setMaximumHeight(150);

    auto* right = new QVBoxLayout;
    right->addWidget(chart_, 1);
    right->addWidget(words_);
    right->addWidget(table_);

    auto* all = new QHBoxLayout(this);
    all->setContentsMargins(4, 4, 4, 4);
    all->addWidget(left);
    all->addLayout(right, 1);

    askRecords_ = [this] {
        return QFileDialog::getOpenFileNames(this, QStringLiteral("Add records"), QString(),
                                             QStringLiteral("Records (*.AT2 *.at2 *.txt *.csv *.dat);;All files (*)"),
                                             nullptr, QFileDialog::DontUseNativeDialog);
    };
    askFolder_ = [this] {
        return QFileDialog::getExistingDirectory(this, QStringLiteral("Save the suite in"),
                                                 QString(), QFileDialog::DontUseNativeDialog |
                                                                QFileDialog::ShowDirsOnly);
    };
    askTarget_ = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Target spectrum"), QString(),
                                            QString(), nullptr, QFileDialog::DontUseNativeDialog);
    };

    connect(add, &QPushButton::clicked, this, [this] {
        const QStringList paths = askRecords_();
        if (!paths.isEmpty()) addPaths(paths);
    });
    connect(remove, &QPushButton::clicked, this, [this] { removeSelectedRows(); });
    connect(compute, &QPushButton::clicked, this, [this] { computeSuite(); });
    connect(save_, &QPushButton::clicked, this, [this] { saveSuite(); });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != kSelected) return;
        const auto row = std::size_t(item->row());
        handle([&] { model_.setSelected(row, item->checkState() == Qt::Checked); });
        // A tick refused (a command under way) goes back to what the suite holds.
        if (model_.computed() && row < model_.suite().selected.size()) {
            filling_ = true;
            item->setCheckState(model_.suite().selected[row] ? Qt::Checked : Qt::Unchecked);
            filling_ = false;
        }
        showMean();
    });
    // Whatever Compute reads may turn the result stale, or current again.
    for (QLineEdit* field : {sds_, sd1_, tl_, ag_, targetFile_, damping_, grid_, ta_, tb_, t1_, k_})
        connect(field, &QLineEdit::textChanged, this, [this] { showMean(); });
    for (QComboBox* choice :
         {code_, gbIntensity_, gbSite_, gbGroup_, gbLevel_, ec8Type_, ec8Ground_, rule_})
        connect(choice, &QComboBox::currentIndexChanged, this, [this] { showMean(); });
    showMean();
}

void SuitePage::handle(const std::function<void()>& action) {
    commands_.run(action);
}

QString SuitePage::savedLine() const {
    return saved_->text();
}

void SuitePage::addPaths(const QStringList& paths) {
    handle([&] {
        RecordOptions options;
        options.units = static_cast<Units>(units_->currentIndex());
        options.decimal_separator = separator_;
        SuiteModel next = model_;
        runner_(QStringLiteral("Record"), [&](RunControl& control) {
            control.total.store(paths.size());
            next.addRecords(paths, options, &control);
        });
        model_ = std::move(next);
        saved_->hide();
    });
    showMean();
    fillTable();
}

void SuitePage::removeSelectedRows() {
    handle([&] {
        std::vector<int> rows;
        for (const QModelIndex& index : table_->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.rbegin(), rows.rend());
        for (const int row : rows) model_.removeRecord(std::size_t(row));
    });
    showMean();
    fillTable();
}

double SuitePage::number(const QLineEdit* field, const char* name) const {
    QString text = field->text().trimmed();
    if (separator_ != ".") text.replace(QString::fromStdString(separator_), QStringLiteral("."));
    const std::string s = text.toStdString();
    const auto value = file_number(s);
    if (!value) fail(std::string(name) + ": \"" + field->text().toStdString() + "\" is not a number");
    return *value;
}

std::string SuitePage::targetText() const {
    const auto n = [&](const QLineEdit* f, const char* name) { return short_number(number(f, name)); };
    switch (code_->currentIndex()) {
        case 0: {
            static const char* kIntensity[] = {"6", "7", "7.5", "8", "8.5", "9"};
            return std::string("gb50011:intensity=") + kIntensity[gbIntensity_->currentIndex()] +
                   ",site=" + gbSite_->currentText().toStdString() +
                   ",group=" + gbGroup_->currentText().toStdString() +
                   ",level=" + gbLevel_->currentText().toStdString();
        }
        case 1:
            return "asce7:sds=" + n(sds_, "SDS") + ",sd1=" + n(sd1_, "SD1") + ",tl=" + n(tl_, "TL");
        case 2:
            return "ec8:type=" + ec8Type_->currentText().toStdString() +
                   ",ground=" + ec8Ground_->currentText().toStdString() + ",ag=" + n(ag_, "ag");
        default:
            if (targetFile_->text().trimmed().isEmpty()) fail("choose a target file");
            return "@" + targetFile_->text().trimmed().toStdString();
    }
}

SuiteSettings SuitePage::readSettings() const {
    SuiteSettings s;
    s.target = load_target(targetText());
    s.damping = number(damping_, "Damping ratio");
    s.periods = parse_period_grid(grid_->text().toStdString());
    const PeriodRange check{number(ta_, "Ta"), number(tb_, "Tb")};
    const double t1 = number(t1_, "T1");
    s.check = check;
    s.t1 = t1;
    if (rule_->currentIndex() == 0)
        s.rule = check;
    else
        s.rule = MatchAt{t1};
    const double k = number(k_, "K");
    if (!(k >= 0) || k != std::floor(k) || k > 1e6) fail("K: \"" + k_->text().toStdString() + "\" is not a whole number ≥ 0");
    s.k = std::size_t(k);
    return s;
}

void SuitePage::computeSuite() {
    handle([&] {
        const Inputs inputs = currentInputs();
        const SuiteSettings settings = readSettings();
        SuiteModel next = model_;
        runner_(QStringLiteral("Period"), [&](RunControl& control) {
            next.compute(settings, &control);
        });
        model_ = std::move(next);
        computedWith_ = inputs;
        saved_->hide();
    });
    showMean();
    fillTable();
}

void SuitePage::saveSuite() {
    handle([&] {
        if (stale_)
            fail("The suite shown is not current (" + changedInputs().join(", ").toStdString() +
                 " changed since it was computed): compute it again before saving it");
        if (!model_.computed()) fail("compute the suite before saving it");
        const QString folder = askFolder_();
        if (folder.isEmpty()) return;
        const SuiteModel::Saved saved = model_.save(folder);
        QString line = QStringLiteral("Saved %1 files in %2.")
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

QString value_text(const QLineEdit* field, const std::string& separator) {
    QString text = field->text().trimmed();
    QString point = text;
    if (separator != ".") point.replace(QString::fromStdString(separator), QStringLiteral("."));
    if (const auto value = file_number(point.toStdString())) return QString::number(*value, 'g', 17);
    return text;
}

}  // namespace

SuitePage::Inputs SuitePage::currentInputs() const {
    Inputs in;
    const auto choice = [&](const QString& caption, const QComboBox* box) {
        in.emplace_back(caption, QString::number(box->currentIndex()));
    };
    const auto value = [&](const QString& caption, const QLineEdit* field) {
        in.emplace_back(caption, value_text(field, separator_));
    };
    const QString target = QStringLiteral("target");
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
    value(QStringLiteral("damping ratio"), damping_);
    // The grid by its periods where it gives some, so that the same periods written another way
    // are the same grid.
    QString grid = grid_->text().trimmed();
    try {
        QStringList periods;
        for (const double t : parse_period_grid(grid.toStdString()))
            periods << QString::number(t, 'g', 17);
        grid = periods.join(u' ');
    } catch (const std::exception&) {
    }
    in.emplace_back(QStringLiteral("periods"), grid);
    choice(QStringLiteral("rule"), rule_);
    value(QStringLiteral("Ta"), ta_);
    value(QStringLiteral("Tb"), tb_);
    value(QStringLiteral("T1"), t1_);
    value(QStringLiteral("K"), k_);
    return in;
}

// What differs from the inputs the shown suite was computed with, each named once; "records"
// when records were added since (the model then holds no suite).
QStringList SuitePage::changedInputs() const {
    QStringList changed;
    if (!computedWith_) return changed;
    if (!model_.computed()) changed << QStringLiteral("records");
    // Compared caption by caption: the target has as many entries as its code has parameters.
    const auto values = [](const Inputs& inputs, const QString& caption) {
        QStringList out;
        for (const auto& [which, value] : inputs)
            if (which == caption) out << value;
        return out;
    };
    const Inputs now = currentInputs();
    for (const auto& [caption, value] : now)
        if (!changed.contains(caption) && values(now, caption) != values(*computedWith_, caption))
            changed << caption;
    return changed;
}

void SuitePage::fillTable() {
    filling_ = true;
    const QColor greyed = palette().color(QPalette::Disabled, QPalette::Text);
    table_->setRowCount(int(model_.records().size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const auto& record = model_.records()[std::size_t(row)];
        table_->setItem(row, kName, new QTableWidgetItem(QString::fromStdString(record.name)));
        table_->item(row, kName)->setToolTip(record.path);
        QString factor, error;
        auto* tick = new QTableWidgetItem;
        if (model_.computed()) {
            const ScaleFit& fit = model_.suite().fits[std::size_t(row)];
            factor = QString::number(fit.factor, 'f', 3);
            error = QString::number(fit.mse_ln, 'f', 4);
            // A stale suite's ticks stay as computed: its mean is not to be taken again.
            tick->setFlags(stale_ ? Qt::ItemIsSelectable | Qt::ItemIsUserCheckable
                                  : Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            tick->setCheckState(model_.suite().selected[std::size_t(row)] ? Qt::Checked
                                                                          : Qt::Unchecked);
        } else {
            tick->setFlags(Qt::ItemIsSelectable);
        }
        auto* factorItem = new QTableWidgetItem(factor);
        auto* errorItem = new QTableWidgetItem(error);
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
    if (model_.computed()) {
        SuiteFigure figure = model_.recordSuite().figure();
        SuiteChartData data;
        data.periods = std::move(figure.period);
        data.target = std::move(figure.target);
        data.mean = std::move(figure.mean);
        for (SuiteFigure::Curve& record : figure.records) data.scaled.push_back(std::move(record.psa));
        data.range = {figure.shade->first, figure.shade->second};
        data.title = QString::fromStdString(design_title(model_.settings().target)) +
                     QStringLiteral(", ξ = ") +
                     QString::fromStdString(short_number(model_.settings().damping));
        lastChart_ = std::move(data);
        lastWords_ = model_.words();
    }
    const QStringList changed = changedInputs();
    const bool stale = !changed.isEmpty();
    const bool flipped = stale != stale_;
    stale_ = stale;

    QPalette palette = this->palette();
    SuiteChartData data;
    if (!computedWith_) {
        words_->setText(model_.words());
    } else if (stale_) {
        const QString what = changed.join(QStringLiteral(", ")) + QStringLiteral(" changed");
        words_->setText(QStringLiteral("Not current (%1 since Compute): %2").arg(what, lastWords_));
        palette.setColor(QPalette::WindowText,
                         palette.color(QPalette::Disabled, QPalette::WindowText));
        data = lastChart_;
        data.stale = true;
        data.note = QStringLiteral("Not current: ") + what;
    } else {
        words_->setText(model_.words());
        data = lastChart_;
    }
    words_->setPalette(palette);
    chart_->show(std::move(data));
    save_->setEnabled(model_.computed() && !stale_);
    save_->setToolTip(stale_ ? QStringLiteral("The suite shown is not current: compute it again")
                             : QString());
    if (flipped) fillTable();
}

QString SuitePage::words() const { return words_->text(); }

QImage SuitePage::chartImage() const { return chart_->image(); }

void SuitePage::dragEnterEvent(QDragEnterEvent* event) {
    const QMimeData* mime = event->mimeData();
    if (mime && mime->hasUrls()) event->acceptProposedAction();
}

void SuitePage::dropEvent(QDropEvent* event) {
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
