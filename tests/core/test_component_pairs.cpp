// Pairing record files by the component mark in their names, or by the azimuths, stations and
// start times their readers give.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "component_pairs.h"

namespace vannoque {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;
using Names = std::vector<std::string>;

struct Case {
    const char* name;
    Names paths;
    Pairs pairs;
    Names unpaired, verticals;
};

void expect_cases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ComponentPairs got = pair_components(c.paths);
        EXPECT_EQ(got.pairs, c.pairs);
        EXPECT_EQ(got.unpaired, c.unpaired);
        EXPECT_EQ(got.verticals, c.verticals);
    }
}

TEST(ComponentPairs, PairsNamesThatDifferOnlyInAMark) {
    expect_cases({
        {"every mark, second listed first",
         {"ELC090.AT2", "ELC000.AT2", "a_EW.txt", "a_NS.txt", "CHY-E.csv", "CHY-N.csv",
          "st.HN2.txt", "st.HN1.txt", "st.HNN.txt", "st.HNE.txt", "p_FP.AT2", "p_FN.AT2",
          "s-H2.AT2", "s-H1.AT2", "m_Y.csv", "m_X.csv"},
         {{"ELC000.AT2", "ELC090.AT2"},
          {"a_NS.txt", "a_EW.txt"},
          {"CHY-N.csv", "CHY-E.csv"},
          {"st.HN1.txt", "st.HN2.txt"},
          {"st.HNE.txt", "st.HNN.txt"},
          {"p_FN.AT2", "p_FP.AT2"},
          {"s-H1.AT2", "s-H2.AT2"},
          {"m_X.csv", "m_Y.csv"}},
         {},
         {}},
        {"a mark inside a word, or followed by a digit, is none; a PEER record number no azimuth",
         {"NORTHR_X.AT2", "EORTHR_X.AT2", "S000123.txt", "S090123.txt", "RSN175_A.AT2",
          "RSN265_A.AT2"},
         {},
         {"NORTHR_X.AT2", "EORTHR_X.AT2", "S000123.txt", "S090123.txt", "RSN175_A.AT2",
          "RSN265_A.AT2"},
         {}},
        {"the mark's place decides, not the rest of the name",
         {"NORTHR/N_ST1_N.AT2", "NORTHR/N_ST1_E.AT2"},
         {{"NORTHR/N_ST1_N.AT2", "NORTHR/N_ST1_E.AT2"}},
         {},
         {}},
        {"other folders, other case, other length: no pair",
         {"one/ELC000.AT2", "two/ELC090.AT2", "x_ns.txt", "x_EW.txt", "q_N.AT2", "q_EW.AT2"},
         {},
         {"one/ELC000.AT2", "two/ELC090.AT2", "x_ns.txt", "x_EW.txt", "q_N.AT2", "q_EW.AT2"},
         {}},
        {"a third component and a lone one are reported, the vertical also apart",
         {"K_HNE.txt", "K_HNN.txt", "K_HNZ.txt", "lonely_000.AT2"},
         {{"K_HNE.txt", "K_HNN.txt"}},
         {"K_HNZ.txt", "lonely_000.AT2"},
         {"K_HNZ.txt"}},
        {"each file pairs once",
         {"R_N.AT2", "R_E.AT2", "R_E.AT2"},
         {{"R_N.AT2", "R_E.AT2"}},
         {"R_E.AT2"},
         {}},
        {"azimuths 90° apart, the second 90° clockwise from the first",
         {"SYL090.AT2", "SYL360.AT2", "LOS000.AT2", "LOS270.AT2", "A045.AT2", "A135.AT2",
          "B000.AT2", "B180.AT2", "C000.AT2", "C361.AT2"},
         {{"SYL360.AT2", "SYL090.AT2"},
          {"LOS270.AT2", "LOS000.AT2"},
          {"A045.AT2", "A135.AT2"}},
         {"B000.AT2", "B180.AT2", "C000.AT2", "C361.AT2"},
         {}},
    });
}

