/*
 * Builds the bytes of the suite, suite-mean and target CSV files. Each writer first checks that
 * its inputs' lengths agree, failing with both counts named. It then appends the header constant
 * and one LF-ended row per entry. Numbers go through append_csv_number and record names through
 * append_name.
 */
#include "suite_files.h"

#include <charconv>

#include "csv_number.h"
#include "errors.h"

namespace vannoque {
namespace {

void append_number(QByteArray& out, double value) {
    append_csv_number(out, value);
}

void append_name(QByteArray& out, std::string_view text) {
    // A name with no comma, quote, CR or LF is written as it stands.
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
        out.append(text.data(), qsizetype(text.size()));
        return;
    }
    out += '"';
    for (const char c : text) {
        // An inner quote is doubled inside the enclosing quotes: a"b,c becomes "a""b,c".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

QByteArray header(std::string_view text) {
    return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

QByteArray suite_csv(std::span<const std::string> records, double damping, const Suite& suite) {
    // Names and fits are paired by index, so their counts must match before any row is written.
    if (records.size() != suite.fits.size())
        fail("a suite of " + std::to_string(suite.fits.size()) + " records has " +
             std::to_string(records.size()) + " names");
    QByteArray out = header(kSuiteHeader);
    for (std::size_t i = 0; i < records.size(); ++i) {
        append_name(out, records[i]);
        out += ',';
        append_number(out, damping);
        out += ',';
        append_number(out, suite.fits[i].factor);
        out += ',';
        append_number(out, suite.fits[i].mse_ln);
        // The selected flag closes the row as a 1 or a 0, followed by LF.
        out += suite.selected[i] ? ",1\n" : ",0\n";
    }
    return out;
}

QByteArray suite_mean_csv(std::span<const double> periods, std::span<const double> target,
                          const Suite& suite) {
    // The target, the periods and the suite's mean are read at the same index, so all three
    // lengths must be equal.
    if (target.size() != periods.size() || suite.mean.mean.size() != periods.size())
        fail("the suite's mean holds " + std::to_string(suite.mean.mean.size()) + " values for " +
             std::to_string(periods.size()) + " periods");
    QByteArray out = header(kSuiteMeanHeader);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        append_number(out, periods[i]);
        out += ',';
        append_number(out, target[i]);
        out += ',';
        append_number(out, suite.mean.mean[i]);
        out += ',';
        append_number(out, suite.mean.ratio[i]);
        out += '\n';
    }
    return out;
}

QByteArray target_csv(std::span<const double> periods, std::span<const double> target) {
    // A period with no target value, or the reverse, is refused rather than cut short.
    if (target.size() != periods.size())
        fail("the target holds " + std::to_string(target.size()) + " values for " +
             std::to_string(periods.size()) + " periods");
    QByteArray out = header(kTargetHeader);
    for (std::size_t i = 0; i < periods.size(); ++i) {
        append_number(out, periods[i]);
        out += ',';
        append_number(out, target[i]);
        out += '\n';
    }
    return out;
}

}  // namespace vannoque
