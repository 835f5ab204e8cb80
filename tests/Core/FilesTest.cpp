/*
 * Tests the file helpers in a scratch folder on POSIX. It covers telling files from folders,
 * read-only detection by mode bits, and deletions that keep read-only files and remove links
 * without entering them. It also covers sizes, whole-file reads, restoring the on-disk spelling of
 * paths, folder creation (with open rights under the shared data folder), buffer writes and the
 * module folder.
 */
#include "Core/Files.h"

#include "Core/support/ScratchFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Mode 0444 removes every write bit. On a folder it also removes the search bit. The result of
// chmod is not checked.
void MakeReadOnly(const std::string& path)
{
    ::chmod(path.c_str(), 0444);
}

} // namespace

// After the chmod, IsReadOnlyFile is true for the folder as well as the file, and false for a path
// that does not exist.
TEST(Files, KindsAndReadOnlyAttribute)
{
    ScratchFolder scratch;
    const std::string file = scratch.Write("a.txt", "abc");
    const std::string folder = scratch / "sub";
    fs::create_directory(folder);

    EXPECT_TRUE(IsFile(file));
    EXPECT_FALSE(IsDirectory(file));
    EXPECT_TRUE(IsDirectory(folder));
    EXPECT_FALSE(IsFile(folder));
    EXPECT_FALSE(IsFile(scratch / "missing"));
    EXPECT_FALSE(IsDirectory(""));

    EXPECT_FALSE(IsReadOnlyFile(file));
    MakeReadOnly(file);
    MakeReadOnly(folder);
    EXPECT_TRUE(IsReadOnlyFile(file));
    EXPECT_TRUE(IsReadOnlyFile(folder));
    EXPECT_FALSE(IsReadOnlyFile(scratch / "missing"));
}

// DeleteFolderTree removes what it can and answers false while a read-only file remains, so the
// locked file and its folder stay. Once ForceDeleteFile removes that file, the tree goes; on the
// missing tree it answers false again.
TEST(Files, DeleteFolderTreeKeepsReadOnlyFiles)
{
    ScratchFolder scratch;
    scratch.Write("tree/a.txt", "a");
    scratch.Write("tree/deep/b.txt", "b");
    const std::string locked = scratch.Write("tree/deep/locked.txt", "c");
    MakeReadOnly(locked);

    EXPECT_FALSE(DeleteFolderTree(scratch / "tree"));
    EXPECT_TRUE(IsFile(locked));
    EXPECT_FALSE(IsFile(scratch / "tree/a.txt"));
    EXPECT_FALSE(IsFile(scratch / "tree/deep/b.txt"));

    EXPECT_TRUE(ForceDeleteFile(locked));
    EXPECT_FALSE(IsFile(locked));
    EXPECT_TRUE(DeleteFolderTree(scratch / "tree"));
    EXPECT_FALSE(IsDirectory(scratch / "tree"));
    EXPECT_FALSE(DeleteFolderTree(scratch / "tree")); // missing
}

// The link inside the tree is removed as a link, and the file in the folder it points to stays.
TEST(Files, DeleteFolderTreeNeverFollowsLinks)
{
    ScratchFolder scratch;
    const std::string outside = scratch.Write("outside/keep.txt", "k");
    scratch.Write("tree/a.txt", "a");
    fs::create_directory_symlink(scratch / "outside", scratch / "tree/link");

    EXPECT_TRUE(DeleteFolderTree(scratch / "tree"));
    EXPECT_TRUE(IsFile(outside));
}

