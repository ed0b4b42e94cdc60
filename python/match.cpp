// match and match_pair of the Python module: vannoque-spectra --match through the same use case
// (app/match_job.h). Arguments in, the matched Records and the report as a dict out.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "convert.h"
#include "match_job.h"
#include "rotd.h"
#include "target_spec.h"

namespace vannoque::python {
namespace {

// "Ta:Tb" as --scale takes it, or a sequence of two periods.
PeriodRange range_of(const py::object& range) {
    // None, the signature's default, means range was left out; the message shows the form
    // expected.
    if (range.is_none()) throw py::type_error("the matching range is required: range=(Ta, Tb)");
    if (py::isinstance<py::str>(range)) {
        // The --scale parser also accepts a single period; only its PeriodRange alternative is
        // usable here, and any other alternative is refused below.
        const ScaleRule rule = parse_scale_rule(range.cast<std::string>());
        if (const auto* r = std::get_if<PeriodRange>(&rule)) return *r;
        throw py::value_error("range: '" + range.cast<std::string>() +
                              "' is a period to match at; matching needs a range Ta:Tb");
    }
    // A sequence must be one-dimensional and hold exactly two numbers; their order and bounds are
    // not checked here.
    const std::vector<double> ends = to_vector(one_dimensional(range, "range"));
    if (ends.size() != 2)
        throw py::value_error("range: " + std::to_string(ends.size()) +
                              " numbers given; give two, (Ta, Tb) in s");
    return {ends[0], ends[1]};
}

// The seed's name, for the matched Record and the messages: a Record's file name, else `what`.
std::string name_of(const py::handle& acc, const char* what) {
    // A Record is named after its file; a bare array is named after its argument, e.g. "acc1".
    if (py::isinstance<Record>(acc)) return acc.cast<const Record&>().name;
    return what;
}

// The matched samples become a Record in mm/s², with the seed's dt and the call's gravity, so
// results in g computed from it use that same gravity. Its path is empty; its name adds
// ".matched.AT2", so "rec.AT2" becomes "rec.AT2.matched.AT2". Its units are the name of mm/s², so
// record_argument reads it back with that factor. Its format is "matched" and its info is empty.
Record matched_record(std::vector<double>&& samples, double dt, double gravity,
                      const std::string& name) {
    return {to_array(std::move(samples)), dt, gravity, std::string(), name + ".matched.AT2",
            units_name(Units::MillimetresPerS2), "matched", py::dict()};  // read from no file
}

// Builds the report from the job's request and the outcome's result, with key names that
// kReportDoc describes.
py::dict report_of(const app::MatchJob& job, app::MatchOutcome& outcome,
                   const std::optional<app::SpectraBeforeAfter>& grid) {
    MatchResult& r = outcome.result;
    py::dict d;
    d["target"] = job.target_text;
    d["range_s"] = py::make_tuple(job.request.range.ta, job.request.range.tb);
    d["damping"] = job.request.damping;
    // percentile appears only when two components were matched; a single record's report has no
    // such key.
    if (r.components.size() == 2) d["percentile"] = job.request.percentile;
    d["tolerance"] = job.request.tolerance;
    // history holds one entry per iteration from 0, the seed scaled, so its size minus one is the
    // number run: 4 entries mean 3 iterations.
    d["iterations"] = int(r.history.size()) - 1;
    d["chosen"] = r.chosen;
    d["converged"] = r.converged;
    d["scale"] = r.scale;
    // Misfits are read at the chosen iteration with at(), so a chosen index outside history throws
    // std::out_of_range instead of reading past the end.
    d["misfit_max"] = r.history.at(std::size_t(r.chosen)).max;
    d["misfit_rms"] = r.history.at(std::size_t(r.chosen)).rms;
    // column fills a one-dimensional array as long as history, in iteration order.
    d["history_max"] = column({py::ssize_t(r.history.size())}, r.history,
                              [](const MatchMisfit& m) { return m.max; });
    d["history_rms"] = column({py::ssize_t(r.history.size())}, r.history,
                              [](const MatchMisfit& m) { return m.rms; });
    // When periods= was given, the spectra are those recomputed on that grid; otherwise they are
    // the ones at the matching periods that the result already holds. Either way each vector is
    // copied, since to_array takes ownership of what it is given.
    if (grid) {
        d["period_s"] = to_array(std::vector<double>(grid->periods));
        d["target_g"] = to_array(std::vector<double>(grid->target));
        d["PSA_seed_g"] = to_array(std::vector<double>(grid->before));
        d["PSA_matched_g"] = to_array(std::vector<double>(grid->after));
    } else {
        d["period_s"] = to_array(std::vector<double>(r.periods));
        d["target_g"] = to_array(std::vector<double>(r.target));
        d["PSA_seed_g"] = to_array(std::vector<double>(r.psa_seed));
        d["PSA_matched_g"] = to_array(std::vector<double>(r.psa_matched));
    }
    py::list components;
    // One dict for each entry of result.components, in that order.
    for (const MatchedComponent& c : r.components) {
        py::dict k;
        k["PGA_g_before"] = c.before.pga_g;
        k["PGA_g_after"] = c.after.pga_g;
        k["arias_m_s_before"] = c.before.arias_m_s;
        k["arias_m_s_after"] = c.after.arias_m_s;
        k["D5_95_s_before"] = c.before.d5_95_s;
        k["D5_95_s_after"] = c.after.d5_95_s;
        k["final_velocity_mm_s"] = c.final_velocity_mm_s;
        k["final_displacement_mm"] = c.final_displacement_mm;
        components.append(k);
    }
    d["components"] = components;
    // The same summary line the batch program prints, built by the shared use case from the job
    // and the outcome.
    d["summary"] = app::match_summary(job, outcome);
    return d;
}

// The match job built from the target text and the request, and the optional report grid; with no
// grid, the report uses the matching periods.
struct Settings {
    app::MatchJob job;
    std::optional<std::vector<double>> periods;
};

// Both callers pass in percentile and gravity. range is parsed before target is checked for
// presence, so a call missing both reports the range first.
Settings settings_of(const char* function, const std::optional<std::string>& target,
                     const py::object& periods, const py::object& range, double damping,
                     int iterations, double tolerance, double percentile, double gravity) {
    MatchRequest q;
    q.range = range_of(range);
    q.damping = damping;
    q.iterations = iterations;
    q.tolerance = tolerance;
    q.percentile = percentile;
    q.gravity = gravity;
    Settings s;
    const std::string& text = required(target, function, "target");
    {
        py::gil_scoped_release release;  // @FILE is read from disk
        // text and q are plain C++ values, so nothing inside this call needs Python.
        s.job = app::make_match_job(text, q);
    }
    // The report grid is parsed with the GIL held, since grid inspects Python objects.
    if (!periods.is_none()) s.periods = grid(periods);
    return s;
}

py::tuple py_match(const py::object& acc_in, const py::object& dt_in,
                   const std::optional<std::string>& target, const py::object& periods,
                   const py::object& range, double damping, int iterations, double tolerance,
                   const std::optional<std::string>& units, std::optional<int> threads,
                   const py::object& gravity_in) {
    // Gravity is settled first because record_argument converts units with it; when no gravity is
    // given, a Record's own gravity is used.
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc_in});
    const RecordArgument acc = record_argument(acc_in, "acc", dt_in, units, gravity);
    const std::string name = name_of(acc_in, "acc");
    // match has no percentile argument, so 100 fills the request, and the report leaves it out for
    // one component.
    Settings s = settings_of("match", target, periods, range, damping, iterations, tolerance,
                             100, gravity);
    app::MatchOutcome outcome;
    std::optional<app::SpectraBeforeAfter> at_grid;
    {
        py::gil_scoped_release release;
        // record's vectors and acc.acc's buffer back the seed's span, and both live until this
        // block ends, past run_match and the recomputation.
        Samples record;
        // {} means no processing here; per the docstring, the matching corrects the baseline
        // itself on every iteration.
        batch_samples(record, acc.acc, acc.factor, acc.dt, {});
        const app::MatchSeed seeds[] = {{name, record.samples, {}}};
        // threads limits only the matching and the optional recomputation; sample preparation
        // above runs on the calling thread.
        in_arena(threads, [&] {
            outcome = app::run_match(s.job, seeds, acc.dt);
            // The spectra on the report grid are computed in the same arena, from the same seeds
            // and outcome.
            if (s.periods) at_grid = app::spectra_before_after(s.job, seeds, outcome, *s.periods);
        });
    }
    // The report is built, with the GIL retaken, before the samples are moved out of outcome, so
    // everything report_of reads from outcome is still intact.
    py::dict report = report_of(s.job, outcome, at_grid);
    // components[0] is the single seed's matched record.
    return py::make_tuple(
        matched_record(std::move(outcome.result.components[0].samples), acc.dt, gravity, name),
        report);
}

