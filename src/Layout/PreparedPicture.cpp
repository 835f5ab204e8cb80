#include "Layout/PreparedPicture.h"

#include "Core/CarriedFile.h"
#include "Core/Path.h"
#include "Core/PictureLimits.h"
#include "Core/SameEntry.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/FittedPicture.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegUprightFile.h"
#include "ImageProcessing/PictureOrientation.h"
#include "ImageProcessing/PicturePool.h"
#include "Layout/ImageFrameItem.h"

#include <algorithm>
#include <optional>

namespace {

constexpr int kDisplaySize = CImageFrameItem::kDisplaySize;
constexpr COLORREF kDisplayBackground = 0xFFFFFF;

// A photo read as stored is kept as its file, whatever it records; one read
// upright that records an orientation is stored upright with none left, so
// that nothing reading the layout's picture turns it a second time.
// `orientation`, when given, is what the file's header records.
bool CopiesJpegFile(const PictureRecipe& recipe, const std::string& path,
                    std::optional<int> orientation = std::nullopt)
{
    return recipe.copy == PictureRecipe::Copy::Jpeg && IsJpegFileName(path) &&
           (recipe.reading == PictureReading::AsStored ||
            (orientation ? *orientation : JpegFileOrientation(path)) == kUprightOrientation);
}

// An EFF file is the form a layout stores a background in, and the working
// copy holds exactly its pixels and mask: a save can take its bytes.
void CarryStoredForm(const PictureRecipe& recipe, const std::string& path, const CWorkingFile& working,
                     CCarriedPicture& carried)
{
    if (recipe.copy == PictureRecipe::Copy::Bitmap && ImageFileKindForBuffer(path) == ImageFileKind::Eff)
        carried.Remember(working);
}

bool CopyPictureFile(const std::string& path, CWorkingFile& working)
{
    if (!working.MakeFresh())
        return false;
    if (CopyFileWritable(path, working.Path()))
        return true;
    working.Reset();
    return false;
}

// Takes the picture's rows as they are decoded: into the display copy's
// samples and, for a bitmap working copy, straight into that file. Where
// only the display copy needs them, the picture is decoded as small as
// the display allows. Whatever size they come at, the display shows the
// picture as that reduced decode does, each pixel an average: sampling the
// full picture every few pixels would show grain that is not in it.
class CPreparingRows : public IPictureRowsUser
{
public:
    CPreparingRows(bool writesBitmap, CWorkingFile& working)
        : m_writesBitmap(writesBitmap), m_working(working)
    {
    }

    // The display copy shows only `part` of the picture (full pixels).
    void ShowPart(const RECT& part) { m_part = part; }

    int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight) override
    {
        const RECT part =
            m_part.value_or(RECT{0, 0, static_cast<int>(fullWidth), static_cast<int>(fullHeight)});
        m_reduction = m_writesBitmap ? 1 : ShownReduction(part);
        return m_reduction;
    }

    void Begin(const DecodedSize& size) override
    {
        const std::uint32_t width = size.width, height = size.height;
        m_width = width;
        // A reader may decode larger than asked, up to the full size.
        const int reduction = ReductionBetween(width, height, size.fullWidth, size.fullHeight);
        if (reduction == 0 || reduction > m_reduction)
            throw static_cast<int>(ImageFileCheckFailed);
        const RECT part =
            m_part.value_or(RECT{0, 0, static_cast<int>(size.fullWidth), static_cast<int>(size.fullHeight)});
        try {
            m_display.Start(part.right - part.left, part.bottom - part.top, SIZE{kDisplaySize, kDisplaySize},
                            kDisplayBackground, 1, reduction, POINT{part.left, part.top},
                            std::max(reduction, ShownReduction(part)));
            m_displayOk = true;
        } catch (int) {
            m_displayOk = false;
        }
        if (m_writesBitmap)
            m_copyOk = m_working.MakeFresh() &&
                       m_writer.Open(m_working.Path(), static_cast<int>(width), static_cast<int>(height));
    }

    void Rows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count) override
    {
        if (m_displayOk)
            m_display.Rows(rows, std::size_t(m_width) * 4, static_cast<int>(firstRow),
                           static_cast<int>(count));
        if (m_copyOk)
            m_copyOk = m_writer.Rows(rows, static_cast<int>(firstRow), static_cast<int>(count));
    }

    // The display copy as SetFromRgbaBuffer makes it; a failure leaves what it made.
    void MakeDisplay(CImage& display, double* scale) const
    {
        if (!m_displayOk)
            return;
        try {
            m_display.Finish(display, scale);
        } catch (...) {
        }
    }

    bool FinishBitmap() { return m_copyOk && m_writer.Close(); }

