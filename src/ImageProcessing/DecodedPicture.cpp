/*
 * Supplies pixel storage to the chunked decoder and places decoded pictures into a CImage.
 * DecodeInChunks reports the picture's size to a CPictureRowSink, which asks an allocator for a
 * PictureView and then writes each batch of decoded rows as 4-byte pixels, swapping the first and
 * third bytes and copying alpha into a mask when there is one. The allocators differ in where rows
 * land: straight in a CImage, in page buffers handed over later, or in a fixed batch streamed to a
 * user, while CMaximumAllocator wraps another and refuses pictures over a size limit.
 * PlaceReducedPicture then fits a picture, possibly decoded at a reduced size, into a box, polling
 * for cancellation between its steps. Failures in this file are thrown as int error codes through
 * Fail.
 */
#include "ImageProcessing/DecodedPicture.h"

#include "Core/ErrorCheck.h"
#include "Core/Geometry.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/StretchEngine.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Throws the bare int code; DecodeMemoryInto's catch-all turns any of them into a 0 result.
[[noreturn]] void Fail(int code)
{
    throw code;
}

} // namespace

PictureView CImagePictureAllocator::Allocate(const DecodedSize& size)
{
    const std::uint32_t width = size.width, height = size.height;
    if (!m_target || !m_target->Create(static_cast<int>(width), static_cast<int>(height)))
        Fail(ImageFileDrawFailed);
    PictureView view;
    view.pixels = m_target->GetBits();
    view.width = width;
    view.height = height;
    // Rows must be packed at exactly 4 bytes per pixel; a target whose rows are padded is refused
    // rather than written into.
    if (!view.pixels || m_target->GetRowBytes() != static_cast<int>(width * 4))
        Fail(ImageFileDrawFailed);
    if (m_withMask) {
        if (!m_target->CreateMask() || !m_target->GetMask()->GetBits())
            Fail(ImageFileDrawFailed);
        // The mask has 4 bytes per pixel like the picture, so a step of 4 from this offset visits
        // one byte of each mask pixel.
        view.mask = m_target->GetMask()->GetBits() + 2; // the mask value is the red byte
        view.maskStep = 4;
    }
    return view;
}

PictureView CBufferPictureAllocator::Allocate(const DecodedSize& size)
{
    const std::uint32_t w = size.width, h = size.height;
    // The pixel count is taken in 64 bits so a large width times height does not wrap; e.g. 100 x
    // 50 gives 20000 pixel bytes and a 5000-byte plane.
    const std::uint64_t count = std::uint64_t(w) * h;
    pixels = AllocPageBuffer(count * 4);
    if (!pixels)
        Fail(ImageFileNoMemory);
    if (m_withPlane) {
        plane = AllocPageBuffer(count);
        if (!plane)
            Fail(ImageFileNoMemory);
    }
    // The decoded size and the full size are kept for HandOver and for
    // CBoxedPictureBuffers::Place, which need both when the picture was decoded reduced.
    width = w;
    height = h;
    fullWidth = size.fullWidth;
    fullHeight = size.fullHeight;
    PictureView view;
    view.pixels = pixels.get();
    view.mask = plane.get();
    view.width = w;
    view.height = h;
    return view;
}

// Gives up ownership of the pixel buffer, and of the plane only when planeOut is given; otherwise
// the plane stays with the allocator and dies with it. The size reported is the decoded size, not
// the full one.
void CBufferPictureAllocator::HandOver(std::uint8_t** pixelsOut, std::uint8_t** planeOut, SIZE* size)
{
    *size = SIZE{static_cast<int>(width), static_cast<int>(height)};
    *pixelsOut = pixels.release();
    if (planeOut)
        *planeOut = plane.release();
}

void CPictureRowSink::OnSize(const DecodedSize& size, std::uint32_t components)
{
    // The sink is built for one component count, so a picture decoded with another is refused
    // before anything is allocated.
    if (components != m_components)
        Fail(ImageFileUnsupported);
    m_view = m_allocator.Allocate(size);
}

