#include "target_spec.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>

#include "errors.h"
#include "numbers.h"

namespace vannoque {
namespace {

constexpr const char* kCodes =
    "accepted: gb50011, asce7, ec8, or @FILE for a file of period and Sa in g";
constexpr const char* kPositive = "a number > 0";

struct Key {
    const char* name;
    const char* accepted;  // as the message lists them
};

constexpr Key kGbKeys[] = {{"intensity", "6, 7, 7.5, 8, 8.5, 9 (or give amax=)"},
                           {"site", "I0, I1, II, III, IV"},
                           {"group", "1, 2, 3"},
                           {"level", "frequent, rare, fortification"},
                           {"amax", kPositive}};
constexpr Key kAsceKeys[] = {{"sds", kPositive}, {"sd1", kPositive}, {"tl", kPositive}};
constexpr Key kEc8Keys[] = {{"type", "1, 2"}, {"ground", "A, B, C, D, E"}, {"ag", kPositive}};

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// One code's parameters, checked key by key as they are taken.
class Parameters {
  public:
    Parameters(std::string code, std::span<const Key> keys, std::string_view text)
        : code_(std::move(code)), keys_(keys) {
        if (text.empty()) return;
        std::size_t start = 0;
        for (;;) {
            const std::size_t comma = text.find(',', start);
            add(trim(text.substr(start, comma - start)));
            if (comma == std::string_view::npos) break;
            start = comma + 1;
        }
    }

    bool has(const char* key) const { return values_.count(key) != 0; }

    // The value's text; a key not given is refused with the values it accepts.
    const std::string& text(const char* key) const {
        const auto it = values_.find(key);
        if (it == values_.end())
            fail(code_ + ": key '" + key + "' is missing; accepted values: " + accepted(key));
        return it->second;
    }

    [[noreturn]] void refuse(const char* key) const {
        fail(code_ + ": " + key + "=" + text(key) +
             " is not accepted; accepted values: " + accepted(key));
    }

    // The key's value as a number; text that is none is refused in the words of every number.
    double number(const char* key) const {
        double value = 0;
        const NumberRead read = read_number(text(key), value);
        if (read != NumberRead::Number)
            fail(code_ + ": " + key + ": '" + text(key) + "' " + number_refusal(read) +
                 "; accepted values: " + accepted(key));
        return value;
    }

    double positive(const char* key) const {
        const double value = number(key);
        if (!(value > 0)) refuse(key);
        return value;
    }

    // The index of the key's value among the words given, compared without regard to case.
    std::size_t word(const char* key, std::initializer_list<const char*> words) const {
        const std::string value = lower(text(key));
        std::size_t i = 0;
        for (const char* w : words) {
            if (value == lower(w)) return i;
            ++i;
        }
        refuse(key);
    }

    // The index of the key's numeric value among those given (7.5 and 7.50 alike).
    std::size_t number(const char* key, std::initializer_list<double> numbers) const {
        const double value = number(key);
        std::size_t i = 0;
        for (const double n : numbers) {
            if (value == n) return i;
            ++i;
        }
        refuse(key);
    }

    const std::string& code() const { return code_; }

  private:
    std::string keys_list() const {
        std::string list;
        for (const Key& k : keys_) list += (list.empty() ? "" : ", ") + std::string(k.name);
        return list;
    }

    const char* accepted(std::string_view key) const {
        for (const Key& k : keys_)
            if (key == k.name) return k.accepted;
        return "";
    }

    void add(std::string_view item) {
        if (item.empty())
            fail(code_ + ": an empty parameter between commas; accepted keys: " + keys_list());
        const std::size_t eq = item.find('=');
        const std::string key = lower(trim(item.substr(0, eq)));
        const bool known =
            std::any_of(keys_.begin(), keys_.end(), [&](const Key& k) { return key == k.name; });
        if (!known)
            fail(code_ + ": unknown key '" + std::string(trim(item.substr(0, eq))) +
                 "'; accepted keys: " + keys_list());
        if (values_.count(key)) fail(code_ + ": key '" + key + "' is given twice");
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : trim(item.substr(eq + 1));
        if (value.empty())
            fail(code_ + ": key '" + key + "' has no value; accepted values: " + accepted(key));
        values_.emplace(key, std::string(value));
    }

