// Page geometry shared by the builders that turn draw records into items:
// records hold the page laid portrait, and a file may hold any 32-bit value,
// so turns and sums are made in 64 bits and checked before they become a RECT.
#pragma once

#include "ImageProcessing/GdiTypes.h"

#include <cstdint>

class CLayoutManager;

struct WideRect
{
    std::int64_t left = 0;
    std::int64_t top = 0;
    std::int64_t right = 0;
    std::int64_t bottom = 0;
};

// H of the turn: the paper's second size less its top and bottom margins.
std::int64_t PageTurnHeight(const CLayoutManager& layout);
// (l, t, r, b) of the portrait page as the page of the orientation has it.
WideRect TurnRecordRect(const WideRect& rect, int orientation, std::int64_t turnHeight);
// (l, t, r, b) of the page of the orientation as the portrait page has it.
WideRect UnturnRecordRect(const WideRect& rect, int orientation, std::int64_t turnHeight);
// The rule every file kind holds an item's rectangle to, at the save and at
// the open: both corners inside the printable rectangle grown by one unit
// right and down.
bool FitsPrintable(const RECT& printable, const WideRect& rect);
bool FitsPrintable(const CLayoutManager& layout, const WideRect& rect);
// The correction of a rectangle that breaks the rule, the same at the save and
// at the open: moved inside, and cut to the printable rectangle where it is
// larger; `growRight` and `growBottom` are what a line's width adds to its
// extent. True when the rectangle changed.
bool HoldInPrintable(const RECT& printable, WideRect& rect, std::int64_t growRight = 0,
                     std::int64_t growBottom = 0);
// Only for a rectangle that fits the printable area.
RECT NarrowRect(const WideRect& rect);

// a * b / c rounded half away from zero in 64 bits, as the platform's MulDiv;
// -1 for a zero divisor or a result beyond 32 bits.
int MulDiv(int a, int b, int c);
