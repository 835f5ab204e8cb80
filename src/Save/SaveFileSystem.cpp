#include "Save/SaveFileSystem.h"

#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SystemRefusal.h"
#include "Platform/Trust.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// 0 for a call that did what it was asked, else the system's error, or
// `unnamed` where it gave none.
int Outcome(bool done, int unnamed = EIO)
{
    return done ? 0 : errno != 0 ? errno : unnamed;
}

// A write lock on the whole of a file.
struct flock WholeFileWriteLock()
{
    struct flock whole = {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return whole;
}

// Whether the regular file at the entry is locked by a save of another
// user's, whose lock file this one may read but not take.
bool IsLockedByAnother(const SaveEntry& lock)
{
    const UniqueFd fd(
        ::openat(lock.folder, lock.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened = {};
    if (!fd.IsOpen() || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode))
        return false;
    struct flock whole = WholeFileWriteLock();
    return ::fcntl(fd.Get(), F_OFD_GETLK, &whole) == 0 && whole.l_type != F_UNLCK;
}

bool WriteAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done == bytes.size();
}

} // namespace

int ISaveFileSystem::MakeFolderAt(SaveStep, const SaveEntry& entry)
{
    // Not mkdtemp, whose folder is the owner's alone: the umask (and a
    // default access list of the parent) decides the mode the folder
    // takes when it is swapped in, as for any new folder. The sticky bit
    // marks it as just made until the save has it open: another user
    // may rename it before that, and then nothing else tells it
    // (invariant 7).
    return Outcome(::mkdirat(entry.folder, entry.name.c_str(), 01777) == 0);
}

int ISaveFileSystem::MakePlainFolderAt(SaveStep, const SaveEntry& entry)
{
    return Outcome(::mkdirat(entry.folder, entry.name.c_str(), 0777) == 0);
}

int ISaveFileSystem::AccessAt(SaveStep, const SaveEntry& entry, int mode)
{
    // Never through a link: the entry the save acts on is the link itself.
    const int flags = entry.name.empty() ? AT_EACCESS : AT_EACCESS | AT_SYMLINK_NOFOLLOW;
    return Outcome(::faccessat(entry.folder, entry.name.empty() ? "." : entry.name.c_str(), mode, flags) == 0,
                   EACCES);
}

