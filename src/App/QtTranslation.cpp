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
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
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
constexpr int kNameColumn = 0;
constexpr int kSizeColumn = 1;
constexpr int kDateColumn = 3;

// The file dialogs' size column in the program's units, and their dates in
// the default locale: the file system model writes them in the user's.
class FileWordsModel : public QIdentityProxyModel
{
public:
    FileWordsModel(QStringList units, QObject* parent)
        : QIdentityProxyModel(parent), m_units(std::move(units))
    {
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn)
            return QLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        if (index.column() != kSizeColumn || files->isDir(source))
            return QIdentityProxyModel::data(index, role);
        return FileSizeText(files->size(source), m_units);
    }

private:
    QStringList m_units;
};

// Each column but the name as wide as the widest of its texts once a folder
// has been read; the name keeps what is left.
void FitColumns(QTreeView& view)
{
    const QAbstractItemModel* model = view.model();
    if (!model)
        return;
    for (int column = 0; column < model->columnCount(view.rootIndex()); ++column)
        if (column != kNameColumn && !view.isColumnHidden(column))
            view.resizeColumnToContents(column);
}

// Gives every file dialog of Qt's own widgets the program's size units, the
// default locale's dates and columns that fit, as it is first shown, wherever
// in the program it was made.
class FileWordsInstaller : public QObject
{
public:
    FileWordsInstaller(QStringList units, QObject* parent) : QObject(parent), m_units(std::move(units)) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched);
                dialog && !dynamic_cast<FileWordsModel*>(dialog->proxyModel()))
                Install(*dialog);
        return QObject::eventFilter(watched, event);
    }

private:
    void Install(QFileDialog& dialog)
    {
        dialog.setProxyModel(new FileWordsModel(m_units, &dialog));
        auto* files = dialog.findChild<QFileSystemModel*>();
        auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        if (!files || !view)
            return;
        // Sizes and types come in batches after the folder's names: one
        // fitting after each burst, over the rows the view shows.
        auto* fitting = new QTimer(view);
        fitting->setSingleShot(true);
        fitting->setInterval(0);
        QObject::connect(fitting, &QTimer::timeout, view, [view] { FitColumns(*view); });
        const auto fit = [fitting] { fitting->start(); };
        QObject::connect(files, &QFileSystemModel::directoryLoaded, fitting, fit);
        QObject::connect(files, &QAbstractItemModel::dataChanged, fitting, fit);
        QObject::connect(files, &QAbstractItemModel::rowsInserted, fitting, fit);
        fit();
    }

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
    ~QtBaseTranslator() override
    {
        if (m_previousLocale)
            QLocale::setDefault(*m_previousLocale);
    }
    QtBaseTranslator(const QtBaseTranslator&) = delete;
    QtBaseTranslator& operator=(const QtBaseTranslator&) = delete;

    // The language's locale is the default while the translation is installed.
    void SetDefaultLocale(const QLocale& locale)
    {
        if (!m_previousLocale)
            m_previousLocale = QLocale();
        QLocale::setDefault(locale);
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
    std::optional<QLocale> m_previousLocale;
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
    auto translator = std::make_unique<QtBaseTranslator>(language);
    if (!translator->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return nullptr;
    if (!QCoreApplication::installTranslator(translator.get()))
        return nullptr;
    translator->SetDefaultLocale(QLocale(QString::fromStdString(language)));
    std::string units;
    CLocalizeScript(localizeIniPath).GetCaption(kSizeUnitsTextId, units);
    const QStringList unitList = QString::fromStdString(units).split(QLatin1Char(','));
    if (unitList.size() >= 2 && qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // A child of the translation, so that both go together.
        auto* installer = new FileWordsInstaller(unitList, translator.get());
        QCoreApplication::instance()->installEventFilter(installer);
    }
    return translator;
}

void NameFontsInProgramLanguage(const std::string& localizeIniPath)
{
    std::string language = ProgramLanguage(localizeIniPath);
    if (language.empty())
        return;
    // The font configuration's language tags: "zh-cn", not "zh_CN".
    for (char& c : language)
        c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Read once, at the font configuration's first use: each family is then
    // listed under its name in this language first.
    ::setenv("FC_LANG", language.c_str(), 1);
}