    std::string code_;
    std::span<const Key> keys_;
    std::map<std::string, std::string, std::less<>> values_;
};

DesignSpectrum gb50011(const Parameters& p) {
    // amax replaces the table's value; an intensity given beside it must still be one of the
    // table's, so a typo there is not silently ignored. Neither given: intensity is missing.
    std::optional<GbIntensity> intensity;
    if (p.has("intensity") || !p.has("amax"))
        intensity = static_cast<GbIntensity>(p.number("intensity", {6, 7, 7.5, 8, 8.5, 9}));
    const auto site = static_cast<GbSite>(p.word("site", {"I0", "I1", "II", "III", "IV"}));
    const int group = int(p.number("group", {1, 2, 3})) + 1;
    // The words in GbLevel's order.
    const auto level =
        static_cast<GbLevel>(p.word("level", {"frequent", "rare", "fortification"}));
    const double alpha_max =
        p.has("amax") ? p.positive("amax") : gb50011_alpha_max(*intensity, level);
    return Gb50011Spectrum{alpha_max, gb50011_tg(site, group, level), intensity, level};
}

DesignSpectrum asce7(const Parameters& p) {
    const double sds = p.positive("sds"), sd1 = p.positive("sd1"), tl = p.positive("tl");
    // TL below TS would put the 1/T² branch before the 1/T one.
    if (tl < sd1 / sds)
        fail(p.code() + ": tl=" + p.text("tl") + " is below TS = sd1/sds = " +
             short_number(sd1 / sds) + " s; accepted values: a number ≥ TS");
    return Asce7Spectrum{sds, sd1, tl};
}

DesignSpectrum ec8(const Parameters& p) {
    const int type = int(p.number("type", {1, 2})) + 1;
    const char ground = char('A' + p.word("ground", {"A", "B", "C", "D", "E"}));
    return Ec8Spectrum{type, ground, p.positive("ag")};
}

}  // namespace

TargetSpec parse_target_spec(std::string_view text) {
    text = trim(text);
    if (text.empty()) fail(std::string("no target given; ") + kCodes);
    if (text.front() == '@') {
        const std::string_view path = text.substr(1);
        if (path.empty()) fail("@ names no file; write @FILE for a file of period and Sa in g");
        return TargetFile{std::string(path)};
    }
    const std::size_t colon = text.find(':');
    const std::string code = lower(trim(text.substr(0, colon)));
    const std::string_view rest =
        colon == std::string_view::npos ? std::string_view() : trim(text.substr(colon + 1));
    if (code == "gb50011") return gb50011(Parameters(code, kGbKeys, rest));
    if (code == "asce7") return asce7(Parameters(code, kAsceKeys, rest));
    if (code == "ec8") return ec8(Parameters(code, kEc8Keys, rest));
    fail("unknown code '" + std::string(trim(text.substr(0, colon))) + "'; " + kCodes);
}

namespace {

// "a:b" as two numbers, or nothing when the text is not of that form (no colon, a side empty).
// A side that is given but is no number is refused in the words of every number, the whole text
// first.
std::optional<std::pair<double, double>> number_pair(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view sides[] = {trim(text.substr(0, colon)), trim(text.substr(colon + 1))};
    double values[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        if (sides[i].empty()) return std::nullopt;
        const NumberRead read = read_number(sides[i], values[i]);
        if (read != NumberRead::Number)
            fail("'" + std::string(text) + "': '" + std::string(sides[i]) + "' " +
                 number_refusal(read));
    }
    return std::pair{values[0], values[1]};
}

}  // namespace

ScaleRule parse_scale_rule(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '@') {
        const std::string_view t1_text = trim(text.substr(1));
        double t1 = 0;
        const NumberRead read = t1_text.empty() ? NumberRead::Number : read_number(t1_text, t1);
        if (read != NumberRead::Number)
            fail("'" + std::string(text) + "': '" + std::string(t1_text) + "' " +
                 number_refusal(read));
        if (t1_text.empty() || !(t1 > 0))
            fail("'" + std::string(text) + "' is not @T1 with a period T1 > 0 in s");
        return MatchAt{t1};
    }
    const auto range = number_pair(text);
    if (!range)
        fail("'" + std::string(text) +
             "' is neither Ta:Tb (least squares over the range, in s) nor @T1 (match at T1)");
    if (!(range->first > 0 && range->first <= range->second))
        fail("'" + std::string(text) + "' is not a range 0 < Ta ≤ Tb");
    return PeriodRange{range->first, range->second};
}

ScaleLimits parse_scale_limits(std::string_view text) {
    text = trim(text);
    const auto limits = number_pair(text);
    if (!limits || !(limits->first > 0 && limits->first <= limits->second))
        fail("'" + std::string(text) + "' is not low:high with 0 < low ≤ high");
    return {limits->first, limits->second};
}

}  // namespace vannoque
