/*
 * Builds and reports a scaled suite of ground-motion records. SuiteModel keeps the records read
 * from files and their names. compute turns each record into a SuiteMember holding PSA, peaks and,
 * for pairs, the second component and RotD, then hands the members to RecordSuite. RecordSuite's
 * constructor fits the scale factors under the chosen rule, marks the selected members and takes
 * the mean against the target. RecordSuite then answers with texts, figures and the bytes of the
 * tables and scaled AT2 files. SuiteModel::save writes these all or none, after refusing to
 * replace any input.
 */
#include "suite.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <charconv>
#include <map>
#include <set>

#include "atomic_file.h"
#include "errors.h"
#include "record_job.h"
#include "record_checks.h"
#include "result_files.h"
#include "rotd_pair.h"

namespace vannoque::app {
namespace {

// The suite's words in the language of the translation installed, the window's; without one (the
// batch program, the Python module) as written here. Each text is marked where it is used, for
// lupdate, in the context the window's translation files give it.
constexpr const char* kWordsContext = "vannoque::Commands";

// When no translator is installed, QCoreApplication::translate returns the text as written; this
// is what the batch program and the Python module get.
QString translated(const char* text) {
    return QCoreApplication::translate(kWordsContext, text);
}

// A translated text with its %1, %2 … filled in order.
std::string translated(const char* text, std::initializer_list<std::string> args) {
    // Each QString::arg call fills the lowest-numbered marker still present, so the args go to %1,
    // %2, … in order: "%1 of %2" with {"3", "5"} gives "3 of 5".
    QString out = translated(text);
    for (const std::string& arg : args) out = out.arg(QString::fromStdString(arg));
    return out.toStdString();
}

// A number's text with the decimal separator given in place of the point.
std::string with_separator(std::string text, std::string_view separator) {
    // Only the first point is replaced, and a "." separator leaves the text untouched: "0.05" with
    // "," gives "0,05".
    if (const std::size_t dot = text.find('.'); dot != std::string::npos && separator != ".")
        text.replace(dot, 1, separator);
    return text;
}

// A period or a factor as the verdict gives it: short_number.
std::string seconds(double t, std::string_view separator) {
    return with_separator(short_number(t), separator);
}

std::string range_text(PeriodRange r, std::string_view separator) {
    // Both ends go through seconds, joined by an en dash and followed by " s". The verdicts, the
    // rule text and the comment lines all share this form.
    return seconds(r.ta, separator) + "–" + seconds(r.tb, separator) + " s";
}

// A ratio of the mean to the target, to three decimals: a code's limit such as 0.9 stays
// visible as 0.899 and 0.900 apart.
std::string ratio_text(double ratio, std::string_view separator) {
    // Fixed notation rounded to three decimals, then the separator: 0.89949 gives "0.899", and 0.9
    // gives "0.900".
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, ratio, std::chars_format::fixed, 3).ptr;
    return with_separator(std::string(text, end), separator);
}

// A k of 0 or less leaves select unset; the rule and the limits pass through as set.
SuiteRequest request_of(const SuiteSettings& s) {
    SuiteRequest how;
    how.rule = s.rule;
    if (s.k > 0) how.select = s.k;
    how.limits = s.limits;
    return how;
}

}  // namespace

// Only a PeriodRange rule is checked against the periods; no rule, or any other kind of rule,
// passes.
void check_rule(std::span<const double> periods, const std::optional<ScaleRule>& rule) {
    if (const auto* range = rule ? std::get_if<PeriodRange>(&*rule) : nullptr)
        periods_in_range(periods, *range);
}

// One PSA value per row, in the rows' order, so the result lines up with the request's periods.
std::vector<double> psa_of(const std::vector<SpectrumRow>& rows) {
    std::vector<double> psa;
    psa.reserve(rows.size());
    for (const SpectrumRow& r : rows) psa.push_back(r.psa);
    return psa;
}

// ---- the suite --------------------------------------------------------------------------------

namespace {

// A text in the window's language, or, for the files, as written here.
std::string say(bool english, const char* text, std::initializer_list<std::string> args = {}) {
    // english gives the text as written here, for the files' comment lines; otherwise the
    // installed translation is used. The args fill the markers as in translated.
    QString out = english ? QString::fromUtf8(text) : translated(text);
    for (const std::string& arg : args) out = out.arg(QString::fromStdString(arg));
    return out.toStdString();
}

// Copies only the spectra and peaks that the member-suite fitting and the checks read; the name
// and the flags stay behind.
MemberSpectra spectra_of(const SuiteMember& m) {
    MemberSpectra out;
    out.psa1 = m.psa;
    out.psa2 = m.psa2;
    out.rotd100 = m.rotd100;
    out.rotd50 = m.rotd50;
    out.pga1 = m.pga1;
    out.pga2 = m.pga2;
    return out;
}

// The peak Table 5.1.2-2 gives the GB 50011 target, in g.
double code_pga(const SuiteSettings& s) {
    // Refused unless the target is GB 50011 given by its intensity. The table's value in cm/s²
    // times 10 is mm/s², which is then divided by gravity in mm/s² per g: 35 cm/s² with a gravity
    // of 9810 gives 350 / 9810 ≈ 0.0357 g.
    const auto* gb = std::get_if<Gb50011Spectrum>(&s.target);
    if (!gb || !gb->intensity)
        fail("pga=code takes the peak from Table 5.1.2-2 of GB 50011-2010, which needs a "
             "GB 50011 target given by its intensity and level; the target is " +
             design_title(s.target));
    // cm/s² to mm/s², then to g of the run's gravity.
    return gb50011_time_history_pga_cm_s2(*gb->intensity, gb->level) * 10 / s.gravity;
}

// Clause labels for the rule text; a value outside the three cases gives an empty text.
std::string code_name(CheckCode code) {
    switch (code) {
        case CheckCode::Ec8: return "EN 1998-1 §3.2.3.1.2(4)";
        case CheckCode::Asce7: return "ASCE 7-16 §16.2";
        case CheckCode::Gb50011: return "GB 50011-2010 §5.1.2";
    }
    return {};
}

// The word for a verdict, translated unless english is set; a value outside the four cases gives
// an empty text.
std::string verdict_word(Verdict v, bool english) {
    switch (v) {
        case Verdict::Pass: return say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "pass"));
        case Verdict::Fail: return say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "fail"));
        case Verdict::NotChecked:
            return say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "not checked"));
        case Verdict::LeftToModel:
            return say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "left to the model"));
    }
    return {};
}

// A number as the words give it, with the separator given.
std::string number(double value, std::string_view separator) {
    return with_separator(short_number(value), separator);
}

}  // namespace

// An explicit pair spectrum always wins. Otherwise EN 1998-1 and GB 50011 targets fit pairs on GM,
// and every other target fits them on RotD100.
PairSpectrum pair_spectrum_for(const SuiteSettings& s) {
    if (s.pair_spectrum) return *s.pair_spectrum;
    if (std::holds_alternative<Ec8Spectrum>(s.target) ||
        std::holds_alternative<Gb50011Spectrum>(s.target))
        return PairSpectrum::GM;
    return PairSpectrum::RotD100;  // ASCE 7-16 §16.2.3.1; a site-specific target likewise
}

