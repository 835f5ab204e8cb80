// The resize rules of boxes: free, square, fixed-aspect backgrounds and frames with an aspect kind.
#include "Core/Geometry.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/DragGeometry.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"

#include <algorithm>
#include <cstdint>
#include <utility>

using namespace drag_geometry;

namespace {
// Handle kinds 4 to 11 sort by these tests as 4 top, 5 left, 6 bottom, 7 right, 8 top-left, 9
// bottom-right, 10 top-right, 11 bottom-left.
bool MovesTop(int kind)
{
    return kind == 4 || kind == 8 || kind == 10;
}
bool MovesLeft(int kind)
{
    return kind == 5 || kind == 8 || kind == 11;
}
bool MovesBottom(int kind)
{
    return kind == 6 || kind == 9 || kind == 11;
}
bool MovesRight(int kind)
{
    return kind == 7 || kind == 9 || kind == 10;
}

// How far [low, high] must move to lie within [lowLimit, highLimit], as far as it fits.
int ShiftInto(int low, int high, int lowLimit, int highLimit)
{
    // Example: [90, 110] within [0, 100] moves by -10; the high limit is tested first, so a range
    // too long for both ends flush with the high one.
    if (high > highLimit)
        return highLimit - high;
    if (low < lowLimit)
        return lowLimit - low;
    return 0;
}

int Scaled(int value, int from, int to)
{
    // value * to / from in double, truncated toward zero; 200 scaled from 400 to 300 is 150.
    return static_cast<int>(static_cast<double>(value) / from * to);
}

// The background's image size in page orientation; false when it has none.
bool ImageRatio(CBackgroundImageFrameItem& background, int* w0, int* h0)
{
    const CImage* image = background.GetImageBuffer1();
    if (!image || !image->IsValid() || image->GetWidth() < 1 || image->GetHeight() < 1)
        return false;
    *w0 = image->GetWidth();
    *h0 = image->GetHeight();
    // Rotations 1 and 3 swap width and height.
    if (background.GetImageRotation() == 1 || background.GetImageRotation() == 3)
        std::swap(*w0, *h0);
    return true;
}

// The largest box of the image's ratio, anchored as the handle demands.
RECT FitBackground(int kind, RECT r, const RECT& o, const RECT& p, bool xCrossed, bool yCrossed, int w0,
                   int h0)
{
    // Left and right handles: the height follows the width by the image ratio, capped at 2m, m
    // being the distance from the target's vertical centre to the nearer printable edge, so the
    // box centred there fits. Example: ratio 400x300 and width 200 give height 150; with m = 50 it
    // becomes 100 high and Scaled(100, 300, 400) = 133 wide.
    if (kind == 5 || kind == 7) {
        int height = Scaled(r.Width(), w0, h0);
        int width = r.Width();
        const int cy = (o.top + o.bottom) / 2;
        const int m = std::min(cy - p.top, p.bottom - cy);
        if (height > 2 * m) {
            height = 2 * m;
            width = Scaled(2 * m, h0, w0);
        }
        // Kind 5 keeps the target's right edge: the box grows left from it, or right from it once
        // the drag crossed it.
        if (kind == 5) {
            if (!xCrossed)
                r.left = o.right - width, r.right = o.right;
            else
                r.left = o.right, r.right = o.right + width;
        } else {
            if (!xCrossed)
                r.left = o.left, r.right = o.left + width;
            else
                r.right = o.left, r.left = o.left - width;
        }
        r.top = o.top + (o.Height() - height) / 2;
        r.bottom = r.top + height;
        // Centring an odd height truncates towards the centre: a box of 2m
        // could end one unit past the printable rect.
        const int dy = ShiftInto(r.top, r.bottom, p.top, p.bottom);
        r.top += dy;
        r.bottom += dy;
        return r;
    }
    // Top and bottom handles: the same with the axes swapped, centred on the target's horizontal
    // centre.
    if (kind == 4 || kind == 6) {
        int width = Scaled(r.Height(), h0, w0);
        int height = r.Height();
        const int cx = (o.left + o.right) / 2;
        const int m = std::min(cx - p.left, p.right - cx);
        if (width > 2 * m) {
            width = 2 * m;
            height = Scaled(2 * m, w0, h0);
        }
        if (kind == 4) {
            if (!yCrossed)
                r.top = o.bottom - height, r.bottom = o.bottom;
            else
                r.top = o.bottom, r.bottom = o.bottom + height;
        } else {
            if (!yCrossed)
                r.top = o.top, r.bottom = o.top + height;
            else
                r.bottom = o.top, r.top = o.top - height;
        }
        r.left = o.left + (o.Width() - width) / 2;
        r.right = r.left + width;
        const int dx = ShiftInto(r.left, r.right, p.left, p.right);
        r.left += dx;
        r.right += dx;
        return r;
    }
    // Corners: a drag wider than the image ratio has its width cut to match its height, else its
    // height cut to match its width, measured from the target's edge that stays; products are
    // taken in 64 bits.
    if (std::int64_t(r.Width()) * h0 > std::int64_t(r.Height()) * w0) {
        const int width = Scaled(r.Height(), h0, w0);
        if (MovesLeft(kind)) {
            if (!xCrossed)
                r.left = o.right - width;
            else
                r.right = o.right + width;
        } else {
            if (!xCrossed)
                r.right = o.left + width;
            else
                r.left = o.left - width;
        }
    } else {
        const int height = Scaled(r.Width(), w0, h0);
        if (MovesTop(kind)) {
            if (!yCrossed)
                r.top = o.bottom - height;
            else
                r.bottom = o.bottom + height;
        } else {
            if (!yCrossed)
                r.bottom = o.top + height;
            else
                r.top = o.top - height;
        }
    }
    return r;
}

// Shift's square, held at the edge or corner that does not move.
RECT Square(int kind, RECT r, const RECT& o, const RECT& p, bool xCrossed, bool yCrossed)
{
    // Keeps whichever edge of r lies on the target's fixed edge: r.right for a left handle not
    // crossed or a right handle crossed.
    auto placeX = [&](int extent) {
        if (MovesLeft(kind) != xCrossed)
            r.left = r.right - extent;
        else
            r.right = r.left + extent;
    };
    auto placeY = [&](int extent) {
        if (MovesTop(kind) != yCrossed)
            r.top = r.bottom - extent;
        else
            r.bottom = r.top + extent;
    };
    if (kind >= 8) {
        const int s = std::min(r.Width(), r.Height());
        placeX(s);
        placeY(s);
    } else if (kind == 5 || kind == 7) {
        const int cy = (o.top + o.bottom) / 2;
        const int s = std::min(r.Width(), 2 * std::min(cy - p.top, p.bottom - cy));
        placeX(s);
        r.top = cy - s / 2;
        r.bottom = r.top + s;
    } else {
        const int cx = (o.left + o.right) / 2;
        const int s = std::min(r.Height(), 2 * std::min(cx - p.left, p.right - cx));
        placeY(s);
        r.left = cx - s / 2;
        r.right = r.left + s;
    }
    return r;
}
} // namespace

