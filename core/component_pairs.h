// Pairs of horizontal components among record files, by their names: two files pair when their
// names differ only in a component mark at the same place of the file name, one of
//     000/090   NS/EW   N/E   HN1/HN2   HNE/HNN   FN/FP
// (the first of each is the pair's first component). A mark counts only where it stands apart:
// a mark that begins (ends) with a letter must not have a letter just before (after) it, one
// that begins (ends) with a digit no digit, so the N of "NORTHR" or the 000 of "10000" is no
// mark. Folders must be the same; letters compare exactly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace vannoque {

struct ComponentPairs {
    std::vector<std::pair<std::string, std::string>> pairs;  // in the order of first components
    std::vector<std::string> unpaired;                       // in the order given
};

// Each path is used at most once; a path that could pair with several takes the first
// partner in the order given.
ComponentPairs pair_components(const std::vector<std::string>& paths);

}  // namespace vannoque
