// Qt's own texts (standard buttons, file and colour dialogs) in the language
// of the program's texts, so that no standard dialog speaks another language.
#pragma once

#include <QStringList>
#include <QTranslator>

#include <memory>
#include <string>

// The language Localize.ini is written in, as its interface font's character
// set names it ("ja" for Shift-JIS); empty for Western text, which Qt's own
// texts already are, and when the file has no interface font.
std::string ProgramLanguage(const std::string& localizeIniPath);

// Before the application object exists, so before the font system is first
// asked: the font lists name each family in that language (IPAゴシック, not
// IPAGothic), whatever the user's locale.
void NameFontsInProgramLanguage(const std::string& localizeIniPath);

// Loads and installs Qt's translation of that language from Qt's translations
// folder; null when there is none (nothing to translate, or the translation
// package is missing). While the result lives the translation stays installed,
// with the program's words where Qt's differ (フォルダ, not ディレクトリ); the
// default locale is that language's, so that file types and dates speak it
// whatever the user's locale; and every file dialog of Qt's widgets shows
// sizes in the units of text 3462, dates in that locale, and its columns as
// wide as what they hold.
std::unique_ptr<QTranslator> InstallQtTranslation(const std::string& localizeIniPath);

// A file's size for the file dialogs: bytes below 1024, else in steps of 1024
// with two decimals, the unit taken from `units` (bytes first).
QString FileSizeText(qint64 bytes, const QStringList& units);
