/*
 * Builds what the front ends show for a record that has been read, and the data used to pair its
 * components. implausible_pga takes the largest absolute sample, in mm/s², and divides it by
 * gravity to get a PGA in g. When the unit was given or assumed, it tries each other unit on the
 * values as written and suggests one. implausible_pga_text phrases that result using the front
 * end's own fix, and pga_warning chains the two. pair_record_files reads each path into a
 * ComponentFile and hands the whole list to pair_components.
 */
#include "record_checks.h"

#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "errors.h"

namespace vannoque {
namespace {

// Every unit that might be tried against a file's values. The order settles ties in the search for
// a likely unit, because only a strictly smaller distance replaces the best one.
constexpr Units kAllUnits[] = {Units::G, Units::MetresPerS2, Units::CentimetresPerS2,
                               Units::MillimetresPerS2};

// Three significant digits, as the measures show a PGA: "0.647", "3.1e-07".
std::string short_number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", v);
    return text;
}

double peak_of(const std::vector<double>& samples) {
    // The largest absolute sample. An empty record gives 0, which implausible_pga handles like a
    // record that is zero throughout.
    double peak = 0;
    for (const double a : samples) peak = std::max(peak, std::fabs(a));
    return peak;
}

}  // namespace

std::optional<Units> units_used(const RecordInfo& info) {
    if (info.units_source == UnitsSource::File) return std::nullopt;
    return units_from_name(info.units_found);
}

std::string units_text(const RecordInfo& info) {
    switch (info.units_source) {
        case UnitsSource::File:
            return info.units_found.empty() ? std::string("the file's unit") : info.units_found;
        case UnitsSource::Given:
            return info.units_found + " (given)";
        case UnitsSource::Assumed:
            break;
    }
    return info.units_found + " (assumed)";
}

std::optional<ImplausiblePga> implausible_pga(const GroundRecord& record, double gravity) {
    const double peak = peak_of(record.samples);  // mm/s²
    // !(gravity > 0) also refuses a NaN gravity, since NaN fails every comparison.
    if (peak == 0 || !(gravity > 0)) return std::nullopt;
    const double pga = peak / gravity;
    // A PGA beyond the double range is refused where it is used, with its own message.
    if (!std::isfinite(pga)) return std::nullopt;
    if (pga >= kLeastPlausiblePga && pga <= kMostPlausiblePga) return std::nullopt;
    ImplausiblePga found{pga, pga > kMostPlausiblePga, std::nullopt};
    if (const std::optional<Units> used = units_used(record.info)) {
        // The file's values as written, and what each other unit would make of them.
        const double written = peak / units_factor(*used, gravity);
        double best = 0;
        for (const Units u : kAllUnits) {
            if (u == *used) continue;
            const double other = written * units_factor(u, gravity) / gravity;
            if (other < kLeastPlausiblePga || other > kMostPlausiblePga) continue;
            // The distance is in decades from 0.1 g. Both 0.01 g and 1 g give 1, and on such a tie
            // the earlier unit in kAllUnits is kept.
            const double distance = std::fabs(std::log10(other / 0.1));
            if (!found.likely || distance < best) {
                found.likely = u;
                best = distance;
            }
        }
    }
    return found;
}

std::string implausible_pga_text(const GroundRecord& record, const ImplausiblePga& found,
                                 std::string_view fix) {
    const RecordInfo& info = record.info;
    std::string text = "PGA " + short_number(found.pga) + " g is implausibly " +
                       (found.too_large ? "large" : "small") + " for a record in " +
                       units_text(info);
    if (info.units_source == UnitsSource::File) return text + " (the file's unit); check the file";
    if (!found.likely) return text;
    std::string how(fix);
    const std::string name = units_name(*found.likely);
    // Only the first "{}" is replaced. A fix without one is appended unchanged.
    if (const auto at = how.find("{}"); at != std::string::npos) how.replace(at, 2, name);
    return text + "; if the file holds " + name + ", " + how;
}

std::optional<std::string> pga_warning(const GroundRecord& record, double gravity,
                                       std::string_view fix) {
    const std::optional<ImplausiblePga> found = implausible_pga(record, gravity);
    if (!found) return std::nullopt;
    return implausible_pga_text(record, *found, fix);
}

std::string record_description(const GroundRecord& record, bool title) {
    const RecordInfo& info = record.info;
    std::string text = title ? format_title(record.format) : format_name(record.format);
    std::string where = info.station;
    const std::string& component = !info.component.empty() ? info.component : info.channel_code;
    // The space goes in only when both parts are present, so either can stand alone: "AOM001 EW"
    // or just "EW".
    if (!component.empty()) where += (where.empty() ? "" : " ") + component;
    if (!where.empty()) text += ", " + where;
    return text + ", " + units_text(info);
}

std::string channel_choice_text(const GroundRecord& record, const std::string& file_name) {
    const RecordInfo& info = record.info;
    std::string text = file_name + "#" + std::to_string(info.channel);
    const std::string& component = !info.component.empty() ? info.component : info.channel_code;
    if (!component.empty()) text += ": " + component;
    if (info.orientation == Orientation::Vertical) {
        text += " (vertical)";
    } else if (info.azimuth) {
        char azimuth[32];
        std::snprintf(azimuth, sizeof azimuth, " (azimuth %g°)", *info.azimuth);
        text += azimuth;
    }
    return text;
}

int default_channel(const std::vector<GroundRecord>& records) {
    // Two passes, so that a horizontal channel wins even over an earlier channel of unknown
    // orientation. An empty list also gives 0.
    for (std::size_t k = 0; k < records.size(); ++k)
        if (records[k].info.orientation == Orientation::Horizontal) return int(k);
    for (std::size_t k = 0; k < records.size(); ++k)
        if (records[k].info.orientation != Orientation::Vertical) return int(k);
    return 0;
}

ComponentFile component_file(const GroundRecord& record, const std::string& path) {
    const RecordInfo& info = record.info;
    ComponentFile file{path,
                       info.azimuth,
                       info.orientation == Orientation::Vertical,
                       info.orientation == Orientation::Horizontal,
                       {},
                       {},
                       0,
                       info.component};
    if (!info.station.empty())
        file.station = info.network + "." + info.station + "." + info.location;
    file.start_time = info.start_time;
    file.dt = record.dt;
    return file;
}

ComponentPairs pair_record_files(const std::vector<QString>& paths, const RecordOptions& options) {
    std::vector<ComponentFile> files;
    files.reserve(paths.size());
    for (const QString& path : paths) {
        const std::string name = path.toLocal8Bit().toStdString();
        try {
            // The records' data need the records: a file's header alone gives no time step to
            // compare start times with in every format.
            files.push_back(component_file(read_ground_record(path, options), name));
        } catch (const AppError&) {
            files.push_back({name, std::nullopt, false, false, {}, {}, 0, {}});
        }
    }
    return pair_components(files);
}

}  // namespace vannoque
