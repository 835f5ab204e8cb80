/*
 * Exercises the file wrapper and the path helpers through gtest. A fixture gives each test its own
 * empty temporary folder and removes it afterwards. The tests check read and write error codes and
 * byte counts, exclusive creation, size limits and non-regular files, and splitting and comparing
 * backslash-separated paths without breaking double-byte characters. The last test checks that the
 * guard turns thrown values into codes.
 */
#include "FrameKit/FileUtil.h"
#include "FrameKit/PackageErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FileUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder name joins the process id and the test name, so concurrent test processes and
        // different tests never share a folder.
        dir = fs::temp_directory_path() / ("framekit-file-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clearing first drops anything left by an earlier run that stopped before TearDown.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the returned path is opened.
    std::string Make(const std::string& name, const std::string& bytes)
    {
        std::string p = (dir / name).string();
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    fs::path dir;
};

TEST_F(FileUtilTest, ShortReadGivesIoErrorAndReportsBytesRead)
{
    std::string p = Make("sixty.bin", std::string(60, 'x'));
    ZAV_FileUtil file(p.c_str(), false, false);
    char buf[100];
    std::uint32_t got = 0;
    // Asking 100 bytes of a 60-byte file is an I/O error, yet the count still reports the 60 bytes
    // that arrived.
    EXPECT_EQ(file.Read(100, buf, &got), ZAV_ERR_FILE_IO);
    EXPECT_EQ(got, 60u);
    EXPECT_EQ(file.Read(60, buf, &got), ZAV_OK);
    // A null buffer is an argument error, not an I/O error.
    EXPECT_EQ(file.Read(1, nullptr, &got), ZAV_ERR_ARGUMENT);
}

TEST_F(FileUtilTest, ExclusiveCreateKeepsAnExistingFile)
{
    std::string p = Make("kept.txt", "original");
    {
        ZAV_FileUtil file(p.c_str(), true, true);
        // With both flags true, opening a file that already exists fails and the object stays
        // closed.
        EXPECT_FALSE(file.IsOpen());
        std::uint32_t written = 7;
        // The failed write resets the count from 7 to 0, so the count can be trusted even on
        // failure.
        EXPECT_EQ(file.Write(3, &written, "new"), ZAV_ERR_FILE_IO);
        EXPECT_EQ(written, 0u);
    }
    // Reading the file back shows the refused open neither truncated nor overwrote it.
    std::ifstream in(p);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, "original");

    std::string fresh = (dir / "fresh.txt").string();
    {
        ZAV_FileUtil file(fresh.c_str(), true, true);
        ASSERT_TRUE(file.IsOpen());
        std::uint32_t written = 0;
        EXPECT_EQ(file.Write(5, &written, "hello"), ZAV_OK);
        EXPECT_EQ(written, 5u);
        std::uint32_t size = 0;
        EXPECT_EQ(file.GetSize(&size), ZAV_OK);
        EXPECT_EQ(size, 5u);
    }
}

TEST_F(FileUtilTest, SizeRefusesMissingFifoAndFilesOf4GiB)
{
    std::uint32_t size = 0;
    std::string missing = (dir / "missing").string();
    EXPECT_EQ(ZAV_FileUtil(missing.c_str(), false, false).GetSize(&size), ZAV_ERR_FILE_IO);

    std::string fifo = (dir / "pipe").string();
    // Opening a FIFO for reading blocks until a writer appears, so this test would hang if either
    // call waited instead of returning an I/O error.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    char buf[4];
    EXPECT_EQ(ZAV_FileUtil(fifo.c_str(), false, false).GetSize(&size), ZAV_ERR_FILE_IO);
    EXPECT_EQ(ZAV_FileUtil(fifo.c_str(), false, false).Read(4, buf), ZAV_ERR_FILE_IO);

    std::string sparse = (dir / "sparse").string();
    {
        std::ofstream(sparse, std::ios::binary) << "x";
    }
    // The one-byte file is extended to exactly 2^32 bytes without writing data; that size does not
    // fit the 32-bit result, so GetSize reports an error instead of a wrapped value.
    ASSERT_EQ(::truncate(sparse.c_str(), 4294967296LL), 0);
    EXPECT_EQ(ZAV_FileUtil(sparse.c_str(), false, false).GetSize(&size), ZAV_ERR_FILE_IO);

    EXPECT_TRUE(FileExists(dir.c_str()));
    EXPECT_TRUE(IsFolder(dir.c_str()));
    EXPECT_FALSE(IsFolder(sparse.c_str()));
}

