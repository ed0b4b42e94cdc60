// Cancel part-way through a long command, clicked in the real progress dialog: the workspace is
// exactly what it was before the click, and no error box shows.
//
// The solvers and the sweep stop only where they look at the run's cancel flag, which they do
// once they take a RunControl; until then these tests are skipped with a message.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <chrono>

#include "solvers.h"
#include "spectrum.h"
#include "suite_page.h"
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

template <class Control>
constexpr bool kSweepTakesControl = requires(Workspace& ws, Control* control) {
    sweep_spectrum(ws, Method::Duhamel, 1.0, 1.0, 1, 1.0, 0.0, 1.0, 1, control);
};
template <class Control>
constexpr bool kSolversTakeControl = requires(Workspace& ws, double& peak, Control* control) {
    duhamel_calc(ws, 1.0, 1.0, 1.0, 0.0, 1.0, 1, peak, peak, control);
    classic_clac(ws, 1.0, 1.0, 1.0, 0.0, 1.0, 1, peak, peak, control);
};

class Cancel : public WindowTest {
  protected:
    // A record of n + 1 samples and an earlier time history and sweep in the workspace.
    void prepare(int n) {
        std::vector<double> record(n + 1);
        for (int i = 0; i <= n; ++i) record[i] = 1000 * std::sin(i * 0.05);
        setRecord(record);
        type("Edit5", "100");
        ASSERT_EQ(click("Button1"), "");
        type("Edit2", "1");
        type("Edit6", "2");
        type("Edit12", "1");
        ASSERT_EQ(click("Button4"), "");
        form->setProgressDelay(std::chrono::milliseconds(0));
    }

    // Clicks the command's button and Cancel in its progress dialog as soon as that shows.
    QString clickAndCancel(const char* button) {
        bool cancelled = false;
        QTimer watch;
        watch.setInterval(2);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* dialog = form->findChild<QProgressDialog*>("ProgressDialog1");
            if (!dialog || !dialog->isVisible()) return;
            watch.stop();
            dialog->findChild<QPushButton*>()->click();
            cancelled = true;
        });
        watch.start();
        const QString message = click(button);
        EXPECT_TRUE(cancelled) << "the command ended before its progress dialog showed";
        return message;
    }
};

TEST_F(Cancel, ASweepStoppedPartWayChangesNothing) {
    if constexpr (!kSweepTakesControl<RunControl>) {
        GTEST_SKIP() << "the sweep takes no RunControl yet, so it cannot be stopped";
    } else {
        for (int method : {0, 1}) {
            SCOPED_TRACE(method);
            prepare(20000);
            selectMethod(method);
            const Workspace before = ws;
            const QString chart = text("Edit13");
            type("Edit2", "0.0001");
            type("Edit6", "10");
            type("Edit12", "0.0001");  // 100000 periods of 20000 steps
            type("Edit5", "20000");
            EXPECT_EQ(clickAndCancel("Button4"), "");
            expect_same_workspace(ws, before);
            EXPECT_EQ(text("Edit13"), chart);
        }
    }
}

TEST_F(Cancel, ATimeHistoryStoppedPartWayChangesNothing) {
    if constexpr (!kSolversTakeControl<RunControl>) {
        GTEST_SKIP() << "the solvers take no RunControl yet, so they cannot be stopped";
    } else {
        prepare(500000);
        for (int method : {0, 1}) {
            SCOPED_TRACE(method);
            selectMethod(method);
            const Workspace before = ws;
            const QString peak = text("Edit7");
            type("Edit5", "500000");
            EXPECT_EQ(clickAndCancel("Button1"), "");
            expect_same_workspace(ws, before);
            EXPECT_EQ(text("Edit7"), peak);
        }
    }
}

// A long import stopped part-way, of a plain record and of a two-column one: the record and the
// fields an import would set stay as they were.
TEST_F(Cancel, AnImportStoppedPartWayChangesNothing) {
    prepare(100);
    for (const bool two_columns : {false, true}) {
        SCOPED_TRACE(two_columns ? "two columns" : "plain");
        QByteArray bytes;
        for (int i = 0; i < 3'000'000; ++i)
            bytes += two_columns ? QByteArray::number(i) + " 1.25\n" : QByteArray("1.25\n");
        open->answers.push_back(writeFile("long.txt", bytes));
        const Workspace before = ws;
        EXPECT_EQ(clickAndCancel("Button2"), "");
        expect_same_workspace(ws, before);
        EXPECT_EQ(text("Edit3"), "0.02");
        EXPECT_EQ(text("Edit5"), "100");
    }
}

// The window as it is when Cancel comes at "N of N": the computation has looked at the flag
// for the last time and is about to return when the click sets it.
class LateCancelWindow : public TForm1 {
  public:
    using TForm1::TForm1;
    void compute(const QString& unit, const std::function<void(RunControl&)>& work) override {
        TForm1::compute(unit, [&](RunControl& control) {
            work(control);
            control.cancel.store(true);
        });
    }
};

class LateCancel : public Cancel {
  protected:
    void SetUp() override {
        Cancel::SetUp();
        prepare(200000);  // an earlier time history and sweep, by the ordinary window
        form.reset();
        form = std::make_unique<LateCancelWindow>(ws, "vannoque", ".");
        form->setOpenDialog(std::make_unique<ScriptedDialog>(open));
        form->setErrorBox(std::make_unique<RecordingErrorBox>(errors));
        form->setWarningBox(std::make_unique<RecordingErrorBox>(warnings));
        form->setChoiceDialog(std::make_unique<ScriptedChoice>(choices));
    }
    QStringList readouts() const {
        QStringList shown;
        for (const char* field : {"Edit7", "Edit8", "Edit9", "Edit13", "Edit14", "Edit3", "Edit5"})
            shown << text(field);
        return shown;
    }
};

