// The window's default texts under the decimal separator its start-up found.
#include <QApplication>
#include <QEvent>
#include <cmath>

#include "window_fixture.h"

namespace vannoque::testing {
namespace {

using Defaults = WindowTest;

TEST_F(Defaults, ShownWithTheSeparatorOfStartUp) {
    struct Case {
        const char* field;
        const char* point;
        const char* comma;
    } const cases[] = {
        {"Edit1", "2700", "2700"}, {"Edit15", "9.86", "9,86"}, {"Edit3", "0.02", "0,02"},
        {"Edit4", "0.05", "0,05"}, {"Edit5", "2000", "2000"},  {"Edit16", "1", "1"},
        {"Edit2", "0.05", "0,05"}, {"Edit6", "6.00", "6,00"},  {"Edit12", "0.05", "0,05"},
        {"Edit10", "", ""},        {"Edit13", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(text(c.field), c.point);
    }
    makeWindow(",");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(text(c.field), c.comma);
    }
}

// The defaults compute as they stand: wn and Tn of K = 2700, m = 9.86, and the sweep from 0.05 to
// 6.00 by 0.05 (120 periods).
TEST_F(Defaults, CommaDefaultsComputeWithoutAMessage) {
    makeWindow(",");
    setRecord(std::vector<double>(2001, 0.0));
    ws.wave_data[10] = 1000;  // one pulse, so no chart is flat

    EXPECT_EQ(click("Button1"), "");
    const double Tn = 6.28318530717958 / std::sqrt(2700 / 9.86);  // 0.3796963…
    EXPECT_EQ(text("Edit11"), QString::number(Tn, 'f', 6).replace('.', ','));
    EXPECT_EQ(ws.th_data[24].size(), 2001u);  // nstep 2000

    ASSERT_EQ(click("Button4"), "");
    EXPECT_EQ(ws.spec_count, 119);
    ASSERT_EQ(ws.spec_period.size(), 121u);
    EXPECT_DOUBLE_EQ(ws.spec_period[1], 0.05);
    EXPECT_DOUBLE_EQ(ws.spec_period[120], 6.0);
}

// The separator is read again when the locale changes; no text of a field is rewritten then,
// neither a default nor one the user typed.
TEST_F(Defaults, ALocaleChangeRewritesNoText) {
    makeWindow("#");
    type("Edit15", "12#5");
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(form.get(), &change);
    EXPECT_EQ(QString::fromStdString(form->decimalSeparator()), QLocale::system().decimalPoint());
    EXPECT_EQ(text("Edit15"), "12#5");
    EXPECT_EQ(text("Edit3"), "0#02");
    EXPECT_EQ(text("Edit6"), "6#00");
}

}  // namespace
}  // namespace vannoque::testing
