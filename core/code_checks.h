// The building codes' checks of a selected, scaled record suite, each function beside its clause:
//
//   EN 1998-1 §3.2.3.1.2(4)   a) at least 3 accelerograms; b) the mean of the zero-period
//                             spectral accelerations not below ag·S; c) between 0.2·T1 and 2·T1
//                             no value of the mean 5 % spectrum below 90 % of the elastic one.
//   ASCE 7-16 §16.2           at least 11 ground motions (§16.2.2), each a pair of horizontal
//                             components scaled by one factor (§16.2.3.1); the mean of their
//                             maximum-direction (RotD100) spectra not below 90 % of the target
//                             over the period range (§16.2.1.1: 0.2·Tmin to 2·Tmax of the
//                             structure's periods), 110 % for spectrally matched motions
//                             (§16.2.3.2).
//   GB 50011-2010 §5.1.2      item 3: real records at least 2/3 of the total; the count (3 and
//                             more, the envelope of the results; 7 and more, their mean); the
//                             mean spectrum "statistically consistent" with the code's α,
//                             which the commentary takes as within 20 % at the periods of the
//                             structure's main modes. The base shears of each record (≥ 65 %
//                             of the response-spectrum method's) and of their mean (≥ 80 %)
//                             are the structural model's to give: that item says so and is
//                             never counted as passed or failed here.
//
// What each code averages:
//   EN 1998-1  "calculated from all time histories": every horizontal component on its own,
//              each counting once (a pair adds both of its components); the count of (a) is
//              that of the members (a pair is one set of accelerograms applied together).
//   ASCE 7-16  each pair's RotD100 spectrum times the pair's one factor.
//   GB 50011   each member's first component (a pair's component at the full PGA), as the code
//              compares the input in one direction with its one spectrum.
//
// Spectra are PSA in g on one period grid; factors are those of the suite's fits, after any
// common multiplier. A comparison over a range takes the grid's periods inside it and the
// range's two ends (log–log between the neighbouring grid periods); a range the grid does not
// cover is not checked, and says so.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "record_scaling.h"

namespace vannoque {

enum class Verdict {
    Pass,
    Fail,
    NotChecked,   // the data cannot decide it (a range beyond the grid, a spectrum not computed)
    LeftToModel,  // only the structural model can decide it (base shears)
};

struct CheckItem {
    std::string clause;            // "EN 1998-1 §3.2.3.1.2(4)c"
    Verdict verdict = Verdict::NotChecked;
    double value = 0, required = 0;  // what was found and the code's bound (a count, a ratio)
    std::optional<RatioAt> worst;    // for a comparison of spectra: its worst period and ratio
    std::string reason;              // one line
};

struct CodeCheck {
    std::string code;  // "EN 1998-1 §3.2.3.1.2(4)", "ASCE 7-16 §16.2", "GB 50011-2010 §5.1.2"
    // Fail where an item fails; else NotChecked where an item cannot be checked; else Pass
    // (an item left to the model does not decide).
    Verdict verdict = Verdict::NotChecked;
    std::optional<RatioAt> worst;  // the check's comparison of spectra: worst period and ratio
    std::string reason;            // the first failed (else unchecked) item's reason, else a summary
    std::vector<CheckItem> items;
    // GB 50011: each member's scaled Sa(T1)/α(T1), in the members' order, as a guide to the
    // base-shear rule that only the model can check.
    std::vector<double> ratios_at_t1;
    bool passed() const { return verdict == Verdict::Pass; }
};

// The selected members of a suite as scaled.
struct CheckedSuite {
    std::span<const double> periods;  // s
    std::span<const double> target;   // Sa of the design spectrum on the grid, g
    std::span<const MemberSpectra> members;
    std::span<const MemberFit> fits;  // one per member
    std::vector<std::string> names;   // for the reasons; empty: "member 1", "member 2", …
    std::vector<bool> artificial;     // GB 50011: the simulated records; empty: all real
};

// EN 1998-1 §3.2.3.1.2(4). t1: the structure's fundamental period (s); ag_s: the elastic
// spectrum's value at T = 0, ag·S (g). Refuses t1 not above 0.
CodeCheck ec8_check(const CheckedSuite& suite, double t1, double ag_s);

// ASCE 7-16 §16.2. periods: the structure's periods whose range 0.2·Tmin–2·Tmax the check spans
// (§16.2.1.1); matched: spectrally matched motions (§16.2.3.2, 110 %). Refuses no period, or a
// period not above 0.
CodeCheck asce7_check(const CheckedSuite& suite, std::span<const double> periods, bool matched);

// GB 50011-2010 §5.1.2. main_periods: the periods of the structure's main modes, T1 first.
// Refuses no period, or a period not above 0.
CodeCheck gb50011_check(const CheckedSuite& suite, std::span<const double> main_periods);

// ---- the minimum common multiplier ------------------------------------------------------------
//
// Amplitude scaling as practice does it for ASCE 7 (and, by the same rule, for the other codes'
// checks of the mean): each member is fitted on its own first; then one common multiplier c of
// every selected member's factors, the smallest with which the check's comparisons of the mean
// pass. c may be below 1: a suite whose mean lies well above the bound is brought down to it,
// the least demanding suite that meets the code. c = max over the compared periods of
// bound·target/mean (EN 1998-1 also ag·S/mean PGA; GB 50011 the 0.8 bound at the main periods,
// after which a main period above 1.2 means no common multiplier meets the check, which the
// check then reports). Throws AppError where the comparison cannot be made (the reason of the
// item that is not checked).
double ec8_minimum_multiplier(const CheckedSuite& suite, double t1, double ag_s);
double asce7_minimum_multiplier(const CheckedSuite& suite, std::span<const double> periods,
                                bool matched);
double gb50011_minimum_multiplier(const CheckedSuite& suite, std::span<const double> main_periods);

// ---- any of them --------------------------------------------------------------------------------

enum class CheckCode { Ec8, Asce7, Gb50011 };

struct CheckRequest {
    CheckCode code = CheckCode::Ec8;
    std::vector<double> periods;  // s: EN 1998-1 T1 (one); ASCE 7 the structure's periods;
                                  // GB 50011 the main periods, T1 first
    bool matched = false;         // ASCE 7-16 §16.2.3.2
    double ag_s = 0;              // EN 1998-1: the target at T = 0, g
};

CodeCheck check_suite(const CheckedSuite& suite, const CheckRequest& request);
double minimum_common_multiplier(const CheckedSuite& suite, const CheckRequest& request);

// "pass", "fail", "not checked", "left to the model".
std::string verdict_name(Verdict verdict);

}  // namespace vannoque
