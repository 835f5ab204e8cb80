// Which check of "the same entry" applies when. Each looks at other numbers,
// since each meets another way the entry may have been changed for another:
//
// | check (where)                  | compares                                | applies when                               |
// |--------------------------------|-----------------------------------------|--------------------------------------------|
// | IsSameInode (Platform/         | device and inode; an inode of 0 is no   | two numbers taken on one mount as it is    |
// |   SameInode.h)                 | number and never matches                | mounted now; the part of every check below |
// |                                |                                         | that compares numbers                      |
// | IsEntryLookedAt (Platform/     | IsSameInode; where the volume gives 0:  | an entry looked at on its name and then    |
// |   SameInode.h)                 | device, kind, owner and change time     | opened a moment later, same mount: each    |
// |                                |                                         | step of a walk or removal, a folder a      |
// |                                |                                         | carried picture lies in                    |
// | IsHeldEntryAt (Save/           | IsEntryLookedAt of the name and of the  | a save about to act at a name on an entry  |
// |   SaveIdentity.h)              | handle, looked at together; where the   | it holds open (a folder it made, the       |
// |                                | volume gives 0, a save's folder also by | previous entry set aside): same mount, now |
// |                                | its mark, seen through both             |                                            |
// | IsSameEntry (EntryIdentity)    | the kind and the mark's token (none     | what a save's journal or a folder's mark   |
// |                                | recorded: none now); a marked folder by | recorded, seen again later: after a crash, |
// |                                | its token alone; a file or link by size | a card put into another reader (a new      |
// |                                | and modification time, then by device   | device number) or a FAT or exFAT volume    |
// |                                | and inode while the device is the       | mounted again (new inode numbers, recorded |
// |                                | recorded one; an unmarked folder by     | as 0); a folder as a save leaves it, a     |
// |                                | device and inode, never without numbers,| file or link as anyone may have renamed it |
// |                                | and any one on another device           |                                            |
// | HoldsCarried (Save/            | IsSameEntry, or the same kind and       | a user's entry the journal carries from    |
// |   SaveJournal.cpp)             | IsSameInode                             | the previous folder into the new one: the  |
// |                                |                                         | user may have written to it meanwhile      |
// | IsKnownEntry (KnownEntry)      | the kind; inode while the device is the | the layout's own entries (script file,     |
// |                                | recorded one and both have a number,    | companion folder, thumbnail, pictures) as  |
// |                                | else the change time; nothing then and  | the document opened or last saved them, at |
// |                                | nothing now is the same                 | its next save, perhaps days and mounts     |
// |                                |                                         | later; where no number tells, a rename     |
// |                                |                                         | moves the change time, so an entry moved   |
// |                                |                                         | away and back is another                   |
// | IsSameUnwrittenFile,           | the very volume (the device), then      | a carried picture's bytes taken again from |
// | IsSameFileWithOneMoreName      | IsSameEntry of a file, and the change   | its file: never from a volume mounted      |
// |   (FileStamp)                  | time (or one name fewer) / one more     | again; a write moves the change time even  |
// |                                | name                                    | where it sets the modification time back   |
//
// Beside them, and no check of identity: whether a folder lies on the mount
// of the folder it was found in is asked by mount identity (LiesOnSameMount,
// Platform/FolderHandles.h); whether an entry is the user's own to act on, by
// its owner and its folder's (IsOwnEntryIn, same header). Whether a volume
// keeps its inode numbers at the next mount decides whether a number is
// recorded at all (ISaveFileSystem::KeepsInodeNumbers).
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// What is at a path, links not followed.
struct EntryIdentity
{
    enum Kind : char { None = 0, File = 'f', Folder = 'd', Link = 'l', Other = 'o' };
    Kind kind = None;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    // Files and links only: a folder's own size and times move while a save
    // works inside it.
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    // The token of the mark a folder made by a save carries (see
    // MarkSaveFolder); empty for everything else.
    std::string token;
    friend bool operator==(const EntryIdentity&, const EntryIdentity&) = default;
};

// Whether `now` is the entry `recorded` was taken of (the table above).
bool IsSameEntry(const EntryIdentity& recorded, const EntryIdentity& now);

// One of the layout's own entries (its script file or companion folder) as the
// document opened or last saved it, for a save to act on that entry and on
// nothing else another user may have put at its name meanwhile.
struct KnownEntry
{
    EntryIdentity::Kind kind = EntryIdentity::None;
    std::uint64_t device = 0;
    // 0 where the volume numbers its entries afresh at every mount.
    std::uint64_t inode = 0;
    std::int64_t changedNs = 0;
    friend bool operator==(const KnownEntry&, const KnownEntry&) = default;
};

// Whether `now` is the entry `recorded` was taken of (the table above).
bool IsKnownEntry(const KnownEntry& recorded, const KnownEntry& now);

// What the file system says of a file without reading it. Any write gives
// the file a new change time (set by the system, not by the writer) or a new
// inode, so a stamp taken after the last write of a file tells it apart from
// every later version of it.
struct FileStamp
{
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    std::uint64_t links = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// The very file stamped and not written since (the table above). The one
// move of its change time allowed comes with a name of the file gone since (a
// link the program made undone), since a write never takes a name away.
bool IsSameUnwrittenFile(const FileStamp& recorded, const FileStamp& now);
// `now` is `recorded` with one more name, the link the program just made.
bool IsSameFileWithOneMoreName(const FileStamp& recorded, const FileStamp& now);

// What one look at an entry (links not followed) records of it, in the form
// each check above takes; the one converter from what the system says.
// `numbersKept`: the volume gives its entries the same inode numbers at the
// next mount; where it does not, the journal's and the open's forms record
// none (0). A folder's mark is looked for apart.
struct RecordedEntry
{
    EntryIdentity identity;
    KnownEntry known;
    FileStamp stamp;
};
RecordedEntry RecordEntry(const struct stat& status, bool numbersKept);
