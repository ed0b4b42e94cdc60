// The sample record from import to both exports, through the window with its defaults.
#include "fake_form.h"

namespace vannoque::testing {
namespace {

using EndToEnd = FormTest;

TEST_F(EndToEnd, SampleRecordFromFileToChartsToFiles) {
    open->answers.push_back(QStringLiteral(VANNOQUE_EXAMPLES_DIR "/sample_record.txt"));
    ASSERT_EQ(run(import_record_command), "");
    ASSERT_EQ(ws.wave_count, 2001);

    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        selectMethod(method);
        ASSERT_EQ(run(time_history_command), "");
        EXPECT_EQ(text("Edit9"), "2.9400E+003");  // the record's peak, 0.3 g
        ASSERT_EQ(run(spectrum_command), "");
        EXPECT_EQ(ws.spec_count, 119);
        // The peak acceleration ratio lies between the ground's 0.3 and a few times that.
        const double peak = text("Edit13").toDouble();
        EXPECT_GT(peak, 0.3);
        EXPECT_LT(peak, 1.5);
    }

    // A time-history export after the sweep writes the sweep's last run (T = 6 s, unit mass).
    save->answers.push_back(path("th.csv"));
    ASSERT_EQ(run(export_time_history_command), "");
    save->answers.push_back(path("spec.csv"));
    ASSERT_EQ(run(export_spectrum_command), "");

    const QList<QByteArray> th = readFile(path("th.csv")).split('\n');
    ASSERT_EQ(th.size(), 1002);  // rows 0, 2, … 2000 and the empty rest
    EXPECT_EQ(th[0], "0.000,0.00000E+000\r");
    EXPECT_TRUE(th[1000].startsWith("40.000,"));
    EXPECT_EQ(th[1000].chopped(1).split(',')[1].toDouble(),
              std::stod(QString::number(ws.th_data[21][2000], 'E', 5).toStdString()));

    const QList<QByteArray> spec = readFile(path("spec.csv")).split('\n');
    ASSERT_EQ(spec.size(), 122);
    for (int i = 1; i <= 120; ++i) {
        const QList<QByteArray> f = spec[i].chopped(1).split(',');
        ASSERT_EQ(f.size(), 3);
        EXPECT_NEAR(f[0].toDouble(), 0.05 * i, 1e-9);
        EXPECT_NEAR(f[1].toDouble(), ws.spec_alpha[i],
                    5e-6 * ws.spec_alpha[i]);  // half a unit of the 6th digit
        EXPECT_NEAR(f[2].toDouble(), ws.spec_kdisp[i], 5e-6 * ws.spec_kdisp[i]);
    }
}

}  // namespace
}  // namespace vannoque::testing
