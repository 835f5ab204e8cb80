#include "App/SaveFileSystem.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SystemRefusal.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kMarkPrefix = ".zav-save-";
constexpr std::string_view kMakingSuffix = "~";
constexpr std::size_t kUniqueTail = 6;
constexpr std::size_t kRandomDigits = 32;
constexpr std::size_t kNameKeyDigits = 8;

std::string UniqueTail()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    std::string tail;
    for (std::size_t i = 0; i < kUniqueTail; ++i)
        tail += kLetters[pick(random)];
    return tail;
}

// Straight from the system's source of randomness: the token must not be
// guessable from anything another user can see.
std::string RandomDigits()
{
    std::random_device device;
    std::string digits;
    while (digits.size() < kRandomDigits) {
        char part[9];
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(device()));
        digits += part;
    }
    return digits.substr(0, kRandomDigits);
}

// The mark's name part: a digest of the folder's own name, so that a copy of
// a marked folder under another name does not pass for the program's.
std::string NameKey(const std::string& folder)
{
    const std::string name = GetFileNameFromPath(folder, true);
    if (name.empty())
        return {};
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : name)
        hash = (hash ^ c) * 16777619u;
    char key[kNameKeyDigits + 1];
    std::snprintf(key, sizeof key, "%08x", static_cast<unsigned>(hash));
    return key;
}

bool IsLowerHex(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0 || (c >= 'a' && c <= 'f'); });
}

bool IsMarkToken(std::string_view token)
{
    return token.size() == kNameKeyDigits + 1 + kRandomDigits && token[kNameKeyDigits] == '-' &&
           IsLowerHex(token.substr(0, kNameKeyDigits)) && IsLowerHex(token.substr(kNameKeyDigits + 1));
}

// Gives `from` the name `to` when nothing is at `to`: a rename that refuses
// to replace, or where the file system lacks it, a new link (the old name
// goes with its folder). EPERM (or the like) when the volume offers neither.
int PlaceWithoutReplacing(ISaveFileSystem& files, const std::string& from, const std::string& to)
{
    const int renamed = files.RenameNoReplace(from, to);
    if (renamed != EINVAL && renamed != ENOSYS && renamed != EOPNOTSUPP)
        return renamed;
    return files.Link(from, to);
}

// The entry `name` of the open folder as a path the system resolves through
// the handle, whatever name the folder has meanwhile.
std::string ThroughHandle(int folder, const std::string& name)
{
    return "/proc/self/fd/" + std::to_string(folder) + "/" + name;
}

std::string MarkName(const std::string& token)
{
    return std::string(kMarkPrefix) + token;
}

