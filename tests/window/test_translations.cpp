// The window's languages: the English and Chinese translations change the captions of every
// page, every text the window shows has a finished translation in both files, the language
// menu keeps the choice for the next start, and the suite chart's labels take the decimal
// separator.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QtTest>
#include <map>
#include <memory>

#include "language.h"
#include "suite_plot.h"
#include "tform1.h"

using namespace vannoque;

namespace {

// One message of a .ts file, by what identifies it.
struct Message {
    // Each field is filled from the .ts element of the same name; type holds the translation
    // element's type attribute and stays empty when that attribute is absent.
    QString context, source, comment, translation, type;
};

// Gives one Message per translation element, tagged with the context name read last; a file that
// cannot be opened or is not well-formed XML stops the whole run through qFatal, not just the
// current test.
std::vector<Message> read_ts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(path));
    QXmlStreamReader xml(&file);
    std::vector<Message> messages;
    QString context;
    // m is carried from element to element: a message start resets it to the current context with
    // empty texts, then source and comment fill it in until its translation pushes a copy.
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        const auto name = xml.name();
        if (name == u"name") context = xml.readElementText();
        else if (name == u"message") m = Message{context, {}, {}, {}, {}};
        else if (name == u"source") m.source = xml.readElementText();
        else if (name == u"comment") m.comment = xml.readElementText();
        else if (name == u"translation") {
            // The attribute is read before readElementText, because that call moves the reader
            // past the start element whose attributes it holds.
            m.type = xml.attributes().value(QStringLiteral("type")).toString();
            m.translation = xml.readElementText();
            messages.push_back(m);
        }
    }
    if (xml.hasError()) qFatal("%s: %s", qPrintable(path), qPrintable(xml.errorString()));
    return messages;
}

// The placeholders %1 … %99 of a text, as a set.
QSet<QString> placeholders(const QString& text) {
    QSet<QString> found;
    // At most two digits are taken, so "%123" counts as "%12"; for example "Scale %1 of %2" gives
    // {"%1", "%2"}. The expression is static, so it is compiled once.
    static const QRegularExpression re(QStringLiteral("%\\d{1,2}"));
    for (const auto& match : re.globalMatch(text)) found << match.captured();
    return found;
}

// Finds a descendant by type and object name; a missing one ends the run with qFatal rather than
// failing a single test.
template <class T>
T* child(const QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QString::fromUtf8(name));
    if (!c) qFatal("no child %s", name);
    return c;
}

