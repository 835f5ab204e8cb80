// The one notion of "the same entry": what the journal and the marks take for
// an entry seen again, and what a carried picture takes for its very file.
#include "Core/SameEntry.h"

#include "Platform/SameInode.h"

#include <gtest/gtest.h>

namespace {

using Kind = EntryIdentity::Kind;

EntryIdentity Entry(Kind kind, std::uint64_t device, std::uint64_t inode, std::string token = {})
{
    EntryIdentity id{kind, device, inode, 0, 0, std::move(token)};
    if (kind != EntryIdentity::Folder) {
        id.size = 120;
        id.modifiedNs = 5'000'000'001;
    }
    return id;
}

TEST(SameEntryTest, AnEntryIsKnownAgainByItsTokenOrItsNumbersAndAnInodeOfZeroMatchesNoNumber)
{
    const EntryIdentity file = Entry(EntryIdentity::File, 7, 40);
    EntryIdentity written = file;
    written.modifiedNs += 1;
    EntryIdentity grown = file;
    grown.size += 1;
    struct Case
    {
        const char* what;
        EntryIdentity recorded;
        EntryIdentity now;
        bool same;
    } cases[] = {
        {"the same file", file, file, true},
        {"another inode on the same device", file, Entry(EntryIdentity::File, 7, 41), false},
        {"written since", file, written, false},
        {"grown since", file, grown, false},
        {"a folder now at a file's name", file, Entry(EntryIdentity::Folder, 7, 40), false},
        {"nothing recorded", EntryIdentity{}, EntryIdentity{}, false},
        // A card in another reader: its numbers are new, its size and time are not.
        {"a file on another device", file, Entry(EntryIdentity::File, 8, 99), true},
        // A volume that numbers its inodes afresh records none; the size and
        // time still tell the file.
        {"a file without inode numbers", Entry(EntryIdentity::File, 7, 0), Entry(EntryIdentity::File, 7, 0),
         true},
        {"a file without inode numbers, written", Entry(EntryIdentity::File, 7, 0), written, false},
        {"the same unmarked folder", Entry(EntryIdentity::Folder, 7, 12), Entry(EntryIdentity::Folder, 7, 12),
         true},
        {"another unmarked folder", Entry(EntryIdentity::Folder, 7, 12), Entry(EntryIdentity::Folder, 7, 13),
         false},
        // A number on one side only is no match: the volume is not the one
        // the entry was recorded on.
        {"an unmarked folder recorded without a number", Entry(EntryIdentity::Folder, 7, 0),
         Entry(EntryIdentity::Folder, 7, 12), false},
        {"an unmarked folder seen without a number", Entry(EntryIdentity::Folder, 7, 12),
         Entry(EntryIdentity::Folder, 7, 0), false},
        {"a file seen without a number", file, Entry(EntryIdentity::File, 7, 0), false},
        {"a file recorded without a number", Entry(EntryIdentity::File, 7, 0), file, false},
        // Nothing tells two unmarked folders apart where no entry has a number.
        {"an unmarked folder without inode numbers", Entry(EntryIdentity::Folder, 7, 0),
         Entry(EntryIdentity::Folder, 7, 0), false},
        {"a marked folder with inode 0", Entry(EntryIdentity::Folder, 7, 0, "t-1"),
         Entry(EntryIdentity::Folder, 7, 0, "t-1"), true},
        {"a marked folder on another device", Entry(EntryIdentity::Folder, 7, 12, "t-1"),
         Entry(EntryIdentity::Folder, 9, 3, "t-1"), true},
        {"another save's mark", Entry(EntryIdentity::Folder, 7, 12, "t-1"),
         Entry(EntryIdentity::Folder, 7, 12, "t-2"), false},
        {"a marked folder now unmarked", Entry(EntryIdentity::Folder, 7, 12, "t-1"),
         Entry(EntryIdentity::Folder, 7, 12), false},
        {"an unmarked folder now marked", Entry(EntryIdentity::Folder, 7, 12),
         Entry(EntryIdentity::Folder, 7, 12, "t-1"), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsSameEntry(c.recorded, c.now), c.same) << c.what;
}

TEST(SameEntryTest, TheNumbersAloneNeverMatchOnAnInodeOfZero)
{
    EXPECT_TRUE(IsSameInode(3, 17, 3, 17));
    EXPECT_FALSE(IsSameInode(3, 17, 4, 17));
    EXPECT_FALSE(IsSameInode(3, 17, 3, 18));
    EXPECT_FALSE(IsSameInode(3, 0, 3, 0));
}

TEST(SameEntryTest, ACarriedFileIsTheVeryFileUnwrittenOrWithTheOneNameTheProgramAdded)
{
    FileStamp stamp;
    stamp.device = 7;
    stamp.inode = 40;
    stamp.size = 120;
    stamp.modifiedNs = 5'000'000'001;
    stamp.changedNs = 5'000'000'002;
    stamp.links = 1;
    const auto changed = [&](auto change) {
        FileStamp now = stamp;
        change(now);
        return now;
    };
    // Written with its modification time set back: only the change time tells.
    const FileStamp rewritten = changed([](FileStamp& s) { s.changedNs += 10; });
    const FileStamp linked = changed([](FileStamp& s) {
        s.changedNs += 10;
        s.links = 2;
    });
    const FileStamp onAnotherDevice = changed([](FileStamp& s) { s.device = 8; });
    const FileStamp anotherFile = changed([](FileStamp& s) { s.inode = 41; });

    EXPECT_TRUE(IsSameUnwrittenFile(stamp, stamp));
    EXPECT_FALSE(IsSameUnwrittenFile(stamp, rewritten));
    EXPECT_FALSE(IsSameUnwrittenFile(stamp, onAnotherDevice));
    EXPECT_FALSE(IsSameUnwrittenFile(stamp, anotherFile));
    // The program's link undone again moved the change time with a name gone.
    EXPECT_TRUE(IsSameUnwrittenFile(linked, rewritten));

    EXPECT_TRUE(IsSameFileWithOneMoreName(stamp, linked));
    EXPECT_FALSE(IsSameFileWithOneMoreName(stamp, rewritten));
    EXPECT_FALSE(IsSameFileWithOneMoreName(stamp, changed([](FileStamp& s) {
                                               s.inode = 41;
                                               s.links = 2;
                                           })));
}

TEST(SameEntryTest, OneLookRecordsEachFormAsItsCheckTakesIt)
{
    struct stat file
    {
    };
    file.st_mode = S_IFREG | 0644;
    file.st_dev = 7;
    file.st_ino = 40;
    file.st_size = 120;
    file.st_nlink = 1;
    file.st_mtim = {5, 1};
    file.st_ctim = {6, 2};
    const RecordedEntry recorded = RecordEntry(file, true);
    EXPECT_EQ(recorded.identity, (EntryIdentity{EntryIdentity::File, 7, 40, 120, 5'000'000'001, {}}));
    EXPECT_EQ(recorded.known, (KnownEntry{EntryIdentity::File, 7, 40, 6'000'000'002}));
    EXPECT_EQ(recorded.stamp, (FileStamp{7, 40, 120, 5'000'000'001, 6'000'000'002, 1}));

    // On a volume that numbers its entries afresh no number is recorded for
    // later; the stamp, for the very volume only, keeps it.
    const RecordedEntry renumbered = RecordEntry(file, false);
    EXPECT_EQ(renumbered.identity.inode, 0u);
    EXPECT_EQ(renumbered.known.inode, 0u);
    EXPECT_EQ(renumbered.stamp.inode, 40u);
    // There a rename, which moves only the change time, leaves the file the
    // journal's, and the open's record no longer knows it.
    struct stat renamed = file;
    renamed.st_ctim = {9, 0};
    EXPECT_TRUE(IsSameEntry(renumbered.identity, RecordEntry(renamed, false).identity));
    EXPECT_FALSE(IsKnownEntry(renumbered.known, RecordEntry(renamed, false).known));
    EXPECT_TRUE(IsKnownEntry(recorded.known, RecordEntry(renamed, true).known));

    // A folder's own size and times move while a save works in it.
    struct stat folder = file;
    folder.st_mode = S_IFDIR | 0755;
    struct stat worked = folder;
    worked.st_size = 4096;
    worked.st_mtim = {8, 0};
    EXPECT_EQ(RecordEntry(folder, true).identity, RecordEntry(worked, true).identity);
    EXPECT_EQ(RecordEntry(folder, true).identity.kind, EntryIdentity::Folder);

    struct stat link = file;
    link.st_mode = S_IFLNK | 0777;
    struct stat fifo = file;
    fifo.st_mode = S_IFIFO | 0644;
    EXPECT_EQ(RecordEntry(link, true).known.kind, EntryIdentity::Link);
    EXPECT_EQ(RecordEntry(fifo, true).known.kind, EntryIdentity::Other);
}

} // namespace