std::optional<MemberRule> member_rule(const SuiteSettings& s, bool pairs) {
    // PGA scaling and a spectral rule exclude each other. A given peak is used as it is; a missing
    // one means the code's table peak.
    if (s.pga) {
        if (s.rule)
            fail("PGA scaling takes the place of a spectral rule; give one of the two, not both");
        return PgaTo{s.pga->g ? *s.pga->g : code_pga(s)};
    }
    // std::visit turns whichever alternative the ScaleRule holds into the same alternative of
    // MemberRule.
    if (s.rule) return std::visit([](const auto& r) -> MemberRule { return r; }, *s.rule);
    // GB 50011-2010 §5.1.2 and its commentary: pairs scaled by their peaks, 1 : 0.85.
    if (const auto* gb = std::get_if<Gb50011Spectrum>(&s.target); pairs && gb && gb->intensity)
        return PgaTo{code_pga(s)};
    // With neither a peak nor a rule, and no GB 50011 case with pairs, the result is nothing,
    // which means the members are not scaled.
    return std::nullopt;
}

// RotD spectra are needed when pairs are fitted on RotD100 or RotD50. They are also needed when
// the ASCE 7 check runs, whatever spectrum the fitting uses.
bool suite_needs_rotd(const SuiteSettings& s) {
    const PairSpectrum kind = pair_spectrum_for(s);
    if (kind == PairSpectrum::RotD100 || kind == PairSpectrum::RotD50) return true;
    try {
        const auto request = check_request(s);
        return request && request->code == CheckCode::Asce7;
    } catch (const AppError&) {
        return false;  // the suite itself refuses it
    }
}

// Nothing without checks. The code is the one given, or else inferred from the target's kind; a
// tabulated target must name it. The periods fall back to T1 alone, and none at all is refused.
// Only the EN 1998-1 check gets ag_s, the target read at T = 0.
std::optional<CheckRequest> check_request(const SuiteSettings& s) {
    if (!s.checks) return std::nullopt;
    CheckRequest r;
    if (s.checks->code) {
        r.code = *s.checks->code;
    } else if (std::holds_alternative<Ec8Spectrum>(s.target)) {
        r.code = CheckCode::Ec8;
    } else if (std::holds_alternative<Asce7Spectrum>(s.target)) {
        r.code = CheckCode::Asce7;
    } else if (std::holds_alternative<Gb50011Spectrum>(s.target)) {
        r.code = CheckCode::Gb50011;
    } else {
        fail("a tabulated target names no code: give the code whose checks to take");
    }
    r.periods = s.checks->periods;
    if (r.periods.empty() && s.t1) r.periods = {*s.t1};
    if (r.periods.empty())
        fail("the code's checks need the structure's periods (T1, …)");
    r.matched = s.checks->matched;
    if (r.code == CheckCode::Ec8) try {
            r.ag_s = design_sa(s.target, 0.0, s.damping);  // Se(0) = ag·S, EN 1998-1 (3.2)
        } catch (const AppError& e) {
            fail(std::string("EN 1998-1's check needs ag·S, the target at T = 0: ") + e.what());
        }
    return r;
}

// Order matters here: names, rule and pair spectrum are set first, since the fitting and take_mean
// read them. A common multiplier without a check is refused up front. Members are then fitted as
// plain records by make_suite, or as members by make_member_suite. If a multiplier is asked for,
// it scales every fit afterwards.
RecordSuite::RecordSuite(SuiteSettings settings, std::vector<double> target_sa,
                         std::vector<SuiteMember> members)
    : settings_(std::move(settings)), target_(std::move(target_sa)), members_(std::move(members)) {
    for (const SuiteMember& m : members_) names_.push_back(m.name);
    const bool pairs = has_pairs();
    rule_ = member_rule(settings_, pairs);
    pair_spectrum_ = pair_spectrum_for(settings_);
    const std::optional<CheckRequest> checks = check_request(settings_);
    if (settings_.common_multiplier && !checks)
        fail("the minimum common multiplier is the one with which the mean meets a code's check: "
             "give the check");
    const SuiteRequest how = request_of(settings_);
    const bool by_pga = rule_ && std::holds_alternative<PgaTo>(*rule_);

    // A refusal of one member's spectrum (a PSA of 0 in the range) names that member.
    const auto name_the_member = [&](const auto& alone) {
        // Refits each member alone, with no selection and no limits, and names the first whose fit
        // refuses. When no member refuses alone, the caller rethrows the suite's own error.
        for (std::size_t i = 0; i < members_.size(); ++i) try {
                alone(i);
            } catch (const AppError& own) {
                fail(names_[i].empty() ? std::string(own.what()) : names_[i] + ": " + own.what());
            }
    };
    // Plain records without PGA scaling go through make_suite; any pair or a PGA rule takes the
    // member path.
    if (!pairs && !by_pga) {
        // Records alone: the records' suite, as it always was.
        for (const SuiteMember& m : members_) psas_.push_back(m.psa);
        try {
            suite_ = make_suite(settings_.periods, psas_, target_, how);
        } catch (const AppError&) {
            name_the_member([&](std::size_t i) {
                make_suite(settings_.periods, std::span(&psas_[i], 1), target_,
                           {how.rule, std::nullopt, {}});
            });
            // Reached only when no single member refused; the suite's original AppError is
            // rethrown unchanged.
            throw;
        }
        // A single record has one factor, so it is stored as both factor and factor2. The mean
        // that make_suite formed stays, with no take_mean here.
        for (const ScaleFit& f : suite_.fits) fits_.push_back({f.factor, f.factor, {}, f.mse_ln});
    } else {
        std::vector<MemberSpectra> spectra;
        for (const SuiteMember& m : members_) spectra.push_back(spectra_of(m));
        // The full request carries how's select and limits; the per-member retry below passes
        // neither, so it finds only a refusal of one spectrum.
        MemberSuiteRequest request{rule_, pair_spectrum_, how.select, how.limits};
        MemberSuite made;
        try {
            made = make_member_suite(settings_.periods, spectra, target_, request);
        } catch (const AppError&) {
            name_the_member([&](std::size_t i) {
                make_member_suite(settings_.periods, std::span(&spectra[i], 1), target_,
                                  {rule_, pair_spectrum_, std::nullopt, {}});
            });
            throw;
        }
        // fits_ holds the full member fits, while suite_.fits holds just the factor and mse_ln;
        // both keep the members' order.
        fits_ = made.fits;
        suite_.selected = made.selected;
        suite_.range = made.range;
        for (std::size_t i = 0; i < members_.size(); ++i) {
            const MemberSpectra& m = spectra[i];
            suite_.fits.push_back({fits_[i].factor, fits_[i].mse_ln});
            // The spectrum kept for the mean and the figure is the first component for a single
            // record, for PGA scaling or for components fitted apart. Otherwise it is the pair's
            // combined spectrum, so a pair under RotD100 keeps its RotD100 curve.
            psas_.push_back(!m.is_pair() || by_pga || pair_spectrum_ == PairSpectrum::EachComponent
                                ? m.psa1
                                : pair_spectrum(m, pair_spectrum_));
        }
        take_mean();
    }
    if (settings_.common_multiplier) {
        // The multiplier comes from the current fits of the selected members. It is then applied
        // to every member, selected or not, in both fits_ and suite_.fits, and the mean is retaken
        // with the scaled factors.
        multiplier_ = minimum_common_multiplier_of(*checks);
        for (std::size_t i = 0; i < fits_.size(); ++i) {
            fits_[i] = scaled_by(fits_[i], multiplier_);
            suite_.fits[i].factor = fits_[i].factor;
        }
        take_mean();
    }
}