// The caption of a row of a form layout on the suite page, by its field's object name.
QString row_caption(const QWidget& page, const char* field) {
    // Every form layout of the page is tried. getWidgetPosition leaves row at -1 in a layout that
    // does not hold the field, and the first layout that holds it with a QLabel caption gives the
    // text; the result is empty when none does.
    QWidget* w = child<QWidget>(page, field);
    for (QFormLayout* form : page.findChildren<QFormLayout*>()) {
        int row = -1;
        QFormLayout::ItemRole role;
        form->getWidgetPosition(w, &row, &role);
        if (row < 0) continue;
        if (auto* label = qobject_cast<QLabel*>(form->itemAt(row, QFormLayout::LabelRole)->widget()))
            return label->text();
    }
    return {};
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

  private:
    // One workspace is shared by every window these test functions build.
    Workspace ws;

  private slots:
    // The embedded languages must come in this order, each with the name the window shows for it.
    void bothTranslationsAreEmbedded() {
        QCOMPARE(window_languages(), (QStringList{"en", "zh_CN"}));
        QCOMPARE(language_name("zh_CN"), QStringLiteral("中文"));
        QCOMPARE(language_name("en"), QStringLiteral("English"));
    }

    // A few captions of each page and of the status bar, in each language; without a
    // translation the window shows the texts as written.
    void captionsOfEachPageChange_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("expected");
        // Rows are named by language and object, as "en Button2". "none" installs no translator,
        // "tabN" reads the caption of page tab N, and "row X" reads the caption of field X in the
        // suite page's form layouts.
        const auto row = [](const char* language, const char* object, const QString& text) {
            QTest::addRow("%s %s", language, object) << language << object << text;
        };
        row("en", "Button2", "Import record");
        row("en", "Button4", "Compute spectrum");
        row("en", "Label1", "Stiffness K (kN/m)");
        row("en", "GroupBox1", "SDOF system");
        row("en", "tab0", "Time history");
        row("en", "Label7", "Ground motion");
        row("en", "tab1", "Response spectrum");
        row("en", "CheckBox1", "Log period axis");
        row("en", "Label17", "Displ. spectrum");
        row("en", "tab2", "Record suite");
        row("en", "ComputeSuite", "Compute suite");
        row("en", "ComboBox1", "Nigam exact method");
        row("zh_CN", "Button2", QStringLiteral("导入地震波"));
        row("zh_CN", "tab2", QStringLiteral("选波"));
        row("zh_CN", "ComputeSuite", QStringLiteral("计算选波"));
        row("zh_CN", "AddRecords", QStringLiteral("添加地震波…"));
        row("zh_CN", "Rule", QStringLiteral("Ta–Tb 最小二乘"));
        row("zh_CN", "row Intensity", QStringLiteral("设防烈度"));
        row("zh_CN", "StatusPanel2", QStringLiteral("单自由度体系反应谱"));
        row("zh_CN", "SuiteWords", QStringLiteral("请添加地震波并计算选波。"));
        row("en", "LanguageButton", "Language: 中文");
        row("zh_CN", "LanguageButton", QStringLiteral("语言: 中文"));
        row("none", "Button2", QStringLiteral("导入地震波"));
        row("none", "ComputeSuite", "Compute suite");
        row("none", "row Intensity", "Intensity");
    }
    void captionsOfEachPageChange() {
        QFETCH(QString, language);
        QFETCH(QString, object);
        QFETCH(QString, expected);
        std::unique_ptr<QTranslator> translator;
        // The translator stays installed while the window is built and its captions are read. It
        // is removed before QCOMPARE, which returns early on failure, so a failing row does not
        // leave it installed for the next one.
        if (language != "none") {
            translator = window_translator(language);
            QVERIFY(translator);
            QCoreApplication::installTranslator(translator.get());
        }
        // Every row starts from the same stored language choice.
        choose_language("zh_CN");
        TForm1 w(ws, "vannoque", ".");
        auto* pages = child<QTabWidget>(w, "PageControl1");
        const QWidget& suite = *child<QWidget>(w, "SuitePage");
        QString shown;
        // "tab2" → mid(3) is "2" → tabText(2). The method box is checked by its item 1 and the
        // rule box by its item 0, not by a caption.
        if (object.startsWith("tab")) shown = pages->tabText(object.mid(3).toInt());
        else if (object.startsWith("row ")) shown = row_caption(suite, qPrintable(object.mid(4)));
        else if (object == "ComboBox1") shown = child<QComboBox>(w, "ComboBox1")->itemText(1);
        else if (object == "Rule") shown = child<QComboBox>(w, "Rule")->itemText(0);
        else if (object == "GroupBox1") shown = child<QGroupBox>(w, "GroupBox1")->title();
        else if (auto* label = w.findChild<QLabel*>(object)) shown = label->text();
        else if (auto* button = w.findChild<QAbstractButton*>(object)) shown = button->text();
        else QFAIL(qPrintable("no caption " + object));
        if (translator) QCoreApplication::removeTranslator(translator.get());
        QCOMPARE(shown, expected);
    }

    // In English the captions of the fields end before their fields.
    void translatedCaptionsStayClearOfTheirFields() {
        const auto translator = window_translator("en");
        QCoreApplication::installTranslator(translator.get());
        TForm1 w(ws, "vannoque", ".");
        QCoreApplication::removeTranslator(translator.get());
        // Each caption label paired with the field its row describes.
        const std::pair<const char*, const char*> rows[] = {
            {"Label1", "Edit1"}, {"Label19", "Edit15"}, {"Label3", "Edit3"},  {"Label4", "Edit4"},
            {"Label5", "Edit5"}, {"Label20", "Edit16"}, {"Label13", "Edit10"}, {"Label14", "Edit11"},
            {"Label2", "Edit2"}, {"Label6", "Edit6"},   {"Label15", "Edit12"}, {"Label25", "ComboBox1"}};
        for (const auto& [label, field] : rows) {
            const QRect l = child<QLabel>(w, label)->geometry();
            const QRect f = child<QWidget>(w, field)->geometry();
            // The caption must start at or right of its parent's left edge and end before its
            // field begins.
            QVERIFY2(l.left() >= 0 && l.right() < f.left(), label);
            // right() is the last pixel column of the caption, so the gap must be exactly six
            // pixels. For example, a caption ending at 100 with its field starting at 107 gives
            // 107 − 100 − 1 = 6.
            QCOMPARE(f.left() - l.right() - 1, 6);
        }
    }

    // Every text lupdate finds in the window's sources has a finished translation, with the
    // same placeholders, in both files; neither file holds a text the sources no longer have.
    void everyTextHasAFinishedTranslation() {
        // lupdate writes a fresh .ts into a temporary folder from the listed sources, without
        // obsolete entries or locations, so the file holds exactly the texts the sources have now.
        QTemporaryDir dir;
        const QString fresh = dir.filePath("fresh.ts");
        QProcess lupdate;
        lupdate.start(VANNOQUE_LUPDATE, {"-no-obsolete", "-locations", "none", "-silent",
                                         "@" VANNOQUE_TRANSLATED_SOURCES_LIST, "-ts", fresh});
        // Waits up to 60 s; a timeout or a non-zero exit code fails the test.
        QVERIFY(lupdate.waitForFinished(60000));
        QCOMPARE(lupdate.exitCode(), 0);
        // Keys join context, source and comment with a control character. The same source text in
        // two contexts, or with two comments, is therefore two entries.
        const auto key = [](const Message& m) { return m.context + u'\x1f' + m.source + u'\x1f' + m.comment; };
        std::map<QString, Message> wanted;
        for (const Message& m : read_ts(fresh)) wanted[key(m)] = m;
        // Guards against a nearly empty lupdate result, which would let every later check pass
        // with nothing to check.
        QVERIFY(wanted.size() > 100);
        for (const char* file : {"vannoque_zh_CN.ts", "vannoque_en.ts"}) {
            std::map<QString, Message> have;
            for (const Message& m : read_ts(QStringLiteral(VANNOQUE_TRANSLATIONS_DIR "/") + file))
                have[key(m)] = m;
            for (const auto& [k, m] : wanted) {
                const auto found = have.find(k);
                QVERIFY2(found != have.end(), qPrintable(QString("%1: no entry for %2 \"%3\"")
                                                             .arg(file, m.context, m.source)));
                const Message& t = found->second;
                // Any type attribute, such as "unfinished", counts as not done, and so does an
                // empty translation.
                QVERIFY2(t.type.isEmpty() && !t.translation.isEmpty(),
                         qPrintable(QString("%1: \"%2\" is %3").arg(file, m.source, t.type.isEmpty() ? "empty" : t.type)));
                // The placeholder sets are compared, so a translation may reorder them. "%1 of %2"
                // rendered without its %2 fails.
                QVERIFY2(placeholders(t.translation) == placeholders(m.source),
                         qPrintable(QString("%1: \"%2\" → \"%3\"").arg(file, m.source, t.translation)));
            }
            // The reverse direction: an entry in a translation file whose key lupdate no longer
            // finds in the sources fails here.
            for (const auto& [k, m] : have)
                QVERIFY2(wanted.count(k), qPrintable(QString("%1: \"%2\" is in no source").arg(file, m.source)));
        }
    }

    // The menu lists both languages, keeps the one chosen and says in it when it applies.
    void theLanguageMenuKeepsTheChoiceForTheNextStart() {
        // With zh_CN stored, English must start unchecked. Triggering it must check it, store
        // "en", and set the button and status bar texts checked below.
        choose_language("zh_CN");
        TForm1 w(ws, "vannoque", ".");
        auto* button = child<QToolButton>(w, "LanguageButton");
        QStringList names;
        QAction* english = nullptr;
        for (QAction* action : button->menu()->actions()) {
            names << action->text();
            if (action->data().toString() == "en") english = action;
        }
        QCOMPARE(names, (QStringList{"English", QStringLiteral("中文")}));
        QVERIFY(english && !english->isChecked());
        english->trigger();
        QVERIFY(english->isChecked());
        QCOMPARE(chosen_language(), QStringLiteral("en"));
        QCOMPARE(button->text(), QStringLiteral("Language: English"));
        QCOMPARE(child<QStatusBar>(w, "StatusBar1")->currentMessage(),
                 QStringLiteral("The language changes at the next start."));
        // Overwriting the stored value with an unknown code must make chosen_language give zh_CN.
        QSettings().setValue(kLanguageKey, "xx");  // a language the program does not carry
        QCOMPARE(chosen_language(), QStringLiteral("zh_CN"));
    }

    // The suite chart's numbers with the window's separator; names keep their points.
    void suiteChartLabelsTakeTheSeparator() {
        SuiteFigure figure;
        figure.period = {0.1, 1};
        figure.target = {1, 1};
        figure.records.push_back({"quake.AT2 × 1.25", {1, 1}, 0});
        figure.shade = std::pair{0.2, 2.5};
        figure.t1 = 1.5;
        // With "," as the separator: the record's scale 1.25 becomes "1,25" while the dot in
        // "quake.AT2" stays, the shade pair 0.2 and 2.5 becomes "0,2–2,5 s", and t1 1.5 becomes
        // "1,5 s".
        const SpectrumPlot plot = suite_plot(figure, ",");
        QCOMPARE(plot.series.back().label, QStringLiteral("quake.AT2 × 1,25"));
        QCOMPARE(plot.shade_label, QStringLiteral("scaling range 0,2–2,5 s"));
        QCOMPARE(plot.t1_label, QStringLiteral("matched at T1 = 1,5 s"));
        QCOMPARE(plot.separator, std::string(","));
    }
};

int main(int argc, char** argv) {
    // Offscreen unless the caller chose a platform, so no display is needed and no window appears.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The settings the menu writes go to a folder of the test's own.
    QTemporaryDir config;
    // Set before QApplication exists, so the QSettings written by the language menu go to the
    // temporary folder on platforms that use XDG_CONFIG_HOME.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    // The organization name gives QSettings its scope; without it, QSettings() has no organization
    // to store under.
    QCoreApplication::setOrganizationName("vannoque-tests");
    // Gives every widget the same font whatever the system default, since the measured caption
    // positions depend on it.
    app.setFont(QFont("Arial", 8));
    TranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_translations.moc"
