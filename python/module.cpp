// The Python module `vannoque`: the record readers and the spectrum pipeline for NumPy. This file
// only converts: arrays and keywords in, the pipeline's rows out as arrays, the core's AppError
// as ValueError with its message. The engine runs with the GIL released, in the caller's oneTBB
// arena (all cores) or in one of `threads` threads.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <pybind11/stl/filesystem.h>
#include <tbb/task_arena.h>

#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "errors.h"
#include "input_checks.h"
#include "pipeline.h"
#include "record_readers.h"

namespace py = pybind11;

namespace vannoque {
namespace {

// Float64, C order: a contiguous float64 array passes through without a copy.
using InArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::string shape_text(const py::array& a) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < a.ndim(); ++i) text += (i ? ", " : "") + std::to_string(a.shape(i));
    return text + (a.ndim() == 1 ? ",)" : ")");
}

InArray one_dimensional(const py::handle& object, const char* what) {
    InArray a = InArray::ensure(object);
    if (!a) throw py::value_error(std::string(what) + " must be an array of numbers");
    if (a.ndim() != 1)
        throw py::value_error(std::string(what) + " must be one-dimensional, not of shape " +
                              shape_text(a));
    return a;
}

std::vector<double> to_vector(const InArray& a) {
    return {a.data(), a.data() + a.size()};
}

Units units_named(const std::string& name) {
    const auto units = units_from_name(name);
    if (!units) throw AppError("units: '" + name + "' is none of g, m/s2, cm/s2, mm/s2");
    return *units;
}

Method method_named(const std::string& name) {
    if (name == "exact") return Method::Nigam;
    if (name == "duhamel") return Method::Duhamel;
    throw AppError("method: '" + name + "' is neither exact nor duhamel");
}

std::vector<double> grid(const py::object& periods) {
    if (py::isinstance<py::str>(periods)) return parse_period_grid(periods.cast<std::string>());
    return to_vector(one_dimensional(periods, "periods"));
}

py::array_t<double> py_dampings(const std::string& text) {
    const std::vector<double> d = parse_dampings(text);
    return py::array_t<double>(py::ssize_t(d.size()), d.data());
}

py::array_t<double> py_periods(const py::object& text_or_sequence) {
    const std::vector<double> p = grid(text_or_sequence);
    return py::array_t<double>(py::ssize_t(p.size()), p.data());
}

// Runs work in an arena of `threads` threads, or in the caller's (all cores) when none is given.
template <class Work>
void in_arena(std::optional<int> threads, Work&& work) {
    if (!threads) return work();
    if (*threads < 1)
        throw AppError("threads: " + std::to_string(*threads) + " is not a thread count");
    tbb::task_arena arena(*threads);
    arena.execute(work);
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
    auto samples = std::make_unique<std::vector<double>>();
    GroundRecord record;
    {
        py::gil_scoped_release release;
        record = read_ground_record(QString::fromStdString(path.string()), options);
        *samples = std::move(record.samples);
    }
    // The array takes over the reader's vector: no copy.
    const py::ssize_t n = py::ssize_t(samples->size());
    const double* data = samples->data();
    py::capsule owner(samples.get(), [](void* v) { delete static_cast<std::vector<double>*>(v); });
    samples.release();
    return {py::array_t<double>(n, data, owner),
            record.dt,
            path.string(),
            path.filename().string(),
            units_name(Units::MillimetresPerS2),
            format_name(record.format)};
}

py::dict py_response_spectrum(const py::object& acc_in, double dt, const py::object& periods_in,
                              const py::object& damping_in, const std::string& method,
                              const std::string& units, std::optional<int> threads,
                              double gravity) {
    const InArray acc = one_dimensional(acc_in, "acc");
    SpectrumRequest request;
    request.periods = grid(periods_in);
    bool one_damping = false;
    if (py::isinstance<py::str>(damping_in)) {
        request.dampings = parse_dampings(damping_in.cast<std::string>());
    } else {
        const InArray damping = InArray::ensure(damping_in);
        if (!damping || damping.ndim() > 1)
            throw py::value_error("damping must be a number, a sequence of numbers or a text");
        one_damping = damping.ndim() == 0;
        request.dampings = to_vector(damping);
    }
    request.method = method_named(method);
    request.gravity = gravity;
    const double factor = units_factor(units_named(units), gravity);

    std::vector<SpectrumRow> rows;
    {
        py::gil_scoped_release release;
        std::vector<double> scaled;
        std::span<const double> record(acc.data(), std::size_t(acc.size()));
        check_record(record, dt);
        check_dampings(request.dampings);
        check_duhamel_periods(request.method, request.periods, dt);
        if (factor != 1) {
            scaled.assign(record.begin(), record.end());
            for (double& a : scaled) a *= factor;
            record = scaled;
        }
        in_arena(threads, [&] { rows = response_spectrum(record, dt, request); });
    }

    const py::ssize_t nd = py::ssize_t(request.dampings.size());
    const py::ssize_t np = py::ssize_t(request.periods.size());
    std::vector<py::ssize_t> shape{nd, np};
    if (one_damping) shape.erase(shape.begin());
    const auto column = [&](auto field) {
        py::array_t<double> out(shape);
        double* p = out.mutable_data();
        for (const SpectrumRow& r : rows) *p++ = field(r);
        return out;
    };
    py::dict out;
    if (one_damping)
        out["damping"] = request.dampings[0];
    else
        out["damping"] = py::array_t<double>(nd, request.dampings.data());
    out["period_s"] = py::array_t<double>(np, request.periods.data());
    out["SD_mm"] = column([](const SpectrumRow& r) { return r.sd; });
    if (request.method == Method::Nigam) {
        out["SV_mm_s"] = column([](const SpectrumRow& r) { return *r.sv; });
        out["SA_g"] = column([](const SpectrumRow& r) { return *r.sa; });
        out["PSV_mm_s"] = column([](const SpectrumRow& r) { return *r.psv; });
    }
    out["PSA_g"] = column([](const SpectrumRow& r) { return r.psa; });
    return out;
}

}  // namespace
}  // namespace vannoque

PYBIND11_MODULE(vannoque, m) {
    using namespace vannoque;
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
          py::arg("gravity") = kStandardGravity,
          R"(Peaks of unit-mass oscillators starting from rest, as vannoque-spectra computes them.

acc: ground acceleration in units ("g", "m/s2", "cm/s2", "mm/s2"; g = gravity mm/s²), dt in s,
periods a grid as periods() takes it (0 gives the ground's row), damping a ratio, a sequence of
ratios or a text as dampings() takes it, method "exact" or "duhamel", threads the engine's threads (all cores when None).
Returns a dict: damping (the ratio, or an array of them), period_s (periods,) and the float64
arrays SD_mm, SV_mm_s, SA_g, PSV_mm_s, PSA_g, each of shape (periods,) for one damping ratio and
(dampings, periods) for a sequence or a text; the duhamel method gives SD_mm and PSA_g only.
Faults raise ValueError with the engine's message.)");
}
