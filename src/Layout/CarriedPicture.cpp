#include "Layout/CarriedPicture.h"

#include "Layout/WorkingFile.h"

#include "Core/SameEntry.h"
#include "Platform/FolderHandles.h"
#include "Platform/RegularFile.h"
#include "Platform/SameInode.h"

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The folder the file's name lies in, when that is `folder`.
std::optional<EntryInFolder> InFolder(const std::string& folder, const std::string& file)
{
    std::optional<EntryInFolder> entry = OpenFolderOfEntry(file);
    const UniqueFd expected = OpenTrustedFolder(folder);
    struct stat a
    {
    };
    struct stat b
    {
    };
    if (!entry || !expected.IsOpen() || ::fstat(expected.Get(), &a) != 0 ||
        ::fstat(entry->folder.Get(), &b) != 0 || !IsEntryLookedAt(a, b))
        return std::nullopt;
    return entry;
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
    if (m_stored && IsSameUnwrittenFile(m_stored->fileStamp, *stamp)) {
        m_carry = std::move(m_stored);
        m_stored.reset();
    }
    if (m_carry && IsSameUnwrittenFile(m_carry->fileStamp, *stamp)) {
        m_carry->file = file;
        m_carry->fileStamp = *stamp;
    }
}

bool CCarriedPicture::Agrees(Carry& carry, const CWorkingFile& working)
{
    const std::optional<FileStamp> file = StampOfFile(carry.file);
    if (working.Version() != carry.workingVersion || StampOfFile(working.Path()) != carry.workingStamp ||
        !file || !IsSameUnwrittenFile(carry.fileStamp, *file))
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
    const auto read = ReadRegularFile(m_carry->file, m_carry->fileStamp.size);
    if (!read || read->size() != m_carry->fileStamp.size)
        return std::nullopt;
    std::vector<char> bytes(read->begin(), read->end());
    // A file written while it was read is not the one carried.
    const std::optional<FileStamp> after = StampOfFile(m_carry->file);
    if (!after || !IsSameUnwrittenFile(m_carry->fileStamp, *after))
        return std::nullopt;
    return bytes;
}

bool CCarriedPicture::LinkInto(const CWorkingFile& working, const std::string& folder,
                               const std::string& to) const
{
    if (!Holds(working))
        return false;
    const std::optional<EntryInFolder> from = InFolder(folder, m_carry->file);
    const std::optional<EntryInFolder> into = OpenFolderOfEntry(to);
    // A link at the carried name is linked itself, never followed.
    if (!from || !into ||
        ::linkat(from->folder.Get(), from->name.c_str(), into->folder.Get(), into->name.c_str(), 0) != 0)
        return false;
    // Written between the check and the link, the file is not the one carried.
    // The link itself moved the change time: the carry knows the file as the
    // link left it.
    const std::optional<FileStamp> linked = StampOfFile(to);
    if (linked && IsSameFileWithOneMoreName(m_carry->fileStamp, *linked)) {
        m_carry->fileStamp = *linked;
        return true;
    }
    RemoveNonFolderAt(into->folder.Get(), into->name, ReadOnlyFiles::Go);
    return false;
}
