// The Python module `vannoque`: the record readers, the spectrum pipeline, the measures
// (measures.cpp) and the design targets (suite.cpp) for NumPy. These files only convert: arrays
// and keywords in, the core's rows out as arrays, the core's AppError as ValueError with its
// message. The engine runs with the GIL released, in the caller's oneTBB arena (all cores) or in
// one of `threads` threads.
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>
#include <tbb/task_arena.h>  // before Qt, whose emit macro its headers use as a name

#include <QString>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "input_checks.h"
#include "pipeline.h"

namespace vannoque::python {
namespace {

py::array_t<double> py_dampings(const std::string& text) {
    return to_array(parse_dampings(text));
}

py::array_t<double> py_periods(const py::object& text_or_sequence) {
    return to_array(grid(text_or_sequence));
}

struct Record {
    py::array_t<double> acc;  // mm/s²
    double dt;
    std::string path, name, units, format;  // name: the file's name, as the batch's record column
};

Record py_read_record(const std::filesystem::path& path, const std::string& format,
                      const std::optional<std::string>& units, std::optional<double> dt,
                      double gravity) {
    RecordOptions options;
    const auto f = format_from_name(format);
    if (!f) throw AppError("format: '" + format + "' is none of auto, plain, at2, columns");
    options.format = *f;
    if (units) options.units = units_named(*units);
    options.dt = dt;
    options.gravity = gravity;
    GroundRecord record;
    {
        py::gil_scoped_release release;
        record = read_ground_record(QString::fromStdString(path.string()), options);
    }
    // The array takes over the reader's vector: no copy.
    return {to_array(std::move(record.samples)),
            record.dt,
            path.string(),
            path.filename().string(),
            units_name(Units::MillimetresPerS2),
            format_name(record.format)};
}

py::dict py_response_spectrum(const py::object& acc_in, double dt, const py::object& periods_in,
                              const py::object& damping_in, const std::string& method,
                              const std::string& units, std::optional<int> threads,
                              double gravity, std::optional<int> baseline,
                              const std::optional<std::string>& filter) {
    const InArray acc = one_dimensional(acc_in, "acc");
    SpectrumRequest request;
    request.periods = grid(periods_in);
    const Dampings dampings = dampings_of(damping_in);
    request.dampings = dampings.ratios;
    request.method = method_named(method);
    request.gravity = gravity;
    const double factor = units_factor(units_named(units), gravity);
    const Processing processing = processing_of(baseline, filter);

    std::vector<SpectrumRow> rows;
    {
        py::gil_scoped_release release;
        check_dampings(request.dampings);
        check_duhamel_periods(request.method, request.periods, dt);
        Samples record;
        batch_samples(record, acc, factor, dt, processing);
        in_arena(threads, [&] { rows = response_spectrum(record.samples, dt, request); });
    }

    const std::vector<py::ssize_t> shape = shape_of(dampings, request.periods.size());
    py::dict out;
    out["damping"] = damping_entry(dampings);
    out["period_s"] = to_array(std::move(request.periods));
    out["SD_mm"] = column(shape, rows, [](const SpectrumRow& r) { return r.sd; });
    if (request.method == Method::Nigam) {
        out["SV_mm_s"] = column(shape, rows, [](const SpectrumRow& r) { return *r.sv; });
        out["SA_g"] = column(shape, rows, [](const SpectrumRow& r) { return *r.sa; });
        out["PSV_mm_s"] = column(shape, rows, [](const SpectrumRow& r) { return *r.psv; });
    }
    out["PSA_g"] = column(shape, rows, [](const SpectrumRow& r) { return r.psa; });
    return out;
}

}  // namespace
}  // namespace vannoque::python

PYBIND11_MODULE(vannoque, m) {
    using namespace vannoque;
    using namespace vannoque::python;
    m.doc() = "Response spectra of ground-motion records on the Vannoque engine.";
    py::register_exception<AppError>(m, "Error", PyExc_ValueError);

    py::class_<Record>(m, "Record", "A ground-motion record as read from its file.")
        .def_readonly("acc", &Record::acc, "accelerations, mm/s² (numpy float64)")
        .def_readonly("dt", &Record::dt, "time step, s")
        .def_readonly("path", &Record::path, "the path it was read from")
        .def_readonly("name", &Record::name, "the file's name: the batch program's record column")
        .def_readonly("units", &Record::units, "the units of acc: always 'mm/s2'")
        .def_readonly("format", &Record::format, "the format it was read as")
        .def("__repr__", [](const Record& r) {
            return "<vannoque.Record '" + r.path + "': " + std::to_string(r.acc.size()) +
                   " samples, dt = " + py::repr(py::float_(r.dt)).cast<std::string>() + " s>";
        });

    m.attr("STANDARD_GRAVITY") = kStandardGravity;

    m.def("read_record", &py_read_record, py::arg("path"), py::arg("format") = "auto",
          py::arg("units") = py::none(), py::arg("dt") = py::none(),
          py::arg("gravity") = kStandardGravity,
          R"(Reads a record file as vannoque-spectra does: format "auto", "plain", "at2" or
"columns"; units ("g", "m/s2", "cm/s2", "mm/s2") and dt (s) where the file does not state them;
gravity in mm/s² per g for a record in g. Returns a Record whose acc is in mm/s², converted as
the batch program converts it.)");

    m.def("periods", &py_periods, py::arg("grid"),
          R"(The batch program's period grids: "0.05:6:0.05" (count rounded ties to even, i*step +
start), "log:0.01:10:100", "0,0.01,0.1" or a sequence of numbers. Returns a float64 array.)");

    m.def("dampings", &py_dampings, py::arg("text"),
          R"(The batch program's damping ratios: "0.05" or "0.02,0.05,0.1", each 0 <= ratio < 1.
Returns a float64 array.)");

    m.def("response_spectrum", &py_response_spectrum, py::arg("acc"), py::arg("dt"),
          py::arg("periods"), py::arg("damping") = 0.05, py::arg("method") = "exact",
          py::arg("units") = "g", py::arg("threads") = py::none(),
          py::arg("gravity") = kStandardGravity, py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(),
          R"(Peaks of unit-mass oscillators starting from rest, as vannoque-spectra computes them.

acc: ground acceleration in units ("g", "m/s2", "cm/s2", "mm/s2"; g = gravity mm/s²), dt in s,
periods a grid as periods() takes it (0 gives the ground's row), damping a ratio, a sequence of
ratios or a text as dampings() takes it, method "exact" or "duhamel", threads the engine's
threads (all cores when None); baseline the order (0 … 6) of the least-squares polynomial
removed and filter "FL:FH" the acausal Butterworth band-pass (Hz, 0 for none), applied in that
order as vannoque-spectra's --baseline and --filter; the filter's zero pads (6/FL s at each end)
stay part of the record the results are taken from.
Returns a dict: damping (the ratio, or an array of them), period_s (periods,) and the float64
arrays SD_mm, SV_mm_s, SA_g, PSV_mm_s, PSA_g, each of shape (periods,) for one damping ratio and
(dampings, periods) for a sequence or a text; the duhamel method gives SD_mm and PSA_g only.
Faults raise ValueError with the engine's message.)");

    add_measures(m);
    add_suite(m);
}
