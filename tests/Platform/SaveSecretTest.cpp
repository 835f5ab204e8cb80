// The user's secret that proves a save's marks: made once, private, read
// back the same, and never taken from a file that is not the user's private
// one; the proof it keys fails for every other name, digits or secret.
#include "Platform/SaveSecret.h"
#include "Platform/SaveNames.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uid_t kNobody = 65534;

TEST(SaveSecretTest, MadeOncePrivateAndReadBackTheSame)
{
    const ScratchFolder scratch;
    const std::string path = scratch / "config/Velmo/marks.key";
    const std::string made = ReadOrMakeSaveSecret(path);
    ASSERT_EQ(made.size(), 32u);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadOrMakeSaveSecret(path), made);
    EXPECT_NE(ReadOrMakeSaveSecret(scratch / "other.key"), made);
    // Nothing of its making stays beside it.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch / "config/Velmo"))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"marks.key"});
    EXPECT_EQ(ReadOrMakeSaveSecret(""), "");
}

struct Unusable
{
    const char* what;
    // Puts what stands at the key's path; the test's secret is the bytes an
    // unusable key would have given.
    std::function<void(const std::string& path)> make;
    bool asRootOnly;
};

const std::string kPlanted(32, 'k');

std::vector<Unusable> UnusableKeys()
{
    return {
        {"empty",
         [](const std::string& p) {
             std::ofstream(p).flush();
             ::chmod(p.c_str(), 0600);
         },
         false},
        {"of the wrong size",
         [](const std::string& p) {
             std::ofstream(p) << "short";
             ::chmod(p.c_str(), 0600);
         },
         false},
        {"readable by others",
         [](const std::string& p) {
             std::ofstream(p) << kPlanted;
             ::chmod(p.c_str(), 0644);
         },
         false},
        {"with another name",
         [](const std::string& p) {
             std::ofstream(p) << kPlanted;
             ::chmod(p.c_str(), 0600);
             ::link(p.c_str(), (p + ".other").c_str());
         },
         false},
        {"the user's own link to a private copy",
         [](const std::string& p) {
             const std::string target = (fs::path(p).parent_path().parent_path() / "copy.key").string();
             std::ofstream(target) << kPlanted;
             ::chmod(target.c_str(), 0600);
             ::symlink(target.c_str(), p.c_str());
         },
         false},
        {"an empty folder", [](const std::string& p) { fs::create_directories(p); }, false},
        {"another owner's, as root's after one sudo run is to a user",
         [](const std::string& p) {
             std::ofstream(p) << kPlanted;
             ::chmod(p.c_str(), 0600);
             ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
         },
         true},
    };
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Puts each unusable key at `key` below a folder of its own case, in a
// private folder, and hands the case's folder and the key's path on.
void ForEachUnusableKey(const ScratchFolder& scratch, const std::string& key,
                        const std::function<void(const std::string& folder, const std::string& path)>& check)
{
    const std::vector<Unusable> cases = UnusableKeys();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].asRootOnly && ::geteuid() != 0)
            continue;
        const std::string folder = scratch / ("case" + std::to_string(i));
        const std::string path = folder + "/" + key;
        fs::create_directories(fs::path(path).parent_path());
        ::chmod(fs::path(path).parent_path().c_str(), 0700);
        cases[i].make(path);
        check(folder, path);
    }
}

// A key that cannot be used is replaced by a new private one at its name,
// which the next reading keeps; a link's target stays as it was.
TEST(SaveSecretTest, AnUnusableKeyIsReplacedByANewPrivateOneThatTheNextReadingKeeps)
{
    const ScratchFolder scratch;
    ForEachUnusableKey(
        scratch, "Velmo/marks.key", [&](const std::string& caseFolder, const std::string& path) {
            const std::string secret = ReadOrMakeSaveSecret(path);
            ASSERT_EQ(secret.size(), 32u);
            EXPECT_NE(secret, kPlanted);
            struct stat st;
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0600u);
            EXPECT_EQ(st.st_uid, ::geteuid());
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(ReadBytes(path), secret);
            EXPECT_EQ(ReadOrMakeSaveSecret(path), secret) << "read again, not made again";
            const std::string copy = caseFolder + "/copy.key";
            if (fs::exists(copy)) {
                EXPECT_EQ(ReadBytes(copy), kPlanted) << "the link's target";
            }
            std::set<std::string> names;
            for (const auto& entry : fs::directory_iterator(caseFolder + "/Velmo"))
                names.insert(entry.path().filename().string());
            names.erase("marks.key.other");
            EXPECT_EQ(names, std::set<std::string>{"marks.key"}) << "nothing of its making stays";
        });
}

// A folder others may change (or another user's) keeps no key: none is
// read from it, made or replaced in it, and the reason names the folder.
TEST(SaveSecretTest, NoKeyIsKeptInAFolderOthersMayChangeAndWhatStandsThereStays)
{
    const ScratchFolder scratch;
    struct Case
    {
        const char* what;
        mode_t mode;
        bool another;
    } cases[] = {{"writable by everyone", 0777, false},
                 {"sticky and writable by everyone", 01777, false},
                 {"writable by its group", 0770, false},
                 {"another user's", 0755, true}};
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.another && ::geteuid() != 0)
            continue;
        const std::string folder = scratch / ("case" + std::to_string(i++));
        fs::create_directories(folder);
        const std::string path = folder + "/marks.key";
        std::ofstream(path) << kPlanted;
        ::chmod(path.c_str(), 0600);
        ::chmod(folder.c_str(), c.mode);
        if (c.another) {
            ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
        }
        struct stat before;
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const KeptSaveSecret kept = KeepSaveSecret(path);
        EXPECT_EQ(kept.secret, "");
        EXPECT_EQ(kept.refused.path, folder);
        struct stat after;
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(ReadBytes(path), kPlanted);
        // Nothing was made beside it either.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
        const std::string missing = folder + "/none.key";
        EXPECT_EQ(ReadOrMakeSaveSecret(missing), "");
        EXPECT_FALSE(fs::exists(missing));
    }
}

