// The settings file is read and written as a save writes: the user's own
// link at its name is read through but replaced at the next write, never
// written through; a folder others may change is neither read nor written;
// and a settings folder on a card (a volume keeping no permissions) keeps
// neither the settings nor the key, which the start says once.
#include "App/SettingsFile.h"
#include "App/AppSettings.h"
#include "App/ZAVEditorApp.h"
#include "App/support/AppTestSupport.h"
#include "App/support/ImageVolume.h"
#include "Core/support/ScopedEnv.h"
#include "Core/support/ScopedTmpDir.h"
#include "Platform/SaveSecret.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

const DefaultFolders Folders{"/home/user/Documents/", "/opt/zav/"};

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void StoreUnit(const std::string& path, int unit)
{
    QSettings store(QString::fromStdString(path), QSettings::IniFormat);
    store.setValue(QStringLiteral("App Info/Unit"), unit);
}

class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        m_tmpDir.emplace(tmp.path().toStdString());
    }
    std::string Path(const std::string& name) const
    {
        return tmp.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir tmp;

private:
    std::optional<ScopedTmpDir> m_tmpDir;
};

TEST_F(SettingsFileTest, TheUsersOwnLinkIsReadThroughAndReplacedAtTheNextWriteNeverWrittenThrough)
{
    fs::create_directories(Path("settings"));
    fs::create_directories(Path("dotfiles"));
    StoreUnit(Path("dotfiles/settings.ini"), 0);
    const std::string before = ReadBytes(Path("dotfiles/settings.ini"));
    fs::create_symlink(Path("dotfiles/settings.ini"), Path("settings/settings.ini"));

    const SettingsFile file(Path("settings/settings.ini"));
    ASSERT_FALSE(file.FolderShared());
    AppSettings settings;
    file.Load(settings, Folders);
    EXPECT_EQ(settings.GetUnit(), 0) << "read through the user's own link";
    settings.SetUnit(2);
    EXPECT_EQ(file.Write(settings), std::nullopt);

    EXPECT_FALSE(fs::is_symlink(Path("settings/settings.ini")));
    EXPECT_EQ(ReadBytes(Path("dotfiles/settings.ini")), before) << "the link's target is not written";
    AppSettings read;
    file.Load(read, Folders);
    EXPECT_EQ(read.GetUnit(), 2);
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("settings")), fs::directory_iterator()), 1)
        << "no lock or temporary file stays beside the settings";
}

TEST_F(SettingsFileTest, AFolderOthersMayChangeIsNeitherReadNorWritten)
{
    for (const mode_t mode : {01777, 0775}) {
        SCOPED_TRACE(mode);
        const std::string folder = Path("shared" + std::to_string(mode));
        fs::create_directories(folder);
        StoreUnit(folder + "/settings.ini", 0);
        ::chmod(folder.c_str(), mode);
        const std::string before = ReadBytes(folder + "/settings.ini");

        const SettingsFile file(folder + "/settings.ini");
        EXPECT_TRUE(file.FolderShared());
        EXPECT_EQ(file.FolderRefusal().path, folder);
        AppSettings settings;
        settings.SetInstallSettings(InstallSettings{});
        file.Load(settings, Folders);
        EXPECT_EQ(settings.GetUnit(), 1) << "the default, not what the file holds";
        settings.SetUnit(2);
        EXPECT_EQ(file.Write(settings), std::nullopt) << "nothing to say: the start said it";
        EXPECT_EQ(ReadBytes(folder + "/settings.ini"), before);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
    }
}

// The user's settings folder on a card: the start says once that the
// settings are for this run and that the key cannot be kept, and nothing is
// made or written on the card, at the start or at the end.
TEST_F(SettingsFileTest, ASettingsFolderOnACardKeepsNothingAndTheStartSaysSoOnce)
{
    const ImageVolume volume(ImageVolumeKinds().front(), tmp.path().toStdString());
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no card image could be mounted here: " << volume.Refusal();
    const std::string config = volume.MountPoint() + "/config";
    fs::create_directories(config);
    const ScopedEnv configHome("XDG_CONFIG_HOME", config);

    AppFolders folders;
    AppEnvironment environment = folders.Environment();
    environment.settingsFile = QString::fromStdString(config + "/Velmo/ZAV ZEZEVIDI2.1.ini");
    FakeAppUi ui;
    FakeServices services;
    MessageRecorder recorder;
    QString sharedText, keyText;
    {
        CZAVEditorApp app(environment, ui, services);
        ASSERT_TRUE(app.InitInstance(std::nullopt));
        sharedText = LocalizedMessageText(kSettingsFolderSharedText);
        keyText = LocalizedMessageText(kSaveKeyNotKeptText);
        app.Settings().SetUnit(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Settings().GetUnit(), 0) << "kept for this run";
        app.ExitInstance();
    }
    ASSERT_EQ(recorder.messages.size(), 1u);
    const QString& text = recorder.messages.front().text;
    EXPECT_TRUE(text.startsWith(sharedText)) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromStdString(config + "/Velmo"))) << text.toStdString();
    EXPECT_TRUE(text.contains(keyText)) << text.toStdString();
    EXPECT_EQ(std::distance(fs::directory_iterator(config), fs::directory_iterator()), 0)
        << "nothing made or written on the card";
    EXPECT_EQ(KeepSaveSecret(config + "/Velmo/zaveditor-marks.key").secret, "");
}

} // namespace
