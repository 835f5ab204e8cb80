// The documents folder a save is offered: the XDG one, made when missing,
// else the home folder; never a folder that does not exist. The editor's own
// temporary folder: in the runtime folder only where no other user can have
// made it first, else by the shared temporary folder's rule.
#include "Platform/Folders.h"
#include "Core/support/ScopedEnv.h"
#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DocumentsFolderTest : public ::testing::Test
{
protected:
    void UserDirs(const std::string& line)
    {
        std::filesystem::create_directories(scratch / "config");
        std::ofstream(scratch / "config/user-dirs.dirs") << line << "\n";
    }
    static bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }

    ScratchFolder scratch;
    ScopedEnv home{"HOME", scratch.Path()};
    ScopedEnv config{"XDG_CONFIG_HOME", scratch / "config"};
};

TEST_F(DocumentsFolderTest, AMissingDocumentsFolderIsMadeWithTheUmasksMode)
{
    struct Case
    {
        const char* name;
        const char* userDirs; // null: no list of user folders
        const char* folder;
    };
    const Case cases[] = {
        {"the default", nullptr, "Documents"},
        {"named by the user's folder list", "XDG_DOCUMENTS_DIR=\"$HOME/Papers/Mine\"", "Papers/Mine"},
    };
    const mode_t mask = ::umask(022);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.userDirs)
            UserDirs(c.userDirs);
        const std::string expected = scratch / c.folder;
        ASSERT_FALSE(IsFolder(expected));
        EXPECT_EQ(UserDocumentsPath(), expected);
        ASSERT_TRUE(IsFolder(expected));
        struct stat st;
        ASSERT_EQ(::stat(expected.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0755u);
        // Asked again, the folder that is there now.
        EXPECT_EQ(UserDocumentsPath(), expected);
    }
    ::umask(mask);
}

TEST_F(DocumentsFolderTest, ADocumentsFolderThatCannotBeMadeGivesTheHomeFolder)
{
    // A file in the way of the folder.
    std::ofstream(scratch / "Documents") << "not a folder";
    EXPECT_EQ(UserDocumentsPath(), scratch.Path());
}

class RuntimeFolderTest : public ::testing::Test
{
protected:
    // A folder of this user's at `name` with exactly `mode`.
    std::string Folder(const std::string& name, mode_t mode) const
    {
        const std::string path = scratch / name;
        std::filesystem::create_directories(path);
        ::chmod(path.c_str(), mode);
        return path;
    }
    // The fallback under TMPDIR, as the shared temporary folder's rule names it.
    std::string InTemp() const { return tmp + "/zaveditor-" + std::to_string(::geteuid()); }
    static bool IsFolder(const std::string& path) { return std::filesystem::is_directory(path); }
    // Anything in the runtime folder (or where it would lie) that the editor made.
    static bool MadeIn(const std::string& runtime)
    {
        struct stat st;
        return ::lstat((runtime + "/zaveditor").c_str(), &st) == 0;
    }

    ScratchFolder scratch;
    std::string tmp = Folder("tmp", 0700);
    ScopedEnv tmpDir{"TMPDIR", tmp};
};

