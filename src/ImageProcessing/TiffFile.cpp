/*
 * Reads TIFF files through libtiff into the editor's packed, bottom-row-first pixels.
 * ReadTiffPixels opens the file, checks the size against the limits and checks the compression,
 * then reads the RGBA raster with ReadStoredRgba. It converts that raster to blue, green, red and
 * mask order with un-premultiplied colours, then flips or turns it. CTiffFile's Read, ReadScaled
 * and ReadBuffer all wrap it and differ only in where the result goes. libtiff's warnings and
 * errors are silenced once for the whole process.
 */
#include "ImageProcessing/TiffFile.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/PictureOrientation.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/TiffRgbaReading.h"
#include "Platform/RegularFile.h"

#include <tiffio.h>

#include <cstdarg>
#include <memory>

namespace {

void SilentTiffHandler(const char*, const char*, va_list)
{
}

struct TiffCloser
{
    void operator()(TIFF* tif) const noexcept { TIFFClose(tif); }
};

// The RGBA raster (red, green, blue, alpha premultiplied) becomes blue, green,
// red and the mask value, with partial alpha's colours restored.
void RasterToMaskedPixels(std::uint8_t* p, std::uint64_t count)
{
    for (std::uint64_t i = 0; i < count; ++i, p += 4) {
        const unsigned r = p[0], g = p[1], b = p[2], a = p[3];
        // At alpha 0 or 255 the colours keep their values and only red and blue swap. Partial
        // alpha is divided out: with a = 128, a stored 64 gives (64·255 + 64)/128 = 128.
        if (a == 255 || a == 0) {
            p[0] = static_cast<std::uint8_t>(b);
            p[2] = static_cast<std::uint8_t>(r);
        } else {
            auto restore = [a](unsigned c) {
                const unsigned v = (c * 255 + a / 2) / a;
                // A component larger than its alpha would give more than 255, so the result is
                // clamped.
                return static_cast<std::uint8_t>(v > 255 ? 255 : v);
            };
            p[0] = restore(b);
            p[1] = restore(g);
            p[2] = restore(r);
        }
        p[3] = static_cast<std::uint8_t>(255 - a);
    }
}

} // namespace

void InstallSilentTiffHandlers()
{
    // The static initialiser runs once, even across threads; the handlers are global to libtiff.
    static const bool installed = [] {
        TIFFSetWarningHandler(SilentTiffHandler);
        TIFFSetErrorHandler(SilentTiffHandler);
        return true;
    }();
    (void)installed;
}

bool IsAcceptedTiffCompression(int compression)
{
    // The TIFF compression codes 1 to 5, from none through LZW, are accepted.
    return compression >= 1 && compression <= 5;
}

