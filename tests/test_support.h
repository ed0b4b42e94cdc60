// Small helpers shared by the test executables.
#pragma once

#include <functional>
#include <string>

#include "errors.h"

namespace vannoque::testing {

// The message of the AppError that f throws, or "<no error>" when it returns normally.
inline std::string thrown_message(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace vannoque::testing
