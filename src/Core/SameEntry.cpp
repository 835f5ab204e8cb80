/*
 * Compares what was recorded of a file-system entry with what is seen now, by the rules of the
 * header's table, and converts one stat result into all three recorded forms. The two FileStamp
 * checks require the same device, then reuse IsSameEntry on the stamps turned into file
 * identities.
 */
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
    // An entry recorded as None matches nothing; tokens must agree, and an empty one agrees only
    // with an empty one.
    if (recorded.kind == EntryIdentity::None || recorded.kind != now.kind || recorded.token != now.token)
        return false;
    // A shared mark token decides alone.
    if (!recorded.token.empty())
        return true;
    if (recorded.kind != EntryIdentity::Folder &&
        (recorded.size != now.size || recorded.modifiedNs != now.modifiedNs))
        return false;
    // On another device, only the checks above decide, so an unmarked folder there is accepted.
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
    // Inode numbers are compared only on the recorded device with both present; otherwise only a
    // non-zero change time can match.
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

RecordedEntry RecordEntry(const struct stat& status, bool numbersKept)
{
    // Seconds and nanoseconds as one count: 2 s and 5 ns give 2000000005.
    const auto ns = [](const struct timespec& time) { return std::int64_t{time.tv_sec} * 1000000000 + time.tv_nsec; };
    const EntryIdentity::Kind kind = S_ISDIR(status.st_mode)   ? EntryIdentity::Folder
                                     : S_ISREG(status.st_mode) ? EntryIdentity::File
                                     : S_ISLNK(status.st_mode) ? EntryIdentity::Link
                                                               : EntryIdentity::Other;
    const auto device = static_cast<std::uint64_t>(status.st_dev);
    const auto inode = static_cast<std::uint64_t>(status.st_ino);
    const auto size = static_cast<std::uint64_t>(status.st_size);
    const std::int64_t modified = ns(status.st_mtim);
    const std::int64_t changed = ns(status.st_ctim);
    // Without kept numbers, the identity and the known entry record inode 0, while the stamp keeps
    // the real one.
    const std::uint64_t recordedInode = numbersKept ? inode : 0;
    RecordedEntry recorded;
    // A folder's own size and times move while a save works inside it.
    const bool folder = kind == EntryIdentity::Folder;
    recorded.identity =
        EntryIdentity{kind, device, recordedInode, folder ? 0 : size, folder ? 0 : modified, {}};
    recorded.known = KnownEntry{kind, device, recordedInode, changed};
    recorded.stamp = FileStamp{device, inode, size, modified, changed, static_cast<std::uint64_t>(status.st_nlink)};
    return recorded;
}
