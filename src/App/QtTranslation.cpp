#include "App/QtTranslation.h"

#include "Core/LocalizeScript.h"

#include <QCoreApplication>
#include <QLibraryInfo>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>

namespace {

// The interface font that every dialog is set in.
constexpr int kInterfaceFontId = 1;

struct CharSetLanguage
{
    std::uint8_t charSet;
    const char* language;
};

// Character sets whose text is in one language, with the name of Qt's translation.
constexpr std::array<CharSetLanguage, 5> kLanguages{{
    {128, "ja"},    // Shift-JIS
    {129, "ko"},    // Hangul
    {134, "zh_CN"}, // GB 2312
    {136, "zh_TW"}, // Big5
    {204, "ru"},    // Cyrillic
}};

// Qt 6 asks for some of its file dialog's texts ("Folder" in the type
// column, "Drive", "Unknown") under the file icon provider's name, while the
// translations carry them under the file dialog's, where Qt 5 asked for them.
class QtBaseTranslator : public QTranslator
{
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString found = QTranslator::translate(context, sourceText, disambiguation, n);
        if (found.isEmpty() && context && std::strcmp(context, "QAbstractFileIconProvider") == 0)
            found = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return found;
    }
};

} // namespace

std::string ProgramLanguage(const std::string& localizeIniPath)
{
    LocalizeFontInfo font;
    if (!CLocalizeScript(localizeIniPath).GetFont(kInterfaceFontId, font))
        return {};
    for (const CharSetLanguage& entry : kLanguages)
        if (entry.charSet == font.charSet)
            return entry.language;
    return {};
}

std::unique_ptr<QTranslator> InstallQtTranslation(const std::string& localizeIniPath)
{
    const std::string language = ProgramLanguage(localizeIniPath);
    if (language.empty() || !QCoreApplication::instance())
        return nullptr;
    std::unique_ptr<QTranslator> translator = std::make_unique<QtBaseTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    return translator;
}
