#include "App/QtTranslation.h"
#include "App/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <string>

namespace {

std::string WriteFontEntry(const QTemporaryDir& dir, const char* entry)
{
    const QString path = dir.filePath(QStringLiteral("Localize.ini"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("[Font]\r\n") + entry + "\r\n");
    return path.toStdString();
}

// The language follows the character set of the interface font (entry 1).
TEST(QtTranslation, LanguageComesFromTheInterfaceFontsCharacterSet)
{
    struct Case
    {
        const char* entry;
        const char* language;
    };
    const Case cases[] = {
        {"1=9,IPAPGothic,128", "ja"}, {"1=9,Gulim,129", "ko"}, {"1=9,Arial,0", ""},
        {"2=14,IPAPGothic,128", ""}, // the wizard's font says nothing of the dialogs
        {"1=9,SimSun,134", "zh_CN"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        EXPECT_EQ(ProgramLanguage(WriteFontEntry(dir, c.entry)), c.language) << c.entry;
    }
    EXPECT_EQ(ProgramLanguage("/nonexistent/Localize.ini"), "");
}

// With the shipped Localize.ini the standard dialogs and buttons speak
// Japanese, and stop doing so when the translation goes.
TEST(QtTranslation, ShippedLanguageTranslatesStandardDialogs)
{
    EnsureApp();
    QDialogButtonBox before(QDialogButtonBox::Cancel);
    const QString english = before.button(QDialogButtonBox::Cancel)->text();
    const QLocale::Language language = QLocale().language();
    {
        const auto translation = InstallQtTranslation(ZAV_SOURCE_DIR "/resources/Localize.ini");
        ASSERT_NE(translation, nullptr) << "Qt's Japanese translation (qt6-translations-l10n) is missing";
        // File types and dates follow the default locale, whatever the user's.
        EXPECT_EQ(QLocale().language(), QLocale::Japanese);
        EXPECT_EQ(QLocale().toString(QDate(2026, 12, 14), QLocale::ShortFormat), QStringLiteral("2026/12/14"));
        QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("キャンセル"));
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
            << box.button(QMessageBox::Yes)->text().toStdString();
        // Qt's own file dialog, as a Save As without a native dialog shows it.
        QFileDialog files(nullptr, QString(), QDir::tempPath());
        files.setOption(QFileDialog::DontUseNativeDialog);
        files.setAcceptMode(QFileDialog::AcceptSave);
        const QList<QLabel*> labels = files.findChildren<QLabel*>();
        const bool lookInJapanese = std::any_of(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text().contains(QStringLiteral("ファイル"));
        });
        EXPECT_TRUE(lookInJapanese);
        // The type column of a file dialog's folders, which Qt 6 asks for
        // under another name than its translation gives it.
        const QFileIconProvider icons;
        EXPECT_EQ(icons.type(QFileInfo(QDir::tempPath())), QStringLiteral("フォルダ"));
    }
    QDialogButtonBox after(QDialogButtonBox::Cancel);
    EXPECT_EQ(after.button(QDialogButtonBox::Cancel)->text(), english);
    EXPECT_EQ(QLocale().language(), language);
}

// Units as the shipped text begins them, smallest first.
const QStringList kUnits{QStringLiteral("バイト"), QStringLiteral("KB"), QStringLiteral("MB")};

TEST(QtTranslation, SizesStepByThousandTwentyFourUpToTheLastUnit)
{
    EnsureApp();
    struct Case
    {
        qint64 bytes;
        const char* shown;
    };
    const Case cases[] = {{0, "0 バイト"},        {1023, "1,023 バイト"},         {1024, "1.00 KB"},
                          {51928, "50.71 KB"},    {1048575, "1.00 MB"},           {1048000, "1,023.44 KB"},
                          {5LL << 20, "5.00 MB"}, {3LL << 40, "3,145,728.00 MB"}, {-5, "0 バイト"}};
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    for (const Case& c : cases)
        EXPECT_EQ(FileSizeText(c.bytes, kUnits).toStdString(), c.shown) << c.bytes;
    QLocale::setDefault(previous);
}

} // namespace
