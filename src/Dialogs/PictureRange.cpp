/*
 * Holds the window-free rules of the picture-range editor. It maps ranges between the stored
 * picture and the picture as turned by its frame's quarter turns. It turns the pixel buffer
 * itself, turns a rubber band into a clamped range, and decides whether OK may write a range. It
 * also moves a window into the work area and works out how far a view must grow to show the whole
 * picture.
 */
#include "Dialogs/PictureRange.h"

#include "CUtilFilter/Rotate.h"
#include "Core/ErrorCheck.h"
#include "Core/Geometry.h"
#include "Core/PictureLimits.h"

#include <algorithm>
#include <cstdint>

namespace {

// One quarter turn into a new buffer; direction 1 clockwise, 0 counter-clockwise.
void TurnOnce(PageBuffer& pixels, SIZE& size, int direction)
{
    // Four bytes per pixel. The product is taken in 64 bits so that large sides do not overflow
    // int before the buffer is allocated.
    PageBuffer turned = AllocPageBuffer(std::uint64_t{4} * static_cast<std::uint64_t>(size.cx) *
                                        static_cast<std::uint64_t>(size.cy));
    // Both checks come before `pixels` and `size` are replaced, so a failure leaves the caller's
    // buffer and size matching each other.
    NullCheck(turned.get(), ErrorIdReported);
    CRotate rotate;
    BoolCheck(
        rotate.ExecuteOnBuffers(direction, pixels.get(), size.cx, size.cy, turned.get(), size.cy, size.cx),
        ErrorIdReported);
    pixels = std::move(turned);
    // A quarter turn swaps the sides: 100×50 becomes 50×100.
    size = SIZE{size.cy, size.cx};
}

// Picture coordinates of a client point, kept within the picture.
POINT PicturePointIn(const CPictureViewGeometry& geometry, POINT client)
{
    const POINT p = geometry.ClientToPicture(client);
    const SIZE size = geometry.GetPictureSize();
    // The clamp is to 0..size inclusive, so a band dragged past the picture ends exactly on its
    // right or bottom edge.
    return POINT{std::clamp(p.x, 0, size.cx), std::clamp(p.y, 0, size.cy)};
}

} // namespace

RECT StoredToTurnedRange(const RECT& r, int rotation, SIZE turned)
{
    const int W = turned.cx, H = turned.cy;
    switch (rotation) {
    // One clockwise turn sends the stored point (x, y) to (W − y, x). Example: a stored picture
    // 100×50 turns into W=50, H=100, and the range {10,5,30,20} becomes {30,10,45,30}.
    case 1:
        return RECT{W - r.bottom, r.left, W - r.top, r.right};
    case 2:
        return RECT{W - r.right, H - r.bottom, W - r.left, H - r.top};
    case 3:
        return RECT{r.top, H - r.right, r.bottom, H - r.left};
    default:
        return r;
    }
}

RECT TurnedToStoredRange(const RECT& r, int rotation, SIZE turned)
{
    const int W = turned.cx, H = turned.cy;
    switch (rotation) {
    // This reverses case 1: the turned point (x, y) comes from the stored point (y, W − x).
    // Example: {30,10,45,30} with W=50 gives back {10,5,30,20}.
    case 1:
        return RECT{r.top, W - r.right, r.bottom, W - r.left};
    case 2:
        return RECT{W - r.right, H - r.bottom, W - r.left, H - r.top};
    case 3:
        // One counter-clockwise turn, the inverse of case 3 above: the turned point (x, y) comes
        // from the stored point (H − y, x).
        return RECT{H - r.bottom, r.left, H - r.top, r.right};
    default:
        return r;
    }
}

void TurnPicture(PageBuffer& pixels, SIZE& size, int rotation)
{
    switch (rotation) {
    case 1:
        TurnOnce(pixels, size, 1);
        break;
    case 2:
        // Two clockwise quarter turns make the half turn. Each turn allocates its own buffer.
        TurnOnce(pixels, size, 1);
        TurnOnce(pixels, size, 1);
        break;
    case 3:
        TurnOnce(pixels, size, 0);
        break;
    default:
        break;
    }
}

RECT RangeFromBand(const CPictureViewGeometry& geometry, const RECT& band, bool square)
{
    const POINT anchor = PicturePointIn(geometry, POINT{band.left, band.top});
    const POINT moving = PicturePointIn(geometry, POINT{band.right, band.bottom});
    // Squaring keeps the anchor fixed. The result is normalised, so dragging up or left still
    // gives left ≤ right and top ≤ bottom.
    const RECT range = square ? SquareFromAnchor(anchor, moving)
                              : NormalizedRect(RECT{anchor.x, anchor.y, moving.x, moving.y});
    return range.IsEmpty() ? RECT{} : range;
}

RangeVerdict CheckPictureRange(const RECT& range)
{
    // An empty range would be scaled by its own zero sides; it stands for the whole picture.
    if (range.IsEmpty())
        return RangeVerdict::WriteEmpty;
    return FitsPictureLimits(range.Width(), range.Height()) ? RangeVerdict::Write : RangeVerdict::Refuse;
}

RECT PlaceInsideWorkArea(const RECT& window, const RECT& workArea)
{
    // The part past the far edge is moved back inside but never above the near edge. Example: left
    // 1800, right 2000 in an area of 0..1920 gives left 1720. A window larger than the area starts
    // at the area's near edge.
    const auto place = [](int low, int high, int areaLow, int areaHigh) {
        if (high > areaHigh)
            return std::max(low - (high - areaHigh), areaLow);
        if (low < areaLow)
            return std::min(areaLow, areaHigh);
        return low;
    };
    const int left = place(window.left, window.right, workArea.left, workArea.right);
    const int top = place(window.top, window.bottom, workArea.top, workArea.bottom);
    return RECT{left, top, left + window.Width(), top + window.Height()};
}

SIZE GrowthToShowPicture(SIZE picture, int zoom, SIZE view, SIZE room)
{
    const auto grow = [zoom](int side, int shown, int spare) {
        // Works out the picture side at `zoom` percent, rounded up, minus what the view already
        // shows. The result is clamped to 0..spare. Example: side 1000 at 25% is 250, shown 200
        // needs 50, and 30 spare gives 30.
        const std::int64_t needed = (std::int64_t{std::max(side, 0)} * zoom + 99) / 100 - shown;
        return static_cast<int>(std::clamp<std::int64_t>(needed, 0, std::max(spare, 0)));
    };
    return SIZE{grow(picture.cx, view.cx, room.cx), grow(picture.cy, view.cy, room.cy)};
}