private:
    // The reduction whose decode the display of `part` shows.
    static int ShownReduction(const RECT& part)
    {
        return ReductionForBox(std::uint32_t(part.right - part.left), std::uint32_t(part.bottom - part.top),
                               kDisplaySize, kDisplaySize, 1);
    }

    bool m_writesBitmap;
    CWorkingFile& m_working;
    std::uint32_t m_width = 0;
    int m_reduction = 1;
    std::optional<RECT> m_part;
    CFittedPictureRows m_display;
    bool m_displayOk = false;
    CBmp32RowWriter m_writer;
    bool m_copyOk = false;
};

// Every row of a full-size decode into a fresh bitmap working copy.
class CBitmapRows : public IPictureRowsUser
{
public:
    explicit CBitmapRows(CWorkingFile& working) : m_working(working) {}

    void Begin(const DecodedSize& size) override
    {
        m_ok = m_working.MakeFresh() &&
               m_writer.Open(m_working.Path(), static_cast<int>(size.width), static_cast<int>(size.height));
    }

    void Rows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count) override
    {
        if (m_ok)
            m_ok = m_writer.Rows(rows, static_cast<int>(firstRow), static_cast<int>(count));
    }

    bool Finish()
    {
        const bool closed = m_writer.Close();
        return m_ok && closed;
    }

private:
    CWorkingFile& m_working;
    CBmp32RowWriter m_writer;
    bool m_ok = false;
};

// Hands the part `part` (upright coordinates) of a picture held bottom row
// first to `rows`, top row first.
void FeedRows(const std::uint8_t* pixels, int width, int height, const RECT& part, IPictureRowsUser& rows)
{
    const int partWidth = part.right - part.left;
    const int partHeight = part.bottom - part.top;
    rows.Begin(
        DecodedSize::Full(static_cast<std::uint32_t>(partWidth), static_cast<std::uint32_t>(partHeight)));
    const std::size_t stride = std::size_t(width) * 4;
    for (int row = 0; row < partHeight; ++row)
        rows.Rows(pixels + stride * std::size_t(height - 1 - (part.top + row)) + std::size_t(part.left) * 4,
                  static_cast<std::uint32_t>(row), 1);
}

bool IsTooLarge(const PictureRecipe& recipe, SIZE size)
{
    const SIZE maximum{recipe.maxWidth, recipe.maxHeight};
    return ExceedsMaximum(&maximum, size.cx, size.cy);
}

bool IsTooSmall(const PictureRecipe& recipe, SIZE size)
{
    return (recipe.minWidth >= 0 && size.cx < recipe.minWidth) ||
           (recipe.minHeight >= 0 && size.cy < recipe.minHeight);
}

bool IsTooLong(const PictureRecipe& recipe, SIZE size)
{
    return recipe.maxAspect >= 0.0 && IsPictureTooLong(size.cx, size.cy, recipe.maxAspect);
}

// The photo's blocks turned upright into the working copy; the part of the
// upright pixels it holds in `kept`. A turn that trims edge blocks is taken
// only where the caller can take a part, and only while what it keeps still
// meets the frame's limits.
bool WriteTurnedCopy(const PictureRecipe& recipe, const std::string& path, int width, int height,
                     const CWorkingFile& working, RECT* kept)
{
    const std::optional<TurnedJpeg> turned = TurnJpegUpright(path, JpegFileOrientation(path));
    // Anything but a trim of the upright picture read would show another picture.
    if (!turned || turned->width > std::uint32_t(width) || turned->height > std::uint32_t(height) ||
        std::uint32_t(width) - turned->width > kMaxUprightTrim ||
        std::uint32_t(height) - turned->height > kMaxUprightTrim)
        return false;
    const SIZE size{static_cast<int>(turned->width), static_cast<int>(turned->height)};
    const bool whole = size.cx == width && size.cy == height;
    if (!whole && (!kept || IsTooLarge(recipe, size) || IsTooSmall(recipe, size) || IsTooLong(recipe, size)))
        return false;
    if (!WriteTurnedJpeg(*turned, working.Path()))
        return false;
    if (kept)
        *kept = RECT{width - size.cx, height - size.cy, width, height};
    return true;
}

