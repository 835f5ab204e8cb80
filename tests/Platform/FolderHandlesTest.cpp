// Paths resolved under the sticky-folder rule at every step, and trees
// removed and synced through open folders without following a link.
#include "Platform/FolderHandles.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/SameInode.h"
#include "Platform/SystemRefusal.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The tree at the path synced through the handle of its folder.
bool SyncTreeAtPath(const std::string& path)
{
    const auto entry = OpenFolderOfEntry(path);
    return entry && SyncTreeAt(entry->folder.Get(), entry->name);
}

constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherOwner = 65533;

std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A folder of the user's elsewhere that a link may lead to.
struct Victim
{
    explicit Victim(const std::string& root) : folder(root + "/private")
    {
        fs::create_directories(folder + "/inner");
        std::ofstream(folder + "/a.txt") << "a";
        std::ofstream(folder + "/inner/b.txt") << "b";
    }
    bool Whole() const
    {
        return Names(folder) == std::vector<std::string>{"a.txt", "inner"} &&
               Names(folder + "/inner") == std::vector<std::string>{"b.txt"};
    }
    std::string folder;
};

mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(FolderHandlesTest, ATreeIsRemovedWithoutFollowingALinkInsideIt)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const Victim victim(root);
    const mode_t victimMode = ModeOf(victim.folder);
    const std::string tree = root + "/tree";
    for (const ReadOnlyFiles readOnly : {ReadOnlyFiles::Stay, ReadOnlyFiles::Go}) {
        fs::create_directories(tree + "/sub/deeper");
        std::ofstream(tree + "/top.txt") << "t";
        std::ofstream(tree + "/sub/deeper/d.txt") << "d";
        fs::create_directory_symlink(victim.folder, tree + "/sub/to-private");
        fs::create_symlink(victim.folder + "/a.txt", tree + "/to-a");
        EXPECT_TRUE(RemoveTreeAtPath(tree, readOnly));
        EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
        EXPECT_TRUE(victim.Whole());
        EXPECT_EQ(ModeOf(victim.folder), victimMode);
    }
}

TEST(FolderHandlesTest, ALinkAtTheTreesOwnNameIsRemovedAsALink)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const Victim victim(root);
    const std::string link = root + "/tree";
    fs::create_directory_symlink(victim.folder, link);
    EXPECT_TRUE(RemoveTreeAtPath(link, ReadOnlyFiles::Go));
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(victim.Whole());
}

TEST(FolderHandlesTest, AReadOnlyFileStaysWithItsFoldersUnderTheWindowsRuleAndGoesOtherwise)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const std::string tree = root + "/tree";
    const auto make = [&] {
        fs::create_directories(tree + "/keep/inner");
        fs::create_directories(tree + "/plain");
        std::ofstream(tree + "/keep/inner/ro.txt") << "read-only";
        std::ofstream(tree + "/keep/rw.txt") << "writable";
        std::ofstream(tree + "/plain/rw.txt") << "writable";
        fs::permissions(tree + "/keep/inner/ro.txt", static_cast<fs::perms>(0444));
    };
    make();
    EXPECT_FALSE(RemoveTreeAtPath(tree, ReadOnlyFiles::Stay));
    EXPECT_EQ(Names(tree), std::vector<std::string>{"keep"});
    EXPECT_EQ(Names(tree + "/keep"), std::vector<std::string>{"inner"});
    EXPECT_EQ(Names(tree + "/keep/inner"), std::vector<std::string>{"ro.txt"});
    EXPECT_EQ(ModeOf(tree + "/keep/inner/ro.txt"), 0444u);

    make();
    // A folder the user may not write is given the right through its handle.
    fs::permissions(tree + "/keep/inner", static_cast<fs::perms>(0555));
    EXPECT_TRUE(RemoveTreeAtPath(tree, ReadOnlyFiles::Go));
    EXPECT_FALSE(fs::exists(tree));
}

