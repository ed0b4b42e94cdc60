#include "command_runner.h"

#include <exception>
#include <new>

#include "errors.h"
#include "run_control.h"

namespace vannoque {

std::optional<std::string> failure_of(const std::function<void()>& command) {
    try {
        command();
    } catch (const Cancelled&) {
        return std::nullopt;  // the user stopped it: nothing to report
    } catch (const std::bad_alloc&) {
        return msg::kOutOfMemory;
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::nullopt;
}

void CommandRunner::run(const std::function<void()>& command) {
    if (running_) {
        reportBusy();
        return;
    }
    std::optional<std::string> failure;
    {
        running_ = true;
        struct Done {
            bool& running;
            ~Done() { running = false; }
        } done{running_};
        failure = failure_of(command);
    }
    // Reported after the command has ended: the error box runs its own event loop, and a
    // command started from it is no longer one inside another.
    if (failure) report_(*failure);
}

void CommandRunner::reportBusy() const {
    report_(msg::kCommandRunning);
}

}  // namespace vannoque
