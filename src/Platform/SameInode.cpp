/*
 * Compares two stat results for identity: by device and inode, or by type, owner and change time
 * where no inode number is given.
 */
#include "Platform/SameInode.h"

bool IsSameInode(std::uint64_t deviceA, std::uint64_t inodeA, std::uint64_t deviceB, std::uint64_t inodeB)
{
    return inodeA != 0 && deviceA == deviceB && inodeA == inodeB;
}

bool IsEntryLookedAt(const struct stat& looked, const struct stat& opened)
{
    // If either side has an inode, compare by inode. When both are 0, IsSameInode would always say
    // false, so the fallback fields decide instead.
    if (looked.st_ino != 0 || opened.st_ino != 0)
        return IsSameInode(looked.st_dev, looked.st_ino, opened.st_dev, opened.st_ino);
    return looked.st_dev == opened.st_dev && (looked.st_mode & S_IFMT) == (opened.st_mode & S_IFMT) &&
           looked.st_uid == opened.st_uid && looked.st_ctim.tv_sec == opened.st_ctim.tv_sec &&
           looked.st_ctim.tv_nsec == opened.st_ctim.tv_nsec;
}
