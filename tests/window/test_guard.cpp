// One command at a time, every page's alike: a record dropped on the window while a command
// computes, or a button clicked while the suite page computes, is refused with a message, and the
// command under way ends with what it started with.
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>
#include <chrono>

#include "suite_page.h"
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class Guard : public WindowTest {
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
    }
};

// A record dropped on the window while a sweep runs, before its progress dialog shows (the
// dialog, once shown, is modal and Qt itself turns drops away), is refused with a message: the
// sweep ends with the record it started with and commits its own result.
TEST_F(Guard, ADropDuringALongCommandIsRefused) {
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
TEST_F(Guard, WhileASuiteComputesNothingElseRuns) {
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
