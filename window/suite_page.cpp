#include "suite_page.h"

#include <QComboBox>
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

    // The range, shaded under everything else.
    if (data.range.tb > 0) {
        const double a = std::clamp(px(std::max(data.range.ta, x0)), double(plot.left()),
                                    double(plot.right()));
        const double b = std::clamp(px(data.range.tb), double(plot.left()), double(plot.right()));
        p.fillRect(QRectF(a, plot.top(), b - a, plot.height()), QColor(255, 235, 170));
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
    for (std::size_t i = 0; i < data.scaled.size(); ++i)
        curve(data.scaled[i], QPen(kColours[i % std::size(kColours)], 1));
    if (!data.mean.empty()) curve(data.mean, QPen(QColor(230, 100, 0), 3));
    curve(data.target, QPen(Qt::black, 3));
    p.setClipping(false);
    p.setPen(Qt::black);
    p.setBrush(Qt::NoBrush);
    p.drawRect(plot);

    // Legend, top right inside the plot.
    const QRect legend(plot.right() - 150, plot.top() + 6, 144, 52);
    p.fillRect(legend, Qt::white);
    p.drawRect(legend);
    const auto key = [&](int row, QPen pen, const QString& text) {
        const int y = legend.top() + 10 + 16 * row;
        p.setPen(pen);
        p.drawLine(legend.left() + 6, y, legend.left() + 30, y);
        p.setPen(Qt::black);
        p.drawText(QRect(legend.left() + 36, y - 7, 106, 14), Qt::AlignVCenter, text);
    };
    key(0, QPen(Qt::black, 3), QStringLiteral("target"));
    key(1, QPen(QColor(230, 100, 0), 3), QStringLiteral("mean of selected"));
    key(2, QPen(kColours[0], 1), QStringLiteral("scaled records"));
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

SuitePage::SuitePage(Runner runner, Report report, std::string decimalSeparator, QWidget* parent)
    : QWidget(parent),
      runner_(std::move(runner)),
      report_(std::move(report)),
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
    run->addRow(QStringLiteral("Damping ratio"), damping_);
    run->addRow(QStringLiteral("Periods (s)"), grid_);
    run->addRow(QStringLiteral("Scale by"), rule_);
    run->addRow(QStringLiteral("Ta (s)"), ta_);
    run->addRow(QStringLiteral("Tb (s)"), tb_);
    run->addRow(QStringLiteral("T1 (s)"), t1_);
    run->addRow(QStringLiteral("K (0 = all)"), k_);
    controls->addLayout(run);

    auto* compute = new QPushButton(QStringLiteral("Compute suite"));
    auto* save = new QPushButton(QStringLiteral("Save suite…"));
    compute->setObjectName(QStringLiteral("ComputeSuite"));
    save->setObjectName(QStringLiteral("SaveSuite"));
    controls->addWidget(compute);
    controls->addWidget(save);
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
    connect(save, &QPushButton::clicked, this, [this] { saveSuite(); });
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (filling_ || item->column() != kSelected) return;
        handle([&] {
            model_.setSelected(std::size_t(item->row()), item->checkState() == Qt::Checked);
            showMean();
        });
    });
    showMean();
}

void SuitePage::handle(const std::function<void()>& action) {
    if (const auto failure = failure_of(action)) report_(*failure);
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
    });
    fillTable();
    showMean();
}

void SuitePage::removeSelectedRows() {
    std::vector<int> rows;
    for (const QModelIndex& index : table_->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.rbegin(), rows.rend());
    for (const int row : rows) model_.removeRecord(std::size_t(row));
    fillTable();
    showMean();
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
    s.check = {number(ta_, "Ta"), number(tb_, "Tb")};
    s.t1 = number(t1_, "T1");
    if (rule_->currentIndex() == 0)
        s.rule = s.check;
    else
        s.rule = MatchAt{s.t1};
    const double k = number(k_, "K");
    if (!(k >= 0) || k != std::floor(k) || k > 1e6) fail("K: \"" + k_->text().toStdString() + "\" is not a whole number ≥ 0");
    s.k = std::size_t(k);
    return s;
}

void SuitePage::computeSuite() {
    handle([&] {
        const SuiteSettings settings = readSettings();
        SuiteModel next = model_;
        runner_(QStringLiteral("Period"), [&](RunControl& control) {
            next.compute(settings, &control);
        });
        model_ = std::move(next);
    });
    fillTable();
    showMean();
}

void SuitePage::saveSuite() {
    handle([&] {
        if (!model_.computed()) fail("compute the suite before saving it");
        const QString folder = askFolder_();
        if (folder.isEmpty()) return;
        model_.save(folder);
    });
}

void SuitePage::fillTable() {
    filling_ = true;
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
            tick->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
            tick->setCheckState(model_.suite().selected[std::size_t(row)] ? Qt::Checked
                                                                          : Qt::Unchecked);
        } else {
            tick->setFlags(Qt::ItemIsSelectable);
        }
        table_->setItem(row, kFactor, new QTableWidgetItem(factor));
        table_->setItem(row, kError, new QTableWidgetItem(error));
        table_->setItem(row, kSelected, tick);
    }
    filling_ = false;
}

void SuitePage::showMean() {
    words_->setText(model_.words());
    SuiteChartData data;
    if (model_.computed()) {
        const Suite& suite = model_.suite();
        data.periods = model_.settings().periods;
        data.target = model_.target();
        data.mean = suite.mean.mean;
        for (std::size_t i = 0; i < suite.selected.size(); ++i) {
            if (!suite.selected[i]) continue;
            std::vector<double> scaled = model_.psas()[i];
            for (double& v : scaled) v *= suite.fits[i].factor;
            data.scaled.push_back(std::move(scaled));
        }
        data.range = model_.settings().check;
        data.title = QString::fromStdString(design_title(model_.settings().target)) +
                     QStringLiteral(", ξ = ") +
                     QString::fromStdString(short_number(model_.settings().damping));
    }
    chart_->show(std::move(data));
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
    event->acceptProposedAction();
    if (!paths.isEmpty()) addPaths(paths);
}

}  // namespace vannoque
