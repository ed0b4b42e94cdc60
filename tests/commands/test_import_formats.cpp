// The window's import of every format: the unit question for a file that states none (asked,
// remembered, cancelled), the channel question for a file of several, the record line naming
// format, station, component and unit, and the warning on an implausible PGA. Samples are worked
// by hand with the window's g, 9800 mm/s².
#include <QLabel>
#include <QSettings>
#include <cstdio>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

class ImportFormats : public WindowTest {
  protected:
    QString importAs(const QString& name, const QByteArray& bytes) {
        open->answers.push_back(writeFile(name, bytes));
        return click("Button2");
    }
    std::vector<double> record() const {
        return {ws.wave_data.begin(), ws.wave_data.begin() + ws.wave_count};
    }
};

// A CSMIP/DMG V2 channel of three samples in cm/s², as the network writes it.
QByteArray dmg_channel(int n, const char* orientation, int code, const char* values) {
    QByteArray text;
    char line[160];
    std::snprintf(line, sizeof line,
                  "Corrected accelerogram   58667-L2866-14236.52       Chan %2d:  %-10s from\n", n,
                  orientation);
    text += line;
    text +=
        "Uncorrected Accelerogram Data             Processed: 08/24/14, CGS  667bv052\n"
        "Rcrd of Sun Aug 24, 2014 03:20:33.0 PDT               (Avol1 v0.8, 5/14 CSMIP)\n"
        "CSMIP Preliminary Processing            (Origin:  To be determined)\n"
        "58667-L2866-14236.52                 Start time:  8/24/14, 10:20:33.0 UTC (GPS)\n"
        "Station No. 58667   37.973N, 122.038W    Etna    s/n 2866  (2 Chns of  3 at Sta)\n"
        "Concord - Clayton & Ellis                 CGS   Data: Acceleration\n";
    std::snprintf(line, sizeof line, "Chan %2d:  %s\n", n, orientation);
    text += line;
    for (int k = 9; k <= 17; ++k) text += "text line of the header\n";
    text += "Peak acceleration =    2.5    cm/sec/sec  at   32.570   sec.\n";
    for (int k = 19; k <= 25; ++k) text += "text line of the header\n";
    for (int row = 0; row < 7; ++row) {
        for (int k = 0; k < 16 && row * 16 + k < 100; ++k) {
            const int index = row * 16 + k;
            std::snprintf(line, sizeof line, "%5d", index == 23 ? 2014 : index == 26 ? code : 0);
            text += line;
        }
        text += '\n';
    }
    for (int row = 0; row < 13; ++row) {
        for (int k = 0; k < 8 && row * 8 + k < 100; ++k) text += "    0.0000";
        text += '\n';
    }
    text += "  3 points of accel data equally spaced at  .010 sec, in cm/sec2. (8f10.6)\n";
    text += values;
    text += "  3 points of veloc data equally spaced at  .010 sec, in cm/sec.  (8f10.7)\n";
    text += " 0.2500000 0.2500000 0.2500000\n";
    text += "  3 points of displ data equally spaced at  .010 sec, in cm.      (8f10.7)\n";
    text += "-0.5000000-0.5000000-0.5000000\n";
    std::snprintf(line, sizeof line, "/&  ----------  End of data for channel %2d  ----------\n",
                  n);
    return text + line;
}

TEST_F(ImportFormats, AFileWithoutItsUnitIsAskedForItAndTheChoiceIsKept) {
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

// A file that looks like a format but breaks it is refused at its line, and nothing changes; a
// binary file of no format is no record. Neither asks a question.
TEST_F(ImportFormats, ABrokenFileChangesNothing) {
    ASSERT_EQ(importAs("good.txt", "1\n2\n"), "");
    const QString broken = writeFile("broken.ASC",
                                     "EVENT_NAME: GREECE\nSAMPLING_INTERVAL_S: 0.01\n"
                                     "UNITS: cm/s^2\nNDATA: 3\n1.0\n2.0\n");
    open->answers.push_back(broken);
    EXPECT_EQ(click("Button2"), broken + ":4: NDATA is 3 but 2 values follow.");
    const QString picture =
        writeFile("picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    open->answers.push_back(picture);
    EXPECT_EQ(click("Button2"), picture + ": not a record file (binary content)");
    EXPECT_EQ(choices->questions.size(), 1);  // good.txt's unit only
    EXPECT_EQ(record(), (std::vector<double>{1, 2}));
    EXPECT_EQ(form->windowTitle(), "good.txt — Vannoque(byQuorvane)");
    EXPECT_EQ(text("Edit3"), "0.02");
}

TEST_F(ImportFormats, AnImplausiblePgaIsWarnedOfAndTheImportStands) {
    // 0.004 mm/s² is 4.08e-7 g; as g the values give 0.004 g.
    ASSERT_EQ(importBytes("0.004\n-0.001\n"), "");
    ASSERT_EQ(warnings->texts.size(), 1);
    EXPECT_EQ(warnings->captions[0], "vannoque");
    EXPECT_EQ(warnings->texts[0],
              "record.txt: PGA 4.08e-07 g is implausibly small for a record in mm/s2 (given); if "
              "the file holds g, import it again and choose g");
    EXPECT_EQ(ws.wave_count, 2);
    EXPECT_EQ(form->windowTitle(), "record.txt — Vannoque(byQuorvane)");
    // Read as g, the same file is plausible: no warning. 11 g is not.
    choices->answers.push_back(0);
    ASSERT_EQ(importBytes("0.004\n-0.001\n"), "");
    EXPECT_EQ(warnings->texts.size(), 1);
    choices->answers.push_back(0);
    ASSERT_EQ(importBytes("11\n"), "");
    ASSERT_EQ(warnings->texts.size(), 2);
    EXPECT_EQ(warnings->texts[1],
              "record.txt: PGA 11 g is implausibly large for a record in g (given); if the file "
              "holds cm/s2, import it again and choose cm/s2");
}

TEST_F(ImportFormats, AFileOfSeveralChannelsAsksWhichTheFirstHorizontalOffered) {
    const QByteArray file = dmg_channel(1, "Up", 500, "  1.000000 -2.500000  0.500000\n") +
                            dmg_channel(2, "90 Deg", 90, "  0.250000  1.000000 -0.750000\n");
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