// Every command and method, each with a long record: a Cancel after the last look at the flag
// changes no record, no run, no spectrum and no read-out, and reports nothing.
TEST_F(LateCancel, ChangesNothingForEveryCommand) {
    struct Case {
        const char* name;
        int method;
        const char* button;
        QString fields[3];  // Edit5, Edit2 (T start), Edit12 (dT)
    } const cases[] = {
        {"time history, Duhamel", 0, "Button1", {"200000", "1", "1"}},
        {"time history, exact", 1, "Button1", {"200000", "1", "1"}},
        {"spectrum, Duhamel", 0, "Button4", {"20000", "0.1", "0.1"}},
        {"spectrum, exact", 1, "Button4", {"200000", "0.1", "0.1"}},
        {"import", 1, "Button2", {"100", "1", "1"}},
    };
    QByteArray long_record;
    for (int i = 0; i <= 300000; ++i) long_record += QByteArray::number(i % 97 - 48) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectMethod(c.method);
        type("Edit5", c.fields[0]);
        type("Edit2", c.fields[1]);
        type("Edit6", "2");
        type("Edit12", c.fields[2]);
        open->answers.push_back(writeFile("long.txt", long_record));
        const Workspace before = ws;
        const QStringList shown = readouts();
        EXPECT_EQ(click(c.button), "");
        expect_same_workspace(ws, before);
        EXPECT_EQ(readouts(), shown);
        open->answers.clear();
    }
}

// A record dropped on the window while a sweep runs, before its progress dialog shows (the
// dialog, once shown, is modal and Qt itself turns drops away), is refused with a message: the
// sweep ends with the record it started with and commits its own result.
TEST_F(Cancel, ADropDuringALongCommandIsRefused) {
    prepare(20000);
    form->setProgressDelay(std::chrono::milliseconds(60000));
    const QString dropped = writeFile("other.txt", "1\n2\n3\n");
    bool dropped_once = false;
    QTimer watch;
    watch.setInterval(2);
    // The first tick comes from the command's own event loop: no other runs meanwhile.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dropped_once) return;
        dropped_once = true;
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(dropped)});
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        QDropEvent event(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(form.get(), &event);
        EXPECT_FALSE(event.isAccepted());
    });
    watch.start();
    const std::vector<double> record = ws.wave_data;
    type("Edit5", "20000");
    type("Edit2", "0.01");
    type("Edit6", "10");
    type("Edit12", "0.01");  // 1000 periods of 20000 steps
    const auto before = errors->texts.size();
    form->findChild<QPushButton*>("Button4")->click();
    QApplication::processEvents();
    ASSERT_TRUE(dropped_once);
    ASSERT_EQ(errors->texts.size(), before + 1);
    EXPECT_EQ(errors->texts.last(),
              "Another command is still running; wait for it to finish or cancel it, then try "
              "again.");
    EXPECT_EQ(ws.wave_data, record);
    EXPECT_EQ(ws.spec_count, 999);
}

// The suite page's commands go through the window's runner too: while Compute suite runs, a
// record dropped on the page or on the window, or a button of the first pages, is refused with
// the same message, and the suite ends with the records it started with.
TEST_F(Cancel, WhileASuiteComputesNothingElseRuns) {
    auto* suite = form->findChild<SuitePage*>("SuitePage");
    ASSERT_NE(suite, nullptr);
    QByteArray text;
    for (int i = 0; i <= 20000; ++i)
        text += QByteArray::number(i * 0.01) + ' ' + QByteArray::number(0.1 * std::sin(i * 0.05)) + '\n';
    const QString record = writeFile("long.txt", text);
    suite->addPaths({record});
    ASSERT_EQ(suite->table()->rowCount(), 1);
    suite->findChild<QLineEdit*>("Grid")->setText("log:0.02:4:1000");  // 1000 periods of 20000 steps
    form->setProgressDelay(std::chrono::milliseconds(60000));
    const QString other = writeFile("other.txt", "0 1\n0.01 2\n0.02 3\n");
    const std::vector<double> before = ws.wave_data;

    bool tried = false;
    QTimer watch;
    watch.setInterval(2);
    // The first tick comes from the command's own event loop: no other runs meanwhile.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (tried) return;
        tried = true;
        for (QWidget* target : {static_cast<QWidget*>(suite), static_cast<QWidget*>(form.get())}) {
            QMimeData mime;
            mime.setUrls({QUrl::fromLocalFile(other)});
            QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(target, &enter);
            QDropEvent event(QPointF(400, 300), Qt::CopyAction, &mime, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(target, &event);
            EXPECT_FALSE(event.isAccepted());
        }
        open->answers.push_back(other);
        form->findChild<QPushButton*>("Button2")->click();
    });
    watch.start();
    const auto errorsBefore = errors->texts.size();
    suite->findChild<QPushButton*>("ComputeSuite")->click();
    QApplication::processEvents();
    ASSERT_TRUE(tried);
    ASSERT_EQ(errors->texts.size(), errorsBefore + 3);
    for (auto i = errorsBefore; i < errors->texts.size(); ++i)
        EXPECT_EQ(errors->texts[i],
                  "Another command is still running; wait for it to finish or cancel it, then "
                  "try again.");
    EXPECT_EQ(open->shown, 0);  // the import did not start
    EXPECT_EQ(ws.wave_data, before);
    ASSERT_TRUE(suite->model().computed());
    EXPECT_EQ(suite->table()->rowCount(), 1);
    EXPECT_FALSE(suite->resultIsStale());
}

}  // namespace
}  // namespace vannoque::testing
