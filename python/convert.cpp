#include "convert.h"

#include <pybind11/stl.h>

#include <memory>

#include "input_checks.h"
#include "pipeline.h"

namespace vannoque::python {

namespace {

std::string shape_text(const py::array& a) {
    std::string text = "(";
    for (py::ssize_t i = 0; i < a.ndim(); ++i) text += (i ? ", " : "") + std::to_string(a.shape(i));
    return text + (a.ndim() == 1 ? ",)" : ")");
}

}  // namespace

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

Dampings dampings_of(const py::object& damping) {
    if (py::isinstance<py::str>(damping)) return {parse_dampings(damping.cast<std::string>()), false};
    const InArray a = InArray::ensure(damping);
    if (!a || a.ndim() > 1)
        throw py::value_error("damping must be a number, a sequence of numbers or a text");
    return {to_vector(a), a.ndim() == 0};
}

std::vector<py::ssize_t> shape_of(const Dampings& d, std::size_t periods) {
    if (d.one) return {py::ssize_t(periods)};
    return {py::ssize_t(d.ratios.size()), py::ssize_t(periods)};
}

py::object damping_entry(const Dampings& d) {
    if (d.one) return py::float_(d.ratios[0]);
    return py::array_t<double>(py::ssize_t(d.ratios.size()), d.ratios.data());
}

Processing processing_of(std::optional<int> baseline, const std::optional<std::string>& filter) {
    Processing p;
    p.baseline = baseline;
    if (filter) p.filter = parse_band(*filter);
    return p;
}

void batch_samples(Samples& out, const InArray& acc, double factor, double dt,
                   const Processing& processing, const char* which) {
    out.samples = std::span<const double>(acc.data(), std::size_t(acc.size()));
    try {
        check_record(out.samples, dt);
    } catch (const AppError& e) {
        if (!which) throw;
        throw AppError(std::string(which) + ": " + e.what());
    }
    if (factor != 1) {
        out.owned.assign(out.samples.begin(), out.samples.end());
        for (double& a : out.owned) a *= factor;
        out.samples = out.owned;
    }
    if (processing.any()) {
        out.owned = process_samples(out.samples, dt, processing).samples;
        out.samples = out.owned;
    }
}

}  // namespace vannoque::python
