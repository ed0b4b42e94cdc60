// What the front ends say of a record once it is read, written once for the window, the batch
// program and the Python module: the unit its samples were converted from and where that unit
// came from, a peak no record in that unit can have, and the data that pair its components.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "component_pairs.h"
#include "record_readers.h"

namespace vannoque {

// The unit as the record line and the messages name it: the file's own words where it states
// one ("gal", "cm/sec2"), else the unit's name and where it came from: "g (given)",
// "mm/s2 (assumed)".
std::string units_text(const RecordInfo& info);

// The unit the samples were converted from where the file states none (given or assumed);
// nothing where the file stated it.
std::optional<Units> units_used(const RecordInfo& info);

// What the window's record line says of a record beside its name: the format, the station and
// component where the file gives them, and the unit: "K-NET/KiK-net ASCII, AOM001 EW, gal",
// "plain, g (given)"; with the format's name for --format where room is short: "knet, AOM001
// EW, gal".
std::string record_description(const GroundRecord& record, bool format_title = true);

// A file's channel as a question lists it, under the file's name as shown:
// "CE58667.V2#1: H1 (azimuth 0°)", "CE58667.V2#2: Up (vertical)".
std::string channel_choice_text(const GroundRecord& record, const std::string& file_name);

// The channel a file of several is best read by default: its first horizontal one, else the
// first not known to be vertical, else the first. An index into records (0 …); 0 when empty.
int default_channel(const std::vector<GroundRecord>& records);

// A record's PGA outside what earthquakes give, the sign of a file read in the wrong unit: a file
// in g read as mm/s² has a PGA some 1e-4 of its true one, one in mm/s² read as g 1e4 times it.
// Above 10 g no record has been measured; below 1e-6 g a motion is below the noise of a
// strong-motion accelerometer.
inline constexpr double kMostPlausiblePga = 10;     // g
inline constexpr double kLeastPlausiblePga = 1e-6;  // g

struct ImplausiblePga {
    double pga = 0;               // g
    bool too_large = false;       // above kMostPlausiblePga, else below kLeastPlausiblePga
    std::optional<Units> likely;  // the unit in which the file's values are most plausible
};

// Nothing for a plausible PGA, and for a record zero throughout (no unit makes it plausible).
// gravity: mm/s² per g, the one the record was read with. likely is set only where the file
// states no unit (a caller can give another); it is the unit other than the one used that puts
// the PGA nearest 0.1 g on a logarithmic scale, within the plausible range.
std::optional<ImplausiblePga> implausible_pga(const GroundRecord& record, double gravity);

// The warning, one line, for the front end to put after the record's name: "PGA 3.1e-07 g is
// implausibly small for a record in mm/s2 (assumed); if the file holds g, give --units g". fix is
// the front end's way to give a unit, "{}" standing for its name: "--units {}" for the batch
// program, "units=\"{}\"" for Python. A file that states its unit gets no fix: "…for a record in
// gal (the file's unit); check the file".
std::string implausible_pga_text(const GroundRecord& record, const ImplausiblePga& found,
                                 std::string_view fix);

// The warning for a record, or nothing: implausible_pga and implausible_pga_text in one.
std::optional<std::string> pga_warning(const GroundRecord& record, double gravity,
                                       std::string_view fix);

// The record's data for pairing: its name as path, azimuth, vertical, its station key
// ("NET.STA.LOC", empty without a station), start time and time step.
ComponentFile component_file(const GroundRecord& record, const std::string& path);

// Pairs of horizontal components among record files (paths as given, "<file>#<n>" included; the
// pairs name them in the local 8-bit encoding, as the batch program's messages do):
// each file's own data first, then the marks in the names (component_pairs.h). A file that
// cannot be read pairs by its name alone; reading it again reports its fault. A file of several
// channels named without "#<n>" pairs by its name alone too.
ComponentPairs pair_record_files(const std::vector<QString>& paths, const RecordOptions& options);

}  // namespace vannoque
