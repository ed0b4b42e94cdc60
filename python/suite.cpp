// design_spectrum and scale_factor of the Python module: vannoque-spectra's --target (the target
// alone at the grid: period_s,PSA_g) and --scale (a record's scale_factor and mse_ln, as its
// row of suite.csv), through app's record job and suite, as the batch program.
#include <pybind11/stl.h>

#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "input_checks.h"
#include "pipeline.h"
#include "record_job.h"
#include "record_scaling.h"
#include "suite.h"
#include "target_file.h"
#include "target_spec.h"

namespace vannoque::python {
namespace {

// The target and its Sa at the grid and one damping ratio, as the batch program forms its
// target column.
struct Target {
    DesignSpectrum spectrum;
    std::vector<double> sa;
};
Target target_at(const std::string& text, const std::vector<double>& periods, double damping) {
    check_dampings(std::vector<double>{damping});
    Target target{load_target(text), {}};
    target.sa = design_sa(target.spectrum, periods, damping);
    return target;
}

py::dict py_design_spectrum(const std::string& target, const py::object& periods_in,
                            double damping) {
    std::vector<double> periods = grid(periods_in);
    std::vector<double> sa;
    {
        py::gil_scoped_release release;  // @FILE is read from disk
        sa = target_at(target, periods, damping).sa;
    }
    py::dict out;
    out["period_s"] = to_array(std::move(periods));
    out["PSA_g"] = to_array(std::move(sa));
    return out;
}

py::dict py_scale_factor(const py::object& acc_in, const py::object& dt_in,
                         const std::optional<std::string>& target_in,
                         const std::optional<std::string>& scale_in, const py::object& periods_in,
                         double damping, const std::string& method,
                         const std::optional<std::string>& units, std::optional<int> threads,
                         const py::object& gravity_in, std::optional<int> baseline,
                         const std::optional<std::string>& filter) {
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc_in});
    const RecordArgument acc = record_argument(acc_in, "acc", dt_in, units, gravity);
    const double dt = acc.dt;
    const std::string& target = required(target_in, "scale_factor", "target");
    app::SuiteSettings settings;
    settings.rule = parse_scale_rule(required(scale_in, "scale_factor", "scale"));
    settings.periods = grid(required(periods_in, "scale_factor", "periods"));
    settings.damping = damping;
    settings.gravity = gravity;
    app::RecordJob job;
    job.spectrum = {settings.periods, {damping}, method_named(method), gravity};
    job.processing = processing_of(baseline, filter);

    ScaleFit fit;
    {
        py::gil_scoped_release release;
        // What the batch program refuses before any record runs: the target, the range.
        Target loaded = target_at(target, settings.periods, damping);
        settings.target = std::move(loaded.spectrum);
        app::check_rule(settings.periods, settings.rule);
        app::check_record_job(job, dt);
        Samples record;
        batch_samples(record, acc.acc, acc.factor, dt, job.processing);
        std::vector<SpectrumRow> rows;
        in_arena(threads, [&] { rows = app::record_quantities(record.samples, dt, job).rows; });
        const app::RecordSuite suite(std::move(settings), std::move(loaded.sa),
                                     {{std::string(), app::psa_of(rows)}});
        fit = suite.suite().fits[0];
    }
    py::dict out;
    out["scale_factor"] = fit.factor;
    out["mse_ln"] = fit.mse_ln;
    return out;
}

}  // namespace

void add_suite(py::module_& m) {
    m.def("design_spectrum", &py_design_spectrum, py::arg("target"), py::arg("periods"),
          py::arg("damping") = 0.05,
          R"(A design spectrum at a period grid, as vannoque-spectra --target with no record.

target: the text --target takes ("gb50011:intensity=8,site=II,group=1,level=frequent",
"asce7:sds=1.0,sd1=0.6,tl=8", "ec8:type=1,ground=B,ag=0.25", or "@FILE" of period and Sa in
g); periods as response_spectrum takes them; damping one ratio.
Returns a dict: period_s (s) and PSA_g (g), float64 arrays of shape (periods,).)");

    m.def("scale_factor", &py_scale_factor, py::arg("acc"), py::arg("dt") = py::none(),
          py::arg("target") = py::none(), py::arg("scale") = py::none(),
          py::arg("periods") = py::none(), py::arg("damping") = 0.05, py::arg("method") = "exact",
          py::arg("units") = py::none(), py::arg("threads") = py::none(),
          py::arg("gravity") = py::none(), py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(),
          R"(The factor that scales a record's PSA to a target, as vannoque-spectra --scale.

    vannoque.scale_factor(record, target="ec8:type=1,ground=C,ag=0.25", scale="0.2:2",
                          periods="log:0.05:4:60")

acc: a Record (its acc in mm/s², dt and gravity used) or a bare array with its dt (s) and units
("g", "m/s2", "cm/s2", "mm/s2"), as response_spectrum takes it. target (Sa in g) as
design_spectrum takes it; scale "Ta:Tb" (least squares in log over the grid's periods in Ta … Tb,
s) or "@T1" (the target matched at T1 s, log–log between grid periods); periods (s); target,
scale and periods are required (by name after a Record). The PSA is that of
response_spectrum(acc, dt, periods, damping, method, units, ...) at one damping ratio.
Returns a dict of floats: scale_factor (dimensionless, the record times it matches the target)
and mse_ln (the mean squared log error of the scaled record over Ta … Tb, or over the grid's
periods above 0 for @T1), the record's row of suite.csv.)");
}

}  // namespace vannoque::python
