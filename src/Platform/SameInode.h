// Whether two looks at the file system saw the same entry by its numbers.
// Which check of the same entry applies when: the table atop Core/SameEntry.h.
#pragma once

#include <cstdint>
#include <sys/stat.h>

// The same device and the same inode number. An inode number of 0 tells
// nothing: some FUSE drivers give it to every entry, and the save records it
// for a volume that numbers its inodes afresh at every mount.
bool IsSameInode(std::uint64_t deviceA, std::uint64_t inodeA, std::uint64_t deviceB, std::uint64_t inodeB);

// Whether the entry opened is the one looked at a moment before on its name.
// Where the volume gives no inode number, the change time is what the rename
// that would swap another entry in moves.
bool IsEntryLookedAt(const struct stat& looked, const struct stat& opened);
