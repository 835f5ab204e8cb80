// Where the JPEG and EFF readers put a decoded picture: 32-bit pixels (B, G, R,
// fourth byte) bottom row first, with an optional mask written beside them, in
// an image of the editor or in page buffers; the placement of such a picture
// into a box, shared by the scaled readers; and the failure handling and
// buffer reading both file classes share.
#pragma once

#include "Core/ErrorCheck.h"
#include "ImageProcessing/GdiTypes.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "Jpeg/PictureReduction.h"

#include <cstdint>
#include <cstdio>
#include <string>

class CImage;

// Where a decoder that hands its rows on puts them: the row asked for stays
// valid until the next one is asked for.
class IPictureRowWindow
{
public:
    virtual ~IPictureRowWindow() = default;
    // Rows are asked for top first, each once. Throws an int result code.
    virtual std::uint8_t* Row(std::uint32_t topRow) = 0;
};

// Rows of a picture being filled; every pointer stays valid while it is
// filled, except that rows of a window stay valid only as it says.
struct PictureView
{
    std::uint8_t* pixels = nullptr; // bottom row first, width x 4 bytes a row
    std::uint8_t* mask = nullptr;   // the bottom row's first mask value, or null
    std::uint32_t maskStep = 1;     // bytes from one mask value to the next
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    IPictureRowWindow* window = nullptr; // instead of pixels, without a mask

    std::uint8_t* PixelRow(std::uint32_t topRow) const
    {
        if (window)
            return window->Row(topRow);
        return pixels + std::size_t(height - 1 - topRow) * width * 4;
    }
    std::uint8_t* MaskRow(std::uint32_t topRow) const
    {
        return mask + std::size_t(height - 1 - topRow) * width * maskStep;
    }
};

// Makes the place a picture of the given size is decoded into. Throws an int
// result code when it cannot.
class IPictureAllocator
{
public:
    virtual ~IPictureAllocator() = default;
    // Asked before Allocate by a reader that can decode the picture reduced,
    // with the picture's full size as it is read: the reduction wanted
    // (PictureReduction.h). The reader may decode larger, up to the full size.
    virtual int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight)
    {
        (void)fullWidth;
        (void)fullHeight;
        return 1;
    }
    // The size decoded, and the picture's full size.
    virtual PictureView Allocate(const DecodedSize& size) = 0;
    // A picture decoded at its full size.
    PictureView Allocate(std::uint32_t width, std::uint32_t height)
    {
        return Allocate(DecodedSize::Full(width, height));
    }
};

// Into an image of the editor, made at the picture's size (5 when it cannot
// be); with `withMask` the mask is made too and filled beside the pixels.
class CImagePictureAllocator : public IPictureAllocator
{
public:
    CImagePictureAllocator(CImage* target, bool withMask) : m_target(target), m_withMask(withMask) {}
    using IPictureAllocator::Allocate;
    PictureView Allocate(const DecodedSize& size) override;

private:
    CImage* m_target;
    bool m_withMask;
};

// What a picture decoded a batch of rows at a time is handed to.
class IPictureRowsUser
{
public:
    virtual ~IPictureRowsUser() = default;
    // As IPictureAllocator::Reduction.
    virtual int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight)
    {
        (void)fullWidth;
        (void)fullHeight;
        return 1;
    }
    // Once, before any row, with the size decoded and the full size. Throws
    // an int result code to stop.
    virtual void Begin(const DecodedSize& size) = 0;
    // `count` rows of width x 4 bytes (B, G, R, fourth byte), top first,
    // from picture row `firstRow` on.
    virtual void Rows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count) = 0;
};

// Hands the decoded rows to a user a batch at a time and never holds the
// picture whole. The decoder must ask for rows top first; Flush, once the
// decoding has ended, hands on the last batch.
class CStreamingPictureAllocator : public IPictureAllocator, private IPictureRowWindow
{
public:
    static constexpr std::uint32_t kBatchRows = 32;

    explicit CStreamingPictureAllocator(IPictureRowsUser& user) : m_user(user) {}
    int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight) override;
    using IPictureAllocator::Allocate;
    PictureView Allocate(const DecodedSize& size) override;
    void Flush();
    // The size decoded.
    std::uint32_t Width() const { return m_size.width; }
    std::uint32_t Height() const { return m_size.height; }
    // The picture's full size, also when it was decoded reduced.
    SIZE PictureSize() const;