// The system's calls, each change logged by what it is and the name it
// acted on.
class LoggedFolderCalls : public SystemCalls
{
public:
    bool Remove(int folder, const std::string& name, bool isFolder) override
    {
        const bool removed = SystemCalls::Remove(folder, name, isFolder);
        if (removed)
            removed_.push_back(name);
        return removed;
    }
    int ChangeMode(int folder, mode_t mode) override
    {
        ++modesChanged;
        return SystemCalls::ChangeMode(folder, mode);
    }
    // Where the name stands among the removals; their count when it was not removed.
    long At(const std::string& name) const
    {
        return std::find(removed_.begin(), removed_.end(), name) - removed_.begin();
    }
    bool Removed(const std::string& name) const { return At(name) < static_cast<long>(removed_.size()); }
    std::vector<std::string> removed_;
    int modesChanged = 0;
};

std::vector<std::string> TreeBelow(const std::string& tree)
{
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        left.push_back(fs::relative(entry.path(), tree).string());
    std::sort(left.begin(), left.end());
    return left;
}

// One walk empties for every caller: what the options let it do, and every
// change through the calls handed to it.
TEST(FolderHandlesTest, AnEmptyingActsThroughTheCallsItIsHandedAsItsOptionsSay)
{
    const QTemporaryDir work;
    const std::string tree = work.path().toStdString() + "/tree";
    const auto isMark = [](const std::string& name) { return name.starts_with(".mark-"); };
    struct Case
    {
        const char* name;
        ReadOnlyFiles readOnly;
        bool enterFolders;
        bool marks;
        bool sparingSub;
        bool emptied;
        std::vector<std::string> left;
        std::vector<std::string> marksLeft;
        int modesChanged;
    };
    const std::vector<std::string> wholeSub = {"sub", "sub/.mark-b", "sub/a.txt", "sub/inner",
                                               "sub/inner/ro.txt"};
    const Case cases[] = {
        {"the Windows rule",
         ReadOnlyFiles::Stay,
         true,
         false,
         false,
         false,
         {"sub", "sub/inner", "sub/inner/ro.txt"},
         {},
         0},
        {"read-only files too", ReadOnlyFiles::Go, true, false, false, true, {}, {}, 1},
        {"folders only when empty", ReadOnlyFiles::Go, false, false, false, false, wholeSub, {}, 0},
        {"marks last, the emptied folder's own kept",
         ReadOnlyFiles::Go,
         true,
         true,
         false,
         true,
         {".mark-a"},
         {".mark-a"},
         1},
        {"a mark stays while anything else of its folder does",
         ReadOnlyFiles::Stay,
         true,
         true,
         false,
         false,
         {".mark-a", "sub", "sub/.mark-b", "sub/inner", "sub/inner/ro.txt"},
         {".mark-a"},
         0},
        {"only the chosen", ReadOnlyFiles::Go, true, false, true, true, wholeSub, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(tree + "/sub/inner");
        fs::create_directory(tree + "/empty");
        std::ofstream(tree + "/.mark-a");
        std::ofstream(tree + "/top.txt") << "t";
        std::ofstream(tree + "/sub/.mark-b");
        std::ofstream(tree + "/sub/a.txt") << "a";
        std::ofstream(tree + "/sub/inner/ro.txt") << "r";
        fs::permissions(tree + "/sub/inner/ro.txt", static_cast<fs::perms>(0444));
        // A folder of the user's that the user may not write.
        fs::permissions(tree + "/sub/inner", static_cast<fs::perms>(0555));
        const UniqueFd folder = OpenTrustedFolder(tree);
        ASSERT_TRUE(folder.IsOpen());
        LoggedFolderCalls calls;
        std::vector<std::string> marks;
        EmptyingOptions options;
        options.readOnly = c.readOnly;
        options.enterFolders = c.enterFolders;
        if (c.marks)
            options.isMark = isMark;
        if (c.sparingSub)
            options.chosen = [](const std::string& name) { return name != "sub"; };
        options.marksLeft = &marks;
        options.calls = &calls;
        const bool emptied = EmptyFolderAt(folder.Get(), options);
        // Root may write every file: the Windows rule keeps none for it.
        if (::geteuid() != 0 || c.readOnly == ReadOnlyFiles::Go) {
            EXPECT_EQ(emptied, c.emptied);
            EXPECT_EQ(TreeBelow(tree), c.left);
            EXPECT_EQ(marks, c.marksLeft);
            // Every removal went through the calls, and so did the mode a
            // folder was given.
            for (const char* name : {"top.txt", "empty", ".mark-b", "a.txt", "ro.txt", "inner", "sub"}) {
                const bool stays = std::any_of(c.left.begin(), c.left.end(), [&](const std::string& path) {
                    return fs::path(path).filename() == name;
                });
                EXPECT_EQ(calls.Removed(name), !stays) << name;
            }
            EXPECT_EQ(calls.modesChanged, c.modesChanged);
            if (c.marks && calls.Removed(".mark-b")) {
                EXPECT_GT(calls.At(".mark-b"), calls.At("inner"));
            }
        }
        if (fs::exists(tree + "/sub/inner"))
            fs::permissions(tree + "/sub/inner", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(tree);
    }
}

// Deeper than the walk enters, a folder goes only when empty.
TEST(FolderHandlesTest, AnEmptyingEntersNoDeeperThanItsLimit)
{
    const QTemporaryDir work;
    const std::string tree = work.path().toStdString() + "/tree";
    std::string deepest = tree;
    for (int level = 0; level < 200; ++level)
        deepest += "/d";
    fs::create_directories(deepest);
    const UniqueFd folder = OpenTrustedFolder(tree);
    ASSERT_TRUE(folder.IsOpen());
    EXPECT_TRUE(EmptyFolderAt(folder.Get(), {}));
    EXPECT_TRUE(Names(tree).empty());
    fs::create_directories(deepest);
    std::ofstream(deepest + "/file.txt") << "f";
    EXPECT_FALSE(EmptyFolderAt(folder.Get(), {}));
    EXPECT_TRUE(fs::exists(deepest + "/file.txt"));
}

TEST(FolderHandlesTest, PathsResolveLinkByLinkWithRelativeAndAbsoluteTargetsAndAMissingTail)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    fs::create_directories(root + "/real/disk");
    fs::create_directory_symlink("real/disk", root + "/docs");
    fs::create_directory_symlink(root + "/docs", root + "/again");
    fs::create_symlink("../disk/page.usd", root + "/real/disk/self.usd");
    fs::create_symlink("loop-b", root + "/loop-a");
    fs::create_symlink("loop-a", root + "/loop-b");
    const struct
    {
        std::string given;
        std::string resolved;
    } cases[] = {
        {root + "/docs/page.usd", root + "/real/disk/page.usd"},
        {root + "/again/new/sub/page.usd", root + "/real/disk/new/sub/page.usd"},
        {root + "/again/../disk/./", root + "/real/disk/"},
        {root + "/docs/../x", root + "/real/x"}, // ".." of the real folder, as the kernel takes it
        {root + "/docs/self.usd", root + "/real/disk/page.usd"},
        {root + "/loop-a", ""},
        {root + "/loop-a/page.usd", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(FollowSymbolicLinks(c.given), c.resolved);
        EXPECT_EQ(FirstUntrustedSymbolicLink(c.given), "");
    }
}

TEST(FolderHandlesTest, AFolderReachedThroughTheUsersLinkIsSyncedAndALinkInATreeIsNotFollowed)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    fs::create_directories(root + "/disk/layouts");
    fs::create_directory_symlink(root + "/disk", root + "/docs");
    EXPECT_TRUE(SyncPath(root + "/docs"));
    EXPECT_TRUE(SyncPath(root + "/docs/layouts"));
    EXPECT_FALSE(SyncPath(root + "/docs/missing"));
    // A link to a pipe in a synced tree would hold the sync were it opened.
    ASSERT_EQ(::mkfifo((root + "/pipe").c_str(), 0600), 0);
    fs::create_symlink(root + "/pipe", root + "/disk/layouts/to-pipe");
    ASSERT_EQ(::mkfifo((root + "/disk/layouts/pipe").c_str(), 0600), 0);
    EXPECT_TRUE(SyncTreeAtPath(root + "/docs/layouts"));
    EXPECT_TRUE(SyncTreeAtPath(root + "/disk/layouts/to-pipe"));
}

TEST(FolderHandlesTest, ModesChangeOnTheEntryItselfNeverThroughALink)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    std::ofstream(root + "/target.txt") << "t";
    fs::permissions(root + "/target.txt", static_cast<fs::perms>(0600));
    fs::create_symlink(root + "/target.txt", root + "/link.txt");
    EXPECT_FALSE(SetPathMode(root + "/link.txt", 0644));
    EXPECT_EQ(ModeOf(root + "/target.txt"), 0600u);
    EXPECT_TRUE(SetPathMode(root + "/target.txt", 0640));
    EXPECT_EQ(ModeOf(root + "/target.txt"), 0640u);
    // Only a file with no other name gets the owner's write right.
    fs::permissions(root + "/target.txt", static_cast<fs::perms>(0444));
    fs::create_hard_link(root + "/target.txt", root + "/twin.txt");
    EXPECT_FALSE(AddOwnerWriteToSoleName(root + "/twin.txt"));
    EXPECT_EQ(ModeOf(root + "/target.txt"), 0444u);
    fs::remove(root + "/twin.txt");
    EXPECT_FALSE(AddOwnerWriteToSoleName(root + "/link.txt"));
    EXPECT_EQ(ModeOf(root + "/target.txt"), 0444u);
    EXPECT_TRUE(AddOwnerWriteToSoleName(root + "/target.txt"));
    EXPECT_EQ(ModeOf(root + "/target.txt"), 0644u);
}