py::tuple py_match_pair(const py::object& acc1_in, const py::object& acc2_in,
                        const py::object& dt_in, const std::optional<std::string>& target,
                        const py::object& periods, const py::object& range, double damping,
                        int iterations, double tolerance, double percentile,
                        const std::optional<std::string>& units, std::optional<int> threads,
                        const py::object& gravity_in) {
    // Both arguments take part in the gravity check, so two Records read with different gravities
    // are refused before any work.
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc1_in, acc2_in});
    const RecordArgument acc1 = record_argument(acc1_in, "acc1", dt_in, units, gravity);
    const RecordArgument acc2 = record_argument(acc2_in, "acc2", dt_in, units, gravity);
    const std::string name1 = name_of(acc1_in, "acc1"), name2 = name_of(acc2_in, "acc2");
    // The two time steps are compared before any conversion or matching; from here on, acc1's dt
    // stands for both.
    require_same_time_step(name1, acc1.dt, name2, acc2.dt);
    Settings s = settings_of("match_pair", target, periods, range, damping, iterations,
                             tolerance, percentile, gravity);
    app::MatchOutcome outcome;
    std::optional<app::SpectraBeforeAfter> at_grid;
    {
        py::gil_scoped_release release;
        Samples first, second;
        // Each component is prepared with its argument name as the message prefix, so a failed
        // check says which component failed.
        batch_samples(first, acc1.acc, acc1.factor, acc1.dt, {}, "acc1");
        batch_samples(second, acc2.acc, acc2.factor, acc2.dt, {}, "acc2");
        const app::MatchSeed seeds[] = {{name1, first.samples, {}}, {name2, second.samples, {}}};
        in_arena(threads, [&] {
            // acc1.dt serves as the pair's step, and the check above made it equal to acc2's.
            outcome = app::run_match(s.job, seeds, acc1.dt);
            if (s.periods) at_grid = app::spectra_before_after(s.job, seeds, outcome, *s.periods);
        });
    }
    py::dict report = report_of(s.job, outcome, at_grid);
    auto& c = outcome.result.components;
    // c[0] and c[1] follow the order of the seeds, so the first Record is acc1's match and the
    // second acc2's.
    return py::make_tuple(
        py::make_tuple(matched_record(std::move(c[0].samples), acc1.dt, gravity, name1),
                       matched_record(std::move(c[1].samples), acc1.dt, gravity, name2)),
        report);
}

