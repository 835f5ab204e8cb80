#include "Platform/Trust.h"

#include <linux/magic.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

constexpr long kExfatMagic = 0x2011BAB0;
// The kernel's NTFS drivers, old and new.
constexpr long kNtfsMagic = 0x5346544E;
constexpr long kNtfs3Magic = 0x7366746E;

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

bool VolumeKindKeepsPermissions(long kind, dev_t device)
{
    // A FUSE volume on a block device is a card's or a drive's (exFAT, NTFS,
    // FAT through their drivers); one without keeps what its driver keeps.
    if (kind == FUSE_SUPER_MAGIC)
        return major(device) == 0;
    return kind != MSDOS_SUPER_MAGIC && kind != kExfatMagic && kind != kNtfsMagic && kind != kNtfs3Magic;
}

bool KeepsPermissionsAt(int fd)
{
    struct statfs fs;
    struct stat st;
    return ::fstatfs(fd, &fs) != 0 || ::fstat(fd, &st) != 0 ||
           VolumeKindKeepsPermissions(static_cast<long>(fs.f_type), st.st_dev);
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
