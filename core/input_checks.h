// Refusals for a record handed in as numbers rather than read from a file: the Python module's
// arrays. The readers refuse the same faults in files, naming file and line; the window keeps its
// own arithmetic faults. Each throws AppError with a message naming the value.
#pragma once

#include <charconv>
#include <cmath>
#include <cstddef>
#include <span>
#include <string>

#include "errors.h"
#include "solvers.h"

namespace vannoque {

namespace detail {
// The shortest text that reads back as the same double ("nan", "inf", "-0.01").
inline std::string shortest(double value) {
    char buffer[32];
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}
}  // namespace detail

// At least one sample, each finite (NaN and infinities would go through the sweep as peaks or
// be passed over by the ground's peak); a time step that is a positive number. Samples are
// counted from 0.
inline void check_record(std::span<const double> record, double dt) {
    if (record.empty()) fail("The record holds no sample");
    for (std::size_t i = 0; i < record.size(); ++i)
        if (!std::isfinite(record[i]))
            fail("Sample " + std::to_string(i) + " of the record (counting from 0) is " +
                 detail::shortest(record[i]) + ", not a finite number");
    if (!(std::isfinite(dt) && dt > 0))
        fail("The time step " + detail::shortest(dt) + " s is not a positive number");
}

// Each sample times `factor` (mm/s² per unit of the record) still a finite number, as the readers
// refuse a value that leaves the double range once converted.
inline void check_conversion(std::span<const double> record, double factor) {
    for (std::size_t i = 0; i < record.size(); ++i)
        if (!std::isfinite(record[i] * factor))
            fail("Sample " + std::to_string(i) + " of the record (counting from 0), " +
                 detail::shortest(record[i]) + ", is out of range once converted to mm/s²");
}

// mm/s² per g, as the pipeline, the measures and RotD refuse it.
inline void check_gravity(double gravity) {
    if (!(std::isfinite(gravity) && gravity > 0))
        fail("The gravity " + detail::shortest(gravity) + " mm/s² is not a positive number");
}

// Each 0 ≤ ξ < 1, as the batch program's --damping takes them: the exact method's recurrence
// needs an underdamped oscillator, and a negative ratio feeds energy in.
inline void check_dampings(std::span<const double> dampings) {
    if (dampings.empty()) fail("No damping ratio is given");
    for (const double xi : dampings)
        if (!(xi >= 0 && xi < 1))
            fail("The damping ratio " + detail::shortest(xi) + " lies outside 0 ≤ ξ < 1");
}

// Simpson's rule over panels of two steps says nothing of a period shorter than a step: the
// Duhamel method is refused such periods, with vannoque-spectra's words.
inline void check_duhamel_periods(Method method, std::span<const double> periods, double dt) {
    if (method != Method::Duhamel) return;
    for (const double T : periods)
        if (T > 0 && T < dt)
            fail("the Duhamel method needs periods of at least the time step, " +
                 detail::shortest(dt) + " s; " + detail::shortest(T) + " s is below it");
}

}  // namespace vannoque
