#include "App/QtTranslation.h"

#include "Core/LocalizeScript.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLibraryInfo>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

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

// Words of Qt's texts that the program's own texts say otherwise.
struct WordChange
{
    const char* language;
    const char* qtWord;
    const char* programWord;
};
constexpr std::array<WordChange, 1> kWordChanges{{
    {"ja", "ディレクトリ", "フォルダ"},
}};

// The units of a file's size, smallest first (bytes, then steps of 1024).
constexpr int kSizeUnitsTextId = 3462;
constexpr int kSizeColumn = 1;

// The file dialogs' size column in the program's units.
class SizeWordsModel : public QIdentityProxyModel
{
public:
    SizeWordsModel(QStringList units, QObject* parent)
        : QIdentityProxyModel(parent), m_units(std::move(units))
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || index.column() != kSizeColumn || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return FileSizeText(files->size(source), m_units);
    }

private:
    QStringList m_units;
};

// Gives every file dialog of Qt's own widgets the program's size units as it
// is first shown, wherever in the program it was made.
class SizeWordsInstaller : public QObject
{
public:
    SizeWordsInstaller(QStringList units, QObject* parent) : QObject(parent), m_units(std::move(units)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && !dynamic_cast<SizeWordsModel*>(dialog->proxyModel()))
                dialog->setProxyModel(new SizeWordsModel(m_units, dialog));
        return QObject::eventFilter(watched, event);
    }

private:
    QStringList m_units;
};

// Qt 6 asks for some of its file dialog's texts ("Folder" in the type
// column, "Drive", "Unknown") under the file icon provider's name, while the
// translations carry them under the file dialog's, where Qt 5 asked for them.
class QtBaseTranslator : public QTranslator
{
public:
    explicit QtBaseTranslator(std::string_view language)
    {
        for (const WordChange& change : kWordChanges)
            if (language == change.language)
                m_changes.push_back(change);
    }

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString found = QTranslator::translate(context, sourceText, disambiguation, n);
        if (found.isEmpty() && context && std::strcmp(context, "QAbstractFileIconProvider") == 0)
            found = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        for (const WordChange& change : m_changes)
            found.replace(QString::fromUtf8(change.qtWord), QString::fromUtf8(change.programWord));
        return found;
    }

private:
    std::vector<WordChange> m_changes;
};

} // namespace

QString FileSizeText(qint64 bytes, const QStringList& units)
{
    if (units.isEmpty())
        return QString::number(bytes);
    double amount = static_cast<double>(std::max<qint64>(bytes, 0));
    qsizetype step = 0;
    // A step is taken where two decimals would round the amount up to 1024.
    while (amount >= 1023.995 && step + 1 < units.size()) {
        amount /= 1024.0;
        ++step;
    }
    const QLocale locale;
    const QString number = step == 0 ? locale.toString(static_cast<qlonglong>(std::max<qint64>(bytes, 0)))
                                     : locale.toString(amount, 'f', 2);
    return number + QLatin1Char(' ') + units.at(step);
}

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
    std::unique_ptr<QTranslator> translator = std::make_unique<QtBaseTranslator>(language);
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    std::string units;
    CLocalizeScript(localizeIniPath).GetCaption(kSizeUnitsTextId, units);
    const QStringList unitList = QString::fromStdString(units).split(QLatin1Char(','));
    if (unitList.size() >= 2 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // A child of the translation, so that both go together.
        auto* installer = new SizeWordsInstaller(unitList, translator.get());
        QCoreApplication::instance()->installEventFilter(installer);
    }
    return translator;
}
