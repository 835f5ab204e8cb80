/*
 * Computes the page's turn height, moves draw-record rectangles between the portrait frame that
 * records use and the page's own frame, and checks or corrects them against the printable
 * rectangle. All arithmetic stays in 64-bit WideRect values. NarrowRect is meant as the last step,
 * after FitsPrintable or HoldInPrintable has kept the values in range.
 */
#include "App/DocumentBuildGeometry.h"

#include "Layout/LayoutManager.h"

#include <algorithm>

std::int64_t PageTurnHeight(const CLayoutManager& layout)
{
    const PageMargins margins = layout.GetMargins();
    // The paper height is widened before the margins come off, so large values cannot overflow;
    // for example, cy 2970 with margins 50 and 50 gives 2870.
    return std::int64_t{layout.GetPaperSize().cy} - margins.top - margins.bottom;
}

WideRect TurnRecordRect(const WideRect& rect, int orientation, std::int64_t turnHeight)
{
    if (orientation != 1)
        return rect;
    // Only orientation 1 turns. With H 1000, (100, 200, 300, 400) becomes (200, 700, 400, 900),
    // and UnturnRecordRect maps it back to (100, 200, 300, 400).
    return WideRect{rect.top, turnHeight - rect.right, rect.bottom, turnHeight - rect.left};
}

WideRect UnturnRecordRect(const WideRect& rect, int orientation, std::int64_t turnHeight)
{
    if (orientation != 1)
        return rect;
    return WideRect{turnHeight - rect.bottom, rect.left, turnHeight - rect.top, rect.right};
}

bool FitsPrintable(const CLayoutManager& layout, const WideRect& rect)
{
    return FitsPrintable(layout.GetPrintableRect(), rect);
}

namespace {

// One axis of HoldInPrintable; true when it changed.
bool HoldAxis(std::int64_t& low, std::int64_t& high, std::int64_t grow, std::int64_t lowLimit,
              std::int64_t highLimit)
{
    const std::int64_t far = high + grow;
    if (low >= lowLimit && far <= highLimit)
        return false;
    // The extent, grow included, is wider than the limits, so low is pinned and the far end is
    // kept inside. For example, limits 0..100 with low -10, high 200 and grow 5 give 0..95; max
    // keeps high from going below lowLimit.
    if (far - low > highLimit - lowLimit) {
        low = lowLimit;
        high = std::max(lowLimit, highLimit - grow);
        return true;
    }
    // Otherwise the span slides without resizing. For example, 90..120 in 0..100 gives far 120, so
    // the shift is -20 and the result is 70..100.
    const std::int64_t shift = far > highLimit ? highLimit - far : lowLimit - low;
    low += shift;
    high += shift;
    return true;
}

} // namespace

bool HoldInPrintable(const RECT& printable, WideRect& rect, std::int64_t growRight, std::int64_t growBottom)
{
    // Both axes are corrected before the results are combined, so a change on x cannot skip y.
    const bool x = HoldAxis(rect.left, rect.right, growRight, printable.left, printable.right);
    const bool y = HoldAxis(rect.top, rect.bottom, growBottom, printable.top, printable.bottom);
    return x || y;
}

bool FitsPrintable(const RECT& p, const WideRect& rect)
{
    const auto inside = [&](std::int64_t x, std::int64_t y) {
        // right + 1 is taken in 64 bits, so a corner lying on the right or bottom edge counts as
        // inside, even at INT_MAX.
        return x >= p.left && x < std::int64_t{p.right} + 1 && y >= p.top && y < std::int64_t{p.bottom} + 1;
    };
    return inside(rect.left, rect.top) && inside(rect.right, rect.bottom);
}

RECT NarrowRect(const WideRect& rect)
{
    return RECT{static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top),
                static_cast<std::int32_t>(rect.right), static_cast<std::int32_t>(rect.bottom)};
}
