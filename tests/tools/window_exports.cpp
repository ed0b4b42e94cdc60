// The window's exports of the examples, for scripts/check-exports to compare between two builds:
//   window_exports EXAMPLES_DIR OUT_DIR
// Drives the real window offscreen through its buttons and fields (by their object names):
// the sample record's time-history and spectrum exports by both methods, then suites of the
// example records saved from the suite page with each kind of target and rule, a user's untick
// and records that share a file name. The suite page's line of words goes to standard error.
// Exit status 1 when the window reported anything: the exports compared would be incomplete.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <cstdio>

#include "fakes.h"
#include "suite_page.h"
#include "tform1.h"

using namespace vannoque;
using namespace vannoque::testing;

namespace {

int failures = 0;

void check(const std::shared_ptr<RecordingErrorBox::Log>& errors, const char* step) {
    static qsizetype seen = 0;
    for (; seen < errors->texts.size(); ++seen) {
        std::fprintf(stderr, "%s: %s\n", step, errors->texts[seen].toLocal8Bit().constData());
        ++failures;
    }
}

// The examples' plain records are in mm/s², the unit the window asks for of a plain file: the
// answer is that one whatever the user's settings last chose. A channel question takes the one
// offered.
class MillimetresChoice : public ChoiceDialog {
  public:
    std::optional<int> choose(const QString&, const QString&, const QStringList& answers,
                              int offered) override {
        const qsizetype mm = answers.indexOf(QStringLiteral("mm/s²"));
        return mm >= 0 ? int(mm) : offered;
    }
};

template <class W>
W* child(QWidget* parent, const char* name) {
    W* w = parent->findChild<W*>(QString::fromLatin1(name));
    if (!w) {
        std::fprintf(stderr, "no widget %s\n", name);
        std::exit(2);
    }
    return w;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_exports EXAMPLES_DIR OUT_DIR\n");
        return 2;
    }
    QApplication app(argc, argv);
    const QDir examples(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));

    Workspace ws;
    TForm1 form(ws, "vannoque", ".");
    auto open = std::make_shared<ScriptedDialog::Script>();
    auto save = std::make_shared<ScriptedDialog::Script>();
    auto errors = std::make_shared<RecordingErrorBox::Log>();
    form.setOpenDialog(std::make_unique<ScriptedDialog>(open));
    form.setSaveDialog(std::make_unique<ScriptedDialog>(save));
    form.setSaveImageDialog(std::make_unique<ScriptedDialog>(std::make_shared<ScriptedDialog::Script>()));
    form.setErrorBox(std::make_unique<RecordingErrorBox>(errors));
    form.setChoiceDialog(std::make_unique<MillimetresChoice>());
    const auto click = [&](const char* button) { child<QPushButton>(&form, button)->click(); };

    // The first pages: the sample record's time history and spectrum, both methods.
    open->answers.push_back(examples.filePath(QStringLiteral("sample_record.txt")));
    click("Button2");
    check(errors, "import");
    for (const int method : {0, 1}) {
        child<QComboBox>(&form, "ComboBox1")->setCurrentIndex(method);
        click("Button1");
        click("Button4");
        check(errors, "compute");
        save->answers.push_back(out.filePath(QStringLiteral("time-history-%1.csv").arg(method)));
        click("Button3");
        save->answers.push_back(out.filePath(QStringLiteral("spectrum-%1.csv").arg(method)));
        click("Button5");
        check(errors, "export");
    }

    // The suite page: the eight suite records, the sample record, and two records of one name.
    auto* page = child<SuitePage>(&form, "SuitePage");
    QStringList records;
    for (int i = 1; i <= 8; ++i)
        records << examples.filePath(QStringLiteral("suite/suite_0%1.AT2").arg(i));
    records << examples.filePath(QStringLiteral("sample_record.AT2"));
    for (const char* folder : {"a", "b"}) {
        out.mkpath(QStringLiteral("in/%1").arg(folder));
        const QString copy = out.filePath(QStringLiteral("in/%1/q.AT2").arg(folder));
        QFile::copy(examples.filePath(QStringLiteral("suite/suite_0%1.AT2").arg(folder[0] == 'a' ? 3 : 5)),
                    copy);
        records << copy;
    }
    const QString target = out.filePath(QStringLiteral("in/target.txt"));
    {
        QFile f(target);
        f.open(QIODevice::WriteOnly);
        f.write("period_s,Sa_g\n0.02,0.3\n0.5,0.75\n1,0.4\n4,0.05\n");
    }
    page->setAskRecords([&] { return records; });
    child<QComboBox>(page, "Units")->setCurrentIndex(0);
    child<QPushButton>(page, "AddRecords")->click();
    check(errors, "add records");

    struct Suite {
        const char* name;
        int code;  // GB 50011, ASCE 7, EN 1998-1, a file
        int rule;  // least squares over Ta–Tb, match at T1
        const char* k;
        int untick;  // a row the user unticks, or -1
    } const suites[] = {
        {"gb-defaults", 0, 0, "0", 2},
        {"asce-t1-k4", 1, 1, "4", -1},
        {"ec8-k5", 2, 0, "5", 0},
        {"file-t1", 3, 1, "0", -1},
    };
    for (const Suite& s : suites) {
        child<QComboBox>(page, "Code")->setCurrentIndex(s.code);
        if (s.code == 0) child<QComboBox>(page, "Earthquake")->setCurrentIndex(1);  // rare
        if (s.code == 3) child<QLineEdit>(page, "TargetFile")->setText(target);
        child<QComboBox>(page, "Rule")->setCurrentIndex(s.rule);
        child<QLineEdit>(page, "K")->setText(QString::fromLatin1(s.k));
        child<QLineEdit>(page, "T1")->setText(QStringLiteral("0.8"));
        child<QPushButton>(page, "ComputeSuite")->click();
        check(errors, s.name);
        if (s.untick >= 0)
            child<QTableWidget>(page, "SuiteTable")->item(s.untick, 3)->setCheckState(Qt::Unchecked);
        const QString folder = out.filePath(QString::fromLatin1(s.name));
        out.mkpath(QString::fromLatin1(s.name));
        page->setAskFolder([folder] { return folder; });
        child<QPushButton>(page, "SaveSuite")->click();
        check(errors, s.name);
        std::fprintf(stderr, "%s: %s\n", s.name,
                     child<QLabel>(page, "SuiteWords")->text().toUtf8().constData());
    }
    return failures ? 1 : 0;
}