// WriteWorkingCopy once CopiesJpegFile has been judged, which reads the file's header.
bool WriteCopy(const PictureRecipe& recipe, const std::string& path, bool copiesJpeg,
               const std::uint8_t* pixels, int width, int height, CWorkingFile& working,
               CCarriedPicture& carried, RECT* kept)
{
    if (kept)
        *kept = RECT{0, 0, width, height};
    if (recipe.copy == PictureRecipe::Copy::Jpeg) {
        if (copiesJpeg)
            return CopyPictureFile(path, working);
        if (!working.MakeFresh())
            return false;
        // Its blocks are turned, which loses nothing; only what cannot be
        // turned so is encoded once from the upright pixels.
        if (IsJpegFileName(path) && WriteTurnedCopy(recipe, path, width, height, working, kept))
            return true;
        if (CJpegFile().WriteBuffer(working.Path(), pixels, nullptr, width, height) == 0)
            return true;
        working.Reset();
        return false;
    }
    CBmp32RowWriter writer;
    bool written = pixels && working.MakeFresh() && writer.Open(working.Path(), width, height);
    const std::size_t stride = std::size_t(width) * 4;
    for (int row = 0; written && row < height; ++row)
        written = writer.Rows(pixels + stride * std::size_t(height - 1 - row), row, 1);
    if (!writer.Close() || !written) {
        working.Reset();
        return false;
    }
    CarryStoredForm(recipe, path, working, carried);
    return true;
}

// The upright picture decoded as small as the display of any part of it a
// turn in the blocks keeps may be.
class CTurnedDisplayBuffers : public CBufferPictureAllocator
{
public:
    CTurnedDisplayBuffers() : CBufferPictureAllocator(false) {}
    int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight) override
    {
        return ReductionForBox(fullWidth - std::min(fullWidth - 1, kMaxUprightTrim),
                               fullHeight - std::min(fullHeight - 1, kMaxUprightTrim), kDisplaySize,
                               kDisplaySize, 1);
    }
};

// A photo that records a turn, to be kept as a JPEG: its blocks are turned
// upright into the working copy while, beside it, the upright picture is
// decoded as small as the display allows; the display then shows the part the
// copy keeps. Nothing when this way does not apply or fails; the general way
// then decides.
std::optional<CPreparedPicture> PrepareTurnedPhoto(const PictureRecipe& recipe, const std::string& path,
                                                   const JpegFileHeader& header)
{
    CPreparedPicture out;
    out.carried.Expect(path);
    std::uint32_t width = 0, height = 0;
    UprightSize(header.orientation, header.width, header.height, &width, &height);
    if (!IsUsablePictureSize(width, height))
        return std::nullopt;
    out.size = SIZE{static_cast<int>(width), static_cast<int>(height)};
    // A refusal is the general way's to judge, as it judges every picture.
    if (IsTooLarge(recipe, out.size) || IsTooSmall(recipe, out.size) || IsTooLong(recipe, out.size))
        return std::nullopt;
    RECT kept{};
    bool turned = false;
    bool decoded = false;
    CTurnedDisplayBuffers upright;
    // The caller takes a part too, so a task of the pool may prepare this.
    ForEachOnPicturePool(2, [&](std::size_t part) {
        if (part == 0) {
            turned = out.working.MakeFresh() &&
                     WriteTurnedCopy(recipe, path, out.size.cx, out.size.cy, out.working, &kept);
            return;
        }
        CJpegFile reader;
        reader.SetPictureReading(PictureReading::Upright);
        SIZE refused{};
        decoded = reader.ReadInto(path, upright, nullptr, &refused) == ImageFileOk &&
                  upright.fullWidth == width && upright.fullHeight == height;
    });
    if (turned && decoded) {
        CPreparingRows rows(false, out.working);
        rows.ShowPart(kept);
        try {
            rows.Reduction(width, height);
            rows.Begin(DecodedSize{upright.width, upright.height, width, height});
            const std::size_t stride = std::size_t(upright.width) * 4;
            for (std::uint32_t row = 0; row < upright.height; ++row)
                rows.Rows(upright.pixels.get() + stride * (upright.height - 1 - row), row, 1);
            rows.MakeDisplay(out.display, &out.scale);
        } catch (int) {
            out.display.Release();
        }
    }
    if (!turned || !out.display.IsValid()) {
        out.working.Reset();
        return std::nullopt;
    }
    out.size = SIZE{kept.right - kept.left, kept.bottom - kept.top};
    out.result = ImageLoadOk;
    return out;
}

} // namespace

bool WriteWorkingCopy(const PictureRecipe& recipe, const std::string& path, const std::uint8_t* pixels,
                      int width, int height, CWorkingFile& working, CCarriedPicture& carried, RECT* kept)
{
    return WriteCopy(recipe, path, CopiesJpegFile(recipe, path), pixels, width, height, working, carried,
                     kept);
}

