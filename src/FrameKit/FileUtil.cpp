/*
 * File helpers for the kit. ZAV_FileUtil either holds one descriptor from construction or opens
 * and closes its path on each call. Existence and folder checks wrap POSIX calls, and string
 * routines handle backslash-separated references in Shift-JIS. Those routines step over a lead
 * byte and its trail byte together, so a trail byte equal to "\" or to a letter is never taken as
 * a separator or case-folded. Results are ZAV_OK or a ZAV_ERR_* code, and the reference routines
 * read at most 256 to 261 bytes.
 */
#include "FrameKit/FileUtil.h"

#include "FrameKit/PackageErrorCode.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bytes scanned when finding a reference's name part; GetFileNamePart refuses a path with no
// terminator inside this limit.
constexpr std::size_t kRefLimit = 261; // references as written in the kit's files

// Last "\" that is a separator, skipping trail bytes of double-byte characters.
const char* LastSeparator(const char* path, std::size_t limit)
{
    const char* last = nullptr;
    for (std::size_t i = 0; i < limit && path[i] != '\0'; ++i) {
        unsigned char c = static_cast<unsigned char>(path[i]);
        // A Shift-JIS trail byte may equal 0x5C, the "\" byte, so it is skipped with its lead
        // byte; a lead byte just before the terminator stands alone.
        if (IsSjisLeadByte(c) && path[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (c == '\\')
            last = path + i;
    }
    // Null when no separator lies within the limit.
    return last;
}

const char* NamePart(const char* path)
{
    const char* sep = LastSeparator(path, kRefLimit);
    return sep ? sep + 1 : path;
}

unsigned char Lower(unsigned char c)
{
    // ASCII letters only: 'A' + 32 is 'a'.
    return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Case folds single-byte letters only, so trail bytes are compared as they are.
bool EqualNoCase(const char* a, const char* b, std::size_t limit)
{
    for (std::size_t i = 0; i < limit; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        // A double-byte character must match in both bytes exactly; equal lead bytes with
        // different trail bytes are unequal.
        if (IsSjisLeadByte(ca) && ca == cb && a[i + 1] != '\0') {
            if (a[i + 1] != b[i + 1])
                return false;
            ++i;
            continue;
        }
        if (Lower(ca) != Lower(cb))
            return false;
        // Both strings ended together. If the limit is reached first, the compared prefixes
        // matched and the strings count as equal.
        if (ca == '\0')
            return true;
    }
    return true;
}

} // namespace

bool IsSjisLeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

bool IsCharBoundary(const char* text, std::size_t offset)
{
    std::size_t i = 0;
    while (i < offset) {
        // An offset at or past the terminator counts as a boundary.
        if (text[i] == '\0')
            return true;
        i += (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != '\0') ? 2 : 1;
    }
    // Landing on a trail byte makes i jump past offset: for "\x82\xA0" and offset 1, i goes 0 to
    // 2, so the result is false.
    return i == offset;
}

bool IsTerminatedWithin(const char* text, std::size_t size)
{
    return text != nullptr && std::memchr(text, '\0', size) != nullptr;
}

int ZavOpenRegularForReading(const char* path)
{
    // O_NONBLOCK keeps open from hanging on a FIFO with no writer before the file type is checked.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    // Blocking mode is restored so later reads wait for data rather than fail with EAGAIN.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

ZAV_FileUtil::ZAV_FileUtil(const char* path, bool openNow, bool forWriting)
{
    // The path is zero-filled and cut to PATH_MAX - 1 bytes, so it is always terminated.
    std::memset(m_path, 0, sizeof m_path);
    if (path != nullptr)
        std::strncpy(m_path, path, sizeof m_path - 1);
    m_path[sizeof m_path - 1] = '\0';
    if (!openNow)
        return;
    // Created afresh only: an existing file is never replaced.
    m_fd = forWriting ? ::open(m_path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666)
                      : ZavOpenRegularForReading(m_path);
    // When false, GetSize and Read open and close the path on each call; Write and Seek then fail.
    m_heldOpen = m_fd >= 0;
}

ZAV_FileUtil::~ZAV_FileUtil()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool ZAV_FileUtil::Exists() const
{
    return FileExists(m_path);
}

int ZAV_FileUtil::GetSize(std::uint32_t* size)
{
    if (size == nullptr)
        return ZAV_ERR_ARGUMENT;
    int fd = m_heldOpen ? m_fd : ZavOpenRegularForReading(m_path);
    if (fd < 0)
        return ZAV_ERR_FILE_IO;
    struct stat st;
    int rc = ZAV_OK;
    // A size above UINT32_MAX cannot go into the 32-bit result and is reported as an I/O error.
    if (::fstat(fd, &st) != 0 || st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > UINT32_MAX)
        rc = ZAV_ERR_FILE_IO;
    else
        *size = static_cast<std::uint32_t>(st.st_size);
    // A failed close makes the call fail even though the size was already stored.
    if (!m_heldOpen && ::close(fd) != 0)
        rc = ZAV_ERR_FILE_IO;
    return rc;
}

int ZAV_FileUtil::Read(std::uint32_t count, void* buffer, std::uint32_t* countRead)
{
    if (countRead != nullptr)
        *countRead = 0;
    if (buffer == nullptr)
        return ZAV_ERR_ARGUMENT;
    int fd = m_heldOpen ? m_fd : ZavOpenRegularForReading(m_path);
    if (fd < 0)
        return ZAV_ERR_FILE_IO;
    std::uint32_t done = 0;
    int rc = ZAV_OK;
    // Reads until count bytes arrive. End of file (a 0 read) before that is an error, with
    // countRead holding the bytes actually read.
    while (done < count) {
        ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            rc = ZAV_ERR_FILE_IO;
            break;
        }
        done += static_cast<std::uint32_t>(n);
    }
    if (countRead != nullptr)
        *countRead = done;
    if (!m_heldOpen && ::close(fd) != 0)
        rc = ZAV_ERR_FILE_IO;
    return rc;
}

int ZAV_FileUtil::Write(std::uint32_t count, std::uint32_t* countWritten, const void* buffer)
{
    if (countWritten != nullptr)
        *countWritten = 0;
    if (buffer == nullptr)
        return ZAV_ERR_ARGUMENT;
    // Write never opens per call: it needs the descriptor opened for writing at construction.
    if (m_fd < 0)
        return ZAV_ERR_FILE_IO;
    std::uint32_t done = 0;
    while (done < count) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return ZAV_ERR_FILE_IO;
        done += static_cast<std::uint32_t>(n);
        // Updated after each chunk, so after a failure countWritten tells how far the write got.
        if (countWritten != nullptr)
            *countWritten = done;
    }
    return ZAV_OK;
}

int ZAV_FileUtil::Seek(std::int32_t position)
{
    // Negative positions are refused before lseek is asked.
    if (m_fd < 0 || position < 0 || ::lseek(m_fd, position, SEEK_SET) < 0)
        return ZAV_ERR_FILE_IO;
    return ZAV_OK;
}

bool FileExists(const char* path)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link counts as existing; IsFolder uses
    // stat and follows them.
    return path != nullptr && ::lstat(path, &st) == 0;
}

