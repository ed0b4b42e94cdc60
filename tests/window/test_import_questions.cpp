// The window's side of an import: the unit question for a file that states none (its wording,
// the unit offered and remembered across windows), the channel question for a file of several,
// the record line naming format, station, component and unit, and the warning box. What the
// import does with the answers is the command's (tests/commands/test_import_formats.cpp).
// Samples are worked by hand with the window's g, 9800 mm/s².
#include <QLabel>
#include <QSettings>

#include "record_samples.h"
#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class ImportQuestions : public WindowTest {
  protected:
    QString importAs(const QString& name, const QByteArray& bytes) {
        open->answers.push_back(writeFile(name, bytes));
        return click("Button2");
    }
    std::vector<double> record() const {
        return {ws.wave_data.begin(), ws.wave_data.begin() + ws.wave_count};
    }
};

TEST_F(ImportQuestions, AFileWithoutItsUnitIsAskedForItAndTheChoiceIsKept) {
    // The first question offers mm/s², the unit of the window's own record file.
    ASSERT_EQ(importBytes("1.5\n-0.25\n"), "");
    ASSERT_EQ(choices->questions.size(), 1);
    EXPECT_EQ(choices->questions[0],
              "record.txt does not say in which unit its accelerations are. Read them in:");
    EXPECT_EQ(choices->choices[0], (QStringList{"g", "m/s²", "cm/s² (gal)", "mm/s²"}));
    EXPECT_EQ(choices->offered[0], 3);
    EXPECT_EQ(record(), (std::vector<double>{1.5, -0.25}));
    EXPECT_EQ(form->recordLine(), "record.txt — plain, mm/s2 (given) — dt 0.02 s, 2 samples");

    // g, chosen: 1.5 g is 14700 mm/s² with the window's g; the next question offers g.
    choices->answers.push_back(0);
    ASSERT_EQ(importBytes("1.5\n-0.25\n"), "");
    EXPECT_EQ(record(), (std::vector<double>{14700, -2450}));
    EXPECT_EQ(form->recordLine(), "record.txt — plain, g (given) — dt 0.02 s, 2 samples");
    EXPECT_EQ(QSettings().value(TForm1::kRecordUnitsKey).toString(), "g");
    // A two-column file is asked too, and offered g, kept across windows.
    makeWindow(".");
    ASSERT_EQ(importAs("pair.csv", "0,0.5\n0.01,-0.125\n"), "");
    EXPECT_EQ(choices->offered.back(), 0);
    EXPECT_EQ(record(), (std::vector<double>{4900, -1225}));
    EXPECT_EQ(text("Edit3"), "0.01");

    // Cancelled: nothing changes, no message.
    const auto asked = choices->questions.size();
    choices->answers.push_back(std::nullopt);
    EXPECT_EQ(importAs("third.txt", "7\n"), "");
    EXPECT_EQ(choices->questions.size(), asked + 1);
    EXPECT_EQ(record(), (std::vector<double>{4900, -1225}));
    EXPECT_EQ(form->windowTitle(), "pair.csv — Vannoque(byQuorvane)");

    // A file that states its unit is not asked: an AT2 file in g.
    ASSERT_EQ(importAs("q.AT2",
                       "PEER NGA STRONG MOTION DATABASE RECORD\n"
                       "SYNTHETIC, 1/1/2000, TEST STATION, 90\n"
                       "ACCELERATION TIME SERIES IN UNITS OF G\n"
                       "NPTS=      2, DT=   .0100 SEC\n"
                       "  0.5000000E+00 -0.2500000E+00\n"),
              "");
    EXPECT_EQ(choices->questions.size(), asked + 1);
    EXPECT_EQ(record(), (std::vector<double>{4900, -2450}));
    EXPECT_EQ(form->recordLine(), "q.AT2 — at2, G — dt 0.01 s, 2 samples");
}

TEST_F(ImportQuestions, AWarningGoesToTheWarningBox) {
    // 0.004 mm/s² is 4.08e-7 g.
    ASSERT_EQ(importBytes("0.004\n-0.001\n"), "");
    ASSERT_EQ(warnings->texts.size(), 1);
    EXPECT_EQ(warnings->captions[0], "vannoque");
    EXPECT_EQ(warnings->texts[0],
              "record.txt: PGA 4.08e-07 g is implausibly small for a record in mm/s2 (given); if "
              "the file holds g, import it again and choose g");
    EXPECT_EQ(form->windowTitle(), "record.txt — Vannoque(byQuorvane)");
}

TEST_F(ImportQuestions, AFileOfSeveralChannelsAsksWhichTheFirstHorizontalOffered) {
    const QByteArray file = dmg_channel(1, "Up", 500, "2.5", {1, -2.5, 0.5}) +
                            dmg_channel(2, "90 Deg", 90, "2.5", {0.25, 1, -0.75});
    ASSERT_EQ(importAs("CE1.V2", file), "");
    ASSERT_EQ(choices->questions.size(), 1);
    EXPECT_EQ(choices->questions[0], "CE1.V2 holds 2 acceleration channels. Import:");
    EXPECT_EQ(choices->choices[0],
              (QStringList{"CE1.V2#1: Up (vertical)", "CE1.V2#2: 90 Deg (azimuth 90°)"}));
    EXPECT_EQ(choices->offered[0], 1);
    EXPECT_EQ(record(), (std::vector<double>{2.5, 10, -7.5}));  // cm/s² × 10
    EXPECT_EQ(text("Edit3"), "0.01");
    EXPECT_EQ(text("Edit5"), "2");
    EXPECT_EQ(form->windowTitle(), "CE1.V2 — Vannoque(byQuorvane)");
    EXPECT_EQ(form->recordLine(), "CE1.V2#2 — dmg, 58667 90 Deg, cm/sec2 — dt 0.01 s, 3 samples");
    const QString tip = form->findChild<QLabel*>("RecordLine")->toolTip();
    EXPECT_EQ(tip, path("CE1.V2") + "\nCSMIP/DMG V2, 58667 90 Deg, cm/sec2");

    // The vertical one, chosen; then a cancel, which changes nothing.
    choices->answers.push_back(0);
    ASSERT_EQ(importAs("CE1.V2", file), "");
    EXPECT_EQ(record(), (std::vector<double>{10, -25, 5}));
    choices->answers.push_back(std::nullopt);
    ASSERT_EQ(importAs("CE1.V2", file), "");
    EXPECT_EQ(record(), (std::vector<double>{10, -25, 5}));
    EXPECT_TRUE(form->recordLine().startsWith("CE1.V2#1 — dmg, 58667 Up, cm/sec2"));
}

}  // namespace
}  // namespace vannoque::testing
