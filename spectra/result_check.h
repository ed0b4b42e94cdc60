// Whether a result file of an earlier run is whole, so that --skip-existing may keep it. Result
// files reach the disk at the end of a batch (deferred_sync.h): a run cut off by a power cut
// before then may leave one empty, short or padded with zero bytes, and such a file is done again.
#pragma once

#include <QString>
#include <span>
#include <string_view>

#include "options.h"

namespace vannoque::spectra {

// A spectrum or RotD file is whole when it begins with its header, holds no zero byte, ends with
// a line break, and holds exactly `rows` rows for `name` (the rows' first column: one line each,
// more where the name itself holds a line break). A file that cannot be read is not whole.
bool result_file_whole(const QString& path, std::string_view header, const QString& name,
                       std::size_t rows);

// A Fourier file is whole when it begins with its header, holds no zero byte, ends with a line
// break, and after its FAS rows holds one FAS_smoothed row for each of `centres` within the
// range of those rows' frequencies, as the program writes them.
bool fourier_file_whole(const QString& path, std::span<const double> centres);

// What --skip-existing keeps of item `output` (a record's spectra, or a pair's RotD spectra with
// --rotd; named `name` in its rows): its file whole for the options' grid (periods × damping
// ratios), and for a record with --fourier its Fourier file whole too.
bool earlier_result_whole(const Options& options, const QString& output, const QString& name,
                          const QString& fourier_file);

}  // namespace vannoque::spectra