// Input rows are packed at `components` bytes per pixel and written with their first and third
// bytes swapped: an input pixel (10, 20, 30) becomes (30, 20, 10, 0). Three-component rows get a
// zero fourth byte and never touch the mask; four-component rows keep their fourth byte and also
// copy it into the mask when the view has one.
void CPictureRowSink::OnRows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count)
{
    const std::uint32_t width = m_view.width;
    for (std::uint32_t y = 0; y < count; ++y) {
        std::uint8_t* out = m_view.PixelRow(firstRow + y);
        if (m_components == 3) {
            const std::uint8_t* in = rows + std::size_t(y) * width * 3;
            for (std::uint32_t x = 0; x < width; ++x) {
                out[4 * x] = in[3 * x + 2];
                out[4 * x + 1] = in[3 * x + 1];
                out[4 * x + 2] = in[3 * x];
                out[4 * x + 3] = 0;
            }
            continue;
        }
        const std::uint8_t* in = rows + std::size_t(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x) {
            out[4 * x] = in[4 * x + 2];
            out[4 * x + 1] = in[4 * x + 1];
            out[4 * x + 2] = in[4 * x];
            out[4 * x + 3] = in[4 * x + 3];
        }
        if (m_view.mask) {
            std::uint8_t* mask = m_view.MaskRow(firstRow + y);
            const std::uint32_t step = m_view.maskStep;
            for (std::uint32_t x = 0; x < width; ++x)
                mask[std::size_t(x) * step] = in[4 * x + 3];
        }
    }
}

// Forwards to the user, who decides the reduction for the full size.
int CStreamingPictureAllocator::Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight)
{
    return m_user.Reduction(fullWidth, fullHeight);
}

SIZE CStreamingPictureAllocator::PictureSize() const
{
    // Reports the full size recorded by Allocate, so it means something only after Allocate has
    // run.
    return SIZE{static_cast<int>(m_size.fullWidth), static_cast<int>(m_size.fullHeight)};
}

int CBoxedPictureBuffers::Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight)
{
    return ReductionForBox(fullWidth, fullHeight, m_boxWidth, m_boxHeight, m_noEnlarge);
}

void CBoxedPictureBuffers::Place(CImage* target, SIZE* pictureSize, double* scale, COLORREF background) const
{
    PlaceReducedPicture(target, pixels.get(), plane.get(), static_cast<int>(width), static_cast<int>(height),
                        static_cast<int>(fullWidth), static_cast<int>(fullHeight), m_boxWidth, m_boxHeight,
                        pictureSize, scale, background, m_noEnlarge);
}

// An allocator streams one picture only: a second Allocate finds the batch already made and fails.
// The view has no pixel pointer; its window points back here, so rows are fetched through Row.
PictureView CStreamingPictureAllocator::Allocate(const DecodedSize& size)
{
    if (m_batch)
        Fail(ImageFileCheckFailed);
    m_batch = AllocPageBuffer(std::uint64_t(size.width) * 4 * kBatchRows);
    if (!m_batch)
        Fail(ImageFileNoMemory);
    m_size = size;
    // The user hears of the picture only once the batch buffer exists.
    m_user.Begin(size);
    PictureView view;
    view.width = size.width;
    view.height = size.height;
    view.window = this;
    return view;
}

// Rows must be asked for one after another from the first: topRow has to equal the next unfilled
// row. A full batch is flushed before its first slot is reused, so after rows 0..N-1 fill it, row
// N lands in slot 0 with m_first at N.
std::uint8_t* CStreamingPictureAllocator::Row(std::uint32_t topRow)
{
    if (topRow != m_first + m_count || topRow >= m_size.height)
        Fail(ImageFileCheckFailed);
    if (m_count == kBatchRows)
        Flush();
    return m_batch.get() + std::size_t(m_count++) * m_size.width * 4;
}

// A partly filled last batch is delivered only by an explicit call here, since Row flushes only a
// full batch.
void CStreamingPictureAllocator::Flush()
{
    if (m_count == 0)
        return;
    m_user.Rows(m_batch.get(), m_first, m_count);
    m_first += m_count;
    m_count = 0;
}

