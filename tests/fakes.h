// Stand-ins for the window's dialogs and error box, answered by the test.
#pragma once

#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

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

// Answers each question with the next queued answer (nullopt: cancel), or with the answer
// offered when none is queued; keeps what was asked.
class ScriptedChoice : public ChoiceDialog {
  public:
    struct Script {
        std::deque<std::optional<int>> answers;
        QStringList questions;
        std::vector<QStringList> choices;
        std::vector<int> offered;
    };
    explicit ScriptedChoice(std::shared_ptr<Script> script) : script_(std::move(script)) {}
    std::optional<int> choose(const QString&, const QString& question, const QStringList& answers,
                              int offered) override {
        script_->questions << question;
        script_->choices.push_back(answers);
        script_->offered.push_back(offered);
        if (script_->answers.empty()) return offered;
        auto answer = script_->answers.front();
        script_->answers.pop_front();
        return answer;
    }

  private:
    std::shared_ptr<Script> script_;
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