// The rule at each step of a path: a link in the first, a middle or the last
// place, in a folder of each kind, owned by the user, the folder's owner or
// another user.
TEST(FolderHandlesTest, TheLinkRuleHoldsAtEveryStepOfAPath)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give links and folders other owners";
    enum Owner { User, FolderOwner, Other };
    const struct
    {
        const char* what;
        unsigned folderMode;
        Owner linkOwner;
        bool followed;
    } kinds[] = {
        {"sticky and open to all, the user's link", 01777, User, true},
        {"sticky and open to all, the folder owner's link", 01777, FolderOwner, false},
        {"sticky and open to all, another user's link", 01777, Other, false},
        {"open to all, not sticky, the user's link", 0777, User, true},
        {"open to all, not sticky, another user's link", 0777, Other, false},
        {"sticky, only its owner writes, another user's link", 01755, Other, false},
        {"sticky, its group writes, another user's link", 01775, Other, false},
    };
    // Where the link stands: the shared folder "s" is met at that step.
    const struct
    {
        const char* what;
        std::string linkAt;
        std::string tail;
    } steps[] = {
        {"first", "s/l", "/sub/page.usd"},
        {"middle", "a/s/l", "/page.usd"},
        {"last", "a/b/s/l", ""},
    };
    for (const auto& kind : kinds) {
        for (const auto& step : steps) {
            SCOPED_TRACE(testing::Message() << kind.what << ", link " << step.what);
            const QTemporaryDir work;
            const std::string root = work.path().toStdString();
            const Victim victim(root);
            const std::string link = root + "/" + step.linkAt;
            const std::string shared = fs::path(link).parent_path().string();
            fs::create_directories(shared);
            ASSERT_EQ(::chown(shared.c_str(), kOtherOwner, kOtherOwner), 0);
            fs::permissions(shared, static_cast<fs::perms>(kind.folderMode));
            fs::create_directory_symlink(victim.folder, link);
            const uid_t owner = kind.linkOwner == User          ? 0
                                : kind.linkOwner == FolderOwner ? kOtherOwner
                                                                : kNobody;
            ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);

            const std::string path = link + step.tail;
            const ResolvedPath resolved = ResolveTrustedPath(path);
            EXPECT_EQ(resolved.path, kind.followed ? victim.folder + step.tail : "");
            EXPECT_EQ(resolved.refusedLink, kind.followed ? "" : link);
            EXPECT_EQ(FirstUntrustedSymbolicLink(path), kind.followed ? "" : link);
            // Through a link behind the user's own one as well.
            fs::create_directory_symlink(root + "/" + step.linkAt, root + "/mine");
            EXPECT_EQ(FollowSymbolicLinks(root + "/mine" + step.tail),
                      kind.followed ? victim.folder + step.tail : "");
            // Nothing is made or written through a refused link.
            EXPECT_EQ(MakeFolder(link + "/made"), kind.followed);
            EXPECT_EQ(WriteFileAtomically(link + "/new.txt", "new", 3), kind.followed);
            EXPECT_EQ(fs::exists(victim.folder + "/new.txt"), kind.followed);
            EXPECT_EQ(fs::exists(victim.folder + "/made"), kind.followed);
            // Nor looked into, removed or synced there.
            EXPECT_EQ(ListFolder(link).has_value(), kind.followed);
            EXPECT_EQ(RemoveName(link + "/a.txt"), kind.followed);
            EXPECT_EQ(fs::exists(victim.folder + "/a.txt"), !kind.followed);
            EXPECT_EQ(SyncPath(link + "/inner"), kind.followed);
            EXPECT_EQ(RemoveTreeAtPath(link + "/inner", ReadOnlyFiles::Stay), kind.followed);
            EXPECT_EQ(fs::exists(victim.folder + "/inner/b.txt"), !kind.followed);
            EXPECT_TRUE(fs::is_symlink(link));
        }
    }
}

