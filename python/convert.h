// What every function of the Python module shares: arrays and keywords in, the core's vectors
// out as arrays, a record (a Record, or a bare array with its dt and units) turned into the batch
// program's samples (mm/s², processed), and the engine run in `threads` threads. Conversion and
// the checks of the arguments only; the work is the core's.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <tbb/task_arena.h>

#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "errors.h"
#include "processing.h"
#include "record_job.h"
#include "record_readers.h"
#include "solvers.h"

namespace vannoque::python {

namespace py = pybind11;

// Float64, C order: a contiguous float64 array passes through without a copy. Made only from
// arrays of real numbers (real_numbers), so that the cast loses nothing but a long double's
// last digits.
using InArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// An array of real numbers (floats or integers) as float64. TypeError naming `what` for anything
// NumPy would cast with a loss or a guess: complex, bool, text, objects, dates.
InArray real_numbers(const py::handle& object, const char* what);

// A one-dimensional array of real numbers; ValueError naming `what` for another shape.
InArray one_dimensional(const py::handle& object, const char* what);

// A real number given as a Python or NumPy scalar; nothing for None. TypeError naming `what`
// for any other kind (a bool, a complex number, a text).
std::optional<double> real_number(const py::handle& object, const char* what);

// What read_record returns: the samples in mm/s², converted with `gravity` where the file was in
// g, so that a function given the Record uses that gravity for its results in g too.
struct Record {
    py::array_t<double> acc;  // mm/s²
    double dt;
    double gravity;                         // mm/s² per g
    std::string path, name, units, format;  // name: the file's name, as the batch's record column
    py::dict info;  // what the file says of it: station, component, the units found, …
};

// The gravity (mm/s² per g) of a call: the one given, else that of the Records among `records`
// (which must agree), else standard gravity. A given gravity that differs from a Record's is
// refused: the record's samples were converted with its own. ValueError for one that is not a
// positive number.
double gravity_of(std::optional<double> given, std::initializer_list<py::handle> records);

// A record argument as the engine takes it: a Record, whose dt and units come with it (a dt or
// units given as well must be its own), or a bare array of real numbers, whose dt and units must
// be given (TypeError naming the fix otherwise: no unit is assumed). `what` names the argument
// in the messages ("acc", "acc1").
struct RecordArgument {
    InArray acc;
    double dt;
    double factor;  // mm/s² per unit of acc
};
RecordArgument record_argument(const py::handle& acc, const char* what, const py::handle& dt,
                               const std::optional<std::string>& units, double gravity);

// TypeError for a required argument left out, as Python words it ("f() missing required argument
// 'periods'"): an argument after an optional one (dt) cannot be required in the signature.
template <class T>
const T& required(const std::optional<T>& value, const char* function, const char* name) {
    if (!value)
        throw py::type_error(std::string(function) + "() missing required argument '" + name + "'");
    return *value;
}
const py::object& required(const py::object& value, const char* function, const char* name);

std::vector<double> to_vector(const InArray& a);

// The vector handed to numpy, which frees it: no copy.
py::array_t<double> to_array(std::vector<double>&& values);

// An array of `shape` filled from field(row) over rows, in their order.
template <class T = double, class Row, class Field>
py::array_t<T> column(const std::vector<py::ssize_t>& shape, const std::vector<Row>& rows,
                      Field field) {
    py::array_t<T> out(shape);
    T* p = out.mutable_data();
    for (const Row& r : rows) *p++ = field(r);
    return out;
}

Units units_named(const std::string& name);

// "exact" or "duhamel", as --method takes them.
Method method_named(const std::string& name);

// A grid text as the batch program's --periods takes it, or a sequence of numbers.
std::vector<double> grid(const py::object& periods);

// A damping ratio, a sequence of them or a text as --damping takes it; `one` tells a single
// number (results of shape (periods,)) from a sequence or a text (shape (dampings, periods)).
struct Dampings {
    std::vector<double> ratios;
    bool one = false;
};
Dampings dampings_of(const py::object& damping);

// (periods,) for one damping ratio, else (dampings, periods); and the dict's damping entry.
std::vector<py::ssize_t> shape_of(const Dampings& d, std::size_t periods);
py::object damping_entry(const Dampings& d);

// The threads of an arena for `threads` as given: refused below 1, capped as the batch program
// caps --jobs (capped_threads). Raises oneTBB's limit on workers to the cap once, as the batch
// program does, so that an arena of more threads than cores gets them, without oneTBB's warning.
int arena_threads(int threads);

// Runs work in an arena of `threads` threads, or in the caller's (all cores) when none is given.
template <class Work>
void in_arena(std::optional<int> threads, Work&& work) {
    if (!threads) return work();
    tbb::task_arena arena(arena_threads(*threads));
    arena.execute(work);
}

// --baseline N and --filter FL:FH, read as the batch program reads them.
Processing processing_of(std::optional<int> baseline, const std::optional<std::string>& filter);

// A record as the batch program's samples: checked as check_record and check_conversion check
// an array (its message led by `which` when one is given), in mm/s² (acc × the units' factor, as
// the readers convert), then processed as app's record job processes a record (baseline, then
// the filter with its pads kept). `samples` points into acc itself when nothing changes it;
// otherwise into `converted` or `processed`. Call without the GIL: acc is not touched through
// Python.
struct Samples {
    std::span<const double> samples;
    std::vector<double> converted;
    std::optional<app::ProcessedSamples> processed;
};
void batch_samples(Samples& out, const InArray& acc, double factor, double dt,
                   const Processing& processing, const char* which = nullptr);

// The functions of measures.cpp (rotd, measures, fourier), suite.cpp (design_spectrum,
// scale_factor) and match.cpp (match, match_pair), added to the module.
void add_match(py::module_& m);
void add_measures(py::module_& m);
void add_suite(py::module_& m);

}  // namespace vannoque::python
