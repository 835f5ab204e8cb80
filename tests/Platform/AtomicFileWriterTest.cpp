/*
 * These tests cover whole-file replacement through WriteFileAtomically and AtomicFileWriter. A
 * write goes into a staged file in the target's folder and becomes the target only on success.
 * SteppingFileSystem makes a chosen step fail, only for the calls of the thread that installed it
 * and only while it is in scope. The tests then check that the target, the folder listing, the
 * permissions and the owner stay as before. Any SystemRefusal that was noted is read back with
 * TakeSystemRefusal. Each test starts with an empty folder from the fixture, and File and Folder
 * build paths inside it.
 */
#include "Platform/AtomicFileWriter.h"

#include "Platform/SystemRefusal.h"
#include "Platform/support/FolderNames.h"
#include "Save/support/SteppingFileSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    // The temporary stream writes and closes within this one statement, and binary mode writes
    // bytes such as "\r\n" exactly as given.
    std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A missing file makes the stream fail, so this returns an empty string rather than throwing.
    return {std::istreambuf_iterator<char>(in), {}};
}

// The default mode applies only to a newly made file and is reduced by the umask, as the umask
// test shows.
bool Replace(const std::string& path, const std::string& text, mode_t mode = 0666)
{
    return WriteFileAtomically(path, text.data(), text.size(), mode);
}

class AtomicFileWriterTest : public ::testing::Test
{
protected:
    std::string File(const std::string& name) const { return m_folder.path().toStdString() + "/" + name; }
    std::string Folder() const { return m_folder.path().toStdString(); }

    // QTemporaryDir removes its folder and contents on destruction, so each test's FolderNames
    // listing starts empty.
    QTemporaryDir m_folder;
};

// The step that failed leaves the system's reason for the message that
// follows, with the entry concerned: the folder that refused the new file,
// the new file that could not be written, or the target it could not become.
TEST_F(AtomicFileWriterTest, AFailingStepNotesTheEntryAndTheSystemsReason)
{
    const std::string path = File("target.txt");
    struct Case
    {
        WriteFault fault;
        int error;
        // The staged file's full name is not fixed, so that case checks only its folder and its
        // name's prefix.
        std::string entry; // empty: the new file beside the target
    } cases[] = {
        {WriteFault::Open, ENOSPC, Folder()},
        {WriteFault::MiddleWrite, ENOSPC, ""},
        {WriteFault::Sync, EIO, path},
        {WriteFault::Rename, EXDEV, path},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WriteFaultName(c.fault));
        // This clears any refusal noted earlier, so the one read after the write comes only from
        // this case.
        TakeSystemRefusal();
        {
            // The inner braces remove the stepping layer before the refusal is read, so the next
            // case and the final clean write run without a fault.
            SteppingFileSystem calls;
            calls.FailWrite(c.fault);
            ASSERT_FALSE(Replace(path, std::string(4096, 'n')));
        }
        const SystemRefusal refusal = TakeSystemRefusal();
        EXPECT_EQ(refusal.error, c.error);
        if (c.entry.empty()) {
            EXPECT_EQ(std::filesystem::path(refusal.path).parent_path(), Folder());
            // rfind with position 0 is a prefix test: a name such as ".target.txt" followed by
            // more characters gives 0, and any other name gives npos.
            EXPECT_EQ(std::filesystem::path(refusal.path).filename().string().rfind(".target.txt", 0), 0u)
                << refusal.path;
        } else {
            EXPECT_EQ(refusal.path, c.entry);
        }
    }
    // A write that succeeds notes nothing.
    TakeSystemRefusal();
    ASSERT_TRUE(Replace(path, "fine"));
    EXPECT_TRUE(TakeSystemRefusal().Empty());
}

TEST_F(AtomicFileWriterTest, EveryFailingStepLeavesTheTargetAndNoTemporaryFile)
{
    const std::string previous = "previous good contents\r\n";
    const std::string next(4096, 'n');
    for (const WriteFault fault :
         {WriteFault::Open, WriteFault::MiddleWrite, WriteFault::Sync, WriteFault::Rename}) {
        const std::string path = File("target.txt");
        WriteText(path, previous);
        // The listing is taken after the previous contents are written, so an equal listing
        // afterwards means no staged file was left behind.
        const auto before = FolderNames(Folder());
        {
            SteppingFileSystem calls;
            calls.FailWrite(fault);
            EXPECT_FALSE(Replace(path, next)) << WriteFaultName(fault);
            EXPECT_GE(calls.Refusals(), 1) << WriteFaultName(fault);
            // Every file opened must be a sibling of the target, never the target itself, so a
            // failure can never leave the target half written.
            for (const auto& opened : calls.PathsOfCall("Open")) {
                EXPECT_NE(opened, path) << "the target itself was opened";
                EXPECT_EQ(std::filesystem::path(opened).parent_path(), Folder());
            }
        }
        EXPECT_EQ(ReadText(path), previous) << WriteFaultName(fault);
        EXPECT_EQ(FolderNames(Folder()), before) << WriteFaultName(fault);
    }
}