TEST_F(RuntimeFolderTest, TheRuntimeFolderIsUsedOnlyWhereNoOtherUserCanWriteInIt)
{
    struct Case
    {
        const char* name;
        // The value of XDG_RUNTIME_DIR (none: unset) and whether it is used.
        std::function<std::optional<std::string>()> runtime;
        bool used;
    };
    const Case cases[] = {
        {"this user's, 0700", [&] { return Folder("run0700", 0700); }, true},
        {"this user's, readable by others", [&] { return Folder("run0755", 0755); }, true},
        {"named with a trailing slash", [&] { return Folder("slash", 0700) + "/"; }, true},
        {"writable by everyone", [&] { return Folder("run0777", 0777); }, false},
        {"writable by the sticky everyone", [&] { return Folder("run1777", 01777); }, false},
        {"writable by the group", [&] { return Folder("run0770", 0770); }, false},
        {"unset", [] { return std::nullopt; }, false},
        {"empty", [] { return std::string(); }, false},
        {"missing", [&] { return scratch / "missing"; }, false},
        {"a relative path to a fit folder",
         [&] {
             Folder("relative", 0700);
             return std::string("relative");
         },
         false},
        {"a link to a fit folder",
         [&] {
             const std::string link = scratch / "link";
             std::filesystem::create_directory_symlink(Folder("linked", 0700), link);
             return link;
         },
         false},
        {"a file", [&] { return scratch.Write("file"); }, false},
    };
    // The relative case is looked up from here, where the fit folder lies.
    const std::filesystem::path cwd = std::filesystem::current_path();
    std::filesystem::current_path(scratch.Path());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> runtime = c.runtime();
        std::optional<ScopedEnv> runtimeEnv;
        if (runtime)
            runtimeEnv.emplace("XDG_RUNTIME_DIR", *runtime);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
        std::string folder = runtime.value_or("");
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        const std::string expected = c.used ? folder + "/zaveditor" : InTemp();

        // Asked where it lies, nothing is made.
        EXPECT_EQ(FindUserTempFolder(false).path, expected);
        EXPECT_FALSE(IsFolder(expected));

        const UserTempFolder found = FindUserTempFolder(true);
        EXPECT_EQ(found.path, expected);
        EXPECT_EQ(found.error, 0);
        struct stat st;
        ASSERT_EQ(::lstat(expected.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        // A second start looks in the same place.
        EXPECT_EQ(FindUserTempFolder(true).path, expected);
        if (!c.used && !folder.empty()) {
            EXPECT_FALSE(MadeIn(folder)) << "made in a runtime folder that is not fit";
        }
        std::filesystem::remove(expected);
    }
    std::filesystem::current_path(cwd);
}

TEST_F(RuntimeFolderTest, AnEntryAtTheNameInTheRuntimeFolderThatIsNoFolderOfThisUsersIsLeftAlone)
{
    const std::string runtime = Folder("run", 0700);
    const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
    scratch.Write("run/zaveditor", "the user's");
    EXPECT_EQ(FindUserTempFolder(true).path, InTemp());
    EXPECT_TRUE(IsFolder(InTemp()));
    std::ifstream in(runtime + "/zaveditor");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the user's");
}

TEST_F(RuntimeFolderTest, ARuntimeFolderOfAnotherUserIsNotUsed)
{
    const std::string runtime = Folder("run", 0700);
    if (::chown(runtime.c_str(), 65534, 65534) != 0)
        GTEST_SKIP() << "only the superuser may give a folder to another user";
    const ScopedEnv runtimeEnv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(FindUserTempFolder(true).path, InTemp());
    EXPECT_TRUE(IsFolder(InTemp()));
    EXPECT_FALSE(MadeIn(runtime));
}

// The editor started as an ordinary user (a child made that user) with
// another user's entry at its fixed name in the shared temporary folder:
// a closed folder that refuses even a look, an open one, a file, a link.
// With a runtime folder of its own or without, the editor gets a private
// folder of its own and leaves the other user's entry alone.
TEST(AnotherUsersTemporaryEntryTest, AnotherUsersEntryAtTheFixedNameLeavesTheEditorAFolderOfItsOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may act as two other users";
    constexpr uid_t kEditor = 4301;
    constexpr uid_t kOther = 4302;
    std::string shared = "/tmp/zav-tempname-XXXXXX";
    ASSERT_NE(::mkdtemp(shared.data()), nullptr);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    const std::string fixed = shared + "/zaveditor-" + std::to_string(kEditor);
    const struct
    {
        const char* name;
        std::function<void()> plant;
    } plants[] = {
        {"a closed folder",
         [&] {
             std::filesystem::create_directory(fixed);
             ::chmod(fixed.c_str(), 0700);
         }},
        {"an open folder",
         [&] {
             std::filesystem::create_directory(fixed);
             ::chmod(fixed.c_str(), 0755);
         }},
        {"a file", [&] { std::ofstream(fixed) << "the other user's"; }},
        {"a link", [&] { std::filesystem::create_directory_symlink(shared, fixed); }},
    };
    for (const auto& plant : plants)
        for (const bool withRuntime : {false, true}) {
            SCOPED_TRACE(std::string(plant.name) +
                         (withRuntime ? ", a runtime folder" : ", no runtime folder"));
            plant.plant();
            ASSERT_EQ(::lchown(fixed.c_str(), kOther, kOther), 0);
            struct stat planted;
            ASSERT_EQ(::lstat(fixed.c_str(), &planted), 0);
            const std::string runtime = shared + "/run-" + std::to_string(kEditor);
            if (withRuntime) {
                std::filesystem::create_directory(runtime);
                ASSERT_EQ(::chown(runtime.c_str(), kEditor, kEditor), 0);
                ASSERT_EQ(::chmod(runtime.c_str(), 0700), 0);
            }
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(kEditor) != 0 || ::setuid(kEditor) != 0)
                    ::_exit(10);
                ::setenv("TMPDIR", shared.c_str(), 1);
                if (withRuntime)
                    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
                else
                    ::unsetenv("XDG_RUNTIME_DIR");
                const UserTempFolder found = FindUserTempFolder(true);
                struct stat st;
                if (found.error != 0 || found.path.empty() || found.path == fixed)
                    ::_exit(11);
                if (::lstat(found.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != kEditor ||
                    (st.st_mode & 07777) != 0700)
                    ::_exit(12);
                ::_exit(0);
            }
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not become the user, 11: no folder of its own, "
                                                 "12: the folder is not the user's private one";
            struct stat after;
            ASSERT_EQ(::lstat(fixed.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, planted.st_ino);
            EXPECT_EQ(after.st_uid, kOther);
            EXPECT_EQ(after.st_mode, planted.st_mode);
            std::filesystem::remove_all(fixed);
            for (const auto& entry : std::filesystem::directory_iterator(shared))
                std::filesystem::remove_all(entry.path());
        }
    std::filesystem::remove_all(shared);
}

} // namespace
