#include "Platform/Trust.h"

#include <cerrno>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long kExfatMagic = 0x2011BAB0;
// The kernel's NTFS drivers, old and new.
constexpr long kNtfsMagic = 0x5346544E;
constexpr long kNtfs3Magic = 0x7366746E;
// Shares: what the server shows of owners and modes is no promise this
// kernel keeps (NFS, SMB old and new, CIFS, 9P, Ceph, AFS, Coda, NCP).
constexpr long kShareMagics[] = {0x6969,     0x517B,     0xFE534D42, 0xFF534D42, 0x01021997,
                                 0x00C36400, 0x5346414F, 0x6B414653, 0x73757245, 0x564C};

EntryOwner OwnerAs(uid_t user, const struct stat& entry)
{
    if (entry.st_uid == user)
        return EntryOwner::User;
    return entry.st_uid == 0 ? EntryOwner::Root : EntryOwner::Another;
}

bool OthersMayChangeAs(uid_t user, const struct stat& folder, bool volumeKeepsPermissions)
{
    if (!volumeKeepsPermissions || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return true;
    return OwnerAs(user, folder) == EntryOwner::Another;
}

} // namespace

EntryOwner OwnerOf(const struct stat& entry)
{
    return OwnerAs(::geteuid(), entry);
}

bool VolumeKindKeepsPermissions(long kind)
{
    // Whatever a FUSE volume shows (`fuse` or `fuseblk`, on a block device or
    // not), its driver decides it, not the kernel: a FAT image, a mirror
    // mapping every owner to the user, attributes that lag.
    if (kind == FUSE_SUPER_MAGIC || kind == MSDOS_SUPER_MAGIC || kind == kExfatMagic || kind == kNtfsMagic ||
        kind == kNtfs3Magic)
        return false;
    for (const long share : kShareMagics)
        if (kind == share)
            return false;
    return true;
}

bool ModeRefusalKeepsNone(int error)
{
    return error == ENOSYS || error == EPERM || error == EOPNOTSUPP || error == ENOTSUP;
}

bool KeepsPermissionsAt(int fd)
{
    struct statfs fs;
    return ::fstatfs(fd, &fs) != 0 || VolumeKindKeepsPermissions(static_cast<long>(fs.f_type));
}

bool OthersMayChange(const struct stat& folder, bool volumeKeepsPermissions)
{
    return OthersMayChangeAs(::geteuid(), folder, volumeKeepsPermissions);
}

Trust TrustOf(const struct stat& entry, const struct stat& folder, bool volumeKeepsPermissions)
{
    return TrustOf(entry, folder, volumeKeepsPermissions, ::geteuid());
}

Trust TrustOf(const struct stat& entry, const struct stat& folder, bool volumeKeepsPermissions, uid_t user)
{
    Trust t;
    t.owner = OwnerAs(user, entry);
    t.volumeKeepsPermissions = volumeKeepsPermissions;
    t.othersMayChange = OthersMayChangeAs(user, folder, volumeKeepsPermissions);
    t.sticky = volumeKeepsPermissions && (folder.st_mode & S_ISVTX) != 0;
    const bool link = S_ISLNK(entry.st_mode);
    // Where the volume keeps no owners, every entry shows the mount's: its
    // owner says nothing, and nobody's entry is kept from anyone.
    const bool another = volumeKeepsPermissions && t.owner == EntryOwner::Another;
    // The system keeps another's entry to them in a sticky folder others share.
    const bool keptFromUs = another && t.othersMayChange && t.sticky;
    t.follow = link && volumeKeepsPermissions && !another;
    t.actOn = !keptFromUs && !(another && link);
    t.remove = !keptFromUs;
    // Root's only where nobody else could have put them; anything where
    // owners say nothing, given the save's own proof.
    t.saveMayOwn = !volumeKeepsPermissions || t.owner == EntryOwner::User ||
                   (t.owner == EntryOwner::Root && !t.othersMayChange);
    t.systemLetsRemove = !t.sticky || user == 0 || user == entry.st_uid || user == folder.st_uid;
    return t;
}

Trust TrustAt(int folder, const struct stat& entry)
{
    struct stat st;
    if (::fstat(folder, &st) != 0) {
        Trust none;
        none.systemLetsRemove = false;
        return none;
    }
    return TrustOf(entry, st, KeepsPermissionsAt(folder));
}