private:
    std::uint8_t* Row(std::uint32_t topRow) override;

    IPictureRowsUser& m_user;
    DecodedSize m_size;
    std::uint32_t m_first = 0; // the batch's first picture row
    std::uint32_t m_count = 0; // rows in the batch
    PageBuffer m_batch;
};

// Into page buffers owned here until taken (4 when memory is short).
class CBufferPictureAllocator : public IPictureAllocator
{
public:
    explicit CBufferPictureAllocator(bool withPlane) : m_withPlane(withPlane) {}
    using IPictureAllocator::Allocate;
    PictureView Allocate(const DecodedSize& size) override;
    // Gives the buffers and their size to a ReadBuffer caller; the plane only
    // when `planeOut` is not null.
    void HandOver(std::uint8_t** pixelsOut, std::uint8_t** planeOut, SIZE* size);

    PageBuffer pixels;
    PageBuffer plane;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fullWidth = 0; // the picture's, also when decoded reduced
    std::uint32_t fullHeight = 0;

private:
    bool m_withPlane;
};

// The own decoder's rows (R, G, B and, with four components, the fourth
// component) into the picture: pixels B, G, R and the fourth component (0
// without one), which also goes to the mask. A stream whose component count
// is not the one required is refused with 6.
class CPictureRowSink : public IJpegRowSink
{
public:
    CPictureRowSink(IPictureAllocator& allocator, std::uint32_t components)
        : m_allocator(allocator), m_components(components)
    {
    }
    void OnSize(const DecodedSize& size, std::uint32_t components) override;
    void OnRows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count) override;

private:
    IPictureAllocator& m_allocator;
    std::uint32_t m_components;
    PictureView m_view;
};

// Refuses a picture larger than the maximum before anything is allocated:
// its size goes to `size` and the read ends with 7.
class CMaximumAllocator : public IPictureAllocator
{
public:
    CMaximumAllocator(IPictureAllocator& inner, const SIZE* maximum, SIZE* size)
        : m_inner(inner), m_maximum(maximum), m_size(size)
    {
    }
    // The maximum is judged on the full size, never on a reduced one; as
    // soon as a reader offers a reduction, before it decodes anything.
    int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight) override;
    using IPictureAllocator::Allocate;
    PictureView Allocate(const DecodedSize& size) override;

private:
    void Judge(std::uint32_t width, std::uint32_t height) const;

    IPictureAllocator& m_inner;
    const SIZE* m_maximum;
    SIZE* m_size;
};

// The scaled readers' placement of a decoded picture (bottom row first) in the
// target image: the picture size and a scale of 1.0 go to the outputs; with
// `noEnlarge` clear the image is the box filled with the background and the
// picture stretched into its centred fitted rectangle; with it set a larger
// picture is shrunk to its fitted size and a smaller one kept as it is. A
// plane (bottom row first) becomes the mask, opaque outside the picture.
// Throws an int result code (4, 5, 7).
void PlaceScaledPicture(CImage* target, const std::uint8_t* pixels, const std::uint8_t* plane, int width,
                        int height, int boxWidth, int boxHeight, SIZE* pictureSize, double* scale,
                        COLORREF background, int noEnlarge);

// The reduction (1, 2, 4 or 8) at which a picture of that size decodes
// smallest while still covering every pixel PlaceScaledPicture shows of it in
// the box; 1 when it is shown at its size or larger.
int ReductionForBox(std::uint32_t width, std::uint32_t height, int boxWidth, int boxHeight, int noEnlarge);

// PlaceScaledPicture for a picture decoded reduced (width x height, from a
// picture of fullWidth x fullHeight): placed where the full picture would be,
// with the full size and its scale in the outputs.
void PlaceReducedPicture(CImage* target, const std::uint8_t* pixels, const std::uint8_t* plane, int width,
                         int height, int fullWidth, int fullHeight, int boxWidth, int boxHeight,
                         SIZE* pictureSize, double* scale, COLORREF background, int noEnlarge);