namespace {

// What a read of the picture gave: the reader's code, whether any rows came,
// and the size it reported (also when it refused the picture for it).
struct ReadOutcome
{
    int code = ImageFileOk;
    bool read = false;
    SIZE size{};
};

// The frame's verdict on a read. The size limit is judged on the size the
// reader reports, even when it refused the picture for it.
int JudgeRead(const PictureRecipe& recipe, const ReadOutcome& read)
{
    if (IsTooLarge(recipe, read.size))
        return ImageLoadTooLarge;
    if (read.code != ImageFileOk || !read.read || read.size.cx < 1 || read.size.cy < 1)
        return ImageLoadUnreadable;
    if (IsTooSmall(recipe, read.size))
        return ImageLoadTooSmall;
    if (IsTooLong(recipe, read.size))
        return ImageLoadTooLong;
    return ImageLoadOk;
}

// The recipe's maximum as the readers take it: none when neither side is limited.
std::optional<SIZE> ReadingMaximum(const PictureRecipe& recipe)
{
    if (recipe.maxWidth < 0 && recipe.maxHeight < 0)
        return std::nullopt;
    return SIZE{recipe.maxWidth, recipe.maxHeight};
}

// A JPEG or EFF file decoded into `rows` a batch at a time.
ReadOutcome StreamInto(const PictureRecipe& recipe, const std::string& path, ImageFileKind kind,
                       CPreparingRows& rows)
{
    ReadOutcome out;
    const std::optional<SIZE> maximum = ReadingMaximum(recipe);
    CStreamingPictureAllocator streaming(rows);
    const std::unique_ptr<CImageFile> reader = CreateImageFile(kind);
    reader->SetPictureReading(recipe.reading);
    out.code = reader->ReadInto(path, streaming, maximum ? &*maximum : nullptr, &out.size);
    if (out.code != ImageFileOk)
        return out;
    try {
        streaming.Flush();
        out.read = streaming.Height() > 0;
        out.size = streaming.PictureSize();
    } catch (int) {
        out.code = ImageFileReadFailed;
    }
    return out;
}

// A refused or failed picture leaves no working copy behind.
CPreparedPicture Refused(CPreparedPicture out, int result, CPreparingRows& rows)
{
    out.result = result;
    rows.FinishBitmap();
    out.working.Reset();
    return out;
}

// A JPEG or EFF file streamed from the decoder: into the display and, for a
// bitmap working copy, into that file as it comes; a JPEG kept as its file is
// copied once it has shown to be readable.
CPreparedPicture PrepareStreamed(const PictureRecipe& recipe, const std::string& path, ImageFileKind kind)
{
    CPreparedPicture out;
    out.carried.Expect(path);
    const bool writesBitmap = recipe.copy == PictureRecipe::Copy::Bitmap;
    CPreparingRows rows(writesBitmap, out.working);
    const ReadOutcome read = StreamInto(recipe, path, kind, rows);
    out.size = read.size;
    if (const int result = JudgeRead(recipe, read); result != ImageLoadOk)
        return Refused(std::move(out), result, rows);
    rows.MakeDisplay(out.display, &out.scale);
    const bool kept =
        out.display.IsValid() && (writesBitmap ? rows.FinishBitmap() : CopyPictureFile(path, out.working));
    if (!kept)
        return Refused(std::move(out), ImageLoadUnreadable, rows);
    if (writesBitmap)
        CarryStoredForm(recipe, path, out.working, out.carried);
    out.result = ImageLoadOk;
    return out;
}

// A stored EFF frame picture: its full-size bitmap waits until something
// needs it. The display is decoded reduced while, beside it, the working copy
// is taken as a copy of the file, kept only when the file was not written
// while it was read and copied, so that the bitmap made from it later holds
// exactly the picture shown. Nothing when the file was written meanwhile:
// it is then streamed whole.
std::optional<CPreparedPicture> PrepareStoredEff(const PictureRecipe& recipe, const std::string& path)
{
    const std::optional<FileStamp> before = StampOfFile(path);
    if (!before)
        return std::nullopt;
    CPreparedPicture out;
    out.carried.Expect(path);
    CPreparingRows rows(false, out.working);
    ReadOutcome read;
    bool copied = false;
    ForEachOnPicturePool(2, [&](std::size_t part) {
        if (part == 0)
            read = StreamInto(recipe, path, ImageFileKind::Eff, rows);
        else
            copied = CopyPictureFile(path, out.working);
    });
    out.size = read.size;
    if (const int result = JudgeRead(recipe, read); result != ImageLoadOk)
        return Refused(std::move(out), result, rows);
    rows.MakeDisplay(out.display, &out.scale);
    if (!out.display.IsValid())
        return Refused(std::move(out), ImageLoadUnreadable, rows);
    const std::optional<FileStamp> after = copied ? StampOfFile(path) : std::nullopt;
    if (!after || !IsSameUnwrittenFile(*before, *after)) {
        out.working.Reset();
        return std::nullopt;
    }
    out.bitmapDeferred = true;
    CarryStoredForm(recipe, path, out.working, out.carried);
    out.result = ImageLoadOk;
    return out;
}

// Any other picture is read whole, then fed to the display and working copy.
// A JPEG working copy of pixels comes first: a photo turned in its blocks may
// keep only a part of them, and the frame shows what it keeps.
CPreparedPicture PrepareWhole(const PictureRecipe& recipe, const std::string& path, bool copiesJpeg)
{
    CPreparedPicture out;
    out.carried.Expect(path);
    const bool writesBitmap = recipe.copy == PictureRecipe::Copy::Bitmap;
    CPreparingRows rows(writesBitmap, out.working);
    const std::optional<SIZE> maximum = ReadingMaximum(recipe);
    std::uint8_t* raw = nullptr;
    ReadOutcome read;
    read.code =
        LoadImageFileToBuffer(path, &raw, nullptr, &read.size, maximum ? &*maximum : nullptr, recipe.reading);
    const PageBuffer pixels(raw);
    read.read = pixels != nullptr;
    out.size = read.size;
    if (const int result = JudgeRead(recipe, read); result != ImageLoadOk)
        return Refused(std::move(out), result, rows);
    const SIZE size = read.size;
    RECT kept{0, 0, size.cx, size.cy};
    if (!writesBitmap &&
        !WriteCopy(recipe, path, copiesJpeg, pixels.get(), size.cx, size.cy, out.working, out.carried, &kept))
        return Refused(std::move(out), ImageLoadUnreadable, rows);
    FeedRows(pixels.get(), size.cx, size.cy, kept, rows);
    rows.MakeDisplay(out.display, &out.scale);
    if (!out.display.IsValid() || (writesBitmap && !rows.FinishBitmap()))
        return Refused(std::move(out), ImageLoadUnreadable, rows);
    if (writesBitmap)
        CarryStoredForm(recipe, path, out.working, out.carried);
    out.size = SIZE{kept.right - kept.left, kept.bottom - kept.top};
    out.result = ImageLoadOk;
    return out;
}

} // namespace

