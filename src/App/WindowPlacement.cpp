/*
 * Computes where the main window, the tool box and the mode bar go at start-up, from the stored
 * places, the current frames and the work area, with no window involved. FitAxis moves one axis
 * into its range and, when asked, cuts what still overhangs. FitRectToWorkArea applies it to both
 * axes with cutting, and a stored mode bar point uses it without cutting. Each Place function
 * takes its first-start branch when a stored coordinate equals NeverStored, and otherwise fits the
 * stored place. First-start places are built with Sized from a corner and the current frame's
 * size, then taken back into the area by PullBackInside.
 */
#include "App/WindowPlacement.h"

#include "App/AppSettings.h"

#include <algorithm>

namespace {

// One axis of the fit: [low, high) into [areaLow, areaHigh).
void FitAxis(int& low, int& high, int areaLow, int areaHigh, bool cut)
{
    // Only one end is handled per call. A rectangle overhanging the high end is shifted towards
    // low; otherwise one overhanging the low end is shifted towards high. For example, [-100,
    // 1500) into [0, 1200) is shifted by 300 to [-400, 1200), and with cut it becomes [0, 1200).
    if (high > areaHigh) {
        const int excess = high - areaHigh;
        low -= excess;
        high -= excess;
        if (cut && low < areaLow)
            low = areaLow;
    } else if (low < areaLow) {
        const int shortfall = areaLow - low;
        low += shortfall;
        high += shortfall;
        if (cut && high > areaHigh)
            high = areaHigh;
    }
}

Rect Sized(Point topLeft, const Rect& like)
{
    return Rect{topLeft.x, topLeft.y, topLeft.x + (like.right - like.left),
                topLeft.y + (like.bottom - like.top)};
}

// Moves left or up only, never right or down.
Rect PullBackInside(Rect rect, const Rect& workArea)
{
    if (rect.right > workArea.right) {
        const int excess = rect.right - workArea.right;
        rect.left -= excess;
        rect.right -= excess;
    }
    if (rect.bottom > workArea.bottom) {
        const int excess = rect.bottom - workArea.bottom;
        rect.top -= excess;
        rect.bottom -= excess;
    }
    return rect;
}

bool Overlaps(const Rect& a, const Rect& b)
{
    // Edges are half-open, so rectangles that only touch along an edge do not overlap.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

Rect FitRectToWorkArea(const Rect& stored, const Rect& workArea)
{
    Rect rect = stored;
    FitAxis(rect.left, rect.right, workArea.left, workArea.right, true);
    FitAxis(rect.top, rect.bottom, workArea.top, workArea.bottom, true);
    return rect;
}

Rect FirstStartMainWindow(const Rect& current, const Rect& workArea, const FirstStartRoom& room)
{
    Rect area = workArea;
    // The bars' room is taken off the right and bottom. The area keeps at least 1 pixel of width
    // and height even when the bars would take all of it.
    area.right = std::max(area.left + 1, area.right - room.besideWidth);
    area.bottom = std::max(area.top + 1, area.bottom - room.belowHeight);
    const int height = area.bottom - area.top;
    int width = room.menuBarWidth;
    if (room.paperWidth > 0 && room.paperHeight > 0) {
        // Worked example: height 1000, chrome 100 and margin 20 leave a page 860 high. Paper 210
        // by 297 gives 860 * 210 / 297 = 608 wide, so the window needs 608 + 40 + chromeWidth
        // unless the menu bar needs more. The product is taken in long long so that it cannot
        // overflow int.
        const long long pageHeight = std::max(0, height - room.chromeHeight - 2 * room.pageMargin);
        const long long pageWidth = pageHeight * room.paperWidth / room.paperHeight;
        width =
            static_cast<int>(std::max<long long>(width, pageWidth + 2 * room.pageMargin + room.chromeWidth));
    }
    // The width is cut to the reduced area. The final fit starts from the current corner, so the
    // window only moves as far as the reduced area demands.
    width = std::min(width, area.right - area.left);
    return FitRectToWorkArea(Rect{current.left, current.top, current.left + width, current.top + height},
                             area);
}

Rect PlaceMainWindow(const Rect& stored, const Rect& current, const Rect& workArea,
                     const FirstStartRoom& room)
{
    if (stored.left == NeverStored || stored.top == NeverStored)
        return FirstStartMainWindow(current, workArea, room);
    return FitRectToWorkArea(stored, workArea);
}

Rect PlaceToolBoxFrame(const Rect& stored, const Rect& currentFrame, const Rect& mainWindow, int clientTop,
                       const Rect& workArea)
{
    if (stored.left == NeverStored || stored.top == NeverStored)
        return PullBackInside(
            Sized(Point{mainWindow.right, std::max(mainWindow.top, clientTop)}, currentFrame), workArea);
    return FitRectToWorkArea(stored, workArea);
}

Rect PlaceChangeModeFrame(const Point& stored, const Rect& currentFrame, const Rect& mainWindow,
                          const Rect& workArea, const ModeBarNeighbours& neighbours)
{
    if (stored.x == NeverStored || stored.y == NeverStored) {
        const Rect below = Sized(Point{mainWindow.left, mainWindow.bottom}, currentFrame);
        // First choice: below the window, used whenever its bottom stays within the work area. It
        // may still be pulled left.
        if (below.bottom <= workArea.bottom)
            return PullBackInside(below, workArea);
        const int height = currentFrame.bottom - currentFrame.top;
        const Rect beside = Sized(Point{mainWindow.right, mainWindow.bottom - height}, currentFrame);
        // Second choice: beside the window. It is used exactly as computed, only when it fits at
        // the right and top and does not overlap the tool box frame.
        if (beside.right <= workArea.right && beside.top >= workArea.top &&
            !Overlaps(beside, neighbours.toolBox))
            return beside;
        // Last choice: the bar's bottom goes at the lower of the window bottom and the work-area
        // bottom, less the bottom strip, and the result is then pulled back inside.
        const int aboveStrip = std::min(mainWindow.bottom, workArea.bottom) - neighbours.mainBottomStrip;
        return PullBackInside(Sized(Point{mainWindow.left, aboveStrip - height}, currentFrame), workArea);
    }
    Rect rect = Sized(stored, currentFrame);
    FitAxis(rect.left, rect.right, workArea.left, workArea.right, false);
    FitAxis(rect.top, rect.bottom, workArea.top, workArea.bottom, false);
    return rect;
}