// Making a file writable to delete it would change every other name of it:
// a link's target, or a picture a save linked from the user's folder.
TEST(Files, ForceDeleteFileRemovesOnlyTheNameWhenTheFileHasOthers)
{
    // After the other name is deleted, the original must still have mode 0444 and one link. For
    // the hard link that means the count fell from 2; for the symbolic link it never changed.
    struct Case
    {
        const char* what;
        bool symbolic;
    } cases[] = {{"a second name of the file", false}, {"a symbolic link to it", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const std::string original = scratch.Write("mine.jpg", "the user's");
        MakeReadOnly(original);
        const std::string other = scratch / "staged.jpg";
        if (c.symbolic)
            fs::create_symlink(original, other);
        else
            fs::create_hard_link(original, other);
        EXPECT_TRUE(ForceDeleteFile(other));
        EXPECT_FALSE(fs::exists(fs::symlink_status(other)));
        struct stat status
        {
        };
        ASSERT_EQ(::stat(original.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0444u);
        EXPECT_EQ(status.st_nlink, 1u);
    }
}

// The kept path is given as KEEP.JPG and still matches Keep.jpg. Subfolders are removed, the
// folder itself stays, and a missing folder answers false.
TEST(Files, DeleteFolderContentsExceptKeepsListedPathsWithoutRegardToCase)
{
    ScratchFolder scratch;
    const std::string keep = scratch.Write("f/Keep.jpg", "k");
    scratch.Write("f/drop.jpg", "d");
    scratch.Write("f/sub/x.jpg", "x");

    EXPECT_TRUE(DeleteFolderContentsExcept(scratch / "f", {scratch / "f/KEEP.JPG"}));
    EXPECT_TRUE(IsFile(keep));
    EXPECT_FALSE(IsFile(scratch / "f/drop.jpg"));
    EXPECT_FALSE(IsDirectory(scratch / "f/sub"));
    EXPECT_TRUE(IsDirectory(scratch / "f"));
    EXPECT_FALSE(DeleteFolderContentsExcept(scratch / "none", {}));
}

// A link at the name of what is removed: the name goes, never what it leads to.
TEST(Files, RemovalsAtALinkNeverReachWhatItLeadsTo)
{
    // DeleteFolderTree refuses a name that is a link and leaves the link in place.
    // DeleteFolderContentsExcept removes a link inside the folder, and DeleteFileOrFolderTree
    // removes the link itself.
    ScratchFolder scratch;
    const std::string outside = scratch.Write("outside/keep.txt", "k");
    fs::create_directory_symlink(scratch / "outside", scratch / "link");
    fs::create_directories(scratch / "clip");
    fs::create_directory_symlink(scratch / "outside", scratch / "clip/linked");

    EXPECT_FALSE(DeleteFolderTree(scratch / "link"));
    EXPECT_TRUE(fs::is_symlink(scratch / "link"));
    EXPECT_TRUE(DeleteFolderContentsExcept(scratch / "clip", {}));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "clip/linked")));
    EXPECT_TRUE(DeleteFileOrFolderTree(scratch / "link"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(scratch / "link")));
    EXPECT_TRUE(IsFile(outside));
}

// A single read-only file is removed as ForceDeleteFile removes it. A folder is handled as
// DeleteFolderTree handles it: the read-only file stays, the plain one goes, and the answer is
// false.
TEST(Files, DeleteFileOrFolderTreeTakesEachKindAsItsOwnDeleteDoes)
{
    ScratchFolder scratch;
    const std::string locked = scratch.Write("locked.txt", "l");
    MakeReadOnly(locked);
    const std::string lockedInTree = scratch.Write("tree/locked.txt", "l");
    MakeReadOnly(lockedInTree);
    scratch.Write("tree/plain.txt", "p");
    EXPECT_TRUE(DeleteFileOrFolderTree(locked));
    EXPECT_FALSE(IsFile(locked));
    EXPECT_FALSE(DeleteFileOrFolderTree(scratch / "tree"));
    EXPECT_TRUE(IsFile(lockedInTree));
    EXPECT_FALSE(IsFile(scratch / "tree/plain.txt"));
    EXPECT_FALSE(DeleteFileOrFolderTree(scratch / "missing"));
}

// Deleting a read-only file needs no change of its mode: the right to remove
// a name is the folder's.
TEST(Files, ForceDeleteFileChangesNoMode)
{
    // The hard-linked twin shares the file's mode, so its 0444 shows that the deletion changed no
    // mode. ForceDeleteFile answers false for a folder.
    ScratchFolder scratch;
    const std::string locked = scratch.Write("locked.txt", "l");
    MakeReadOnly(locked);
    const std::string twin = scratch / "twin.txt";
    fs::create_hard_link(locked, twin);
    EXPECT_TRUE(ForceDeleteFile(locked));
    EXPECT_EQ(fs::status(twin).permissions(), static_cast<fs::perms>(0444));
    EXPECT_FALSE(ForceDeleteFile(scratch.Path()));
}

// GetFolderFilesSize adds only the files directly in the folder: 1000 + 24 = 1024, without the 500
// bytes in sub. A missing path gives 0.
TEST(Files, Sizes)
{
    ScratchFolder scratch;
    scratch.Write("s/a", std::string(1000, 'a'));
    scratch.Write("s/b", std::string(24, 'b'));
    scratch.Write("s/sub/c", std::string(500, 'c')); // not entered
    EXPECT_EQ(GetFileSizeOfPath(scratch / "s/a"), 1000u);
    EXPECT_EQ(GetFileSizeOfPath(scratch / "s/missing"), 0u);
    EXPECT_EQ(GetFolderFilesSize(scratch / "s"), 1024u);
    EXPECT_EQ(GetFolderFilesSize(scratch / "missing"), 0u);
}

