// Pairs of horizontal components among record files. Two files pair when their names differ only
// in a component mark at the same place of the file name:
//   - a three-digit azimuth (000 … 360, degrees clockwise from north) in each, the two 90° apart
//     (000/090, 090/360, 140/230, …): the first of the pair is the one the other lies 90°
//     clockwise from (360 before 090, 140 before 230);
//   - one of the mark pairs, the first of each the pair's first component:
//         NS/EW   N/E   H1/H2   HN1/HN2   HNE/HNN   X/Y   FN/FP
// A mark counts only where it stands apart: a mark that begins (ends) with a letter must not
// have a letter just before (after) it, one that begins (ends) with a digit no digit — except
// that an azimuth may follow the digits of a station code (PEER's H-E12140 is station E12,
// azimuth 140), so the N of "NORTHR" is no mark, nor the 000 of "000123", nor PEER's record
// number (RSN175). Folders must be the same; letters compare exactly.
//
// Vertical components are left out of the pairing and listed apart too (not an error): a file
// whose name holds one of the marks UP, DWN, V, UD, HNZ, Z standing apart, or that its reader
// marks as vertical.
//
// Before any mark, the records' own data: two horizontal components of one station (the same
// non-empty station key) whose first samples lie within a time step of each other (one start
// time) and whose azimuths lie 90° apart pair whatever their names, the first of the pair the one
// the other lies 90° clockwise from; where the records give no azimuths, their own component
// names pair them when they are the two marks of one pair (H1/H2, NS/EW, …). Three components of
// one instrument in one file or three files (a DMG V2's H1, Up, H2; K-NET's EW, NS, UD) pair so
// without a mark.
//
// A reader may give a record's azimuth (an AT2 header's component field): two records whose
// names differ in one place only (the differing parts each 1 to 4 letters or digits) and whose
// azimuths lie 90° apart then pair even without a mark in their names, and records whose names
// pair by their marks but whose given azimuths do not lie 90° apart do not pair.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vannoque {

struct ComponentPairs {
    std::vector<std::pair<std::string, std::string>> pairs;  // in the order of first components
    std::vector<std::string> unpaired;  // every file in no pair, in the order given
    // The vertical components among unpaired, in the order given: a caller leaves them out of
    // the pairs with a note, where an unpaired horizontal component is a mistake to report.
    std::vector<std::string> verticals;
};

struct ComponentFile {
    std::string path;
    std::optional<double> azimuth;  // degrees clockwise from north, from the record itself
    bool vertical = false;          // the record says it is a vertical component
    // The record says it is horizontal: no mark in its name makes it vertical (the V of
    // "CE58667.V2#1" is the file's volume).
    bool horizontal = false;
    // The station the record was made at ("BK.CMB.00": network, station, location), empty where
    // the record does not say; with start_time and azimuth it pairs records before any mark.
    std::string station;
    std::optional<double> start_time;  // the first sample, s since 1970-01-01 UTC
    double dt = 0;                     // s; start times within one step are one start time
    // The record's own component name ("H1", "EW"): where either azimuth is missing, two
    // components of one station and start time pair when their names are one mark pair.
    std::string component;
};

// Each file is used at most once; a file that could pair with several takes the first partner
// in the order given.
ComponentPairs pair_components(const std::vector<ComponentFile>& files);
ComponentPairs pair_components(const std::vector<std::string>& paths);

}  // namespace vannoque
