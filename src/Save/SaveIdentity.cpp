#include "Save/SaveIdentity.h"

#include "Core/Path.h"
#include "Platform/SameInode.h"
#include "Save/SaveFolders.h"
#include "Save/SavePlace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// What the status says of the entry; a folder's token is left to the caller.
EntryIdentity IdentityOfStatus(const struct stat& st, bool numbersKept)
{
    EntryIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    // A card put back into the same reader keeps its device number, but FAT
    // and exFAT number the inodes afresh: there the number tells nothing.
    id.inode = numbersKept ? static_cast<std::uint64_t>(st.st_ino) : 0;
    if (S_ISDIR(st.st_mode)) {
        id.kind = EntryIdentity::Folder;
        return id;
    }
    id.kind = S_ISREG(st.st_mode)   ? EntryIdentity::File
              : S_ISLNK(st.st_mode) ? EntryIdentity::Link
                                    : EntryIdentity::Other;
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

} // namespace

EntryIdentity IdentityOf(SavePlace& files, const std::string& path, const std::string& token)
{
    struct stat st;
    if (!files.Status(path, st))
        return {};
    EntryIdentity id = IdentityOfStatus(st, files.KeepsInodeNumbers(path));
    if (id.kind == EntryIdentity::Folder) {
        if (token.empty())
            id.token = SaveMarkToken(files, path);
        else if (HasSaveMark(files, path, token))
            id.token = token;
    }
    return id;
}

EntryIdentity IdentityThrough(SavePlace& files, int handle, const std::string& path, const std::string& token)
{
    struct stat st;
    if (!files.Seam().StatusAt(SaveStep::Look, SaveEntry{handle, {}, path}, st))
        return {};
    EntryIdentity id = IdentityOfStatus(st, files.KeepsInodeNumbers(path));
    if (id.kind == EntryIdentity::Folder && !token.empty() && HasSaveMarkAt(files, handle, token))
        id.token = token;
    return id;
}

EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token)
{
    SavePlace place(files, GetFolderFromPath(path));
    return IdentityOf(place, path, token);
}

bool IsHeldEntryAt(SavePlace& files, int handle, const std::string& path, const std::string& token,
                   SaveStep step)
{
    const auto entry = files.Entry(path);
    struct stat named;
    struct stat held;
    if (!entry || !files.Seam().StatusAt(step, entry->entry, named) ||
        !files.Seam().StatusAt(step, SaveEntry{handle, {}, path}, held) || !IsEntryLookedAt(named, held))
        return false;
    if (named.st_ino != 0 || token.empty())
        return true;
    return S_ISDIR(named.st_mode) && HasSaveMarkAt(files, handle, token) && HasSaveMark(files, path, token);
}

namespace {

KnownEntry KnownEntryOf(const struct stat& st, bool numbersKept)
{
    KnownEntry known;
    known.kind = S_ISDIR(st.st_mode)   ? EntryIdentity::Folder
                 : S_ISREG(st.st_mode) ? EntryIdentity::File
                 : S_ISLNK(st.st_mode) ? EntryIdentity::Link
                                       : EntryIdentity::Other;
    known.device = static_cast<std::uint64_t>(st.st_dev);
    known.inode = numbersKept ? static_cast<std::uint64_t>(st.st_ino) : 0;
    known.changedNs = std::int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
    return known;
}

} // namespace

KnownEntry KnownEntryIn(SavePlace& files, const std::string& path, SaveStep step)
{
    struct stat st;
    if (!files.Status(path, st, step))
        return {};
    return KnownEntryOf(st, files.KeepsInodeNumbers(path));
}

KnownEntry KnownEntryThrough(SavePlace& files, int handle, const std::string& path, SaveStep step)
{
    struct stat st;
    if (!files.Seam().StatusAt(step, SaveEntry{handle, {}, path}, st))
        return {};
    return KnownEntryOf(st, files.KeepsInodeNumbers(path));
}

UniqueFd OpenKnownEntry(SavePlace& files, const std::string& path, const KnownEntry& known)
{
    const auto entry = files.Entry(path);
    if (!entry || known.kind == EntryIdentity::None)
        return {};
    const char* name = entry->entry.name.c_str();
    UniqueFd opened;
    if (known.kind == EntryIdentity::Folder) {
        opened = files.OpenFolderAt(entry->entry.folder, entry->entry.name);
        if (!opened.IsOpen() && errno == EACCES)
            opened =
                UniqueFd(::openat(entry->entry.folder, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    } else {
        opened = UniqueFd(::openat(entry->entry.folder, name, O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    if (!opened.IsOpen() || !IsKnownEntry(known, KnownEntryThrough(files, opened.Get(), path)))
        return {};
    return opened;
}