// The byte pattern i*7 + i/251 keeps changing along the file, so a lost or shifted block would
// show. A folder, a missing file and an empty path all give no value.
TEST(Files, ReadWholeFileGivesEveryByteOrNothing)
{
    ScratchFolder scratch;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{65536}, std::size_t{200001}}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        const auto read = ReadWholeFile(scratch.Write("f" + std::to_string(size), bytes));
        ASSERT_TRUE(read);
        EXPECT_TRUE(std::string(read->begin(), read->end()) == bytes);
    }
    fs::create_directory(scratch / "folder");
    EXPECT_FALSE(ReadWholeFile(scratch / "folder"));
    EXPECT_FALSE(ReadWholeFile(scratch / "missing"));
    EXPECT_FALSE(ReadWholeFile(""));
}

// Each existing component is respelled as stored on disk, a trailing slash is kept, and a missing
// component keeps the spelling given. With the third argument true, a folder or a missing file
// fails, and out keeps its value.
TEST(Files, GetLongPathSpellsComponentsAsOnDisk)
{
    ScratchFolder scratch;
    const std::string file = scratch.Write("Layouts/Image/Image001.EFF", "x");
    std::string out = "unchanged";

    ASSERT_TRUE(GetLongPath(out, scratch / "layouts/IMAGE/image001.eff", true));
    EXPECT_EQ(out, file);
    ASSERT_TRUE(GetLongPath(out, scratch / "LAYOUTS/image/", false));
    EXPECT_EQ(out, scratch / "Layouts/Image/");
    // A missing component is kept as given, not dropped.
    ASSERT_TRUE(GetLongPath(out, scratch / "layouts/New/a.jpg", false));
    EXPECT_EQ(out, scratch / "Layouts/New/a.jpg");

    out = "unchanged";
    EXPECT_FALSE(GetLongPath(out, scratch / "layouts/image", true)); // a folder
    EXPECT_FALSE(GetLongPath(out, scratch / "layouts/none.eff", true));
    EXPECT_EQ(out, "unchanged");
}

// Only a missing folder level is created. A path that already exists, even with a trailing slash,
// counts as success; a file in the path or an empty path fails.
TEST(Files, CreateFolderPathCreatesEveryMissingLevel)
{
    ScratchFolder scratch;
    fs::create_directory(scratch / "a");
    EXPECT_TRUE(CreateFolderPath(scratch / "a/b/c"));
    EXPECT_TRUE(IsDirectory(scratch / "a/b/c"));
    EXPECT_TRUE(CreateFolderPath(scratch / "a/b/c/")); // already there
    scratch.Write("file");
    EXPECT_FALSE(CreateFolderPath(scratch / "file/sub"));
    EXPECT_FALSE(CreateFolderPath(""));
}

// The variable names the shared root and is unset right after the call, so later tests never see
// it even when a check below fails. The folder created directly under the root gets mode 01777,
// while the root itself gets no sticky bit.
TEST(Files, CreateFolderPathOpensTheSharedFolderToEveryone)
{
    ScratchFolder scratch;
    ::setenv("ZAV_SHARED_DATA_DIR", (scratch / "common").c_str(), 1);
    EXPECT_TRUE(CreateFolderPath(scratch / "common/UDL/mine"));
    ::unsetenv("ZAV_SHARED_DATA_DIR");

    struct stat st;
    ASSERT_EQ(::stat((scratch / "common/UDL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 01777u);
    ASSERT_EQ(::stat((scratch / "common").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 01000, 0u); // its parent gets default rights
}

// A zero length truncates an existing file to empty and still succeeds. An empty path, a null
// buffer with a nonzero length, and a missing parent folder each fail.
TEST(Files, WriteBufferToFile)
{
    ScratchFolder scratch;
    const std::string path = scratch / "out.bin";
    const char bytes[] = {'a', '\0', 'b'};
    EXPECT_TRUE(WriteBufferToFile(path, bytes, sizeof bytes));
    EXPECT_EQ(GetFileSizeOfPath(path), 3u);
    EXPECT_TRUE(WriteBufferToFile(path, bytes, 0)); // truncates to an empty file
    EXPECT_TRUE(IsFile(path));
    EXPECT_EQ(GetFileSizeOfPath(path), 0u);
    EXPECT_FALSE(WriteBufferToFile("", bytes, 1));
    EXPECT_FALSE(WriteBufferToFile(path, nullptr, 1));
    EXPECT_FALSE(WriteBufferToFile(scratch / "missing/out.bin", bytes, 1));
}

// The module folder ends with a slash and holds the running test program, core_tests.
TEST(Files, ModuleFolderIsTheFolderOfTheTestProgram)
{
    std::string folder;
    ASSERT_TRUE(GetModuleFolder(folder));
    EXPECT_EQ(folder.back(), '/');
    EXPECT_TRUE(IsFile(folder + "core_tests"));
}
