/*
 * Finds the translations embedded under :/i18n, names each language, keeps the user's choice in
 * QSettings and installs the chosen translation on the running application. chosen_language checks
 * the stored code against window_languages, so a code whose file is no longer carried reads as the
 * default. install_translation parents both translators it installs to the application instance,
 * so it is called once the application exists, as main does.
 */
#include "language.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>

namespace vannoque {
namespace {

const QString kPrefix = QStringLiteral(":/i18n/vannoque_");

}  // namespace

QStringList window_languages() {
    QStringList codes;
    for (const QString& file :
         QDir(QStringLiteral(":/i18n")).entryList({QStringLiteral("vannoque_*.qm")}, QDir::Files))
        codes << file.mid(9, file.size() - 9 - 3);  // vannoque_<code>.qm
    codes.sort();
    return codes;
}

QString language_name(const QString& code) {
    // Each translation names its own language; a file without the name falls back on Qt's.
    static const char* const kName = QT_TRANSLATE_NOOP("vannoque::Language", "language name");
    if (const auto translator = window_translator(code)) {
        const QString name = translator->translate("vannoque::Language", kName);
        if (!name.isEmpty()) return name;
    }
    // Reached when no translation is carried for the code, or when the translation leaves the name
    // empty.
    return QLocale(code).nativeLanguageName();
}

QString chosen_language() {
    const QString code = QSettings().value(kLanguageKey).toString();
    return window_languages().contains(code) ? code : QString::fromLatin1(kDefaultLanguage);
}

void choose_language(const QString& code) {
    QSettings().setValue(kLanguageKey, code);
}

std::unique_ptr<QTranslator> window_translator(const QString& code) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(kPrefix + code + QStringLiteral(".qm"))) return nullptr;
    return translator;
}

bool install_translation(const QString& code) {
    auto* app = QCoreApplication::instance();
    auto qt = std::make_unique<QTranslator>();
    // Qt's own translation failing to load is not an error: the return value depends only on the
    // window's translation.
    if (qt->load(QLocale(code), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        qt->setParent(app);
        QCoreApplication::installTranslator(qt.release());
    }
    auto window = window_translator(code);
    if (!window) return false;
    window->setParent(app);
    QCoreApplication::installTranslator(window.release());
    return true;
}

}  // namespace vannoque