TEST(ComponentPairs, RealNameStyles) {
    expect_cases({
        {"PEER NGA-West2, a station code before the azimuth, and its vertical",
         {"RSN175_IMPVALL.H_H-E12140.AT2", "RSN175_IMPVALL.H_H-E12230.AT2",
          "RSN175_IMPVALL.H_H-E12-UP.AT2"},
         {{"RSN175_IMPVALL.H_H-E12140.AT2", "RSN175_IMPVALL.H_H-E12230.AT2"}},
         {"RSN175_IMPVALL.H_H-E12-UP.AT2"},
         {"RSN175_IMPVALL.H_H-E12-UP.AT2"}},
        {"PEER 000/090",
         {"RSN753_LOMAP_CLS090.AT2", "RSN753_LOMAP_CLS000.AT2"},
         {{"RSN753_LOMAP_CLS000.AT2", "RSN753_LOMAP_CLS090.AT2"}},
         {},
         {}},
        {"K-NET EW, NS and UD",
         {"AOM0011801241951.EW", "AOM0011801241951.NS", "AOM0011801241951.UD"},
         {{"AOM0011801241951.NS", "AOM0011801241951.EW"}},
         {"AOM0011801241951.UD"},
         {"AOM0011801241951.UD"}},
        {"SEED channels",
         {"HI.ARS1..HNE.2018.txt", "HI.ARS1..HNN.2018.txt", "HI.ARS1..HNZ.2018.txt"},
         {{"HI.ARS1..HNE.2018.txt", "HI.ARS1..HNN.2018.txt"}},
         {"HI.ARS1..HNZ.2018.txt"},
         {"HI.ARS1..HNZ.2018.txt"}},
        {"a lone vertical of each mark, beside a lone horizontal",
         {"RSN999_EQ_STA-UP.AT2", "RSN999_EQ_STB-DWN.AT2", "CHY-V.csv", "site_UD.txt", "q_N.AT2"},
         {},
         {"RSN999_EQ_STA-UP.AT2", "RSN999_EQ_STB-DWN.AT2", "CHY-V.csv", "site_UD.txt", "q_N.AT2"},
         {"RSN999_EQ_STA-UP.AT2", "RSN999_EQ_STB-DWN.AT2", "CHY-V.csv", "site_UD.txt"}},
    });
}

TEST(ComponentPairs, AzimuthsTheReadersGive) {
    const std::vector<ComponentFile> files = {
        {"sta_1.AT2", 10.0, false},   // no mark in the names: the azimuths pair them
        {"sta_2.AT2", 100.0, false},
        {"b_000.AT2", 0.0, false},    // marks 90° apart, but both records say 0°
        {"b_090.AT2", 0.0, false},
        {"c_N.AT2", 90.0, false},     // the azimuths order the pair: 0° first, 90° clockwise
        {"c_E.AT2", 0.0, false},
        {"eq1_x.AT2", 0.0, false},    // the names differ in two places
        {"eq2_y.AT2", 90.0, false},
        {"d_3.AT2", std::nullopt, true},  // the reader says vertical
    };
    const ComponentPairs got = pair_components(files);
    EXPECT_EQ(got.pairs, (Pairs{{"sta_1.AT2", "sta_2.AT2"}, {"c_E.AT2", "c_N.AT2"}}));
    EXPECT_EQ(got.unpaired, (Names{"b_000.AT2", "b_090.AT2", "eq1_x.AT2", "eq2_y.AT2", "d_3.AT2"}));
    EXPECT_EQ(got.verticals, (Names{"d_3.AT2"}));
}

// The records' own data before any mark: one station, one start time (within a time step),
// azimuths 90° apart, or, without azimuths, the components' own names one mark pair.
TEST(ComponentPairs, StationStartTimeAndAzimuthFirst) {
    const auto file = [](const char* path, const char* station, double start,
                         std::optional<double> azimuth, const char* component = "",
                         bool vertical = false) {
        return ComponentFile{path,    azimuth, vertical,     !vertical, station,
                             start,   0.01,    component};
    };
    const std::vector<ComponentFile> files = {
        file("a.txt", "NZ.WPWS.", 100, 196),       // pairs with c: 286° is 90° clockwise
        file("b_N.txt", "NZ.OTHR.", 100, 0),       // pairs with x by their data
        file("c.txt", "NZ.WPWS.", 100.005, 286),   // half a step later: one start time
        file("d_E.txt", "BK.CMB.00", 50, 90),
        file("d_x.txt", "BK.CMB.00", 50, 0),       // d_x first: d_E lies 90° clockwise of it
        file("b_E.txt", "NZ.ELSE.", 100, 90),      // its mark partner b_N went to x first
        file("x.txt", "NZ.OTHR.", 100, 90),
        file("late.txt", "BK.CMB.00", 50.02, 0),   // two steps later: another start
        file("CE58667.V2#1", ".58667.", 7, std::nullopt, "H1"),
        file("CE58667.V2#2", ".58667.", 7, std::nullopt, "Up", true),
        file("CE58667.V2#3", ".58667.", 7, std::nullopt, "H2"),
        file("skew_1.txt", "XX.S.", 0, 0),         // 45° apart: no pair by data or name
        file("skew_2.txt", "XX.S.", 0, 45),
    };
    const ComponentPairs got = pair_components(files);
    EXPECT_EQ(got.pairs, (Pairs{{"a.txt", "c.txt"},
                                {"b_N.txt", "x.txt"},
                                {"d_x.txt", "d_E.txt"},
                                {"CE58667.V2#1", "CE58667.V2#3"}}));
    // The V of ".V2" marks no vertical on a record that says it is horizontal.
    EXPECT_EQ(got.unpaired,
              (Names{"b_E.txt", "late.txt", "CE58667.V2#2", "skew_1.txt", "skew_2.txt"}));
    EXPECT_EQ(got.verticals, (Names{"CE58667.V2#2"}));
}

}  // namespace
}  // namespace vannoque
