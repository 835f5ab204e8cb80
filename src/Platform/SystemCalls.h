// The one table of the system's calls that the file layer makes where a step
// can fail: the atomic writer's, the making of a missing folder on the way to
// a target, and a folder walk's looks, listings, openings and removals. Each
// is the system's own unless a subclass answers it; the save's seam
// (Save/SaveFileSystem) is this table with the save's steps named, so a test
// replaces one object to fail, stop or act at any of them. Nothing is
// installed in the editor: a test installs its table for the thread it
// drives (SetSystemCallsForThread), and hands the same one to the savers.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// An open file descriptor, closed with the object.
class UniqueFd
{
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd();
    UniqueFd(UniqueFd&& other) noexcept : m_fd(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }
    int Release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd = -1;
};

class SystemCalls
{
public:
    virtual ~SystemCalls() = default;

    // A staged write's: `name` in the open `folder` as openat(2), write(2),
    // fsync(2), and both names in the open `folder` as renameat(2).
    virtual int Open(int folder, const char* name, int flags, mode_t mode);
    virtual ssize_t Write(int fd, const void* buffer, std::size_t count);
    virtual int Sync(int fd);
    virtual int Rename(int folder, const char* from, const char* to);
    // `name` in the open `folder`, as mkdirat(2): a missing folder on the way
    // to a target, made a level at a time (CreateFolderPath).
    virtual int MakeFolder(int folder, const char* name, mode_t mode);

    // A walk's: the names in the open folder, "." and ".." left out
    // (NamesInFolder); nothing when it cannot be read.
    virtual std::optional<std::vector<std::string>> List(int folder);
    // The entry `name` of the open folder (the folder itself for an empty
    // name), a link not followed.
    virtual bool Status(int folder, const std::string& name, struct stat& status);
    // The folder `name` of the open folder, opened for reading without
    // following a link.
    virtual UniqueFd OpenFolder(int folder, const std::string& name);
    // Removes the name, with `isFolder` only an empty folder, else only a file
    // or link; true when it is gone, whoever removed it.
    virtual bool Remove(int folder, const std::string& name, bool isFolder);
    // Gives the open folder the mode: 0, or the system's error.
    virtual int ChangeMode(int folder, mode_t mode);
};

// The system's own.
SystemCalls& TheSystemCalls();
// What is installed for the calling thread, or the system's own.
SystemCalls& SystemCallsOfThread();
// Installs `calls` for the calling thread (null: the system's own) and
// returns what was installed before.
SystemCalls* SetSystemCallsForThread(SystemCalls* calls);
