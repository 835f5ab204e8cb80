#include "Layout/CarriedPicture.h"

#include "Layout/WorkingFile.h"

#include "Core/SameEntry.h"

#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

EntryIdentity EntryOf(const FileStamp& stamp)
{
    return EntryIdentity{EntryIdentity::File, stamp.device, stamp.inode, stamp.size, stamp.modifiedNs, {}};
}

// The very file recorded: the same entry (IsSameEntry), on the very volume,
// since bytes are never carried over from a volume mounted again. A write
// moves its change time even where the modification time is set back; the
// one move of it allowed is the one that comes with a name of the file gone
// since (the save's own link into the new folder undone, or the set-aside name
// cleared away), since a write never takes a name away.
bool SameFile(const FileStamp& recorded, const FileStamp& now)
{
    return recorded.device == now.device && IsSameEntry(EntryOf(recorded), EntryOf(now)) &&
           (recorded.changedNs == now.changedNs || now.links < recorded.links);
}

// `now` is `recorded` with one more name, the link just made.
bool LinkedFile(const FileStamp& recorded, const FileStamp& now)
{
    return recorded.device == now.device && IsSameEntry(EntryOf(recorded), EntryOf(now)) &&
           now.links == recorded.links + 1;
}

bool IsFolderOf(const std::string& folder, const std::string& file)
{
    const auto slash = file.rfind('/');
    if (slash == std::string::npos)
        return false;
    struct stat a
    {
    };
    struct stat b
    {
    };
    return ::stat(folder.c_str(), &a) == 0 &&
           ::stat(file.substr(0, slash == 0 ? 1 : slash).c_str(), &b) == 0 && S_ISDIR(a.st_mode) &&
           a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

void CCarriedPicture::Expect(const std::string& source)
{
    m_expected = source;
    m_expectedStamp = StampOfFile(source);
}

std::optional<CCarriedPicture::Carry>
CCarriedPicture::Tie(const std::string& file, const FileStamp& fileStamp, const CWorkingFile& working)
{
    const std::optional<FileStamp> workingStamp = StampOfFile(working.Path());
    if (!workingStamp)
        return std::nullopt;
    return Carry{file, fileStamp, working.Version(), *workingStamp};
}

void CCarriedPicture::Remember(const CWorkingFile& working)
{
    m_carry.reset();
    m_stored.reset();
    if (m_expectedStamp)
        m_carry = Tie(m_expected, *m_expectedStamp, working);
    m_expected.clear();
    m_expectedStamp.reset();
}

void CCarriedPicture::Forget()
{
    *this = CCarriedPicture();
}

void CCarriedPicture::Stored(const std::string& file, const CWorkingFile& working)
{
    m_stored.reset();
    if (const std::optional<FileStamp> stamp = StampOfFile(file))
        m_stored = Tie(file, *stamp, working);
}

void CCarriedPicture::Follow(const std::string& file)
{
    const std::optional<FileStamp> stamp = StampOfFile(file);
    if (!stamp)
        return;
    // Between storing and following, the save moved the file's links (its
    // folder renamed, a linked previous copy removed).
    if (m_stored && SameFile(m_stored->fileStamp, *stamp)) {
        m_carry = std::move(m_stored);
        m_stored.reset();
    }
    if (m_carry && SameFile(m_carry->fileStamp, *stamp)) {
        m_carry->file = file;
        m_carry->fileStamp = *stamp;
    }
}

bool CCarriedPicture::Agrees(Carry& carry, const CWorkingFile& working)
{
    const std::optional<FileStamp> file = StampOfFile(carry.file);
    if (working.Version() != carry.workingVersion || StampOfFile(working.Path()) != carry.workingStamp ||
        !file || !SameFile(carry.fileStamp, *file))
        return false;
    // From now on the file is known as it is, so that only a name the save
    // made can account for a change time it moved.
    carry.fileStamp = *file;
    return true;
}

bool CCarriedPicture::Holds(const CWorkingFile& working) const
{
    return m_carry && Agrees(*m_carry, working);
}

CCarriedPicture CCarriedPicture::CopiedTo(const CWorkingFile& from, const CWorkingFile& to) const
{
    CCarriedPicture copy;
    if (Holds(from))
        copy.m_carry = Tie(m_carry->file, m_carry->fileStamp, to);
    return copy;
}

std::optional<std::vector<char>> CCarriedPicture::Take(const CWorkingFile& working) const
{
    if (!Holds(working))
        return std::nullopt;
    std::ifstream in(m_carry->file, std::ios::binary);
    std::vector<char> bytes(static_cast<std::size_t>(m_carry->fileStamp.size));
    if (!in.read(bytes.data(), static_cast<std::streamsize>(bytes.size())) || in.peek() != EOF)
        return std::nullopt;
    // A file written while it was read is not the one carried.
    const std::optional<FileStamp> after = StampOfFile(m_carry->file);
    if (!after || !SameFile(m_carry->fileStamp, *after))
        return std::nullopt;
    return bytes;
}

bool CCarriedPicture::LinkInto(const CWorkingFile& working, const std::string& folder,
                               const std::string& to) const
{
    if (!Holds(working) || !IsFolderOf(folder, m_carry->file))
        return false;
    if (::link(m_carry->file.c_str(), to.c_str()) != 0)
        return false;
    // Written between the check and the link, the file is not the one carried.
    // The link itself moved the change time: the carry knows the file as the
    // link left it.
    const std::optional<FileStamp> linked = StampOfFile(to);
    if (linked && LinkedFile(m_carry->fileStamp, *linked)) {
        m_carry->fileStamp = *linked;
        return true;
    }
    ::unlink(to.c_str());
    return false;
}
