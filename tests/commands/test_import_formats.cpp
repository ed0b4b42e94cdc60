// The import of every format on a plain Form: a file that states no unit is asked for one (and a
// cancel changes nothing), a file of several channels for the channel, the record is described
// for the record line, and an implausible PGA is warned of while the import stands. Samples are
// worked by hand with the window's g, 9800 mm/s². The questions' wording, the unit remembered
// and the record line itself are the window's (tests/window/test_import_questions.cpp).
#include "fake_form.h"
#include "record_samples.h"

namespace vannoque::testing {
namespace {

class ImportFormats : public FormTest {
  protected:
    QString importAs(const QString& name, const QByteArray& bytes) {
        open->answers.push_back(writeFile(name, bytes));
        return run(import_record_command);
    }
    std::vector<double> record() const {
        return {ws.wave_data.begin(), ws.wave_data.begin() + ws.wave_count};
    }
};

TEST_F(ImportFormats, AFileWithoutItsUnitIsAskedForIt) {
    // Offered mm/s² when nothing is chosen: the values as they stand.
    ASSERT_EQ(importBytes("1.5\n-0.25\n"), "");
    EXPECT_EQ(form->unitsAsked, QStringList{path("record.txt")});
    EXPECT_EQ(record(), (std::vector<double>{1.5, -0.25}));
    ASSERT_TRUE(form->described);
    EXPECT_EQ((*form->described)[0], "record.txt");
    EXPECT_EQ((*form->described)[1], "plain, mm/s2 (given)");

    // g: 1.5 g is 14700 mm/s²; a two-column file is asked too and gives the field its dt.
    form->unitAnswers.push_back(Units::G);
    ASSERT_EQ(importBytes("1.5\n-0.25\n"), "");
    EXPECT_EQ(record(), (std::vector<double>{14700, -2450}));
    EXPECT_EQ((*form->described)[1], "plain, g (given)");
    form->unitAnswers.push_back(Units::CentimetresPerS2);
    ASSERT_EQ(importAs("pair.csv", "0,0.5\n0.01,-0.125\n"), "");
    EXPECT_EQ(form->unitsAsked.size(), 3);
    EXPECT_EQ(record(), (std::vector<double>{5, -1.25}));
    EXPECT_EQ(text("Edit3"), "0.01");
    EXPECT_EQ(text("Edit5"), "1");

    // Cancelled: nothing changes, nothing is reported.
    const Workspace before = ws;
    form->unitAnswers.push_back(std::nullopt);
    form->described.reset();
    EXPECT_EQ(importAs("third.txt", "7\n"), "");
    EXPECT_EQ(form->unitsAsked.size(), 4);
    expect_same_workspace(ws, before);
    EXPECT_EQ(form->imported, QStringList({path("record.txt"), path("record.txt"),
                                           path("pair.csv")}));
    EXPECT_FALSE(form->described);

    // A file that states its unit is not asked: an AT2 file in g.
    ASSERT_EQ(importAs("q.AT2",
                       "PEER NGA STRONG MOTION DATABASE RECORD\n"
                       "SYNTHETIC, 1/1/2000, TEST STATION, 90\n"
                       "ACCELERATION TIME SERIES IN UNITS OF G\n"
                       "NPTS=      2, DT=   .0100 SEC\n"
                       "  0.5000000E+00 -0.2500000E+00\n"),
              "");
    EXPECT_EQ(form->unitsAsked.size(), 4);
    EXPECT_EQ(record(), (std::vector<double>{4900, -2450}));
    EXPECT_EQ((*form->described)[1], "at2, G");
    EXPECT_TRUE(form->warnings.isEmpty());
}

// A file that looks like a format but breaks it is refused at its line, and nothing changes; a
// binary file of no format is no record. Neither asks a question.
TEST_F(ImportFormats, ABrokenFileChangesNothing) {
    ASSERT_EQ(importAs("good.txt", "1\n2\n"), "");
    const QString broken = writeFile("broken.ASC",
                                     "EVENT_NAME: GREECE\nSAMPLING_INTERVAL_S: 0.01\n"
                                     "UNITS: cm/s^2\nNDATA: 3\n1.0\n2.0\n");
    open->answers.push_back(broken);
    EXPECT_EQ(run(import_record_command), broken + ":4: NDATA is 3 but 2 values follow.");
    const QString picture =
        writeFile("picture.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    open->answers.push_back(picture);
    EXPECT_EQ(run(import_record_command), picture + ": not a record file (binary content)");
    EXPECT_EQ(form->unitsAsked.size(), 1);  // good.txt's unit only
    EXPECT_TRUE(form->channelsAsked.empty());
    EXPECT_EQ(record(), (std::vector<double>{1, 2}));
    EXPECT_EQ(form->imported, QStringList{path("good.txt")});
    EXPECT_EQ((*form->described)[0], "good.txt");
    EXPECT_EQ(text("Edit3"), "0.02");
}

TEST_F(ImportFormats, AnImplausiblePgaIsWarnedOfAndTheImportStands) {
    // 0.004 mm/s² is 4.08e-7 g; as g the values give 0.004 g.
    ASSERT_EQ(importBytes("0.004\n-0.001\n"), "");
    EXPECT_EQ(form->warnings,
              QStringList{"record.txt: PGA 4.08e-07 g is implausibly small for a record in mm/s2 "
                          "(given); if the file holds g, import it again and choose g"});
    EXPECT_EQ(ws.wave_count, 2);
    EXPECT_EQ(form->imported.size(), 1);
    // Read as g, the same file is plausible: no warning. 11 g is not.
    form->unitAnswers.push_back(Units::G);
    ASSERT_EQ(importBytes("0.004\n-0.001\n"), "");
    EXPECT_EQ(form->warnings.size(), 1);
    form->unitAnswers.push_back(Units::G);
    ASSERT_EQ(importBytes("11\n"), "");
    ASSERT_EQ(form->warnings.size(), 2);
    EXPECT_EQ(form->warnings[1],
              "record.txt: PGA 11 g is implausibly large for a record in g (given); if the file "
              "holds cm/s2, import it again and choose cm/s2");
}

TEST_F(ImportFormats, AFileOfSeveralChannelsAsksWhichTheFirstHorizontalOffered) {
    const QByteArray file = dmg_channel(1, "Up", 500, "2.5", {1, -2.5, 0.5}) +
                            dmg_channel(2, "90 Deg", 90, "2.5", {0.25, 1, -0.75});
    ASSERT_EQ(importAs("CE1.V2", file), "");
    ASSERT_EQ(form->channelsAsked.size(), 1);
    EXPECT_EQ(form->channelsAsked[0],
              (QStringList{"CE1.V2#1: Up (vertical)", "CE1.V2#2: 90 Deg (azimuth 90°)"}));
    EXPECT_EQ(form->channelsOffered[0], 1);
    EXPECT_TRUE(form->unitsAsked.isEmpty());
    EXPECT_EQ(record(), (std::vector<double>{2.5, 10, -7.5}));  // cm/s² × 10
    EXPECT_EQ(text("Edit3"), "0.01");
    EXPECT_EQ(text("Edit5"), "2");
    EXPECT_EQ(ws.record_name, "CE1.V2#2");
    ASSERT_TRUE(form->described);
    EXPECT_EQ(*form->described,
              (std::array<QString, 3>{"CE1.V2#2", "dmg, 58667 90 Deg, cm/sec2",
                                      "CSMIP/DMG V2, 58667 90 Deg, cm/sec2"}));

    // The vertical one, chosen; then a cancel, which changes nothing.
    form->channelAnswers.push_back(0);
    ASSERT_EQ(importAs("CE1.V2", file), "");
    EXPECT_EQ(record(), (std::vector<double>{10, -25, 5}));
    EXPECT_EQ((*form->described)[0], "CE1.V2#1");
    const Workspace before = ws;
    form->channelAnswers.push_back(std::nullopt);
    EXPECT_EQ(importAs("CE1.V2", file), "");
    expect_same_workspace(ws, before);
    EXPECT_EQ(ws.record_name, "CE1.V2#1");
    EXPECT_EQ(form->imported.size(), 2);
}

}  // namespace
}  // namespace vannoque::testing