RECT CLayoutManager::CalcResizeRect(const CEditItem* frame, POINT* point, bool* swapped) const
{
    // Line items get an empty rect; o is the target's current rect, r the edit frame's, and the
    // snapped point goes back to the caller.
    CLayoutItem* target = frame ? frame->GetTargetItem() : nullptr;
    if (!target || IsKindOf<CLineItem>(target))
        return RECT{};
    RECT o;
    target->GetRect(&o, false);
    RECT r;
    frame->GetRect(&r, false);
    const POINT p = SnapPoint(point ? *point : POINT{});
    if (point)
        *point = p;
    const RECT printable = GetPrintableRect();
    const int kind = frame->GetHandleKind();
    bool xCrossed = false;
    bool yCrossed = false;
    bool swap = false;
    // Each moving edge follows the point; past the target's opposite edge, that edge becomes the
    // kept one on the other side, so r stays ordered.
    if (kind >= 4 && kind <= 11) {
        if (MovesTop(kind)) {
            yCrossed = p.y > o.bottom;
            r.top = yCrossed ? o.bottom : p.y;
            r.bottom = yCrossed ? p.y : o.bottom;
        }
        if (MovesBottom(kind)) {
            yCrossed = p.y < o.top;
            r.top = yCrossed ? p.y : o.top;
            r.bottom = yCrossed ? o.top : p.y;
        }
        if (MovesLeft(kind)) {
            xCrossed = p.x > o.right;
            r.left = xCrossed ? o.right : p.x;
            r.right = xCrossed ? p.x : o.right;
        }
        if (MovesRight(kind)) {
            xCrossed = p.x < o.left;
            r.left = xCrossed ? p.x : o.left;
            r.right = xCrossed ? o.left : p.x;
        }
        // swapped reports a cross on exactly one axis; a side handle can only cross its own.
        swap = xCrossed != yCrossed;
    }
    if (swapped)
        *swapped = swap;
    if (kind < 4 || kind > 11)
        return r;

    // Order of rules: a fixed-aspect background fits its image ratio, or stays as dragged without
    // a usable image; insert frames with an aspect kind go to FitAndAlign; other items but macro
    // strings are squared while Shift is held.
    if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(target);
        background && background->IsAspectFixed()) {
        int w0 = 0;
        int h0 = 0;
        if (ImageRatio(*background, &w0, &h0))
            return FitBackground(kind, r, o, printable, xCrossed, yCrossed, w0, h0);
        return r;
    }
    if (const auto* insert = dynamic_cast<const CInsertImageFrameItem*>(target);
        insert && insert->GetAspectKind() != CInsertImageFrameItem::AspectFree)
        return FitAndAlign(kind, &xCrossed, &yCrossed, insert, r);
    if (!IsKindOf<CMacroStringItem>(target) && IsShiftHeld())
        return Square(kind, r, o, printable, xCrossed, yCrossed);
    return r;
}

