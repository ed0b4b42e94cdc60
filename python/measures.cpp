// rotd, measures and fourier of the Python module: the columns of vannoque-spectra's --rotd,
// --measures and --fourier files, from Records or arrays in the units given, processed as the
// batch program processes a record.
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "convert.h"
#include "fourier.h"
#include "input_checks.h"
#include "measures.h"
#include "record_job.h"
#include "rotd_pair.h"

namespace vannoque::python {
namespace {

// dt of a pair: None or one number for both components, or one each, which must then agree as
// a pair's files must (once each component's own, a Record's, is known).
std::pair<py::object, py::object> pair_time_steps(const py::object& dt) {
    // py::array::ensure gives a null array when the object cannot be viewed as an array. A None or
    // a single number becomes a zero-dimensional array. In either case the same dt goes to both
    // components, and record_argument resolves each one from its own Record or from the given
    // number.
    const py::array steps = py::array::ensure(dt);
    if (!steps || steps.ndim() == 0) return {dt, dt};
    // Only a one-dimensional pair is split: dt=(0.01, 0.01) gives 0.01 to each component, while
    // three numbers or a 2×1 array are refused here.
    if (steps.ndim() != 1 || steps.size() != 2)
        throw py::value_error("dt must be a number or a pair of numbers, one per component");
    // The items are taken from the original object, not from the converted array, so each
    // component receives the Python object as it was given.
    return {dt[py::int_(0)], dt[py::int_(1)]};
}

// Builds the --rotd columns of two components. Arguments are converted and checked with the GIL
// held, both records are processed and paired inside the released block, and the rows are then
// reshaped into one array per column.
py::dict py_rotd(const py::object& acc1_in, const py::object& acc2_in, const py::object& dt_in,
                 const py::object& periods_in, const py::object& damping_in,
                 const std::optional<std::string>& units, std::optional<int> threads,
                 const py::object& gravity_in, std::optional<int> baseline,
                 const std::optional<std::string>& filter) {
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc1_in, acc2_in});
    // With dt=(0.01, 0.02) the components get different steps here, and require_same_time_step
    // refuses them once both are known.
    const auto [dt1, dt2] = pair_time_steps(dt_in);
    const RecordArgument acc1 = record_argument(acc1_in, "acc1", dt1, units, gravity);
    const RecordArgument acc2 = record_argument(acc2_in, "acc2", dt2, units, gravity);
    // Each component's dt is final only after record_argument, which takes a Record's own dt. So
    // the comparison follows both conversions, and once it passes, the common dt below is taken
    // from acc1.
    require_same_time_step("acc1", acc1.dt, "acc2", acc2.dt);
    const double dt = acc1.dt;
    // The binding defaults periods to None, so required refuses a call that omits it, naming rotd
    // and periods. grid then reads a text or a sequence of seconds.
    std::vector<double> periods = grid(required(periods_in, "rotd", "periods"));
    const Dampings dampings = dampings_of(damping_in);
    const Processing processing = processing_of(baseline, filter);

    std::vector<RotdRow> rows;
    {
        // Everything up to the dict is C++ work on converted arguments. An exception thrown inside
        // leaves through the guard's destructor, which takes the GIL back before pybind translates
        // the exception.
        py::gil_scoped_release release;
        check_dampings(dampings.ratios);
        Samples first, second;
        // Both components are processed separately with the same baseline and filter, each
        // labelled with its argument's name.
        batch_samples(first, acc1.acc, acc1.factor, dt, processing, "acc1");
        batch_samples(second, acc2.acc, acc2.factor, dt, processing, "acc2");
        std::vector<app::RotdCurve> curves;
        // Only the pairing runs under in_arena; preparing the samples above does not depend on
        // threads.
        in_arena(threads, [&] {
            curves = app::pair_rotd(first.samples, second.samples, dt,
                                    {periods, dampings.ratios, Method::Nigam, gravity});
        });
        // The curves' rows are concatenated in the order pair_rotd returns them, and column reads
        // them against shape. For example, 3 dampings and 40 periods give 120 rows and (3, 40)
        // arrays.
        for (const app::RotdCurve& curve : curves)
            rows.insert(rows.end(), curve.rows.begin(), curve.rows.end());
    }

    // shape_of gives (periods,) for one ratio and (dampings, periods) for a sequence or a text,
    // matching the form damping_entry gives the damping key.
    const std::vector<py::ssize_t> shape = shape_of(dampings, periods.size());
    py::dict out;
    out["damping"] = damping_entry(dampings);
    out["period_s"] = to_array(std::move(periods));
    out["RotD00_g"] = column(shape, rows, [](const RotdRow& r) { return r.rotd00; });
    out["RotD50_g"] = column(shape, rows, [](const RotdRow& r) { return r.rotd50; });
    out["RotD100_g"] = column(shape, rows, [](const RotdRow& r) { return r.rotd100; });
    out["GM_g"] = column(shape, rows, [](const RotdRow& r) { return r.gm; });
    // Unlike the four PSA columns, the angle is an integer column, so column is instantiated with
    // int64.
    out["RotD100_angle_deg"] =
        column<std::int64_t>(shape, rows, [](const RotdRow& r) { return r.rotd100_angle; });
    return out;
}

