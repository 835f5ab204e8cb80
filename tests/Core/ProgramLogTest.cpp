/*
 * Tests the process-wide program log by pointing it at a scratch folder with a fixed clock and
 * reading the file back. Each entry is one appended line of a local-time stamp, "zaveditor:" and
 * the text. The file is kept to its owner, cut back once it grows past kMaxBytes, and a link at
 * its name is not written through. LogOperationEnd adds the message number, what the message
 * named, and the checks a FailedCheckTrail saw fail.
 */
#include "Core/ProgramLog.h"

#include "Core/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The process's log pointed at a scratch folder with a fixed clock, and back.
struct LogInFolder
{
    // The log is one shared object, so it is redirected here. Its clock is fixed at 86400 * 365
    // seconds, 1971-01-01 00:00:00 UTC, so every stamp is known in advance.
    LogInFolder()
    {
        GetProgramLog().SetFolder(scratch.Path());
        GetProgramLog().SetClock([] { return std::time_t{86400 * 365}; });
    }
    // Both settings are reset with empty values so no later test writes into this scratch folder
    // or uses this clock.
    ~LogInFolder()
    {
        GetProgramLog().SetFolder({});
        GetProgramLog().SetClock({});
    }
    std::string File() const { return scratch / ProgramLog::kFileName; }

    ScratchFolder scratch;
};

// Formats a time the way the log stamps its lines, in local time, so the expected text matches on
// any time zone.
std::string Stamp(std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

} // namespace

TEST(ProgramLog, EntriesAreStampedLinesAppendedToTheFile)
{
    LogInFolder log;
    EXPECT_EQ(GetProgramLog().FilePath(), log.File());
    GetProgramLog().Write("first");
    GetProgramLog().Write("two\nlines");
    const std::string stamp = Stamp(86400 * 365);
    // The newline inside an entry becomes a space, keeping each entry on one line.
    EXPECT_EQ(ReadAll(log.File()), stamp + " zaveditor: first\n" + stamp + " zaveditor: two lines\n");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(log.File().c_str(), &st), 0);
    // No permission bits for group or others.
    EXPECT_EQ(st.st_mode & 0077, 0u); // the user's own
}

TEST(ProgramLog, AGrownFileKeepsItsNewerHalfFromALineStart)
{
    LogInFolder log;
    // Every entry has the same length, so a cut at a line start leaves a whole multiple of the
    // line.
    const std::string entry(99, 'x');
    const std::string line = Stamp(86400 * 365) + " zaveditor: " + entry + "\n";
    const std::size_t lines = ProgramLog::kMaxBytes / line.size();
    // Filling up to kMaxBytes in whole lines, plus one more, forces one cut.
    for (std::size_t i = 0; i < lines + 1; ++i)
        GetProgramLog().Write(entry);
    const std::string text = ReadAll(log.File());
    EXPECT_LE(text.size(), static_cast<std::size_t>(ProgramLog::kMaxBytes));
    EXPECT_GE(text.size(), static_cast<std::size_t>(ProgramLog::kMaxBytes / 2 - line.size()));
    // A whole number of lines that starts with a full one shows the cut fell at a line start.
    ASSERT_EQ(text.size() % line.size(), 0u);
    EXPECT_EQ(text.substr(0, line.size()), line);
}

TEST(ProgramLog, ALinkInThePlaceOfTheFileIsNotFollowed)
{
    LogInFolder log;
    const std::string elsewhere = log.scratch.Write("elsewhere", "kept");
    std::filesystem::create_symlink(elsewhere, log.File());
    GetProgramLog().Write("entry");
    // The link's target is left as it was.
    EXPECT_EQ(ReadAll(elsewhere), "kept");
}

TEST(ProgramLog, AnOperationEndNamesWhereItsChecksFailed)
{
    LogInFolder log;
    {
        const FailedCheckTrail trail;
        // A trail that saw no failure gives "no check failed".
        LogOperationEnd("open", "/a/b.zvd", 25, trail);
    }
    const FailedCheckTrail trail;
    // The failing check two lines below is what the entry must name, by file and line.
    const int line = __LINE__ + 2;
    try {
        BoolCheck(0, 0);
    } catch (int) {
    }
    LogOperationEnd("save", "/a/c.usd", 23, trail);
    const std::string stamp = Stamp(86400 * 365);
    EXPECT_EQ(ReadAll(log.File()),
              stamp + " zaveditor: open of \"/a/b.zvd\" ended with message 25; no check failed\n" + stamp +
                  " zaveditor: save of \"/a/c.usd\" ended with message 23; failed checks, oldest first: "
                  "tests/Core/ProgramLogTest.cpp:" +
                  std::to_string(line) + "\n");
}

TEST(ProgramLog, OnlyTheLatestChecksAreNamedWithACountOfTheOthers)
{
    LogInFolder log;
    const FailedCheckTrail trail;
    // Two failures more than the trail keeps, so only the latest kKept are named, after "(2
    // earlier)".
    for (std::size_t i = 0; i < FailedCheckTrail::kKept + 2; ++i) {
        try {
            NullCheck(nullptr, 0);
        } catch (int) {
        }
    }
    LogOperationEnd("registration", "Spring", 24, trail);
    const std::string text = ReadAll(log.File());
    EXPECT_NE(text.find("failed checks, oldest first: (2 earlier) tests/Core/ProgramLogTest.cpp:"),
              std::string::npos)
        << text;
}

// What the message showed below its text stays on the entry's one line, its
// lines joined, so that a report names the folder and the reason too.
TEST(ProgramLog, WhatTheMessageNamedIsKeptOnTheEntrysLine)
{
    LogInFolder log;
    const FailedCheckTrail trail;
    LogOperationEnd("save", "/a/b.zvd", 180, trail, "/a/b.zvd\n/a: Read-only file system");
    // Each line of the named text is joined with " | ", and leading spaces are kept, so "  gone"
    // becomes " |   gone".
    LogOperationEnd("open", "/a/c.zvd", 169, trail, "/a/c.zvd\n/a/c/p.bmp\n  gone");
    const std::string stamp = Stamp(86400 * 365);
    EXPECT_EQ(
        ReadAll(log.File()),
        stamp +
            " zaveditor: save of \"/a/b.zvd\" ended with message 180 naming \"/a/b.zvd | /a: Read-only "
            "file system\"; no check failed\n" +
            stamp +
            " zaveditor: open of \"/a/c.zvd\" ended with message 169 naming \"/a/c.zvd | /a/c/p.bmp |   "
            "gone\"; no check failed\n");
}
