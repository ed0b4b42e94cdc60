// The line of the record's measures in the window: marked, with what it was computed with, once
// the record or the time step changes, and wholly readable below the third chart at the start
// size and grown. Its numbers and when it is shown are the commands' tests' (tests/commands).
#include <QFontMetrics>
#include <QLabel>
#include <cmath>

#include "record_samples.h"
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class RecordMeasuresLine : public WindowTest {
  protected:
    // The sine record of record_samples.h, written as name.
    QString sineRecord(const QString& name, const char* separator = ".") {
        return writeFile(name, sine_record(separator));
    }
    static constexpr const char* kSineLine = kSineRecordLine;

    QString import(const QString& file) {
        open->answers.push_back(file);
        return click("Button2");
    }
    QString line() const { return form->measuresLine(); }
};

// A new import, or another time step, greys the line and names what it was computed with;
// fields the measures do not read leave it current; 计算时程 shows the new record's line.
TEST_F(RecordMeasuresLine, IsMarkedWhenTheRecordOrTheTimeStepChanges) {
    ASSERT_EQ(import(sineRecord("first.txt")), "");
    type("Edit3", "0.01");
    type("Edit5", "200");
    ASSERT_EQ(click("Button1"), "");
    const QString stale = QStringLiteral("Not current (first.txt, dt 0.01 s): ") + kSineLine;

    for (const char* field : {"Edit1", "Edit15", "Edit4", "Edit5", "Edit16", "Edit2"}) {
        SCOPED_TRACE(field);
        const QString was = text(field);
        type(field, "3");
        EXPECT_FALSE(form->measuresAreStale());
        EXPECT_EQ(line(), kSineLine);
        type(field, was);
    }
    selectMethod(1);
    EXPECT_FALSE(form->measuresAreStale());

    type("Edit3", "0.02");
    EXPECT_TRUE(form->measuresAreStale());
    EXPECT_EQ(line(), stale);
    type("Edit3", "0.010");  // the same value
    EXPECT_FALSE(form->measuresAreStale());
    EXPECT_EQ(line(), kSineLine);

    // The second record: the first's half-periods at twice the amplitude, one period long.
    QByteArray second;
    for (int i = 0; i <= 20; ++i)
        second += QByteArray::number(2 * 9800 * std::sin(2 * M_PI * i / 20), 'g', 17) + '\n';
    ASSERT_EQ(importBytes(second), "");
    EXPECT_TRUE(form->measuresAreStale());
    EXPECT_EQ(line(), stale);
    type("Edit5", "20");
    ASSERT_EQ(click("Button1"), "");
    EXPECT_FALSE(form->measuresAreStale());
    // PGA 2 g; PGV 2 · 618.75 = 1237.5 mm/s (2·98·cot(π/20) = 1237.495); Arias 4 · 15.394 / 10
    // (twice the amplitude, a tenth of the periods) = 6.158 m/s. Its D5–95 falls inside the
    // half-periods, where the Husid curve has no simple form: the core's tests check it.
    EXPECT_TRUE(line().startsWith("PGA 2.00 g   PGV 1237 mm/s   Arias 6.16 m/s   D5–95 "))
        << line().toStdString();
}

// The line stands below the third chart, inside the page and wholly readable, at the start
// size and in the grown window.
TEST_F(RecordMeasuresLine, FitsThePageAtTheStartSizeAndGrown) {
    ASSERT_EQ(import(sineRecord("a record with a rather long name.txt")), "");
    type("Edit3", "0.01");
    type("Edit5", "200");
    ASSERT_EQ(click("Button1"), "");
    type("Edit3", "0.02");  // the longer, marked line
    form->show();
    const auto* label = form->findChild<QLabel*>("MeasuresLine");
    const QWidget* page = form->findChild<QWidget*>("Panel3")->parentWidget();
    for (const QSize size : {QSize(831, 621), QSize(1270, 1000)}) {
        SCOPED_TRACE(size.width());
        form->resize(size);
        EXPECT_TRUE(label->isVisible());
        EXPECT_TRUE(page->rect().contains(label->geometry()));
        EXPECT_GT(label->y(), form->findChild<QWidget*>("Panel3")->geometry().bottom());
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
    }
}

}  // namespace
}  // namespace vannoque::testing