int ReadTiffPixels(const std::string& path, int limitWidth, int limitHeight, int* width, int* height,
                   PageBuffer* pixels, PictureReading reading)
{
    InstallSilentTiffHandlers();
    if (!CImageFile::IsReadableFile(path))
        return ImageFileMissing;
    UniqueFd fd = OpenRegularFile(path);
    if (!fd.IsOpen())
        return ImageFileOpenFailed;
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFFdOpen(fd.Get(), path.c_str(), "r"));
    if (!tif)
        return ImageFileOpenFailed;
    // Once TIFFFdOpen succeeds, TIFFClose closes the descriptor, so fd gives it up to avoid a
    // second close. If the open fails, fd still closes it.
    fd.Release(); // closed with the TIFF from here on

    std::uint32_t w = 0, h = 0;
    std::uint16_t compression = COMPRESSION_NONE, photometric = 0, orientation = ORIENTATION_TOPLEFT;
    // Width and length are required; a file without them is unsupported.
    if (!TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h))
        return ImageFileUnsupported;
    TIFFGetField(tif.get(), TIFFTAG_COMPRESSION, &compression);
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    // The stored orientation is applied only for upright reading; otherwise the stored order is
    // kept.
    const int turn = reading == PictureReading::Upright ? KnownOrientation(orientation) : kUprightOrientation;

    // Limits are for the picture upright. Sizes are reported as ints; a side
    // beyond that is beyond any limit too.
    std::uint32_t uw = 0, uh = 0;
    UprightSize(turn, w, h, &uw, &uh);
    const std::int64_t w64 = uw, h64 = uh;
    // A negative limit means no limit. This check runs before the compression check, so an
    // oversized file reports its size with ImageFileCancelled even if it is unsupported.
    if ((limitWidth >= 0 && w64 > limitWidth) || (limitHeight >= 0 && h64 > limitHeight)) {
        *width = w64 > INT32_MAX ? INT32_MAX : static_cast<int>(w64);
        *height = h64 > INT32_MAX ? INT32_MAX : static_cast<int>(h64);
        return ImageFileCancelled;
    }
    if (!IsAcceptedTiffCompression(compression) || !IsUsablePictureSize(w64, h64))
        return ImageFileUnsupported;

    PageBuffer raster;
    if (const int code = ReadStoredRgba(tif.get(), photometric, w, h, &raster); code != ImageFileOk)
        return code;
    // The conversion works in place on all w × h pixels.
    RasterToMaskedPixels(raster.get(), std::uint64_t{w} * h);
    if (turn == kUprightOrientation) {
        // Reversing the row order turns the raster bottom row first; a failure here returns
        // ImageFileCancelled.
        if (!FlipRowsVertical(raster.get(), static_cast<int>(w * 4), static_cast<int>(h)))
            return ImageFileCancelled;
    } else {
        // The turned copy replaces the raster, and w and h become its turned size; a quarter turn
        // swaps them.
        raster = OrientTopDownPixels(raster.get(), turn, &w, &h);
        if (!raster)
            return ImageFileNoMemory;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    *pixels = std::move(raster);
    return ImageFileOk;
}

namespace {

// -1 stands for no maximum, which ReadTiffPixels reads as unlimited.
int LimitWidth(const SIZE* maximum)
{
    return maximum ? maximum->cx : -1;
}

int LimitHeight(const SIZE* maximum)
{
    return maximum ? maximum->cy : -1;
}

} // namespace

int CTiffFile::Read(std::string path, CImage* target)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(target, 0);
        int width = 0, height = 0;
        PageBuffer pixels;
        if (const int code = ReadTiffPixels(path, -1, -1, &width, &height, &pixels, GetPictureReading());
            code != ImageFileOk)
            throw code;
        PlaceWhole(target, pixels.get(), 32, width, height);
    });
}

int CTiffFile::ReadScaled(std::string path, CImage* target, int boxWidth, int boxHeight, SIZE* pictureSize,
                          double* scale, COLORREF background, int noEnlarge, const SIZE* maximum)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(target, 0);
        NullCheck(pictureSize, 0);
        NullCheck(scale, 0);
        int width = 0, height = 0;
        PageBuffer pixels;
        const int code = ReadTiffPixels(path, LimitWidth(maximum), LimitHeight(maximum), &width, &height,
                                        &pixels, GetPictureReading());
        // On ImageFileCancelled the oversized picture's size is still reported, with a scale of
        // 1.0.
        if (code == ImageFileOk || code == ImageFileCancelled) {
            *pictureSize = {width, height};
            *scale = 1.0;
        }
        if (code != ImageFileOk)
            throw code;
        PlaceScaled(target, pixels.get(), 32, width, height, boxWidth, boxHeight, scale, background,
                    noEnlarge);
    });
}

int CTiffFile::ReadBuffer(std::string path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                          const SIZE* maximum)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(pixels, 0);
        NullCheck(size, 0);
        int width = 0, height = 0;
        PageBuffer out;
        const int code = ReadTiffPixels(path, LimitWidth(maximum), LimitHeight(maximum), &width, &height,
                                        &out, GetPictureReading());
        if (code == ImageFileOk || code == ImageFileCancelled)
            *size = {width, height};
        if (code != ImageFileOk)
            throw code;
        PageBuffer maskPlane;
        if (plane) {
            // The buffers go to the caller only after the mask plane exists, so a failure leaves
            // *pixels and *plane untouched.
            maskPlane.reset(ExtractAlphaPlane(out.get(), width * 4, height));
            if (!maskPlane)
                throw static_cast<int>(ImageFileNoMemory);
        }
        *pixels = out.release();
        if (plane)
            *plane = maskPlane.release();
    });
}
