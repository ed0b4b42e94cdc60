// What an FDSN StationXML file says of a channel at a time: its instrument sensitivity (counts
// per input unit, with the input unit's name), azimuth and dip. Read with QXmlStreamReader.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>
#include <vector>

namespace vannoque::formats {

struct ChannelEpoch {
    std::string network, station, location, channel;
    std::optional<double> start, end;    // s since 1970 UTC; open where not given
    std::optional<double> sensitivity;   // InstrumentSensitivity Value: counts per input unit
    std::string input_units;             // its InputUnits Name: "M/S**2"
    std::optional<double> azimuth, dip;  // degrees
    std::size_t line = 0;                // of the Channel element
};

// Every channel epoch in the file. Throws "name:line: reason" for XML that does not parse, and
// "name: no FDSNStationXML" for a document of another kind.
std::vector<ChannelEpoch> read_station_xml(const QByteArray& bytes, const QString& name);

// The epoch of that channel that holds time, or nothing. An empty location matches "--".
const ChannelEpoch* find_epoch(const std::vector<ChannelEpoch>& epochs, const std::string& network,
                               const std::string& station, const std::string& location,
                               const std::string& channel, double time);

}  // namespace vannoque::formats
