// Whose an entry is and who else may change the folder it lies in, decided
// in this one place for every caller: the walks that follow links, the
// removals, the save, its lock, its recovery and its sweep, the temporary
// folder.
//
// The facts: the entry's owner (the user, root, another user); whether
// anyone but the user may change the folder (its group or everyone may write
// it, or it is another ordinary user's); whether the system keeps entries
// there to their owners (the sticky bit); whether the volume keeps
// permissions and owners at all: only local file systems the kernel keeps
// them on do. FAT, exFAT and NTFS, every FUSE volume (`fuse` or `fuseblk`,
// whatever owners and modes its driver shows: a mirror may show every entry
// as the user's) and network shares keep none, and neither does a folder
// whose mode the user cannot change (ModeRefusalKeepsNone).
//
// What each answer allows (Trust below):
//
//   entry                 folder                      follow  act on  remove  the save's own
//   user's                any, keeping permissions      yes     yes     yes     yes
//   root's                only the user changes it      yes     yes     yes     yes
//   root's                others may change it          yes     yes     yes     no
//   another's link        others may change, sticky     no      no      no      no
//   another's link        elsewhere                     no      no      yes     no
//   another's file/folder others may change, sticky     -       no      no      no
//   another's file/folder elsewhere                     -       yes     yes     no
//   anyone's              a volume keeping none         no      yes     yes     yes*
//                         (FAT, exFAT, NTFS, FUSE, shares, a folder whose mode
//                         the user cannot change)
//
// (*) Where the volume keeps no permissions, owners and modes say nothing:
// every entry shows the mount's owner and mode, whoever made it, and anyone
// who reaches the volume may have made any entry. The save takes an entry
// there for its own only with its own proof besides (the handle it made a
// folder with, a mark whose token its journal records or that the user's
// secret proves, Platform/SaveSecret.h; a sealed journal naming only the
// save's entries), and judges every folder there as one
// others may change: nothing in it is private, and a folder in it is entered
// only when the save can tell it by identity. No link there is followed.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

enum class EntryOwner { User, Root, Another };

struct Trust
{
    EntryOwner owner = EntryOwner::Another;
    // Of the folder: someone but the user may put, rename and remove
    // entries in it (always, on a volume keeping no permissions).
    bool othersMayChange = true;
    // Of the folder: sticky, so that the system keeps each entry to its
    // owner; meaningless where the volume keeps no permissions.
    bool sticky = false;
    // Whether the volume keeps permissions and owners.
    bool volumeKeepsPermissions = true;

    // The answers.
    // A link that may be followed (only links ask).
    bool follow = false;
    // May be written through, changed, moved, carried or emptied.
    bool actOn = false;
    // May be removed (a link of another's is removed, never followed).
    bool remove = false;
    // May be taken for the save's own (a journal, a lock, a marked folder),
    // given the save's own proof besides.
    bool saveMayOwn = false;
    // The system lets this user remove it from the folder, whatever the
    // trust: the sticky bit keeps entries to their owner and the folder's.
    bool systemLetsRemove = true;
};

// Whose the entry is, by its owner alone.
EntryOwner OwnerOf(const struct stat& entry);
// The one classification, from the statuses of the entry and its folder and
// whether the folder's volume keeps permissions; as `user` for a table of it.
Trust TrustOf(const struct stat& entry, const struct stat& folder, bool volumeKeepsPermissions);
Trust TrustOf(const struct stat& entry, const struct stat& folder, bool volumeKeepsPermissions, uid_t user);
// The same for the entry of the open folder, looked at as `entry`, the
// folder's status and volume asked of its handle; an entry of no trust at
// all when the folder cannot be looked at.
Trust TrustAt(int folder, const struct stat& entry);
// Of the folder alone: whether someone but the user may change it.
bool OthersMayChange(const struct stat& folder, bool volumeKeepsPermissions);
// Whether the volume of the open entry keeps permissions and owners: a local
// file system the kernel keeps them on; not FAT, exFAT, NTFS, any FUSE
// volume or a network share.
bool KeepsPermissionsAt(int fd);
// The same by the volume's kind (statfs's number).
bool VolumeKindKeepsPermissions(long kind);
// Whether a refused mode change (its errno) says that the folder keeps no
// modes for this user (the volume ignores them, or the user may not change
// them): such a folder is kept by identity, as on a volume keeping none.
bool ModeRefusalKeepsNone(int error);
