/*
 * Each virtual call here hands its arguments straight to the matching POSIX call, made relative to
 * an open folder descriptor, so a subclass that overrides one sees exactly what the system would.
 * The table each thread uses is chosen through a thread-local pointer. When none is installed,
 * that pointer falls back to one process-wide object.
 */
#include "Platform/SystemCalls.h"

#include "Platform/FolderHandles.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Null until a test installs a table; each thread has its own pointer, so an install on one thread
// never redirects another thread's calls.
thread_local SystemCalls* t_installed = nullptr;

} // namespace

UniqueFd::~UniqueFd()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept
{
    if (this != &other) {
        // The self check keeps a self-move from closing the very descriptor it would keep.
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.Release();
    }
    return *this;
}

int SystemCalls::Open(int folder, const char* name, int flags, mode_t mode)
{
    return ::openat(folder, name, flags, mode);
}

ssize_t SystemCalls::Write(int fd, const void* buffer, std::size_t count)
{
    return ::write(fd, buffer, count);
}

int SystemCalls::Sync(int fd)
{
    return ::fsync(fd);
}

int SystemCalls::Rename(int folder, const char* from, const char* to)
{
    return ::renameat(folder, from, folder, to);
}

int SystemCalls::MakeFolder(int folder, const char* name, mode_t mode)
{
    return ::mkdirat(folder, name, mode);
}

std::optional<std::vector<std::string>> SystemCalls::List(int folder)
{
    return NamesInFolder(folder);
}

bool SystemCalls::Status(int folder, const std::string& name, struct stat& status)
{
    // The empty name adds AT_EMPTY_PATH, so the folder descriptor itself is examined.
    return ::fstatat(folder, name.c_str(), &status,
                     AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0)) == 0;
}

UniqueFd SystemCalls::OpenFolder(int folder, const std::string& name)
{
    return UniqueFd(::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool SystemCalls::Remove(int folder, const std::string& name, bool isFolder)
{
    return ::unlinkat(folder, name.c_str(), isFolder ? AT_REMOVEDIR : 0) == 0 || errno == ENOENT;
}

int SystemCalls::ChangeMode(int folder, mode_t mode)
{
    // The error is read right at the failure, before any later call can overwrite errno.
    return ::fchmod(folder, mode) == 0 ? 0 : errno;
}

SystemCalls& TheSystemCalls()
{
    // Built on first use; the language makes that first construction happen once even when threads
    // race to it.
    static SystemCalls system;
    return system;
}

SystemCalls& SystemCallsOfThread()
{
    return t_installed ? *t_installed : TheSystemCalls();
}

SystemCalls* SetSystemCallsForThread(SystemCalls* calls)
{
    SystemCalls* previous = t_installed;
    t_installed = calls;
    return previous;
}
