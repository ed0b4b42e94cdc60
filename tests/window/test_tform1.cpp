// The main window offscreen: its defaults, layout, tab order, the error box and the title.
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>
#include <atomic>
#include <chrono>
#include <thread>

#include "../fakes.h"
#include "app_title.h"
#include "dialogs.h"
#include "errors.h"
#include "image_control.h"
#include "numbers.h"
#include "tform1.h"

using namespace vannoque;

// Counts the progress dialogs shown anywhere in the application, and the paint events of one
// widget.
class Watcher : public QObject {
  public:
    // Installing the filter on the application lets it see events for every object, so progress
    // dialogs are counted wherever they are created; with a null painted widget no object matches
    // it, and only dialogs are counted.
    explicit Watcher(QWidget* painted) : painted_(painted) { qApp->installEventFilter(this); }
    // The filter is removed when the watcher is destroyed, so the application never calls a filter
    // object that has already left the stack.
    ~Watcher() override { qApp->removeEventFilter(this); }
    // A plain int is enough here because only the event filter increments it, on the window's
    // thread, and the test reads it after the run has returned.
    int dialogs = 0;
    // This counter is atomic because a computation's polling loop reads it while the event filter
    // increments it.
    std::atomic<int> paints{0};

  protected:
    // Both checks run for each event, and the filter counts a progress dialog only when it is
    // shown, not when it is created.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<QProgressDialog*>(object)) ++dialogs;
        if (event->type() == QEvent::Paint && object == painted_) ++paints;
        // Returning false lets every event go on to its target, so watching never changes what the
        // window does.
        return false;
    }

  private:
    // This pointer does not own the widget, and it may be null.
    QWidget* painted_;
};

// The shape of the application's override cursor, or -1 when there is none.
int override_shape() {
    // A null override cursor becomes -1, so tests can compare the result with Qt::CursorShape
    // values even when no cursor is overridden.
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor ? cursor->shape() : -1;
}

// An error box that notes whether a cursor was still overridden when it showed.
class CursorNotingErrorBox : public ErrorBox {
  public:
    // The list is shared so that the test can still read it after the box has been moved into the
    // window.
    explicit CursorNotingErrorBox(std::shared_ptr<QStringList> texts) : texts_(std::move(texts)) {}
    // The caption is ignored, and each message is recorded with a marker when an override cursor
    // is active at the moment it is shown.
    void show(const QString&, const QString& text) override {
        *texts_ << text + (QApplication::overrideCursor() ? " [cursor overridden]" : "");
    }

  private:
    // This is the list the test holds too, and each shown message adds one entry to it.
    std::shared_ptr<QStringList> texts_;
};

// QtTest runs every private slot in turn on one instance of this class, so the fields below are
// shared by all the tests.
class TForm1Test : public QObject {
    Q_OBJECT

  private:
    // The default workspace handed to most windows. Tests that need a workspace with no record
    // build their own.
    Workspace ws;
    using ms = std::chrono::milliseconds;

    // This finds a descendant by object name and type.
    template <class T>
    static T* child(const QWidget& w, const char* name) {
        T* c = w.findChild<T*>(QString::fromUtf8(name));
        // A missing child stops the whole run with its name, rather than returning null for a
        // later line to dereference.
        if (!c) qFatal("no child %s", name);
        return c;
    }