// Page buffers of a scaled reader: a reader that can reduce the picture
// decodes it at ReductionForBox's reduction for the box, and Place puts it
// where the full picture would go.
class CBoxedPictureBuffers : public CBufferPictureAllocator
{
public:
    CBoxedPictureBuffers(bool withPlane, int boxWidth, int boxHeight, int noEnlarge)
        : CBufferPictureAllocator(withPlane), m_boxWidth(boxWidth), m_boxHeight(boxHeight),
          m_noEnlarge(noEnlarge)
    {
    }
    int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight) override;
    // PlaceReducedPicture of what was decoded.
    void Place(CImage* target, SIZE* pictureSize, double* scale, COLORREF background) const;

private:
    int m_boxWidth;
    int m_boxHeight;
    int m_noEnlarge;
};

// The same for a picture decoded into page buffers.
inline void PlaceScaledPicture(CImage* target, const CBufferPictureAllocator& buffers, int boxWidth,
                               int boxHeight, SIZE* pictureSize, double* scale, COLORREF background,
                               int noEnlarge)
{
    PlaceScaledPicture(target, buffers.pixels.get(), buffers.plane.get(), static_cast<int>(buffers.width),
                       static_cast<int>(buffers.height), boxWidth, boxHeight, pictureSize, scale, background,
                       noEnlarge);
}

// What a scaled reader needs before it opens its file; a failed check throws.
void CheckScaledRead(const CImage* target, const SIZE* pictureSize, const double* scale);

// Runs a scaled reader's decoding into `buffers`: a picture refused by the
// maximum before any pixels were made still reports a scale of 1.0.
template <class Decode>
void DecodeForScaling(Decode&& decode, const CBufferPictureAllocator& buffers, double* scale)
{
    try {
        decode();
    } catch (int code) {
        if (code == ImageFileCancelled && scale && !buffers.pixels)
            *scale = 1.0;
        throw;
    }
}

// Releases the target, when there is one.
void ReleasePicture(CImage* target);

// Runs a reader's body, which returns its result: a code it throws becomes the
// result through ReaderCode (anything else thrown ImageFileReadFailed), and
// then the target, when given, is released so that no half-read picture stays.
template <class Body> int GuardedRead(CImage* target, Body&& body)
{
    int result = ImageFileReadFailed;
    try {
        return body();
    } catch (int code) {
        result = ReaderCode(code);
    } catch (...) {
    }
    ReleasePicture(target);
    return result;
}

// A file reader's body, as GuardedRead runs it: `checks()` first, then
// `decode(stream)` on `path` opened for reading; a file that cannot be opened
// ends the read with the opening's code, the target left as it was.
template <class Checks, class Decode>
int GuardedFileRead(const std::string& path, CImage* target, Checks&& checks, Decode&& decode)
{
    return GuardedRead(target, [&]() -> int {
        checks();
        StreamPtr stream;
        if (const int opened = OpenForReading(path, stream); opened != ImageFileOk)
            return opened;
        decode(stream.get());
        return ImageFileOk;
    });
}

// The buffer readers of the JPEG and EFF files: opens `path` and has
// `decode(stream, buffers)` fill the buffers, which then go to the caller; the
// plane only when `plane` is given. A result code.
template <class Decode>
int ReadFileToBuffers(const std::string& path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                      Decode&& decode)
{
    if (pixels)
        *pixels = nullptr;
    if (plane)
        *plane = nullptr;
    return GuardedFileRead(
        path, nullptr,
        [&] {
            NullCheck(pixels, 0);
            NullCheck(size, 0);
        },
        [&](std::FILE* stream) {
            CBufferPictureAllocator buffers(plane != nullptr);
            decode(stream, buffers);
            buffers.HandOver(pixels, plane, size);
        });
}

// Decodes a stream held in memory through the own decoder into the target
// (with its mask when `withMask`), requiring `components` components: 1, or 0
// with the target released.
int DecodeMemoryInto(const std::uint8_t* data, int length, CImage* target, bool withMask,
                     std::uint32_t components);

// The maximum test of the readers: true when a maximum is given and the
// picture is wider or higher than a component of it that is 0 or more.
bool ExceedsMaximum(const SIZE* maximum, std::int64_t width, std::int64_t height);