// An oversized picture is reported as a cancellation, with its size stored first so the caller can
// tell why.
void CMaximumAllocator::Judge(std::uint32_t width, std::uint32_t height) const
{
    if (ExceedsMaximum(m_maximum, width, height)) {
        if (m_size)
            *m_size = SIZE{static_cast<int>(width), static_cast<int>(height)};
        Fail(ImageFileCancelled);
    }
}

int CMaximumAllocator::Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight)
{
    // The limit is checked on the full size before the wrapped allocator chooses a reduction, and
    // again in Allocate against the full, not the reduced, size.
    Judge(fullWidth, fullHeight);
    return m_inner.Reduction(fullWidth, fullHeight);
}

PictureView CMaximumAllocator::Allocate(const DecodedSize& size)
{
    Judge(size.fullWidth, size.fullHeight);
    return m_inner.Allocate(size);
}

void CheckScaledRead(const CImage* target, const SIZE* pictureSize, const double* scale)
{
    NullCheck(target, 0);
    NullCheck(pictureSize, 0);
    NullCheck(scale, 0);
}

// A null maximum means no limit, and a negative cx or cy leaves that axis open. With maximum {800,
// -1}, an 801 x 5000 picture exceeds it while 800 x 99999 does not; the 64-bit parameters let
// unsigned widths compare without wrapping.
bool ExceedsMaximum(const SIZE* maximum, std::int64_t width, std::int64_t height)
{
    return maximum &&
           ((maximum->cx >= 0 && width > maximum->cx) || (maximum->cy >= 0 && height > maximum->cy));
}

int ReductionForBox(std::uint32_t width, std::uint32_t height, int boxWidth, int boxHeight, int noEnlarge)
{
    // A picture that already fits the box is never reduced when enlarging is off; otherwise the
    // reduction is whatever LargestReductionKeeping allows for the aspect-fitted size, and 1 when
    // that fit is empty.
    if (noEnlarge && std::int64_t{width} <= boxWidth && std::int64_t{height} <= boxHeight)
        return 1;
    const Rect fit =
        CalcAspectFitRect(static_cast<int>(width), static_cast<int>(height), boxWidth, boxHeight, true);
    if (fit.IsEmpty())
        return 1;
    return LargestReductionKeeping(width, height, std::uint32_t(fit.Width()), std::uint32_t(fit.Height()));
}

void PlaceScaledPicture(CImage* target, const std::uint8_t* pixels, const std::uint8_t* plane, int width,
                        int height, int boxWidth, int boxHeight, SIZE* pictureSize, double* scale,
                        COLORREF background, int noEnlarge)
{
    // The decoded picture is taken as the full one, so nothing is treated as reduced.
    PlaceReducedPicture(target, pixels, plane, width, height, width, height, boxWidth, boxHeight, pictureSize,
                        scale, background, noEnlarge);
}