TEST_F(AtomicFileWriterTest, AFailedWriteOfANewFileCreatesNothing)
{
    for (const WriteFault fault :
         {WriteFault::Open, WriteFault::MiddleWrite, WriteFault::Sync, WriteFault::Rename}) {
        SteppingFileSystem calls;
        calls.FailWrite(fault);
        EXPECT_FALSE(Replace(File("new.txt"), std::string(100, 'x'))) << WriteFaultName(fault);
        // No iteration may leave a file, so a leak at any fault also fails every later iteration.
        EXPECT_TRUE(FolderNames(Folder()).empty()) << WriteFaultName(fault);
    }
}

TEST_F(AtomicFileWriterTest, SuccessReplacesTheContentsAndKeepsThePermissions)
{
    // Modes such as 0604 or 0755 could not come from 0666 less the umask, so they pass only if the
    // existing file's mode is carried over.
    for (const unsigned mode : {0600u, 0640u, 0604u, 0755u}) {
        const std::string path = File("kept.bin");
        // The old contents are longer than the new ones, so a leftover tail would show up in
        // ReadText.
        WriteText(path, "a much longer previous content than the next one");
        ASSERT_EQ(::chmod(path.c_str(), mode), 0);
        // The length constructor keeps the embedded NUL, so all 16 bytes must arrive and not just
        // the 5 before it.
        const std::string next("short\0with a NUL", 16);
        EXPECT_TRUE(Replace(path, next));
        EXPECT_EQ(ReadText(path), next);
        // std::oct prints the expected mode in octal when the check fails.
        EXPECT_EQ(FileMode(path), mode) << std::oct << mode;
        EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"kept.bin"});
    }
}

