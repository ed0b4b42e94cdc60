// The command line of vannoque-spectra.
#pragma once

#include <QString>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "record_readers.h"
#include "solvers.h"

namespace vannoque::spectra {

// A command line that cannot be run: exit status 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct Options {
    enum class Action { Run, Help, Version } action = Action::Run;
    std::vector<double> periods;   // s, in the order given; 0 is the ground's row
    std::vector<double> dampings;  // fractions of critical
    Method method = Method::Nigam;
    RecordOptions record;
    std::optional<QString> out_dir;
    std::optional<QString> plot;
    int jobs = 0;  // 0: every core
    bool skip_existing = false;
    std::vector<QString> files;
};

// The arguments after the program's name. Throws UsageError.
Options parse_options(const std::vector<std::string>& args);

// "a:b:step" (the window's counting rule: (b − a)/step rounded, ties to even), "log:a:b:n",
// a list "0,0.01,0.1" or "@file" (one period per line, '#' comments and blank lines allowed).
// Throws UsageError.
std::vector<double> parse_periods(std::string_view text);

// "0.05" or "0.02,0.05,0.1", each 0 ≤ ξ < 1. Throws UsageError.
std::vector<double> parse_dampings(std::string_view text);

std::string help_text();
std::string version_text();

}  // namespace vannoque::spectra
