// Links in a sticky folder every user may write are followed only when the
// user or the folder's owner owns them, as the kernel's protection for such
// folders rules where a system turns it on; our own resolution of links and
// every write through them keep that rule on any system.
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(SymbolicLinkTrustTest, ALinkIsFollowedOnlyForTheUserOrRootInAnyFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may place links as another user";
    struct Case
    {
        const char* what;
        unsigned folderMode;
        uid_t folderOwner;
        uid_t linkOwner;
        bool followed;
    } cases[] = {
        {"the user's own link in a shared folder", 01777, 0, 0, true},
        {"another user's link in a shared folder", 01777, 0, kNobody, false},
        {"a link of the shared folder's owner, an ordinary user", 01777, kNobody, kNobody, false},
        {"another user's link in a folder that is not sticky", 0777, 0, kNobody, false},
        {"another user's link in a sticky folder only its owner may write", 01755, 0, kNobody, false},
        {"another user's link in their own folder", 0755, kNobody, kNobody, false},
        {"the user's own link in another user's shared folder", 01777, kNobody, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QTemporaryDir work;
        const std::string root = work.path().toStdString();
        const std::string victim = root + "/diary.txt";
        std::ofstream(victim) << "the user's own";
        const std::string folder = root + "/shared";
        fs::create_directory(folder);
        ASSERT_EQ(::chown(folder.c_str(), c.folderOwner, c.folderOwner), 0);
        fs::permissions(folder, static_cast<fs::perms>(c.folderMode));
        const std::string link = folder + "/page.usd";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);

        EXPECT_EQ(IsTrustedSymbolicLink(link), c.followed);
        EXPECT_EQ(FollowSymbolicLinks(link), c.followed ? victim : std::string());
        EXPECT_EQ(FirstUntrustedSymbolicLink(link), c.followed ? std::string() : link);
        // A write through the link lands on its target only where it may be followed.
        EXPECT_EQ(WriteFileAtomically(link, "new", 3), c.followed);
        EXPECT_EQ(Bytes(victim), c.followed ? "new" : "the user's own");
        EXPECT_TRUE(fs::is_symlink(link));
    }
}

// What the program learns of a path through a link is what a write through
// it would meet: the user's own links (to Documents, to a card) lead where
// they point, another user's link in a sticky shared folder leads nowhere.
TEST(SymbolicLinkTrustTest, TheLooksAtAPathFollowALinkOnlyWhereAWriteWould)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may place links as another user";
    for (const uid_t linkOwner : {uid_t{0}, kNobody}) {
        SCOPED_TRACE(linkOwner);
        const bool followed = linkOwner == 0;
        const QTemporaryDir work;
        const std::string root = work.path().toStdString();
        const std::string file = root + "/diary.txt";
        std::ofstream(file) << "12345";
        fs::permissions(file, static_cast<fs::perms>(0444));
        const std::string folder = root + "/Documents";
        fs::create_directory(folder);
        const std::string shared = root + "/shared";
        fs::create_directory(shared);
        fs::permissions(shared, static_cast<fs::perms>(01777));
        for (const std::string& target : {file, folder}) {
            const std::string link = shared + "/" + fs::path(target).filename().string();
            fs::create_symlink(target, link);
            ASSERT_EQ(::lchown(link.c_str(), linkOwner, linkOwner), 0);
        }
        const std::string toFile = shared + "/diary.txt";
        const std::string toFolder = shared + "/Documents";

        EXPECT_EQ(IsFilePath(toFile), followed);
        EXPECT_EQ(HasReadOnlyAttribute(toFile), followed);
        EXPECT_EQ(RegularFileSize(toFile), followed ? std::optional<unsigned long long>(5) : std::nullopt);
        EXPECT_EQ(IsFolderPath(toFolder), followed);
        EXPECT_EQ(IsFolderPath(toFolder + "/"), followed);
        EXPECT_FALSE(IsFolderPath(toFile));
        EXPECT_FALSE(IsFilePath(toFolder));
        // A path on through the planted link is refused as a whole.
        std::ofstream(folder + "/inner.txt") << "in";
        EXPECT_EQ(IsFilePath(toFolder + "/inner.txt"), followed);
        EXPECT_EQ(RegularFileSize(toFolder + "/inner.txt"),
                  followed ? std::optional<unsigned long long>(2) : std::nullopt);
        EXPECT_EQ(HasReadOnlyAttribute(toFolder + "/inner.txt"), false);
    }
}

TEST(SymbolicLinkTrustTest, AnUntrustedLinkFurtherOnStopsTheWholeWay)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may place links as another user";
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    const std::string shared = root + "/shared";
    fs::create_directory(shared);
    fs::permissions(shared, static_cast<fs::perms>(01777));
    std::ofstream(root + "/diary.txt") << "the user's own";
    fs::create_symlink(root + "/diary.txt", shared + "/planted");
    ASSERT_EQ(::lchown((shared + "/planted").c_str(), kNobody, kNobody), 0);
    // The user's own link elsewhere leads through the planted one.
    fs::create_symlink(shared + "/planted", root + "/page.usd");
    EXPECT_EQ(FollowSymbolicLinks(root + "/page.usd"), std::string());
    EXPECT_EQ(FirstUntrustedSymbolicLink(root + "/page.usd"), shared + "/planted");
}

TEST(SymbolicLinkTrustTest, PlainPathsAndTheUsersOwnLinksAreFollowedAsBefore)
{
    const QTemporaryDir work;
    const std::string root = work.path().toStdString();
    std::ofstream(root + "/a.txt") << "a";
    fs::create_symlink("a.txt", root + "/b.txt");
    EXPECT_TRUE(IsTrustedSymbolicLink(root + "/b.txt"));
    EXPECT_EQ(FollowSymbolicLinks(root + "/b.txt"), root + "/a.txt");
    EXPECT_EQ(FollowSymbolicLinks(root + "/a.txt"), root + "/a.txt");
    EXPECT_EQ(FirstUntrustedSymbolicLink(root + "/b.txt"), std::string());
}

} // namespace