bool RecordSuite::has_pairs() const {
    // True when at least one member is a pair; an empty list has none.
    return std::any_of(members_.begin(), members_.end(),
                       [](const SuiteMember& m) { return m.is_pair(); });
}

std::size_t RecordSuite::selected_count() const {
    return std::size_t(std::count(suite_.selected.begin(), suite_.selected.end(), true));
}

void RecordSuite::set_selected(std::size_t i, bool selected) {
    // An index past the end or an unchanged flag does nothing, so the mean is retaken only after a
    // real change.
    if (i >= suite_.selected.size() || suite_.selected[i] == selected) return;
    suite_.selected[i] = selected;
    take_mean();
}

void RecordSuite::remove(std::size_t i) {
    // An index out of range is ignored, and the last member is never removed. All six parallel
    // vectors lose the same index, which keeps them aligned for take_mean and the texts.
    if (i >= names_.size() || names_.size() == 1) return;
    const auto at = std::ptrdiff_t(i);
    names_.erase(names_.begin() + at);
    psas_.erase(psas_.begin() + at);
    members_.erase(members_.begin() + at);
    fits_.erase(fits_.begin() + at);
    suite_.fits.erase(suite_.fits.begin() + at);
    suite_.selected.erase(suite_.selected.begin() + at);
    take_mean();
}

void RecordSuite::rename(std::vector<std::string> names) {
    // A list of another length is ignored. The names go to both names_ and the members, so the
    // texts, rows and titles agree.
    if (names.size() != names_.size()) return;
    names_ = std::move(names);
    for (std::size_t i = 0; i < names_.size(); ++i) members_[i].name = names_[i];
}

// The mean of the members now selected, as make_member_suite takes it (each component on its
// own adds both components); nothing when none is.
void RecordSuite::take_mean() {
    // apart means components are fitted one by one without PGA scaling; a pair's second component
    // then joins the mean as a spectrum of its own, scaled by factor2. For example, two selected
    // members, one of them a pair, give three spectra.
    const bool apart = pair_spectrum_ == PairSpectrum::EachComponent &&
                       !(rule_ && std::holds_alternative<PgaTo>(*rule_));
    std::vector<std::vector<double>> chosen;
    std::vector<double> factors;
    for (std::size_t i = 0; i < psas_.size(); ++i) {
        if (!suite_.selected[i]) continue;
        chosen.push_back(psas_[i]);
        factors.push_back(fits_[i].factor);
        if (apart && members_[i].is_pair()) {
            chosen.push_back(members_[i].psa2);
            factors.push_back(fits_[i].factor2);
        }
    }
    // With nothing selected the mean is emptied and smallest is zeroed; verdict_text tests the
    // empty mean.
    if (chosen.empty()) {
        suite_.mean = {};
        suite_.smallest = {0, 0};
        return;
    }
    suite_.mean = suite_mean(settings_.periods, chosen, factors, target_);
    // The smallest ratio is sought over the fitted range stored in suite_.range.
    suite_.smallest = smallest_ratio(settings_.periods, suite_.mean.ratio, suite_.range);
}

// The selected members as the code's checks take them.
struct RecordSuite::Checked {
    std::vector<MemberSpectra> members;
    std::vector<MemberFit> fits;
    std::vector<std::string> names;
    std::vector<bool> artificial;
    // Adds the suite's periods and target to the selected members' lists to form the view that the
    // checks take.
    CheckedSuite view(const RecordSuite& s) const {
        return {s.settings_.periods, s.target_, members, fits, names, artificial};
    }
};

// Unselected members are skipped, so index k of each list is the k-th selected member, not member
// k.
RecordSuite::Checked RecordSuite::checked() const {
    Checked c;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (!suite_.selected[i]) continue;
        c.members.push_back(spectra_of(members_[i]));
        c.fits.push_back(fits_[i]);
        c.names.push_back(names_[i]);
        c.artificial.push_back(members_[i].artificial);
    }
    return c;
}

double RecordSuite::minimum_common_multiplier_of(const CheckRequest& request) const {
    const Checked c = checked();
    // Refused with nothing selected, since the multiplier is taken over the selected members only.
    if (c.members.empty()) fail("no member is selected, so there is no common multiplier");
    return minimum_common_multiplier(c.view(*this), request);
}

// Nothing without checks; a refusal from check_request or check_suite reaches the caller.
std::optional<CodeCheck> RecordSuite::code_check() const {
    const std::optional<CheckRequest> request = check_request(settings_);
    if (!request) return std::nullopt;
    const Checked c = checked();
    return check_suite(c.view(*this), *request);
}

// Builds the rule's words piece by piece: first the kind of rule, then for PGA the table note when
// no peak was given and the 0.85 note for pairs. Next comes the pair spectrum, unless scaling is
// by PGA, and then the common multiplier. The constructor refuses a multiplier without checks, so
// request holds a value where it is read.
std::string RecordSuite::rule_text(std::string_view separator, bool english) const {
    std::string how = say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "not scaled"));
    if (rule_) {
        if (const auto* range = std::get_if<PeriodRange>(&*rule_))
            how = say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "least squares over %1"),
                      {range_text(*range, separator)});
        else if (const auto* at = std::get_if<MatchAt>(&*rule_))
            how = say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "matched at %1 s"),
                      {seconds(at->t1, separator)});
        else {
            how = say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "PGA scaled to %1 g"),
                      {number(std::get<PgaTo>(*rule_).pga, separator)});
            if (!settings_.pga || !settings_.pga->g)
                how += say(english, QT_TRANSLATE_NOOP("vannoque::Commands",
                                                      " (GB 50011-2010 Table 5.1.2-2)"));
            if (has_pairs())
                how += say(english, QT_TRANSLATE_NOOP("vannoque::Commands",
                                                      ", the second component to 0.85 of it"));
        }
    }
    if (has_pairs() && !(rule_ && std::holds_alternative<PgaTo>(*rule_)))
        how += say(english, QT_TRANSLATE_NOOP("vannoque::Commands", " on the pairs' %1"),
                   {pair_spectrum_name(pair_spectrum_)});
    if (settings_.common_multiplier) {
        const std::optional<CheckRequest> request = check_request(settings_);
        how += say(english,
                   QT_TRANSLATE_NOOP("vannoque::Commands",
                                     ", then × %1, the smallest common multiplier with which the "
                                     "mean meets %2"),
                   {number(multiplier_, separator), code_name(request->code)});
    }
    return how;
}

std::string RecordSuite::verdict(std::string_view separator) const {
    // The translated form; comment_lines asks for the English one through rule_text and
    // check_text.
    return verdict_text(separator, false);
}

