#include "field_checks.h"

#include <string>
#include <utility>

#include "errors.h"

namespace vannoque {
namespace {

// The captions of the fields as the window shows them.
const char* caption(Field field) {
    static const std::pair<Field, const char*> captions[] = {
        {Field::Edit1, "刚度K(kN/m)"},         {Field::Edit15, "质量(ton)"},
        {Field::Edit3, "地震波时间间隔(sec)"}, {Field::Edit4, "阻尼比"},
        {Field::Edit2, "开始周期(T Start)"},   {Field::Edit6, "结束周期(T end)"},
        {Field::Edit12, "周期间隔 dT(sec)"},
    };
    for (const auto& [which, text] : captions)
        if (which == field) return text;
    return "?";
}

// "<caption> is <text as typed>; it must be <rule>"
[[noreturn]] void refuse(const Form& form, Field field, const std::string& rule) {
    fail(std::string(caption(field)) + " is " + form.text(field).trimmed().toStdString() +
         "; it must be " + rule);
}

void require_positive(const Form& form, Field field, double value) {
    if (!(value > 0)) refuse(form, field, "greater than 0");
}

void require_damping_ratio(const Form& form, double damp) {
    if (!(damp >= 0 && damp < 1))
        refuse(form, Field::Edit4,
               "at least 0 and less than 1 (0" + form.decimalSeparator() + "05 for 5 %)");
}

}  // namespace

void check_time_history_fields(const Form& form, double m, double dt, double damp, double K) {
    require_positive(form, Field::Edit15, m);
    require_positive(form, Field::Edit3, dt);
    require_damping_ratio(form, damp);
    require_positive(form, Field::Edit1, K);
}

void check_period_fields(const Form& form, double t_start, double t_end, double dT) {
    require_positive(form, Field::Edit12, dT);
    require_positive(form, Field::Edit2, t_start);
    if (t_end < t_start)
        refuse(form, Field::Edit6,
               std::string("at least ") + caption(Field::Edit2) + ", " +
                   form.text(Field::Edit2).trimmed().toStdString());
}

void check_spectrum_fields(const Form& form, double dt, double damp) {
    require_positive(form, Field::Edit3, dt);
    require_damping_ratio(form, damp);
}

}  // namespace vannoque