// Computes the intensity measures of one record through the batch program's record job, asking for
// measures only, and returns them as floats keyed by column name.
py::dict py_measures(const py::object& acc_in, const py::object& dt_in,
                     const std::optional<std::string>& units, std::optional<int> threads,
                     const py::object& gravity_in, std::optional<int> baseline,
                     const std::optional<std::string>& filter, const py::object& si_damping_in) {
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc_in});
    const RecordArgument acc = record_argument(acc_in, "acc", dt_in, units, gravity);
    const Processing processing = processing_of(baseline, filter);
    app::RecordJob job;
    job.spectrum.gravity = gravity;
    job.processing = processing;
    // rows = false and measures = true select which of record_quantities' results the job asks
    // for; only measures is read below.
    job.rows = false;
    job.measures = true;
    // A None si_damping falls back to kMeasureDamping, the same default the binding gives, so an
    // explicit None and an omitted argument agree.
    job.si_damping = real_number(si_damping_in, "si_damping").value_or(kMeasureDamping);
    IntensityMeasures m;
    {
        py::gil_scoped_release release;
        Samples record;
        // The measures are taken from these samples after the baseline and filter, the same
        // processing response_spectrum applies.
        batch_samples(record, acc.acc, acc.factor, acc.dt, processing);
        in_arena(threads,
                 [&] { m = *app::record_quantities(record.samples, acc.dt, job).measures; });
    }
    // In the order of the --measures columns.
    py::dict out;
    out["PGA_g"] = m.pga_g;
    out["PGV_mm_s"] = m.pgv_mm_s;
    out["PGD_mm"] = m.pgd_mm;
    out["arias_m_s"] = m.arias_m_s;
    out["D5_75_s"] = m.d5_75_s;
    out["D5_95_s"] = m.d5_95_s;
    out["CAV_m_s"] = m.cav_m_s;
    // The SI key is built from the damping the measures report: SI_mm at 0.05 and SI20_mm at 0.2,
    // as the docstring below states.
    out[si_column(m.si_damping).c_str()] = m.si_mm;
    out["ASI_g_s"] = m.asi_g_s;
    out["Tp_s"] = m.tp_s;
    out["Tm_s"] = m.tm_s;
    return out;
}

// A text as --fourier-frequencies takes it, or a sequence of frequencies in Hz.
std::vector<double> centres_of(const py::object& frequencies) {
    // A str goes through the --fourier-frequencies parser, so "log:0.1:50:200" and "0.5,1,2" both
    // work. Anything else must convert to a one-dimensional array of frequencies in Hz.
    if (py::isinstance<py::str>(frequencies))
        return parse_fourier_frequencies(frequencies.cast<std::string>());
    return to_vector(one_dimensional(frequencies, "fourier_frequencies"));
}

// Computes the raw and Konno–Ohmachi smoothed Fourier spectra of one record. This function takes
// no threads argument and calls record_quantities directly, outside in_arena.
py::dict py_fourier(const py::object& acc_in, const py::object& dt_in,
                    const std::optional<std::string>& units, double b, const py::object& gravity_in,
                    std::optional<int> baseline, const std::optional<std::string>& filter,
                    const py::object& fourier_frequencies) {
    // The gravity converts a record in g only, but is refused as every other function refuses
    // it: a gravity of 0 would turn a record in g into zeros.
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc_in});
    const RecordArgument acc = record_argument(acc_in, "acc", dt_in, units, gravity);
    const Processing processing = processing_of(baseline, filter);
    app::RecordJob job;
    job.processing = processing;
    job.rows = false;
    // Only the Fourier result is asked for. The job's spectrum settings, gravity included, stay at
    // their defaults.
    job.fourier = true;
    job.fourier_frequencies = centres_of(fourier_frequencies);
    job.smoothing_b = b;
    app::FourierResult f;
    {
        py::gil_scoped_release release;
        Samples record;
        batch_samples(record, acc.acc, acc.factor, acc.dt, processing);
        // The FourierResult is moved out of the returned optional, and its four vectors are then
        // moved on into to_array below.
        f = std::move(*app::record_quantities(record.samples, acc.dt, job).fourier);
    }
    py::dict out;
    out["frequency_hz"] = to_array(std::move(f.spectrum.frequency));
    out["FAS_mm_s"] = to_array(std::move(f.spectrum.amplitude));
    out["smoothed_frequency_hz"] = to_array(std::move(f.smoothed.frequency));
    out["FAS_smoothed_mm_s"] = to_array(std::move(f.smoothed.amplitude));
    return out;
}

}  // namespace

