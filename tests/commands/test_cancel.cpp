// Cancel part-way through a long command, clicked in the real progress dialog: the workspace is
// exactly what it was before the click, and no error box shows.
//
// The solvers and the sweep stop only where they look at the run's cancel flag, which they do
// once they take a RunControl; until then these tests are skipped with a message.
#include <QProgressDialog>
#include <QTimer>
#include <chrono>

#include "solvers.h"
#include "spectrum.h"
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

}  // namespace
}  // namespace vannoque::testing