TEST(FolderHandlesTest, AnotherUsersEntryInAStickySharedFolderIsNotRemoved)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give entries other owners";
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const std::string shared = root + "/shared";
    fs::create_directories(shared + "/theirs/inner");
    std::ofstream(shared + "/theirs.txt") << "theirs";
    std::ofstream(shared + "/mine.txt") << "mine";
    fs::create_directories(shared + "/mine");
    fs::permissions(shared, static_cast<fs::perms>(01777));
    for (const char* name : {"/theirs", "/theirs/inner", "/theirs.txt"})
        ASSERT_EQ(::lchown((shared + name).c_str(), kNobody, kNobody), 0);
    EXPECT_FALSE(RemoveTreeAtPath(shared + "/theirs", ReadOnlyFiles::Go));
    EXPECT_FALSE(RemoveName(shared + "/theirs.txt"));
    const UniqueFd folder = OpenTrustedFolder(shared);
    ASSERT_TRUE(folder.IsOpen());
    EXPECT_TRUE(RemoveEntriesAt(
        folder.Get(), [](const std::string&) { return true; }, ReadOnlyFiles::Go));
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"theirs", "theirs.txt"}));
    EXPECT_TRUE(fs::is_directory(shared + "/theirs/inner"));
    // A sticky folder of that ordinary user's own makes them no more trusted.
    ASSERT_EQ(::chown(shared.c_str(), kNobody, kNobody), 0);
    fs::permissions(shared, static_cast<fs::perms>(01777));
    EXPECT_FALSE(RemoveTreeAtPath(shared + "/theirs", ReadOnlyFiles::Go));
    EXPECT_FALSE(RemoveName(shared + "/theirs.txt"));
    EXPECT_TRUE(fs::is_directory(shared + "/theirs/inner"));
    // Elsewhere the owner decides nothing.
    fs::permissions(shared, static_cast<fs::perms>(0777));
    EXPECT_TRUE(RemoveTreeAtPath(shared + "/theirs", ReadOnlyFiles::Stay));
    EXPECT_TRUE(RemoveName(shared + "/theirs.txt"));
}

