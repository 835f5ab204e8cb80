// Reading a file a layout names or the user chose. Anyone who may write its
// folder can put a FIFO, a socket or a device at such a name; opening that
// for reading as a file would wait for a writer (or read a device) for good.
// So every such file is opened without waiting and read only when it is a
// regular file; anything else is refused as a file that cannot be opened.
#pragma once

#include "Platform/FolderHandles.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>

// The regular file at the path (links followed), open for reading with
// blocking reads. Closed when there is none: errno ENOENT (missing), EISDIR
// (a folder), ENXIO (a FIFO, socket or device), or the open's own refusal.
UniqueFd OpenRegularFile(const std::string& path);

// The same as a buffered stream for reading, owned by the caller (fclose);
// null as above.
std::FILE* OpenRegularFileStream(const std::string& path);

// Hands every byte of the regular file at the path to `chunk`, in order, a
// piece at a time. False when it cannot be opened (OpenRegularFile), a read
// fails, or `chunk` answers false.
bool ReadRegularFileInChunks(const std::string& path,
                             const std::function<bool(const char*, std::size_t)>& chunk);

// Every byte of the regular file at the path; nothing as above, or when it
// holds more than `limit` bytes.
std::optional<std::string> ReadRegularFile(const std::string& path,
                                           std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

enum class CopyTarget {
    // Through the atomic writer (AtomicFileWriter): the target ends whole or
    // as it was.
    Staged,
    // The program's own scratch file, truncated and written where it is
    // (never through a link, never anything but a regular file): nothing of
    // the user's is at stake, and a sync per picture would cost an open of a
    // full page its speed.
    InPlace,
};

// Copies the regular file at `from` over `to`. False as above (nothing is
// done to `to` then), or when the target cannot be written.
bool CopyRegularFile(const std::string& from, const std::string& to, CopyTarget how);
