// What the program remembers is written when it changes: the editor itself,
// started with a file and killed without its shutdown (a crash, a power
// cut), leaves its recent files and window places for the next start.
#include "App/AppSettings.h"
#include "App/ZAVEditorApp.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTest>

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

} // namespace