namespace {

// The samples of a stretch's map that must cover `count` destination
// coordinates from `first` on.
const std::vector<int>& Covering(const StretchAxis& map, int first, int count)
{
    // The map must start at `first`, hold exactly `count` samples and name no negative source;
    // anything else is a draw failure.
    if (map.first != first || map.source.size() != std::size_t(count) ||
        std::any_of(map.source.begin(), map.source.end(), [](int s) { return s < 0; }))
        Fail(ImageFileDrawFailed);
    return map.source;
}

// The pixels (and plane) the stretch of the full picture into `into` of a
// target `targetWidth` x `targetHeight` samples, taken from the reduced
// picture at the pixel each full pixel was decoded into: the picture fitted,
// bottom row first, so that a one to one stretch places it.
struct ReducedSamples
{
    // One 32-bit pixel per fitted sample, fitWidth by fitHeight, bottom row first.
    std::vector<std::uint32_t> pixels;
    std::vector<std::uint8_t> plane; // rows padded to 4 bytes
    std::size_t planeStride = 0;
};

ReducedSamples SampleReduced(const std::uint8_t* pixels, const std::uint8_t* plane, int width, int height,
                             int fullWidth, int fullHeight, int reduction, const Rect& into, int targetWidth,
                             int targetHeight)
{
    const int fitWidth = into.Width();
    const int fitHeight = into.Height();
    // Covering returns a reference into the temporary map; the copy into cols is made before that
    // temporary dies at the end of the statement.
    const std::vector<int> cols = Covering(
        TiledColumnMap(into.left, fitWidth, 0, fullWidth, fullWidth, targetWidth), into.left, fitWidth);
    const std::vector<int> rows =
        Covering(TiledRowMap(into.top, fitHeight, 0, fullHeight, targetHeight), into.top, fitHeight);
    std::vector<int> reducedCols(cols.size());
    for (std::size_t i = 0; i < cols.size(); ++i)
        reducedCols[i] = cols[i] / reduction;
    ReducedSamples out;
    out.pixels.resize(std::size_t(fitWidth) * fitHeight);
    // Plane rows are rounded up to a multiple of 4 bytes: a fitted width of 5 gives a stride of 8.
    out.planeStride = (std::size_t(fitWidth) + 3) / 4 * 4;
    if (plane)
        out.plane.resize(out.planeStride * fitHeight);
    for (int j = 0; j < fitHeight; ++j) {
        // Rows count from the top here; the maps and buffers from the bottom.
        const int fullTop = fullHeight - 1 - rows[std::size_t(j)];
        // With fullHeight 100, reduction 4 and height 25, map row 0 gives fullTop 99, 99 / 4 = 24,
        // so stored row 0; map row 99 gives fullTop 0 and stored row 24.
        const std::size_t stored = std::size_t(height - 1 - fullTop / reduction);
        const std::size_t to = std::size_t(fitHeight - 1 - j);
        const std::uint8_t* from = pixels + stored * std::size_t(width) * 4;
        std::uint32_t* row = out.pixels.data() + to * fitWidth;
        for (int i = 0; i < fitWidth; ++i)
            std::memcpy(&row[i], from + std::size_t(reducedCols[std::size_t(i)]) * 4, 4);
        if (!plane)
            continue;
        const std::uint8_t* fromPlane = plane + stored * std::size_t(width);
        std::uint8_t* planeRow = out.plane.data() + to * out.planeStride;
        for (int i = 0; i < fitWidth; ++i)
            planeRow[i] = fromPlane[reducedCols[std::size_t(i)]];
    }
    return out;
}

} // namespace

