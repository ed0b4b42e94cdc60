#include "format_support.h"
#include "format_table.h"

namespace vannoque::formats {
namespace {
bool is_mseed(const Probe&) { return false; }
Records read_mseed(const Source& s) { fail_file(s.name, "todo"); }
}  // namespace
extern const Format kMiniSeedFormat{RecordFormat::MiniSeed, "mseed", "miniSEED", true, is_mseed, read_mseed};
}  // namespace vannoque::formats