TEST_F(AtomicFileWriterTest, SuccessKeepsTheOwnerWhereTheSystemAllowsIt)
{
    // Only the superuser can chown a file to other ids, so without that the test cannot set up a
    // foreign owner.
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser may give a file away";
    const std::string path = File("theirs.txt");
    WriteText(path, "old");
    ASSERT_EQ(::chown(path.c_str(), 4321, 4322), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0620), 0);
    EXPECT_TRUE(Replace(path, "new"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file type.
    EXPECT_EQ(st.st_mode & 07777, 0620u);
    EXPECT_EQ(ReadText(path), "new");
}

TEST_F(AtomicFileWriterTest, ANewFileGetsTheAskedModeLessTheUmask)
{
    // umask returns the old mask so it can be restored. With 022, 0666 becomes 0644, and 0600
    // stays 0600.
    const mode_t mask = ::umask(022);
    EXPECT_TRUE(Replace(File("new.bin"), "x", 0666));
    EXPECT_TRUE(Replace(File("private.bin"), "", 0600));
    ::umask(mask);
    EXPECT_EQ(FileMode(File("new.bin")), 0644u);
    EXPECT_EQ(FileMode(File("private.bin")), 0600u);
    // An empty write still succeeds and leaves a file of zero length.
    EXPECT_EQ(ReadText(File("private.bin")), "");
}

TEST_F(AtomicFileWriterTest, AWriteThroughALinkReplacesTheLinkedFileAndKeepsTheLink)
{
    std::filesystem::create_directory(File("real"));
    WriteText(File("real/data.txt"), "old");
    // A relative link target is resolved from the link's own folder, so the link leads to
    // real/data.txt inside the fixture folder.
    std::filesystem::create_symlink("real/data.txt", File("link.txt"));
    EXPECT_TRUE(Replace(File("link.txt"), "new"));
    EXPECT_TRUE(std::filesystem::is_symlink(File("link.txt")));
    EXPECT_EQ(ReadText(File("real/data.txt")), "new");
    // The staged file is made beside the linked file in real, and none may remain there.
    EXPECT_EQ(FolderNames(File("real")), std::set<std::string>{"data.txt"});
}

// Written at a name of an open folder, whatever stands at the name is
// replaced and never written through: nothing outside the folder changes,
// and a regular file keeps its permissions. A folder there stops the write.
TEST_F(AtomicFileWriterTest, AWriteAtANameOfAnOpenFolderReplacesWhatStandsThereAndNothingBeyond)
{
    std::filesystem::create_directory(File("settings"));
    std::filesystem::create_directory(File("elsewhere"));
    WriteText(File("elsewhere/target"), "theirs");
    struct Case
    {
        const char* what;
        std::function<void(const std::string& at)> stand;
        bool written;
        mode_t mode;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const std::string&) {}, true, 0644},
        {"a link to a file elsewhere",
         [&](const std::string& at) { std::filesystem::create_symlink(File("elsewhere/target"), at); }, true,
         0644},
        {"a link to a missing file elsewhere",
         [&](const std::string& at) { std::filesystem::create_symlink(File("elsewhere/missing"), at); }, true,
         0644},
        {"a private file",
         [](const std::string& at) {
             WriteText(at, "old");
             ::chmod(at.c_str(), 0600);
         },
         true, 0600},
        {"a pipe", [](const std::string& at) { ::mkfifo(at.c_str(), 0644); }, true, 0644},
        {"a folder", [](const std::string& at) { std::filesystem::create_directory(at); }, false, 0},
    };
    // With umask 022, a newly made regular file gets 0644, which is the mode the cases expect.
    const mode_t umask = ::umask(022);
    int i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own name, so no case meets another's entry. The count i is reused
        // below to list the expected names.
        const std::string name = "settings" + std::to_string(i++) + ".ini";
        const std::string at = File("settings/" + name);
        c.stand(at);
        // O_DIRECTORY makes the open fail unless the path is a folder, and UniqueFd closes the
        // descriptor at the end of each iteration.
        const UniqueFd folder(::open(File("settings").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        AtomicFileWriter writer;
        // The && chain stops at the first step that fails, so written is true only if OpenAt,
        // Write and Commit all succeed.
        const bool written = writer.OpenAt(folder.Get(), name) && writer.Write("mine", 4) && writer.Commit();
        EXPECT_EQ(written, c.written);
        struct stat st;
        // lstat looks at the name itself, so a link still standing there would be seen as a link
        // and fail the S_ISREG check.
        ASSERT_EQ(::lstat(at.c_str(), &st), 0);
        if (c.written) {
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, c.mode);
            EXPECT_EQ(ReadText(at), "mine");
        } else {
            EXPECT_TRUE(S_ISDIR(st.st_mode));
        }
    }
    ::umask(umask);
    // Links in the cases point at this file, and it must be untouched, with no file added beside
    // it.
    EXPECT_EQ(ReadText(File("elsewhere/target")), "theirs");
    EXPECT_EQ(FolderNames(File("elsewhere")), std::set<std::string>{"target"});
    std::set<std::string> names;
    for (int n = 0; n < i; ++n)
        names.insert("settings" + std::to_string(n) + ".ini");
    EXPECT_EQ(FolderNames(File("settings")), names) << "no temporary file stays";
}

TEST_F(AtomicFileWriterTest, EveryKindOfLinkIsWrittenThroughInTheTargetsOwnFolder)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links; // name, what it points to
        std::string target;                                     // below the test's folder
        // When the target does not exist, the link dangles and the write must create the file it
        // points to.
        bool targetExists;
    } cases[] = {
        {"relative, into another folder", {{"link.txt", "real/data.txt"}}, "real/data.txt", true},
        {"absolute", {{"link.txt", "@/real/data.txt"}}, "real/data.txt", true},
        {"to a file not made yet", {{"link.txt", "real/new.txt"}}, "real/new.txt", false},
        {"a chain of two", {{"link.txt", "mid.txt"}, {"mid.txt", "real/data.txt"}}, "real/data.txt", true},
        {"relative to the link's own folder",
         {{"real/link.txt", "../other/data.txt"}},
         "other/data.txt",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const std::string base = folder.path().toStdString();
        std::filesystem::create_directory(base + "/real");
        std::filesystem::create_directory(base + "/other");
        if (c.targetExists)
            WriteText(base + "/" + c.target, "old");
        for (const auto& [name, to] : c.links)
            std::filesystem::create_symlink(to.front() == '@' ? base + to.substr(1) : to, base + "/" + name);
        const std::string link = base + "/" + c.links.front().first;
        SteppingFileSystem calls;
        calls.StepWrites();
        EXPECT_TRUE(Replace(link, "new"));
        for (const auto& made : c.links)
            EXPECT_TRUE(std::filesystem::is_symlink(base + "/" + made.first)) << made.first;
        EXPECT_EQ(ReadText(base + "/" + c.target), "new");
        const std::vector<std::string> opened = calls.PathsOfCall("Open");
        // Exactly one file is opened, and it must sit in the final target's folder, not in the
        // folder of the link that was named.
        ASSERT_EQ(opened.size(), 1u);
        const std::string targetFolder = std::filesystem::path(base + "/" + c.target).parent_path().string();
        // lexically_normal turns paths such as base/real/../other into base/other, so the case
        // with a relative "../" target compares equal.
        EXPECT_EQ(std::filesystem::path(opened.front()).parent_path().lexically_normal().string(),
                  std::filesystem::path(targetFolder).lexically_normal().string());
        // After a successful commit the staged name is gone, having become the target.
        EXPECT_FALSE(std::filesystem::exists(opened.front()));
    }
}

