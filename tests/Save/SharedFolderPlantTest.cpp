// Another member of a folder's group (or another user of a folder everyone
// shares) plants what a cut-off save of the user's layout would have left: a
// sealed journal naming the user's script and companion by the identities
// anyone may look at, with marked staging and set-aside folders of their own
// at the save's hidden names, and empty files at the names of the lock and
// the journal. The user's next open and next save leave the user's entries
// their names, identities and content, leave every plant alone, and save.
#include "App/support/FileKindsFakes.h"
#include "App/support/InterruptedSave.h"
#include "Save/support/AnotherUid.h"

#include "Core/Path.h"
#include "Platform/SaveNames.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SaveJournalFormat.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The group sharing the folder, and its other member.
constexpr gid_t kGroup = 4242;
constexpr uid_t kMember = 4243;

// An entry the member makes: a folder, or a file holding `bytes`.
struct Plant
{
    std::string path;
    bool folder = false;
    std::string bytes;
};

// Makes the entries as the member, in a child that became the member (the
// group's too) and uses system calls alone; false when it could not.
bool PlantAsMember(const std::vector<Plant>& plants)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        const gid_t groups[] = {kGroup};
        if (::setgroups(1, groups) != 0 || ::setgid(kGroup) != 0 || ::setuid(kMember) != 0)
            ::_exit(1);
        ::umask(0);
        for (const Plant& plant : plants) {
            if (plant.folder) {
                if (::mkdir(plant.path.c_str(), 0777) != 0)
                    ::_exit(2);
                continue;
            }
            const int fd = ::open(plant.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0 || ::write(fd, plant.bytes.data(), plant.bytes.size()) !=
                              static_cast<ssize_t>(plant.bytes.size()))
                ::_exit(3);
            ::close(fd);
        }
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Every entry below the folder by relative path: its inode, owner and bytes
// ("/" for a folder).
std::map<std::string, std::string> Entries(const std::string& folder)
{
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat st;
        if (::lstat(entry.path().c_str(), &st) != 0)
            continue;
        found[fs::relative(entry.path(), folder).string()] =
            std::to_string(st.st_ino) + " " + std::to_string(st.st_uid) + " " +
            (S_ISDIR(st.st_mode) ? std::string("/") : ReadFileBytes(entry.path().string()));
    }
    return found;
}

std::map<std::string, std::string> Only(const std::map<std::string, std::string>& entries, bool hidden)
{
    std::map<std::string, std::string> picked;
    for (const auto& [path, what] : entries)
        if (path.starts_with(".") == hidden)
            picked.emplace(path, what);
    return picked;
}

// A folder of root and the group with the mode in a folder other users
// reach; empty where it could not be made.
std::string SharedFolderIn(const ReachableFolder& reachable, unsigned mode)
{
    const std::string folder = reachable.path + "/shared";
    std::error_code error;
    if (reachable.path.empty() || !fs::create_directories(folder, error) ||
        ::chown(folder.c_str(), 0, kGroup) != 0 || ::chmod(folder.c_str(), mode) != 0)
        return {};
    return folder;
}

struct SharedFolderCase
{
    const char* name;
    unsigned mode;
};

class SharedFolderPlantTest : public ::testing::TestWithParam<SharedFolderCase>
{
};

