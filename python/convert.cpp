/*
 * Converts the Python module's arguments into what the core takes, and the core's vectors back
 * into NumPy arrays. An array passes a kind check (real_numbers) before any cast to float64, then
 * a shape check (one_dimensional); a scalar takes the same kind check through a 0-d array. A
 * record argument is either a Record, whose dt and units must match any given, or a bare array
 * whose dt and units must be given. gravity_of settles one gravity for all the Records of a call
 * before record_argument converts units with it. batch_samples then checks the samples, converts
 * them to mm/s² and processes them, and arena_threads sets the process-wide oneTBB worker limit on
 * its first call.
 */
#include "convert.h"

#include <pybind11/stl.h>
#include <tbb/global_control.h>
#include <tbb/info.h>

#include <cmath>
#include <limits>
#include <memory>

#include "input_checks.h"
#include "pipeline.h"
#include "threads.h"

namespace vannoque::python {

namespace {

// Writes the shape as Python prints a tuple: (5,) for one dimension, (3, 4) for two, () for none;
// the trailing comma appears only when ndim is 1.
std::string shape_text(const py::array& a) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < a.ndim(); ++i) text += (i ? ", " : "") + std::to_string(a.shape(i));
    return text + (a.ndim() == 1 ? ",)" : ")");
}

// What an array holds, in words, for the kinds that are no real numbers.
std::string kind_text(const py::dtype& type) {
    // The dtype's str as NumPy shows it, put in parentheses where the kind alone says too little.
    const std::string name = py::str(static_cast<const py::handle&>(type));
    switch (type.kind()) {
        case 'b':
            return "bool";
        case 'c':
            return "complex numbers (" + name + ")";
        case 'U':
        case 'S':
            return "text (" + name + ")";
        case 'O':
            return "Python objects";
        case 'M':
        case 'm':
            return "dates or times (" + name + ")";
        default:
            return name;
    }
}

// 'f', 'i' and 'u' are NumPy's kind codes for floats, signed integers and unsigned integers; bool
// has its own kind 'b', so it is refused.
bool is_real_kind(const py::dtype& type) {
    const char kind = type.kind();
    return kind == 'f' || kind == 'i' || kind == 'u';
}

// The Python type's name, taken from the object's type object before any NumPy conversion, so the
// message names exactly what was passed.
std::string type_name(const py::handle& object) {
    return Py_TYPE(object.ptr())->tp_name;
}

}  // namespace

InArray real_numbers(const py::handle& object, const char* what) {
    // NumPy's own conversion, with no dtype asked: a forced cast to float64 would turn complex
    // numbers into their real parts, True into 1 and a list of texts of numbers into numbers.
    const py::array a = py::array::ensure(object);
    if (!a) {
        // Again, for NumPy's reason (a ragged list, say).
        std::string reason = "NumPy cannot make an array of it";
        // ensure discards NumPy's error, so asarray is called again only to catch its message; if
        // this second call raises nothing, the generic reason stays.
        try {
            py::module_::import("numpy").attr("asarray")(object);
        } catch (const py::error_already_set& e) {
            reason = e.what();
        }
        throw py::value_error(std::string(what) + " must be an array of real numbers: " + reason);
    }
    // The kind is checked before InArray's forcecast, which would otherwise convert any kind it
    // can.
    if (!is_real_kind(a.dtype()))
        throw py::type_error(std::string(what) +
                             " must hold real numbers (floats or integers), not " +
                             kind_text(a.dtype()));
    // The data is already known to be real, so this cast only widens it or makes it contiguous;
    // int32 data, for example, becomes a new float64 array here.
    return InArray::ensure(a);
}

InArray one_dimensional(const py::handle& object, const char* what) {
    InArray a = real_numbers(object, what);
    // The shape is checked after the kind, so an array of the wrong kind reports its kind first; a
    // 0-d scalar and a 2-d table are both refused here.
    if (a.ndim() != 1)
        throw py::value_error(std::string(what) + " must be one-dimensional, not of shape " +
                              shape_text(a));
    return a;
}

// None means the argument was left out. ensure turns a Python float or int, or a NumPy scalar,
// into a 0-d array whose kind is checked as an array's is. A list, even one of a single number,
// has ndim 1 and is refused, as is anything ensure cannot convert, and a bool (kind 'b').
std::optional<double> real_number(const py::handle& object, const char* what) {
    if (object.is_none()) return std::nullopt;
    const py::array a = py::array::ensure(object);
    if (!a || a.ndim() != 0 || !is_real_kind(a.dtype()))
        throw py::type_error(std::string(what) + " must be a real number, not " +
                             type_name(object));
    // Casts the 0-d array to float64 and reads its single value.
    return *InArray::ensure(a).data();
}

