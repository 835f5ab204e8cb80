/*
 * Opens and closes picture files on POSIX descriptors, and gives the picture readers and writers
 * their shared helpers. Create mode writes through the staged file, which CommitWrite commits and
 * Close discards. Read mode goes through the regular-file opener. The remaining mode truncates an
 * existing file in place. The base read and write methods only return result codes. PlaceWhole and
 * PlaceScaled move decoded pixels into a CImage and throw an int result code on any failed step.
 */
#include "ImageProcessing/ImageFile.h"

#include "Core/ErrorCheck.h"
#include "Core/Geometry.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/PixelConversion.h"
#include "Platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

// Each side is checked against the limit before multiplying, so the 64-bit product cannot wrap; a
// 1000 x 1000 picture is then compared as 1,000,000 pixels.
bool IsUsablePictureSize(std::int64_t width, std::int64_t height)
{
    if (width < 1 || height < 1)
        return false;
    if (width > static_cast<std::int64_t>(kMaxPicturePixels) ||
        height > static_cast<std::int64_t>(kMaxPicturePixels))
        return false;
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) <= kMaxPicturePixels;
}

PageBuffer AllocPageBuffer(std::uint64_t size)
{
    // A zero size, or one that a size_t cannot hold, gives null without calling PageAlloc.
    if (size == 0 || size > std::numeric_limits<std::size_t>::max())
        return nullptr;
    return PageBuffer(static_cast<std::uint8_t*>(PageAlloc(static_cast<std::size_t>(size))));
}

CImageFile::~CImageFile()
{
    // While the staged file is open, the descriptor is its own, so it is not closed here.
    if (m_fd >= 0 && !m_staged.IsOpen())
        ::close(m_fd);
}

bool CImageFile::Open(const std::string& path, OpenMode mode)
{
    // Closing first discards any staged file left open by an earlier call.
    Close();
    if (mode == OpenMode::CreateReadWrite) {
        if (m_staged.Open(path, 0666))
            m_fd = m_staged.Descriptor();
        return m_fd >= 0;
    }
    if (mode == OpenMode::Read) {
        m_fd = OpenRegularFile(path).Release();
        return m_fd >= 0;
    }
    // Writing over an existing file: without O_CREAT a missing file fails, and O_NOFOLLOW refuses
    // a symbolic link; interrupted opens are retried.
    do {
        m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    } while (m_fd < 0 && errno == EINTR);
    // m_inPlace marks the descriptor as one that CommitWrite closes itself.
    m_inPlace = m_fd >= 0;
    return m_fd >= 0;
}

bool CImageFile::CommitWrite()
{
    // For an in-place write, success is whatever close reports, since a late write error can
    // surface there.
    if (m_inPlace) {
        const bool closed = ::close(m_fd) == 0;
        m_fd = -1;
        m_inPlace = false;
        return closed;
    }
    // A file opened for reading, or not opened at all, has nothing to commit.
    if (!m_staged.IsOpen())
        return false;
    // The descriptor is dropped first because it belongs to the staged file, which Commit
    // finishes.
    m_fd = -1;
    return m_staged.Commit();
}