bool IsFolder(const char* path)
{
    struct stat st;
    return path != nullptr && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool ZavSameEntry(unsigned long long deviceA, unsigned long long inodeA, unsigned long long deviceB,
                  unsigned long long inodeB)
{
    // An inode number of 0 never matches, not even itself.
    return inodeA != 0 && deviceA == deviceB && inodeA == inodeB;
}

int CreateFolder(const char* path)
{
    return (path != nullptr && ::mkdir(path, 0777) == 0) ? ZAV_OK : ZAV_ERR_FILE_IO;
}

int GetFileNamePart(const char* path, char* out, std::size_t outSize)
{
    // The terminator check comes before NamePart reads the path.
    if (out == nullptr || outSize == 0 || !IsTerminatedWithin(path, kRefLimit))
        return ZAV_ERR_ARGUMENT;
    std::memset(out, 0, outSize);
    const char* name = NamePart(path);
    std::size_t len = std::strlen(name);
    // out needs room for the name and its terminator; on refusal it stays zeroed.
    if (len > outSize - 1)
        return ZAV_ERR_ARGUMENT;
    std::memcpy(out, name, len);
    return ZAV_OK;
}

int SplitFolderAndName(const char* path, char* folder, char* name)
{
    folder[0] = '\0';
    name[0] = '\0';
    // Zero-filled and one byte longer than what is copied, so the copy is terminated even when
    // path is longer.
    char copy[257] = {};
    std::strncpy(copy, path, 256);
    const char* sep = LastSeparator(copy, 256);
    // With no separator the whole copy is the name; with one at the first byte the name follows
    // it. Either way the folder is empty and 0 is returned.
    if (sep == nullptr || sep == copy) {
        std::strcpy(name, sep == copy ? copy + 1 : copy);
        return 0;
    }
    std::size_t at = static_cast<std::size_t>(sep - copy);
    std::memcpy(folder, copy, at);
    folder[at] = '\0';
    std::strcpy(name, sep + 1);
    // Returns the folder's length: "a\b.txt" gives folder "a", name "b.txt" and 1.
    return static_cast<int>(at);
}

void ReplaceFileName(char* path, const char* name)
{
    if (path == nullptr || name == nullptr || name[0] == '\0')
        return;
    // The name replaces what follows the last separator within 260 bytes, or the whole path when
    // there is none. path needs 261 bytes.
    const char* sep = LastSeparator(path, 260);
    std::size_t at = sep ? static_cast<std::size_t>(sep - path) + 1 : 0;
    std::size_t room = 260 > at ? 260 - at : 0;
    std::size_t len = std::strlen(name);
    if (len > room)
        len = room;
    // Shortened so a double-byte character is never cut: with room 3 and name "ab\x82\xA0", offset
    // 3 is a trail byte, so len becomes 2.
    while (len > 0 && !IsCharBoundary(name, len))
        --len;
    std::memcpy(path + at, name, len);
    path[at + len] = '\0';
}

bool SamePath(const char* a, const char* b)
{
    return EqualNoCase(a, b, 260);
}

bool SameFileName(const char* a, const char* b, bool exactCase)
{
    const char* na = NamePart(a);
    const char* nb = NamePart(b);
    // Exact case compares the name parts unbounded with strcmp; otherwise the comparison folds
    // ASCII case within kRefLimit.
    return exactCase ? std::strcmp(na, nb) == 0 : EqualNoCase(na, nb, kRefLimit);
}

bool HasExtension(const char* extension, const char* path)
{
    const char* name = NamePart(path);
    // The last dot in the name part counts, so a dot in a folder name is ignored and "a.tar.gz"
    // has extension "gz".
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return false;
    // The extension's leading dot is optional: ".jpg" and "jpg" both match.
    if (extension[0] == '.')
        ++extension;
    return EqualNoCase(dot + 1, extension, kRefLimit);
}
