// Pairing record files by the component mark in their names.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "component_pairs.h"

namespace vannoque {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

TEST(ComponentPairs, PairsNamesThatDifferOnlyInAMark) {
    struct Case {
        const char* name;
        Names paths;
        Pairs pairs;
        Names unpaired;
    };
    const Case cases[] = {
        {"every mark, second listed first",
         {"ELC090.AT2", "ELC000.AT2", "a_EW.txt", "a_NS.txt", "CHY-E.csv", "CHY-N.csv",
          "st.HN2.txt", "st.HN1.txt", "st.HNN.txt", "st.HNE.txt", "p_FP.AT2", "p_FN.AT2"},
         {{"ELC000.AT2", "ELC090.AT2"},
          {"a_NS.txt", "a_EW.txt"},
          {"CHY-N.csv", "CHY-E.csv"},
          {"st.HN1.txt", "st.HN2.txt"},
          {"st.HNE.txt", "st.HNN.txt"},
          {"p_FN.AT2", "p_FP.AT2"}},
         {}},
        {"a mark inside a word or a number is none",
         {"NORTHR_X.AT2", "EORTHR_X.AT2", "S10000.txt", "S10090.txt"},
         {},
         {"NORTHR_X.AT2", "EORTHR_X.AT2", "S10000.txt", "S10090.txt"}},
        {"the mark's place decides, not the rest of the name",
         {"NORTHR/N_ST1_N.AT2", "NORTHR/N_ST1_E.AT2"},
         {{"NORTHR/N_ST1_N.AT2", "NORTHR/N_ST1_E.AT2"}},
         {}},
        {"other folders, other case, other length: no pair",
         {"one/ELC000.AT2", "two/ELC090.AT2", "x_ns.txt", "x_EW.txt", "q_N.AT2", "q_EW.AT2"},
         {},
         {"one/ELC000.AT2", "two/ELC090.AT2", "x_ns.txt", "x_EW.txt", "q_N.AT2", "q_EW.AT2"}},
        {"a third component and a lone one are reported",
         {"K_HNE.txt", "K_HNN.txt", "K_HNZ.txt", "lonely_000.AT2"},
         {{"K_HNE.txt", "K_HNN.txt"}},
         {"K_HNZ.txt", "lonely_000.AT2"}},
        {"each file pairs once",
         {"R_N.AT2", "R_E.AT2", "R_E.AT2"},
         {{"R_N.AT2", "R_E.AT2"}},
         {"R_E.AT2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComponentPairs got = pair_components(c.paths);
        EXPECT_EQ(got.pairs, c.pairs);
        EXPECT_EQ(got.unpaired, c.unpaired);
    }
}

}  // namespace
}  // namespace vannoque
