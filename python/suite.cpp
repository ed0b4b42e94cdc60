// design_spectrum and scale_factor of the Python module: vannoque-spectra's --target (the target
// alone at the grid: period_s,PSA_g) and --scale (a record's scale_factor and mse_ln, as its
// row of suite.csv), through app's record job and suite, as the batch program.
#include <pybind11/stl.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "convert.h"
#include "code_checks.h"
#include "record_readers.h"
#include "rotd.h"
#include "input_checks.h"
#include "pipeline.h"
#include "record_job.h"
#include "record_scaling.h"
#include "suite.h"
#include "target_file.h"
#include "target_spec.h"

namespace vannoque::python {
namespace {

// The target and its Sa at the grid and one damping ratio, as the batch program forms its
// target column.
struct Target {
    // The loaded target, kept so a suite can be built from it.
    DesignSpectrum spectrum;
    // The target's Sa in g at each grid period, in grid order.
    std::vector<double> sa;
};
// The single damping ratio is checked before the target text is loaded, so an out-of-range ratio
// is refused even for an @FILE target, before the file is read.
Target target_at(const std::string& text, const std::vector<double>& periods, double damping) {
    check_dampings(std::vector<double>{damping});
    Target target{load_target(text), {}};
    // design_sa evaluates the loaded spectrum at every grid period for the one ratio.
    target.sa = design_sa(target.spectrum, periods, damping);
    return target;
}

py::dict py_design_spectrum(const std::string& target, const py::object& periods_in,
                            double damping) {
    // Unlike in response_spectrum, periods has no default in this binding, so grid takes it
    // directly without required().
    std::vector<double> periods = grid(periods_in);
    std::vector<double> sa;
    {
        py::gil_scoped_release release;  // @FILE is read from disk
        sa = target_at(target, periods, damping).sa;
    }
    py::dict out;
    out["period_s"] = to_array(std::move(periods));
    out["PSA_g"] = to_array(std::move(sa));
    return out;
}

// Fits one record to a target by building a one-member suite, as the batch program does for
// --scale, and returning that member's fit.
py::dict py_scale_factor(const py::object& acc_in, const py::object& dt_in,
                         const std::optional<std::string>& target_in,
                         const std::optional<std::string>& scale_in, const py::object& periods_in,
                         double damping, const std::string& method,
                         const std::optional<std::string>& units, std::optional<int> threads,
                         const py::object& gravity_in, std::optional<int> baseline,
                         const std::optional<std::string>& filter) {
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {acc_in});
    const RecordArgument acc = record_argument(acc_in, "acc", dt_in, units, gravity);
    const double dt = acc.dt;
    // target, scale and periods default to None so that a Record can come first; required refuses
    // each missing one, naming scale_factor.
    const std::string& target = required(target_in, "scale_factor", "target");
    app::SuiteSettings settings;
    settings.rule = parse_scale_rule(required(scale_in, "scale_factor", "scale"));
    settings.periods = grid(required(periods_in, "scale_factor", "periods"));
    settings.damping = damping;
    settings.gravity = gravity;
    app::RecordJob job;
    // The spectrum job uses the suite's grid and its single damping, so the PSA fitted is the
    // record's at the periods where the target was evaluated.
    job.spectrum = {settings.periods, {damping}, method_named(method), gravity};
    job.processing = processing_of(baseline, filter);

