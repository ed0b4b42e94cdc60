// Runs the window's commands one at a time, every page's alike, and hands what ended a command
// to the window's one error box.
//
// While a command computes, the window still handles events (a file dropped on it among them):
// a second command started then would change the record, the suite or the results under the
// first, and the first would overwrite what the second did when it commits. So whatever a page
// does goes through one runner, which refuses a command while another runs.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace vannoque {

class CommandRunner {
  public:
    using Report = std::function<void(const std::string& message)>;

    explicit CommandRunner(Report report) : report_(std::move(report)) {}
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    // Runs command to its end or to its first failure, whose message goes to the report once
    // the command has ended (nothing for a Cancel). While another command runs, the command is
    // not called and msg::kCommandRunning is reported.
    void run(const std::function<void()>& command);

    // A command is under way (run has not returned).
    bool busy() const { return running_; }

    // Reports msg::kCommandRunning: for what is refused outside run, such as a drop.
    void reportBusy() const;

  private:
    Report report_;
    bool running_ = false;
};

// Runs a command and returns the message of whatever ended it ("Out of memory" when memory ran
// out), or nothing when it ran to its end or was cancelled.
std::optional<std::string> failure_of(const std::function<void()>& command);

}  // namespace vannoque
