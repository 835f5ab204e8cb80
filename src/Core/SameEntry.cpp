#include "Core/SameEntry.h"

bool IsSameEntry(const EntryIdentity& recorded, const EntryIdentity& now)
{
    if (recorded.kind == EntryIdentity::None || recorded.kind != now.kind || recorded.token != now.token)
        return false;
    if (!recorded.token.empty())
        return true;
    if (recorded.kind != EntryIdentity::Folder &&
        (recorded.size != now.size || recorded.modifiedNs != now.modifiedNs))
        return false;
    return recorded.device != now.device || recorded.inode == now.inode;
}
