// The batch program's command line on any arguments: it is either refused as a usage error or
// gives options the program can run with, every period finite and not negative, every damping
// ratio in [0, 1), a positive gravity, a thread count that is no request for a negative one, and
// with --rotd each record in exactly one pair or left unpaired.
// Nothing else may happen: no crash, no other exception.
//
// The input is the arguments, separated by NUL bytes, as UTF-8.
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include "errors.h"
#include "fuzz_support.h"
#include "options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vannoque;
    QStringList args;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            args << QString::fromUtf8(reinterpret_cast<const char*>(data + start),
                                      qsizetype(i - start));
            start = i + 1;
        }
    }
    try {
        const spectra::Options o = spectra::parse_options(args);
        if (o.action != spectra::Options::Action::Run) return 0;
        for (double T : o.spectrum.periods) FUZZ_CHECK(std::isfinite(T) && T >= 0);
        for (double xi : o.spectrum.dampings) FUZZ_CHECK(xi >= 0 && xi < 1);
        FUZZ_CHECK(std::isfinite(o.spectrum.gravity) && o.spectrum.gravity > 0);
        FUZZ_CHECK(o.jobs >= 0);
        if (o.record.dt) FUZZ_CHECK(std::isfinite(*o.record.dt) && *o.record.dt > 0);
        // With --rotd every record is in one pair or left unpaired, never both, never twice.
        std::vector<int> uses(o.records.size(), 0);
        for (const auto& [a, b] : o.pairs) {
            FUZZ_CHECK(a < uses.size() && b < uses.size() && a != b);
            ++uses[a], ++uses[b];
        }
        for (std::size_t i : o.unpaired) FUZZ_CHECK(i < uses.size() && ++uses[i] == 1);
        for (int n : uses) FUZZ_CHECK(n == (o.rotd ? 1 : 0));
    } catch (const spectra::UsageError&) {
    }
    return 0;
}
