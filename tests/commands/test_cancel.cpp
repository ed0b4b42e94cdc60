// A command cancelled part-way through its computation, or after its last look at the flag: the
// workspace and the fields are exactly what they were before, and nothing is reported. The
// window turns its progress dialog's Cancel into that flag (tests/window).
//
// The solvers and the sweep stop only where they look at the run's cancel flag, which they do
// once they take a RunControl; until then these tests are skipped with a message.
#include "fake_form.h"
#include "solvers.h"
#include "spectrum.h"

namespace vannoque::testing {
namespace {

template <class Control>
constexpr bool kSweepTakesControl = requires(Workspace& ws, Control* control) {
    sweep_spectrum(ws, Method::Duhamel, 1.0, 1.0, 1, 1.0, 0.0, 1.0, 1, control);
};
template <class Control>
constexpr bool kSolversTakeControl = requires(Workspace& ws, double& peak, Control* control) {
    duhamel_calc(ws, 1.0, 1.0, 1.0, 0.0, 1.0, 1, peak, peak, control);
    classic_clac(ws, 1.0, 1.0, 1.0, 0.0, 1.0, 1, peak, peak, control);
};

class Cancel : public FormTest {
  protected:
    // A record of n + 1 samples and an earlier time history and sweep in the workspace.
    void prepare(int n) {
        std::vector<double> record(n + 1);
        for (int i = 0; i <= n; ++i) record[i] = 1000 * std::sin(i * 0.05);
        setRecord(record);
        type("Edit5", "100");
        ASSERT_EQ(run(time_history_command), "");
        type("Edit2", "1");
        type("Edit6", "2");
        type("Edit12", "1");
        ASSERT_EQ(run(spectrum_command), "");
    }

    // Runs the command with a Cancel once its computation has made progress.
    QString runAndCancel(const std::function<void(Form&, Workspace&)>& command) {
        form->cancel = FakeForm::Cancel::PartWay;
        form->stoppedWhileRunning = false;
        const QString message = run(command);
        form->cancel = FakeForm::Cancel::Never;
        EXPECT_TRUE(form->stoppedWhileRunning) << "the computation ended before the Cancel";
        return message;
    }
};

TEST_F(Cancel, ASweepStoppedPartWayChangesNothing) {
    if constexpr (!kSweepTakesControl<RunControl>) {
        GTEST_SKIP() << "the sweep takes no RunControl yet, so it cannot be stopped";
    } else {
        for (int method : {0, 1}) {
            SCOPED_TRACE(method);
            prepare(20000);
            selectMethod(method);
            const Workspace before = ws;
            const QString chart = text("Edit13");
            type("Edit2", "0.0001");
            type("Edit6", "10");
            type("Edit12", "0.0001");  // 100000 periods of 20000 steps
            type("Edit5", "20000");
            EXPECT_EQ(runAndCancel(spectrum_command), "");
            expect_same_workspace(ws, before);
            EXPECT_EQ(text("Edit13"), chart);
            EXPECT_EQ(form->units.last(), "Period");
        }
    }
}

TEST_F(Cancel, ATimeHistoryStoppedPartWayChangesNothing) {
    if constexpr (!kSolversTakeControl<RunControl>) {
        GTEST_SKIP() << "the solvers take no RunControl yet, so they cannot be stopped";
    } else {
        prepare(500000);
        for (int method : {0, 1}) {
            SCOPED_TRACE(method);
            selectMethod(method);
            const Workspace before = ws;
            const QString peak = text("Edit7");
            type("Edit5", "500000");
            EXPECT_EQ(runAndCancel(time_history_command), "");
            expect_same_workspace(ws, before);
            EXPECT_EQ(text("Edit7"), peak);
            EXPECT_EQ(form->units.last(), "Step");
        }
    }
}

// A long import stopped part-way, of a plain record and of a two-column one: the record and the
// fields an import would set stay as they were.
TEST_F(Cancel, AnImportStoppedPartWayChangesNothing) {
    prepare(100);
    for (const bool two_columns : {false, true}) {
        SCOPED_TRACE(two_columns ? "two columns" : "plain");
        QByteArray bytes;
        for (int i = 0; i < 3'000'000; ++i)
            bytes += two_columns ? QByteArray::number(i) + " 1.25\n" : QByteArray("1.25\n");
        open->answers.push_back(writeFile("long.txt", bytes));
        const Workspace before = ws;
        EXPECT_EQ(runAndCancel(import_record_command), "");
        expect_same_workspace(ws, before);
        EXPECT_EQ(text("Edit3"), "0.02");
        EXPECT_EQ(text("Edit5"), "100");
        EXPECT_TRUE(form->imported.isEmpty());
        EXPECT_EQ(form->units.last(), "Line");
    }
}

// Every command and method, each with a long record: a Cancel after the computation's last look
// at the flag (at "N of N") changes no record, no run, no spectrum and no read-out, and reports
// nothing.
TEST_F(Cancel, AtTheEndChangesNothingForEveryCommand) {
    prepare(200000);  // an earlier time history and sweep
    form->cancel = FakeForm::Cancel::AtTheEnd;
    const auto readouts = [&] {
        QStringList shown;
        for (const char* field : {"Edit7", "Edit8", "Edit9", "Edit13", "Edit14", "Edit3", "Edit5"})
            shown << text(field);
        return shown;
    };
    struct Case {
        const char* name;
        int method;
        void (*command)(Form&, Workspace&);
        QString fields[3];  // Edit5, Edit2 (T start), Edit12 (dT)
    } const cases[] = {
        {"time history, Duhamel", 0, time_history_command, {"200000", "1", "1"}},
        {"time history, exact", 1, time_history_command, {"200000", "1", "1"}},
        {"spectrum, Duhamel", 0, spectrum_command, {"20000", "0.1", "0.1"}},
        {"spectrum, exact", 1, spectrum_command, {"200000", "0.1", "0.1"}},
        {"import", 1, import_record_command, {"100", "1", "1"}},
    };
    QByteArray long_record;
    for (int i = 0; i <= 300000; ++i) long_record += QByteArray::number(i % 97 - 48) + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        selectMethod(c.method);
        type("Edit5", c.fields[0]);
        type("Edit2", c.fields[1]);
        type("Edit6", "2");
        type("Edit12", c.fields[2]);
        open->answers.push_back(writeFile("long.txt", long_record));
        const Workspace before = ws;
        const QStringList shown = readouts();
        const std::optional<QString> measures = form->measures;
        EXPECT_EQ(run(c.command), "");
        expect_same_workspace(ws, before);
        EXPECT_EQ(readouts(), shown);
        EXPECT_EQ(form->measures, measures);
        EXPECT_TRUE(form->imported.isEmpty());
        open->answers.clear();
    }
}

}  // namespace
}  // namespace vannoque::testing