int ISaveFileSystem::MarkAt(SaveStep, const SaveEntry& mark)
{
    // Never over anything, and the user's: its owner is what makes it
    // count (invariants 5, 8).
    errno = 0;
    const int fd =
        ::openat(mark.folder, mark.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    return Outcome(fd >= 0 && ::close(fd) == 0);
}

int ISaveFileSystem::SyncTreeAt(SaveStep, const SaveEntry& entry)
{
    errno = 0;
    return Outcome(::SyncTreeAt(entry.folder, entry.name));
}

int ISaveFileSystem::WriteNewAt(SaveStep, const SaveEntry& entry, std::string_view bytes)
{
    // Whole and flushed before anything names it (invariant 3), never
    // over an entry already there (invariant 5).
    errno = 0;
    const int fd = ::openat(entry.folder, entry.name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return Outcome(false);
    errno = 0;
    const bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // A short write with no error number is a full volume's.
    const int error = Outcome(ok, ENOSPC);
    errno = 0;
    const int closed = Outcome(::close(fd) == 0);
    return error != 0 ? error : closed;
}

int ISaveFileSystem::LockAt(SaveStep, const SaveEntry& lock, UniqueFd& held)
{
    UniqueFd fd(::openat(lock.folder, lock.name.c_str(),
                         O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd.IsOpen()) {
        const int error = Outcome(false);
        if (error == EACCES && IsLockedByAnother(lock))
            return EAGAIN;
        // A link, a folder, a socket or another user's file at the name.
        struct stat at;
        const bool taken = ::fstatat(lock.folder, lock.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) == 0;
        return error == ELOOP || error == EISDIR || error == ENXIO || (error == EACCES && taken) ? EEXIST
                                                                                                 : error;
    }
    struct stat opened = {};
    struct stat folder = {};
    if (::fstat(fd.Get(), &opened) != 0 || ::fstat(lock.folder, &folder) != 0)
        return Outcome(false);
    // Only ever empty: anything else at the name is not a lock's.
    if (!S_ISREG(opened.st_mode) || opened.st_size != 0 ||
        !TrustOf(opened, folder, ISaveFileSystem::KeepsPermissionsAt(lock.folder)).saveMayOwn)
        return IsLockedByAnother(lock) ? EAGAIN : EEXIST;
    // Readable by all whatever the umask, so that another user's editor
    // can tell a save is running; only its maker writes it (invariant 10).
    if (OwnerOf(opened) == EntryOwner::User && (opened.st_mode & 07777) != 0644)
        ::fchmod(fd.Get(), 0644);
    const struct flock whole = WholeFileWriteLock();
    if (::fcntl(fd.Get(), F_OFD_SETLK, &whole) != 0)
        return errno == EACCES || errno == EAGAIN ? EAGAIN : Outcome(false);
    // A file its last holder removed locks nothing any more.
    struct stat at = {};
    if (::fstatat(lock.folder, lock.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0 ||
        at.st_dev != opened.st_dev || at.st_ino != opened.st_ino)
        return ESTALE;
    held = std::move(fd);
    return 0;
}

bool ISaveFileSystem::LockedByAnotherAt(SaveStep, const SaveEntry& lock)
{
    return IsLockedByAnother(lock);
}

int ISaveFileSystem::UnlockAt(SaveStep, const SaveEntry& lock, int held)
{
    // Only the file this save locked (invariant 10).
    struct stat locked = {};
    struct stat at = {};
    errno = 0;
    if (::fstat(held, &locked) != 0 ||
        ::fstatat(lock.folder, lock.name.c_str(), &at, AT_SYMLINK_NOFOLLOW) != 0)
        return Outcome(false);
    if (at.st_dev != locked.st_dev || at.st_ino != locked.st_ino)
        return ESTALE;
    return Outcome(::unlinkat(lock.folder, lock.name.c_str(), 0) == 0);
}

int ISaveFileSystem::RenameNoReplaceAt(SaveStep, const SaveEntry& from, const SaveEntry& to)
{
    // The save's own names are taken only this way (invariant 5).
    return ::renameat2(from.folder, from.name.c_str(), to.folder, to.name.c_str(), RENAME_NOREPLACE) == 0
               ? 0
               : errno;
}

int ISaveFileSystem::LinkAt(SaveStep, const SaveEntry& from, const SaveEntry& to)
{
    return ::linkat(from.folder, from.name.c_str(), to.folder, to.name.c_str(), 0) == 0 ? 0 : errno;
}

int ISaveFileSystem::RenameAt(SaveStep, const SaveEntry& from, const SaveEntry& to)
{
    errno = 0;
    return Outcome(::renameat(from.folder, from.name.c_str(), to.folder, to.name.c_str()) == 0);
}

int ISaveFileSystem::SyncFolderAt(SaveStep, const SaveEntry& folder)
{
    // A folder the user may write but not read (mode 0333) cannot be
    // opened to be synced: the save that needs it ends naming it, since
    // the journal must not name moves that are not durable (invariant 3).
    errno = 0;
    const UniqueFd fd(folder.name.empty() ? ::openat(folder.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)
                                          : ::openat(folder.folder, folder.name.c_str(),
                                                     O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.IsOpen())
        return Outcome(false);
    return Outcome(::fsync(fd.Get()) == 0 || errno == EINVAL || errno == EROFS);
}

int ISaveFileSystem::DeleteTreeAt(SaveStep, const SaveEntry& folder)
{
    // By its name, whole: only where no other user may write the folder
    // holding it, as the callers check (invariant 6).
    errno = 0;
    if (RemoveEntryAt(folder.folder, folder.name, ReadOnlyFiles::Go))
        return 0;
    const int error = Outcome(false);
    struct stat st;
    return ::fstatat(folder.folder, folder.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT
               ? 0
               : error;
}

int ISaveFileSystem::RemoveAt(SaveStep, const SaveEntry& entry, bool isFolder)
{
    errno = 0;
    return Outcome(SystemCalls::Remove(entry.folder, entry.name, isFolder));
}

int ISaveFileSystem::StatusAt(SaveStep, const SaveEntry& entry, struct stat& status)
{
    errno = 0;
    return Outcome(SystemCalls::Status(entry.folder, entry.name, status));
}

int ISaveFileSystem::ChangeModeAt(SaveStep, const SaveEntry& entry, mode_t mode)
{
    if (entry.name.empty())
        return SystemCalls::ChangeMode(entry.folder, mode);
    return Outcome(SetModeAt(entry.folder, entry.name, mode), EPERM);
}

std::optional<std::vector<std::string>> ISaveFileSystem::NamesIn(SaveStep, const SaveEntry& folder)
{
    if (folder.name.empty())
        return NamesInFolder(folder.folder);
    const UniqueFd below = ISaveFileSystem::OpenFolderAt(SaveStep::List, folder);
    return below.IsOpen() ? NamesInFolder(below.Get()) : std::nullopt;
}

UniqueFd ISaveFileSystem::OpenFolderAt(SaveStep, const SaveEntry& folder)
{
    if (folder.name.empty())
        return UniqueFd(::openat(folder.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return SystemCalls::OpenFolder(folder.folder, folder.name);
}

std::optional<std::string> ISaveFileSystem::ReadFileAt(SaveStep, const SaveEntry& entry, std::size_t most)
{
    const UniqueFd fd(
        ::openat(entry.folder, entry.name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > most)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::read(fd.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        done += static_cast<std::size_t>(n);
    }
    return text;
}

bool ISaveFileSystem::KeepsInodeNumbers(const std::string& path)
{
    return VolumeKeepsInodeNumbers(path);
}

bool ISaveFileSystem::KeepsPermissionsAt(int folder)
{
    return ::KeepsPermissionsAt(folder);
}

ISaveFileSystem& SystemSaveFileSystem()
{
    static ISaveFileSystem system;
    return system;
}
