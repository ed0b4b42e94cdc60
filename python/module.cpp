// The Python module `vannoque`: the record readers, the spectrum pipeline, the measures
// (measures.cpp) and the design targets (suite.cpp) for NumPy. These files only convert and check
// arguments: Records, arrays and keywords in, the core's rows out as arrays, the core's AppError
// as ValueError with its message, an argument of the wrong kind as TypeError. The engine runs with
// the GIL released, in the caller's oneTBB arena (all cores) or in one of `threads` threads.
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
#include "record_checks.h"

namespace vannoque::python {
namespace {

// Parses a damping text as the batch option does and returns the ratios as a float64 array:
// dampings("0.02,0.05") gives [0.02, 0.05].
py::array_t<double> py_dampings(const std::string& text) {
    return to_array(parse_dampings(text));
}

// grid takes both a grid text and a sequence, so periods("0,0.01,0.1") and periods([0, 0.01, 0.1])
// give the same array.
py::array_t<double> py_periods(const py::object& text_or_sequence) {
    return to_array(grid(text_or_sequence));
}

// RecordInfo as a dict; None where the file says nothing.
py::dict info_dict(const GroundRecord& record) {
    const RecordInfo& i = record.info;
    // An empty string stands for a field with no value, so text maps it to None instead of an
    // empty str.
    const auto text = [](const std::string& s) -> py::object {
        return s.empty() ? py::object(py::none()) : py::object(py::str(s));
    };
    const auto number = [](const std::optional<double>& v) -> py::object {
        return v ? py::object(py::float_(*v)) : py::object(py::none());
    };
    // Both tables are indexed by the integer value of their enums, so their entries must stay in
    // the enums' order. The null first orientation entry is reported as None.
    static const char* const orientations[] = {nullptr, "horizontal", "vertical"};
    static const char* const sources[] = {"file", "given", "assumed"};
    py::dict d;
    // channel and channels are stored as they are, never None, unlike the text and number fields.
    d["channel"] = i.channel;
    d["channels"] = i.channels;
    d["network"] = text(i.network);
    d["station"] = text(i.station);
    d["location"] = text(i.location);
    d["channel_code"] = text(i.channel_code);
    d["component"] = text(i.component);
    const char* orientation = orientations[static_cast<int>(i.orientation)];
    d["orientation"] = orientation ? py::object(py::str(orientation)) : py::object(py::none());
    d["azimuth"] = number(i.azimuth);
    // An empty start_time_text result becomes None through text.
    d["start_time"] = text(start_time_text(i));
    d["units_found"] = text(i.units_found);
    d["units_source"] = sources[static_cast<int>(i.units_source)];
    // units_read bypasses text(), so it is always a str.
    d["units_read"] = units_text(i);
    d["header_peak_mm_s2"] = number(i.header_peak);
    return d;
}

// Reads one record file with the batch program's reader and wraps it as a Record whose acc is in
// mm/s² and whose gravity is the one the read used.
Record py_read_record(const std::filesystem::path& path, const std::string& format,
                      const std::optional<std::string>& units, std::optional<double> dt,
                      double gravity, const std::optional<std::filesystem::path>& stationxml) {
    RecordOptions options;
    // An unknown format is refused before any file is opened, with a message listing every
    // accepted name.
    const auto f = format_from_name(format);
    if (!f) throw AppError("format: '" + format + "' is none of " + format_names());
    options.format = *f;
    // units and dt are set only when given; otherwise the options keep their own values.
    if (units) options.units = units_named(*units);
    options.dt = dt;
    options.gravity = gravity;
    if (stationxml) options.stationxml = QString::fromStdString(stationxml->string());
    GroundRecord record;
    {
        // The file is read with the GIL released, so other Python threads keep running during the
        // read. Only C++ values are used inside the block.
        py::gil_scoped_release release;
        record = read_ground_record(QString::fromStdString(path.string()), options);
    }
    // A record in the wrong unit is warned of, as the batch program warns of it.
    if (const auto warning = pga_warning(record, gravity, "pass units=\"{}\""))
        if (PyErr_WarnEx(PyExc_UserWarning, (path.string() + ": " + *warning).c_str(), 1) != 0)
            throw py::error_already_set();
    // info is built from record.info before the return, where record.samples is moved into the
    // array.
    py::dict info = info_dict(record);
    // The array takes over the reader's vector: no copy.
    return {to_array(std::move(record.samples)),
            record.dt,
            gravity,
            path.string(),
            path.filename().string(),
            units_name(Units::MillimetresPerS2),
            format_name(record.format),
            std::move(info)};
}

// Computes the response spectrum of one record. Arguments are converted first, then the job is
// checked and run with the GIL released, and the rows are reshaped into one array per column.
py::dict py_response_spectrum(const py::object& acc_in, const py::object& dt_in,
                              const py::object& periods_in, const py::object& damping_in,
                              const std::string& method, const std::optional<std::string>& units,
                              std::optional<int> threads, const py::object& gravity_in,
                              std::optional<int> baseline,
                              const std::optional<std::string>& filter) {
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc_in});
    const RecordArgument acc = record_argument(acc_in, "acc", dt_in, units, gravity);
    const double dt = acc.dt;
    SpectrumRequest request;
    // The binding defaults periods to None, so required refuses a call that omits it, naming
    // response_spectrum and periods.
    request.periods = grid(required(periods_in, "response_spectrum", "periods"));
    const Dampings dampings = dampings_of(damping_in);
    request.dampings = dampings.ratios;
    // method_named refuses an unknown method name before any record is processed.
    request.method = method_named(method);
    request.gravity = gravity;
    const Processing processing = processing_of(baseline, filter);

