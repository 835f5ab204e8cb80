// A box asked for without its text still says something: the general
// error's text in place of a text the localisation file lacks, the gap
// logged so that it can be traced.
#include "App/MessageBoxes.h"
#include "App/support/AppTestSupport.h"
#include "Core/ProgramLog.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <sstream>

namespace {

TEST(MessageTexts, ABoxWithoutItsTextSaysTheGeneralErrorAndLogsTheGap)
{
    EnsureApp();
    AppFolders folders;
    QTemporaryDir logFolder;
    GetProgramLog().SetFolder(logFolder.path().toStdString());
    const std::string ini = folders.Environment().programFolder + "Localize.ini";
    SetMessageContext(ini, nullptr);
    MessageRecorder recorder;
    const QString general = ShippedCaption(kGeneralErrorText);

    ShowLocalizedMessage(99999, MB_ICONSTOP);
    ShowLocalizedMessageNaming(99999, "/the/file.zvd", MB_ICONSTOP);
    ShowMessage(nullptr, QStringLiteral(" \n"), QStringLiteral("caption"), MB_ICONSTOP);
    ASSERT_EQ(recorder.messages.size(), 3u);
    EXPECT_EQ(recorder.messages[0].text, general);
    EXPECT_EQ(recorder.messages[1].text, general + QStringLiteral("\n\n/the/file.zvd"));
    EXPECT_EQ(recorder.messages[2].text, general);
    std::ifstream log(logFolder.filePath(QString::fromLatin1(ProgramLog::kFileName)).toStdString());
    std::stringstream logged;
    logged << log.rdbuf();
    EXPECT_NE(logged.str().find("message 99999 has no text"), std::string::npos) << logged.str();

    // Without a localisation file at all, still a text.
    SetMessageContext("/no/such/Localize.ini", nullptr);
    ShowLocalizedMessage(24, MB_ICONSTOP);
    ASSERT_EQ(recorder.messages.size(), 4u);
    EXPECT_FALSE(recorder.messages[3].text.trimmed().isEmpty());
    SetMessageContext(std::string(), nullptr);
    GetProgramLog().SetFolder(std::string());
}

} // namespace
