// Another user who may rename entries in the layout's folder exchanges a
// folder of the user's with a folder a save makes, the instant it appears,
// and with a leftover the sweep takes, the instant the sweep looks at it:
// through the save seam, so that no luck is needed. Whatever the save and the
// sweep then remove, every file of the user's folder stays.
#include "App/support/FileKindsFakes.h"

#include "App/SaveFileSystem.h"
#include "App/SaveJournal.h"
#include "Core/Path.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uid_t kOtherUser = 65534;
constexpr int kUsersFiles = 20;

// Exchanges the two names as the other user does it: as that user where the
// test may change its user (a child with system calls alone, since this
// process has threads), else as this one. True when they were exchanged.
bool ExchangeAsAnotherUser(const std::string& a, const std::string& b)
{
    if (::geteuid() != 0)
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherUser, kOtherUser, kOtherUser) != 0 ||
            ::setresuid(kOtherUser, kOtherUser, kOtherUser) != 0)
            ::_exit(2);
        ::_exit(::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// A folder the other user can reach: not under the test's own temporary
// folder, which is this user's alone.
struct ReachableFolder
{
    ReachableFolder()
    {
        std::string pattern = "/tmp/zav-exchange-XXXXXX";
        if (::mkdtemp(pattern.data())) {
            path = pattern;
            ::chmod(path.c_str(), 0755);
        }
    }
    ~ReachableFolder()
    {
        std::error_code error;
        fs::remove_all(path, error);
    }
    ReachableFolder(const ReachableFolder&) = delete;
    ReachableFolder& operator=(const ReachableFolder&) = delete;
    std::string path;
};

// The user's folder of 20 photos beside the layout.
struct UsersFolder
{
    explicit UsersFolder(const std::string& path) : path(path)
    {
        fs::create_directories(path);
        for (int i = 0; i < kUsersFiles; ++i)
            std::ofstream(path + "/photo" + std::to_string(i) + ".jpg") << "the user's photo " << i;
        files = ReadTree(path);
        struct stat st;
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        inode = st.st_ino;
    }
    // Its files, wherever the exchanges left the folder in `shared`.
    std::map<std::string, std::string> FilesNow(const std::string& shared) const
    {
        for (const std::string& name : NamesIn(shared)) {
            struct stat st;
            if (::lstat((shared + "/" + name).c_str(), &st) == 0 && st.st_ino == inode)
                return ReadTree(shared + "/" + name);
        }
        return {};
    }
    std::string path;
    std::map<std::string, std::string> files;
    ino_t inode = 0;
};

struct Kind
{
    const char* extension;
    std::function<int(CZAVEditorDoc&, const std::string&)> save;
};

const Kind kKinds[] = {
    {".zvd", [](CZAVEditorDoc& d, const std::string& p) { return d.SaveZvdDocument(p); }},
    {".usd", [](CZAVEditorDoc& d, const std::string& p) { return d.SaveUsdLayout(p, 0); }},
    {".fdp", [](CZAVEditorDoc& d, const std::string& p) { return d.SaveFdpLayout(p); }},
};

// Which folder a save makes is exchanged, by its name.
struct MadeFolder
{
    const char* what;
    std::function<bool(const std::string& name)> is;
};

const MadeFolder kMadeFolders[] = {
    {"the journal's scratch folder", [](const std::string& name) { return name.starts_with(".."); }},
    {"the staging folder",
     [](const std::string& name) {
         return name.find(".save-") != std::string::npos && !name.starts_with("..");
     }},
    {"a set-aside folder", [](const std::string& name) { return name.find(".old-") != std::string::npos; }},
};

const mode_t kSharedModes[] = {0777, 01777};

std::string ModeText(mode_t mode)
{
    return mode == 0777 ? "0777" : "1777";
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersExchangedWithEachFolderASaveMakesKeepsEveryFile)
{
    for (const mode_t mode : kSharedModes) {
        for (const Kind& kind : kKinds) {
            for (const MadeFolder& made : kMadeFolders) {
                SCOPED_TRACE(testing::Message()
                             << ModeText(mode) << " " << kind.extension << ", " << made.what);
                RealKindsFixture f;
                f.MakePhotoPage();
                const ReachableFolder reachable;
                const std::string shared = reachable.path + "/shared";
                fs::create_directories(shared);
                fs::permissions(shared, static_cast<fs::perms>(mode));
                const UsersFolder photos(shared + "/Photos");
                const std::string path = shared + "/page" + kind.extension;
                // A save to replace, so that set-aside folders are made.
                ASSERT_EQ(kind.save(f.Doc(), path), 0);
                ChangeThePhoto(f);
                int looked = 0;
                int exchanged = 0;
                f.files.afterMakeFolder = [&](const std::string& folder) {
                    if (looked > 0 || GetFolderFromPath(folder) != shared ||
                        !made.is(GetFileNameFromPath(folder, true)))
                        return;
                    ++looked;
                    exchanged += ExchangeAsAnotherUser(folder, photos.path) ? 1 : 0;
                };
                kind.save(f.Doc(), path);
                f.files.afterMakeFolder = nullptr;
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
                // The folder was made beside the layout (the package has no
                // journal, and sets its work folder aside in the program's
                // own) and, where the other user may rename the user's
                // entries, exchanged.
                const bool elsewhere =
                    std::string(kind.extension) == ".fdp" && made.what != kMadeFolders[1].what;
                EXPECT_EQ(looked, elsewhere ? 0 : 1);
                if (mode == 0777 || ::geteuid() != 0) {
                    EXPECT_EQ(exchanged, looked);
                }
                // The next open and save sweep what was left, and still leave the user's files.
                RealKindsFixture reader;
                reader.Doc().OnOpenDocument(path);
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
                EXPECT_EQ(kind.save(f.Doc(), path), 0);
                EXPECT_EQ(photos.FilesNow(shared), photos.files);
            }
        }
    }
}

TEST(SaveFolderExchangeTest, AFolderOfTheUsersExchangedWithALeftoverTheSweepTakesKeepsEveryFile)
{
    // The n-th look of the sweep at the leftover's name: before it opens the
    // folder, between opening and checking it, and later.
    for (const mode_t mode : kSharedModes) {
        for (int at = 1; at <= 4; ++at) {
            SCOPED_TRACE(testing::Message() << ModeText(mode) << ", look " << at);
            RealKindsFixture f;
            const ReachableFolder reachable;
            const std::string shared = reachable.path + "/shared";
            fs::create_directories(shared);
            fs::permissions(shared, static_cast<fs::perms>(mode));
            const UsersFolder photos(shared + "/Photos");
            const std::string path = shared + "/page.usd";
            std::ofstream(path) << "the layout";
            // What a save cut off left: a marked staging folder with a picture.
            const std::string leftover = shared + "/.page.save-Ab12Cd";
            fs::create_directories(leftover + "/inner");
            std::ofstream(leftover + "/a.jpg") << "staged picture";
            std::ofstream(leftover + "/inner/b.jpg") << "staged picture";
            ASSERT_FALSE(MarkSaveFolder(leftover).empty());
            int looks = 0;
            int exchanged = 0;
            f.files.afterLook = [&](const std::string& looked) {
                if (looked == leftover && ++looks == at)
                    exchanged += ExchangeAsAnotherUser(leftover, photos.path) ? 1 : 0;
            };
            FinishInterruptedSave(f.files, path, {path, shared + "/page"});
            f.files.afterLook = nullptr;
            EXPECT_EQ(photos.FilesNow(shared), photos.files);
            if (mode == 0777 || ::geteuid() != 0) {
                EXPECT_EQ(exchanged, looks >= at ? 1 : 0);
            }
            // Without the other user the sweep takes the leftover.
            FinishInterruptedSave(f.files, path, {path, shared + "/page"});
            EXPECT_EQ(photos.FilesNow(shared), photos.files);
            EXPECT_EQ(ReadFileBytes(path), "the layout");
        }
    }
}

} // namespace
