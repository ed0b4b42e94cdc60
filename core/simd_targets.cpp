// Highway's target choice without libhwy.so (see simd_targets.h), and the name of the target the
// kernels run on, compiled once per instruction set like the kernels themselves.
#include "simd_targets.h"

#include <atomic>
#include <cstdint>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd_targets.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace vannoque::simd {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

std::string TargetName() {
    return std::string(hwy::TargetName(HWY_TARGET)) + " (" +
           std::to_string(hn::Lanes(hn::ScalableTag<double>())) + " doubles)";
}

}  // namespace HWY_NAMESPACE
}  // namespace vannoque::simd
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace vannoque {
namespace simd {
HWY_EXPORT(TargetName);
}  // namespace simd

std::string simd_target_name() {
    return HWY_DYNAMIC_DISPATCH(simd::TargetName)();
}

}  // namespace vannoque

// The functions of libhwy.so that dynamic dispatch calls (hwy/targets.h), with the meaning
// Highway documents for them. A target counts as supported when the processor has every
// extension Highway's code for it may use and the operating system saves the registers it needs
// (GCC's __builtin_cpu_supports reads XCR0 for the AVX and AVX-512 states).
namespace hwy {
namespace {

std::atomic<std::int64_t> targets_for_test{0};
std::atomic<std::int64_t> enabled_mask{~std::int64_t{0}};

std::int64_t detected_targets() {
    std::int64_t bits = HWY_SCALAR | HWY_EMU128;
#if HWY_ARCH_X86
    __builtin_cpu_init();
    const bool ssse3 = __builtin_cpu_supports("sse3") && __builtin_cpu_supports("ssse3");
    const bool sse4 = ssse3 && __builtin_cpu_supports("sse4.1") &&
                      __builtin_cpu_supports("sse4.2") && __builtin_cpu_supports("pclmul") &&
                      __builtin_cpu_supports("aes");
    const bool avx2 = sse4 && __builtin_cpu_supports("avx") && __builtin_cpu_supports("avx2") &&
                      __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                      __builtin_cpu_supports("fma") && __builtin_cpu_supports("f16c") &&
                      __builtin_cpu_supports("lzcnt");
    const bool avx3 = avx2 && __builtin_cpu_supports("avx512f") &&
                      __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512dq") &&
                      __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512cd");
    if (ssse3) bits |= HWY_SSSE3;
    if (sse4) bits |= HWY_SSE4;
    if (avx2) bits |= HWY_AVX2;
    if (avx3) bits |= HWY_AVX3;
#endif
    return bits | HWY_ENABLED_BASELINE;
}

}  // namespace

int64_t SupportedTargets() {
    std::int64_t targets = targets_for_test.load();
    if (targets == 0) {
        static const std::int64_t detected = detected_targets();
        targets = detected;
    }
    targets &= enabled_mask.load();
    return targets == 0 ? HWY_STATIC_TARGET : targets;
}

void DisableTargets(int64_t disabled_targets) {
    enabled_mask.store(~disabled_targets);
    GetChosenTarget().DeInit();  // the next dispatch chooses again
}

void SetSupportedTargetsForTest(int64_t targets) {
    targets_for_test.store(targets);
    GetChosenTarget().DeInit();
}

ChosenTarget& GetChosenTarget() {
    static ChosenTarget chosen;
    return chosen;
}

}  // namespace hwy
#endif
