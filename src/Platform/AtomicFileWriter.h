// Replaces a file whole or not at all: the bytes go to a temporary file in the
// target's folder, which is synced and renamed over the target only when every
// step succeeded. A failure removes the temporary file and leaves the target
// exactly as it was, so a full disk or a lost network folder never costs the
// user the previous good file. Its calls that can fail go through the
// calling thread's table of system calls (Platform/SystemCalls).
#pragma once

#include "Platform/FolderHandles.h"

#include <cstddef>
#include <string>
#include <sys/types.h>

class AtomicFileWriter
{
public:
    AtomicFileWriter() = default;
    // An open write that was not committed is discarded.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `target`; through symbolic links it
    // lies beside the file they end at, which is replaced while the links stay. A new target gets `mode` less
    // the umask, an existing one keeps its permissions (and its owner and group where allowed). An existing
    // target that is not a regular file (a device, a pipe) has no contents to keep and is written directly;
    // a pipe no one reads fails at once.
    // False when the folder is missing or the file cannot be created.
    bool Open(const std::string& target, mode_t mode = 0666);
    // Replaces the entry `name` of the open folder, never writing through
    // it: a link or anything else but a folder that stands there is
    // replaced, so nothing outside the folder changes, whoever placed it. An
    // existing regular file keeps its permissions as above.
    bool OpenAt(int folder, const std::string& name, mode_t mode = 0666);
    bool IsOpen() const { return m_fd >= 0; }
    // The descriptor of the file being written, for seeking and reading back;
    // -1 while closed.
    int Descriptor() const { return m_fd; }

    // Writes all the bytes at the current position; false on any failure.
    bool Write(const void* buffer, std::size_t count);
    // Syncs the file and renames it over the target; on failure the target is
    // left as it was. Closes in either case.
    bool Commit();
    // Closes and removes the temporary file; the target is not touched.
    void Discard();

private:
    // Creates the temporary file in the open folder for the entry `name`,
    // which `existing` describes when something stands there.
    bool OpenTemporary(UniqueFd folder, std::string name, std::string target, const struct stat* existing,
                       mode_t mode);

    int m_fd = -1;
    bool m_direct = false;
    bool m_keepMode = false;
    mode_t m_mode = 0;
    uid_t m_owner = 0;
    gid_t m_group = 0;
    // The target's folder, opened once: the temporary file is made, renamed
    // and removed in that folder whatever its names become meanwhile.
    UniqueFd m_folder;
    std::string m_target;
    std::string m_name;
    std::string m_temporary;
};

// Writes `size` bytes as the whole new contents of `target` through the writer.
bool WriteFileAtomically(const std::string& target, const void* bytes, std::size_t size, mode_t mode = 0666);

// Flushes a file or a folder's entries to the disk, where the path's links
// (resolved as FollowSymbolicLinks does) lead. A file system that cannot sync
// a folder (some network ones) counts as synced.
bool SyncPath(const std::string& path);
