#include "Core/SameEntry.h"

#include "Platform/SameInode.h"

namespace {

EntryIdentity EntryOf(const FileStamp& stamp)
{
    return EntryIdentity{EntryIdentity::File, stamp.device, stamp.inode, stamp.size, stamp.modifiedNs, {}};
}

bool SameFileOnTheVeryVolume(const FileStamp& recorded, const FileStamp& now)
{
    return recorded.device == now.device && IsSameEntry(EntryOf(recorded), EntryOf(now));
}

} // namespace

bool IsSameEntry(const EntryIdentity& recorded, const EntryIdentity& now)
{
    if (recorded.kind == EntryIdentity::None || recorded.kind != now.kind || recorded.token != now.token)
        return false;
    if (!recorded.token.empty())
        return true;
    if (recorded.kind != EntryIdentity::Folder &&
        (recorded.size != now.size || recorded.modifiedNs != now.modifiedNs))
        return false;
    if (recorded.device != now.device)
        return true;
    // Recorded and seen without numbers: the volume renumbers its entries,
    // and the rest decides as on another device; an unmarked folder has no
    // rest to decide by.
    if (recorded.inode == 0 && now.inode == 0)
        return recorded.kind != EntryIdentity::Folder;
    return IsSameInode(recorded.device, recorded.inode, now.device, now.inode);
}

bool IsKnownEntry(const KnownEntry& recorded, const KnownEntry& now)
{
    if (recorded.kind != now.kind)
        return false;
    if (recorded.kind == EntryIdentity::None)
        return true;
    if (recorded.device == now.device && recorded.inode != 0 && now.inode != 0)
        return recorded.inode == now.inode;
    return recorded.changedNs != 0 && recorded.changedNs == now.changedNs;
}

bool IsSameUnwrittenFile(const FileStamp& recorded, const FileStamp& now)
{
    return SameFileOnTheVeryVolume(recorded, now) &&
           (recorded.changedNs == now.changedNs || now.links < recorded.links);
}

bool IsSameFileWithOneMoreName(const FileStamp& recorded, const FileStamp& now)
{
    return SameFileOnTheVeryVolume(recorded, now) && now.links == recorded.links + 1;
}