// The counts come first, then either the no-mean sentence or the mean's lowest ratio over a range,
// then the ratio at T1. An explicit check range recomputes the lowest ratio over that range;
// otherwise the one take_mean stored over the fitted range is used.
std::string RecordSuite::verdict_text(std::string_view separator, bool english) const {
    const std::string how = rule_text(separator, english);
    const std::size_t n = names_.size();
    const std::size_t pairs = std::size_t(std::count_if(
        members_.begin(), members_.end(), [](const SuiteMember& m) { return m.is_pair(); }));
    // Singular or plural by n, with a mixed wording when some members, but not all, are pairs.
    const char* counted =
        pairs == 0 ? (n == 1 ? QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 record, %3; ")
                             : QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 records, %3; "))
        : pairs == n ? (n == 1 ? QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 pair, %3; ")
                               : QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 pairs, %3; "))
                     : QT_TRANSLATE_NOOP("vannoque::Commands", "%1 of %2 records and pairs, %3; ");
    std::string out = say(english, counted, {std::to_string(selected_count()), std::to_string(n), how});
    if (suite_.mean.mean.empty())
        return out + say(english, QT_TRANSLATE_NOOP("vannoque::Commands",
                                                    "no record is selected, so there is no mean"));
    // A range holding no period of the grid raises an AppError, and its message is appended in
    // place of the sentence.
    try {
        const PeriodRange range = settings_.check.value_or(suite_.range);
        const RatioAt lowest = settings_.check
                                   ? smallest_ratio(settings_.periods, suite_.mean.ratio, range)
                                   : suite_.smallest;
        out += say(english,
                   QT_TRANSLATE_NOOP("vannoque::Commands",
                                     "mean ≥ %1 × target over %2 (lowest at %3 s)"),
                   {ratio_text(lowest.ratio, separator), range_text(range, separator),
                    seconds(lowest.period, separator)});
    } catch (const AppError& e) {
        out += e.what();  // a range that holds no period of the grid
    }
    // A T1 outside the grid is reported as such instead of failing the whole verdict.
    if (settings_.t1) {
        const std::string t1 = seconds(*settings_.t1, separator);
        try {
            const double at = ratio_at(settings_.periods, suite_.mean.mean, target_, *settings_.t1);
            out += say(english,
                       QT_TRANSLATE_NOOP("vannoque::Commands", "; at T1 = %1 s, mean = %2 × target"),
                       {t1, ratio_text(at, separator)});
        } catch (const AppError&) {
            out += say(english,
                       QT_TRANSLATE_NOOP("vannoque::Commands", "; T1 = %1 s lies outside the grid"),
                       {t1});
        }
    }
    return out;
}

std::string RecordSuite::check_words(std::string_view separator) const {
    return check_text(separator, false);
}

// Empty without checks; a refusal from code_check becomes a "not checked" sentence. Only the first
// failed clause is named, or, if none fails, the first clause not checked; the note on items left
// to the model is added separately.
std::string RecordSuite::check_text(std::string_view separator, bool english) const {
    if (!settings_.checks) return {};
    std::optional<CodeCheck> check;
    try {
        check = code_check();
    } catch (const AppError& e) {
        return say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "not checked: %1"), {e.what()});
    }
    std::string out = say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "%1: %2"),
                          {check->code, verdict_word(check->verdict, english)});
    if (check->worst)
        out += say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "; worst ratio %1 at %2 s"),
                   {ratio_text(check->worst->ratio, separator),
                    seconds(check->worst->period, separator)});
    const auto item = [&](Verdict v) {
        return std::find_if(check->items.begin(), check->items.end(),
                            [&](const CheckItem& i) { return i.verdict == v; });
    };
    if (const auto failed = item(Verdict::Fail); failed != check->items.end())
        out += say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "; %1 fails"),
                   {failed->clause});
    else if (const auto open = item(Verdict::NotChecked); open != check->items.end())
        out += say(english, QT_TRANSLATE_NOOP("vannoque::Commands", "; %1 is not checked"),
                   {open->clause});
    if (item(Verdict::LeftToModel) != check->items.end())
        out += say(english, QT_TRANSLATE_NOOP("vannoque::Commands",
                                              "; the base shears are left to the structural model"));
    return out;
}

// One line per check item, always translated. Unlike in check_text, a refusal from code_check
// reaches the caller here.
std::vector<std::string> RecordSuite::check_item_words(std::string_view separator) const {
    std::vector<std::string> out;
    const std::optional<CodeCheck> check = code_check();
    if (!check) return out;
    // A bound of 0.2 shows as the band 0.800–1.200, and a bound of 0.9 as 0.900. Without a worst
    // point, the item's reason follows, if it has one.
    for (const CheckItem& i : check->items) {
        std::string line = say(false, QT_TRANSLATE_NOOP("vannoque::Commands", "%1: %2"),
                               {i.clause, verdict_word(i.verdict, false)});
        // A bound below 1/2 is a deviation either way (GB 50011's ±20 %): shown as its band.
        if (i.worst)
            line += say(false,
                        QT_TRANSLATE_NOOP("vannoque::Commands", "; ratio %1 at %2 s, bound %3"),
                        {ratio_text(i.worst->ratio, separator), seconds(i.worst->period, separator),
                         i.required < 0.5 ? ratio_text(1 - i.required, separator) + "–" +
                                                ratio_text(1 + i.required, separator)
                                          : ratio_text(i.required, separator)});
        else if (!i.reason.empty())
            line += "; " + i.reason;  // the code's own words (core/code_checks.h)
        out.push_back(std::move(line));
    }
    return out;
}

// Drops the empty entries of members within their limits, leaving only the lines to show.
std::vector<std::string> RecordSuite::limit_words(std::string_view separator) const {
    std::vector<std::string> out;
    for (std::string& line : limit_text(separator, false))
        if (!line.empty()) out.push_back(std::move(line));
    return out;
}

// One entry per member, in member order, empty when the member is within the limits, so callers
// can index the list by member. A single record has only its factor tested; a pair reports the
// first of its two factors that is outside. The negated test also flags NaN. With limits 0.5–4, a
// pair at 2 and 4.5 reports 4.5.
std::vector<std::string> RecordSuite::limit_text(std::string_view separator, bool english) const {
    std::vector<std::string> out;
    const ScaleLimits l = settings_.limits;
    for (std::size_t i = 0; i < fits_.size(); ++i) {
        std::optional<double> outside;
        for (const double f : {fits_[i].factor, fits_[i].factor2}) {
            if (!(f >= l.low && f <= l.high)) {
                outside = f;
                break;
            }
            if (!members_[i].is_pair()) break;
        }
        if (!outside) {
            out.emplace_back();
            continue;
        }
        const std::string limits = number(l.low, separator) + "–" + number(l.high, separator);
        // The wording follows the selection: selected despite the limits, or left out because of
        // them.
        out.push_back(say(english,
                          suite_.selected[i]
                              ? QT_TRANSLATE_NOOP("vannoque::Commands",
                                                  "%1: factor %2 lies outside the limits %3, yet "
                                                  "it is selected")
                              : QT_TRANSLATE_NOOP("vannoque::Commands",
                                                  "%1: factor %2 lies outside the limits %3, so it "
                                                  "was not selected"),
                          {names_[i], number(*outside, separator), limits}));
    }
    return out;
}

