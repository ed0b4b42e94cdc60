// Stand-ins for the window's dialogs and error box, answered by the test.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>

#include "dialogs.h"

namespace vannoque::testing {

// Answers each execute() with the next queued path, or cancels (nullopt) when told to.
class ScriptedDialog : public FileDialog {
  public:
    struct Script {
        std::deque<std::optional<QString>> answers;
        int shown = 0;
        QStringList suggested;  // what the window offered before each execute()
    };
    explicit ScriptedDialog(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    bool execute() override {
        ++script_->shown;
        if (script_->answers.empty()) return false;
        auto answer = script_->answers.front();
        script_->answers.pop_front();
        if (!answer) return false;
        chosen_ = *answer;
        return true;
    }
    QString fileName() const override { return chosen_; }
    void suggest(const QString& path) override { script_->suggested << path; }

  private:
    std::shared_ptr<Script> script_;
    QString chosen_;
};

class RecordingErrorBox : public ErrorBox {
  public:
    struct Log {
        QStringList captions, texts;
    };
    explicit RecordingErrorBox(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void show(const QString& caption, const QString& text) override {
        log_->captions << caption;
        log_->texts << text;
    }

  private:
    std::shared_ptr<Log> log_;
};

}  // namespace vannoque::testing