namespace {
// Renames the handle as it lies after the crossing: a horizontal cross swaps 5 and 7, 8 and 10, 9
// and 11; a vertical one 4 and 6, 8 and 11, 9 and 10. Example: the left handle dragged past the
// right edge acts as the right handle.
int MirrorKind(int kind, bool xCrossed, bool yCrossed)
{
    if (xCrossed) {
        static const int x[12] = {0, 1, 2, 3, 4, 7, 6, 5, 10, 11, 8, 9};
        kind = x[kind];
    }
    if (yCrossed) {
        static const int y[12] = {0, 1, 2, 3, 6, 5, 4, 7, 11, 10, 9, 8};
        kind = y[kind];
    }
    return kind;
}

// The fitting of one rect: the kept side or corner, then a side kind centred on the dragged rect.
RECT Fit(int kind, RECT c, const RECT& dragged, int aw, int ah)
{
    // Sides pass mode 2 or 1 and corners mode 0 to AdjustRectToAspect; the corner anchors are
    // those KeptCorner gives.
    int mode = 0;
    int anchor = 0;
    switch (kind) {
    case 4:
        mode = 2, anchor = 2;
        break;
    case 5:
        mode = 1, anchor = 1;
        break;
    case 6:
        mode = 2, anchor = 0;
        break;
    case 7:
        mode = 1, anchor = 0;
        break;
    case 8:
        anchor = 3;
        break;
    case 9:
        anchor = 0;
        break;
    case 10:
        anchor = 2;
        break;
    case 11:
        anchor = 1;
        break;
    default:
        break;
    }
    AdjustRectToAspect(c, aw, ah, mode, anchor);
    // The adjusted extent is centred across the drag: dragged 10 to 50 with width 20 gives 20 to
    // 40.
    if (kind == 4 || kind == 6) {
        const int width = c.Width();
        c.left = (dragged.left + dragged.right) / 2 - width / 2;
        c.right = c.left + width;
    } else if (kind == 5 || kind == 7) {
        const int height = c.Height();
        c.top = (dragged.top + dragged.bottom) / 2 - height / 2;
        c.bottom = c.top + height;
    }
    return c;
}

bool Inside(const RECT& r, const RECT& p)
{
    return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
}

// The corner a corner handle keeps, as Fit keeps it.
int KeptCorner(int kind)
{
    switch (kind) {
    case 8:
        return 3;
    case 10:
        return 2;
    case 11:
        return 1;
    default:
        return 0;
    }
}

// [low, high) made `size` long, centred on the drag's [from, to) and then
// shifted inside [lowLimit, highLimit].
void CentreInside(int& low, int& high, int size, int from, int to, int lowLimit, int highLimit)
{
    low = (from + to) / 2 - size / 2;
    high = low + size;
    const int shift = ShiftInto(low, high, lowLimit, highLimit);
    low += shift;
    high += shift;
}

// A frame the page cannot hold could be neither saved nor opened again. A
// side kind keeps the dragged extent as far as the other side fits the
// printable rect, centred on the drag and then shifted inside; a corner kind
// takes the largest box of the ratio inside the clipped drag.
RECT HeldInside(int kind, RECT c, const RECT& dragged, const RECT& p, int aw, int ah)
{
    // along scales a side drag: the cross extent is extent * num / den, and past room it becomes
    // room with the extent following back, both at least 1. Example kind 4, 4:3, height 300 wants
    // width 400; printable width 320 gives 320 by 240.
    const auto along = [&](std::int64_t extent, std::int64_t room, int num, int den) {
        std::int64_t across = extent * num / den;
        if (across > room) {
            across = room;
            extent = room * den / num;
        }
        return std::pair<int, int>{static_cast<int>(std::max<std::int64_t>(extent, 1)),
                                   static_cast<int>(std::max<std::int64_t>(across, 1))};
    };
    if ((kind == 4 || kind == 6) && aw > 0 && ah > 0) {
        const auto [height, width] = along(c.Height(), p.Width(), aw, ah);
        // Kind 4 keeps the bottom, kind 6 the top.
        if (kind == 4)
            c.top = c.bottom - height;
        else
            c.bottom = c.top + height;
        CentreInside(c.left, c.right, width, dragged.left, dragged.right, p.left, p.right);
    } else if ((kind == 5 || kind == 7) && aw > 0 && ah > 0) {
        const auto [width, height] = along(c.Width(), p.Height(), ah, aw);
        if (kind == 5)
            c.left = c.right - width;
        else
            c.right = c.left + width;
        CentreInside(c.top, c.bottom, height, dragged.top, dragged.bottom, p.top, p.bottom);
    } else {
        // Corners, and sides with a ratio not above zero, keep the corner KeptCorner names, 0 for
        // sides.
        AdjustRectToAspect(c, aw, ah, 0, KeptCorner(kind));
    }
    return c;
}
} // namespace