  private slots:
    // Checks each default a fresh window starts with: the title, the size, the pages, the method
    // selector, the field texts and colours, the blank images and the captions.
    void startsWithEveryDefault() {
        TForm1 w(ws, "vannoque");
        QCOMPARE(w.windowTitle(), QString("Vannoque(byQuorvane)"));
        QCOMPARE(w.size(), QSize(831, 621));

        // Object names and tab captions are checked separately, because a page's object name does
        // not match its caption, and renaming either must show up here.
        auto* pages = child<QTabWidget>(w, "PageControl1");
        QCOMPARE(pages->count(), 3);
        // Index 1 is the SPEC_RESULT page, so the window opens on that page and not on the first
        // tab.
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(pages->widget(2)->objectName(), QString("SuitePage"));
        QCOMPARE(pages->tabText(2), QString("选波"));
        QCOMPARE(pages->widget(0)->objectName(), QString("反应谱"));
        QCOMPARE(pages->tabText(0), QString("时程分析"));
        QCOMPARE(pages->widget(1)->objectName(), QString("SPEC_RESULT"));
        QCOMPARE(pages->tabText(1), QString("生成反应谱"));

        // The selector offers exactly two methods, cannot be typed into, and starts on the first.
        auto* selector = child<QComboBox>(w, "ComboBox1");
        QVERIFY(!selector->isEditable());
        QCOMPARE(selector->count(), 2);
        QCOMPARE(selector->itemText(0), QString("Duhamel积分法"));
        QCOMPARE(selector->itemText(1), QString("Nigam精确方法"));
        QCOMPARE(selector->currentIndex(), 0);

        // These are the expected starting texts. The seven fields that start empty are exactly the
        // ones checked for a yellow background below.
        const std::pair<const char*, const char*> fields[] = {
            {"Edit1", "2700"},  {"Edit15", "9.86"}, {"Edit3", "0.02"}, {"Edit4", "0.05"},
            {"Edit5", "2000"},  {"Edit16", "1"},    {"Edit2", "0.05"}, {"Edit6", "6.00"},
            {"Edit12", "0.05"}, {"Edit10", ""},     {"Edit11", ""},    {"Edit7", ""},
            {"Edit8", ""},      {"Edit9", ""},      {"Edit13", ""},    {"Edit14", ""},
        };
        for (const auto& [name, text] : fields)
            QCOMPARE(child<QLineEdit>(w, name)->text(), QString(text));

        // Every empty field must have a pure yellow base colour.
        for (const char* name : {"Edit7", "Edit8", "Edit9", "Edit10", "Edit11", "Edit13", "Edit14"})
            QCOMPARE(child<QLineEdit>(w, name)->palette().color(QPalette::Base),
                     QColor(255, 255, 0));
        // Edit15 holds input and stays white, which shows the yellow is set on each field rather
        // than being the palette's default.
        QCOMPARE(child<QLineEdit>(w, "Edit15")->palette().color(QPalette::Base),
                 QColor(255, 255, 255));

        // None of the five image controls may hold a drawing when the window opens.
        for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5"})
            QVERIFY(child<ImageControl>(w, name)->isBlank());

        const std::pair<const char*, const char*> buttons[] = {{"Button1", "计算时程"},
                                                               {"Button2", "导入地震波"},
                                                               {"Button3", "导出结果文本"},
                                                               {"Button4", "生成加速度反应谱"},
                                                               {"Button5", "导出反应谱文本"}};
        for (const auto& [name, caption] : buttons)
            QCOMPARE(child<QPushButton>(w, name)->text(), QString(caption));
        // The units label is compared as plain text.
        QCOMPARE(child<QLabel>(w, "Label21")->text(), QString("mm/sec^2"));
    }