// The overload for py::object arguments, whose absence shows as None, their default in the
// signature.
const py::object& required(const py::object& value, const char* function, const char* name) {
    if (value.is_none())
        throw py::type_error(std::string(function) + "() missing required argument '" + name + "'");
    return value;
}

// Walks the records in order and skips those that are not Records. When no gravity is given, the
// first Record supplies it and is kept in first; every later Record must carry exactly the same
// double. A mismatch while first is still null means the given gravity differs, and the message
// blames the argument. Otherwise two Records disagree and both are named. For example, given None,
// with A read at 9806.65 and B at 9810: the gravity comes from A, then B differs, and the message
// names A and B.
double gravity_of(std::optional<double> given, std::initializer_list<py::handle> records) {
    std::optional<double> gravity = given;
    const Record* first = nullptr;
    for (const py::handle& h : records) {
        if (!py::isinstance<Record>(h)) continue;
        const Record& r = h.cast<const Record&>();
        if (!gravity) {
            gravity = r.gravity;
            first = &r;
        } else if (*gravity != r.gravity) {
            const std::string read = detail::shortest(r.gravity);
            if (!first)
                throw py::value_error(
                    "gravity " + detail::shortest(*gravity) + " mm/s² differs from the " + read +
                    " mm/s² " + r.path +
                    " was read with; read it with gravity=" + detail::shortest(*gravity));
            throw py::value_error(first->path + " was read with gravity " +
                                  detail::shortest(first->gravity) + " mm/s² but " + r.path +
                                  " with " + read + " mm/s²; read both with the same");
        }
    }
    // Standard gravity applies only when nothing was given and no Record was passed; check_gravity
    // runs on every path, a Record's gravity included.
    const double g = gravity.value_or(kStandardGravity);
    check_gravity(g);
    return g;
}

RecordArgument record_argument(const py::handle& acc, const char* what, const py::handle& step,
                               const std::optional<std::string>& units, double gravity) {
    if (py::isinstance<Record>(acc)) {
        const Record& r = acc.cast<const Record&>();
        const Units own = units_named(r.units);
        std::optional<double> dt;
        // dt is read inside try so that a type error from a grid text given in dt's position can
        // carry the hint below.
        try {
            dt = real_number(step, "dt");
        } catch (const py::type_error& e) {
            // response_spectrum(record, "0.05:6:0.05") puts the grid in dt's place.
            throw py::type_error(std::string(e.what()) +
                                 "; a Record carries its dt: name the arguments after it "
                                 "(periods=...)");
        }
        // An exact comparison: a dt given with a Record must be the record's own value, not merely
        // close to it.
        if (dt && *dt != r.dt)
            throw py::value_error("dt " + detail::shortest(*dt) + " s differs from the time step " +
                                  detail::shortest(r.dt) + " s of " + r.path +
                                  "; leave dt out with a Record");
        // Compared as Units rather than as text, so any two names that units_from_name maps to the
        // same Units agree.
        if (units && units_named(*units) != own)
            throw py::value_error("units '" + *units + "' differ from those of " + r.path + ", '" +
                                  r.units + "'; leave units out with a Record");
        return {InArray::ensure(r.acc), r.dt, units_factor(own, gravity)};
    }
    InArray a = one_dimensional(acc, what);
    const std::optional<double> dt = real_number(step, "dt");
    // dt is checked before units, so a bare array missing both reports dt first.
    if (!dt)
        throw py::type_error(std::string(what) +
                             " is a bare array: give its time step, dt (s), or pass the Record "
                             "read_record returns, which carries it");
    if (!units)
        throw py::type_error(std::string(what) +
                             " is a bare array: give its units, units=\"g\", \"m/s2\", \"cm/s2\" "
                             "or \"mm/s2\", or pass the Record read_record returns, which "
                             "carries them");
    // The factor is that of the named units at this call's gravity.
    return {std::move(a), *dt, units_factor(units_named(*units), gravity)};
}

int arena_threads(int threads) {
    if (threads < 1)
        throw AppError("threads: " + std::to_string(threads) + " is not a thread count");
    // oneTBB's default concurrency, taken as the number of cores the caps are measured against.
    const int cores = tbb::info::default_concurrency();
    // Held until the process ends: one for every call, since concurrent limits would take the
    // smallest of them.
    static tbb::global_control workers(
        tbb::global_control::max_allowed_parallelism,
        std::size_t(capped_threads(std::numeric_limits<int>::max(), cores)));
    // The arena's own size: this request, capped in the same way.
    return capped_threads(threads, cores);
}