// Any pair, PGA scaling, multiplier or check calls for the wider table with one row per component.
bool RecordSuite::extended_columns() const {
    return has_pairs() || settings_.pga || settings_.common_multiplier || settings_.checks ||
           (rule_ && std::holds_alternative<PgaTo>(*rule_));
}

// The lines starting with "# " that head both tables. They are always in English with a point
// separator, so the files read the same whatever the window's language. The "# scaled:" lines
// carry file names only; earlier_scaled_files reads them back on a later forced save.
QByteArray RecordSuite::comment_lines(const std::vector<QString>& scaled_files) const {
    std::string out = "# target: " + design_title(settings_.target) + ", damping " +
                      short_number(settings_.damping) + "\n";
    out += "# rule: " + rule_text(".", true) + "\n";
    out += "# range: " + range_text(suite_.range, ".") + "\n";
    out += "# limits: " + short_number(settings_.limits.low) + "–" +
           short_number(settings_.limits.high);
    // Notes the count of members chosen by least error when k is set.
    if (settings_.k > 0) out += ", " + std::to_string(settings_.k) + " selected by the least error";
    const std::vector<std::string> reasons = limit_text(".", true);
    std::string outside;
    // reasons holds one entry per member, so i indexes it, names_ and fits_ alike. An outside
    // member is listed with its factor, and a pair as factor/factor2.
    for (std::size_t i = 0; i < fits_.size(); ++i) {
        if (reasons[i].empty()) continue;
        outside += (outside.empty() ? "" : ", ") + names_[i] + " (" +
                   short_number(fits_[i].factor) +
                   (members_[i].is_pair() ? "/" + short_number(fits_[i].factor2) : "") + ")";
    }
    out += "; outside: " + (outside.empty() ? std::string("none") : outside) + "\n";
    const std::string checks = check_text(".", true);
    out += "# checks: " + (checks.empty() ? std::string("none") : checks) + "\n";
    char g[32];
    // The shortest round-trip text of gravity, free of the locale.
    const auto end = std::to_chars(g, g + sizeof g, settings_.gravity).ptr;
    out += "# g = " + std::string(g, end) + " mm/s²\n";
    for (const QString& file : scaled_files)
        out += "# scaled: " + QFileInfo(file).fileName().toStdString() + "\n";
    // A CR in a name or title becomes a space.
    for (char& c : out)
        if (c == '\r') c = ' ';
    return QByteArray::fromStdString(out);
}

// Returns the two table files without writing them; the entries of scaled are listed in the
// comment lines. The plain table comes from suite_csv. Otherwise a wider header adds pair,
// component, factor_rule and reason, and each pair gets two rows that share its mse_ln and
// selection.
std::vector<FileBytes> RecordSuite::tables(const QString& folder,
                                           const std::vector<QString>& scaled) const {
    const QDir dir(folder);
    const QByteArray comments = comment_lines(scaled);
    QByteArray rows;
    if (!extended_columns()) {
        rows = suite_csv(names_, settings_.damping, suite_);
    } else {
        rows = header("record,damping,scale_factor,mse_ln,selected,pair,component,factor_rule,"
                      "reason\n");
        const std::vector<std::string> reasons = limit_text(".", true);
        const bool by_pga = rule_ && std::holds_alternative<PgaTo>(*rule_);
        const std::string rule = rule_text(".", true);
        const auto row = [&](std::string_view record, double factor, std::size_t i,
                             std::string_view pair, std::string_view component,
                             std::string_view factor_rule) {
            append_name(rows, record);
            rows += ',';
            append_number(rows, settings_.damping);
            rows += ',';
            append_number(rows, factor);
            rows += ',';
            append_number(rows, fits_[i].mse_ln);
            rows += suite_.selected[i] ? ",1," : ",0,";
            append_name(rows, pair);
            rows += ',';
            append_name(rows, component);
            rows += ',';
            append_name(rows, factor_rule);
            rows += ',';
            append_name(rows, reasons[i]);
            rows += '\n';
        };
        for (std::size_t i = 0; i < members_.size(); ++i) {
            const SuiteMember& m = members_[i];
            if (!m.is_pair()) {
                row(names_[i], fits_[i].factor, i, "", "", rule);
                continue;
            }
            // Component names come from the model when both exist; otherwise they are the pair's
            // name followed by #1 or #2.
            const std::string first = m.components.size() == 2 ? m.components[0] : names_[i] + "#1";
            const std::string second = m.components.size() == 2 ? m.components[1] : names_[i] + "#2";
            row(first, fits_[i].factor, i, names_[i], "1", rule);
            // The second component's rule mentions the 0.85 ratio only under PGA scaling.
            row(second, fits_[i].factor2, i, names_[i], "2",
                by_pga ? rule + "; 0.85 of the first component's peak (GB 50011-2010 §5.1.2)"
                       : rule);
        }
    }
    // suite-mean's rows come from suite_mean_csv, whatever the table form, and both files begin
    // with the same comment lines.
    return {{dir.filePath(kSuiteFile), comments + rows},
            {dir.filePath(kSuiteMeanFile),
             comments + suite_mean_csv(settings_.periods, target_, suite_)}};
}

void RecordSuite::write_tables(const QString& folder) const {
    // Written after the batch's one sync: each flushed on its own.
    for (const FileBytes& file : tables(folder)) try {
            // A failure is named by path alone, with no who.
            write_file_keeping_it(file.path, file.bytes);
        } catch (const WriteError& e) {
            fail(write_failure({}, file.path, e.reason));
        }
}

// Names in the order scaled_files forms its files: each selected record, and both components of
// each selected pair, with unnamed components given as name-1 and name-2. scaled_files and save
// both index this list by position.
std::vector<std::string> RecordSuite::scaled_sources() const {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (!suite_.selected[i]) continue;
        const SuiteMember& m = members_[i];
        if (!m.is_pair()) {
            out.push_back(names_[i]);
        } else {
            for (std::size_t c = 0; c < 2; ++c)
                out.push_back(m.components.size() == 2 ? m.components[c]
                                                       : names_[i] + "-" + std::to_string(c + 1));
        }
    }
    return out;
}