    // Checks the pixel geometry at the start size, then after growing the window, then after
    // shrinking it back.
    void placesTheControlsAsLaidOut() {
        TForm1 w(ws, "vannoque");
        // One table type serves both the start places and the grown ones.
        struct Place {
            const char* name;
            QRect rect;
        } const places[] = {
            {"GroupBox1", {8, 41, 233, 233}},     {"GroupBox2", {12, 342, 233, 112}},
            {"PageControl1", {247, 8, 570, 585}}, {"ComboBox1", {96, 13, 145, 22}},
            {"Button1", {166, 280, 75, 25}},      {"Button2", {85, 280, 75, 25}},
            {"Button3", {144, 311, 97, 25}},      {"Button4", {120, 460, 121, 25}},
            {"Button5", {120, 491, 121, 25}},     {"Edit1", {146, 26, 73, 22}},
            {"Edit15", {146, 53, 73, 22}},        {"Edit11", {146, 200, 73, 22}},
            {"Edit12", {142, 82, 73, 22}},        {"Panel1", {12, 37, 537, 145}},
            {"Panel2", {3, 215, 537, 145}},       {"Panel3", {12, 393, 537, 145}},
            {"Panel4", {11, 28, 537, 221}},       {"Panel5", {12, 278, 537, 221}},
            {"Edit9", {210, 9, 89, 22}},          {"Edit13", {138, 1, 89, 22}},
            {"CheckBox1", {424, 3, 124, 20}},     {"MeasuresLine", {12, 541, 537, 16}},
        };
        for (const auto& p : places) {
            QWidget* c = child<QWidget>(w, p.name);
            // A QRect mismatch alone does not say which widget it was, so the name is warned
            // before the comparison fails.
            if (c->geometry() != p.rect) qWarning("%s", p.name);
            QCOMPARE(c->geometry(), p.rect);
        }
        // Each image is 2 px smaller than its panel in both directions (537−2=535, 145−2=143), so
        // it fills the panel inside a 1 px frame.
        for (const char* name : {"Image1", "Image2", "Image3"})
            QCOMPARE(child<ImageControl>(w, name)->size(), QSize(535, 143));
        for (const char* name : {"Image4", "Image5"})
            QCOMPARE(child<ImageControl>(w, name)->size(), QSize(535, 219));
        // Panel4's contents rectangle matches Image4 and Image5 exactly, which confirms that the
        // frame takes 1 px on each side.
        QCOMPARE(child<QFrame>(w, "Panel4")->contentsRect().size(), QSize(535, 219));
        QCOMPARE(child<QLabel>(w, "Label1")->pos(), QPoint(64, 37));

        // The status bar gets its place only once the window's layout runs, so the window is shown
        // before it is checked.
        w.show();
        // The status bar is 19 px high and sits at the bottom, since 602 + 19 = 621.
        QCOMPARE(child<QStatusBar>(w, "StatusBar1")->geometry(), QRect(0, 602, 831, 19));
        // The central widget takes the window's full height less the status bar's 19 px.
        QCOMPARE(w.centralWidget()->size(), QSize(831, 602));
        // The dialogs exist as named children from construction, before any command opens them.
        QVERIFY(w.findChild<QFileDialog*>("OpenDialog1"));
        QVERIFY(w.findChild<QFileDialog*>("SaveDialog1"));

        // Growing the window gives the room to the charts: the left column stays, the pages
        // take the added width and height, the panels of a page share the height, and what
        // stands below a panel moves down with it.
        w.resize(1000, 800);  // 169 px wider, 179 px higher
        // Controls in the left column keep their exact rectangles when the window grows.
        QCOMPARE(child<QWidget>(w, "Button4")->geometry(), QRect(120, 460, 121, 25));
        QCOMPARE(child<QWidget>(w, "GroupBox1")->geometry(), QRect(8, 41, 233, 233));
        // The status bar follows the bottom edge: 800 − 19 = 781, at the full new width.
        QCOMPARE(child<QStatusBar>(w, "StatusBar1")->geometry(), QRect(0, 781, 1000, 19));
        // The status panels keep fixed widths, so any extra width goes elsewhere.
        QCOMPARE(child<QLabel>(w, "StatusPanel1")->width(), 120);
        QCOMPARE(child<QLabel>(w, "StatusPanel2")->width(), 150);
        // The page control grows by exactly the window's growth: 570+169=739 and 585+179=764. The
        // panels widen by the same 169, 537+169=706, while MeasuresLine keeps its 537.
        const Place grown[] = {
            {"PageControl1", {247, 8, 739, 764}},
            {"Panel1", {12, 37, 706, 204}},  // 179 = 59 + 59 + 61
            {"Edit7", {208, 247, 89, 22}},   // down by Panel1's 59
            {"Panel2", {3, 274, 706, 204}},
            {"Edit8", {208, 484, 89, 22}},  // down by 118
            {"Panel3", {12, 511, 706, 206}},
            {"Panel4", {11, 28, 706, 310}},  // 179 = 89 + 90
            {"Edit14", {138, 340, 89, 22}},
            {"Panel5", {12, 367, 706, 311}},
            {"Edit9", {210, 9, 89, 22}},
            {"CheckBox1", {593, 3, 124, 20}},      // right by 169, at Panel4's right edge
            {"MeasuresLine", {12, 720, 537, 16}},  // below Panel3, down by 179
        };
        // The same warn-then-compare loop as above, now for the grown rectangles.
        for (const auto& p : grown) {
            QWidget* c = child<QWidget>(w, p.name);
            if (c->geometry() != p.rect) qWarning("%s", p.name);
            QCOMPARE(c->geometry(), p.rect);
        }
        // The images stay 2 px inside the grown panels: 706−2=704, 204−2=202 and 311−2=309.
        QCOMPARE(child<ImageControl>(w, "Image1")->size(), QSize(704, 202));
        QCOMPARE(child<ImageControl>(w, "Image5")->size(), QSize(704, 309));

        // Back at the start size everything stands where it started; smaller is not allowed.
        w.resize(831, 621);
        // Returning to the start size must give back every start rectangle exactly, so growing and
        // shrinking leave no rounding drift.
        for (const auto& p : places) QCOMPARE(child<QWidget>(w, p.name)->geometry(), p.rect);
        // The minimum size equals the start size, so the window cannot be made smaller than the
        // layout the tests check.
        QCOMPARE(w.minimumSize(), QSize(831, 621));
    }

