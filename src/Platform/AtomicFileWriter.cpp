#include "Platform/AtomicFileWriter.h"

#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SaveNames.h"
#include "Platform/SystemRefusal.h"
#include "Platform/Trust.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The thread's table: a test's where one is installed.
SystemCalls& Calls()
{
    return SystemCallsOfThread();
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string InFolder(const std::string& folder, const std::string& name)
{
    return (folder == "/" ? "/" : folder + "/") + name;
}

// A hidden name beside the target that no other writer picks: random, and
// created with O_EXCL so that a clash is retried rather than shared.
std::string TemporaryName(const std::string& name)
{
    thread_local std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
    return AtomicTemporaryName(name, random());
}

} // namespace

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

bool AtomicFileWriter::Open(const std::string& target, mode_t mode)
{
    Discard();
    if (target.empty())
        return false;
    // Through a link the link's target is replaced, and the temporary file
    // lies beside that target so that the rename stays on its file system; a
    // link whose target does not exist yet makes it.
    const std::string path = FollowSymbolicLinks(target);
    std::optional<EntryInFolder> entry = path.empty() ? std::nullopt : OpenFolderOfEntry(path);
    if (!entry)
        return false;
    struct stat st;
    const bool exists = ::fstatat(entry->folder.Get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        // Not waiting for a reader: a pipe nobody reads refuses at once
        // instead of holding the program for good.
        do {
            m_fd = Calls().Open(entry->folder.Get(), entry->name.c_str(),
                                O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
        } while (m_fd < 0 && errno == EINTR);
        if (m_fd >= 0)
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
        m_direct = m_fd >= 0;
        return m_direct;
    }
    return OpenTemporary(std::move(entry->folder), std::move(entry->name), path, exists ? &st : nullptr,
                         mode);
}

bool AtomicFileWriter::OpenAt(int folder, const std::string& name, mode_t mode)
{
    Discard();
    if (folder < 0 || name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos)
        return false;
    UniqueFd own(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!own.IsOpen())
        return false;
    struct stat st;
    const bool regular =
        ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    return OpenTemporary(std::move(own), name, InFolder(NamedNow(HandlePath(folder)), name),
                         regular ? &st : nullptr, mode);
}

bool AtomicFileWriter::OpenTemporary(UniqueFd folder, std::string name, std::string target,
                                     const struct stat* existing, mode_t mode)
{
    for (int attempt = 0; attempt < 64 && m_fd < 0; ++attempt) {
        m_temporary = TemporaryName(name);
        m_fd = Calls().Open(folder.Get(), m_temporary.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (m_fd < 0 && errno != EEXIST && errno != EINTR)
            break;
    }
    if (m_fd < 0) {
        NoteSystemRefusal(FolderOf(target), errno);
        m_temporary.clear();
        return false;
    }
    m_folder = std::move(folder);
    m_name = std::move(name);
    m_target = std::move(target);
    m_keepMode = existing != nullptr;
    if (existing) {
        m_mode = existing->st_mode & 07777;
        m_owner = existing->st_uid;
        m_group = existing->st_gid;
    }
    return true;
}

bool AtomicFileWriter::Write(const void* buffer, std::size_t count)
{
    if (m_fd < 0)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = Calls().Write(m_fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            NoteSystemRefusal(m_temporary.empty() ? m_target : InFolder(FolderOf(m_target), m_temporary),
                              n < 0 ? errno : ENOSPC);
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFileWriter::Commit()
{
    if (m_fd < 0)
        return false;
    if (m_direct) {
        const bool ok = ::close(m_fd) == 0;
        m_fd = -1;
        m_direct = false;
        return ok;
    }
    if (m_keepMode) {
        struct stat st;
        if (::fstat(m_fd, &st) == 0 && (st.st_uid != m_owner || st.st_gid != m_group) &&
            ::fchown(m_fd, m_owner, m_group) != 0 && ::fchown(m_fd, static_cast<uid_t>(-1), m_group) != 0) {
            // Owner and group follow where the system lets them (a user may
            // only pick among their own groups); else the writer's own stay.
        }
    }
    // Where the user cannot change modes the file keeps the one it shows.
    bool ok = !m_keepMode || ::fchmod(m_fd, m_mode) == 0 || ModeRefusalKeepsNone(errno);
    ok = ok && Calls().Sync(m_fd) == 0;
    ok = ::close(m_fd) == 0 && ok;
    m_fd = -1;
    ok = ok && Calls().Rename(m_folder.Get(), m_temporary.c_str(), m_name.c_str()) == 0;
    if (!ok) {
        // A full disk often shows only here, when the delayed writes meet it.
        const int error = errno;
        RemoveNonFolderAt(m_folder.Get(), m_temporary, ReadOnlyFiles::Go);
        NoteSystemRefusal(m_target, error);
    } else {
        // Makes the rename itself durable; a folder that cannot be synced
        // does not undo a rename that happened.
        const UniqueFd folder(::openat(m_folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (folder.IsOpen())
            ::fsync(folder.Get());
    }
    m_temporary.clear();
    m_target.clear();
    m_folder = UniqueFd();
    return ok;
}

void AtomicFileWriter::Discard()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temporary.empty())
        RemoveNonFolderAt(m_folder.Get(), m_temporary, ReadOnlyFiles::Go);
    m_temporary.clear();
    m_target.clear();
    m_folder = UniqueFd();
    m_direct = false;
}

bool WriteFileAtomically(const std::string& target, const void* bytes, std::size_t size, mode_t mode)
{
    AtomicFileWriter writer;
    return writer.Open(target, mode) && writer.Write(bytes, size) && writer.Commit();
}

bool SyncPath(const std::string& path)
{
    // Through the user's own links too: a folder reached through one is
    // where the entries really are.
    return SyncResolvedPath(path);
}
