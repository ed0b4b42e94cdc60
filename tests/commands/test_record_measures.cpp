// The line of the record's measures on the time-history page: its numbers, the record and units
// it is computed with, what an undefined measure shows, and a Cancel that leaves it. The formulas
// themselves are the core's tests' (tests/core); these test the wiring. How the window marks a
// line that is no longer current, and where it stands, are the window's tests' (tests/window).
#include <cmath>

#include "record_measures.h"
#include "fake_form.h"
#include "record_samples.h"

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

class RecordMeasuresLine : public FormTest {
  protected:
    // The sine record of record_samples.h, written as name.
    QString sineRecord(const QString& name, const char* separator = ".") {
        return writeFile(name, sine_record(separator));
    }
    static constexpr const char* kSineLine = kSineRecordLine;

    QString import(const QString& file) {
        open->answers.push_back(file);
        return run(import_record_command);
    }
    QString line() const { return form->measures.value_or(QString()); }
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
    ASSERT_EQ(run(time_history_command), "");
    EXPECT_EQ(line(), kSineLine);

    makeForm(",");
    ASSERT_EQ(import(sineRecord("sine-comma.txt", ",")), "");
    type("Edit3", "0,01");
    type("Edit5", "200");
    ASSERT_EQ(run(time_history_command), "");
    EXPECT_EQ(line(), "PGA 1,00 g   PGV 619 mm/s   Arias 15,4 m/s   D5–95 1,80 s");
}

// A record that leaves a measure undefined computes its time history all the same. One sample:
// the run over steps 0 and 1 reads the element past the record, as it always has.
TEST_F(RecordMeasuresLine, AnUndefinedMeasureDoesNotFailTheTimeHistory) {
    ASSERT_EQ(importBytes("250\n"), "");
    type("Edit5", "1");
    selectMethod(1);
    EXPECT_EQ(run(time_history_command), "");
    EXPECT_EQ(line(), "PGA —   PGV —   Arias —   D5–95 — (fewer than 2 samples)");
    // A record zero throughout is run and shown; only its charts, flat, cannot be drawn (the
    // renderer's refusal of a series of equal values), as before the line existed.
    ASSERT_EQ(importBytes(QByteArray("0\n").repeated(300)), "");
    type("Edit5", "299");
    EXPECT_EQ(run(time_history_command), "Floating point division by zero.");
    EXPECT_EQ(line(),
              "PGA 0 g   PGV 0 mm/s   Arias 0 m/s   D5–95 — (the record is zero throughout)");
}

// A time history cancelled after its last look at the flag shows no line: the one shown before
// stays.
TEST_F(RecordMeasuresLine, ACancelledTimeHistoryLeavesTheLine) {
    ASSERT_EQ(import(sineRecord("first.txt")), "");
    type("Edit3", "0.01");
    type("Edit5", "200");
    ASSERT_EQ(run(time_history_command), "");
    ASSERT_EQ(importBytes("1\n2\n3\n"), "");
    ASSERT_EQ(line(), kSineLine);

    form->cancel = FakeForm::Cancel::AtTheEnd;
    type("Edit5", "2");
    EXPECT_EQ(run(time_history_command), "");
    EXPECT_EQ(line(), kSineLine);
}

}  // namespace
}  // namespace vannoque::testing
