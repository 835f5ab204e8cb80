// Paths resolved and folder trees removed, synced and changed through open
// folder handles, so that an entry swapped for a link between a look and an
// act is never followed. The path-taking entry points (Platform/FileSystem,
// Core/Files) are thin over these. Others that act beside a user's files
// take their folder handles from here and make their own calls relative to
// them: the save's seam its moves, links, writes and folder syncs
// (Save/SaveFileSystem), the atomic writer and a carried picture's link; the
// package kit keeps a handle walk of its own. A walk that empties a folder
// makes its looks, listings, openings and changes through the table of
// calls it is handed (Platform/SystemCalls), so that a save takes each as a
// step of its seam. A removal stays on the mount it started
// on: a volume or a bind mount below is left whole, with its mount point,
// and the removal fails (EBUSY).
#pragma once

#include "Platform/SystemCalls.h"
#include "Platform/SystemRefusal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

struct ResolvedPath
{
    // Absolute, with no link in the part that exists; a missing tail is kept
    // as given. Empty when a link was refused, for a loop and for a link that
    // cannot be read; the last two are noted (NoteSystemRefusal) on the link,
    // ELOOP for the loop, for the message that ends the operation.
    std::string path;
    // The link the trust rule refused, when that is where it stopped.
    std::string refusedLink;
    // The loop or the link that could not be read, with the reason noted,
    // for a caller that carries the reason itself.
    SystemRefusal stopped;
};

// Resolves the path component by component as the kernel does, but follows a
// link only when the trust classification lets it (Platform/Trust.h: the
// user's or root's), at every step of the path. A trailing "/" stays.
ResolvedPath ResolveTrustedPath(const std::string& path);

// What the path leads to, its links resolved as above and the last entry
// looked at without following; false when it is missing or reached only
// through a refused link or a loop.
bool StatusOfTrustedPath(const std::string& path, struct stat& status);

// The folder at the path, resolved as above and opened for reading; closed
// when it is missing, no folder, or reached only through a refused link.
UniqueFd OpenTrustedFolder(const std::string& folder);

// The folder holding the path's last name, resolved as above, and that name,
// which is not followed. Nothing for a path without a last name ("/", ".",
// "..") or whose folder cannot be opened.
struct EntryInFolder
{
    UniqueFd folder;
    std::string name;
};
std::optional<EntryInFolder> OpenFolderOfEntry(const std::string& path);

enum class ReadOnlyFiles {
    // The Windows rule: a file without the owner's write right stays, and
    // so do the folders holding one.
    Stay,
    // Removed too, and a folder of the user's without the rights to empty it
    // gets them through its own handle first.
    Go,
};

// The names in the open folder, "." and ".." left out, read through a handle
// of its own; nothing when it cannot be read.
std::optional<std::vector<std::string>> NamesInFolder(int folder);
// Whether the open folder `inner`, found in the open folder `outer`, lies on
// the same mount (a bind mount of the same file system keeps the device
// number but not the mount).
bool LiesOnSameMount(int outer, int inner);

// What one emptying of a folder may do; the defaults are the Windows rule
// of a folder tree's removal.
struct EmptyingOptions
{
    ReadOnlyFiles readOnly = ReadOnlyFiles::Stay;
    // A folder found inside is emptied and removed. Without, it goes only
    // when it is empty: no one else could reach a name in the emptied folder,
    // so a folder there may have been put by another user.
    bool enterFolders = true;
    // Only the entries of the emptied folder itself that this picks.
    std::function<bool(const std::string& name)> chosen;
    // Folders of the emptied folder itself entered even without
    // `enterFolders`: ones the caller knows by identity; below them
    // `enterFolders` holds.
    std::function<bool(const std::string& name)> enterKnown;
    // The program's marks: each goes last in its folder, and only when
    // everything else there went, so that a folder left with what could not
    // go is still known. Those of the emptied folder itself stay, listed in
    // `marksLeft`, for the caller to take away last.
    std::function<bool(const std::string& name)> isMark;
    std::vector<std::string>* marksLeft = nullptr;
    // The emptied folder's path: a mount left below is noted under its own
    // path (NoteSystemRefusal, EBUSY) for the message that ends the
    // operation, or told in `refused` where that is given. Nothing is noted
    // without it.
    std::string path;
    SystemRefusal* refused = nullptr;
    // The system's when null.
    SystemCalls* calls = nullptr;
};