void PlaceReducedPicture(CImage* target, const std::uint8_t* pixels, const std::uint8_t* plane, int width,
                         int height, int fullWidth, int fullHeight, int boxWidth, int boxHeight,
                         SIZE* pictureSize, double* scale, COLORREF background, int noEnlarge)
{
    // The full size and a scale of 1.0 are reported up front; CalcAspectFitRect may replace the
    // scale when the picture is stretched.
    if (pictureSize)
        *pictureSize = SIZE{fullWidth, fullHeight};
    if (scale)
        *scale = 1.0;
    const bool reduced = width != fullWidth || height != fullHeight;
    const int reduction = ReductionBetween(std::uint32_t(width), std::uint32_t(height),
                                           std::uint32_t(fullWidth), std::uint32_t(fullHeight));
    // A reduction of 0 means the decoded size is no reduction of the full size, so the picture
    // cannot be placed.
    if (reduction == 0 || width < 1 || height < 1)
        Fail(ImageFileDrawFailed);
    Rect maskRect{0, 0, width, height};
    ReducedSamples samples;
    CanContinueOrThrow();
    // The picture is stretched unless enlarging is off and it already fits the box. With enlarging
    // allowed, the target is the whole box filled with the background and the picture goes where
    // the fit places it; otherwise the target is just the fitted size, drawn from its origin.
    if (!noEnlarge || fullWidth > boxWidth || fullHeight > boxHeight) {
        const Rect fit = CalcAspectFitRect(fullWidth, fullHeight, boxWidth, boxHeight, true, scale);
        if (fit.IsEmpty())
            Fail(ImageFileDrawFailed);
        Rect into{0, 0, fit.Width(), fit.Height()};
        if (!noEnlarge) {
            if (!target->Create(boxWidth, boxHeight, background))
                Fail(ImageFileDrawFailed);
            into = fit;
        } else if (!target->Create(fit.Width(), fit.Height())) {
            Fail(ImageFileDrawFailed);
        }
        CanContinueOrThrow();
        // The mask later covers the same rectangle as the pixels.
        maskRect = into;
        if (reduced) {
            // Stretching the reduced picture whole would stretch its padded
            // last pixels too: it is sampled where the full one would be.
            samples = SampleReduced(pixels, plane, width, height, fullWidth, fullHeight, reduction, into,
                                    target->GetWidth(), target->GetHeight());
            CanContinueOrThrow();
            // The samples already have the fitted size, so this stretch is one to one.
            if (target->StretchDIBitsFrom(into.left, into.top, into.Width(), into.Height(), 0, 0,
                                          into.Width(), into.Height(), 32, into.Width(), into.Height(),
                                          samples.pixels.data(), SRCCOPY) < 1)
                Fail(ImageFileDrawFailed);
        } else if (target->StretchDIBitsFrom(into.left, into.top, into.Width(), into.Height(), 0, 0, width,
                                             height, 32, width, height, pixels, SRCCOPY) < 1) {
            Fail(ImageFileDrawFailed);
        }
    } else {
        // A picture kept at its size is never decoded reduced.
        if (reduced)
            Fail(ImageFileDrawFailed);
        if (!target->Create(width, height) || !target->GetBits())
            Fail(ImageFileDrawFailed);
        // The kept-size picture is copied byte for byte, with no resampling.
        std::memcpy(target->GetBits(), pixels, std::size_t(width) * height * 4);
    }
    // Without a plane no mask is made.
    if (!plane)
        return;
    CanContinueOrThrow();
    if (reduced) {
        if (!target->CreateMask())
            Fail(ImageFileDrawFailed);
        // The sampled plane is already fitted and padded, so the mask is drawn one to one into
        // maskRect.
        if (target->GetMask()->StretchGrayFrom(
                maskRect.left, maskRect.top, maskRect.Width(), maskRect.Height(), 0, 0, maskRect.Width(),
                maskRect.Height(), maskRect.Width(), maskRect.Height(), samples.plane.data(), SRCCOPY) < 1)
            Fail(ImageFileDrawFailed);
        return;
    }
    // Decoded plane rows have no padding; they are copied into rows rounded up to 4 bytes, the
    // same layout SampleReduced gives, before the gray stretch reads them. A width of 5 puts row y
    // at byte 8 * y.
    const std::size_t stride = (std::size_t(width) + 3) / 4 * 4;
    PageBuffer padded = AllocPageBuffer(std::uint64_t(stride) * height);
    if (!padded)
        Fail(ImageFileNoMemory);
    for (int y = 0; y < height; ++y)
        std::memcpy(padded.get() + y * stride, plane + std::size_t(y) * width, width);
    CanContinueOrThrow();
    if (!target->CreateMask())
        Fail(ImageFileDrawFailed);
    CanContinueOrThrow();
    if (target->GetMask()->StretchGrayFrom(maskRect.left, maskRect.top, maskRect.Width(), maskRect.Height(),
                                           0, 0, width, height, width, height, padded.get(), SRCCOPY) < 1)
        Fail(ImageFileDrawFailed);
}

// Returns 1 once the decoder has delivered every row into target and 0 on any exception, including
// the codes Fail throws and a cancellation; on failure the target is released so no half-made
// picture is left.
int DecodeMemoryInto(const std::uint8_t* data, int length, CImage* target, bool withMask,
                     std::uint32_t components)
{
    try {
        NullCheck(data, 0);
        NullCheck(target, 0);
        BoolCheck(length > 0, 0);
        CMemoryChunkSource source(std::span<const std::uint8_t>(data, static_cast<std::size_t>(length)));
        CImagePictureAllocator allocator(target, withMask);
        CPictureRowSink sink(allocator, components);
        DecodeInChunks(source, sink);
        return 1;
    } catch (...) {
        if (target)
            target->Release();
        return 0;
    }
}

// Accepts null and then does nothing.
void ReleasePicture(CImage* target)
{
    if (target)
        target->Release();
}