std::vector<FileBytes> RecordSuite::scaled_files(
    const QString& folder, const std::vector<std::vector<std::vector<double>>>& samples,
    const std::vector<double>& dt) const {
    // samples and dt are indexed by member: samples holds one vector per component, and dt holds
    // one value per member.
    if (samples.size() != members_.size() || dt.size() != members_.size())
        fail("the scaled records need every member's samples");
    // One file per selected record, or per component of a selected pair.
    struct One {
        std::size_t member, component;
        std::string name;
    };
    std::vector<One> ones;
    // ones follows scaled_sources's order exactly, so files[k] and sources[k] belong to ones[k].
    for (std::size_t i = 0; i < members_.size(); ++i) {
        if (!suite_.selected[i]) continue;
        const SuiteMember& m = members_[i];
        if (!m.is_pair()) {
            ones.push_back({i, 0, names_[i]});
        } else {
            for (std::size_t c = 0; c < 2; ++c) ones.push_back({i, c, {}});
        }
    }
    // Numbered names keep two sources with one base name from writing to one file.
    const std::vector<QString> files = scaled_record_names(scaled_sources());
    const QDir dir(folder);
    std::vector<FileBytes> out;
    const std::vector<std::string> sources = scaled_sources();
    for (std::size_t k = 0; k < ones.size(); ++k) {
        One& one = ones[k];
        one.name = sources[k];
        // Refused when a pair's second component has no samples.
        if (one.component >= samples[one.member].size())
            fail(names_[one.member] + ": the samples of a component are missing");
        // The first component scales by factor and the second by factor2; a single record uses
        // factor.
        const double f = one.component == 0 ? fits_[one.member].factor : fits_[one.member].factor2;
        std::vector<double> scaled = samples[one.member][one.component];
        for (double& a : scaled) a *= f;
        std::string title = one.name + " scaled by " + short_number(f);
        if (members_[one.member].is_pair()) title += " (pair " + names_[one.member] + ")";
        title += " to " + design_title(settings_.target);
        out.push_back({dir.filePath(files[k]),
                       at2_bytes(scaled, dt[one.member], title, settings_.gravity)});
    }
    return out;
}

SuiteMember suite_member(std::string name, std::span<const double> first,
                         std::span<const double> second, double dt, const SuiteSettings& settings,
                         RunControl* control) {
    RecordJob job;
    // One damping ratio, the settings' own, with Method::Nigam. The first PSA and peak are always
    // taken. The second PSA and peak are taken only for a pair, and RotD only when
    // suite_needs_rotd. The caller sets the components and the artificial flag.
    job.spectrum = {settings.periods, {settings.damping}, Method::Nigam, settings.gravity};
    const auto peak = [&](std::span<const double> samples) {
        double p = 0;
        // The peak is the largest absolute sample in g: 4905 mm/s² with a gravity of 9810 gives
        // 0.5.
        for (const double a : samples) p = std::max(p, std::abs(a));
        return p / settings.gravity;
    };
    SuiteMember m;
    m.name = std::move(name);
    m.psa = psa_of(record_quantities(first, dt, job, control).rows);
    m.pga1 = peak(first);  // PGA scaling and EN 1998-1's zero-period check
    if (second.empty()) return m;
    m.psa2 = psa_of(record_quantities(second, dt, job, control).rows);
    m.pga2 = peak(second);
    if (suite_needs_rotd(settings)) {
        const std::vector<RotdCurve> curves = pair_rotd(first, second, dt, job.spectrum, control);
        // curves.front() is the one damping ratio's curve, with one RotD row per period.
        for (const RotdRow& row : curves.front().rows) {
            m.rotd100.push_back(row.rotd100);
            m.rotd50.push_back(row.rotd50);
        }
    }
    return m;
}

SuiteFigure target_figure(const SuiteSettings& settings, std::span<const double> target_sa,
                          std::string_view separator) {
    // A figure of the target alone, with no names, spectra or suite.
    SuiteFigure figure = suite_figure(settings.periods, target_sa, {}, {}, nullptr, settings.rule);
    figure.title = suite_figure_title(settings.target, settings.damping, separator);
    return figure;
}

SuiteFigure RecordSuite::figure(std::string_view separator) const {
    SuiteFigure figure =
        suite_figure(settings_.periods, target_, names_, psas_, &suite_, settings_.rule);
    figure.title = suite_figure_title(settings_.target, settings_.damping, separator);
    figure.verdict = verdict(separator);
    // A suite of pairs fitted on one pair spectrum averages the pairs' spectra, not records.
    const bool pairs =
        !members_.empty() &&
        std::all_of(members_.begin(), members_.end(), [](const SuiteMember& m) { return m.is_pair(); }) &&
        !settings_.pga && pair_spectrum_for(settings_) != PairSpectrum::EachComponent;
    // The label counts pairs only when every member is a pair, no PGA is set and the pairs are
    // fitted on one combined spectrum.
    if (pairs && !figure.mean.empty()) {
        const std::size_t n = figure.records.size();
        figure.mean_label = "mean of " + std::to_string(n) + (n == 1 ? " pair" : " pairs");
    }
    return figure;
}

// ---- the suite page's use case -----------------------------------------------------------------

void SuiteModel::addRecords(const QStringList& paths, const RecordOptions& options,
                            RunControl* control) {
    // Every file is read before records_ changes, so a failed read or a cancel adds nothing.
    // Cancellation is checked before each file, and done counts each file read. A path already
    // present is replaced in place. Then every name is recomputed and the computed suite is
    // dropped, since its members no longer match the records.
    std::vector<SuiteRecord> read;
    for (const QString& path : paths) {
        check_cancel(control);
        const QString full = QFileInfo(path).absoluteFilePath();
        read.push_back({full, QFileInfo(path).fileName().toStdString(),
                        read_ground_record(path, options)});
        if (control) control->done.fetch_add(1);
    }
    for (SuiteRecord& record : read) {
        const auto same = std::find_if(records_.begin(), records_.end(),
                                       [&](const SuiteRecord& r) { return r.path == record.path; });
        if (same != records_.end())
            *same = std::move(record);
        else
            records_.push_back(std::move(record));
    }
    nameRecords();
    suite_.reset();
}

void SuiteModel::addPair(const QString& first, const QString& second,
                         const RecordOptions& options, RunControl* control) {
    // Both components are read and their time steps compared, exactly, before records_ changes. A
    // pair with the same two paths replaces the earlier one in place, and the suite is dropped as
    // in addRecords.
    check_cancel(control);
    SuiteRecord pair;
    pair.path = QFileInfo(first).absoluteFilePath();
    pair.path2 = QFileInfo(second).absoluteFilePath();
    pair.record = read_ground_record(first, options);
    pair.record2 = read_ground_record(second, options);
    if (pair.record.dt != pair.record2.dt)
        fail(first.toStdString() + " and " + second.toStdString() + ": the components' time steps differ (" +
             short_number(pair.record.dt) + " s and " + short_number(pair.record2.dt) +
             " s); a pair is scaled and applied together");
    const auto same = std::find_if(records_.begin(), records_.end(), [&](const SuiteRecord& r) {
        return r.path == pair.path && r.path2 == pair.path2;
    });
    if (same != records_.end())
        *same = std::move(pair);
    else
        records_.push_back(std::move(pair));
    nameRecords();
    suite_.reset();
}