// Runs this program again as the next editor would start, in the step named
// (a mark made, or a mark checked), with the user's settings folder in
// `config`, as the user `uid`; its exit status.
int RunStep(const std::string& step, const std::string& config, const std::string& markFile,
            uid_t uid = ::geteuid())
{
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=SaveSecretProcessStep.DISABLED_" + step;
    std::string disabled = "--gtest_also_run_disabled_tests";
    char* arguments[] = {const_cast<char*>(program.c_str()), filter.data(), disabled.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet >= 0)
            ::dup2(quiet, STDOUT_FILENO);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("ZAV_TEST_MARK_FILE", markFile.c_str(), 1);
        if (uid != ::geteuid() && (::setgroups(0, nullptr) != 0 || ::setresgid(uid, uid, uid) != 0 ||
                                   ::setresuid(uid, uid, uid) != 0))
            ::_exit(126);
        ::execv(program.c_str(), arguments);
        ::_exit(127);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

const char kMarkedFolder[] = ".page.usd.save-Ab12Cd";

// Run by the test below in a process of their own.
TEST(SaveSecretProcessStep, DISABLED_MakeMark)
{
    const char* file = std::getenv("ZAV_TEST_MARK_FILE");
    ASSERT_NE(file, nullptr);
    std::ofstream(file) << NewMarkToken(std::string("/card/") + kMarkedFolder);
}

TEST(SaveSecretProcessStep, DISABLED_CheckMark)
{
    const char* file = std::getenv("ZAV_TEST_MARK_FILE");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(IsOwnMarkTokenFor(ReadBytes(file), kMarkedFolder));
}

// With the key unusable, the first editor replaces it and the next one uses
// the same: a mark the one made (a cut-off save's folder on a card) is the
// user's own to the other.
TEST(SaveSecretTest, AMarkMadeByOneProcessIsRecognisedByTheNextWhateverTheKeyWas)
{
    const ScratchFolder scratch;
    ForEachUnusableKey(scratch, "config/Velmo/zaveditor-marks.key",
                       [](const std::string& caseFolder, const std::string&) {
                           const std::string mark = caseFolder + "/mark";
                           ASSERT_EQ(RunStep("MakeMark", caseFolder + "/config", mark), 0);
                           ASSERT_FALSE(ReadBytes(mark).empty());
                           EXPECT_EQ(RunStep("CheckMark", caseFolder + "/config", mark), 0)
                               << "the next process did not recognise the mark";
                       });
}

// A user who ran the editor once with sudo keeping the home folder finds a
// key of root's in the settings folder: the user's next start replaces it,
// and the start after uses the same.
TEST(SaveSecretTest, RootsKeyInTheUsersFolderIsReplacedByTheUsersNextStart)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can put root's key in another user's folder";
    const ScratchFolder scratch;
    ::chmod(scratch.Path().c_str(), 0755);
    const std::string config = scratch / "config";
    fs::create_directories(config + "/Velmo");
    const std::string key = config + "/Velmo/zaveditor-marks.key";
    std::ofstream(key) << kPlanted;
    ::chmod(key.c_str(), 0600);
    for (const std::string& folder : {config, config + "/Velmo"}) {
        ::chmod(folder.c_str(), 0700);
        ASSERT_EQ(::chown(folder.c_str(), kNobody, kNobody), 0);
    }
    const std::string mark = config + "/mark";
    ASSERT_EQ(RunStep("MakeMark", config, mark, kNobody), 0);
    ASSERT_FALSE(ReadBytes(mark).empty());
    EXPECT_EQ(RunStep("CheckMark", config, mark, kNobody), 0)
        << "the next process did not recognise the mark";
    struct stat st;
    ASSERT_EQ(::lstat(key.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(SaveSecretTest, OnlyTheUsersEditorProvesAMarkForItsName)
{
    const std::string name = ".page.usd.save-Ab12Cd";
    const std::string token = NewMarkToken("/card/" + name);
    ASSERT_TRUE(IsMarkToken(token));
    EXPECT_TRUE(IsOwnMarkTokenFor(token, name));
    EXPECT_TRUE(IsOwnMarkTokenFor(token, "/elsewhere/" + name)) << "its name, not its folder";
    // The proof, worked out again from its parts under the user's secret.
    const std::string digits = token.substr(9, 16);
    EXPECT_EQ(token.substr(25), SaveProof(UserSaveSecret(), name + "/" + digits));
    std::string anotherSecrets = token.substr(0, 25) + SaveProof(std::string(32, 's'), name + "/" + digits);
    const std::vector<std::pair<const char*, std::string>> notProven = {
        {"another name", name + "x"},
        {"the name of its making", name + "~"},
        {"empty", ""},
    };
    for (const auto& [what, other] : notProven)
        EXPECT_FALSE(IsOwnMarkTokenFor(token, other)) << what;
    // Each digit changed in turn: the key, the random part, the proof.
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (i == 8)
            continue;
        std::string changed = token;
        changed[i] = changed[i] == '0' ? '1' : '0';
        EXPECT_FALSE(IsOwnMarkTokenFor(changed, name)) << "digit " << i;
    }
    EXPECT_FALSE(IsOwnMarkTokenFor(anotherSecrets, name)) << "made under another secret";
    EXPECT_FALSE(IsOwnMarkTokenFor(PreviousMarkToken("page", token), "page")) << "the previous folder's";
}

} // namespace
