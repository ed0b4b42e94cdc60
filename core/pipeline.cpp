#include "pipeline.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "checked.h"
#include "numbers.h"
#include "sweep_engine.h"

namespace vannoque {
namespace {

// Quoted text for a message, cut to a readable length (an options file can hold megabytes).
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 60;
    if (text.size() <= kShown) return "'" + std::string(text) + "'";
    std::size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // UTF-8
    return "'" + std::string(text.substr(0, cut)) + "...'";
}

std::string too_many(std::size_t count) {
    return std::to_string(count) + " periods; at most " + std::to_string(kMaxPeriods) +
           " are allowed";
}

// The shortest text that reads back as the same double.
std::string number_text(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + 1);
    }
}

// A grid or list being parsed: its messages start with the whole text.
class Parse {
  public:
    Parse(std::string_view whole, std::string_view separator)
        : whole_(whole), separator_(separator) {}

    [[noreturn]] void refuse(const std::string& what) const { fail(quoted(whole_) + ": " + what); }

    double number(std::string_view part) const {
        double value = 0;
        const NumberRead read = read_number(part, value, separator_);
        if (read != NumberRead::Number) refuse(quoted(part) + " " + number_refusal(read));
        return value;
    }

    double period(std::string_view part) const {
        const double T = number(part);
        if (T < 0) refuse("the period " + quoted(part) + " is negative");
        return T;
    }

    int count(std::string_view part) const {
        long long n = 0;
        const NumberRead read = read_whole_number(part, n);
        if (read == NumberRead::NotNumber)
            refuse("the count " + quoted(part) + " is not a whole number");
        if (read == NumberRead::OutOfRange) refuse("the count " + quoted(part) + " is far too large");
        if (n < 1) refuse("a log grid needs at least 1 period, not " + std::to_string(n));
        if (n > kMaxPeriods) refuse(too_many(static_cast<std::size_t>(n)));
        return static_cast<int>(n);
    }

  private:
    std::string_view whole_;
    std::string_view separator_;
};

std::vector<double> linear_grid(const Parse& parse, const std::vector<std::string_view>& parts) {
    const double a = parse.period(parts[0]), b = parse.period(parts[1]);
    const double step = parse.number(parts[2]);
    if (!(step > 0))
        parse.refuse("the step " + quoted(parts[2]) + " is not a positive number");
    if (b < a) parse.refuse("the end " + quoted(parts[1]) + " lies below the start");
    try {
        return linear_periods(a, b, step);
    } catch (const AppError& e) {
        // With 0 ≤ a ≤ b and step > 0 the rule can only fault for its size or its last period.
        const std::string what = e.what();
        if (what == msg::kInvalidOp)
            parse.refuse("more than " + std::to_string(std::numeric_limits<std::int32_t>::max()) +
                         " periods; at most " + std::to_string(kMaxPeriods) + " are allowed");
        if (what == msg::kOverflow) parse.refuse("its last period lies outside the double range");
        parse.refuse(what);
    }
}

}  // namespace

char list_separator(std::string_view decimal_separator) {
    return decimal_separator == "," ? ';' : ',';
}

std::int32_t period_count(double t_start, double t_end, double dT) {
    const ext quotient = checked_div(ext(t_end) - t_start, dT);
    const ext rounded = std::nearbyint(quotient);  // ties to even in the default rounding mode
    if (!(rounded >= std::numeric_limits<std::int32_t>::min() &&
          rounded <= std::numeric_limits<std::int32_t>::max())) {
        fail(msg::kInvalidOp);
    }
    return static_cast<std::int32_t>(rounded);
}

void check_period_count(std::int32_t count) {
    if (count <= -3) fail(msg::kRangeCheck);
    if (count < 0) fail(msg::kNoPeriod);
    if (count >= kMaxPeriods)
        fail("The period range holds " + std::to_string(std::int64_t{count} + 1) +
             " periods; at most " + std::to_string(kMaxPeriods) + " are allowed");
}

