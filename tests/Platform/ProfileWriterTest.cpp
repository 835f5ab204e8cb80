/*
 * Tests for WriteProfileValue, the call that changes or adds one key in a profile file. Each test
 * writes exact bytes into a fresh temporary folder, calls the writer, and then compares the raw
 * bytes with ReadText. It also reads the value back through ProfileReader, so writer and reader
 * are checked to agree. The cases cover a key replaced in place, keys and sections appended in the
 * file's own line-end style, a new file written in Shift-JIS, input that is refused, and injected
 * file-system faults that must leave the file as it was.
 */
#include "Platform/ProfileWriter.h"

#include "Platform/ProfileReader.h"
#include "Platform/support/FolderNames.h"
#include "Save/support/SteppingFileSystem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iterator>

namespace {

// Binary mode, so the CR LF and lone CR bytes in the cases reach the disk exactly as written.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Each test gets its own QTemporaryDir, which is removed with the fixture, so file names can
// repeat across tests.
class ProfileWriterTest : public ::testing::Test
{
protected:
    // Only joins the name to the folder path; nothing is created here.
    std::string File(const std::string& name) const { return m_folder.path().toStdString() + "/" + name; }

    QTemporaryDir m_folder;
};

// Comments, quotes, blank lines, a later section of the same name and an LF
// line among CR LF ones: only the one value may change.
const std::string kMixed = "; leading comment\r\n"
                           "[Other]\r\n"
                           "HdCapacity=7\r\n"
                           "\r\n"
                           "[header]\r\n"
                           "HdRevision=01.00 ; kept\r\n"
                           "HdTitle=\"a;b\"\n"
                           "  hdcapacity = 0\r\n"
                           "HdThumbnail=\".\\A\\THUMB.USF\"\r\n"
                           "\r\n"
                           "[HEADER]\r\n"
                           "HdCapacity=9\r\n";

// The first match is "  hdcapacity = 0" under [header]. It comes before [HEADER], and the [Other]
// key does not count, which shows that section and key names match case-insensitively.
TEST_F(ProfileWriterTest, ReplacesTheFirstMatchingKeyAndKeepsEveryOtherByte)
{
    const std::string path = File("a.usd");
    WriteText(path, kMixed);
    ASSERT_TRUE(WriteProfileValue(path, "HEADER", "HdCapacity", "1234"));
    std::string expected = kMixed;
    const std::string old = "  hdcapacity = 0\r\n";
    // The key's spelling and the text before '=' are kept, while the space after '=' goes with the
    // old value: "  hdcapacity = 0" becomes "  hdcapacity =1234".
    expected.replace(expected.find(old), old.size(), "  hdcapacity =1234\r\n");
    EXPECT_EQ(ReadText(path), expected);
    EXPECT_EQ(ReadProfileInt(path, "HEADER", "HdCapacity", -1), 1234);
}

TEST_F(ProfileWriterTest, AddsMissingKeysAndSectionsWithTheFilesLineEnds)
{
    struct Case
    {
        // Used only as the trace label.
        const char* name;
        // File bytes before the write; after is the exact expected result.
        std::string before;
        const char* section;
        std::string after;
    };
    // Line ends follow the file: LF-only files get LF, while empty files and files ending in a
    // lone CR get CR LF. A lone CR is not a line end, so "x=1\r" gains "\r\n". The new key goes
    // after the section's last key, before any blank line.
    const Case cases[] = {
        {"key to its section's end, before the blank line", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A",
         "[A]\r\nx=1\r\nk=v\r\n\r\n[B]\r\ny=2\r\n"},
        {"LF-only file", "[A]\nx=1\n[B]\ny=2\n", "B", "[A]\nx=1\n[B]\ny=2\nk=v\n"},
        {"last line without a line end", "[A]\r\nx=1", "A", "[A]\r\nx=1\r\nk=v\r\n"},
        {"last line ending in a lone CR", "[A]\r\nx=1\r", "A", "[A]\r\nx=1\r\r\nk=v\r\n"},
        {"section line ending in a lone CR", "[A]\r", "A", "[A]\r\r\nk=v\r\n"},
        {"empty section", "[A]\r\n[B]\r\n", "a", "[A]\r\nk=v\r\n[B]\r\n"},
        {"section to the file's end", "[A]\nx=1", "C", "[A]\nx=1\n[C]\nk=v\n"},
        {"empty file", "", "S", "[S]\r\nk=v\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = File("case.ini");
        WriteText(path, c.before);
        // Every case writes k=v into the named section; "a" matching [A] again shows
        // case-insensitive section names.
        ASSERT_TRUE(WriteProfileValue(path, c.section, "k", "v"));
        EXPECT_EQ(ReadText(path), c.after);
        EXPECT_EQ(ReadProfileString(path, c.section, "k"), "v");
    }
}

TEST_F(ProfileWriterTest, CreatesAMissingFileAndWritesShiftJis)
{
    const std::string path = File("new.ini");
    // The value is given in UTF-8.
    ASSERT_TRUE(WriteProfileValue(path, "HEADER", "HdTitle", "\xE5\x86\x99\xE7\x9C\x9F")); // 写真
    // The file holds the Shift-JIS bytes, not the UTF-8 ones, under a new section with CR LF line
    // ends.
    EXPECT_EQ(ReadText(path), "[HEADER]\r\nHdTitle=\x8e\xca\x90\x5e\r\n");
    EXPECT_EQ(ReadProfileString(path, "HEADER", "HdTitle"), "\xE5\x86\x99\xE7\x9C\x9F");
}

TEST_F(ProfileWriterTest, RefusesWhatItCannotWriteAndLeavesTheFile)
{
    const std::string path = File("a.ini");
    WriteText(path, kMixed);
    // A value with a line break would plant a second key, so it is refused.
    EXPECT_FALSE(WriteProfileValue(path, "HEADER", "HdCapacity", "1\r\nHdX=2"));
    EXPECT_FALSE(WriteProfileValue(path, "HEADER", "HdCapacity", "\xF0\x9F\x98\x80")); // no Shift-JIS form
    // An '=' in the key, an empty section and a file in a missing folder are refused too.
    EXPECT_FALSE(WriteProfileValue(path, "HEADER", "Hd=Capacity", "1"));
    EXPECT_FALSE(WriteProfileValue(path, "", "HdCapacity", "1"));
    EXPECT_FALSE(WriteProfileValue(File("missing/a.ini"), "HEADER", "HdCapacity", "1"));
    // Checked once, after all five refusals: none of them touched the file.
    EXPECT_EQ(ReadText(path), kMixed);
}

TEST_F(ProfileWriterTest, AFailedRewriteLeavesTheFileAsItWas)
{
    for (WriteFault fault :
         {WriteFault::Open, WriteFault::MiddleWrite, WriteFault::Sync, WriteFault::Rename}) {
        SCOPED_TRACE(WriteFaultName(fault));
        const std::string path = File("a.usd");
        WriteText(path, kMixed);
        SteppingFileSystem calls;
        // SteppingFileSystem makes the chosen step of the write fail.
        calls.FailWrite(fault, 8);
        EXPECT_FALSE(WriteProfileValue(path, "HEADER", "HdCapacity", "99"));
        // Proves the fault really hit, so the unchanged file below is not just a write that never
        // ran.
        EXPECT_GT(calls.Refusals(), 0);
        EXPECT_EQ(ReadText(path), kMixed);
        // Only the original file is left in the folder; no partial or extra file stays behind.
        EXPECT_EQ(FolderNames(m_folder.path().toStdString()), std::set<std::string>{"a.usd"});
    }
}

} // namespace
