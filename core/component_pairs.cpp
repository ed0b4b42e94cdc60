#include "component_pairs.h"

#include <cctype>
#include <cstddef>
#include <string_view>

namespace vannoque {
namespace {

struct MarkPair {
    std::string_view first, second;
};
constexpr MarkPair kMarks[] = {{"000", "090"}, {"NS", "EW"},   {"N", "E"},
                               {"HN1", "HN2"}, {"HNE", "HNN"}, {"FN", "FP"}};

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

// Whether b is a with `from` at `at` in its file name replaced by `to`.
bool is_partner(const std::string& a, const std::string& b, std::size_t at, std::string_view from,
                std::string_view to) {
    if (b.size() + from.size() != a.size() + to.size()) return false;
    return std::string_view(b).substr(0, at) == std::string_view(a).substr(0, at) &&
           stands_apart(b, at, to) &&
           std::string_view(b).substr(at + to.size()) ==
               std::string_view(a).substr(at + from.size());
}

}  // namespace

ComponentPairs pair_components(const std::vector<std::string>& paths) {
    ComponentPairs result;
    std::vector<bool> used(paths.size(), false);
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (used[i]) continue;
        const std::string& a = paths[i];
        const std::size_t name_start =
            a.find_last_of('/') == std::string::npos ? 0 : a.find_last_of('/') + 1;
        bool paired = false;
        for (std::size_t at = name_start; at < a.size() && !paired; ++at) {
            for (const MarkPair& m : kMarks) {
                // a may hold either mark of the pair; the partner holds the other.
                for (const bool a_first : {true, false}) {
                    const std::string_view from = a_first ? m.first : m.second;
                    const std::string_view to = a_first ? m.second : m.first;
                    if (!stands_apart(a, at, from)) continue;
                    for (std::size_t j = i + 1; j < paths.size() && !paired; ++j) {
                        if (used[j] || !is_partner(a, paths[j], at, from, to)) continue;
                        used[i] = used[j] = true;
                        paired = true;
                        if (a_first)
                            result.pairs.emplace_back(a, paths[j]);
                        else
                            result.pairs.emplace_back(paths[j], a);
                    }
                    if (paired) break;
                }
                if (paired) break;
            }
        }
    }
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (!used[i]) result.unpaired.push_back(paths[i]);
    return result;
}

}  // namespace vannoque