LinearPeriods form_linear_periods(double t_start, double dT, std::int32_t count) {
    LinearPeriods grid;
    grid.periods.reserve(static_cast<std::size_t>(std::max(count, 0)) + 1);
    for (std::int32_t i = 0; i <= count; ++i) {
        try {
            grid.periods.push_back(store(ext(i) * dT + t_start));
        } catch (const AppError& e) {
            grid.fault = e;
            break;
        }
    }
    return grid;
}

std::vector<double> linear_periods(double t_start, double t_end, double dT) {
    const std::int32_t count = period_count(t_start, t_end, dT);
    check_period_count(count);
    LinearPeriods grid = form_linear_periods(t_start, dT, count);
    if (grid.fault) throw *grid.fault;
    return std::move(grid.periods);
}

std::vector<double> log_periods(double a, double b, int n) {
    if (n < 1) fail("a log grid needs at least 1 period, not " + std::to_string(n));
    if (n > kMaxPeriods) fail(too_many(static_cast<std::size_t>(n)));
    if (!(std::isfinite(a) && std::isfinite(b) && a > 0 && b > 0))
        fail("a log grid needs finite ends above 0");
    if (n == 1 && a != b) fail("a log grid of 1 period needs equal ends");
    if (n > 1 && !(a < b)) fail("a log grid needs its start below its end");
    std::vector<double> periods(static_cast<std::size_t>(n));
    // log b − log a rather than log(b/a), which overflows for ends far apart, and the power in
    // extended precision, whose range holds e^span for any two doubles: every period lies
    // between the ends.
    const double span = std::log(b) - std::log(a);
    for (int i = 0; i < n; ++i)
        periods[i] =
            static_cast<double>(a * std::exp(ext(span * double(i) / double(std::max(n - 1, 1)))));
    periods.front() = a;  // both ends exactly as given
    periods.back() = b;
    return periods;
}

std::vector<double> parse_period_grid(std::string_view text, std::string_view separator) {
    const Parse parse(text, separator);
    if (text.starts_with("log:")) {
        const auto parts = split(text, ':');
        if (parts.size() != 4) parse.refuse("write log:start:end:count");
        const double a = parse.period(parts[1]), b = parse.period(parts[2]);
        const int n = parse.count(parts[3]);
        try {
            return log_periods(a, b, n);
        } catch (const AppError& e) {
            parse.refuse(e.what());
        }
    }
    if (text.find(':') != std::string_view::npos) {
        const auto parts = split(text, ':');
        if (parts.size() != 3) parse.refuse("write start:end:step");
        return linear_grid(parse, parts);
    }
    const auto parts = split(text, list_separator(separator));
    if (parts.size() > std::size_t(kMaxPeriods)) parse.refuse(too_many(parts.size()));
    std::vector<double> periods;
    periods.reserve(parts.size());
    for (std::string_view part : parts) periods.push_back(parse.period(part));
    return periods;
}

std::vector<double> parse_dampings(std::string_view text) {
    const Parse parse(text, kPoint);
    std::vector<double> dampings;
    for (std::string_view part : split(text, ',')) {
        const double xi = parse.number(part);
        if (!(xi >= 0 && xi < 1))
            parse.refuse("the damping ratio " + quoted(part) + " lies outside 0 ≤ ξ < 1");
        dampings.push_back(xi + 0.0);  // -0 is 0, and is written so
    }
    return dampings;
}

Oscillator unit_oscillator(double T) {
    const double m = 1.0;
    const double K = store(checked_div(kPeriodConstantSquared * m, ext(T) * T));
    // Beyond about 4e162 s the stiffness rounds to 0, which every solver divides by.
    if (K == 0) fail(msg::kDivByZero);
    const double omega = store(checked_div(kPeriodConstant, ext(T)));
    return {T, K, omega};
}

