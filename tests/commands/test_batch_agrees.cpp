// The window's spectrum command and vannoque-spectra on the same record and fields: SA (the
// exact method's peak absolute acceleration, the Simpson method's pseudo-acceleration) and SD
// agree to seven digits. The program runs as built, with the window's g of 9800 mm/s² (its own
// default is standard gravity), and its CSV is read back.
#include <QProcess>

#include "fake_form.h"

namespace vannoque::testing {
namespace {

class BatchAgrees : public FormTest {};

TEST_F(BatchAgrees, WithTheWindowsSpectrumForBothMethods) {
    const QString record = VANNOQUE_EXAMPLES_DIR "/sample_record.txt";  // 2001 samples, dt 0.02
    open->answers.push_back(record);
    ASSERT_EQ(run(import_record_command), "");
    for (int method : {0, 1}) {
        SCOPED_TRACE(method);
        selectMethod(method);  // the defaults: 0.05 … 6.00 by 0.05, ξ = 0.05, 2000 steps
        ASSERT_EQ(run(spectrum_command), "");

        QProcess p;
        p.start(VANNOQUE_SPECTRA,
                {"--gravity", "9800", "--periods", "0.05:6:0.05", "--damping", "0.05", "--dt",
                 "0.02", "--method", method == 1 ? "exact" : "duhamel", record});
        ASSERT_TRUE(p.waitForFinished(60000));
        ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        const QList<QByteArray> lines = p.readAllStandardOutput().trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1 + 120);
        for (int i = 1; i <= 120; ++i) {
            SCOPED_TRACE(i);
            const QList<QByteArray> f = lines[i].split(',');
            ASSERT_EQ(f.size(), 8);
            EXPECT_NEAR(f[2].toDouble(), ws.spec_period[i], 5e-7 * ws.spec_period[i]);
            // Seven significant digits: the CSV's rounding is at most half a unit of the seventh.
            const double sd = f[3].toDouble(), sa = f[method == 1 ? 5 : 7].toDouble();
            EXPECT_NEAR(sd, ws.spec_kdisp[i], 5e-7 * ws.spec_kdisp[i]);
            EXPECT_NEAR(sa, ws.spec_alpha[i], 5e-7 * ws.spec_alpha[i]);
        }
    }
}

}  // namespace
}  // namespace vannoque::testing