// A small memory file system mounted at a folder while it lives; nothing
// when this system does not let the test mount.
class MountedBelow
{
public:
    explicit MountedBelow(const std::string& at) : m_at(at)
    {
        m_mounted = ::mount("tmpfs", at.c_str(), "tmpfs", 0, "size=1m") == 0;
    }
    // A folder of the same file system shown there too, by a bind mount.
    MountedBelow(const std::string& folder, const std::string& at) : m_at(at)
    {
        m_mounted = ::mount(folder.c_str(), at.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~MountedBelow()
    {
        if (m_mounted)
            ::umount2(m_at.c_str(), MNT_DETACH);
    }
    MountedBelow(const MountedBelow&) = delete;
    MountedBelow& operator=(const MountedBelow&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    std::string m_at;
    bool m_mounted = false;
};

// A removal that started on one file system never empties another mounted
// below it: the mount point and all on it stay, everything else goes, and
// the removal says it did not remove everything.
TEST(FolderHandlesTest, ATreeIsRemovedOnTheFileSystemItStartedOnAndAVolumeMountedBelowStays)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const std::string tree = root + "/tree";
    fs::create_directories(tree + "/sub/card");
    const MountedBelow card(tree + "/sub/card");
    if (!card.Mounted())
        GTEST_SKIP() << "this system does not let the test mount a file system";
    fs::create_directories(tree + "/sub/card/DCIM");
    std::ofstream(tree + "/sub/card/DCIM/photo.jpg") << "the user's photo";
    const std::function<bool()> removals[] = {
        [&] { return RemoveTreeAtPath(tree, ReadOnlyFiles::Go); },
        [&] {
            const UniqueFd folder = OpenTrustedFolder(tree);
            return RemoveEntriesAt(
                folder.Get(), [](const std::string&) { return true; }, ReadOnlyFiles::Go);
        },
    };
    for (const auto& remove : removals) {
        std::ofstream(tree + "/top.txt") << "t";
        std::ofstream(tree + "/sub/s.txt") << "s";
        errno = 0;
        EXPECT_FALSE(remove());
        EXPECT_EQ(errno, EBUSY);
        EXPECT_EQ(Names(tree), std::vector<std::string>{"sub"});
        EXPECT_EQ(Names(tree + "/sub"), std::vector<std::string>{"card"});
        EXPECT_EQ(Names(tree + "/sub/card"), std::vector<std::string>{"DCIM"});
        EXPECT_EQ(Names(tree + "/sub/card/DCIM"), std::vector<std::string>{"photo.jpg"});
    }
}

// A bind mount of a folder of the very file system has its device number:
// the mount is told by its own identity, and what it shows stays.
TEST(FolderHandlesTest, ATreeIsRemovedOnTheMountItStartedOnAndABindMountBelowStays)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const std::string photos = root + "/Photos";
    fs::create_directories(photos + "/2026");
    std::ofstream(photos + "/2026/photo.jpg") << "the user's photo";
    const std::string tree = root + "/tree";
    fs::create_directories(tree + "/sub/shown");
    const MountedBelow shown(photos, tree + "/sub/shown");
    if (!shown.Mounted())
        GTEST_SKIP() << "this system does not let the test mount a folder";
    struct stat a;
    struct stat b;
    ASSERT_EQ(::stat(tree.c_str(), &a), 0);
    ASSERT_EQ(::stat((tree + "/sub/shown").c_str(), &b), 0);
    ASSERT_EQ(a.st_dev, b.st_dev);
    std::ofstream(tree + "/sub/s.txt") << "s";
    errno = 0;
    EXPECT_FALSE(RemoveTreeAtPath(tree, ReadOnlyFiles::Go));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_EQ(Names(tree + "/sub"), std::vector<std::string>{"shown"});
    EXPECT_EQ(Names(photos + "/2026"), std::vector<std::string>{"photo.jpg"});
}

// A loop of links is refused with the system's reason noted on the link, for
// the message that ends the save.
TEST(FolderHandlesTest, ALinkLoopIsRefusedWithItsReasonNoted)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    fs::create_symlink("b", root + "/a");
    fs::create_symlink("a", root + "/b");
    fs::create_directory(root + "/folder");
    fs::create_directory_symlink(root + "/folder/loop", root + "/folder/loop");
    for (const std::string& path : {root + "/a", root + "/a/page.zvd", root + "/folder/loop/page.zvd"}) {
        SCOPED_TRACE(path);
        TakeSystemRefusal();
        EXPECT_EQ(ResolveTrustedPath(path).path, std::string());
        const SystemRefusal refusal = TakeSystemRefusal();
        EXPECT_EQ(refusal.error, ELOOP);
        EXPECT_EQ(refusal.path.rfind(root + "/", 0), 0u) << refusal.path;
        // The loop's own name is an entry of its folder like any link.
        EXPECT_EQ(OpenFolderOfEntry(path).has_value(), path == root + "/a");
        EXPECT_FALSE(IsFilePath(path));
        EXPECT_FALSE(IsFolderPath(path));
    }
}