std::vector<double> to_vector(const InArray& a) {
    // InArray is contiguous in C order, so data() to data()+size() covers every element in order;
    // the values are copied.
    return {a.data(), a.data() + a.size()};
}

// The vector moves to the heap, the returned array views its buffer without a copy, and the
// capsule deletes the vector when NumPy frees the array. release comes after the capsule is built
// so that, if building it throws, unique_ptr still frees the vector.
py::array_t<double> to_array(std::vector<double>&& values) {
    auto owned = std::make_unique<std::vector<double>>(std::move(values));
    const py::ssize_t n = py::ssize_t(owned->size());
    const double* data = owned->data();
    py::capsule owner(owned.get(), [](void* v) { delete static_cast<std::vector<double>*>(v); });
    owned.release();
    return py::array_t<double>(n, data, owner);
}

Units units_named(const std::string& name) {
    const auto units = units_from_name(name);
    // An unknown name is refused with the four names units_from_name accepts.
    if (!units) throw AppError("units: '" + name + "' is none of g, m/s2, cm/s2, mm/s2");
    return *units;
}

Method method_named(const std::string& name) {
    // The Python name "exact" selects Method::Nigam.
    if (name == "exact") return Method::Nigam;
    if (name == "duhamel") return Method::Duhamel;
    throw AppError("method: '" + name + "' is neither exact nor duhamel");
}

std::vector<double> grid(const py::object& periods) {
    // A text goes to the batch program's grid parser; anything else must be a one-dimensional real
    // array, and the empty check below covers that array path.
    if (py::isinstance<py::str>(periods)) return parse_period_grid(periods.cast<std::string>());
    std::vector<double> p = to_vector(one_dimensional(periods, "periods"));
    if (p.empty()) throw py::value_error("periods is empty: give at least one period");
    return p;
}

Dampings dampings_of(const py::object& damping) {
    // A text never sets one, even when it names a single ratio, so its results keep the (dampings,
    // periods) shape. A 0-d array, a bare number, sets one: 0.05 gives ratios {0.05} with one
    // true, while [0.05] gives one false.
    if (py::isinstance<py::str>(damping)) return {parse_dampings(damping.cast<std::string>()), false};
    const InArray a = real_numbers(damping, "damping");
    if (a.ndim() > 1)
        throw py::value_error("damping must be a number, a sequence of numbers or a text");
    return {to_vector(a), a.ndim() == 0};
}

std::vector<py::ssize_t> shape_of(const Dampings& d, std::size_t periods) {
    // For example, 3 ratios and 100 periods give (3, 100); a single ratio given as a number gives
    // (100,).
    if (d.one) return {py::ssize_t(periods)};
    return {py::ssize_t(d.ratios.size()), py::ssize_t(periods)};
}

py::object damping_entry(const Dampings& d) {
    if (d.one) return py::float_(d.ratios[0]);
    // Constructed without a base, so NumPy gets its own copy of the ratios.
    return py::array_t<double>(py::ssize_t(d.ratios.size()), d.ratios.data());
}

Processing processing_of(std::optional<int> baseline, const std::optional<std::string>& filter) {
    Processing p;
    p.baseline = baseline;
    // filter is parsed only when given; baseline passes through as is, and None leaves it off.
    if (filter) p.filter = parse_band(*filter);
    return p;
}

void batch_samples(Samples& out, const InArray& acc, double factor, double dt,
                   const Processing& processing, const char* which) {
    // Starts as a view of acc's own buffer; each later step repoints it.
    out.samples = std::span<const double>(acc.data(), std::size_t(acc.size()));
    try {
        check_record(out.samples, dt);
        check_conversion(out.samples, factor);
    } catch (const AppError& e) {
        // Without which, the error propagates unchanged; with it, the name is put in front so a
        // pair's messages tell acc1 from acc2.
        if (!which) throw;
        throw AppError(std::string(which) + ": " + e.what());
    }
    // A factor of exactly 1 (mm/s² input) skips the copy and leaves samples on acc.
    if (factor != 1) {
        out.converted.assign(out.samples.begin(), out.samples.end());
        for (double& a : out.converted) a *= factor;
        out.samples = out.converted;
    }
    // processed is built from the current samples, whether acc or converted, so converted must not
    // change while it is built. samples then ends pointing at processed's samples, so out must
    // stay alive for as long as samples is used.
    out.processed.emplace(out.samples, dt, processing);
    out.samples = out.processed->samples();
}

}  // namespace vannoque::python
