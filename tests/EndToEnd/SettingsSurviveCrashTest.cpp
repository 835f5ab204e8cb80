// What the program remembers is written when it changes: the editor itself,
// started with a file and killed without its shutdown (a crash, a power
// cut), leaves its recent files and window places for the next start.
#include "App/AppSettings.h"
#include "App/MessageBoxes.h"
#include "App/SettingsWriter.h"
#include "App/ZAVEditorApp.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/RefusingDisk.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

#include <algorithm>

namespace {

class SettingsSurviveCrashTest : public ProgramTest
{
protected:
    void AdjustEnvironment(AppEnvironment& environment) override
    {
        if (!m_settingsFile.isEmpty())
            environment.settingsFile = m_settingsFile;
    }

    // The settings file of a program started with this environment, as the
    // user's config folder holds it.
    QString m_configHome = QDir(QString::fromStdString(ScratchFolder())).filePath(QStringLiteral("config"));
    QString m_settingsFile;
};

TEST_F(SettingsSurviveCrashTest, RecentFilesAndWindowPlacesWrittenBeforeAKillAreThereAtTheNextStart)
{
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.1, 0.5, 0.9, 0.5);
    const std::string layout = SaveLayout(*this, SaveTarget::EditorDocument, "worked");
    FinishProgram();

    // The user's own config folder of the program started below.
    const QString settingsFile = m_configHome + QStringLiteral("/Velmo/ZAV ZEZEVIDI2.1.ini");
    {
        QSettings store(settingsFile, QSettings::IniFormat);
        store.setValue(QStringLiteral("App Info/ShowNewWizardOnStartUp"), 0);
        store.setValue(QStringLiteral("App Info/ShowOpeningOnStartUp"), 0);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_configHome);
    QProcess editor;
    editor.setProcessEnvironment(environment);
    editor.start(QStringLiteral(ZAV_EDITOR_PROGRAM), {QString::fromStdString(layout)});
    ASSERT_TRUE(editor.waitForStarted());
    const bool written = QTest::qWaitFor(
        [&] {
            QSettings store(settingsFile, QSettings::IniFormat);
            return store.value(QStringLiteral("RecentUsedFile/RecentUsedFile1")).toString().toStdString() ==
                       layout &&
                   store.value(QStringLiteral("App Info/MainWindowX"), NeverStored).toInt() != NeverStored;
        },
        20000);
    // Killed as a crash kills it: no shutdown, no clean-up.
    editor.kill();
    editor.waitForFinished();
    ASSERT_TRUE(written) << "the running editor had not written its settings";
    EXPECT_EQ(editor.exitStatus(), QProcess::CrashExit);

    m_settingsFile = settingsFile;
    StartProgram();
    ASSERT_FALSE(App().GetRecentFileList()->empty());
    EXPECT_EQ(App().GetRecentFileList()->front(), layout);
    EXPECT_NE(App().Settings().GetMainWindowRect().left, NeverStored);
}

// A home folder the user cannot write (mounted read-only): the settings and
// recent files cannot be kept, and the user is told so once, with the file
// and the system's reason, however often they change afterwards.
TEST_F(SettingsSurviveCrashTest, SettingsThatCannotBeWrittenAreSaidOnceWithTheFileAndTheReason)
{
    const QString home = QDir(QString::fromStdString(ScratchFolder())).filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home));
    m_settingsFile = home + QStringLiteral("/.config/Velmo/ZAV ZEZEVIDI2.1.ini");
    {
        QSettings store(m_settingsFile, QSettings::IniFormat);
        store.setValue(QStringLiteral("App Info/ShowNewWizardOnStartUp"), 0);
        store.setValue(QStringLiteral("App Info/ShowOpeningOnStartUp"), 0);
    }
    const ReadOnlyFolder readOnly(home.toStdString());
    if (!readOnly.Made())
        GTEST_SKIP() << "this system lets the test make no read-only folder";
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.1, 0.5, 0.9, 0.5);
    // Each save adds a recent file: a change of the settings each time.
    ASSERT_FALSE(SaveLayout(*this, SaveTarget::EditorDocument, "first").empty()) << AllMessages(*this);
    QTest::qWait(50);
    DrawLine(*this, 0.1, 0.3, 0.9, 0.3);
    ASSERT_FALSE(SaveLayout(*this, SaveTarget::EditorDocument, "second").empty()) << AllMessages(*this);
    QTest::qWait(50);
    const QString text = LocalizedMessageText(kSettingsNotSavedText);
    FinishProgram();
    const auto told =
        std::count_if(Messages().begin(), Messages().end(),
                      [&](const RecordedMessage& message) { return message.text.startsWith(text); });
    EXPECT_EQ(told, 1) << AllMessages(*this);
    const std::optional<std::string> below = Below(*this, kSettingsNotSavedText);
    ASSERT_TRUE(below) << AllMessages(*this);
    EXPECT_EQ(below->substr(0, below->find('\n')), m_settingsFile.toStdString());
    EXPECT_NE(below->find(SystemErrorText(readOnly.Error())), std::string::npos) << *below;
}

} // namespace