// Where a volume gives every entry inode number 0, the numbers say nothing:
// an entry opened is the one looked at only while its kind, owner and change
// time (which the rename swapping another in moves) are the same.
TEST(FolderHandlesTest, AnEntryOpenedIsTheOneLookedAtByItsNumbersOrWhereTheyAreZeroByItsChangeTime)
{
    struct stat looked
    {
    };
    looked.st_dev = 5;
    looked.st_ino = 0;
    looked.st_mode = S_IFDIR | 0755;
    looked.st_uid = 1000;
    looked.st_ctim = {100, 7};
    const auto with = [&](auto change) {
        struct stat now = looked;
        change(now);
        return now;
    };
    EXPECT_TRUE(IsEntryLookedAt(looked, looked));
    EXPECT_FALSE(IsEntryLookedAt(looked, with([](struct stat& s) { s.st_ctim.tv_nsec = 8; })));
    EXPECT_FALSE(IsEntryLookedAt(looked, with([](struct stat& s) { s.st_uid = 1001; })));
    EXPECT_FALSE(IsEntryLookedAt(looked, with([](struct stat& s) { s.st_dev = 6; })));
    EXPECT_FALSE(IsEntryLookedAt(looked, with([](struct stat& s) { s.st_mode = S_IFREG | 0644; })));
    // A number on one side only matches nothing.
    EXPECT_FALSE(IsEntryLookedAt(looked, with([](struct stat& s) { s.st_ino = 9; })));
    const struct stat numbered = with([](struct stat& s) { s.st_ino = 9; });
    EXPECT_TRUE(IsEntryLookedAt(numbered, with([](struct stat& s) {
                                    s.st_ino = 9;
                                    s.st_ctim.tv_sec = 200;
                                })));
    EXPECT_FALSE(IsEntryLookedAt(numbered, with([](struct stat& s) { s.st_ino = 10; })));
}

// A rename moves and replaces names, never what a link at either name leads to.
TEST(FolderHandlesTest, ARenameMovesTheNameItselfAndReplacesALinkAtTheTargetAsALink)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const Victim victim(root);
    fs::create_directories(root + "/staging");
    std::ofstream(root + "/made.jpg") << "picture";
    fs::create_symlink(victim.folder + "/a.txt", root + "/staging/Image001.jpg");
    EXPECT_TRUE(RenameAtPath(root + "/made.jpg", root + "/staging/Image001.jpg"));
    EXPECT_FALSE(fs::is_symlink(root + "/staging/Image001.jpg"));
    EXPECT_EQ(Names(root + "/staging"), std::vector<std::string>{"Image001.jpg"});
    fs::create_symlink(victim.folder, root + "/link");
    EXPECT_TRUE(RenameAtPath(root + "/link", root + "/staging/moved"));
    EXPECT_TRUE(fs::is_symlink(root + "/staging/moved"));
    EXPECT_TRUE(victim.Whole());
    std::ifstream in(victim.folder + "/a.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "a");
    EXPECT_FALSE(RenameAtPath(root + "/missing", root + "/staging/other"));
}

} // namespace
