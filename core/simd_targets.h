// The instruction set the SIMD kernels run on.
//
// The kernels are compiled by Highway for every x86 instruction set it knows and one is chosen at
// the first call (HWY_DYNAMIC_DISPATCH). The choice needs only the processor's CPUID bits, which
// the core reads itself (simd_targets.cpp defines Highway's hwy::SupportedTargets and
// hwy::GetChosenTarget): Debian's libhwy.so also holds Highway's nanobenchmark, whose static
// initializer calibrates a timer — tens of thousands of serialised timer reads — every time the
// library is loaded, a few milliseconds of every start of every program. Nothing of Vannoque
// needs that library beyond these two functions, so no program loads it.
#pragma once

#include <string>

namespace vannoque {

// The name of the widest instruction set the kernels run on here, as Highway names it ("AVX2",
// "AVX3" for AVX-512, "SSE4" …), and the width of a vector in doubles, e.g. "AVX2 (4 doubles)".
std::string simd_target_name();

}  // namespace vannoque
