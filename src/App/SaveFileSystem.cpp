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
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::string_view kMarkPrefix = ".zav-save-";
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

// Moves `from` to `to` when nothing is at `to`: a rename that refuses to
// replace, or where the file system lacks it, a new link and the old name
// gone. EPERM (or the like) when the volume offers neither.
int PlaceWithoutReplacing(ISaveFileSystem& files, const std::string& from, const std::string& to)
{
    const int renamed = files.RenameNoReplace(from, to);
    if (renamed != EINVAL && renamed != ENOSYS && renamed != EOPNOTSUPP)
        return renamed;
    const int linked = files.Link(from, to);
    if (linked == 0)
        files.RemoveFile(from);
    return linked;
}

bool NoLinksHere(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EINVAL;
}

class SystemFileSystem : public ISaveFileSystem
{
public:
    bool MakeUniqueFolder(const std::string& prefix, std::string& made) override
    {
        // Not mkdtemp, whose folder is the owner's alone: the umask (and a
        // default access list of the parent) decides, as for any new folder.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string path = prefix + UniqueTail();
            if (MakeFolder(path, 0777)) {
                if (MarkSaveFolder(path).empty()) {
                    RemoveEmptyFolder(path);
                    return false;
                }
                made = path;
                return true;
            }
            if (errno != EEXIST)
                return false;
        }
        return false;
    }
    bool SyncTree(const std::string& path) override { return SyncTreeAtPath(path); }
    bool WriteNew(const std::string& path, std::string_view bytes) override
    {
        const int fd =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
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
    bool RemoveFile(const std::string& path) override
    {
        return RemoveNonFolderAtPath(path, ReadOnlyFiles::Go) || !PathExists(path);
    }
    bool Status(const std::string& path, struct stat& status) override
    {
        return !path.empty() && ::lstat(path.c_str(), &status) == 0;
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
    std::string scratch;
    if (!files.MakeUniqueFolder(CombinePath(folder, prefix), scratch))
        return false;
    const std::string written = CombinePath(scratch, "new");
    int placed = files.WriteNew(written, bytes) ? PlaceWithoutReplacing(files, written, path) : EIO;
    // Neither a move that refuses to replace nor a link: made exclusively
    // at the name itself; a cut leaves a file its reader refuses.
    if (NoLinksHere(placed))
        placed = files.WriteNew(path, bytes) ? 0 : EEXIST;
    const int error = placed;
    // The scratch folder is given up here and never named again.
    files.DeleteTree(scratch);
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
    if (key.empty())
        return {};
    const std::string token = key + "-" + RandomDigits();
    const std::string mark = SaveMarkPath(folder, token);
    const int fd = ::open(mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return fd >= 0 && ::close(fd) == 0 ? token : std::string();
}

std::string SaveMarkPath(const std::string& folder, const std::string& token)
{
    return CombinePath(folder, std::string(kMarkPrefix) + token);
}

bool HasSaveMark(ISaveFileSystem& files, const std::string& folder, const std::string& token)
{
    struct stat mark;
    struct stat owner;
    return IsMarkToken(token) && files.Status(SaveMarkPath(folder, token), mark) && S_ISREG(mark.st_mode) &&
           mark.st_size == 0 && files.Status(folder, owner) && S_ISDIR(owner.st_mode) &&
           mark.st_uid == owner.st_uid;
}

std::string SaveMarkToken(ISaveFileSystem& files, const std::string& folder)
{
    const std::string key = NameKey(folder);
    const auto entries = ListFolder(folder);
    if (key.empty() || !entries)
        return {};
    std::string found;
    for (const FolderEntry& entry : *entries) {
        const std::string_view name = entry.name;
        if (name.substr(0, kMarkPrefix.size()) != kMarkPrefix)
            continue;
        const std::string token(name.substr(kMarkPrefix.size()));
        if (token.substr(0, kNameKeyDigits) != key || !IsMarkToken(token))
            continue;
        if (!found.empty())
            return {};
        found = token;
    }
    return !found.empty() && HasSaveMark(files, folder, found) ? found : std::string();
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
    if (!IsTrustedInFolder(entry, folder))
        return false;
    const bool sticky = (folder.st_mode & S_ISVTX) != 0;
    return sticky || (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0 || entry.st_uid == ::geteuid();
}
