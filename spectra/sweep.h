// The one place where the batch program asks for an oscillator's peaks over a list of periods:
// unit mass, the record at its own time step, from rest, every sample of the record.
#pragma once

#include <span>
#include <vector>

namespace vannoque::spectra {

enum class SweepMethod { Exact, Duhamel };

// Per period (each > 0): the exact method gives sd = peak |x| (mm), sv = peak |v| (mm/s) and
// sa = peak |absolute acceleration| (mm/s²); the Duhamel method sd = peak |u| (mm) only, sv and
// sa left empty. The record is in mm/s²; 0 ≤ damping < 1; dt > 0. Throws AppError.
struct Peaks {
    std::vector<double> sd, sv, sa;
};

Peaks response_peaks(std::span<const double> record, std::span<const double> periods, double dt,
                  double damping, SweepMethod method);

}  // namespace vannoque::spectra
