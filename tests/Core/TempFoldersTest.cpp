#include "Core/TempFolders.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "Platform/FileSystem.h"
#include "Platform/Folders.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Points the system's temporary folder at a scratch folder for one test.
class TempFolders : public ::testing::Test
{
protected:
    std::string UserTemp() const { return m_scratch / ("zaveditor-" + std::to_string(::geteuid())); }

    ScratchFolder m_scratch;
    // The tests of this folder share one process: what the run had comes back.
    ScopedTmpDir m_tmpDir{m_scratch.Path()};
};

} // namespace

TEST_F(TempFolders, EveryFolderLiesInTheUsersOwnTemporaryFolder)
{
    EXPECT_EQ(GetTempFolder(), UserTemp());
    struct stat st;
    ASSERT_EQ(::stat(UserTemp().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u); // nobody else may look into it

    struct Case
    {
        std::string (*get)(bool);
        const char* name;
    };
    const Case cases[] = {
        {GetTempImageFolder, "ZAVDTempImage/"},
        {GetTempSaveImageFolder, "ZAVDTempSaveImage/"},
        {GetTempClipFolder, "ZAVDTempClip/"},
        {GetTempDecodeFolder, "ZAVDTempDecode"},
        {GetTempEncodeFolder, "ZAVDTempEncode"},
        {GetTempPackageFolder, "ZAVDTempPackage"},
        {GetTempInsertFrameImageFolder, "ZAVDTempInsertFrameImage/"},
        {GetTempSaveUSMFolder, "ZAVTempSaveUSM/"},
    };
    for (const Case& c : cases) {
        const std::string expected = UserTemp() + "/" + c.name;
        EXPECT_EQ(c.get(false), expected);
        EXPECT_FALSE(IsDirectory(expected)) << "created without the flag: " << c.name;
        EXPECT_EQ(c.get(true), expected);
        EXPECT_TRUE(IsDirectory(expected)) << c.name;
    }
}

// Another user may make any name in a shared temporary folder first: what
// stands at the fixed name and is not this user's folder is never used, nor
// changed, and a private folder takes its place, found again by a later
// start of the same user.
TEST_F(TempFolders, AnEntryNotTheUsersOwnAtTheNameGivesWayToAPrivateFolder)
{
    struct Case
    {
        const char* what;
        // Makes the entry at the name; false where this system cannot.
        std::function<bool(const std::string& at, const std::string& elsewhere)> make;
    } cases[] = {
        {"a link to a folder",
         [](const std::string& at, const std::string& elsewhere) {
             return ::symlink(elsewhere.c_str(), at.c_str()) == 0;
         }},
        {"a file", [](const std::string& at, const std::string&) { return std::ofstream(at).good(); }},
        {"another user's folder",
         [](const std::string& at, const std::string&) {
             return ::mkdir(at.c_str(), 0777) == 0 && ::chmod(at.c_str(), 0777) == 0 &&
                    ::chown(at.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder root;
        ScratchFolder elsewhere;
        const ScopedTmpDir tmpDir(root.Path());
        const std::string fixed = root / ("zaveditor-" + std::to_string(::geteuid()));
        if (!c.make(fixed, elsewhere.Path())) {
            std::cout << "skipped " << c.what << ": this user cannot make it\n";
            continue;
        }
        struct stat before;
        ASSERT_EQ(::lstat(fixed.c_str(), &before), 0);
        EXPECT_EQ(GetTempImageFolder(false), "") << "no folder of the user's is known yet";

        const std::string temp = GetTempFolder();
        ASSERT_EQ(temp.rfind(fixed + "-", 0), 0u) << temp;
        EXPECT_EQ(temp.size(), fixed.size() + 7);
        struct stat own;
        ASSERT_EQ(::lstat(temp.c_str(), &own), 0);
        EXPECT_TRUE(S_ISDIR(own.st_mode));
        EXPECT_EQ(own.st_uid, ::geteuid());
        EXPECT_EQ(own.st_mode & 0777, 0700u);
        EXPECT_EQ(GetTempImageFolder(true), temp + "/ZAVDTempImage/");
        EXPECT_FALSE(GetTempImageFileName(true).empty());

        // A later start, which has not met the folder yet, finds it again.
        {
            const ScratchFolder other;
            const ScopedTmpDir away(other.Path());
            EXPECT_NE(GetTempFolder(), temp);
        }
        EXPECT_EQ(GetTempImageFolder(false), temp + "/ZAVDTempImage/");
        EXPECT_EQ(GetTempFolder(), temp);

        struct stat after;
        ASSERT_EQ(::lstat(fixed.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    }
}

// Where nothing can be made the folder says why, and no path stands for it.
TEST_F(TempFolders, ATemporaryFolderThatIsMissingGivesTheSystemsReason)
{
    const ScopedTmpDir missing(m_scratch / "gone");
    const UserTempFolder found = FindUserTempFolder(true);
    EXPECT_EQ(found.path, "");
    EXPECT_EQ(found.refused, m_scratch / "gone");
    EXPECT_EQ(found.error, ENOENT);
    EXPECT_EQ(GetTempImageFolder(true), "");
}

TEST_F(TempFolders, FileNamesAreUniqueAndCreated)
{
    EXPECT_EQ(GetTempImageFileName(false), ""); // the folder does not exist yet
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        const std::string name = GetTempImageFileName(true);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.rfind(GetTempImageFolder() + "zvd", 0), 0u) << name;
        EXPECT_TRUE(IsFile(name));
        EXPECT_EQ(GetFileSizeOfPath(name), 0u);
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 50u);
    EXPECT_EQ(GetTempSaveImageFileName(true).rfind(GetTempSaveImageFolder(), 0), 0u);
    EXPECT_EQ(GetTempClipFileName(true).rfind(GetTempClipFolder(), 0), 0u);
}

TEST_F(TempFolders, AskingWhereAFolderLiesMakesNothing)
{
    const std::string expected = UserTemp() + "/ZAVDTempImage/";
    EXPECT_EQ(GetTempImageFolder(false), expected);
    EXPECT_EQ(GetTempImageFileName(false), "");
    EXPECT_FALSE(IsDirectory(UserTemp())) << "the user's folder was made by a question";
    EXPECT_EQ(GetTempImageFolder(true), expected);
    EXPECT_TRUE(IsDirectory(expected));
}

// At the end only the chosen insert-frame picture stays, and the user's folder
// goes once it is empty.
TEST_F(TempFolders, RemovingTheWorkFoldersKeepsOnlyTheChosenInsertFramePicture)
{
    std::string (*const every[])(bool) = {
        GetTempImageFolder,  GetTempSaveImageFolder, GetTempClipFolder,    GetTempDecodeFolder,
        GetTempEncodeFolder, GetTempPackageFolder,   GetTempSaveUSMFolder, GetTempInsertFrameImageFolder};
    for (auto folder : every) {
        ASSERT_TRUE(CreateFolderPath(CombinePath(folder(true), "inner")));
        ASSERT_NE(CreateUniqueFile(folder(false), "zvd", ".tmp"), "");
    }
    RemoveTempWorkFolders();
    for (auto folder : every)
        EXPECT_EQ(IsDirectory(folder(false)), folder == GetTempInsertFrameImageFolder) << folder(false);
    RemoveTempFolderIfEmpty();
    EXPECT_TRUE(IsDirectory(UserTemp())) << "removed with the chosen picture in it";

    ASSERT_TRUE(DeleteFolderTree(GetTempInsertFrameImageFolder(false)));
    RemoveTempFolderIfEmpty();
    EXPECT_FALSE(IsDirectory(UserTemp()));
    // Nothing there: both are harmless.
    RemoveTempWorkFolders();
    RemoveTempFolderIfEmpty();
    EXPECT_FALSE(IsDirectory(UserTemp()));
}
