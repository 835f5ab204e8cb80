/*
 * Copies 4-byte pixels from a stored picture into its upright form by walking the stored bytes
 * with two signed steps, one per upright column and one per upright row. WalkFor turns an
 * orientation into a start offset and those steps, and OrientPixels follows them. BottomUpPixels
 * and OrientTopDownPixels describe the two stored layouts, and OrientImage replaces a CImage by
 * its upright copy.
 */
#include "ImageProcessing/PictureOrientation.h"

#include "ImageProcessing/Image.h"

#include <cstring>

namespace {

// Where the upright picture's top-left pixel lies in the stored one, and the
// steps (in bytes) that move one upright pixel right and one upright row down.
struct Walk
{
    std::ptrdiff_t origin;
    std::ptrdiff_t right;
    std::ptrdiff_t down;
};

// Transposing swaps which stored step serves upright x and which serves upright y; a flip starts
// at the far end and negates that step. Example: 4 x 3 top-down pixels (rowStep 16) with transpose
// and flipColumns give alongX 16, alongY 4, origin 2 * 16 = 32, right -16 and down 4, so upright
// row 0 starts on the last stored row and climbs.
Walk WalkFor(const StoredPixels& s, int orientation)
{
    const OrientationTurn turn = TurnOf(orientation);
    const std::ptrdiff_t px = 4;
    const std::ptrdiff_t row = s.rowStep;
    const std::ptrdiff_t lastX = static_cast<std::ptrdiff_t>(s.width) - 1;
    const std::ptrdiff_t lastY = static_cast<std::ptrdiff_t>(s.height) - 1;
    // The stored steps along which the upright x and y run, and the last
    // stored position along each, where a reversed one starts.
    const std::ptrdiff_t alongX = turn.transpose ? row : px, alongY = turn.transpose ? px : row;
    const std::ptrdiff_t lastAlongX = turn.transpose ? lastY : lastX,
                         lastAlongY = turn.transpose ? lastX : lastY;
    const std::ptrdiff_t origin =
        (turn.flipColumns ? lastAlongX * alongX : 0) + (turn.flipRows ? lastAlongY * alongY : 0);
    return {origin, turn.flipColumns ? -alongX : alongX, turn.flipRows ? -alongY : alongY};
}

} // namespace

StoredPixels BottomUpPixels(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                            std::size_t rowBytes)
{
    StoredPixels stored;
    stored.width = width;
    stored.height = height;
    // Example: height 3 and rowBytes 16 put top at pixels + 32 with rowStep -16, so stored rows
    // are read from the highest address down; a height of 0 leaves top at pixels.
    stored.rowStep = -static_cast<std::ptrdiff_t>(rowBytes);
    stored.top = height ? pixels + std::size_t{height - 1} * rowBytes : pixels;
    return stored;
}

void OrientPixels(const StoredPixels& stored, int orientation, const PictureView& upright)
{
    const Walk walk = WalkFor(stored, KnownOrientation(orientation));
    for (std::uint32_t y = 0; y < upright.height; ++y) {
        // Every read is relative to stored.top, so the same walk serves top-down and bottom-up
        // buffers.
        const std::uint8_t* in = stored.top + walk.origin + static_cast<std::ptrdiff_t>(y) * walk.down;
        std::uint8_t* out = upright.PixelRow(y);
        for (std::uint32_t x = 0; x < upright.width; ++x, in += walk.right)
            std::memcpy(out + std::size_t{x} * 4, in, 4);
    }
}

PageBuffer OrientTopDownPixels(const std::uint8_t* pixels, int orientation, std::uint32_t* width,
                               std::uint32_t* height)
{
    StoredPixels stored;
    stored.top = pixels;
    stored.rowStep = static_cast<std::ptrdiff_t>(*width) * 4;
    stored.width = *width;
    stored.height = *height;
    // Sized from the stored size, which has the same pixel count as the upright one.
    PageBuffer out = AllocPageBuffer(std::uint64_t{*width} * *height * 4);
    if (!out)
        return nullptr;
    PictureView view;
    view.pixels = out.get();
    UprightSize(orientation, *width, *height, &view.width, &view.height);
    OrientPixels(stored, orientation, view);
    *width = view.width;
    *height = view.height;
    return out;
}

void OrientImage(CImage* image, int orientation)
{
    orientation = KnownOrientation(orientation);
    if (orientation == kUprightOrientation || !image || !image->IsValid())
        return;
    const StoredPixels stored = BottomUpPixels(
        image->GetBits(), static_cast<std::uint32_t>(image->GetWidth()),
        static_cast<std::uint32_t>(image->GetHeight()), static_cast<std::size_t>(image->GetRowBytes()));
    CImage upright;
    CImagePictureAllocator allocator(&upright, false);
    std::uint32_t width = 0, height = 0;
    UprightSize(orientation, stored.width, stored.height, &width, &height);
    OrientPixels(stored, orientation, allocator.Allocate(width, height));
    *image = std::move(upright);
}