std::string SuiteModel::addPaired(const QStringList& paths, const RecordOptions& options,
                                  RunControl* control) {
    std::vector<QString> files(paths.begin(), paths.end());
    // Splits the files into pairs, unpaired files and verticals. Unpaired files that are vertical
    // are left out, and the others are added as single records.
    const ComponentPairs found = pair_record_files(files, options);
    // Read into a copy first, so that a file that cannot be read adds nothing.
    SuiteModel read = *this;
    for (const auto& [first, second] : found.pairs)
        read.addPair(QString::fromLocal8Bit(first), QString::fromLocal8Bit(second), options,
                     control);
    QStringList alone;
    for (const std::string& path : found.unpaired)
        if (std::find(found.verticals.begin(), found.verticals.end(), path) ==
            found.verticals.end())
            alone << QString::fromLocal8Bit(path);
    if (!alone.isEmpty()) read.addRecords(alone, options, control);
    *this = std::move(read);
    std::string made;
    // Names the pairs in records_ whose first path matches a pair found now, by absolute path. The
    // returned line lists them and the verticals, and is empty when there are neither.
    for (const SuiteRecord& r : records_)
        if (r.is_pair() && std::any_of(found.pairs.begin(), found.pairs.end(), [&](const auto& p) {
                return QFileInfo(QString::fromLocal8Bit(p.first)).absoluteFilePath() == r.path;
            }))
            made += (made.empty() ? "" : ", ") + r.name;
    std::string verticals;
    for (const std::string& v : found.verticals)
        verticals += (verticals.empty() ? "" : ", ") +
                     QFileInfo(QString::fromLocal8Bit(v)).fileName().toStdString();
    std::string line;
    if (!made.empty())
        line = translated(QT_TRANSLATE_NOOP("vannoque::Commands", "pairs made: %1"), {made});
    if (!verticals.empty())
        line += (line.empty() ? "" : "; ") +
                translated(QT_TRANSLATE_NOOP("vannoque::Commands", "left out as vertical: %1"),
                           {verticals});
    return line;
}

void SuiteModel::setArtificial(std::size_t i, bool artificial) {
    // An index out of range is ignored. The flag reaches the suite at the next compute, which
    // copies it into the member.
    if (i < records_.size()) records_[i].artificial = artificial;
}

// Each single record contributes one path and each pair two, in order, so the names are taken up
// by k: a pair takes two names and is called "first+second".
void SuiteModel::nameRecords() {
    QStringList paths;
    for (const SuiteRecord& record : records_) {
        paths << record.path;
        if (record.is_pair()) paths << record.path2;
    }
    const std::vector<std::string> names = distinct_record_names(paths);
    for (std::size_t i = 0, k = 0; i < records_.size(); ++i) {
        SuiteRecord& r = records_[i];
        if (!r.is_pair()) {
            r.name = names[k++];
            continue;
        }
        r.components = {names[k], names[k + 1]};
        r.name = names[k] + "+" + names[k + 1];
        k += 2;
    }
}

void SuiteModel::removeRecord(std::size_t i) {
    // The suite is kept in step rather than recomputed: the same index is removed from it, and all
    // the names are passed again, since a shorter list may shorten other names. With no records
    // left the suite is dropped.
    if (i >= records_.size()) return;
    records_.erase(records_.begin() + std::ptrdiff_t(i));
    nameRecords();  // a name may need fewer folders now
    if (!suite_) return;
    if (records_.empty()) {
        suite_.reset();
        return;
    }
    suite_->remove(i);
    std::vector<std::string> names;
    for (const SuiteRecord& record : records_) names.push_back(record.name);
    suite_->rename(std::move(names));
}

void SuiteModel::compute(const SuiteSettings& settings, RunControl* control) {
    // The target is computed first. A member's error names its record and leaves the earlier suite
    // in place. A refusal in RecordSuite's constructor leaves suite_ empty, since emplace destroys
    // the old value before constructing the new one.
    if (records_.empty())
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "add records to the suite first"),
                        {}));
    std::vector<double> target = design_sa(settings.target, settings.periods, settings.damping);
    std::vector<SuiteMember> members;
    for (const SuiteRecord& record : records_) {
        try {
            SuiteMember m = suite_member(record.name, record.record.samples,
                                         record.is_pair() ? std::span<const double>(
                                                                record.record2.samples)
                                                          : std::span<const double>(),
                                         record.record.dt, settings, control);
            m.components = record.components;
            m.artificial = record.artificial;
            members.push_back(std::move(m));
        } catch (const AppError& e) {
            fail(record.name + ": " + e.what());
        }
    }
    suite_.emplace(settings, std::move(target), std::move(members));
}

void SuiteModel::setSelected(std::size_t i, bool selected) {
    // Does nothing before compute.
    if (suite_) suite_->set_selected(i, selected);
}

QString SuiteModel::words(std::string_view separator) const {
    if (!suite_)
        return translated(
            QT_TRANSLATE_NOOP("vannoque::Commands", "Add records and compute the suite."));
    return QString::fromStdString(suite_->verdict(separator));
}

QString scaled_record_name(const std::string& name) {
    // completeBaseName drops the folder and only the last suffix: "d/quake.v2.AT2" gives
    // "quake.v2-scaled.AT2".
    return QFileInfo(QString::fromStdString(name)).completeBaseName() +
           QStringLiteral("-scaled.AT2");
}

// Names are compared case-folded. A clash gets base-n-scaled.AT2 from n = 2 upward, skipping names
// already taken or claimed outright by another source. For example, "x.AT2" then "X.at2" give
// "x-scaled.AT2" and "X-2-scaled.AT2".
std::vector<QString> scaled_record_names(const std::vector<std::string>& names) {
    const auto key = [](const QString& name) { return name.toCaseFolded(); };
    std::set<QString> own;
    for (const std::string& name : names) own.insert(key(scaled_record_name(name)));
    std::set<QString> taken;
    std::vector<QString> out;
    for (const std::string& name : names) {
        QString file = scaled_record_name(name);
        if (taken.count(key(file))) {
            const QString base = QFileInfo(QString::fromStdString(name)).completeBaseName();
            for (int n = 2;; ++n) {
                file = QStringLiteral("%1-%2-scaled.AT2").arg(base).arg(n);
                if (!taken.count(key(file)) && !own.count(key(file))) break;
            }
        }
        taken.insert(key(file));
        out.push_back(file);
    }
    return out;
}