    app::RecordJob job;
    job.spectrum = request;
    job.processing = processing;
    std::vector<SpectrumRow> rows;
    {
        py::gil_scoped_release release;
        check_dampings(request.dampings);
        // The job is checked against dt before the samples are processed, so a refused job costs
        // no processing.
        app::check_record_job(job, dt);
        Samples record;
        batch_samples(record, acc.acc, acc.factor, dt, processing);
        in_arena(threads,
                 [&] { rows = app::record_quantities(record.samples, dt, job).rows; });
    }

    const std::vector<py::ssize_t> shape = shape_of(dampings, request.periods.size());
    py::dict out;
    out["damping"] = damping_entry(dampings);
    out["period_s"] = to_array(std::move(request.periods));
    out["SD_mm"] = column(shape, rows, [](const SpectrumRow& r) { return r.sd; });
    // sv, sa and psv are optionals dereferenced only for the Nigam method. With duhamel the dict
    // lacks these three keys, as the docstring states.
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
    // AppError becomes vannoque.Error, a subclass of ValueError, so callers can catch either one;
    // its message is kept.
    py::register_exception<AppError>(m, "Error", PyExc_ValueError);

    // Every attribute is def_readonly, so a Record's acc, dt, gravity and other fields cannot be
    // reassigned from Python.
    py::class_<Record>(m, "Record", R"(A ground-motion record as read_record reads it from its file.

Every function that takes a record takes the Record itself and uses its acc (mm/s²), its dt (s)
and the gravity it was read with: vannoque.measures(vannoque.read_record(path)) is the row
vannoque-spectra --measures writes for the file.)")
        .def_readonly("acc", &Record::acc, "accelerations, mm/s² (numpy float64)")
        .def_readonly("dt", &Record::dt, "time step, s")
        .def_readonly("gravity", &Record::gravity,
                      "mm/s² per g it was read with: for the file's values in g, and for the "
                      "results in g of the functions given the Record")
        .def_readonly("path", &Record::path, "the path it was read from")
        .def_readonly("name", &Record::name, "the file's name: the batch program's record column")
        .def_readonly("units", &Record::units, "the units of acc: always 'mm/s2'")
        .def_readonly("format", &Record::format, "the format it was read as")
        .def_readonly("info", &Record::info,
                      "what the file says of it, None where it says nothing: channel and "
                      "channels (n of FILE#n, of how many), network, station, location, "
                      "channel_code, component, orientation ('horizontal', 'vertical'), azimuth "
                      "(degrees from north), start_time (ISO 8601 UTC), units_found (as the file "
                      "writes them), units_source ('file', 'given', 'assumed'), units_read ('gal', "
                      "'g (given)', 'mm/s2 (assumed)'), header_peak_mm_s2")
        .def("__repr__", [](const Record& r) {
            // dt goes through Python's float repr, so 0.01 prints as 0.01 rather than as
            // std::to_string's 0.010000.
            return "<vannoque.Record '" + r.path + "': " + std::to_string(r.acc.size()) +
                   " samples, dt = " + py::repr(py::float_(r.dt)).cast<std::string>() + " s>";
        });