    ScaleFit fit;
    {
        py::gil_scoped_release release;
        // What the batch program refuses before any record runs: the target, the range.
        Target loaded = target_at(target, settings.periods, damping);
        settings.target = std::move(loaded.spectrum);
        // check_rule checks the scale rule against the grid before the record is processed.
        app::check_rule(settings.periods, settings.rule);
        app::check_record_job(job, dt);
        Samples record;
        batch_samples(record, acc.acc, acc.factor, dt, job.processing);
        std::vector<SpectrumRow> rows;
        in_arena(threads, [&] { rows = app::record_quantities(record.samples, dt, job).rows; });
        // A suite of one member with an empty name: psa_of takes the PSA from the rows, and the
        // suite computes that member's fit as it would any other member's.
        const app::RecordSuite suite(std::move(settings), std::move(loaded.sa),
                                     {{std::string(), app::psa_of(rows)}});
        // fits[0] is the single member's fit. settings was moved into the suite above and is not
        // used again.
        fit = suite.suite().fits[0];
    }
    py::dict out;
    out["scale_factor"] = fit.factor;
    out["mse_ln"] = fit.mse_ln;
    return out;
}

// --scale's text: "Ta:Tb", "@T1", "pga=G" (g) or "pga=code".
void set_scale(app::SuiteSettings& settings, const std::string& scale) {
    // rfind from position 0 tests only for the prefix. "pga=0.3" and "pga=code" take the PGA
    // branch, and every other text, such as "0.2:2" or "@1.0", goes to parse_scale_rule.
    if (scale.rfind("pga=", 0) != 0) {
        settings.rule = parse_scale_rule(scale);
        return;
    }
    const std::string value = scale.substr(4);
    app::PgaRule pga;
    // For "pga=code", pga.g keeps its default; any other value must parse as a number above 0.
    if (value != "code") {
        const auto g = file_number(value);
        // !(*g > 0) also refuses NaN, for which the comparison is false; "pga=0", "pga=-0.1" and
        // "pga=inf" are refused as well.
        if (!g || !(*g > 0) || !std::isfinite(*g))
            throw py::value_error("scale: 'pga=" + value +
                                  "' is neither pga=code nor a peak in g above 0");
        pga.g = *g;
    }
    settings.pga = pga;
}

PairSpectrum pair_spectrum_named(const std::string& name) {
    // A linear search over five names that must match exactly in lower case, so "RotD100" is
    // refused with the list.
    static const std::pair<const char*, PairSpectrum> kinds[] = {
        {"rotd100", PairSpectrum::RotD100}, {"rotd50", PairSpectrum::RotD50},
        {"srss", PairSpectrum::SRSS},       {"gm", PairSpectrum::GM},
        {"each", PairSpectrum::EachComponent}};
    for (const auto& [text, kind] : kinds)
        if (name == text) return kind;
    throw py::value_error("pair_spectrum: '" + name + "' is none of rotd100, rotd50, srss, gm, each");
}

CheckCode check_code_named(const std::string& name) {
    // Code names also match only exactly and in lower case, so "EC8" is refused.
    if (name == "ec8") return CheckCode::Ec8;
    if (name == "asce7") return CheckCode::Asce7;
    if (name == "gb50011") return CheckCode::Gb50011;
    throw py::value_error("check_code: '" + name + "' is none of ec8, asce7, gb50011");
}

// Returns None when there is no worst point. Otherwise the first letter of what picks the field:
// "period" yields the period, and any other text yields the ratio.
py::object worst_of(const std::optional<RatioAt>& worst, const char* what) {
    if (!worst) return py::none();
    return py::float_(what[0] == 'p' ? worst->period : worst->ratio);
}

// Builds and scales a whole suite. Options are parsed and members converted with the GIL held,
// each member is processed and fitted with it released, and the finished suite becomes a dict of
// arrays, lists and nested dicts.
py::dict py_suite(const py::list& records_in, const std::optional<std::string>& target_in,
                  const std::optional<std::string>& scale, const py::object& periods_in,
                  double damping, const py::object& dt_in, const std::optional<std::string>& units,
                  const py::object& gravity_in, const std::optional<std::string>& pair_spectrum,
                  std::optional<std::size_t> select, const std::optional<std::string>& limits,
                  const py::object& check_periods, const std::optional<std::string>& check_code,
                  bool matched, const std::vector<std::size_t>& artificial, bool scale_to_check,
                  const std::optional<std::vector<std::string>>& names_in,
                  std::optional<int> threads, std::optional<int> baseline,
                  const std::optional<std::string>& filter) {
    const std::string& target = required(target_in, "suite", "target");
    const double gravity = gravity_of(real_number(gravity_in, "gravity"), {});
    app::SuiteSettings settings;
    settings.periods = grid(required(periods_in, "suite", "periods"));
    settings.damping = damping;
    settings.gravity = gravity;
    // Without scale, the settings keep their own rule.
    if (scale) set_scale(settings, *scale);
    if (pair_spectrum) settings.pair_spectrum = pair_spectrum_named(*pair_spectrum);
    // select=0 is refused; a None select leaves k unset.
    if (select) {
        if (*select < 1) throw py::value_error("select: at least 1 member");
        settings.k = *select;
    }
    if (limits) settings.limits = parse_scale_limits(*limits);
    // check_periods gates the code's checks. With it, check_code, matched and scale_to_check are
    // stored; without it, any of them, or a non-empty artificial list, is refused.
    if (!check_periods.is_none()) {
        app::SuiteChecks checks;
        checks.periods = to_vector(one_dimensional(check_periods, "check_periods"));
        if (check_code) checks.code = check_code_named(*check_code);
        checks.matched = matched;
        settings.checks = checks;
        // common_multiplier is set only here, together with the checks it is meant to meet.
        settings.common_multiplier = scale_to_check;
    } else if (check_code || matched || scale_to_check || !artificial.empty()) {
        throw py::value_error(
            "check_code, matched, artificial and scale_to_check need check_periods: they are of "
            "the code's checks");
    }
    const Processing processing = processing_of(baseline, filter);

    // Each member: a record (a Record or an array) or a pair (a tuple or list of two).
    struct Given {
        std::vector<RecordArgument> parts;
        std::vector<std::string> names;
    };
    std::vector<Given> given;
    for (std::size_t i = 0; i < records_in.size(); ++i) {
        const py::handle item = records_in[i];
        Given g;
        // A tuple is a pair; a list or an array is one record's samples.
        const bool pair = py::isinstance<py::tuple>(item);
        std::vector<py::handle> parts;
        if (pair) {
            const py::sequence seq = py::reinterpret_borrow<py::sequence>(item);
            // A tuple of any length but two is refused, naming its index in records.
            if (py::len(seq) != 2)
                throw py::value_error("records[" + std::to_string(i) +
                                      "]: a pair is two components");
            parts = {seq[0], seq[1]};
        } else {
            parts = {item};
        }
        for (std::size_t c = 0; c < parts.size(); ++c) {
            // Labels follow the argument's indexing, e.g. "records[2]" for a single record and
            // "records[2][1]" for a pair's second component.
            const std::string what = "records[" + std::to_string(i) + "]" +
                                     (pair ? "[" + std::to_string(c) + "]" : std::string());
            g.parts.push_back(record_argument(parts[c], what.c_str(), dt_in, units, gravity));
            std::string name = what;
            // A Record contributes its file name in place of the label.
            if (py::isinstance<Record>(parts[c])) name = parts[c].cast<const Record&>().name;
            g.names.push_back(name);
        }
        given.push_back(std::move(g));
    }
    // An empty list passes through the loop with nothing to convert and is refused only here.
    if (given.empty()) throw py::value_error("records: a suite needs at least one member");
    // names, when given, needs one entry for each member, a pair counting once.
    if (names_in && names_in->size() != given.size())
        throw py::value_error("names: one name a member");
    // artificial holds member indices counted from 0, and each must name an existing member.
    for (const std::size_t a : artificial)
        if (a >= given.size()) throw py::value_error("artificial: no member " + std::to_string(a));

    std::optional<app::RecordSuite> suite;
    {
        py::gil_scoped_release release;
        Target loaded = target_at(target, settings.periods, damping);
        settings.target = std::move(loaded.spectrum);
        app::check_rule(settings.periods, settings.rule);
        std::vector<app::SuiteMember> members;
        // A deque keeps every Samples at its address as more are added at its end, so the spans
        // pushed into samples stay valid while members are built.
        std::deque<Samples> held;
        for (std::size_t i = 0; i < given.size(); ++i) {
            const Given& g = given[i];
            // Holds one span per component: one for a record, two for a pair.
            std::vector<std::span<const double>> samples;
            for (std::size_t c = 0; c < g.parts.size(); ++c) {
                Samples& s = held.emplace_back();
                batch_samples(s, g.parts[c].acc, g.parts[c].factor, g.parts[c].dt, processing,
                              g.names[c].c_str());
                samples.push_back(s.samples);
            }
            // Only a pair whose steps differ reaches require_same_time_step, which then accepts
            // them or refuses them with both names.
            if (g.parts.size() == 2 && g.parts[0].dt != g.parts[1].dt)
                require_same_time_step(g.names[0], g.parts[0].dt, g.names[1], g.parts[1].dt);
            // The member's name is the given one if names was passed; otherwise it is the label or
            // Record name, and for a pair both joined with "+", e.g. "a.AT2+b.AT2".
            std::string name = names_in ? (*names_in)[i]
                                        : (g.names.size() == 2 ? g.names[0] + "+" + g.names[1]
                                                               : g.names[0]);
            app::SuiteMember member;
            in_arena(threads, [&] {
                // A single record passes an empty span as its second component; the pair's first
                // dt serves for both.
                member = app::suite_member(
                    name, samples[0],
                    samples.size() == 2 ? samples[1] : std::span<const double>(), g.parts[0].dt,
                    settings);
            });
            // A pair keeps its two component names in the member.
            if (g.names.size() == 2) member.components = g.names;
            // Only membership is tested, so an index listed twice marks its member once.
            member.artificial =
                std::find(artificial.begin(), artificial.end(), i) != artificial.end();
            members.push_back(std::move(member));
        }
        // settings and the target's Sa are moved into the suite, which owns them from here; the
        // GIL is taken back when the block ends.
        suite.emplace(std::move(settings), std::move(loaded.sa), std::move(members));
    }
    const app::RecordSuite& s = *suite;
    std::vector<double> factor, factor2, mse;
    std::vector<double> selected;
    // Collects one entry per fit, in member order, for the factor, second-factor and error arrays.
    for (std::size_t i = 0; i < s.fits().size(); ++i) {
        factor.push_back(s.fits()[i].factor);
        factor2.push_back(s.fits()[i].factor2);
        mse.push_back(s.fits()[i].mse_ln);
    }
    py::dict out;
    out["names"] = s.names();
    out["scale_factor"] = to_array(std::move(factor));
    out["scale_factor2"] = to_array(std::move(factor2));
    out["mse_ln"] = to_array(std::move(mse));
    py::list sel;
    // The list has one bool per name, True for the members the suite selected.
    for (std::size_t i = 0; i < s.names().size(); ++i) sel.append(bool(s.suite().selected[i]));
    out["selected"] = sel;
    // The suite is const, so its vectors are copied into new ones for to_array.
    out["period_s"] = to_array(std::vector<double>(s.settings().periods));
    out["target_PSA_g"] = to_array(std::vector<double>(s.target()));
    out["mean_PSA_g"] = to_array(std::vector<double>(s.suite().mean.mean));
    out["ratio"] = to_array(std::vector<double>(s.suite().mean.ratio));
    // multiplier, verdict and limits are read from the suite whether or not scale_to_check was
    // set.
    out["multiplier"] = s.multiplier();
    out["verdict"] = s.verdict();
    out["limits"] = s.limit_words();
    // checks stays None unless the suite has a code check.
    out["checks"] = py::none();
    if (const std::optional<CodeCheck> check = s.code_check()) {
        py::dict c;
        c["code"] = check->code;
        c["verdict"] = verdict_name(check->verdict);
        c["words"] = s.check_words();
        // worst_of gives None for both keys when the check has no worst point.
        c["worst_period_s"] = worst_of(check->worst, "period");
        c["worst_ratio"] = worst_of(check->worst, "ratio");
        py::list items;
        // Each checked clause becomes a dict with the same worst-point keys as the overall check.
        for (const CheckItem& item : check->items) {
            py::dict d;
            d["clause"] = item.clause;
            d["verdict"] = verdict_name(item.verdict);
            d["value"] = item.value;
            d["required"] = item.required;
            d["worst_period_s"] = worst_of(item.worst, "period");
            d["worst_ratio"] = worst_of(item.worst, "ratio");
            d["reason"] = item.reason;
            items.append(d);
        }
        c["items"] = items;
        c["ratios_at_t1"] = check->ratios_at_t1;
        out["checks"] = c;
    }
    return out;
}

}  // namespace

