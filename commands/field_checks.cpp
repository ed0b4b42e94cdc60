/*
 * Refuses field values the commands cannot use, each through fail with a message built from the
 * field's translated caption, its text as typed (trimmed) and the rule it broke. Each check takes
 * values the caller has already converted and tests them in a fixed order, stopping at the first
 * failure, so a message names only one field.
 */
#include "field_checks.h"

#include <QCoreApplication>

#include <string>
#include <utility>

#include "errors.h"

namespace vannoque {
namespace {

// The captions of the fields as the window shows them (the layout's, in its translation).
QString caption(Field field) {
    // Only the fields the checks below can name are listed; any other field would read "?" in the
    // message.
    static const std::pair<Field, const char*> captions[] = {
        {Field::Edit1, QT_TRANSLATE_NOOP("TForm1", "刚度K(kN/m)")},
        {Field::Edit15, QT_TRANSLATE_NOOP("TForm1", "质量(ton)")},
        {Field::Edit3, QT_TRANSLATE_NOOP("TForm1", "地震波时间间隔(sec)")},
        {Field::Edit4, QT_TRANSLATE_NOOP("TForm1", "阻尼比")},
        {Field::Edit2, QT_TRANSLATE_NOOP("TForm1", "开始周期(T Start)")},
        {Field::Edit6, QT_TRANSLATE_NOOP("TForm1", "结束周期(T end)")},
        {Field::Edit12, QT_TRANSLATE_NOOP("TForm1", "周期间隔 dT(sec)")},
    };
    for (const auto& [which, text] : captions)
        if (which == field) return QCoreApplication::translate("TForm1", text);
    return QStringLiteral("?");
}

// "<caption> is <text as typed>; it must be <rule>"
[[noreturn]] void refuse(const Form& form, Field field, const QString& rule) {
    fail(QCoreApplication::translate("vannoque::Commands", "%1 is %2; it must be %3")
             .arg(caption(field), form.text(field).trimmed(), rule)
             .toStdString());
}

void require_positive(const Form& form, Field field, double value) {
    // Written as a negated comparison so that NaN fails as well as zero and negative values.
    if (!(value > 0))
        refuse(form, field, QCoreApplication::translate("vannoque::Commands", "greater than 0"));
}

void require_damping_ratio(const Form& form, double damp) {
    // A ratio of exactly 1 is refused; the example in the rule is written with the window's
    // separator, so it reads "0,05" where the comma is the separator.
    if (!(damp >= 0 && damp < 1))
        refuse(form, Field::Edit4,
               QCoreApplication::translate("vannoque::Commands",
                                           "at least 0 and less than 1 (%1 for 5 %)")
                   .arg(QString::fromStdString("0" + form.decimalSeparator() + "05")));
}

}  // namespace

// The order decides which field is named when several are wrong: mass, then time step, damping
// ratio, and stiffness last.
void check_time_history_fields(const Form& form, double m, double dt, double damp, double K) {
    require_positive(form, Field::Edit15, m);
    require_positive(form, Field::Edit3, dt);
    require_damping_ratio(form, damp);
    require_positive(form, Field::Edit1, K);
}

void check_period_fields(const Form& form, double t_start, double t_end, double dT) {
    require_positive(form, Field::Edit12, dT);
    require_positive(form, Field::Edit2, t_start);
    // T end equal to T start passes, giving a single period; the message quotes T start's caption
    // and its text so the user sees the bound.
    if (t_end < t_start)
        refuse(form, Field::Edit6,
               QCoreApplication::translate("vannoque::Commands", "at least %1, %2")
                   .arg(caption(Field::Edit2), form.text(Field::Edit2).trimmed()));
}

void check_spectrum_fields(const Form& form, double dt, double damp) {
    require_positive(form, Field::Edit3, dt);
    require_damping_ratio(form, damp);
}

}  // namespace vannoque
