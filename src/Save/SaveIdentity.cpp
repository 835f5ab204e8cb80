/*
 * Each lookup reads an entry's status through the seam of `HeldFolders`, by its path or through an
 * open handle (a `SaveEntry` with the handle and an empty name), and turns it into an
 * `EntryIdentity` or `KnownEntry` by `RecordEntry`, told whether the volume keeps inode numbers.
 * Folders then get a save mark's token when that mark is found. `OpenKnownEntry` opens first and
 * checks afterwards through the new handle, so what it returns is what was checked.
 */
#include "Save/SaveIdentity.h"

#include "Core/Path.h"
#include "Platform/SameInode.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFolders.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

EntryIdentity IdentityOf(HeldFolders& files, const std::string& path, const std::string& token)
{
    struct stat st;
    if (!files.Status(path, st))
        return {};
    EntryIdentity id = RecordEntry(st, files.KeepsInodeNumbers(path)).identity;
    // Only a folder takes a token. An empty `token` takes the one mark found by name; any other
    // `token` is kept only while that mark is there.
    if (id.kind == EntryIdentity::Folder) {
        if (token.empty())
            id.token = SaveMarkToken(files, path);
        else if (HasSaveMark(files, path, token))
            id.token = token;
    }
    return id;
}

EntryIdentity IdentityThrough(HeldFolders& files, int handle, const std::string& path,
                              const std::string& token)
{
    struct stat st;
    if (files.Seam().StatusAt(SaveStep::Look, SaveEntry{handle, {}, path}, st) != 0)
        return {};
    EntryIdentity id = RecordEntry(st, files.KeepsInodeNumbers(path)).identity;
    // Unlike the path form, an empty token looks for no mark here.
    if (id.kind == EntryIdentity::Folder && !token.empty() && HasSaveMarkAt(files, handle, token))
        id.token = token;
    return id;
}

EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token)
{
    // The place holds the path's folder open for this one look only.
    HeldFolders place(files, GetFolderFromPath(path));
    return IdentityOf(place, path, token);
}

bool IsHeldEntryAt(HeldFolders& files, int handle, const std::string& path, const std::string& token,
                   SaveStep step)
{
    const auto entry = files.Entry(path);
    struct stat named;
    struct stat held;
    if (!entry || files.Seam().StatusAt(step, entry->entry, named) != 0 ||
        files.Seam().StatusAt(step, SaveEntry{handle, {}, path}, held) != 0 || !IsEntryLookedAt(named, held))
        return false;
    // Where inode numbers are kept, the status match decides. Without them (`st_ino` zero) and
    // given a token, both the held folder and the named one must carry that mark.
    if (named.st_ino != 0 || token.empty())
        return true;
    return S_ISDIR(named.st_mode) && HasSaveMarkAt(files, handle, token) && HasSaveMark(files, path, token);
}

KnownEntry KnownEntryIn(HeldFolders& files, const std::string& path, SaveStep step)
{
    struct stat st;
    if (!files.Status(path, st, step))
        return {};
    return RecordEntry(st, files.KeepsInodeNumbers(path)).known;
}

KnownEntry KnownEntryThrough(HeldFolders& files, int handle, const std::string& path, SaveStep step)
{
    struct stat st;
    if (files.Seam().StatusAt(step, SaveEntry{handle, {}, path}, st) != 0)
        return {};
    return RecordEntry(st, files.KeepsInodeNumbers(path)).known;
}

UniqueFd OpenKnownEntry(HeldFolders& files, const std::string& path, const KnownEntry& known)
{
    const auto entry = files.Entry(path);
    if (!entry || known.kind == EntryIdentity::None)
        return {};
    const char* name = entry->entry.name.c_str();
    UniqueFd opened;
    if (known.kind == EntryIdentity::Folder) {
        errno = 0;
        opened = files.OpenFolderAt(entry->entry.folder, entry->entry.name);
        // A folder the user may not read is still opened, as a path handle that `O_DIRECTORY`
        // keeps to folders.
        if (!opened.IsOpen() && errno == EACCES)
            opened =
                UniqueFd(::openat(entry->entry.folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
        opened = UniqueFd(::openat(entry->entry.folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    // Checking through the opened handle closes an entry swapped in between the lookup and the
    // open.
    if (!opened.IsOpen() || !IsKnownEntry(known, KnownEntryThrough(files, opened.Get(), path)))
        return {};
    return opened;
}