    // STANDARD_GRAVITY exposes the same constant read_record uses as its default gravity.
    m.attr("STANDARD_GRAVITY") = kStandardGravity;

    // Unlike the other functions, read_record defaults gravity to kStandardGravity rather than
    // None: the value used here is stored in the Record and drawn on later.
    m.def("read_record", &py_read_record, py::arg("path"), py::arg("format") = "auto",
          py::arg("units") = py::none(), py::arg("dt") = py::none(),
          py::arg("gravity") = kStandardGravity, py::arg("stationxml") = py::none(),
          R"(Reads a record file as vannoque-spectra does: format "auto" (found from the content),
"plain", "at2", "columns", "knet", "cosmos", "dmg", "esm", "geonet", "mseed" or "sac"; units
("g", "m/s2", "cm/s2", "mm/s2") and dt (s) where the file does not state them; gravity in
mm/s² per g for a record in g; stationxml: the StationXML file of a miniSEED record (default
NET.STA.xml beside it). A file of several channels is read one channel at a time:
read_record("CE58667.V2#2") (a file of several named without #n is refused with the list).
A record whose PGA is above 10 g or below 1e-6 g (a file read in the wrong unit) gives a
UserWarning naming the units that would fix it.

Returns a Record: acc in mm/s² (whatever the file's units, converted as the batch program
converts them), dt in s, and the gravity, which the functions given the Record use for their
results in g. Pass the Record itself to them: its units travel with it.)");

    m.def("periods", &py_periods, py::arg("grid"),
          R"(The batch program's period grids: "0.05:6:0.05" (count rounded ties to even, i*step +
start), "log:0.01:10:100", "0,0.01,0.1" or a sequence of numbers. Returns a float64 array of
periods in s.)");

    m.def("dampings", &py_dampings, py::arg("text"),
          R"(The batch program's damping ratios: "0.05" or "0.02,0.05,0.1", each 0 <= ratio < 1.
Returns a float64 array of ratios (fractions of critical).)");

    m.def("response_spectrum", &py_response_spectrum, py::arg("acc"), py::arg("dt") = py::none(),
          py::arg("periods") = py::none(), py::arg("damping") = 0.05, py::arg("method") = "exact",
          py::arg("units") = py::none(), py::arg("threads") = py::none(),
          py::arg("gravity") = py::none(), py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(),
          R"(Peaks of unit-mass oscillators starting from rest, as vannoque-spectra computes them.

    vannoque.response_spectrum(record, periods="log:0.01:10:100")
    vannoque.response_spectrum(acc_g, 0.01, "log:0.01:10:100", units="g")

acc: the Record read_record returns (its acc in mm/s², its dt and its gravity are used; a dt,
units or gravity given too must be the Record's own), or a bare one-dimensional array of real
numbers, whose dt (s) and units ("g", "m/s2", "cm/s2", "mm/s2") must then be given: no unit is
assumed, and TypeError says what is missing.
periods: required, in s, a grid as periods() takes it (0 gives the ground's row); with a Record
name it (periods=...). damping: a ratio, a sequence of ratios or a text as dampings() takes it.
method "exact" or "duhamel". threads: the engine's threads (all cores when None; at most 4 per
core, more are capped as vannoque-spectra caps --jobs). gravity: mm/s² per g, converting acc in
g and dividing SA and PSA (default: the Record's, else 9806.65). baseline: the order (0 … 6)
of the least-squares polynomial removed; filter "FL:FH": the acausal Butterworth band-pass (Hz,
0 for none); applied in that order as vannoque-spectra's --baseline and --filter; the filter's
zero pads (6/FL s at each end) stay part of the record the results are taken from.
Returns a dict, units in the names: damping (the ratio, or an array of them), period_s (s) and
the float64 arrays SD_mm (mm), SV_mm_s (mm/s), SA_g (g), PSV_mm_s (mm/s), PSA_g (g), each of
shape (periods,) for one damping ratio and (dampings, periods) for a sequence or a text; the
duhamel method gives SD_mm and PSA_g only.
Faults raise ValueError with the engine's message, TypeError for an argument of the wrong kind.)");

    // The measures, suite and matching functions are added to the same module after Record has
    // been registered.
    add_measures(m);
    add_suite(m);
    add_match(m);
}
