// The window's language. Its texts are written in the program in the language of each text's
// origin (the layout's captions in Chinese, the later pages and lines in English) and shown
// through Qt's translation system: a translation file per language, embedded in the program
// under ":/i18n/vannoque_<code>.qm", translates every text into that language. Chinese is the
// default; the user's choice is kept in the settings and takes effect at the next start.
#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>
#include <memory>

namespace vannoque {

// The settings key of the chosen language, and the language used when none is chosen.
inline constexpr const char* kLanguageKey = "window/language";
inline constexpr const char* kDefaultLanguage = "zh_CN";

// The codes of the languages the program carries a translation for ("en", "zh_CN"), sorted: a
// translation file added to the build is offered without a change of code.
QStringList window_languages();

// The language's own name as its translation gives it ("中文", "English").
QString language_name(const QString& code);

// The chosen language: the one kept in the settings when the program carries it, else Chinese.
QString chosen_language();
// Keeps the choice for the next start.
void choose_language(const QString& code);

// The window's translator for a language; null when the program carries none for it.
std::unique_ptr<QTranslator> window_translator(const QString& code);

// Installs on the application the window's translation for the language and Qt's own (its
// dialogs' buttons), where Qt's is installed on the system; they live as long as the
// application. False when the program carries no translation for the language.
bool install_translation(const QString& code);

}  // namespace vannoque