    // 选波's table at the start size: the numbers take what their headers need, and the record's
    // name the rest, room for a PEER file name.
    void theSuiteTableGivesTheNameTheRoom() {
        TForm1 w(ws, "vannoque");
        w.show();
        // The table's page is brought to the front so that its columns are sized while the table
        // is visible.
        child<QTabWidget>(w, "PageControl1")->setCurrentIndex(2);
        auto* table = child<QTableWidget>(w, "SuiteTable");
        table->setRowCount(1);
        // Column 0 gets a long record name, so the test can measure against real text.
        table->setItem(0, 0, new QTableWidgetItem("RSN753_LOMAP_CLS000.AT2"));
        // Pending layout events are processed, so the column widths reflect the new row.
        QApplication::processEvents();
        // The name column must be more than twice as wide as each of columns 1 to 3.
        for (int column = 1; column < 4; ++column)
            QVERIFY(table->columnWidth(0) > 2 * table->columnWidth(column));
        // The name column is at least as wide as the name's drawn width, so the name is not
        // clipped.
        QVERIFY(table->columnWidth(0) >=
                table->fontMetrics().horizontalAdvance(table->item(0, 0)->text()));
    }

    // Tab inside the first group visits the fields in the layout's order, the mass after the two
    // read-outs.
    void tabOrderInsideTheOscillatorGroup() {
        TForm1 w(ws, "vannoque");
        auto* group = child<QWidget>(w, "GroupBox1");
        QStringList order;
        // The walk starts at Edit1 and follows the focus chain, which is the order Tab uses.
        QWidget* at = child<QWidget>(w, "Edit1");
        // The guard caps the walk at 100 steps, so a chain that never comes back to Edit1 ends the
        // loop instead of hanging the test.
        for (int guard = 0; guard < 100; ++guard) {
            // Only line edits placed directly in the group are recorded. Other widgets on the
            // chain are passed over.
            if (at->parentWidget() == group && qobject_cast<QLineEdit*>(at))
                order << at->objectName();
            at = at->nextInFocusChain();
            // Reaching Edit1 again means the whole cycle has been walked.
            if (at->objectName() == "Edit1") break;
        }
        QCOMPARE(order, QStringList({"Edit1", "Edit3", "Edit4", "Edit5", "Edit10", "Edit11",
                                     "Edit15", "Edit16"}));
    }

    void aFailingCommandIsReportedInTheErrorBox() {
        // A fresh workspace holds no imported record, so the first command fails.
        Workspace empty;
        TForm1 w(empty, "vannoque");
        // The log is shared with the recording box, so the test can read captions and texts after
        // the box has been handed to the window.
        auto log = std::make_shared<testing::RecordingErrorBox::Log>();
        w.setErrorBox(std::make_unique<testing::RecordingErrorBox>(log));

        child<QPushButton>(w, "Button1")->click();  // no record yet
        // The box caption is the name the window was constructed with.
        QCOMPARE(log->captions, QStringList{"vannoque"});
        QCOMPARE(log->texts, QStringList{"No ground-motion record has been imported."});

        // A non-numeric damping text makes the spectrum command fail while it parses the number.
        child<QLineEdit>(w, "Edit2")->setText("abc");
        child<QPushButton>(w, "Button4")->click();
        QCOMPARE(log->texts.last(), QString("'abc' is not a valid floating point value."));
        // A failed command leaves the current page unchanged.
        QCOMPARE(child<QTabWidget>(w, "PageControl1")->currentIndex(), 1);

        // A message that ends in a parenthesis gets no full stop.
        empty.wave_data = {1, 2, 3, 0};
        // Three samples are declared, so the valid range reported below is 0 to 3.
        empty.wave_count = 3;
        // Edit5's default step count of 2000, from the starting fields, lies outside that range.
        child<QPushButton>(w, "Button1")->click();
        QCOMPARE(log->texts.last(),
                 QString("The step count 2000 is outside the imported record (0 to 3)"));
        // Each of the three failed clicks produced exactly one box with a caption.
        QCOMPARE(log->captions.size(), 3);
    }

