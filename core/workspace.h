// The analysis workspace: the imported record, the time-history table of the last solver run and
// the series of the last spectrum sweep. One instance lives for the whole program; the window
// owns it and hands it to every command.
//
// Units: mm, s, t, N; accelerations in mm/s², g = 9800 mm/s².
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace vannoque {

inline constexpr int kThColumns = 25;  // columns 0 to 24 of th_data

// One column per quantity; each column has nstep + 1 rows after a solver run.
using ThTable = std::array<std::vector<double>, kThColumns>;

// Column numbers read outside the solvers.
namespace th_col {
inline constexpr int kDisplacement = 21;
inline constexpr int kResponse = 22;
inline constexpr int kGroundAcc = 24;
}  // namespace th_col

struct Workspace {
    std::vector<double> wave_data;  // wave_count + 1 samples, mm/s², unscaled
    std::int32_t wave_count = 0;
    std::string record_name;  // the imported file's name (UTF-8); empty for a record set in memory

    ThTable th_data;

    std::vector<double> spec_period;  // spec_count + 2 entries, entry 0 always 0
    std::vector<double> spec_alpha;
    std::vector<double> spec_kdisp;
    std::int32_t spec_count = 0;

    std::vector<double> nigam_disp;  // nstep + 2 entries of the last exact-method run
    std::vector<double> nigam_acc;
};

// The resize rule of every workspace array: elements below both lengths keep their values,
// added elements are zero, and a negative length is refused with "Range check error" before
// anything changes. A resize to the unchanged length keeps the storage.
void resize_array(std::vector<double>& array, std::int64_t length);
void resize_table(ThTable& table, std::int64_t rows);

// Makes the samples (mm/s², unscaled) the workspace's record: wave_count becomes their number n
// and wave_data is resized to n + 1 elements under the resize rule, so element n keeps what stood
// there before. More samples than a 32-bit count holds are refused with "Range check error"
// before anything changes.
void install_record(Workspace& ws, std::span<const double> samples);

// Refuses a solver run that would read outside wave_data: no record imported yet, or a step
// count outside 0 ... wave_count. Changes nothing.
void check_record(const Workspace& ws, std::int32_t nstep);

// Refuses to read th_data rows 0 ... nstep that the last solver run did not compute: "No time
// history has been computed for %d steps". Every column is looked at, so a table whose columns
// differ in length is never read past the end of one. A negative nstep is refused too.
void check_time_history(const Workspace& ws, std::int32_t nstep);

}  // namespace vannoque
