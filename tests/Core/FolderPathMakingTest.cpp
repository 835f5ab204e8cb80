// Missing folders on the way to a target are made a level at a time, each
// relative to the folder made above it, so that another user who renames
// entries in a folder every user may write cannot steer the levels below
// into a folder of theirs.
#include "Core/Files.h"

#include "Core/support/ScratchFolder.h"
#include "Platform/SystemRefusal.h"
#include "Save/support/SteppingFileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Another program (another user's, in most tests) moves once at the making
// of the folder "newdir" on the way to a target: right before it, or right after.
void MoveOnceAtNewdir(SteppingFileSystem& files, bool before, std::function<void()> move)
{
    files.StepWrites();
    auto once = std::make_shared<bool>(false);
    SteppingFileSystem::When when = [once](const TakenStep& step) {
        return !*once && step.kind == SaveStep::MakeParent && step.path.ends_with("/newdir");
    };
    SteppingFileSystem::Action action = [once, move](const TakenStep&) {
        *once = true;
        move();
    };
    if (before)
        files.Before(std::move(when), std::move(action));
    else
        files.After(std::move(when), std::move(action));
}

constexpr uid_t kOtherUser = 65534;
constexpr uid_t kOtherFolderOwner = 65533;

std::vector<std::string> Tree(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.push_back(fs::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

class FolderPathMakingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to give entries to other users";
        ASSERT_FALSE(scratch.Path().empty());
        // A folder every user may write, not sticky, as shared folders often are.
        fs::create_directory(shared);
        ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
        // The other user's own folder, open to everyone.
        fs::create_directory(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(theirs.c_str(), 0777), 0);
        scratch.Write("Photos/a.jpg", "a");
        TakeSystemRefusal();
    }

    // A link of the other user's at `at`, to `to`.
    static void OtherUsersLink(const std::string& to, const std::string& at)
    {
        fs::create_symlink(to, at);
        ASSERT_EQ(::lchown(at.c_str(), kOtherUser, kOtherUser), 0);
    }

    ScratchFolder scratch;
    const std::string shared = scratch / "shared";
    const std::string theirs = scratch / "theirs";
    const std::string photos = scratch / "Photos";
};

TEST_F(FolderPathMakingTest, AnythingButTheFolderMadeAtItsNameStopsTheLevelsBelowIt)
{
    const std::string newdir = shared + "/newdir";
    const std::string setAside = shared + "/set-aside";
    const auto otherUsersFolderAtNewdir = [&] {
        fs::create_directory(newdir);
        ASSERT_EQ(::chown(newdir.c_str(), kOtherUser, kOtherUser), 0);
        ASSERT_EQ(::chmod(newdir.c_str(), 0777), 0);
    };
    struct Case
    {
        const char* what;
        // Right before the folder is made, else right after.
        bool before;
        std::function<void()> move;
        // What stands at newdir afterwards, listed; nothing for a link.
        std::vector<std::string> atNewdir;
    };
    const Case cases[] = {
        {"swapped for the other user's link to their folder",
         false,
         [&] {
             fs::rename(newdir, setAside);
             OtherUsersLink(theirs, newdir);
         },
         {}},
        {"swapped for a folder of the other user's",
         false,
         [&] {
             fs::rename(newdir, setAside);
             otherUsersFolderAtNewdir();
         },
         {}},
        {"exchanged with the user's Photos",
         false,
         [&] {
             ASSERT_EQ(::renameat2(AT_FDCWD, newdir.c_str(), AT_FDCWD, photos.c_str(), RENAME_EXCHANGE), 0);
         },
         {"a.jpg"}},
        {"a folder of the other user's made there first", true, otherUsersFolderAtNewdir, {}},
        {"the other user's link made there first", true, [&] { OtherUsersLink(theirs, newdir); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            SteppingFileSystem mover;
            bool moved = false;
            MoveOnceAtNewdir(mover, c.before, [&] {
                moved = true;
                c.move();
            });
            EXPECT_FALSE(CreateFolderPath(newdir + "/sub/deeper"));
            EXPECT_TRUE(moved);
        }
        const SystemRefusal refusal = TakeSystemRefusal();
        EXPECT_EQ(refusal.path, newdir);
        EXPECT_NE(refusal.error, 0);
        // Nothing made in the other user's folder, nor in whatever stands at the name.
        EXPECT_TRUE(Tree(theirs).empty());
        if (!fs::is_symlink(newdir)) {
            EXPECT_EQ(Tree(newdir), c.atNewdir);
        }
        if (fs::exists(setAside)) {
            EXPECT_TRUE(Tree(setAside).empty());
        }
        if (!c.atNewdir.empty()) {
            ASSERT_EQ(::renameat2(AT_FDCWD, newdir.c_str(), AT_FDCWD, photos.c_str(), RENAME_EXCHANGE), 0);
        }
        EXPECT_EQ(Tree(photos), std::vector<std::string>{"a.jpg"});
        fs::remove_all(newdir);
        fs::remove_all(setAside);
    }
}

TEST_F(FolderPathMakingTest, AFolderOfTheUsersMadeThereFirstIsTakenForTheLevelsBelow)
{
    // Another program of the user's making the same folder at the same moment.
    const std::string newdir = shared + "/newdir";
    SteppingFileSystem mover;
    bool moved = false;
    MoveOnceAtNewdir(mover, true, [&] {
        moved = true;
        fs::create_directory(newdir);
    });
    EXPECT_TRUE(CreateFolderPath(newdir + "/sub/deeper"));
    EXPECT_TRUE(moved);
    EXPECT_EQ(Tree(newdir), (std::vector<std::string>{"sub", "sub/deeper"}));
}

void ExpectNothingMadeThroughTheLink(const std::string& folder, const std::string& theirs)
{
    EXPECT_FALSE(CreateFolderPath(folder + "/newdir/sub"));
    EXPECT_EQ(TakeSystemRefusal().path, folder + "/newdir");
    EXPECT_TRUE(Tree(theirs).empty());
}

TEST_F(FolderPathMakingTest, AnotherUsersLinkFoundInAStickyFolderIsNotFollowed)
{
    // Owned by another ordinary user, who is trusted there no more than any other.
    const std::string sticky = scratch / "sticky";
    fs::create_directory(sticky);
    ASSERT_EQ(::chown(sticky.c_str(), kOtherFolderOwner, kOtherFolderOwner), 0);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    OtherUsersLink(theirs, sticky + "/newdir");
    ExpectNothingMadeThroughTheLink(sticky, theirs);
}

TEST_F(FolderPathMakingTest, AnotherUsersLinkFoundInAFolderEveryoneMayWriteIsNotFollowed)
{
    OtherUsersLink(theirs, shared + "/newdir");
    ExpectNothingMadeThroughTheLink(shared, theirs);
}

TEST_F(FolderPathMakingTest, TheUsersOwnLinksOnTheWayLeadWhereTheyPoint)
{
    // In the shared folder, and one level up.
    const std::string elsewhere = scratch / "elsewhere";
    fs::create_directory(elsewhere);
    fs::create_symlink(elsewhere, shared + "/mine");
    EXPECT_TRUE(CreateFolderPath(shared + "/mine/a/b"));
    EXPECT_TRUE(fs::is_directory(elsewhere + "/a/b"));
    EXPECT_TRUE(fs::is_symlink(shared + "/mine"));
    fs::create_symlink(shared + "/mine", scratch / "up");
    EXPECT_TRUE(CreateFolderPath(scratch / "up/c/d"));
    EXPECT_TRUE(fs::is_directory(elsewhere + "/c/d"));
}

} // namespace
