// CImage's loading and saving by file kind, its building from a buffer with a
// mask, and its archiving through a temporary file.
#include "Core/ErrorCheck.h"
#include "Core/Geometry.h"
#include "Core/Path.h"
#include "Core/TempFolders.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/FittedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/TargaFile.h"
#include "ImageProcessing/TiffFile.h"
#include "Platform/Archive.h"
#include "Platform/FileSystem.h"

#include <atomic>
#include <optional>
#include <string_view>

namespace {

// Read once by each WaitCursorScope when it is built. It is atomic because loaders may run on
// thumbnail workers while the application thread installs the feedback.
std::atomic<IWaitFeedback*> g_waitFeedback{nullptr};

// Shows the wait cursor for a loader's whole run, on every path out of it.
class WaitCursorScope
{
public:
    // The pointer is loaded once, so BeginWait and EndWait reach the same feedback even if another
    // is installed mid-load; null shows nothing.
    WaitCursorScope() : m_feedback(g_waitFeedback.load())
    {
        if (m_feedback)
            m_feedback->BeginWait();
    }
    ~WaitCursorScope()
    {
        if (m_feedback)
            m_feedback->EndWait();
    }
    // Not copyable, so each scope issues exactly one EndWait for its BeginWait.
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    IWaitFeedback* m_feedback;
};

struct TableRow
{
    std::string_view extension;
    ImageFileKind kind;
};

// In the order the loaders test them.
constexpr TableRow kTable[] = {
    {".jpg", ImageFileKind::Jpeg},  {".jpeg", ImageFileKind::Jpeg}, {".bmp", ImageFileKind::Bmp},
    {".tif", ImageFileKind::Tiff},  {".tiff", ImageFileKind::Tiff}, {".eff", ImageFileKind::Eff},
    {".tga", ImageFileKind::Targa},
};

char LowerAscii(char c)
{
    // ASCII letters only; other bytes, including those of multibyte UTF-8 characters, compare
    // unchanged.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

} // namespace

std::optional<ImageFileKind> ImageFileKindForLoad(const std::string& path, bool withTarga)
{
    const std::string extension = GetFileExtension(path);
    // Extensions shorter than 4 characters are refused before the table is consulted.
    if (extension.size() < 4)
        return std::nullopt;
    for (const TableRow& row : kTable) {
        if (row.kind == ImageFileKind::Targa && !withTarga)
            continue;
        // Only the first row-length characters must match, case-insensitively. For ".jpgx", ".jpg"
        // matches its first 4 characters, and the rest is ignored.
        if (extension.size() >= row.extension.size() &&
            EqualsNoCase(std::string_view(extension).substr(0, row.extension.size()), row.extension))
            return row.kind;
    }
    return std::nullopt;
}

std::optional<ImageFileKind> ImageFileKindForBuffer(const std::string& path)
{
    const std::string extension = GetFileExtension(path);
    // Whole extension only: ".jpgx" gives nullopt here though ImageFileKindForLoad accepts it, and
    // ".tga" never matches.
    for (const TableRow& row : kTable)
        if (row.kind != ImageFileKind::Targa && EqualsNoCase(extension, row.extension))
            return row.kind;
    return std::nullopt;
}

void SetImageWaitFeedback(IWaitFeedback* feedback)
{
    g_waitFeedback.store(feedback);
}

std::unique_ptr<CImageFile> CreateImageFile(ImageFileKind kind)
{
    switch (kind) {
    case ImageFileKind::Bmp:
        return std::make_unique<CBMPFile>();
    case ImageFileKind::Tiff:
        return std::make_unique<CTiffFile>();
    case ImageFileKind::Targa:
        return std::make_unique<CTargaFile>();
    case ImageFileKind::Jpeg:
        return std::make_unique<CJpegFile>();
    case ImageFileKind::Eff:
        return std::make_unique<CEFFFile>();
    }
    // A value outside the enum gets the base class, whose reads give ImageFileUnsupported.
    return std::make_unique<CImageFile>();
}

// --- The loaders and savers of JPEG and EFF files --------------------------------

int CImage::LoadJpeg(std::string path)
{
    // The scope comes first, so the cursor covers Release and the read alike.
    WaitCursorScope wait;
    Release();
    return CJpegFile().Read(std::move(path), this);
}

int CImage::LoadEffThumbnail(std::string path)
{
    WaitCursorScope wait;
    return CEFFFile().ReadThumbnail(std::move(path), 0, this, nullptr);
}

int CImage::LoadExifThumbnail(std::string path)
{
    return CJpegFile().ReadExifThumbnail(std::move(path), this);
}

int CImage::SaveAsJpeg(std::string path, int samplingMode, int quality)
{
    // An invalid image returns before the writer is called.
    if (!IsValid())
        return ImageFileUnsupported;
    return CJpegFile().WriteImage(std::move(path), this, samplingMode, quality);
}

int CImage::SaveAsEff(std::string path, int samplingMode, int quality)
{
    if (!IsValid())
        return ImageFileUnsupported;
    return CEFFFile().WriteImage(std::move(path), this, samplingMode, quality);
}

// --- end of the loaders and savers of JPEG and EFF files --------------------------

int CImage::LoadFile(std::string path)
{
    WaitCursorScope wait;
    Release();
    // true lets ".tga" through; LoadFileScaled passes false and refuses it.
    const std::optional<ImageFileKind> kind = ImageFileKindForLoad(path, true);
    if (!kind)
        return ImageFileUnsupported;
    return CreateImageFile(*kind)->Read(std::move(path), this);
}

int CImage::LoadFileScaled(std::string path, int boxWidth, int boxHeight, SIZE* pictureSize, double* scale,
                           COLORREF background, int noEnlarge, const SIZE* maximum)
{
    WaitCursorScope wait;
    Release();
    const std::optional<ImageFileKind> kind = ImageFileKindForLoad(path, false);
    if (!kind)
        return ImageFileUnsupported;
    return CreateImageFile(*kind)->ReadScaled(std::move(path), this, boxWidth, boxHeight, pictureSize, scale,
                                              background, noEnlarge, maximum);
}

int LoadImageFileToBuffer(const std::string& path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                          const SIZE* maximum, PictureReading reading)
{
    const std::optional<ImageFileKind> kind = ImageFileKindForBuffer(path);
    if (!kind)
        return ImageFileUnsupported;
    const std::unique_ptr<CImageFile> reader = CreateImageFile(*kind);
    // Only this path passes an orientation choice; the CImage loaders leave the reader at its
    // default, Upright.
    reader->SetPictureReading(reading);
    return reader->ReadBuffer(path, pixels, plane, size, maximum);
}

int CImage::LoadBmpWithMask(std::string path)
{
    WaitCursorScope wait;
    Release();
    return CBMPFile().ReadWithMask(std::move(path), this);
}

int CImage::SaveAsBmp(std::string path)
{
    if (!IsValid())
        return ImageFileUnsupported;
    return CBMPFile().WriteWithMask(std::move(path), this);
}

int CImage::SetFromRgbaBuffer(const std::uint8_t* buffer, int width, int height, const SIZE* box,
                              double* scale, COLORREF background, int noEnlarge)
{
    try {
        // A failed check ends in the catch below with code 0, which is reported as
        // ImageFileCheckFailed.
        NullCheck(buffer, 0);
        // Example: 16384 x 16384 = 2^28 passes and 16385 x 16384 is refused. Passing also keeps
        // width * 4 within int.
        BoolCheck(IsUsablePictureSize(width, height), 0);
        if (!box) {
            // The mask plane is taken from the buffer before the image is built, with width * 4 as
            // the row stride.
            PageBuffer plane(ExtractAlphaPlane(buffer, width * 4, height));
            if (!plane)
                throw static_cast<int>(ImageFileReadFailed);
            CanContinueOrThrow();
            if (!CreateBlack(width, height)) // every pixel is written next
                throw static_cast<int>(ImageFileDrawFailed);
            CanContinueOrThrow();
            if (SetBitsFromBuffer(0, height, 32, buffer) < 1)
                throw static_cast<int>(ImageFileDrawFailed);
            CanContinueOrThrow();
            if (!CreateMask())
                throw static_cast<int>(ImageFileDrawFailed);
            CanContinueOrThrow();
            SetMaskPlane(plane.get());
            return ImageFileOk;
        }
        // With a box the picture is fitted to it instead, and no mask is made.
        CFittedPictureRows fitted;
        fitted.Start(width, height, *box, background, noEnlarge);
        // Rows are stored bottom first and taken top first.
        const std::size_t stride = std::size_t(width) * 4;
        // Example: for height 3, turned row 0 takes stored row 2 and row 2 takes stored row 0.
        for (int row = 0; row < height; ++row)
            fitted.Rows(buffer + stride * std::size_t(height - 1 - row), stride, row, 1);
        fitted.Finish(*this, scale);
        return ImageFileOk;
    } catch (int code) {
        // Mirrors CImageFile::Reading: code 0 becomes ImageFileCheckFailed, other codes pass
        // through, and any other exception becomes ImageFileReadFailed.
        return code == 0 ? ImageFileCheckFailed : code;
    } catch (...) {
        return ImageFileReadFailed;
    }
}

void CImage::Serialize(CArchive& archive)
{
    // The archive carries only the path, so a picture that did not reach its
    // file (or does not come back from it) would vanish without a word.
    if (archive.IsStoring()) {
        // Storing writes the picture to a new temporary file, and only that path plus a newline
        // goes into the archive.
        const std::string path = GetTempClipFileName(true);
        if (path.empty())
            throw CArchiveException("no file for the picture");
        if (SaveAsBmp(path) != ImageFileOk) {
            // The partly written file is removed before the failure is reported.
            DeletePlainFile(path);
            throw CArchiveException("picture not written");
        }
        archive.WriteString(path + "\n");
        return;
    }
    std::string path;
    if (!archive.ReadString(path))
        throw CArchiveException("picture file name missing");
    // A vanished file raises its own exception type, so a caller can tell it apart from a file
    // that could not be read.
    if (!IsFilePath(path))
        throw CArchiveFileGone("picture gone");
    if (LoadBmpWithMask(path) != ImageFileOk)
        throw CArchiveException("picture not read");
}