void check_oscillator_periods(std::span<const double> periods) {
    for (const double T : periods) {
        if (!(T > 0)) continue;
        try {
            unit_oscillator(T);
        } catch (const AppError&) {
            fail("the period " + number_text(T) + " s is too " + (T > 1 ? "long" : "short") +
                 ": its stiffness (2π/T)² " +
                 (T > 1 ? "rounds to 0" : "lies beyond the double range"));
        }
    }
}

std::vector<SpectrumRow> response_spectrum(std::span<const double> record, double dt,
                                           const SpectrumRequest& request, RunControl* control) {
    const double g = request.gravity;
    if (!(std::isfinite(g) && g > 0))
        fail("The gravity " + number_text(g) + " mm/s² is not a positive number");
    const auto named = [](double T, const std::string& what) {
        return AppError("T = " + number_text(T) + " s: " + what);
    };
    for (const double T : request.periods) {
        if (!std::isfinite(T)) throw named(T, "the period is not finite");
        if (T < 0) throw named(T, "the period is negative");
    }

    // The oscillators in period order. One that cannot be formed ends the sweep there: the
    // periods before it still run, so a fault among them is reported first, as a sweep period by
    // period would meet it.
    std::vector<Oscillator> oscillators;
    std::optional<AppError> oscillator_fault;
    for (const double T : request.periods) {
        if (T == 0) continue;
        try {
            oscillators.push_back(unit_oscillator(T));
        } catch (const AppError& e) {
            oscillator_fault = named(T, e.what());
            break;
        }
    }
    std::vector<double> swept(oscillators.size());
    for (std::size_t k = 0; k < oscillators.size(); ++k) swept[k] = oscillators[k].period;

    // Every (period, damping ratio) pair in one engine sweep, so that the lanes fill across the
    // damping ratios; its faults come in damping and period order. An oscillator that could not
    // be formed belongs to every damping ratio after the periods before it: the first damping
    // ratio's periods decide whether a fault among them comes first.
    const std::size_t dampings = request.dampings.size();
    if (oscillator_fault) {
        if (dampings > 0)
            sweep_peaks(request.method, swept, record, dt, request.dampings.front(), 1.0, control);
        throw *oscillator_fault;
    }
    const SweepPeaks peaks =
        sweep_pairs(request.method, swept, request.dampings, record, dt, 1.0, control);

    double pga = 0;
    for (const double a : record) pga = std::max(pga, std::fabs(a));

    // Each quantity formed in extended precision and rounded once: SA = acc/g and, for the
    // Duhamel method, PSA = K·SD/g are then the engine's ALPHA to the bit at g = 9800.
    std::vector<SpectrumRow> rows;
    rows.reserve(dampings * request.periods.size());
    const auto finite = [&](double T, double value, const char* what) {
        if (!std::isfinite(value))
            throw named(T, std::string(what) + " lies outside the double range");
        return value;
    };
    for (std::size_t d = 0; d < dampings; ++d) {
        const double xi = request.dampings[d];
        const SweepPeaks& p = peaks;
        std::size_t k = d * swept.size();  // index among the pairs
        for (const double T : request.periods) {
            if (T == 0) {
                const double ground = finite(T, static_cast<double>(ext(pga) / g), "SA = PGA/g");
                rows.push_back({xi, 0.0, 0.0, 0.0, ground, 0.0, ground});
                continue;
            }
            const Oscillator& o = oscillators[k - d * swept.size()];
            const double sd = finite(T, p.disp[k], "SD");
            SpectrumRow row{xi, T, sd, {}, {}, {}, 0.0};
            row.psa = finite(T, static_cast<double>(ext(o.stiffness) * sd / g), "PSA = ω²·SD/g");
            if (request.method == Method::Nigam) {
                row.sv = finite(T, p.velocity[k], "SV");
                row.sa = finite(T, static_cast<double>(ext(p.acceleration[k]) / g), "SA");
                row.psv = finite(T, static_cast<double>(ext(o.omega) * sd), "PSV = ω·SD");
            }
            rows.push_back(row);
            ++k;
        }
    }
    return rows;
}

}  // namespace vannoque