std::size_t CImageFile::ReadBytes(void* buffer, std::size_t count)
{
    if (m_fd < 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    // Stops at end of file or on an error, so a short count is the only sign of either.
    while (done < count) {
        const ssize_t n = ::read(m_fd, out + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

bool CImageFile::WriteBytes(const void* buffer, std::size_t count)
{
    if (m_fd < 0)
        return false;
    // Staged writes go through the staged file rather than the loop below.
    if (m_staged.IsOpen())
        return m_staged.Write(buffer, count);
    const auto* in = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, in + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, so the loop cannot spin.
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool CImageFile::Seek(std::uint64_t position)
{
    // Positions beyond off_t are refused instead of being cast into negative offsets.
    if (m_fd < 0 || position > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()))
        return false;
    return ::lseek(m_fd, static_cast<off_t>(position), SEEK_SET) == static_cast<off_t>(position);
}

std::uint64_t CImageFile::GetPosition() const
{
    // 0 stands for both an error and the start of the file.
    if (m_fd < 0)
        return 0;
    const off_t at = ::lseek(m_fd, 0, SEEK_CUR);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t CImageFile::GetLength() const
{
    struct stat st
    {
    };
    // 0 stands for both an error and an empty file.
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

void CImageFile::Close()
{
    if (m_staged.IsOpen())
        m_staged.Discard();
    else if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_inPlace = false;
}

bool CImageFile::IsReadableFile(const std::string& path)
{
    struct stat st
    {
    };
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int CImageFile::ReadScaled(std::string, CImage*, int, int, SIZE*, double*, COLORREF, int, const SIZE*)
{
    // The base answer for a kind with no reader; the path and target are left untouched.
    return ImageFileUnsupported;
}

int CImageFile::Read(std::string, CImage*)
{
    return ImageFileUnsupported;
}

// The base writers answer ImageFileNoMemory and write nothing.
int CImageFile::WriteBuffer(std::string, const std::uint8_t*, const std::uint8_t*, int, int)
{
    return ImageFileNoMemory;
}

int CImageFile::Write(std::string, CImage*)
{
    return ImageFileNoMemory;
}

int CImageFile::ReadBuffer(std::string, std::uint8_t**, std::uint8_t**, SIZE*, const SIZE*)
{
    return ImageFileUnsupported;
}

int CImageFile::ReadInto(std::string, IPictureAllocator&, const SIZE*, SIZE*)
{
    return ImageFileUnsupported;
}

bool CImageFile::SwapRedBlue(std::uint8_t* buffer, int rowBytes, int rows)
{
    return ::SwapRedBlue(buffer, rowBytes, rows);
}

std::uint16_t CImageFile::Swap16(std::uint16_t value)
{
    // Exchanges the two bytes: 0x1234 becomes 0x3412.
    return static_cast<std::uint16_t>(value << 8 | value >> 8);
}

void CImageFile::Swap16InPlace(std::uint16_t* value)
{
    *value = Swap16(*value);
}

std::uint32_t CImageFile::Swap32(std::uint32_t value)
{
    // Each half is byte-swapped and the halves exchanged: 0x11223344 gives 0x44330000 | 0x2211 =
    // 0x44332211.
    return std::uint32_t{Swap16(static_cast<std::uint16_t>(value & 0xFFFF))} << 16 |
           Swap16(static_cast<std::uint16_t>(value >> 16));
}

void CImageFile::Swap32InPlace(std::uint32_t* value)
{
    *value = Swap32(*value);
}

bool CImageFile::ExceedsMaximum(std::int64_t width, std::int64_t height, const SIZE* maximum)
{
    // A null maximum is never exceeded, and a negative limit leaves that side unlimited.
    if (!maximum)
        return false;
    return (maximum->cx >= 0 && width > maximum->cx) || (maximum->cy >= 0 && height > maximum->cy);
}

void CImageFile::PlaceWhole(CImage* target, const std::uint8_t* pixels, int bpp, int width, int height)
{
    CanContinueOrThrow();
    // Create fills with white, and SetBitsFromBuffer then overwrites every row.
    if (!target->Create(width, height))
        throw static_cast<int>(ImageFileDrawFailed);
    CanContinueOrThrow();
    if (target->SetBitsFromBuffer(0, height, bpp, pixels) <= 0)
        throw static_cast<int>(ImageFileDrawFailed);
}

void CImageFile::PlaceScaled(CImage* target, const std::uint8_t* pixels, int bpp, int width, int height,
                             int boxWidth, int boxHeight, double* scale, COLORREF background, int noEnlarge)
{
    // With noEnlarge, a picture that already fits the box is kept at its own size.
    if (noEnlarge && width <= boxWidth && height <= boxHeight) {
        PlaceWhole(target, pixels, bpp, width, height);
        return;
    }
    BoolCheck(boxWidth >= 1 && boxHeight >= 1, 0);
    const Rect fitted = CalcAspectFitRect(width, height, boxWidth, boxHeight, true, scale);
    BoolCheck(!fitted.IsEmpty(), 0);
    CanContinueOrThrow();
    // noEnlarge makes the image exactly the fitted size; otherwise the image keeps the box size,
    // is filled with the background, and the picture is drawn at the fitted rectangle's left and
    // top.
    if (noEnlarge) {
        if (!target->Create(fitted.Width(), fitted.Height()))
            throw static_cast<int>(ImageFileDrawFailed);
        CanContinueOrThrow();
        if (target->StretchDIBitsFrom(0, 0, fitted.Width(), fitted.Height(), 0, 0, width, height, bpp, width,
                                      height, pixels, SRCCOPY) < 1)
            throw static_cast<int>(ImageFileDrawFailed);
        return;
    }
    if (!target->Create(boxWidth, boxHeight, background))
        throw static_cast<int>(ImageFileDrawFailed);
    CanContinueOrThrow();
    if (target->StretchDIBitsFrom(fitted.left, fitted.top, fitted.Width(), fitted.Height(), 0, 0, width,
                                  height, bpp, width, height, pixels, SRCCOPY) < 1)
        throw static_cast<int>(ImageFileDrawFailed);
}