TEST_P(SharedFolderPlantTest, AnotherMembersSealedJournalMarksAndFoldersNeverTouchTheUsersLayout)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may act as another member of a group";
    RealKindsFixture f;
    const ReachableFolder reachable("group-plant");
    const std::string folder = SharedFolderIn(reachable, GetParam().mode);
    ASSERT_FALSE(folder.empty());
    // The user's layout, saved before anyone planted anything.
    const std::string path = folder + "/card.usd";
    f.MakePhotoPage();
    ASSERT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);

    // The member's folders and files at the save's names, marked as a save
    // marks its own.
    const std::string staged = folder + "/.card.save-Ab12Cd";
    const std::string asideFolder = folder + "/.card.old-Xy34Zw";
    const std::string asideScript = folder + "/.card.usd.old-Qr56St";
    const std::string stagedToken = NewMarkToken(staged);
    const std::string asideToken = NewMarkToken(asideFolder);
    const std::string scriptToken = NewMarkToken(asideScript);
    ASSERT_TRUE(PlantAsMember({
        {staged, true, {}},
        {staged + "/photo.jpg", false, "the member's picture"},
        {SaveMarkPath(staged, stagedToken), false, {}},
        {staged + ".usd", false, "the member's script"},
        {asideFolder, true, {}},
        {SaveMarkPath(asideFolder, asideToken), false, {}},
        {asideScript, true, {}},
        {SaveMarkPath(asideScript, scriptToken), false, {}},
    })) << "the member could not plant";
    SaveJournal journal;
    journal.swaps = {
        SaveSwapEntry{staged,
                      folder + "/card",
                      asideFolder + "/card",
                      IdentityOf(staged),
                      IdentityOf(folder + "/card"),
                      asideToken,
                      {},
                      {}},
        SaveSwapEntry{staged + ".usd",
                      path,
                      asideScript + "/card.usd",
                      IdentityOf(staged + ".usd"),
                      IdentityOf(path),
                      scriptToken,
                      {},
                      {}},
    };
    journal.staging = {{staged, IdentityOf(staged)}};
    const std::string text = FormatSaveJournal(journal, folder);
    ASSERT_TRUE(ParseSaveJournal(text, folder).has_value()) << "the plant is no whole journal";
    ASSERT_TRUE(PlantAsMember(
        {{SaveJournalPath(path), false, text}, {folder + "/" + SaveLockName(path), false, {}}}));
    const auto before = Entries(folder);
    const auto users = Only(before, false);
    const auto plants = Only(before, true);
    ASSERT_FALSE(users.empty());

    // Before an open: the open recovers nothing of the member's.
    RealKindsFixture reader;
    EXPECT_TRUE(reader.Doc().OnOpenDocument(path)) << MessagesText(reader.base.recorder.messages);
    EXPECT_TRUE(reader.base.recorder.messages.empty()) << MessagesText(reader.base.recorder.messages);
    EXPECT_EQ(Entries(folder), before);

    // Before a save: the changed page saved, the plants left as they were.
    ChangeThePhoto(f);
    f.base.recorder.messages.clear();
    EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
    EXPECT_TRUE(f.base.recorder.messages.empty()) << MessagesText(f.base.recorder.messages);
    const auto after = Entries(folder);
    EXPECT_EQ(Only(after, true), plants);
    EXPECT_NE(Only(after, false), users) << "the save did not replace the layout";
    for (const auto& [name, what] : Only(after, false))
        EXPECT_EQ(what.substr(what.find(' ') + 1, 2), "0 ") << name << " is not the user's";

    // Reopened, the layout is the one saved.
    RealKindsFixture again;
    EXPECT_TRUE(again.Doc().OnOpenDocument(path)) << MessagesText(again.base.recorder.messages);
    EXPECT_EQ(Entries(folder), after);
}

TEST(SharedFolderPlantTest,
     AnotherUsersEmptyFilesAtTheLocksAndTheJournalsNamesInAFolderEveryoneSharesStopNoSave)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may act as another user";
    RealKindsFixture f;
    const ReachableFolder reachable("shared-plant");
    const std::string folder = SharedFolderIn(reachable, 01777);
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/card.usd";
    const std::vector<std::string> planted = {SaveJournalPath(path), folder + "/" + SaveLockName(path)};
    ASSERT_TRUE(PlantAsMember({{planted[0], false, {}}, {planted[1], false, {}}}));
    const auto plants = Entries(folder);
    f.MakePhotoPage();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "a new layout" : "the layout changed");
        if (round > 0)
            ChangeThePhoto(f);
        f.base.recorder.messages.clear();
        EXPECT_TRUE(f.Doc().OnSaveDocument(path)) << MessagesText(f.base.recorder.messages);
        EXPECT_TRUE(f.base.recorder.messages.empty()) << MessagesText(f.base.recorder.messages);
        EXPECT_EQ(Only(Entries(folder), true), plants);
        RealKindsFixture reader;
        EXPECT_TRUE(reader.Doc().OnOpenDocument(path)) << MessagesText(reader.base.recorder.messages);
        EXPECT_TRUE(reader.base.recorder.messages.empty()) << MessagesText(reader.base.recorder.messages);
    }
}

INSTANTIATE_TEST_SUITE_P(Folders, SharedFolderPlantTest,
                         ::testing::Values(SharedFolderCase{"Group1770", 01770},
                                           SharedFolderCase{"Group3770", 03770},
                                           SharedFolderCase{"Group0770", 0770},
                                           SharedFolderCase{"Everyone1777", 01777}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