std::vector<std::string> distinct_record_names(const QStringList& paths) {
    // Each path's parts, and how many of its last parts name it; a name that several records
    // share takes one part more, until no two are the same (two paths always differ somewhere).
    std::vector<QStringList> parts;
    for (const QString& path : paths)
        parts.push_back(QDir::cleanPath(path).split(u'/', Qt::SkipEmptyParts));
    // Example: "/d/a/x.AT2" and "/d/b/x.AT2" both start as "x.AT2", then grow to "a/x.AT2" and
    // "b/x.AT2"; a name no other record shares stays at one part.
    std::vector<qsizetype> depth(parts.size(), 1);
    const auto name = [&](std::size_t i) {
        const QStringList& p = parts[i];
        return p.mid(p.size() - std::min(depth[i], p.size())).join(u'/');
    };
    // Repeats until a pass lengthens nothing. Each name can grow only up to its path's number of
    // parts, so the loop always ends.
    for (bool longer = true; longer;) {
        longer = false;
        std::map<QString, std::vector<std::size_t>> same;
        for (std::size_t i = 0; i < parts.size(); ++i) same[name(i)].push_back(i);
        for (const auto& [shared, records] : same) {
            if (records.size() < 2) continue;
            for (const std::size_t i : records)
                if (depth[i] < parts[i].size()) {
                    ++depth[i];
                    longer = true;
                }
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < parts.size(); ++i) names.push_back(name(i).toStdString());
    return names;
}

namespace {

// Device and inode together identify a file, so two paths leading to one file compare equal.
struct FileId {
    dev_t dev;
    ino_t ino;
    bool operator==(const FileId&) const = default;
};

// The file a path leads to, through links; nothing when there is none.
std::optional<FileId> file_id(const QString& path) {
    // stat follows symbolic links; a path that cannot be stat'ed gives nothing.
    struct stat s {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0) return std::nullopt;
    return FileId{s.st_dev, s.st_ino};
}

}  // namespace

SuiteModel::Saved SuiteModel::save(const QString& folder, bool force,
                                   std::vector<FileBytes> extra) const {
    if (!suite_)
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "compute the suite before saving it"),
                        {}));
    if (selectedCount() == 0)
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands", "no record of the suite is selected"),
                        {}));
    // Samples are gathered in records_'s order, which the suite's members share. The scaled files
    // are formed first so that their paths can be listed in the tables. The set is the tables,
    // then the scaled files, then the extra files.
    const SuiteSettings& settings = suite_->settings();
    // Everything is formed and checked first, so that a refusal writes nothing.
    std::vector<std::vector<std::vector<double>>> samples;
    std::vector<double> dt;
    for (const SuiteRecord& record : records_) {
        samples.push_back({record.record.samples});
        if (record.is_pair()) samples.back().push_back(record.record2.samples);
        dt.push_back(record.record.dt);
    }
    const std::vector<FileBytes> scaled = suite_->scaled_files(folder, samples, dt);
    std::vector<QString> scaled_paths;
    for (const FileBytes& file : scaled) scaled_paths.push_back(file.path);
    std::vector<FileBytes> files = suite_->tables(folder, scaled_paths);
    files.insert(files.end(), scaled.begin(), scaled.end());
    for (FileBytes& file : extra) files.push_back(std::move(file));
    QStringList renamed;
    const std::vector<std::string> sources = suite_->scaled_sources();
    // scaled_paths and sources share one order, since scaled_files follows scaled_sources; a
    // numbered name shows up as a difference from scaled_record_name.
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const QString file = QFileInfo(scaled_paths[k]).fileName();
        if (file != scaled_record_name(sources[k]))
            renamed << QStringLiteral("%1 → %2").arg(QString::fromStdString(sources[k]), file);
    }

    // No file of the set may replace what the suite was made from.
    std::vector<std::pair<FileId, std::string>> inputs;
    // Each record's one or two paths, and a tabulated target's file, are taken by identity. A
    // planned file that already exists as one of them refuses the save; a file not yet present
    // cannot be an input and is skipped.
    for (const SuiteRecord& record : records_)
        for (const QString& path : {record.path, record.path2})
            if (const auto id = path.isEmpty() ? std::nullopt : file_id(path))
                inputs.emplace_back(*id, "the suite's record \"" + record.name + "\"");
    if (const auto* table = std::get_if<TabulatedSpectrum>(&settings.target))
        if (const auto id = file_id(QString::fromStdString(table->name())))
            inputs.emplace_back(*id, "the suite's target file");
    for (const FileBytes& file : files) {
        const auto id = file_id(file.path);
        if (!id) continue;
        for (const auto& [input, what] : inputs)
            if (*id == input)
                fail("Cannot create file \"" + QFileInfo(file.path).absoluteFilePath().toStdString() +
                     "\". It is " + what + ", which saving would replace; nothing was saved");
    }

    // Writes under save_suite_files's rules on the folder and force. saved lists every path in the
    // set.
    save_suite_files(folder, files, force);
    Saved saved;
    for (const FileBytes& file : files) saved.files << file.path;
    if (!renamed.isEmpty())
        saved.renamed = translated(QT_TRANSLATE_NOOP(
                            "vannoque::Commands",
                            "Saved under a numbered name, as an earlier record has its name: ")) +
                        renamed.join(QStringLiteral(", "));
    return saved;
}

bool holds_suite(const QString& folder) {
    // A folder holds a suite when its suite file exists.
    return QFileInfo::exists(QDir(folder).filePath(kSuiteFile));
}

// Reads the leading comment lines of an earlier suite file, where the first line not starting with
// '#' ends the search; nothing when the file cannot be opened.
QStringList earlier_scaled_files(const QString& folder) {
    QStringList out;
    QFile file(QDir(folder).filePath(kSuiteFile));
    if (!file.open(QIODevice::ReadOnly)) return out;
    static constexpr char kMark[] = "# scaled: ";
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (!line.startsWith('#')) break;  // the comment lines come first
        if (!line.startsWith(kMark)) continue;
        // The text after the mark, trimmed of its line break and spaces.
        const QString name = QString::fromUtf8(line.mid(qsizetype(sizeof kMark - 1))).trimmed();
        // Only a plain file name of this folder, never a path elsewhere.
        if (name.isEmpty() || name == u"." || name == u".." || name.contains(u'/') ||
            name.contains(u'\\') || name == QLatin1String(kSuiteFile) ||
            name == QLatin1String(kSuiteMeanFile))
            continue;
        out << QDir(folder).filePath(name);
    }
    return out;
}

void save_suite_files(const QString& folder, const std::vector<FileBytes>& files, bool force) {
    // Without force, an existing suite is refused. With force, earlier scaled files that this save
    // does not rewrite, and that are plain files rather than links, are renamed to hidden
    // ".name.vannoque-removed" files beside them. A name already taken, or a failed rename, puts
    // back the files moved so far and refuses. write_files_all_or_none then writes the set. On any
    // exception the moved files go back before the rethrow; on success they are removed.
    if (holds_suite(folder) && !force)
        fail(translated(QT_TRANSLATE_NOOP("vannoque::Commands",
                                          "%1 already holds a suite (suite.csv); saving again "
                                          "would replace it"),
                        {QDir::toNativeSeparators(QDir(folder).absolutePath()).toStdString()}));
    // The earlier save's scaled files that this one does not write: moved aside, put back if the
    // write fails, removed once it is done.
    std::set<QString> writing;
    for (const FileBytes& file : files) writing.insert(QFileInfo(file.path).absoluteFilePath());
    std::vector<std::pair<QString, QString>> aside;  // (file, where it was moved)
    const auto put_back = [&] {
        for (const auto& [file, moved] : aside) QFile::rename(moved, file);
    };
    if (force)
        for (const QString& stale : earlier_scaled_files(folder)) {
            const QFileInfo info(stale);
            if (writing.count(info.absoluteFilePath()) || !info.isFile() || info.isSymLink())
                continue;
            const QString moved =
                QDir(folder).filePath(QStringLiteral(".%1.vannoque-removed").arg(info.fileName()));
            if (QFileInfo::exists(moved) || !QFile::rename(stale, moved)) {
                put_back();
                fail("Cannot remove file \"" + info.absoluteFilePath().toStdString() +
                     "\", a scaled record of the earlier suite; nothing was saved");
            }
            aside.emplace_back(stale, moved);
        }
    try {
        write_files_all_or_none(files);
    } catch (...) {
        put_back();
        throw;
    }
    for (const auto& [file, moved] : aside) QFile::remove(moved);
}

}  // namespace vannoque::app
