// The user's secret that proves a save's marks: made once, private, read
// back the same, and never taken from a file that is not the user's private
// one; the proof it keys fails for every other name, digits or secret.
#include "Platform/SaveNames.h"
#include "Platform/SaveSecret.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(SaveSecretTest, AFileThatIsNotTheUsersPrivateOneIsNeitherTrustedNorReplaced)
{
    const ScratchFolder scratch;
    const std::string secret(32, 'k');
    struct Case
    {
        const char* what;
        std::function<void(const std::string& path)> make;
        bool asRootOnly;
    };
    const std::vector<Case> cases = {
        {"readable by others", [&](const std::string& p) { std::ofstream(p) << secret; ::chmod(p.c_str(), 0644); },
         false},
        {"of the wrong size", [&](const std::string& p) { std::ofstream(p) << "short"; ::chmod(p.c_str(), 0600); },
         false},
        {"a link to a private file",
         [&](const std::string& p) {
             const std::string target = p + ".target";
             std::ofstream(target) << secret;
             ::chmod(target.c_str(), 0600);
             ::symlink(target.c_str(), p.c_str());
         },
         false},
        {"a folder", [&](const std::string& p) { fs::create_directories(p); }, false},
        {"another user's",
         [&](const std::string& p) {
             std::ofstream(p) << secret;
             ::chmod(p.c_str(), 0600);
             ASSERT_EQ(::chown(p.c_str(), kNobody, kNobody), 0);
         },
         true},
        {"in a folder others may write",
         [&](const std::string& p) {
             ::chmod(fs::path(p).parent_path().c_str(), 0777);
             std::ofstream(p) << secret;
             ::chmod(p.c_str(), 0600);
         },
         false},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        if (cases[i].asRootOnly && ::geteuid() != 0)
            continue;
        const std::string folder = scratch / ("case" + std::to_string(i));
        fs::create_directories(folder);
        ::chmod(folder.c_str(), 0700);
        const std::string path = folder + "/marks.key";
        cases[i].make(path);
        struct stat before;
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        EXPECT_EQ(ReadOrMakeSaveSecret(path), "");
        struct stat after;
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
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
