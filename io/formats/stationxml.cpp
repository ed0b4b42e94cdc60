#include "stationxml.h"

#include <QXmlStreamReader>
#include <cstdio>

#include "format_support.h"
#include "record_file.h"

namespace vannoque::formats {
namespace {

// "2010-12-17T00:00:00", "2010-12-17T00:00:00.0000Z", "2010-12-17"
std::optional<double> xml_time(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const std::string t = text.toStdString();
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    const int n = std::sscanf(t.c_str(), "%d-%d-%dT%d:%d:%lf", &y, &mo, &d, &h, &mi, &s);
    if (n != 3 && n != 6) return std::nullopt;
    return epoch_seconds(y, mo, d, h, mi, s);
}

std::optional<double> xml_number(const QString& text) {
    double value = 0;
    const std::string t = text.trimmed().toStdString();
    if (parse_point(t, value) != Parsed::Number) return std::nullopt;
    return value;
}

std::string location_code(std::string code) {
    return code == "--" ? std::string() : code;
}

}  // namespace

std::vector<ChannelEpoch> read_station_xml(const QByteArray& bytes, const QString& name) {
    QXmlStreamReader xml(bytes);
    std::vector<ChannelEpoch> epochs;
    std::string network, station;
    bool root_seen = false;
    // Where the reader is inside a Channel: the path of element names below it.
    std::vector<QString> path;
    bool in_channel = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QString element = xml.name().toString();
            if (!root_seen) {
                if (element != QLatin1String("FDSNStationXML"))
                    fail_file(name, "no FDSNStationXML but " + quoted(element.toStdString()));
                root_seen = true;
            }
            const auto code =
                xml.attributes().value(QLatin1String("code")).toString().toStdString();
            if (!in_channel && element == QLatin1String("Network")) network = code;
            if (!in_channel && element == QLatin1String("Station")) station = code;
            if (!in_channel && element == QLatin1String("Channel")) {
                in_channel = true;
                path.clear();
                ChannelEpoch epoch;
                epoch.network = network;
                epoch.station = station;
                epoch.channel = code;
                epoch.location = location_code(
                    xml.attributes().value(QLatin1String("locationCode")).toString().toStdString());
                epoch.start =
                    xml_time(xml.attributes().value(QLatin1String("startDate")).toString());
                epoch.end = xml_time(xml.attributes().value(QLatin1String("endDate")).toString());
                epoch.line = static_cast<std::size_t>(xml.lineNumber());
                epochs.push_back(epoch);
                continue;
            }
            if (!in_channel) continue;
            path.push_back(element);
            ChannelEpoch& epoch = epochs.back();
            const auto at = [&](std::initializer_list<const char*> names) {
                if (path.size() != names.size()) return false;
                std::size_t k = 0;
                for (const char* n : names)
                    if (path[k++] != QLatin1String(n)) return false;
                return true;
            };
            if (at({"Azimuth"})) {
                epoch.azimuth = xml_number(xml.readElementText());
                path.pop_back();
            } else if (at({"Dip"})) {
                epoch.dip = xml_number(xml.readElementText());
                path.pop_back();
            } else if (at({"Response", "InstrumentSensitivity", "Value"})) {
                epoch.sensitivity = xml_number(xml.readElementText());
                path.pop_back();
            } else if (at({"Response", "InstrumentSensitivity", "InputUnits", "Name"})) {
                epoch.input_units = xml.readElementText().trimmed().toStdString();
                path.pop_back();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (!in_channel) continue;
            if (path.empty())
                in_channel = false;  // the Channel's own end
            else
                path.pop_back();
        }
    }
    if (xml.hasError())
        fail_at(name, static_cast<std::size_t>(xml.lineNumber()), xml.errorString().toStdString());
    if (!root_seen) fail_file(name, "no FDSNStationXML");
    return epochs;
}

const ChannelEpoch* find_epoch(const std::vector<ChannelEpoch>& epochs, const std::string& network,
                               const std::string& station, const std::string& location,
                               const std::string& channel, double time) {
    for (const ChannelEpoch& e : epochs)
        if (e.network == network && e.station == station && e.location == location_code(location) &&
            e.channel == channel && (!e.start || *e.start <= time) && (!e.end || time < *e.end))
            return &e;
    return nullptr;
}

}  // namespace vannoque::formats