// The names in the open folder; nothing when it cannot be read.
std::optional<std::vector<std::string>> NamesAt(int folder)
{
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!dir) {
        if (listing >= 0)
            ::close(listing);
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

// The one mark made for the folder under its own name, in the open folder;
// empty when there is none, or more than one.
std::string MarkTokenAt(int folder, const std::string& key)
{
    const auto names = NamesAt(folder);
    if (key.empty() || !names)
        return {};
    std::string found;
    for (const std::string& name : *names) {
        if (!name.starts_with(kMarkPrefix))
            continue;
        const std::string token = name.substr(kMarkPrefix.size());
        if (token.substr(0, kNameKeyDigits) != key || !IsMarkToken(token))
            continue;
        if (!found.empty())
            return {};
        found = token;
    }
    return found;
}

// The mark of `token` in the open folder: a plain empty file with the
// folder's owner.
bool HasOwnMarkAt(ISaveFileSystem& files, int folder, const std::string& token)
{
    struct stat st;
    struct stat mark;
    return IsMarkToken(token) && files.StatusAt(folder, "", st) && S_ISDIR(st.st_mode) &&
           files.StatusAt(folder, MarkName(token), mark) && S_ISREG(mark.st_mode) && mark.st_size == 0 &&
           mark.st_uid == st.st_uid;
}

// The folder at the path opened for reading, without following it; with
// `own`, only when it is the user's own in its folder (IsOwnEntryAt).
UniqueFd OpenFolderNotFollowed(const std::string& path, ISaveFileSystem* own = nullptr)
{
    const auto entry = OpenFolderOfEntry(path);
    if (!entry)
        return {};
    UniqueFd folder(
        ::openat(entry->folder.Get(), entry->name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st;
    if (own && folder.IsOpen() &&
        (!own->StatusAt(folder.Get(), "", st) || !IsOwnEntryAt(entry->folder.Get(), st)))
        return {};
    return folder;
}

constexpr int kDeepestSaveTree = 64;

// Empties the open folder through its handle. `closed`: no other user could
// reach a name in it since the save made or took it, so a folder found there
// is the save's to descend into; otherwise it goes only when empty. The
// marks of the outermost folder stay, in `marks`, for its caller to remove
// last.
bool EmptyThrough(ISaveFileSystem& files, int folder, int depth, bool closed, std::vector<std::string>& marks)
{
    auto names = NamesAt(folder);
    struct stat self;
    if (!names || ::fstat(folder, &self) != 0)
        return false;
    // A marked folder below (a previous folder set aside) loses its marks
    // after everything else in it: cut off meanwhile, it is still known.
    std::stable_partition(names->begin(), names->end(),
                          [](const std::string& name) { return !name.starts_with(kMarkPrefix); });
    bool all = true;
    for (const std::string& name : *names) {
        if (depth == 0 && name.starts_with(kMarkPrefix)) {
            marks.push_back(name);
            continue;
        }
        struct stat st;
        if (::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            all = all && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            all = files.RemoveAt(folder, name, false) && all;
            continue;
        }
        // Another file system mounted below is never emptied from here.
        if (closed && depth < kDeepestSaveTree && st.st_dev == self.st_dev) {
            const UniqueFd sub(
                ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            struct stat opened;
            if (!sub.IsOpen() || ::fstat(sub.Get(), &opened) != 0 || opened.st_dev != st.st_dev ||
                opened.st_ino != st.st_ino) {
                all = false;
                continue;
            }
            if (opened.st_uid == ::geteuid() && (opened.st_mode & S_IRWXU) != S_IRWXU)
                ::fchmod(sub.Get(), (opened.st_mode & 07777) | S_IRWXU);
            std::vector<std::string> none;
            if (!EmptyThrough(files, sub.Get(), depth + 1, closed, none)) {
                all = false;
                continue;
            }
        }
        all = files.RemoveAt(folder, name, true) && all;
    }
    return all;
}

// The entry at the path is the open folder.
bool NamesFolder(const std::string& path, int folder)
{
    const auto entry = OpenFolderOfEntry(path);
    struct stat named;
    struct stat st;
    return entry && ::fstatat(entry->folder.Get(), entry->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(folder, &st) == 0 && named.st_dev == st.st_dev && named.st_ino == st.st_ino;
}

// Moves `from` to `to` when nothing is at `to`: 0, or the system's error.
int MoveToFreeName(ISaveFileSystem& files, const std::string& from, const std::string& to)
{
    const int moved = files.RenameNoReplace(from, to);
    if (moved != EINVAL && moved != ENOSYS && moved != EOPNOTSUPP)
        return moved;
    // A volume without moves that refuse to replace: a name free a moment ago.
    struct stat taken;
    return files.Status(to, taken) ? EEXIST : files.Rename(from, to) ? 0 : EIO;
}

bool NoLinksHere(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EINVAL;
}

class SystemFileSystem : public ISaveFileSystem
{
public:
    int MakeFolder(const std::string& path) override
    {
        // Not mkdtemp, whose folder is the owner's alone: the umask (and a
        // default access list of the parent) decides the mode the folder
        // takes when it is swapped in, as for any new folder.
        if (::MakeFolder(path, 0777))
            return 0;
        return errno != 0 ? errno : EIO;
    }
    bool MarkFolder(int folder, const std::string& name) override
    {
        const int fd =
            ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        return fd >= 0 && ::close(fd) == 0;
    }
    bool SyncTree(const std::string& path) override { return SyncTreeAtPath(path); }
    bool WriteNew(const std::string& path, std::string_view bytes) override
    {
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            NoteSystemRefusal(path, errno);
            return false;
        }
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        const bool ok = done == bytes.size() && ::fsync(fd) == 0;
        const bool closed = ::close(fd) == 0;
        if (!ok || !closed)
            NoteSystemRefusal(path, errno != 0 ? errno : ENOSPC);
        return closed && ok;
    }
    int RenameNoReplace(const std::string& from, const std::string& to) override
    {
        return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0 : errno;
    }
    int Link(const std::string& from, const std::string& to) override
    {
        return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0 ? 0 : errno;
    }
    bool Rename(const std::string& from, const std::string& to) override
    {
        if (std::rename(from.c_str(), to.c_str()) == 0)
            return true;
        NoteSystemRefusal(to, errno);
        return false;
    }
    bool SyncFolder(const std::string& folder) override { return SyncPath(folder); }
    bool DeleteTree(const std::string& folder) override
    {
        RemoveTreeAtPath(folder, ReadOnlyFiles::Go);
        return !PathExists(folder);
    }
    bool RemoveAt(int folder, const std::string& name, bool isFolder) override
    {
        return ::unlinkat(folder, name.c_str(), isFolder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
    }
    bool RemoveFile(const std::string& path) override
    {
        return RemoveNonFolderAtPath(path, ReadOnlyFiles::Go) || !PathExists(path);
    }
    bool Status(const std::string& path, struct stat& status) override
    {
        return !path.empty() && ::lstat(path.c_str(), &status) == 0;
    }
    bool StatusAt(int folder, const std::string& name, struct stat& status) override
    {
        return ::fstatat(folder, name.c_str(), &status,
                         AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0)) == 0;
    }
};

} // namespace

bool ISaveFileSystem::KeepsInodeNumbers(const std::string& path)
{
    return VolumeKeepsInodeNumbers(path);
}

ISaveFileSystem& SystemSaveFileSystem()
{
    static SystemFileSystem system;
    return system;
}

bool WriteDurably(ISaveFileSystem& files, const std::string& path, std::string_view bytes)
{
    const std::string folder = GetFolderFromPath(path);
    std::string prefix = ".";
    prefix += GetFileNameFromPath(path, true);
    prefix += ".save-";
    SaveFolder scratch;
    if (!MakeSaveFolder(files, CombinePath(folder, prefix), scratch))
        return false;
    // Written through the folder's handle: its name may be another's by now.
    const std::string written = ThroughHandle(scratch.handle.Get(), "new");
    int placed = files.WriteNew(written, bytes) ? PlaceWithoutReplacing(files, written, path) : EIO;
    // Neither a move that refuses to replace nor a link: made exclusively
    // at the name itself; a cut leaves a file its reader refuses.
    if (NoLinksHere(placed))
        placed = files.WriteNew(path, bytes) ? 0 : EEXIST;
    const int error = placed;
    const std::string made = scratch.path;
    RemoveSaveFolder(files, scratch, made);
    errno = error;
    return placed == 0 && files.SyncFolder(folder);
}

EntryIdentity IdentityOf(ISaveFileSystem& files, const std::string& path, const std::string& token)
{
    struct stat st;
    if (!files.Status(path, st))
        return {};
    EntryIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    // A card put back into the same reader keeps its device number, but FAT
    // and exFAT number the inodes afresh: there the number tells nothing.
    id.inode = files.KeepsInodeNumbers(path) ? static_cast<std::uint64_t>(st.st_ino) : 0;
    if (S_ISDIR(st.st_mode)) {
        id.kind = EntryIdentity::Folder;
        if (token.empty())
            id.token = SaveMarkToken(files, path);
        else if (HasSaveMark(files, path, token))
            id.token = token;
        return id;
    }
    id.kind = S_ISREG(st.st_mode)   ? EntryIdentity::File
              : S_ISLNK(st.st_mode) ? EntryIdentity::Link
                                    : EntryIdentity::Other;
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.modifiedNs = std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

std::string MarkSaveFolder(const std::string& folder)
{
    const std::string key = NameKey(folder);
    const UniqueFd handle = OpenFolderNotFollowed(folder);
    if (key.empty() || !handle.IsOpen())
        return {};
    const std::string token = key + "-" + RandomDigits();
    return SystemSaveFileSystem().MarkFolder(handle.Get(), MarkName(token)) ? token : std::string();
}

std::string SaveMarkPath(const std::string& folder, const std::string& token)
{
    return CombinePath(folder, MarkName(token));
}

bool HasSaveMark(ISaveFileSystem& files, const std::string& folder, const std::string& token)
{
    const UniqueFd handle = OpenFolderNotFollowed(folder);
    return handle.IsOpen() && HasOwnMarkAt(files, handle.Get(), token);
}

std::string SaveMarkToken(ISaveFileSystem& files, const std::string& folder)
{
    const UniqueFd handle = OpenFolderNotFollowed(folder);
    if (!handle.IsOpen())
        return {};
    const std::string found = MarkTokenAt(handle.Get(), NameKey(folder));
    return !found.empty() && HasOwnMarkAt(files, handle.Get(), found) ? found : std::string();
}

bool MakeSaveFolder(ISaveFileSystem& files, const std::string& prefix, SaveFolder& made)
{
    if (NameKey(prefix + "XXXXXX").empty())
        return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = prefix + UniqueTail();
        // Made and marked under its making name, then moved to its own: a
        // cut in between leaves a name no user's folder has that the next
        // save knows (IsMakingName).
        const std::string making = path + std::string(kMakingSuffix);
        const int error = files.MakeFolder(making);
        if (error == EEXIST)
            continue;
        if (error != 0) {
            errno = error;
            return false;
        }
        SaveFolder folder;
        folder.handle = OpenFolderNotFollowed(making);
        struct stat st;
        if (!folder.IsOpen() || !files.StatusAt(folder.handle.Get(), "", st) || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid()) {
            NoteSystemRefusal(making, EEXIST);
            errno = EEXIST;
            return false;
        }
        folder.path = making;
        folder.madeMode = st.st_mode & 07777;
        // The user's alone from now on; whatever came in before shows below.
        const auto names =
            ::fchmod(folder.handle.Get(), S_IRWXU) == 0 ? NamesAt(folder.handle.Get()) : std::nullopt;
        if (!names || !names->empty()) {
            // Not the empty folder just made: another user exchanged the
            // name with something, which is left as it is.
            NoteSystemRefusal(making, EEXIST);
            errno = EEXIST;
            return false;
        }
        const std::string token = NameKey(path) + "-" + RandomDigits();
        if (!files.MarkFolder(folder.handle.Get(), MarkName(token))) {
            const int cause = errno;
            RemoveSaveFolder(files, folder, making);
            errno = cause;
            return false;
        }
        const int placed = MoveToFreeName(files, making, path);
        if (placed == EEXIST) {
            RemoveSaveFolder(files, folder, making);
            continue;
        }
        // Under its own name only while that name is this folder.
        if (placed != 0 || !NamesFolder(path, folder.handle.Get())) {
            NoteSystemRefusal(path, placed != 0 ? placed : EEXIST);
            errno = placed != 0 ? placed : EEXIST;
            return false;
        }
        folder.path = path;
        folder.token = token;
        made = std::move(folder);
        return true;
    }
    return false;
}

bool IsMakingName(std::string_view name)
{
    return name.ends_with(kMakingSuffix);
}

bool RemoveCutOffFolder(ISaveFileSystem& files, const std::string& path)
{
    SaveFolder folder;
    folder.handle = OpenFolderNotFollowed(path, &files);
    if (!folder.IsOpen())
        return false;
    // Marked for the name it was to have; or holding nothing but marks,
    // none at all when a save was cut off before it marked it, one for
    // another name when another user exchanged it with another folder of
    // the save's.
    const std::string own = IsMakingName(path) ? path.substr(0, path.size() - kMakingSuffix.size()) : path;
    folder.token = MarkTokenAt(folder.handle.Get(), NameKey(own));
    if (folder.token.empty() || !HasOwnMarkAt(files, folder.handle.Get(), folder.token)) {
        // An empty one under its own name may be one a journal set aside
        // kept for the user.
        const auto names = NamesAt(folder.handle.Get());
        if (!names || (names->empty() && !IsMakingName(path)) ||
            !std::all_of(names->begin(), names->end(), [&](const std::string& name) {
                return name.starts_with(kMarkPrefix) &&
                       HasOwnMarkAt(files, folder.handle.Get(), name.substr(kMarkPrefix.size()));
            }))
            return false;
    }
    return RemoveSaveFolder(files, folder, path);
}

SaveFolder TakeSaveFolder(ISaveFileSystem& files, const std::string& path, const std::string& token)
{
    SaveFolder folder;
    folder.handle = OpenFolderNotFollowed(path, &files);
    struct stat st;
    if (!folder.IsOpen() || !files.StatusAt(folder.handle.Get(), "", st))
        return {};
    folder.token = token.empty() ? MarkTokenAt(folder.handle.Get(), NameKey(path)) : token;
    if (!HasOwnMarkAt(files, folder.handle.Get(), folder.token))
        return {};
    folder.path = path;
    folder.madeMode = st.st_mode & 07777;
    return folder;
}

bool RemoveSaveFolder(ISaveFileSystem& files, SaveFolder& folder, const std::string& path)
{
    if (!folder.IsOpen())
        return false;
    const UniqueFd handle = std::move(folder.handle);
    folder.path.clear();
    folder.token.clear();
    struct stat st;
    if (::fstat(handle.Get(), &st) != 0)
        return false;
    // Open to others (a staged folder given its mode, then put back): what
    // they may have put in it meanwhile is not descended into.
    const bool closed = (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
    std::vector<std::string> marks;
    if (!EmptyThrough(files, handle.Get(), 0, closed, marks))
        return false;
    // Its name is acted on only while it is this folder. Back under its
    // making name before it loses its mark, so that a cut from here on
    // leaves a folder the next save knows (RemoveCutOffFolder).
    std::string name = path;
    if (!IsMakingName(name)) {
        if (!NamesFolder(name, handle.Get()))
            return false;
        const std::string making = name + std::string(kMakingSuffix);
        if (MoveToFreeName(files, name, making) != 0)
            return false;
        name = making;
    }
    if (!NamesFolder(name, handle.Get()))
        return false;
    bool unmarked = true;
    for (const std::string& mark : marks)
        unmarked = files.RemoveAt(handle.Get(), mark, false) && unmarked;
    const auto entry = OpenFolderOfEntry(name);
    return unmarked && entry && files.RemoveAt(entry->folder.Get(), entry->name, true);
}

bool IsUsersOwnInFolder(ISaveFileSystem& files, const std::string& path)
{
    struct stat entry;
    struct stat folder;
    const std::string parent = GetFolderFromPath(path);
    if (!files.Status(path, entry) || !files.Status(parent, folder))
        return false;
    // The folder may be reached through a link of the user's.
    if (S_ISLNK(folder.st_mode) && ::stat(parent.c_str(), &folder) != 0)
        return false;
    return IsOwnEntryIn(folder, entry);
}
