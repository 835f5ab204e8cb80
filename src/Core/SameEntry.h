// The one notion of "the same entry" for everything that must know a file or
// folder again after it let go of it: the save's journal, the marks of the
// folders a save makes, and the carried pictures.
#pragma once

#include <cstdint>
#include <string>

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

// Whether `now` is the entry `recorded` was taken of:
// - the same kind;
// - a folder recorded with a save's token is known by that token alone: only
//   that save knew it, and it survives the volume mounted again; a folder
//   recorded without one is not a folder that carries one;
// - a file or link has the same size and modification time, which a rename
//   keeps and a write moves;
// - device and inode count only while the device is the recorded one: a
//   volume mounted again elsewhere (a card in another reader, a loop device)
//   gets another device number, and FAT and exFAT number their inodes afresh
//   at every mount;
// - an inode number of 0 is no number and never matches one (IsSameInode):
//   an entry seen with a number where it was recorded without one, or the
//   other way round, is another; recorded and seen without one (a volume
//   that renumbers its entries, whose numbers the save does not record, or
//   one that gives every entry 0), a file's size and time decide, and an
//   unmarked folder is never known again: any folder there would pass.
// The change time is no part of it, since every rename moves it.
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

// Whether `now` is the entry `recorded` was taken of: nothing then and now;
// or the same kind with the same inode on the same device; or, where no
// number tells (a volume without stable numbers, or mounted again), the same
// change time, which every rename of an entry and every change of a folder's
// names moves.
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

// The very file stamped and not written since, for bytes read from it again
// later (a carried picture): the same entry on the very volume, since bytes
// are never carried over from a volume mounted again, with its change time,
// which a write moves even where it sets the modification time back. The one
// move of it allowed comes with a name of the file gone since (a link the
// program made undone), since a write never takes a name away.
bool IsSameUnwrittenFile(const FileStamp& recorded, const FileStamp& now);
// `now` is `recorded` with one more name, the link the program just made.
bool IsSameFileWithOneMoreName(const FileStamp& recorded, const FileStamp& now);