CPreparedPicture PreparePicture(const PictureRecipe& recipe, const std::string& path)
{
    // How a photo to be kept as a JPEG is kept depends on the turn its header
    // records: read once for all that follows.
    JpegFileHeader header;
    if (recipe.copy == PictureRecipe::Copy::Jpeg && recipe.reading == PictureReading::Upright &&
        IsJpegFileName(path) && ReadJpegFileHeader(path, &header) &&
        header.orientation != kUprightOrientation)
        if (std::optional<CPreparedPicture> turned = PrepareTurnedPhoto(recipe, path, header))
            return std::move(*turned);
    const std::optional<ImageFileKind> kind = ImageFileKindForBuffer(path);
    const bool copiesJpeg = CopiesJpegFile(recipe, path, header.orientation);
    // Only a JPEG of pixels needs them whole; the JPEG and EFF readers hand
    // their rows on as they decode them.
    const bool streams = kind && (*kind == ImageFileKind::Jpeg || *kind == ImageFileKind::Eff) &&
                         (recipe.copy == PictureRecipe::Copy::Bitmap || copiesJpeg);
    if (!streams)
        return PrepareWhole(recipe, path, copiesJpeg);
    if (recipe.copy == PictureRecipe::Copy::Bitmap && *kind == ImageFileKind::Eff)
        if (std::optional<CPreparedPicture> stored = PrepareStoredEff(recipe, path))
            return std::move(*stored);
    return PrepareStreamed(recipe, path, *kind);
}

bool MakeBitmapWorkingCopy(const CWorkingFile& stored, CWorkingFile& bitmap)
{
    // Only a stored EFF picture is deferred; its copy has no name to tell its kind by.
    CBitmapRows rows(bitmap);
    CStreamingPictureAllocator streaming(rows);
    const std::unique_ptr<CImageFile> reader = CreateImageFile(ImageFileKind::Eff);
    SIZE size{};
    bool made = reader->ReadInto(stored.Path(), streaming, nullptr, &size) == ImageFileOk;
    try {
        if (made)
            streaming.Flush();
        made = made && streaming.Height() > 0;
    } catch (int) {
        made = false;
    }
    made = rows.Finish() && made;
    if (!made)
        bitmap.Reset();
    return made;
}