    void outOfMemoryIsAFailureLikeAnyOther() {
        // failure_of turns a thrown exception into its message. std::bad_alloc becomes "Out of
        // memory", with no full stop at this stage.
        QCOMPARE(failure_of([] { throw std::bad_alloc(); }),
                 std::optional<std::string>("Out of memory"));
        QCOMPARE(failure_of([] { throw AppError("Stream write error"); }),
                 std::optional<std::string>("Stream write error"));
        // Both a body that returns normally and a cancellation give no message, so neither is
        // reported as a failure.
        QCOMPARE(failure_of([] {}), std::optional<std::string>());
        QCOMPARE(failure_of([] { throw Cancelled(); }), std::optional<std::string>());
    }

    // Past its delay a computation shows where it is, of how many, with Cancel; Cancel stops it
    // at its next look at the flag, and a stopped command reports nothing.
    void aSlowComputationShowsProgressAndCanBeCancelled() {
        TForm1 w(ws, "vannoque");
        auto texts = std::make_shared<QStringList>();
        w.setErrorBox(std::make_unique<CursorNotingErrorBox>(texts));
        // A zero delay makes the progress dialog appear as soon as the computation starts.
        w.setProgressDelay(ms(0));
        w.show();
        // A null widget means this watcher counts progress dialogs only.
        Watcher watcher(nullptr);

        QString label;
        int cursor_with_dialog = -1;
        bool modal = false;
        // The timer fires on the window's thread while run is still executing, so events are being
        // processed during the computation.
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = w.findChild<QProgressDialog*>("ProgressDialog1");
            // The timer waits until the label carries the total, so it is not reading a dialog
            // that is still blank.
            if (!dialog || !dialog->isVisible() || !dialog->labelText().endsWith(" of 1000"))
                return;
            label = dialog->labelText();
            modal = dialog->isModal();
            // The cursor is sampled while the dialog is up, to compare it with the one seen at the
            // command's start.
            cursor_with_dialog = override_shape();
            watch.stop();
            // Clicking the first push button inside the dialog requests cancellation. The timer is
            // stopped first, so the click happens only once.
            dialog->findChild<QPushButton*>()->click();
        });
        watch.start();

        // The flag is atomic because it is set inside the computation and read by the test after
        // run returns.
        std::atomic<bool> stopped{false};
        int cursor_in_command = -1;
        w.run([&](Form& form, Workspace&) {
            cursor_in_command = override_shape();
            form.compute("Period", [&](RunControl& control) {
                // Setting the total is what gives the label its " of 1000" ending.
                control.total = 1000;
                try {
                    // At most 20 s: a Cancel that does not stop it fails the test, not hangs it.
                    for (int i = 0; i < 20000; ++i) {
                        // check_cancel throws Cancelled once cancellation has been requested, and
                        // that ends the loop.
                        check_cancel(&control);
                        // done stops at 999, so the work never reports itself finished and only
                        // Cancel or the 20 s limit can end it.
                        if (control.done < 999) ++control.done;
                        std::this_thread::sleep_for(ms(1));
                    }
                } catch (const Cancelled&) {
                    // The cancellation is recorded, then rethrown so that compute and run see it.
                    stopped = true;
                    throw;
                }
            });
            // This line runs only if compute returns normally. The empty Edit10 checked later
            // proves the cancellation skipped it.
            form.setText(Field::Edit10, "not reached");
        });
        QVERIFY(stopped);
        QVERIFY2(QRegularExpression("^Period [0-9]+ of 1000$").match(label).hasMatch(),
                 qPrintable(label));
        QVERIFY(modal);
        QCOMPARE(watcher.dialogs, 1);
        // The wait cursor is overridden for the whole command, while the dialog shows the busy
        // cursor instead.
        QCOMPARE(cursor_in_command, int(Qt::WaitCursor));
        QCOMPARE(cursor_with_dialog, int(Qt::BusyCursor));
        QCOMPARE(child<QLineEdit>(w, "Edit10")->text(), QString());
        // A cancelled command must produce no error box.
        QCOMPARE(*texts, QStringList());  // no error box for a stopped command
        // After the run the progress dialog is gone from the window's children.
        QVERIFY(!w.findChild<QProgressDialog*>());
        // Once the command ends, no override cursor remains.
        QVERIFY(!QApplication::overrideCursor());
    }

    // Before its delay a computation shows no dialog, and the window repaints while it runs.
    void aComputationWithinTheDelayShowsNoDialogAndTheWindowRepaints() {
        TForm1 w(ws, "vannoque");
        // A one-hour delay keeps the progress dialog from ever appearing during this test.
        w.setProgressDelay(ms(3600 * 1000));
        w.show();
        // Image4 is on the page in front, so it is one of the widgets that actually repaint.
        auto* image = child<ImageControl>(w, "Image4");  // on the page in front
        Watcher watcher(image);

        std::atomic<int> ticks{0};
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Only the first tick asks for a repaint, and later ticks just count time passing.
            if (++ticks == 1) image->update();
        });
        watch.start();
        w.run([&](Form& form, Workspace&) {
            form.compute("Step", [&](RunControl&) {
                // Runs until the window has repainted and several looks at it have passed.
                while (ticks < 40 || (watcher.paints == 0 && ticks < 2000))
                    std::this_thread::sleep_for(ms(1));
            });
        });
        // A paint counted during the computation shows that the window's event loop kept running
        // while the work went on.
        QVERIFY(watcher.paints > 0);
        QCOMPARE(watcher.dialogs, 0);
        QVERIFY(!QApplication::overrideCursor());
    }

    // What a computation throws reaches the error box from the window's thread, under no
    // override cursor; the arrow shows over the wait cursor while a file dialog is open.
    void failuresOfAComputationAreReported() {
        TForm1 w(ws, "vannoque");
        auto texts = std::make_shared<QStringList>();
        w.setErrorBox(std::make_unique<CursorNotingErrorBox>(texts));
        // The window adds a full stop to messages that do not end in a parenthesis, so two more
        // failures are recorded here.
        w.run([](Form& form, Workspace&) {
            form.compute("Step", [](RunControl&) { throw AppError("Floating point overflow"); });
        });
        w.run([](Form& form, Workspace&) {
            form.compute("Step", [](RunControl&) { throw std::bad_alloc(); });
        });
        // A Cancelled thrown directly by the command body is not reported either.
        w.run([](Form&, Workspace&) { throw Cancelled(); });
        QCOMPARE(*texts, QStringList({"Floating point overflow.", "Out of memory."}));

        int cursor_in_dialog = -1;
        // This fake dialog records the cursor that is active when it opens, and returns false as
        // if the user had cancelled.
        struct NotingDialog : FileDialog {
            int* seen;
            bool execute() override {
                *seen = override_shape();
                return false;
            }
            QString fileName() const override { return {}; }
        };
        auto dialog = std::make_unique<NotingDialog>();
        dialog->seen = &cursor_in_dialog;
        w.setSaveDialog(std::move(dialog));
        w.run([](Form& form, Workspace&) { form.askSavePath(ExportKind::Spectrum); });
        // While the dialog is open the arrow cursor is in effect, and the wait cursor is restored
        // after it closes and removed once the command ends.
        QCOMPARE(cursor_in_dialog, int(Qt::ArrowCursor));
        QVERIFY(!QApplication::overrideCursor());
    }

    // The control shows its canvas: what is drawn is what a grab of the widget shows.
    void anImageControlPaintsItsCanvas() {
        TForm1 w(ws, "vannoque");
        w.show();
        auto* image = child<ImageControl>(w, "Image4");
        QImage& canvas = w.canvas(Image::Image4);
        // A white background with a red pattern that wraps at the canvas height gives a grab
        // something to match pixel by pixel.
        canvas.fill(qRgb(255, 255, 255));
        for (int x = 0; x < canvas.width(); ++x)
            canvas.setPixel(x, (x * 7) % canvas.height(), qRgb(255, 0, 0));
        // A single blue pixel at the origin would show up any flip or offset in the painting.
        canvas.setPixel(0, 0, qRgb(0, 0, 255));
        // The grab is converted to RGB32 before it is compared with the canvas.
        const QImage shown = image->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(shown.size(), canvas.size());
        QCOMPARE(shown, canvas);
    }

    // The real dialogs once, answered by a timer: the save dialog returns the chosen path, with
    // ".csv" added to a name typed without one, and next time offers the export's name in that
    // folder; the error box is critical with one OK button.
    void theRealFileDialogAndErrorBox() {
        TForm1 w(ws, "vannoque");
        QTemporaryDir dir;
        QString offered, folder;
        // A zero-delay timer fires inside the dialog's own event loop, once askSavePath has opened
        // it, and answers it from there.
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            QCOMPARE(d->objectName(), QString("SaveDialog1"));
            QCOMPARE(d->nameFilters(), QStringList({"CSV files (*.csv)", "All files (*)"}));
            // The file name is chosen without a suffix, so the expected result shows that ".csv"
            // is added.
            d->selectFile(dir.filePath("spec"));
            static_cast<QDialog*>(d)->accept();  // QFileDialog hides it
        });
        QCOMPARE(w.askSavePath(ExportKind::Spectrum),
                 std::optional<QString>(dir.filePath("spec.csv")));
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            QVERIFY(d);
            // The second dialog must offer the export's own file name, in the folder chosen the
            // first time.
            offered = d->selectedFiles().value(0);
            folder = d->directory().absolutePath();
            // Rejecting the dialog makes askSavePath return no path.
            d->reject();
        });
        QCOMPARE(w.askSavePath(ExportKind::TimeHistory), std::optional<QString>());
        QCOMPARE(offered, dir.filePath("timehistory.csv"));
        QCOMPARE(folder, QDir(dir.path()).absolutePath());

        // The real box is built against the window and answered by the timer below.
        auto box = make_error_box(&w);
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QList<QAbstractButton*> buttons;
        QTimer::singleShot(0, [&] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(b);
            caption = b->windowTitle();
            text = b->text();
            icon = b->icon();
            buttons = b->buttons();
            // Clicking OK ends the box's modal loop, so show returns and the checks can run.
            b->button(QMessageBox::Ok)->click();
        });
        box->show("vannoque", "Stream write error.");
        QCOMPARE(caption, QString("vannoque"));
        QCOMPARE(text, QString("Stream write error."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons.size(), 1);
    }

    void titleComesFromTheProgramFile() {
        // Without a suffix the base name is returned unchanged, and a one-letter name stays as it
        // is.
        QCOMPARE(application_title("/usr/local/bin/vannoque"), QString("vannoque"));
        // With a suffix, everything from the first dot is dropped and the rest is cased with a
        // capital first letter. For example, "VANNOQUE.tar.gz" gives "Vannoque".
        QCOMPARE(application_title("C:/Tools/AbcDef.exe"), QString("Abcdef"));
        QCOMPARE(application_title("build/VANNOQUE.tar.gz"), QString("Vannoque"));
        QCOMPARE(application_title("x"), QString("x"));
    }

    void theOpenDialogOffersRecordsAndAllFiles() {
        TForm1 w(ws, "vannoque");
        // The open dialog lists the record patterns in one filter, followed by an all-files
        // filter.
        auto* dialog = w.findChild<QFileDialog*>("OpenDialog1");
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(),
                 QStringList({"Records (*.txt *.dat *.csv *.AT2 *.at2 *.EW *.NS *.UD *.EW? *.NS? "
                              "*.UD? *.V1 *.V2 *.v1 *.v2 *.V2c *.V1A *.V2A *.ASC *.asc *.mseed "
                              "*.miniseed *.sac *.SAC)",
                              "All files (*)"}));
        auto* images = w.findChild<QFileDialog*>("SaveImageDialog");
        QVERIFY(images);
        // The image dialog offers only PNG files and adds ".png" to a bare name.
        QCOMPARE(images->nameFilters(), QStringList{"PNG images (*.png)"});
        QCOMPARE(images->defaultSuffix(), QString("png"));
    }

    void localeChangeRereadsTheSeparator() {
        TForm1 w(ws, "vannoque");
        // The separator is set to a character no locale uses, so rereading it is sure to change
        // it.
        w.setDecimalSeparator("#");
        QEvent change(QEvent::LocaleChange);
        // A locale change event must replace the set separator with the system locale's decimal
        // point.
        QApplication::sendEvent(&w, &change);
        QCOMPARE(QString::fromStdString(w.decimalSeparator()), QLocale::system().decimalPoint());
    }
};

int main(int argc, char** argv) {
    // The offscreen platform is used unless one is already set, so the tests run without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A fixed font is set before any window exists, so widget sizes that depend on text are the
    // same on every machine.
    app.setFont(QFont("Arial", 8));
    TForm1Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tform1.moc"