void add_suite(py::module_& m) {
    // scale_limits is the Python name of the limits parameter. target and periods default to None
    // but are refused by required when missing, and artificial defaults to an empty list.
    m.def("suite", &py_suite, py::arg("records"), py::arg("target") = py::none(),
          py::arg("scale") = py::none(), py::arg("periods") = py::none(),
          py::arg("damping") = 0.05, py::arg("dt") = py::none(), py::arg("units") = py::none(),
          py::arg("gravity") = py::none(), py::arg("pair_spectrum") = py::none(),
          py::arg("select") = py::none(), py::arg("scale_limits") = py::none(),
          py::arg("check_periods") = py::none(), py::arg("check_code") = py::none(),
          py::arg("matched") = false, py::arg("artificial") = std::vector<std::size_t>(),
          py::arg("scale_to_check") = false, py::arg("names") = py::none(),
          py::arg("threads") = py::none(), py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(),
          R"(A record suite scaled to a design target, as vannoque-spectra --target with -o.

    vannoque.suite([rec1, rec2, (h1, h2)], target="asce7:sds=1.0,sd1=0.6,tl=8",
                   scale="0.2:2", periods="log:0.05:4:60", check_periods=[1.0])

records: a list of members, each a record (a Record, or an array with dt and units) or a pair of
horizontal components (a tuple of two), scaled together by one factor. target as design_spectrum
takes it. scale: "Ta:Tb" (least squares in log), "@T1", "pga=G" (each record, a pair's first
component, to a peak of G g; a pair's second to 0.85 G, GB 50011-2010 §5.1.2) or "pga=code"
(G from Table 5.1.2-2 for a gb50011 target's intensity and level; the default for pairs with
that target). pair_spectrum: "rotd100" (default with asce7 and @FILE targets), "rotd50",
"srss", "gm" (default with ec8, gb50011) or "each". select: K members of least error within
scale_limits ("LOW:HIGH", default 0.25:4). check_periods (s): the code's checks of the selected,
scaled suite (the target's code, or check_code "ec8", "asce7", "gb50011"); matched (ASCE 7-16
§16.2.3.2, 110 %); artificial: indices of artificial members (GB 50011's 2/3 real);
scale_to_check: one common multiplier after the fits, the smallest with which the mean meets
the checks.
Returns a dict: names, scale_factor and scale_factor2 (a pair's second component), mse_ln,
selected (list of bool), period_s, target_PSA_g, mean_PSA_g, ratio (arrays), multiplier,
verdict (the suite in words), limits (one line a member outside the factor limits) and checks
(None, or a dict: code, verdict "pass"/"fail"/"not checked", words, worst_period_s, worst_ratio,
items: a list of dicts of clause, verdict, value, required, worst_period_s, worst_ratio,
reason; ratios_at_t1).)");


    // periods has no default here, so design_spectrum can take it positionally; damping is a
    // single ratio, checked before the target loads.
    m.def("design_spectrum", &py_design_spectrum, py::arg("target"), py::arg("periods"),
          py::arg("damping") = 0.05,
          R"(A design spectrum at a period grid, as vannoque-spectra --target with no record.

target: the text --target takes ("gb50011:intensity=8,site=II,group=1,level=frequent",
"asce7:sds=1.0,sd1=0.6,tl=8", "ec8:type=1,ground=B,ag=0.25", or "@FILE" of period and Sa in
g); periods as response_spectrum takes them; damping one ratio.
Returns a dict: period_s (s) and PSA_g (g), float64 arrays of shape (periods,).)");

    // The defaults follow response_spectrum, with target and scale added; both default to None
    // only so that a Record can come first, and are then required by name.
    m.def("scale_factor", &py_scale_factor, py::arg("acc"), py::arg("dt") = py::none(),
          py::arg("target") = py::none(), py::arg("scale") = py::none(),
          py::arg("periods") = py::none(), py::arg("damping") = 0.05, py::arg("method") = "exact",
          py::arg("units") = py::none(), py::arg("threads") = py::none(),
          py::arg("gravity") = py::none(), py::arg("baseline") = py::none(),
          py::arg("filter") = py::none(),
          R"(The factor that scales a record's PSA to a target, as vannoque-spectra --scale.

    vannoque.scale_factor(record, target="ec8:type=1,ground=C,ag=0.25", scale="0.2:2",
                          periods="log:0.05:4:60")

acc: a Record (its acc in mm/s², dt and gravity used) or a bare array with its dt (s) and units
("g", "m/s2", "cm/s2", "mm/s2"), as response_spectrum takes it. target (Sa in g) as
design_spectrum takes it; scale "Ta:Tb" (least squares in log over the grid's periods in Ta … Tb,
s) or "@T1" (the target matched at T1 s, log–log between grid periods); periods (s); target,
scale and periods are required (by name after a Record). The PSA is that of
response_spectrum(acc, dt, periods, damping, method, units, ...) at one damping ratio.
Returns a dict of floats: scale_factor (dimensionless, the record times it matches the target)
and mse_ln (the mean squared log error of the scaled record over Ta … Tb, or over the grid's
periods above 0 for @T1), the record's row of suite.csv.)");
}

}  // namespace vannoque::python
