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
//   at every mount.
// The change time is no part of it, since every rename moves it; a carried
// picture, which must also tell a write that set the modification time back,
// adds it on top (CarriedPicture.cpp).
bool IsSameEntry(const EntryIdentity& recorded, const EntryIdentity& now);
