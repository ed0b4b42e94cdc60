#include "component_pairs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <string_view>

namespace vannoque {
namespace {

struct MarkPair {
    std::string_view first, second;
};
constexpr MarkPair kMarks[] = {{"NS", "EW"}, {"N", "E"},     {"H1", "H2"}, {"HN1", "HN2"},
                               {"HNE", "HNN"}, {"X", "Y"}, {"FN", "FP"}};

// Vertical components: PEER's UP and DWN, V, K-NET's UD, the SEED channel HNZ, Z beside X/Y.
constexpr std::string_view kVerticalMarks[] = {"UP", "DWN", "V", "UD", "HNZ", "Z"};

enum class Kind { Letter, Digit, Other };
Kind kind(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) ? Kind::Letter : std::isdigit(u) ? Kind::Digit : Kind::Other;
}

// Whether `mark` stands apart at `at` in `name`.
bool stands_apart(std::string_view name, std::size_t at, std::string_view mark) {
    if (name.substr(at, mark.size()) != mark) return false;
    if (at > 0 && kind(name[at - 1]) == kind(mark.front())) return false;
    const std::size_t end = at + mark.size();
    return end == name.size() || kind(name[end]) != kind(mark.back());
}

// The azimuth of three digits at `at`, 0 … 360, with no digit after them (digits before may be
// a station's: H-E12140) and not in PEER's record number (RSN175); none otherwise.
std::optional<int> azimuth_at(std::string_view name, std::size_t at) {
    if (at + 3 > name.size()) return std::nullopt;
    for (std::size_t k = at; k < at + 3; ++k)
        if (kind(name[k]) != Kind::Digit) return std::nullopt;
    if (at + 3 < name.size() && kind(name[at + 3]) == Kind::Digit) return std::nullopt;
    // PEER's record sequence number (RSN175_…) is no azimuth, whatever its value.
    std::size_t run = at;
    while (run > 0 && kind(name[run - 1]) == Kind::Digit) --run;
    if (run >= 3 && name.substr(run - 3, 3) == "RSN") return std::nullopt;
    const int value = (name[at] - '0') * 100 + (name[at + 1] - '0') * 10 + (name[at + 2] - '0');
    if (value > 360) return std::nullopt;
    return value;
}

// How far b lies clockwise from a, in degrees, 0 ≤ … < 360.
double clockwise(double a, double b) {
    const double d = std::fmod(b - a, 360.0);
    return d < 0 ? d + 360 : d;
}
// 90° apart within a millionth of a degree; +1 when b is 90° clockwise from a, −1 the other way.
int quarter_turn(double a, double b) {
    const double d = clockwise(a, b);
    if (std::fabs(d - 90) <= 1e-6) return 1;
    if (std::fabs(d - 270) <= 1e-6) return -1;
    return 0;
}

std::size_t name_start(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

// Whether b is a with `from` at `at` replaced by `to`, `to` standing apart in b.
bool is_partner(const std::string& a, const std::string& b, std::size_t at, std::string_view from,
                std::string_view to) {
    if (b.size() + from.size() != a.size() + to.size()) return false;
    return std::string_view(b).substr(0, at) == std::string_view(a).substr(0, at) &&
           stands_apart(b, at, to) &&
           std::string_view(b).substr(at + to.size()) ==
               std::string_view(a).substr(at + from.size());
}

// Whether two names differ in one place only, each differing part 1 to 4 letters or digits, in
// the same folder.
bool differ_in_one_place(const std::string& a, const std::string& b) {
    if (a.substr(0, name_start(a)) != b.substr(0, name_start(b))) return false;
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;
    const std::size_t da = a.size() - prefix - suffix, db = b.size() - prefix - suffix;
    const auto word = [&](const std::string& s, std::size_t length) {
        for (std::size_t k = prefix; k < prefix + length; ++k)
            if (kind(s[k]) == Kind::Other) return false;
        return length >= 1 && length <= 4;
    };
    return word(a, da) && word(b, db);
}

bool has_vertical_mark(const std::string& path) {
    for (std::size_t at = name_start(path); at < path.size(); ++at)
        for (const std::string_view mark : kVerticalMarks)
            if (stands_apart(path, at, mark)) return true;
    return false;
}

}  // namespace

ComponentPairs pair_components(const std::vector<ComponentFile>& files) {
    ComponentPairs result;
    const std::size_t n = files.size();
    std::vector<bool> used(n, false);
    // What the records' own azimuths allow: none given, or 90° apart (the sign giving the order).
    const auto given_turn = [&](std::size_t i, std::size_t j) -> std::optional<int> {
        if (!files[i].azimuth || !files[j].azimuth) return std::nullopt;
        return quarter_turn(*files[i].azimuth, *files[j].azimuth);
    };
    const auto take = [&](std::size_t i, std::size_t j, bool i_first) {
        used[i] = used[j] = true;
        if (i_first)
            result.pairs.emplace_back(files[i].path, files[j].path);
        else
            result.pairs.emplace_back(files[j].path, files[i].path);
    };
    const auto free_partner = [&](std::size_t i, std::size_t j) {
        return !used[j] && !files[j].vertical && given_turn(i, j).value_or(1) != 0;
    };

    // The records' own data first: one station, one start time, azimuths 90° apart.
    const auto same_take = [&](std::size_t i, std::size_t j) {
        const ComponentFile &a = files[i], &b = files[j];
        if (a.station.empty() || a.station != b.station || !a.start_time || !b.start_time)
            return false;
        // Within one time step (and a millisecond for the files' rounding of the times).
        const double step = std::max(a.dt, b.dt) + 1e-3;
        return std::fabs(*a.start_time - *b.start_time) <= step;
    };
    for (std::size_t i = 0; i < n; ++i) {
        if (used[i] || files[i].vertical || (!files[i].azimuth && files[i].component.empty()))
            continue;
        for (std::size_t j = i + 1; j < n; ++j) {
            if (used[j] || files[j].vertical || !same_take(i, j)) continue;
            if (const std::optional<int> turn = given_turn(i, j)) {
                if (*turn == 0) continue;
                take(i, j, *turn > 0);
                break;
            }
            // No azimuths: the components' own names, one mark pair.
            const std::string &a = files[i].component, &b = files[j].component;
            const auto one_pair = [&](const MarkPair& m) {
                return (a == m.first && b == m.second) || (a == m.second && b == m.first);
            };
            const auto marks = std::find_if(std::begin(kMarks), std::end(kMarks), one_pair);
            if (a.empty() || marks == std::end(kMarks)) continue;
            take(i, j, a == marks->first);
            break;
        }
    }

    for (std::size_t i = 0; i < n; ++i) {
        if (used[i] || files[i].vertical) continue;
        const std::string& a = files[i].path;
        bool paired = false;
        for (std::size_t at = name_start(a); at < a.size() && !paired; ++at) {
            // A three-digit azimuth, its partner's 90° away.
            if (const std::optional<int> az = azimuth_at(a, at))
                for (std::size_t j = i + 1; j < n && !paired; ++j) {
                    const std::string& b = files[j].path;
                    if (!free_partner(i, j) || b.size() != a.size() ||
                        b.compare(0, at, a, 0, at) != 0 || b.compare(at + 3, b.npos, a, at + 3) != 0)
                        continue;
                    const std::optional<int> bz = azimuth_at(b, at);
                    if (!bz) continue;
                    const int turn = quarter_turn(*az, *bz);
                    if (turn == 0) continue;
                    take(i, j, given_turn(i, j).value_or(turn) > 0);
                    paired = true;
                }
            for (const MarkPair& m : kMarks) {
                if (paired) break;
                // a may hold either mark of the pair; the partner holds the other.
                for (const bool a_first : {true, false}) {
                    const std::string_view from = a_first ? m.first : m.second;
                    const std::string_view to = a_first ? m.second : m.first;
                    if (!stands_apart(a, at, from)) continue;
                    for (std::size_t j = i + 1; j < n && !paired; ++j) {
                        if (!free_partner(i, j) || !is_partner(a, files[j].path, at, from, to))
                            continue;
                        // Given azimuths order the pair where the marks would not.
                        const std::optional<int> turn = given_turn(i, j);
                        take(i, j, turn ? *turn > 0 : a_first);
                        paired = true;
                    }
                    if (paired) break;
                }
            }
        }
        // No mark in the names: the records' own azimuths, names differing in one place.
        if (!paired && files[i].azimuth)
            for (std::size_t j = i + 1; j < n && !paired; ++j) {
                const std::optional<int> turn = given_turn(i, j);
                if (used[j] || files[j].vertical || !turn || *turn == 0 ||
                    !differ_in_one_place(a, files[j].path))
                    continue;
                take(i, j, *turn > 0);
                paired = true;
            }
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (used[i]) continue;
        result.unpaired.push_back(files[i].path);
        if (files[i].vertical || (!files[i].horizontal && has_vertical_mark(files[i].path)))
            result.verticals.push_back(files[i].path);
    }
    return result;
}

ComponentPairs pair_components(const std::vector<std::string>& paths) {
    std::vector<ComponentFile> files;
    files.reserve(paths.size());
    for (const std::string& p : paths)
        files.push_back({p, std::nullopt, false, false, {}, {}, 0, {}});
    return pair_components(files);
}

}  // namespace vannoque
