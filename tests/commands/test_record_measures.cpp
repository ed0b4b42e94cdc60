// The line of the record's measures on the time-history page: its numbers, the record and units
// it is computed with, what an undefined measure shows, its mark once the record or the time
// step changes, a Cancel that leaves it, and its place on the page at the start size and grown.
// The formulas themselves are the core's tests' (tests/core); these test the wiring.
#include <QFontMetrics>
#include <QLabel>
#include <cmath>

#include "record_measures.h"
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

TEST(ThreeDigits, RoundsToThreeSignificantDigits) {
    struct Case {
        double value;
        const char* want;
    } const cases[] = {
        {0, "0"},
        {0.34849, "0.348"},
        {0.34851, "0.349"},
        {0.99949, "0.999"},
        {0.99951, "1.00"},  // the carry adds a digit: one decimal fewer
        {9.9949, "9.99"},
        {9.9951, "10.0"},
        {99.949, "99.9"},
        {99.951, "100"},
        {333.6, "334"},
        {999.51, "1000"},
        {1234.4, "1234"},
        {999499.0, "999499"},
        {999501.0, "1.00e6"},  // fixed up to 1e6 only, once rounded
        {0.000123449, "0.000123"},
        {0.0000999951, "0.000100"},
        {0.0000999499, "9.99e-5"},
        {0.0000123449, "1.23e-5"},
        {-0.34851, "-0.349"},
        {HUGE_VAL, "—"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(three_digits(c.value, "."), QString::fromUtf8(c.want));
    }
    EXPECT_EQ(three_digits(0.34851, ","), "0,349");
    EXPECT_EQ(three_digits(0.0000123449, ","), "1,23e-5");
}

// A measure left undefined reads "—" and the line says why.
TEST(MeasuresLine, NamesWhatIsUndefined) {
    EXPECT_EQ(measures_line(record_measures(std::vector<double>{5}, 0.01, kGravity), "."),
              "PGA —   PGV —   Arias —   D5–95 — (fewer than 2 samples)");
    EXPECT_EQ(measures_line(record_measures(std::vector<double>(50, 0.0), 0.01, kGravity), "."),
              "PGA 0 g   PGV 0 mm/s   Arias 0 m/s   D5–95 — (the record is zero throughout)");
}

class RecordMeasuresLine : public WindowTest {
  protected:
    // Ten periods of a = 9800·sin(2π·i/20) mm/s², 201 samples (both ends 0). With dt = 0.01 s,
    // worked by hand from the trapezoidal integrals:
    //   PGA   = 9800 / 9800 = 1 g (0.99932 g at standard gravity, which would read "0.999 g")
    //   PGV   = A·dt·Σ_{j=1..9} sin(jπ/10) = A·dt·cot(π/20) = 98 · 6.31375 = 618.75 mm/s
    //   ∫a²dt = dt·A²·Σ sin² = dt·A²·(10 per period · 10 periods) = 9.604e7 mm²/s³
    //   Arias = π/(2·9800) · 9.604e7 / 1000 = 4.9·π = 15.394 m/s
    //   D5–95: each half-period holds 5 % of ∫a², so H reaches 5 % at 0.1 s and 95 % at 1.9 s
    QString sineRecord(const QString& name, const char* separator = ".") {
        QByteArray text;
        for (int i = 0; i <= 200; ++i)
            text += QByteArray::number(9800 * std::sin(2 * M_PI * i / 20), 'g', 17)
                        .replace(".", separator) +
                    '\n';
        return writeFile(name, text);
    }
    static constexpr const char* kSineLine =
        "PGA 1.00 g   PGV 619 mm/s   Arias 15.4 m/s   D5–95 1.80 s";

    QString import(const QString& file) {
        open->answers.push_back(file);
        return click("Button2");
    }
    QString line() const { return form->measuresLine(); }
};

// The whole record as imported, at the time step in 地震波时间间隔, with the window's g: the step
// count, gf, the oscillator and the method change nothing; the separator is the window's.
TEST_F(RecordMeasuresLine, ShowsTheImportedRecordsMeasuresAfterTheTimeHistory) {
    EXPECT_EQ(line(), "");
    ASSERT_EQ(import(sineRecord("sine.txt")), "");
    EXPECT_EQ(line(), "");  // nothing until 计算时程
    type("Edit3", "0.01");
    type("Edit5", "100");  // half the record
    type("Edit16", "2");
    type("Edit1", "1000");
    selectMethod(1);
    ASSERT_EQ(click("Button1"), "");
    EXPECT_EQ(line(), kSineLine);
    EXPECT_FALSE(form->measuresAreStale());

    makeWindow(",");
    ASSERT_EQ(import(sineRecord("sine-comma.txt", ",")), "");
    type("Edit3", "0,01");
    type("Edit5", "200");
    ASSERT_EQ(click("Button1"), "");
    EXPECT_EQ(line(), "PGA 1,00 g   PGV 619 mm/s   Arias 15,4 m/s   D5–95 1,80 s");
}

// A record that leaves a measure undefined computes its time history all the same. One sample:
// the run over steps 0 and 1 reads the element past the record, as it always has.
TEST_F(RecordMeasuresLine, AnUndefinedMeasureDoesNotFailTheTimeHistory) {
    ASSERT_EQ(importBytes("250\n"), "");
    type("Edit5", "1");
    selectMethod(1);
    EXPECT_EQ(click("Button1"), "");
    EXPECT_EQ(line(), "PGA —   PGV —   Arias —   D5–95 — (fewer than 2 samples)");
    // A record zero throughout is run and shown; only its charts, flat, cannot be drawn (the
    // renderer's refusal of a series of equal values), as before the line existed.
    ASSERT_EQ(importBytes(QByteArray("0\n").repeated(300)), "");
    type("Edit5", "299");
    EXPECT_EQ(click("Button1"), "Floating point division by zero.");
    EXPECT_EQ(line(),
              "PGA 0 g   PGV 0 mm/s   Arias 0 m/s   D5–95 — (the record is zero throughout)");
}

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

// The window as it is when Cancel comes after the computation's last look at the flag, once
// it is told to be.
class CancelAtTheEnd : public TForm1 {
  public:
    using TForm1::TForm1;
    bool cancelNext = false;
    void compute(const QString& unit, const std::function<void(RunControl&)>& work) override {
        TForm1::compute(unit, [&](RunControl& control) {
            work(control);
            if (cancelNext) control.cancel.store(true);
        });
    }
};

TEST_F(RecordMeasuresLine, ACancelledTimeHistoryLeavesTheLine) {
    form = std::make_unique<CancelAtTheEnd>(ws, "vannoque", ".");
    form->setOpenDialog(std::make_unique<ScriptedDialog>(open));
    form->setErrorBox(std::make_unique<RecordingErrorBox>(errors));
    form->setWarningBox(std::make_unique<RecordingErrorBox>(warnings));
    form->setChoiceDialog(std::make_unique<ScriptedChoice>(choices));
    ASSERT_EQ(import(sineRecord("first.txt")), "");
    type("Edit3", "0.01");
    type("Edit5", "200");
    ASSERT_EQ(click("Button1"), "");
    ASSERT_EQ(importBytes("1\n2\n3\n"), "");
    const QString marked = line();
    ASSERT_TRUE(form->measuresAreStale());

    static_cast<CancelAtTheEnd&>(*form).cancelNext = true;
    type("Edit5", "2");
    EXPECT_EQ(click("Button1"), "");
    EXPECT_EQ(line(), marked);
    EXPECT_TRUE(form->measuresAreStale());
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
