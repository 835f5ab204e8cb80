// Vertical writing, asked for by a face named with a leading "@". The line
// is laid out unturned from the face without the "@" and turned a quarter
// clockwise with the item, as any line is: so that CJK characters stand
// upright in the column, they lie turned back a quarter in the unturned line,
// and punctuation takes the font's vertical alternate or, where the font has
// none, the turn or the place vertical typesetting gives it.
#pragma once

#include "ImageProcessing/GdiTypes.h"
#include "ImageProcessing/ImageFont.h"

#include <QImage>
#include <string_view>

class CImage;

bool IsVerticalFace(const LOGFONT& font);
// The font with the face's "@" removed.
LOGFONT WithoutVerticalMark(const LOGFONT& font);

// How a character stands in a vertical column.
enum class VerticalForm {
    Across,  // lies along the column, turned with the line (Latin letters, digits)
    Upright, // stands upright (kanji, kana)
    Turned,  // upright, but turned a quarter clockwise when the font has no alternate (brackets, ー, 〜)
    Corner,  // upright, but moved to the opposite corner when the font has no alternate (、。)
};
VerticalForm VerticalFormOf(char32_t character);

// Whether the font's own vertical alternates (its 'vert' feature) are used;
// without them every character takes the form VerticalFormOf gives it.
enum class VerticalAlternates {
    FromFont,
    None,
};

// The unturned extent of the line: characters that stand upright advance by the cell height.
SIZE MeasureVerticalLine(const LOGFONT& font, std::string_view text);
// Draws the unturned line into the top-left of the image in the colour, on a transparent ground.
void DrawVerticalLine(CImage& image, const LOGFONT& font, std::string_view text, COLORREF color,
                      VerticalAlternates alternates = VerticalAlternates::FromFont);
// The unturned line's ink in the colour on a transparent ground, at the size
// MeasureVerticalLine gives (premultiplied ARGB, smoothed as the font asks;
// null when the line has no extent), for a caller that turns and merges it itself.
QImage PaintVerticalLine(const LOGFONT& font, std::string_view text, COLORREF color,
                         VerticalAlternates alternates = VerticalAlternates::FromFont);
