// What every function of the Python module shares: arrays and keywords in, the core's vectors
// out as arrays, the record in its units turned into the batch program's samples (mm/s²,
// processed), and the engine run in `threads` threads. Conversion only; the work is the core's.
#pragma once

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <tbb/task_arena.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "errors.h"
#include "processing.h"
#include "record_readers.h"
#include "solvers.h"

namespace vannoque::python {

namespace py = pybind11;

// Float64, C order: a contiguous float64 array passes through without a copy.
using InArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

// A one-dimensional array of numbers; ValueError naming `what` otherwise.
InArray one_dimensional(const py::handle& object, const char* what);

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

// Runs work in an arena of `threads` threads, or in the caller's (all cores) when none is given.
template <class Work>
void in_arena(std::optional<int> threads, Work&& work) {
    if (!threads) return work();
    if (*threads < 1)
        throw AppError("threads: " + std::to_string(*threads) + " is not a thread count");
    tbb::task_arena arena(*threads);
    arena.execute(work);
}

// --baseline N and --filter FL:FH, read as the batch program reads them.
Processing processing_of(std::optional<int> baseline, const std::optional<std::string>& filter);

// A record as the batch program's samples: checked as check_record checks an array (its
// message led by `which` when one is given), in mm/s² (acc × the units' factor, as the readers
// convert), then processed by the core's process_samples (baseline, then the filter with its
// pads kept). `samples` points into acc itself when nothing changes it; otherwise into `owned`.
// Call without the GIL: acc is not touched through Python.
struct Samples {
    std::span<const double> samples;
    std::vector<double> owned;
};
void batch_samples(Samples& out, const InArray& acc, double factor, double dt,
                   const Processing& processing, const char* which = nullptr);

// The functions of measures.cpp (rotd, measures, fourier) and suite.cpp (design_spectrum,
// scale_factor), added to the module.
void add_measures(py::module_& m);
void add_suite(py::module_& m);

}  // namespace vannoque::python