RECT CLayoutManager::FitAndAlign(int kind, bool* xCrossed, bool* yCrossed, const CInsertImageFrameItem* frame,
                                 RECT rect) const
{
    const RECT printable = GetPrintableRect();
    // An empty side is made one unit long, growing left or up when it sits on the printable's
    // right or bottom edge, right or down otherwise.
    if (rect.Width() == 0) {
        if (rect.left == printable.right)
            rect.left = rect.right - 1;
        else
            rect.right = rect.left + 1;
    }
    if (rect.Height() == 0) {
        if (rect.top == printable.bottom)
            rect.top = rect.bottom - 1;
        else
            rect.bottom = rect.top + 1;
    }
    const RECT clipped = ClipRectToBounds(printable, rect);
    // Without a frame the ratio is 1:1.
    int aw = 1;
    int ah = 1;
    if (frame)
        frame->GetAspectRatio(&aw, &ah);
    // Only kinds the 12-entry tables cover are mirrored, and only on axes the caller reports
    // crossed.
    if (kind >= 0 && kind <= 11)
        kind = MirrorKind(kind, xCrossed && *xCrossed, yCrossed && *yCrossed);
    // Three tries: fit the drag clipped to the printable rect; if that is not inside, fit the
    // whole drag; if still not inside and the clip has area, HeldInside. Otherwise the last fit is
    // returned.
    RECT fitted = Fit(kind, clipped, rect, aw, ah);
    if (!Inside(fitted, printable))
        fitted = Fit(kind, rect, rect, aw, ah);
    if (!Inside(fitted, printable) && clipped.Width() > 0 && clipped.Height() > 0)
        fitted = HeldInside(kind, clipped, rect, printable, aw, ah);
    return fitted;
}