TEST(FramePaths, NamePartsSplitOnlyAtRealSeparators)
{
    // 0x95 0x5C is one double-byte character whose trail byte looks like "\".
    const char sjis[] = "dir\\\x95\x5C.usd";
    char name[32];
    ASSERT_EQ(GetFileNamePart(sjis, name, sizeof name), ZAV_OK);
    EXPECT_STREQ(name, "\x95\x5C.usd");
    // Each 0x5C here trails a lead byte, so the whole string is one name with no separator.
    const char trailOnly[] = "\x95\x5C\x95\x5C";
    ASSERT_EQ(GetFileNamePart(trailOnly, name, sizeof name), ZAV_OK);
    EXPECT_STREQ(name, trailOnly);
    // The name "abcdef" plus its terminator needs 7 bytes but only 6 are given, so the call fails
    // and leaves an empty string rather than a cut name.
    EXPECT_EQ(GetFileNamePart("a\\abcdef", name, 6), ZAV_ERR_ARGUMENT);
    EXPECT_STREQ(name, "");
    char unterminated[300];
    std::memset(unterminated, 'a', sizeof unterminated);
    EXPECT_EQ(GetFileNamePart(unterminated, name, sizeof name), ZAV_ERR_ARGUMENT);

    char folder[256], file[256];
    // The path is cut at the last real separator, and that separator goes into neither half.
    SplitFolderAndName("one\\two\\three.usd", folder, file);
    EXPECT_STREQ(folder, "one\\two");
    EXPECT_STREQ(file, "three.usd");
    SplitFolderAndName("\\top.usd", folder, file);
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(file, "top.usd");
    // sjis + 4 starts at the lead byte, so the trailing 0x5C is no separator and the folder stays
    // empty.
    SplitFolderAndName(sjis + 4, folder, file);
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(file, "\x95\x5C.usd");
}

TEST(FramePaths, ReplaceAndCompare)
{
    char path[261] = "a\\b\\old.usd";
    ReplaceFileName(path, "new.usd");
    EXPECT_STREQ(path, "a\\b\\new.usd");
    // An empty new name leaves the path unchanged.
    ReplaceFileName(path, "");
    EXPECT_STREQ(path, "a\\b\\new.usd");
    char bare[261] = "old.usd";
    ReplaceFileName(bare, "other.usd");
    EXPECT_STREQ(bare, "other.usd");
    // A name never reaches past the 260 bytes of a path: a name that would
    // start there is left out, one that starts just before is cut to fit.
    for (const std::size_t separatorAt : {std::size_t{259}, std::size_t{258}}) {
        char longPath[300] = {};
        std::memset(longPath, 'a', separatorAt);
        std::strcpy(longPath + separatorAt, "\\old.usd");
        ReplaceFileName(longPath, "new.usd");
        // With the separator at 259, the name would start at byte 260 and is dropped. At 258, it
        // starts at 259 and keeps only "n" before the terminator at 260.
        const std::string expected = std::string(separatorAt, 'a') + "\\" + (separatorAt == 259 ? "" : "n");
        EXPECT_EQ(std::string(longPath), expected) << separatorAt;
    }

    EXPECT_TRUE(SamePath("A\\B.USD", "a\\b.usd"));
    EXPECT_FALSE(SamePath("a\\b.usd", "a\\c.usd"));
    // Only the name parts are compared; the last argument true makes the comparison case
    // sensitive.
    EXPECT_TRUE(SameFileName("x\\Pic.JPG", "y\\pic.jpg", false));
    EXPECT_FALSE(SameFileName("x\\Pic.JPG", "y\\pic.jpg", true));
    // A double-byte character's trail byte is compared as it is, never case
    // folded, wherever the character stands, the end of the name included:
    // 0x83 0x41 and 0x83 0x61 are two different katakana.
    for (const char* tail : {"", ".usd"}) {
        SCOPED_TRACE(tail);
        const std::string upper = std::string("dir\\\x83\x41") + tail,
                          lower = std::string("dir\\\x83\x61") + tail;
        EXPECT_FALSE(SamePath(upper.c_str(), lower.c_str()));
        EXPECT_FALSE(SameFileName(upper.c_str(), lower.c_str(), false));
        EXPECT_TRUE(SamePath(upper.c_str(), ("DIR\\\x83\x41" + std::string(tail)).c_str()));
    }
    // The extension is accepted with or without its dot and in either case; a name with no dot has
    // none, even when it equals the text.
    EXPECT_TRUE(HasExtension("usd", "dir\\LAYOUT.USD"));
    EXPECT_TRUE(HasExtension(".usm", "set.usm"));
    EXPECT_FALSE(HasExtension("usd", "usd"));

    const char text[] = "a\x95\x5C"
                        "b";
    // Offset 2 is the trail byte of the double-byte character, so it is no boundary.
    EXPECT_TRUE(IsCharBoundary(text, 1));
    EXPECT_FALSE(IsCharBoundary(text, 2));
    EXPECT_TRUE(IsCharBoundary(text, 3));
    EXPECT_TRUE(IsTerminatedWithin("abc", 4));
    EXPECT_FALSE(IsTerminatedWithin("abc", 3));
}

TEST(FrameGuard, IntegerCodesAndOtherFailures)
{
    // A thrown int becomes the returned code, a thrown bad_alloc becomes ZAV_ERR_UNEXPECTED, and a
    // normal return passes through.
    EXPECT_EQ(ZavGuard([]() -> int { throw 6001; }), 6001);
    EXPECT_EQ(ZavGuard([]() -> int { throw std::bad_alloc(); }), ZAV_ERR_UNEXPECTED);
    EXPECT_EQ(ZavGuard([] { return ZAV_OK; }), ZAV_OK);
}

} // namespace
