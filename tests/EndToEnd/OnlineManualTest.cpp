// Help > manual. The manual that ships beside the program opens with the
// desktop's opener, and every page and picture it links to is there: in the
// build tree, and in an installed tree when the install test names its
// program. Where no manual lies, the user is told so and where it was looked
// for, and the log says the same.
#include "App/ZAVEditorApp.h"
#include "App/ZAVEditorView.h"
#include "Core/ProgramLog.h"
#include "Core/support/ScopedEnv.h"
#include "EndToEnd/support/ProgramTest.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "Platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace {

constexpr int kHelpOnlineManual = 32870;
constexpr int kManualNotFoundText = 174;
constexpr int kManualNotShownText = 3495;

std::string LogText()
{
    std::ifstream in(GetProgramLog().FilePath(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

using OnlineManualTest = ProgramTest;

TEST_F(OnlineManualTest, WithoutAManualTheMessageNamesWhereItWasLookedFor)
{
    StartProgram();
    const std::string path = App().GetProgramFolder() + "Manual/index.htm";
    ForgetMessages();
    Choose(kHelpOnlineManual);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().front().text.toStdString(),
              ShippedCaption(kManualNotFoundText).toStdString() + "\n\n" + path);
    EXPECT_NE(LogText().find("open of \"" + path + "\" ended with message 174 naming \"" + path + "\""),
              std::string::npos)
        << LogText();
}

// The program started from its own folder, as a user starts it: the build
// tree's editor, or the installed one that ZAV_MANUAL_PROGRAM names.
class ShippedManualTest : public ProgramTest
{
protected:
    void AdjustEnvironment(AppEnvironment& environment) override
    {
        const char* named = std::getenv("ZAV_MANUAL_PROGRAM");
        const QString program = QString::fromUtf8(named && *named ? named : ZAV_EDITOR_PROGRAM);
        environment.programFolder = ProgramFolderFor(QFileInfo(program).absolutePath().toStdString()) + "/";
    }
};

// The local files a page names in href and src, with their page's folder.
std::set<QString> NamedFiles(const QString& page)
{
    QFile file(page);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression named(QStringLiteral(R"((?:href|src)\s*=\s*"([^"#]*)(?:#[^"]*)?")"));
    std::set<QString> files;
    for (auto match = named.globalMatch(text); match.hasNext();) {
        const QString target = match.next().captured(1);
        if (!target.isEmpty() && !target.contains(QLatin1Char(':')))
            files.insert(QFileInfo(page).absoluteDir().filePath(target));
    }
    return files;
}

TEST_F(ShippedManualTest, HelpOpensTheManualBesideTheProgramWithEveryPageAndPicture)
{
    StartProgram();
    std::vector<std::string> opened;
    App().GetView()->SetManualOpener([&opened](const std::string& path) {
        opened.push_back(path);
        return true;
    });
    ForgetMessages();
    Choose(kHelpOnlineManual);
    EXPECT_TRUE(Messages().empty());
    const std::string index = App().GetProgramFolder() + "Manual/index.htm";
    ASSERT_EQ(opened, std::vector<std::string>{index});

    // From the first page every page is reached, and nothing a page names is missing.
    const QDir manual = QFileInfo(QString::fromStdString(index)).absoluteDir();
    std::set<QString> reached{manual.filePath(QStringLiteral("index.htm"))};
    std::vector<QString> pending(reached.begin(), reached.end());
    while (!pending.empty()) {
        const QString page = pending.back();
        pending.pop_back();
        for (const QString& file : NamedFiles(page)) {
            EXPECT_TRUE(QFileInfo(file).isFile()) << page.toStdString() << " names " << file.toStdString();
            if (file.endsWith(QStringLiteral(".htm")) && reached.insert(file).second)
                pending.push_back(file);
        }
    }
    const QStringList pages = manual.entryList({QStringLiteral("*.htm")}, QDir::Files);
    EXPECT_GE(pages.size(), 5);
    for (const QString& page : pages)
        EXPECT_TRUE(reached.count(manual.filePath(page))) << page.toStdString() << " is linked from no page";
}

// The desktop could not show the manual (no browser, say): the user is told,
// with the manual's path, whether the opener refuses at once or the
// desktop's own opener ends without a program for it.
TEST_F(ShippedManualTest, AManualTheDesktopCannotShowIsSaidWithItsPath)
{
    StartProgram();
    const std::string index = App().GetProgramFolder() + "Manual/index.htm";
    App().GetView()->SetManualOpener([](const std::string&) { return false; });
    ForgetMessages();
    Choose(kHelpOnlineManual);
    EXPECT_EQ(Below(*this, kManualNotShownText), index) << AllMessages(*this);
    EXPECT_FALSE(SawMessage(kManualNotFoundText));

    // The desktop's opener, here one that finds no program, as xdg-open
    // says it without a browser.
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString opener = bin.filePath(QStringLiteral("xdg-open"));
    {
        QFile script(opener);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\necho \"$1\" > \"${0%/*}/asked\"\nexit 3\n");
    }
    ASSERT_TRUE(QFile::setPermissions(opener, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    const ScopedEnv path("PATH", bin.path().toStdString());
    App().GetView()->SetManualOpener(nullptr);
    ForgetMessages();
    Choose(kHelpOnlineManual);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Messages().empty(); }, 10000)) << "no word of the failure";
    EXPECT_EQ(Below(*this, kManualNotShownText), index) << AllMessages(*this);
    QFile asked(bin.filePath(QStringLiteral("asked")));
    ASSERT_TRUE(asked.open(QIODevice::ReadOnly));
    EXPECT_EQ(asked.readAll().trimmed().toStdString(), index);
}

} // namespace
