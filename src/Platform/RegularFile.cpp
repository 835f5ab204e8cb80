/*
 * Opens a path only after fstat on the opened descriptor shows a regular file. Every other routine
 * here builds on that opener: a stdio stream, chunked reads through a 64 KiB buffer, a size-capped
 * whole read, and a copy. The copy either goes through AtomicFileWriter or truncates and writes
 * the target where it stands. Opening with O_NONBLOCK keeps a FIFO from stalling the open itself.
 */
#include "Platform/RegularFile.h"

#include "Platform/AtomicFileWriter.h"
#include "Platform/SystemRefusal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

UniqueFd OpenRegularFile(const std::string& path)
{
    // An empty path is refused before any open, reported as ENOENT like a missing file.
    if (path.empty()) {
        errno = ENOENT;
        return UniqueFd();
    }
    UniqueFd fd;
    // Retries only on EINTR; any other failure returns a closed fd with open's errno intact.
    do {
        fd = UniqueFd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    } while (!fd.IsOpen() && errno == EINTR);
    if (!fd.IsOpen())
        return fd;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0)
        return UniqueFd();
    // The type is checked on the descriptor rather than the name, so the entry judged is the one
    // that will be read.
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ENXIO;
        return UniqueFd();
    }
    // Reads of a regular file never wait for a writer; blocking again only so
    // that the readers' short-read handling sees what it expects.
    const int flags = ::fcntl(fd.Get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0)
        return UniqueFd();
    return fd;
}

std::FILE* OpenRegularFileStream(const std::string& path)
{
    UniqueFd fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return nullptr;
    std::FILE* stream = ::fdopen(fd.Get(), "rb");
    // Ownership passes to the stream only when fdopen succeeds; otherwise UniqueFd closes the
    // descriptor.
    if (stream)
        fd.Release();
    return stream;
}

namespace {

bool ReadInChunks(int fd, const std::function<bool(const char*, std::size_t)>& chunk)
{
    std::vector<char> buffer(std::size_t{1} << 16);
    for (;;) {
        // A return of 0 is end of file; interrupted reads retry without calling chunk.
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        if (!chunk(buffer.data(), static_cast<std::size_t>(got)))
            return false;
    }
}

} // namespace

bool ReadRegularFileInChunks(const std::string& path,
                             const std::function<bool(const char*, std::size_t)>& chunk)
{
    const UniqueFd fd = OpenRegularFile(path);
    return fd.IsOpen() && ReadInChunks(fd.Get(), chunk);
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::uint64_t limit)
{
    std::string bytes;
    const bool whole = ReadRegularFileInChunks(path, [&](const char* data, std::size_t size) {
        // bytes.size() never exceeds limit, so the subtraction cannot wrap. Example: limit 100, 90
        // held, chunk of 20: 20 > 10, the read stops and the result is nullopt.
        if (size > limit - bytes.size())
            return false;
        bytes.append(data, size);
        return true;
    });
    if (!whole)
        return std::nullopt;
    return bytes;
}

bool CopyRegularFile(const std::string& from, const std::string& to, CopyTarget how)
{
    // The source first, so that a refused source leaves the target alone.
    const UniqueFd source = OpenRegularFile(from);
    if (!source.IsOpen())
        return false;
    if (how == CopyTarget::Staged) {
        AtomicFileWriter target;
        // Short-circuits, so Commit runs only after every chunk is written.
        return target.Open(to) &&
               ReadInChunks(source.Get(),
                            [&](const char* data, std::size_t size) { return target.Write(data, size); }) &&
               target.Commit();
    }
    // A refused write is noted at the target's folder: a full volume there
    // is told as such, not taken for a fault of the source.
    const auto refused = [&](int error) {
        // For "/a/b.zvd" the refusal is noted at "/a/"; a bare name with no slash is noted as
        // itself.
        const std::size_t slash = to.find_last_of('/');
        NoteSystemRefusal(slash == std::string::npos ? to : to.substr(0, slash + 1), error);
        return false;
    };
    const UniqueFd target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666));
    if (!target.IsOpen())
        return refused(errno);
    struct stat st;
    // O_NOFOLLOW and the S_ISREG check come before ftruncate, so a link or a non-regular entry is
    // never emptied.
    if (::fstat(target.Get(), &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(target.Get(), 0) != 0)
        return false;
    return ReadInChunks(source.Get(), [&](const char* data, std::size_t size) {
        while (size > 0) {
            const ssize_t put = ::write(target.Get(), data, size);
            if (put < 0 && errno == EINTR)
                continue;
            // A write that returns 0 sets no errno, so it is reported as ENOSPC.
            if (put <= 0)
                return refused(put < 0 ? errno : ENOSPC);
            // A partial write advances past the bytes taken and loops for the rest.
            data += put;
            size -= static_cast<std::size_t>(put);
        }
        return true;
    });
}