// The shared tail of both docstrings, describing the dict report_of builds; its keys must stay in
// step with report_of's.
constexpr const char* kReportDoc = R"(
The report, a dict, units in the names: target (the text), range_s (Ta, Tb), damping,
percentile (match_pair), tolerance, iterations (run), chosen (the iteration returned; 0 is the
seed scaled by one factor), converged (its largest misfit within the tolerance), scale (that
factor), misfit_max and misfit_rms (max and RMS of |PSA/target - 1| over the matching periods,
fractions, of the record returned), history_max and history_rms (arrays, one an iteration from
0), period_s, target_g, PSA_seed_g (the seed as given) and PSA_matched_g (at periods=, else at
the matching periods, 100 a decade from Ta to Tb; RotDnn for a pair), components (a list of one
dict a component: PGA_g_before/_after, arias_m_s_before/_after, D5_95_s_before/_after,
final_velocity_mm_s, final_displacement_mm of the matched record, from rest) and summary (the
line vannoque-spectra --match prints).
Faults raise ValueError with the engine's message (a range below the Nyquist period 2*dt or
beyond the record's duration, a target not defined over the range, a record zero throughout),
TypeError for an argument of the wrong kind.)";

}  // namespace

void add_match(py::module_& m) {
    // Kept for the module's life: pybind11 is handed the docstrings as pointers.
    static std::string match_doc, pair_doc;
    // Every argument but acc defaults to None or a number, so target and range, though required,
    // are checked in the body, where required() and range_of raise the TypeError that a missing
    // argument would raise.
    m.def("match", &py_match, py::arg("acc"), py::arg("dt") = py::none(),
          py::arg("target") = py::none(), py::arg("periods") = py::none(),
          py::arg("range") = py::none(), py::arg("damping") = 0.05, py::arg("iterations") = 15,
          py::arg("tolerance") = 0.0, py::arg("units") = py::none(),
          py::arg("threads") = py::none(), py::arg("gravity") = py::none(),
          (match_doc = std::string(R"(A record adjusted in time so that its PSA follows a target over a period range, as
vannoque-spectra --match does (continuous-wavelet matching, Montejo & Suarez 2013, the baseline
corrected every iteration).

    matched, report = vannoque.match(record, target="asce7:sds=1.0,sd1=0.6,tl=8",
                                     range=(0.05, 6))

acc: a Record (its acc in mm/s2, dt and gravity used) or a bare array with its dt (s) and units
("g", "m/s2", "cm/s2", "mm/s2"), as response_spectrum takes it. target (Sa in g) as
design_spectrum takes it; range: "Ta:Tb" or (Ta, Tb) in s, 2*dt <= Ta < Tb <= the record's
duration; target and range are required (by name after a Record). periods: a grid as
response_spectrum takes it, where the report gives the spectra before and after (default: the
matching periods). damping: one ratio. iterations: at most (0: the seed scaled by one factor,
baseline corrected); tolerance: stop once the largest misfit is within it (0.05: 5 %; 0: run
them all). threads and gravity as response_spectrum takes them.
Returns (matched, report): matched a Record (acc in mm/s2, the seed's dt and gravity, name
"<seed's name>.matched.AT2", path "" as it is written nowhere), and the report.)") +
           kReportDoc)
              .c_str());

    // Laid out as match, with acc2 and percentile added; the one dt and units apply to whichever
    // of the two arguments are bare arrays.
    m.def("match_pair", &py_match_pair, py::arg("acc1"), py::arg("acc2"),
          py::arg("dt") = py::none(), py::arg("target") = py::none(),
          py::arg("periods") = py::none(), py::arg("range") = py::none(),
          py::arg("damping") = 0.05, py::arg("iterations") = 15, py::arg("tolerance") = 0.0,
          py::arg("percentile") = 100.0, py::arg("units") = py::none(),
          py::arg("threads") = py::none(), py::arg("gravity") = py::none(),
          (pair_doc = std::string(R"(A pair of horizontal components adjusted together so that their RotDnn follows a
target over a period range (Montejo 2021), as vannoque-spectra --match --rotd does.

    (first, second), report = vannoque.match_pair(rec1, rec2, target="@target.csv",
                                                  range="0.05:6", percentile=100)

acc1, acc2: Records or bare arrays as match takes them, of one time step; the shorter is padded
with zeros to the longer's length and both come back at that length. percentile: the RotDnn,
0 to 100 (default 100). The other arguments as match takes them.
Returns ((first, second), report): the matched components as Records, and the report.)") +
           kReportDoc)
              .c_str());
}

}  // namespace vannoque::python