void add_measures(py::module_& m) {
    // dt, units and gravity default to None so that a Record can supply them; the conversions
    // refuse a missing one for bare arrays. periods also defaults to None but is required by
    // py_rotd, which is why it must be named after Records.
    m.def("rotd", &py_rotd, py::arg("acc1"), py::arg("acc2"), py::arg("dt") = py::none(),
          py::arg("periods") = py::none(), py::arg("damping") = 0.05, py::arg("units") = py::none(),
          py::arg("threads") = py::none(), py::arg("gravity") = py::none(),
          py::arg("baseline") = py::none(), py::arg("filter") = py::none(),
          R"(RotD spectra of two horizontal components (Boore 2010), as vannoque-spectra --rotd.

    vannoque.rotd(record1, record2, periods="log:0.05:5:40")
    vannoque.rotd(acc1_g, acc2_g, 0.01, "log:0.05:5:40", units="g")

acc1, acc2: the components (acc1 at 0°, acc2 at 90°; the shorter padded with zeros), each a
Record or a bare array as response_spectrum takes acc: a Record's acc (mm/s²), dt and gravity
are used; bare arrays need dt (s) and units ("g", "m/s2", "cm/s2", "mm/s2"), which must then fit
any Record among the two. dt: a number, or a pair (dt1, dt2) that must agree within 1e-6
relative. periods (s, required; name it after Records) and damping as response_spectrum takes
them; threads, gravity (mm/s² per g), baseline and filter as there.
Returns a dict: damping, period_s (s) and the float64 arrays RotD00_g, RotD50_g, RotD100_g,
GM_g (PSA in g) and RotD100_angle_deg (int64, degrees 0 … 179), each of shape (periods,) for
one damping ratio and (dampings, periods) for a sequence or a text.)");

    // si_damping defaults to kMeasureDamping itself, so the SI key stays SI_mm unless another
    // ratio is passed.
    m.def("measures", &py_measures, py::arg("acc"), py::arg("dt") = py::none(),
          py::arg("units") = py::none(), py::arg("threads") = py::none(),
          py::arg("gravity") = py::none(), py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(), py::arg("si_damping") = kMeasureDamping,
          R"(Intensity measures of one record, as a row of vannoque-spectra --measures.

    vannoque.measures(vannoque.read_record("quake.AT2"))
    vannoque.measures(acc_g, 0.01, units="g")

acc: a Record (its acc in mm/s², dt and gravity used) or a bare array with its dt (s) and units
("g", "m/s2", "cm/s2", "mm/s2"), as response_spectrum takes it; gravity mm/s² per g (default
the Record's, else 9806.65); threads, baseline and filter as there.
Returns a dict of floats in the file's column order, units in the names: PGA_g (g), PGV_mm_s
(mm/s), PGD_mm (mm), arias_m_s (m/s), D5_75_s, D5_95_s (s), CAV_m_s (m/s), SI_mm (mm), ASI_g_s
(g·s), Tp_s, Tm_s (s). si_damping is the damping ratio of SI (0 <= ratio < 1, as --si-damping):
at the default 0.05 its key is SI_mm, at any other it is named for it, SI20_mm at 0.2 (Housner's
spectrum intensity is quoted at 0.2). ASI and Tp are at 0.05.)");

    // b and fourier_frequencies default to the batch program's constants, so a call with a record
    // alone gives the --fourier file's columns.
    m.def("fourier", &py_fourier, py::arg("acc"), py::arg("dt") = py::none(),
          py::arg("units") = py::none(), py::arg("b") = kKonnoOhmachiB,
          py::arg("gravity") = py::none(), py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(), py::arg("fourier_frequencies") = kFourierFrequencies,
          R"(Fourier amplitude spectrum of one record, as vannoque-spectra --fourier writes it.

acc: a Record (its acc in mm/s², dt and gravity used) or a bare array with its dt (s) and units
("g", "m/s2", "cm/s2", "mm/s2"), as response_spectrum takes it; gravity mm/s² per g, for a
record in g (default the Record's, else 9806.65); baseline and filter as response_spectrum
takes them.
Returns a dict of float64 arrays: frequency_hz (Hz, 1/(n·dt) … the Nyquist frequency) and
FAS_mm_s (mm/s, |DFT|·dt of the record in mm/s²) at every frequency of the transform;
smoothed_frequency_hz (Hz) and FAS_smoothed_mm_s (mm/s), the Konno–Ohmachi smoothing (bandwidth
coefficient b; the batch program's is 40) at the frequencies of fourier_frequencies that lie
within frequency_hz's first and last. fourier_frequencies is a text as --fourier-frequencies
takes it ("log:0.1:50:200", the default, or "0.5,1,2") or a sequence of increasing frequencies
in Hz.)");
}

}  // namespace vannoque::python
