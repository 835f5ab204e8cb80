// The file-system primitives the shared services build on: listing a folder,
// the read-only attribute, unique files and the effective access test, over
// POSIX. Paths are native (UTF-8, "/").
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

struct FolderEntry
{
    std::string name;
    bool isFolder = false; // a symbolic link counts as a file: walks never follow it
};

// The entries of a folder other than "." and "..", sorted by name; nothing
// when the folder cannot be read or is reached through a link the rule below
// refuses.
std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder);
// The named entries of an open folder, told folder or not by `status` (a
// look that never follows a link), sorted by name: the one listing that
// ListFolder and the save's own (through its seam) share.
std::vector<FolderEntry> FolderEntriesOf(const std::vector<std::string>& names,
                                         const std::function<bool(const std::string&, struct stat&)>& status);

bool PathExists(const std::string& path);
bool IsSymbolicLink(const std::string& path);
// The path a write through `path` lands on, absolute, with every link on the
// way resolved (ResolveTrustedPath): a last link's target need not exist yet.
// Empty for a loop, and for a link at any step that the system's protection of
// sticky folders would not follow (see below).
std::string FollowSymbolicLinks(const std::string& path);
// Whether a link at `link` may be followed (Platform/Trust.h).
bool IsTrustedSymbolicLink(const std::string& link);
// The first link on the way from `path`, at any step, that is not trusted;
// empty when none.
std::string FirstUntrustedSymbolicLink(const std::string& path);
// The four looks below follow links as a write through the path would
// (StatusOfTrustedPath in Platform/FolderHandles.h): the user's own links, to
// Documents or a card, lead where they point, and a link another user put in
// a folder others share leads nowhere, as if nothing were there.
bool IsFolderPath(const std::string& path);
// Something that exists and is not a folder.
bool IsFilePath(const std::string& path);

// The Windows read-only attribute maps to the owner's write permission.
bool HasReadOnlyAttribute(const std::string& path);
// Gives the owner write permission back; false when the mode cannot be changed.
bool ClearReadOnlyAttribute(const std::string& path);
// A regular file (not followed through a link) that has more names than this one.
bool HasOtherNames(const std::string& path);
// The removals below act on the last name relative to its folder, opened as
// Platform/FolderHandles.h resolves it; the last name is never followed, and
// an entry the system keeps to another user is left alone.
// Removes the name of a file or link whatever its mode; false for a folder.
bool RemoveName(const std::string& path);
// A plain delete with the Windows rule: a read-only file is not deleted.
bool DeletePlainFile(const std::string& path);
bool RemoveEmptyFolder(const std::string& path);
// Creates one folder; `mode` before the umask.
bool MakeFolder(const std::string& path, unsigned mode = 0777);
// Changes the mode of the entry itself; false for a link.
bool SetPathMode(const std::string& path, unsigned mode);

// Creates a new empty file "<prefix>XXXXXX<suffix>" with a unique name in the
// folder (mode 0600) and returns its path; empty when the folder is missing or
// no name could be had.
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix);

// The kernel's access test with the effective user and group ids, so that
// every permission bit, access-control entry and read-only mount counts as the
// system counts it. `mode` is a combination of R_OK, W_OK and X_OK.
bool HasEffectiveAccess(const std::string& path, int mode);
// Whether the effective user may delete the entry: write and search rights on
// its folder, and, in a sticky folder, ownership of the entry or the folder.
bool MayDeleteEntry(const std::string& path);
// Whether the volume holding the path keeps per-user permissions
// (KeepsPermissionsAt in Platform/Trust.h). False when the path and its
// parents cannot be examined.
bool VolumeKeepsPermissions(const std::string& path);
// Whether the volume holding the path gives an entry the same inode number at
// every mount: FAT and exFAT (in the kernel or through FUSE) number them
// afresh. False when the path and its parents cannot be examined.
bool VolumeKeepsInodeNumbers(const std::string& path);

// Size of a regular file; nothing for a missing file or anything else (links
// followed as IsFolderPath follows them).
std::optional<unsigned long long> RegularFileSize(const std::string& path);
