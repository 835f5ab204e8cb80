// The settings folder is used only where nobody but the user may change it:
// made where missing so that it can be used whatever the umask, refused
// where others may write, where it is another user's and where it is reached
// through another user's link; a file at its name leaves it unavailable.
#include "Platform/SettingsFolder.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SettingsFolderTest, AMissingFolderIsMadeSoThatItCanBeUsedWhateverTheUmask)
{
    const ScratchFolder scratch;
    const mode_t umask = ::umask(002);
    const SettingsFolder folder = OpenSettingsFolder(scratch / "config/Velmo");
    ::umask(umask);
    ASSERT_EQ(folder.state, SettingsFolder::State::Usable)
        << folder.refused.path << " " << folder.refused.error;
    EXPECT_TRUE(folder.handle.IsOpen());
    EXPECT_EQ(ModeOf(scratch / "config/Velmo"), 0755u);
    EXPECT_EQ(ModeOf(scratch / "config"), 0775u) << "the levels above get the umask's mode";
    // Found again as it is.
    EXPECT_EQ(OpenSettingsFolder(scratch / "config/Velmo").state, SettingsFolder::State::Usable);
}

TEST(SettingsFolderTest, AFolderOthersMayChangeOrReachedThroughAnothersLinkIsNotUsed)
{
    const ScratchFolder scratch;
    struct Case
    {
        const char* what;
        // Makes the folder at the path (below a folder of the user's).
        std::function<void(const std::string& path)> make;
        SettingsFolder::State state;
        bool asRootOnly;
    };
    const auto folderWithMode = [](mode_t mode) {
        return [mode](const std::string& path) {
            fs::create_directories(path);
            ::chmod(path.c_str(), mode);
        };
    };
    const std::vector<Case> cases = {
        {"the user's, private", folderWithMode(0700), SettingsFolder::State::Usable, false},
        {"the user's, readable by all", folderWithMode(0755), SettingsFolder::State::Usable, false},
        {"writable by all and sticky", folderWithMode(01777), SettingsFolder::State::Shared, false},
        {"writable by its group", folderWithMode(0775), SettingsFolder::State::Shared, false},
        {"writable by all", folderWithMode(0757), SettingsFolder::State::Shared, false},
        {"the user's own link to a private folder",
         [&](const std::string& path) {
             fs::create_directories(path + "-real");
             ::chmod((path + "-real").c_str(), 0700);
             fs::create_directory_symlink(path + "-real", path);
         },
         SettingsFolder::State::Usable, false},
        {"a file", [](const std::string& path) { std::ofstream(path) << "x"; },
         SettingsFolder::State::Unavailable, false},
        {"another user's",
         [&](const std::string& path) {
             folderWithMode(0755)(path);
             ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
         },
         SettingsFolder::State::Shared, true},
        // In a folder all share, another user's link to a private folder of the user's.
        {"another user's link in a shared folder",
         [&](const std::string& path) {
             const std::string shared = fs::path(path).parent_path().string();
             ::chmod(shared.c_str(), 01777);
             fs::create_directories(path + "-real");
             ::chmod((path + "-real").c_str(), 0700);
             fs::create_directory_symlink(path + "-real", path);
             ASSERT_EQ(::lchown(path.c_str(), kNobody, kNobody), 0);
         },
         SettingsFolder::State::Shared, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].asRootOnly && ::geteuid() != 0)
            continue;
        const std::string parent = scratch / ("case" + std::to_string(i));
        fs::create_directories(parent);
        const std::string path = parent + "/Velmo";
        cases[i].make(path);
        const SettingsFolder folder = OpenSettingsFolder(path);
        EXPECT_EQ(folder.state, cases[i].state);
        EXPECT_EQ(folder.handle.IsOpen(), cases[i].state == SettingsFolder::State::Usable);
        if (cases[i].state != SettingsFolder::State::Usable) {
            EXPECT_FALSE(folder.refused.path.empty());
        }
        // Nothing was made in the place of what stood there.
        EXPECT_FALSE(fs::exists(path + "/Velmo"));
    }
}

} // namespace