// Another user may rename the folder while the file is written: the file is
// placed, and a failed one removed, in the folder the writer opened, never in
// whatever now holds that folder's old name.
TEST_F(AtomicFileWriterTest, TheFileIsPlacedInTheFolderItWasOpenedInWhateverHoldsItsNameMeanwhile)
{
    // Both paths are tried, because a discard must also remove its staged file from the folder
    // that was opened.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        const std::string folder = File("layouts");
        const std::string moved = File("moved");
        std::filesystem::create_directory(folder);
        WriteText(folder + "/page.usd", "old");
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(folder + "/page.usd"));
        ASSERT_TRUE(writer.Write("new", 3));
        // The folder is swapped after Open: the original moves aside, and a new folder with a
        // planted file takes its name.
        std::filesystem::rename(folder, moved);
        std::filesystem::create_directory(folder);
        WriteText(folder + "/page.usd", "planted");
        if (commit)
            EXPECT_TRUE(writer.Commit());
        else
            writer.Discard();
        EXPECT_EQ(ReadText(moved + "/page.usd"), commit ? "new" : "old");
        EXPECT_EQ(FolderNames(moved), std::set<std::string>{"page.usd"});
        EXPECT_EQ(ReadText(folder + "/page.usd"), "planted");
        EXPECT_EQ(FolderNames(folder), std::set<std::string>{"page.usd"});
        // Both folders are removed so the next iteration can make them again under the same names.
        std::filesystem::remove_all(folder);
        std::filesystem::remove_all(moved);
    }
}

TEST_F(AtomicFileWriterTest, MissingFolderOrFolderTargetFails)
{
    // Missing folders are not created, and the write fails instead.
    EXPECT_FALSE(Replace(File("no/such/folder/a.txt"), "x"));
    std::filesystem::create_directory(File("dir"));
    EXPECT_FALSE(Replace(File("dir"), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(File("dir")));
    EXPECT_FALSE(Replace("", "x"));
    // Of the three failures, only the folder made on purpose may remain.
    EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"dir"});
}

TEST_F(AtomicFileWriterTest, APipeNoOneReadsIsRefusedAtOnceAndStaysAPipe)
{
    // Opening a FIFO with no reader for writing would block, so this test would hang if the write
    // opened the pipe itself that way.
    ASSERT_EQ(::mkfifo(File("pipe").c_str(), 0666), 0);
    EXPECT_FALSE(Replace(File("pipe"), "x"));
    EXPECT_TRUE(std::filesystem::is_fifo(File("pipe")));
    EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"pipe"});
}

TEST_F(AtomicFileWriterTest, AWriterNotCommittedIsDiscarded)
{
    const std::string path = File("a.txt");
    WriteText(path, "old");
    {
        // The writer goes out of scope without Commit, which must discard the staged file and keep
        // the old contents.
        AtomicFileWriter writer;
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.Write("new", 3));
        EXPECT_EQ(FolderNames(Folder()).size(), 2u); // the staged file sits beside the target
    }
    EXPECT_EQ(ReadText(path), "old");
    EXPECT_EQ(FolderNames(Folder()), std::set<std::string>{"a.txt"});
    // A writer that was never opened refuses both Write and Commit.
    AtomicFileWriter unopened;
    EXPECT_FALSE(unopened.Write("x", 1));
    EXPECT_FALSE(unopened.Commit());
}

TEST_F(AtomicFileWriterTest, AnInstalledFileLayerBelongsToItsThread)
{
    // The layer is installed on this thread only. The other thread's write therefore succeeds, and
    // only this thread's rename counts as a refusal.
    SteppingFileSystem calls;
    calls.FailWrite(WriteFault::Rename);
    bool otherThread = false;
    // join runs before the checks, so otherThread is read only after the thread has set it.
    std::thread([&] { otherThread = Replace(File("other.txt"), "x"); }).join();
    EXPECT_TRUE(otherThread);
    EXPECT_FALSE(Replace(File("this.txt"), "x"));
    EXPECT_EQ(calls.Refusals(), 1);
}

} // namespace