// The one walk that empties a folder through its handle: each folder below
// opened without following a link, checked to be the entry looked at
// (IsEntryLookedAt) and to lie on the mount of the folder it was found in,
// then emptied and removed. Deeper than a limit nothing is entered: a folder
// there goes only when empty. False when anything stays.
bool EmptyFolderAt(int folder, const EmptyingOptions& options);

// Removes the entry of the open folder: a file or link by its name (a link
// is never followed), a folder with everything in it, each folder opened
// without following links and re-checked to be the one looked at before it is
// emptied. An entry the system keeps to another user (Platform/Trust.h) is
// left alone. True when the entry is gone; false with errno ENOENT
// when nothing was there.
bool RemoveEntryAt(int folder, const std::string& name, ReadOnlyFiles readOnly);
// Removes the name of a file or link of the open folder (never a folder).
// With ReadOnlyFiles::Stay a read-only regular file stays.
bool RemoveNonFolderAt(int folder, const std::string& name, ReadOnlyFiles readOnly);
// Removes the entry of the open folder only when it is an empty folder this
// user may act on there.
bool RemoveEmptyFolderAt(int folder, const std::string& name, SystemCalls& calls = TheSystemCalls());
// Removes the entries of the open folder that `chosen` picks by name, as
// RemoveEntryAt does; false when the folder cannot be read.
bool RemoveEntriesAt(int folder, const std::function<bool(const std::string& name)>& chosen,
                     ReadOnlyFiles readOnly);
// Flushes the entry of the open folder to the disk, a folder with everything
// below it; a link is not followed (nothing of it to flush).
bool SyncTreeAt(int folder, const std::string& name);
// Sets the mode of the entry of the open folder through a handle opened on
// it without following a link; false for a link.
bool SetModeAt(int folder, const std::string& name, mode_t mode);

// The same on paths: the path's folder resolved as ResolveTrustedPath does,
// the last name acted on relative to it.
bool RemoveTreeAtPath(const std::string& path, ReadOnlyFiles readOnly);
bool RemoveNonFolderAtPath(const std::string& path, ReadOnlyFiles readOnly);
bool RemoveEmptyFolderAtPath(const std::string& path);
bool SetModeAtPath(const std::string& path, mode_t mode);
// Gives `from` the name `to`, each last name relative to its folder resolved
// as ResolveTrustedPath does and neither followed: a link at either name is
// moved or replaced as a link. What is at `to` is replaced as rename(2) does.
bool RenameAtPath(const std::string& from, const std::string& to);
// Gives the owner write permission to the regular file at the path, through
// a handle opened without following a link, only when it has no other name
// (a picture linked from the user's folder shares its mode with the user's
// file). False when it was not changed.
bool AddOwnerWriteToSoleName(const std::string& path);
// Flushes the file or folder the path leads to (its links resolved as above).
bool SyncResolvedPath(const std::string& path);

// The path through which the system reaches the open entry whatever its
// name is by now (the process's view of the handle, /proc/self/fd/N), for
// writers that take nothing but a path; the one place such a path is made.
std::string HandlePath(int fd);
// A path through a handle (HandlePath, then the rest) by the name its entry
// has now, for messages: the user knows no handle. Any other path as it is.
std::string NamedNow(const std::string& path);

// The folder at the path, resolved as ResolveTrustedPath does, as a handle
// that acts relative to it (openat, unlinkat, renameat) even where the user
// may not read the folder; closed as OpenTrustedFolder is.
UniqueFd OpenTrustedFolderPath(const std::string& folder);
// The entry `name` of the open folder, itself a folder, opened without
// following a link: readable where it may be read, else a handle to act
// relative to it; closed when it is no folder, was swapped between the look
// and the open, or is not one to act on there (Platform/Trust.h).
UniqueFd OpenTrustedSubfolder(int folder, const std::string& name);
