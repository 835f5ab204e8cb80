/*
 * Reads and writes a package laid out as a fixed header, then one group table per group, each
 * followed by its arrays of 32-bit little-endian offsets and sizes and fixed-width names, then the
 * member bodies back to back. PZAVPackage::Write has Lay plan every offset, then WriteAll fills a
 * file created exclusively, which is removed on failure only if its name still holds the same
 * inode. PZAVPackageInfo::Open reads the header and directory, checks each name and that bodies
 * lie past the directory, inside the file and without overlap, then builds a folded-name index
 * that FindMember searches. Offsets are 32-bit, so a package stays below 4 GiB.
 */
#include "FrameKit/PackageFormat.h"

#include "FrameKit/FileUtil.h"
#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PackageText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>

namespace {

// The eight bytes a header starts with; IsValid compares them together with the header size stored
// after them.
constexpr std::uint8_t kMagic[8] = {'V', 'L', 'Z', 'A', 'V', 0, 1, 0};

// Little-endian: 0x12345678 is stored as 78 56 34 12.
void Put32(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint32_t Get32(const std::uint8_t* p)
{
    // The top byte is widened before its shift, since p[3] promoted to int and shifted by 24 would
    // overflow for values of 128 and up.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Closes its descriptor when it goes out of scope unless release has handed it to the caller; a
// negative descriptor is held without being closed.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Reads exactly count bytes at offset, retrying on EINTR; a read of 0 bytes means the file ended
// early and gives false.
bool ReadAt(int fd, void* data, std::size_t count, std::uint64_t offset)
{
    char* p = static_cast<char*>(data);
    while (count > 0) {
        ssize_t n = ::pread(fd, p, count, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Size of a regular file, refused from 4 GiB on: offsets are 32-bit.
int MeasureSource(const std::string& path, std::uint32_t* size)
{
    Fd fd(ZavOpenRegularForReading(path.c_str()));
    if (fd.get() < 0)
        return ZAV_ERR_FILE_IO;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > UINT32_MAX)
        return ZAV_ERR_FILE_IO;
    *size = static_cast<std::uint32_t>(st.st_size);
    return ZAV_OK;
}

// An explicit name is used as given; otherwise the host file name of the path is converted to
// CP932, and a failed conversion is reported like an over-long name. The field is zero-filled
// first, so every byte after the name is NUL.
int MemberNameOf(const PackageSource& source, std::array<char, kMemberNameField>& field)
{
    std::string name = source.name;
    if (name.empty() && !ZavUtf8ToCp932(ZavHostName(source.path), name))
        return ZAV_ERR_NAME_TOO_LONG;
    if (name.empty() || name.size() > kMemberNameMax)
        return ZAV_ERR_NAME_TOO_LONG;
    field.fill('\0');
    std::memcpy(field.data(), name.data(), name.size());
    return ZAV_OK;
}

// Refuses what cannot be a member's own file name: no NUL in the field, empty,
// "." or "..", or a separator (a "\" that is not the trail byte of a
// double-byte character, or any "/").
bool IsSafeNameField(const std::array<char, kMemberNameField>& field)
{
    // A field with no NUL is refused, so a name can use at most one byte less than the field.
    const void* nul = std::memchr(field.data(), '\0', field.size());
    if (nul == nullptr)
        return false;
    const std::string name = ZavMemberName(field);
    if (name.empty() || name == "." || name == "..")
        return false;
    if (name.find('/') != std::string::npos)
        return false;
    // ZavReferenceName returning the whole name means it found no separator in it.
    return ZavReferenceName(name) == name && name.front() != '\\';
}

// The field as FindMember compares it: its name folded, zero-filled.
std::array<char, kMemberNameField> FoldedField(const std::array<char, kMemberNameField>& a)
{
    // strnlen keeps the read inside the field even when it has no NUL.
    const std::string folded = ZavFoldedName(std::string(a.data(), strnlen(a.data(), kMemberNameField)));
    std::array<char, kMemberNameField> out{};
    std::memcpy(out.data(), folded.data(), folded.size());
    return out;
}

} // namespace

bool ZavWriteFully(int fd, const void* data, std::size_t count)
{
    const char* p = static_cast<const char*>(data);
    while (count > 0) {
        ssize_t n = ::write(fd, p, count);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, so the loop cannot spin forever.
        if (n <= 0)
            return false;
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

// The name up to its first NUL, or the whole field when there is none.
std::string ZavMemberName(const std::array<char, kMemberNameField>& field)
{
    const void* nul = std::memchr(field.data(), '\0', field.size());
    const std::size_t len =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - field.data()) : field.size();
    return std::string(field.data(), len);
}

PackageHeader PackageHeader::Standard()
{
    PackageHeader h;
    std::memcpy(h.bytes.data(), kMagic, sizeof kMagic);
    // The header size is stored at byte 8, right after the magic.
    Put32(h.bytes.data() + 8, kPackageHeaderSize);
    return h;
}

bool PackageHeader::IsValid() const
{
    return std::memcmp(bytes.data(), kMagic, sizeof kMagic) == 0 &&
           Get32(bytes.data() + 8) == kPackageHeaderSize;
}

// Builds a 2-byte count of five, five 12-byte entries (tag, 4, 1, 32-bit value) and the next
// table's offset at byte 62. Tags are 100 times the group plus 1 to 4 and 99; values are the
// member count, the starts of the offset, size and name arrays (66 bytes past the table, then 4n
// and 8n further) and the next table. Example: group 1 at offset 80 with 3 members gives tags 101
// to 104 and 199 and values 3, 146, 158, 170.
void GroupTable::BuildEntries(int group, std::uint32_t tableOffset, std::uint32_t nextTable)
{
    const std::uint32_t n = Count();
    const std::uint16_t base = static_cast<std::uint16_t>(100 * group);
    const std::uint16_t tags[5] = {static_cast<std::uint16_t>(base + 1), static_cast<std::uint16_t>(base + 2),
                                   static_cast<std::uint16_t>(base + 3), static_cast<std::uint16_t>(base + 4),
                                   static_cast<std::uint16_t>(base + 99)};
    // An empty group records 0 for all three array offsets.
    const std::uint32_t values[5] = {
        n,
        n ? tableOffset + 66 : 0,
        n ? tableOffset + 66 + 4 * n : 0,
        n ? tableOffset + 66 + 8 * n : 0,
        nextTable,
    };
    bytes.fill(0);
    Put16(bytes.data(), 5);
    for (int e = 0; e < 5; ++e) {
        std::uint8_t* entry = bytes.data() + 2 + 12 * e;
        Put16(entry, tags[e]);
        Put16(entry + 2, 4);
        Put32(entry + 4, 1);
        // The first entry's value lands at byte 10, where ReadDirectory reads the count back.
        Put32(entry + 8, values[e]);
    }
    Put32(bytes.data() + 62, nextTable);
}

// Two passes: the first takes each member's name and size and sums the directory's length, the
// second gives bodies consecutive offsets right after the directory in group order. Example: a
// directory ending at 200 with sizes 10 and 20 gives offsets 200 and 210, ending at 230.
int PZAVPackage::Lay(const PackageGroups& groups)
{
    m_header = PackageHeader::Standard();
    std::uint64_t tablePos = kPackageHeaderSize;
    for (int g = 0; g < kGroupCount; ++g) {
        GroupTable& t = m_tables[g];
        t = GroupTable();
        for (const PackageSource& source : groups[g]) {
            std::array<char, kMemberNameField> field{};
            if (int rc = MemberNameOf(source, field))
                return rc;
            std::uint32_t size = 0;
            if (int rc = MeasureSource(source.path, &size))
                return rc;
            t.names.push_back(field);
            t.sizes.push_back(size);
        }
        tablePos += kGroupTableSize + 21u * static_cast<std::uint64_t>(t.Count());
    }
    // Every offset must fit 32 bits: the bodies end below 4 GiB.
    std::uint64_t body = tablePos;
    for (GroupTable& t : m_tables) {
        for (std::uint32_t size : t.sizes) {
            // Checked before each offset is taken and once more after the last, so the final
            // body's end is at most UINT32_MAX.
            if (body > UINT32_MAX)
                return ZAV_ERR_FILE_IO;
            t.offsets.push_back(static_cast<std::uint32_t>(body));
            body += size;
        }
    }
    if (body > UINT32_MAX)
        return ZAV_ERR_FILE_IO;
    // A second walk places each table at pos; the last group's next-table offset is 0.
    std::uint64_t pos = kPackageHeaderSize;
    for (int g = 0; g < kGroupCount; ++g) {
        const std::uint64_t next =
            pos + kGroupTableSize + 21u * static_cast<std::uint64_t>(m_tables[g].Count());
        m_tables[g].BuildEntries(g, static_cast<std::uint32_t>(pos),
                                 g + 1 < kGroupCount ? static_cast<std::uint32_t>(next) : 0);
        pos = next;
    }
    return ZAV_OK;
}

// Writes in the order Lay planned: the header, each table followed by its offset, size and name
// arrays, then the bodies in group order, and syncs the file before reporting success.
int PZAVPackage::WriteAll(int fd, const PackageGroups& groups)
{
    if (!ZavWriteFully(fd, m_header.bytes.data(), m_header.bytes.size()))
        return ZAV_ERR_FILE_IO;
    for (const GroupTable& t : m_tables) {
        // 21 bytes per member: a 4-byte offset, a 4-byte size and the name field.
        std::vector<std::uint8_t> arrays(21u * t.Count());
        for (std::uint32_t i = 0; i < t.Count(); ++i) {
            Put32(arrays.data() + 4 * i, t.offsets[i]);
            Put32(arrays.data() + 4 * (t.Count() + i), t.sizes[i]);
            std::memcpy(arrays.data() + 8 * t.Count() + kMemberNameField * i, t.names[i].data(),
                        kMemberNameField);
        }
        if (!ZavWriteFully(fd, t.bytes.data(), t.bytes.size()) ||
            !ZavWriteFully(fd, arrays.data(), arrays.size()))
            return ZAV_ERR_FILE_IO;
    }
    for (int g = 0; g < kGroupCount; ++g) {
        for (std::size_t i = 0; i < groups[g].size(); ++i) {
            Fd src(ZavOpenRegularForReading(groups[g][i].path.c_str()));
            struct stat st;
            // A source that changed size since it was measured would shift
            // every later body away from its recorded offset.
            if (src.get() < 0 || ::fstat(src.get(), &st) != 0 ||
                static_cast<std::uint64_t>(st.st_size) != m_tables[g].sizes[i])
                return ZAV_ERR_FILE_IO;
            std::vector<char> body(m_tables[g].sizes[i]);
            if (!ReadAt(src.get(), body.data(), body.size(), 0))
                return ZAV_ERR_FILE_IO;
            // Reading one byte past the recorded size must hit the end, so a source that grew
            // during the read is refused too.
            char extra;
            if (::pread(src.get(), &extra, 1, static_cast<off_t>(body.size())) != 0)
                return ZAV_ERR_FILE_IO;
            if (!ZavWriteFully(fd, body.data(), body.size()))
                return ZAV_ERR_FILE_IO;
        }
    }
    return ::fsync(fd) == 0 ? ZAV_OK : ZAV_ERR_FILE_IO;
}

// The target is split at its last "/": "out.pkg" is made in ".", "/x.pkg" in "/", and "dir/"
// leaves an empty name and is refused.
int PZAVPackage::Write(const char* target, const PackageGroups& groups)
{
    return ZavGuard([&]() -> int {
        if (target == nullptr || target[0] == '\0')
            return ZAV_ERR_INVALID_ARG;
        if (int rc = Lay(groups))
            return rc;
        // Made, written and, on failure, removed in the folder opened once,
        // and removed only while its name still holds the file made here.
        std::string folderPath(target);
        const std::size_t slash = folderPath.rfind('/');
        const std::string name = slash == std::string::npos ? folderPath : folderPath.substr(slash + 1);
        folderPath = slash == std::string::npos ? "." : slash == 0 ? "/" : folderPath.substr(0, slash);
        if (name.empty() || name == "." || name == "..")
            return ZAV_ERR_INVALID_ARG;
        // O_PATH is enough: the folder serves only as the base for fstatat, openat and unlinkat.
        const Fd folder(::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (folder.get() < 0)
            return ZAV_ERR_FILE_IO;
        struct stat st;
        // Anything already at the name, a dangling link included, refuses the target.
        if (::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            return ZAV_ERR_PACKAGE_TARGET;
        // O_EXCL also catches a name taken after the check above.
        Fd fd(
            ::openat(folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        struct stat made;
        if (fd.get() < 0 || ::fstat(fd.get(), &made) != 0)
            return errno == EEXIST ? ZAV_ERR_PACKAGE_TARGET : ZAV_ERR_FILE_IO;
        int rc = ZavGuard([&] { return WriteAll(fd.get(), groups); });
        // A close error fails the call only when writing had succeeded, so the first error is the
        // one returned.
        if (::close(fd.release()) != 0 && rc == ZAV_OK)
            rc = ZAV_ERR_FILE_IO;
        // The file is removed only if its name still holds the inode made here.
        if (rc != ZAV_OK && ::fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            ZavSameEntry(st.st_dev, st.st_ino, made.st_dev, made.st_ino))
            ::unlinkat(folder.get(), name.c_str(), 0);
        return rc;
    });
}

void PZAVPackageInfo::Reset()
{
    m_path.clear();
    m_header = PackageHeader();
    m_tables = {};
    m_byName.clear();
    m_fileSize = 0;
}

// Walks the tables in group order from the end of the header, checking that each table and its
// arrays fit in what is left of the file before reading or allocating. Example: a 1000-byte file
// whose table claims 100000 members needs 2100000 bytes for the arrays and is refused before the
// vector is made.
int PZAVPackageInfo::ReadDirectory(int fd, std::uint64_t fileSize)
{
    std::uint64_t pos = kPackageHeaderSize;
    for (GroupTable& t : m_tables) {
        // fileSize - pos cannot wrap: Open checked that the header fits, and each later step
        // checks what it consumes.
        if (fileSize - pos < kGroupTableSize || !ReadAt(fd, t.bytes.data(), kGroupTableSize, pos))
            return ZAV_ERR_FILE_IO;
        pos += kGroupTableSize;
        // The count is the first entry's value, as BuildEntries writes it.
        const std::uint64_t n = Get32(t.bytes.data() + 10);
        // The arrays must lie in the file before anything is allocated for them.
        if (21u * n > fileSize - pos)
            return ZAV_ERR_FILE_IO;
        std::vector<std::uint8_t> arrays(static_cast<std::size_t>(21u * n));
        if (!ReadAt(fd, arrays.data(), arrays.size(), pos))
            return ZAV_ERR_FILE_IO;
        pos += arrays.size();
        t.offsets.resize(n);
        t.sizes.resize(n);
        t.names.resize(n);
        for (std::uint64_t i = 0; i < n; ++i) {
            t.offsets[i] = Get32(arrays.data() + 4 * i);
            t.sizes[i] = Get32(arrays.data() + 4 * (n + i));
            std::memcpy(t.names[i].data(), arrays.data() + 8 * n + kMemberNameField * i, kMemberNameField);
            // A single name failing IsSafeNameField fails the whole open.
            if (!IsSafeNameField(t.names[i]))
                return ZAV_ERR_FILE_IO;
        }
    }
    return CheckBodies(pos, fileSize);
}

int PZAVPackageInfo::CheckBodies(std::uint64_t directoryEnd, std::uint64_t fileSize) const
{
    // Every body lies between the directory and the end of the file, and no
    // two share a byte: a package never yields more bytes than it holds.
    std::vector<std::pair<std::uint64_t, std::uint64_t>> bodies;
    for (const GroupTable& t : m_tables)
        for (std::uint32_t i = 0; i < t.Count(); ++i) {
            const std::uint64_t start = t.offsets[i];
            const std::uint64_t end = start + t.sizes[i];
            if (start < directoryEnd || end > fileSize)
                return ZAV_ERR_FILE_IO;
            // Empty bodies must still lie in range but take no part in the overlap check.
            if (end > start)
                bodies.emplace_back(start, end);
        }
    std::sort(bodies.begin(), bodies.end());
    // After sorting, a start below the previous end is an overlap: (100,150) then (140,160) fails,
    // while (150,160) would pass.
    for (std::size_t i = 1; i < bodies.size(); ++i)
        if (bodies[i].first < bodies[i - 1].second)
            return ZAV_ERR_FILE_IO;
    return ZAV_OK;
}

void PZAVPackageInfo::IndexNames()
{
    // Ordered by folded name, then group and member order, so that a binary
    // search finds the member a walk in group order would find first.
    m_byName.clear();
    for (int g = 0; g < kGroupCount; ++g)
        for (std::uint32_t i = 0; i < m_tables[g].Count(); ++i)
            m_byName.push_back({FoldedField(m_tables[g].names[i]), g, i});
    std::sort(m_byName.begin(), m_byName.end(), [](const NameEntry& a, const NameEntry& b) {
        return std::tie(a.folded, a.group, a.index) < std::tie(b.folded, b.group, b.index);
    });
}

int PZAVPackageInfo::Open(const char* package)
{
    return ZavGuard([&]() -> int {
        // Reset first so a failed open leaves no old state; m_path and m_fileSize are set only
        // after the directory has been read and indexed.
        Reset();
        if (package == nullptr || !FileExists(package))
            return ZAV_ERR_PACKAGE_OPEN;
        Fd fd(ZavOpenRegularForReading(package));
        struct stat st;
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || st.st_size < 0)
            return ZAV_ERR_FILE_IO;
        const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
        PackageHeader header;
        if (fileSize < kPackageHeaderSize || !ReadAt(fd.get(), header.bytes.data(), kPackageHeaderSize, 0))
            return ZAV_ERR_FILE_IO;
        if (!header.IsValid())
            return ZAV_ERR_PACKAGE_MAGIC;
        m_header = header;
        int rc = ReadDirectory(fd.get(), fileSize);
        if (rc != ZAV_OK) {
            Reset();
            return rc;
        }
        IndexNames();
        m_fileSize = fileSize;
        m_path = package;
        return ZAV_OK;
    });
}

int PZAVPackageInfo::GetCount(int group) const
{
    // An out-of-range group has no members.
    if (group < 0 || group >= kGroupCount)
        return 0;
    return static_cast<int>(m_tables[group].Count());
}

// out must hold 256 bytes: all of them are zeroed, then the whole name field is copied.
int PZAVPackageInfo::GetMemberName(int group, int index, char* out) const
{
    if (out == nullptr)
        return ZAV_ERR_INVALID_ARG;
    if (group < 0 || group >= kGroupCount || index < 0 || index >= GetCount(group))
        return ZAV_ERR_LAYOUT_INDEX;
    std::memset(out, 0, 256);
    std::memcpy(out, m_tables[group].names[index].data(), kMemberNameField);
    return ZAV_OK;
}

// A name that fills the field without a NUL matches nothing, as IsSafeNameField keeps such names
// out of the tables. lower_bound finds the first folded match, which by the order IndexNames sorts
// in is the lowest group and index.
int PZAVPackageInfo::FindMember(const char* name, std::uint32_t* offset, std::uint32_t* size) const
{
    if (name == nullptr)
        return ZAV_ERR_MEMBER_NOT_FOUND;
    const std::size_t len = strnlen(name, kMemberNameField);
    if (len >= kMemberNameField)
        return ZAV_ERR_MEMBER_NOT_FOUND;
    std::array<char, kMemberNameField> wanted{};
    std::memcpy(wanted.data(), name, len);
    const auto folded = FoldedField(wanted);
    const auto at = std::lower_bound(
        m_byName.begin(), m_byName.end(), folded,
        [](const NameEntry& e, const std::array<char, kMemberNameField>& f) { return e.folded < f; });
    if (at == m_byName.end() || at->folded != folded)
        return ZAV_ERR_MEMBER_NOT_FOUND;
    const GroupTable& t = m_tables[at->group];
    if (offset != nullptr)
        *offset = t.offsets[at->index];
    if (size != nullptr)
        *size = t.sizes[at->index];
    return ZAV_OK;
}

// Reads the first count bytes of the member, reopening the package by its path on each call;
// asking for more than the member holds fails, and a null buffer is allowed only with a count of
// 0.
int PZAVPackageInfo::ReadMember(const char* name, void* buffer, std::uint32_t count) const
{
    return ZavGuard([&]() -> int {
        std::uint32_t offset = 0, size = 0;
        if (int rc = FindMember(name, &offset, &size))
            return rc;
        if (buffer == nullptr && count > 0)
            return ZAV_ERR_ARGUMENT;
        if (count > size)
            return ZAV_ERR_FILE_IO;
        Fd fd(ZavOpenRegularForReading(m_path.c_str()));
        if (fd.get() < 0 || !ReadAt(fd.get(), buffer, count, offset))
            return ZAV_ERR_FILE_IO;
        return ZAV_OK;
    });
}
