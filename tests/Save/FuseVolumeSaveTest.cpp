// A layout of every kind saved by an ordinary user on volumes whose FUSE
// driver says what owners and modes are: FAT through fusefat (no mode
// change at all), exFAT mounted for everyone with another user's uid (a mode
// change refused), a mirror showing every entry as the user's, and
// passthrough mirrors whose attributes lag. Saved new, then changed and saved
// twice: each save lands, says nothing and leaves nothing of itself.
// Skipped, with the reason, where the machine cannot mount them.
#include "App/support/FuseVolume.h"
#include "App/support/VolumeSaves.h"
#include "Save/support/AnotherUid.h"

#include "App/support/InterruptedSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The user every entry of exFAT shows, and the ordinary user who saves.
constexpr uid_t kVolumeOwner = 65532;
constexpr uid_t kSaver = 65533;
// "MOUNT-POINT\tKIND" for the program started as the saver.
constexpr const char* kSaveAtVariable = "ZAV_FUSE_VOLUME_SAVE_AT";

using VolumeAndKind = std::tuple<int, int>;

class FuseVolumeSaveTest : public ::testing::TestWithParam<VolumeAndKind>
{
};

TEST_P(FuseVolumeSaveTest, AnOrdinaryUsersLayoutSavedNewThenChangedTwiceLandsEachTimeWithNothingLeft)
{
    if (std::getenv(kSaveAtVariable))
        GTEST_SKIP() << "run by the superuser's test";
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may mount these volumes and run the save as another user";
    const FuseVolumeKind& volumeKind = FuseVolumeKinds()[std::get<0>(GetParam())];
    const int kind = std::get<1>(GetParam());
    const ReachableFolder reachable("fuse-volume");
    ASSERT_FALSE(reachable.path.empty());
    const std::string home = reachable.path + "/home";
    fs::create_directories(home + "/tmp");
    ASSERT_EQ(::chown(home.c_str(), kSaver, kSaver), 0);
    ASSERT_EQ(::chown((home + "/tmp").c_str(), kSaver, kSaver), 0);
    const std::string work = reachable.path + "/volume";
    fs::create_directories(work);
    // Every entry of the mirror shows as the saver's, as a share mapping
    // owners does; exFAT shows another user's.
    const uid_t owner = volumeKind.driver == FuseVolumeKind::ExfatForEveryone ? kVolumeOwner : kSaver;
    const FuseVolume volume(volumeKind, work, owner);
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no " << volumeKind.name << " volume could be mounted here: " << volume.Refusal();
    if (const std::string fault = volume.FolderRenameFault(); !fault.empty()) {
        GTEST_SKIP() << volumeKind.name << " here cannot hold a save's folders: " << fault
                     << " (FuseVolumeSaveTest.AVolumeThatEmptiesARenamedFolder… checks that the save stops)";
    }
    if (!volume.Share().empty()) {
        ASSERT_EQ(::chown(volume.Share().c_str(), kSaver, kSaver), 0);
    }
    const pid_t saver = StartThisProgramAs(
        kSaver, home, "FuseVolumeSaveTest.SavesAsTheProgramStartedForIt",
        {"XDG_CONFIG_HOME=" + home + "/config",
         std::string(kSaveAtVariable) + "=" + volume.MountPoint() + "\t" + std::to_string(kind)},
        {});
    ASSERT_GE(saver, 0);
    int status = -1;
    // A save that hangs on a dead volume fails here, not the whole entry.
    pid_t ended = 0;
    for (int waited = 0; waited < 1500 && (ended = ::waitpid(saver, &status, WNOHANG)) == 0; ++waited)
        ::usleep(100000);
    if (ended == 0) {
        ::kill(saver, SIGKILL);
        ::waitpid(saver, &status, 0);
        FAIL() << "the saving program did not end within 150 s";
    }
    ASSERT_EQ(ended, saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the saving program ended with " << status;
}

INSTANTIATE_TEST_SUITE_P(
    Volumes, FuseVolumeSaveTest,
    ::testing::Combine(::testing::Range(0, static_cast<int>(FuseVolumeKinds().size())),
                       ::testing::Range(0, static_cast<int>(std::size(kDocumentSaveKinds)))),
    [](const auto& info) {
        return std::string(FuseVolumeKinds()[std::get<0>(info.param)].name) + "_" +
               kDocumentSaveKinds[std::get<1>(info.param)].name;
    });

// A driver that empties a folder it renames (this machine's fusefat) would
// take the pictures of any layout whose folder a save moves: the save finds
// it out on its own first folder, stops with the system's reason and leaves
// the layout on the volume as it was, and nothing of itself.
TEST(FuseVolumeSaveTest, AVolumeThatEmptiesARenamedFolderStopsTheSaveWithTheReasonAndTheLayoutStays)
{
    if (std::getenv(kSaveAtVariable))
        GTEST_SKIP() << "run by the superuser's test";
    RealKindsFixture f;
    const FuseVolume volume(FuseVolumeKinds()[0], f.Work(), ::geteuid());
    if (!volume.Refusal().empty())
        GTEST_SKIP() << "no fusefat volume could be mounted here: " << volume.Refusal();
    if (volume.FolderRenameFault().empty())
        GTEST_SKIP() << "this machine's fusefat keeps a renamed folder's entries";
    // The layout the volume holds, copied there as a file manager would.
    f.MakePhotoPage();
    const std::string made = f.Work() + "/made/page.zvd";
    ASSERT_TRUE(f.Doc().OnSaveDocument(made)) << MessagesText(f.base.recorder.messages);
    const fs::path folder = volume.MountPoint() + "/lay";
    // Bytes alone: the driver has no mode change for a copy to make.
    for (const auto& entry : fs::recursive_directory_iterator(f.Work() + "/made")) {
        const fs::path to = folder / fs::relative(entry.path(), f.Work() + "/made");
        if (entry.is_directory()) {
            fs::create_directories(to);
        } else {
            fs::create_directories(to.parent_path());
            std::ofstream(to, std::ios::binary) << ReadFileBytes(entry.path().string());
        }
    }
    const SavedContent before = ReadTree(folder);
    ASSERT_FALSE(before.empty());
    RealKindsFixture user;
    const std::string layout = (folder / "page.zvd").string();
    ASSERT_TRUE(user.Doc().OnOpenDocument(layout)) << MessagesText(user.base.recorder.messages);
    ChangeThePhoto(user, 0x0000ff);
    user.base.recorder.messages.clear();
    EXPECT_FALSE(user.Doc().OnSaveDocument(layout));
    ASSERT_EQ(user.base.recorder.messages.size(), 1u);
    EXPECT_TRUE(user.base.recorder.messages[0].text.contains(QString::fromUtf8(std::strerror(ENOTSUP))))
        << user.base.recorder.messages[0].text.toStdString();
    EXPECT_EQ(ReadTree(folder), before);
    EXPECT_EQ(LeftoversUpTo(folder.string(), volume.MountPoint()), std::vector<std::string>{});
}

// The saves themselves, in this program started afresh as the saver.
TEST(FuseVolumeSaveTest, SavesAsTheProgramStartedForIt)
{
    const char* at = std::getenv(kSaveAtVariable);
    if (!at)
        GTEST_SKIP() << "run only in the program a volume test starts as the saver";
    const std::string setting = at;
    const std::size_t tab = setting.find('\t');
    ASSERT_NE(tab, std::string::npos);
    const int kind = std::stoi(setting.substr(tab + 1));
    ASSERT_TRUE(kind >= 0 && kind < static_cast<int>(std::size(kDocumentSaveKinds)));
    RealKindsFixture f;
    SaveNewThenChangedTwice(f, kDocumentSaveKinds[kind], setting.substr(0, tab));
}

} // namespace
