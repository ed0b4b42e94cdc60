// Quantities that would leave the double range are refused where they are formed, each naming
// what it is: records and targets near either end of the range give no inf or nan to write.
// And the one quantity that is formed so as not to leave it: GM of two huge components.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "design_spectrum.h"
#include "fourier.h"
#include "measures.h"
#include "record_scaling.h"
#include "rotd.h"
#include "test_support.h"

namespace vannoque {
namespace {

using testing::thrown_message;

// A 2 Hz sine of 3 s at 0.01 s, times the amplitude.
std::vector<double> sine(double amplitude) {
    std::vector<double> a(301);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = amplitude * std::sin(2 * 3.14159265358979 * 2 * 0.01 * double(i));
    return a;
}

TEST(FiniteResults, ARefusalNamesTheQuantity) {
    const std::vector<double> periods{0.1, 0.5, 1.0};
    const std::vector<double> target{0.5, 0.8, 0.4};
    const std::vector<double> tiny{1e-320, 1e-320, 1e-320};  // PSA of a 1e-320 g record
    struct Case {
        const char* name;
        std::function<void()> run;
        const char* message;
    };
    const Case cases[] = {
        // a² of 1e200 mm/s² is 1e400: the Arias intensity, and the mean period's sums after it.
        {"Arias intensity of 1e200 mm/s²", [] { intensity_measures(sine(1e200), 0.01); },
         "The measure arias_m_s (Arias intensity) is inf, not a finite number: the record's "
         "values lie beyond the double range"},
        {"mean period of squared amplitudes beyond the range",
         [] {
             mean_period({{1.0, 2.0}, {1e200, 1e200}});
         },
         "The mean period Tm_s is nan, not a finite number: the squared Fourier amplitudes lie "
         "beyond the double range"},
        // ±1e306 alternating: X at the Nyquist frequency (2/(4·100 s)) is 4e306, times dt 4e308.
        {"Fourier amplitude beyond the range",
         [] {
             fourier_amplitude_spectrum(std::vector<double>{1e306, -1e306, 1e306, -1e306}, 100);
         },
         "The Fourier amplitude at 0.005 Hz lies beyond the double range"},
        // log–log between 1e-200 and 1e200 g: ln(1e200/1e-200) is infinite.
        {"a target file between 1e-200 and 1e200 g",
         [] {
             design_sa(TabulatedSpectrum("t.txt", {{0.1, 1e-200, 2}, {1.0, 1e200, 3}}), 0.3,
                       0.05);
         },
         "t.txt: Sa at T = 0.3 s is inf, not a finite number: the spectrum's values lie beyond "
         "the double range"},
        {"ec8 with ag 1e308", [] { design_sa(Ec8Spectrum{1, 'B', 1e308}, 0.3, 0.05); },
         "ec8: Sa at T = 0.3 s is inf, not a finite number: the spectrum's values lie beyond "
         "the double range"},
        // ln f = mean(ln target) − ln 1e-320 = 736.216 (1e-320 is the subnormal
        // 9.99989e-321), and at 0.5 s ln 0.8 − ln 1e-320 = 736.604: e^709.8 is 1.8e308.
        {"scale factor of a 1e-320 g record",
         [&] {
             least_squares_scale(periods, tiny, target, {0.1, 1.0});
         },
         "the scale factor e^736.216 lies beyond the double range (the record's PSA is that far "
         "from the target)"},
        {"factor matching a 1e-320 g record at 0.5 s",
         [&] {
             scale_at_period(periods, tiny, target, 0.5, {0.1, 1.0});
         },
         "the scale factor e^736.604 lies beyond the double range (the record's PSA is that far "
         "from the target)"},
        {"a suite's mean beyond the range",
         [&] {
             const std::vector<std::vector<double>> psas{{1e308, 1e308, 1e308}};
             suite_mean(periods, psas, std::vector<double>{10.0}, target);
         },
         "the suite's mean at T = 0.1 s is inf g and its ratio to the target inf: not finite "
         "numbers"},
        {"RotD beyond the range with a gravity of 1e-300",
         [] {
             rotd_spectrum(sine(1e10), sine(1e10), 0.01, std::vector<double>{0.5}, 0.05, 1e-300);
         },
         "The response at the period 0.5 s goes beyond the double range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(thrown_message(c.run), c.message);
    }
}

// Two 1e300 g components: each PSA is finite, their product is not. GM = √(PSA₀·PSA₉₀) is then
// formed from the roots, so the same component twice gives its own PSA.
TEST(FiniteResults, GeometricMeanOfHugeComponentsStaysInRange) {
    const std::vector<double> a = sine(1e300 * kStandardGravity);
    const std::vector<RotdRow> rows =
        rotd_spectrum(a, a, 0.01, std::vector<double>{0.0, 0.3, 1.0}, 0.05);
    for (const RotdRow& r : rows) {
        SCOPED_TRACE(r.period);
        ASSERT_TRUE(std::isfinite(r.gm));
        // At 0° and 90° each peak is the component's PSA; at 45° the sum, so RotD100 = √2·PSA.
        EXPECT_NEAR(r.gm, r.rotd100 / std::sqrt(2.0), 1e-12 * r.gm);
        EXPECT_GT(r.gm, 1e299);
    }
}

}  // namespace
}  // namespace vannoque
