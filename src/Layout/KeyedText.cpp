/*
 * Measures and draws one line of text through a colour key. RenderTurnedCell draws the line into a
 * scratch image at its turned size. Ordinary faces are drawn with a turned escapement. Vertical
 * faces are drawn upright by DrawVerticalLine and then turned pixel by pixel by TurnQuarters.
 * DrawKeyedTextLine clips the box to the clip rect and the canvas, then renders the cell. When the
 * box is smaller, it averages the text's cover onto the box; otherwise it stretches the scratch
 * and keys out the key colour. Either way it composites through the box image's mask.
 * CTextMeasurer keeps a 1×1 scratch with the unturned font selected, so many measurements reuse
 * one font; MeasureTextLine builds one for a single text.
 */
#include "Layout/KeyedText.h"

#include "CUtilFilter/Resize.h"
#include "Core/ErrorCheck.h"
#include "ImageProcessing/BitmapInfo.h"
#include "ImageProcessing/Image.h"
#include "Layout/VerticalText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Escapement is in tenths of a degree, counter-clockwise positive, so a clockwise quarter turn
// (direction 1) is -900; any value outside 1..3 gives 0, unturned.
int EscapementOfDirection(int direction)
{
    switch (direction) {
    case 1:
        return -900;
    case 2:
        return 1800;
    case 3:
        return 900;
    default:
        return 0;
    }
}

namespace {

// The pixels of source turned `direction` quarter turns clockwise into dest, created at the turned size.
bool TurnQuarters(const CImage& source, CImage& dest, int direction)
{
    const int w = source.GetWidth();
    const int h = source.GetHeight();
    // Directions 1 and 3 swap width and height, so a 4×2 source makes a 2×4 destination.
    const bool across = direction == 1 || direction == 3;
    if (!dest.Create(across ? h : w, across ? w : h))
        return false;
    const int stride = source.GetRowBytes();
    const int destStride = dest.GetRowBytes();
    const std::uint8_t* from = source.GetBits();
    std::uint8_t* to = dest.GetBits();
    const int dh = dest.GetHeight();
    for (int y = 0; y < h; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(from + static_cast<std::ptrdiff_t>(h - 1 - y) * stride);
        for (int x = 0; x < w; ++x) {
            int tx = x, ty = y;
            // Direction 1 with w=4, h=2: the source's top-right pixel (3,0) goes to (1,3), the
            // bottom-right of the 2×4 result, as a clockwise turn needs.
            if (direction == 1) {
                tx = h - 1 - y;
                ty = x;
            } else if (direction == 2) {
                tx = w - 1 - x;
                ty = h - 1 - y;
            } else if (direction == 3) {
                tx = y;
                ty = w - 1 - x;
            }
            reinterpret_cast<std::uint32_t*>(to + static_cast<std::ptrdiff_t>(dh - 1 - ty) * destStride)[tx] =
                row[x];
        }
    }
    return true;
}

} // namespace

SIZE MeasureTextLine(const LOGFONT& font, std::string_view text)
{
    return CTextMeasurer(font).Measure(text);
}

// Vertical faces are measured by MeasureVerticalLine and never use the scratch; if its creation
// fails the scratch stays invalid and Measure returns an empty size.
CTextMeasurer::CTextMeasurer(const LOGFONT& font) : m_font(font), m_scratch(std::make_unique<CImage>())
{
    if (IsVerticalFace(font) || !m_scratch->Create(1, 1))
        return;
    // Escapement and orientation are cleared so the extent is the unturned width and cell height,
    // whatever direction the caller's font carries.
    LOGFONT unturned = font;
    unturned.lfEscapement = 0;
    unturned.lfOrientation = 0;
    m_scratch->SelectObject(CImageFont(unturned));
}

CTextMeasurer::~CTextMeasurer() = default;

SIZE CTextMeasurer::Measure(std::string_view text) const
{
    if (IsVerticalFace(m_font))
        return MeasureVerticalLine(m_font, text);
    return m_scratch->IsValid() ? m_scratch->GetTextExtent(text) : SIZE{};
}

bool RenderTurnedCell(CImage& scratch, std::string_view text, const LOGFONT& font, SIZE cell, int direction,
                      COLORREF color, COLORREF key)
{
    // An empty cell would make an empty scratch, so it is refused before anything is created.
    if (cell.cx < 1 || cell.cy < 1)
        return false;
    const bool across = direction == 1 || direction == 3;
    const int scratchWidth = across ? cell.cy : cell.cx;
    const int scratchHeight = across ? cell.cx : cell.cy;
    // The vertical face is drawn upright on a key-coloured cell and then turned, because
    // DrawVerticalLine draws without escapement.
    if (IsVerticalFace(font)) {
        CImage cellImage;
        if (!cellImage.Create(cell.cx, cell.cy, key))
            return false;
        DrawVerticalLine(cellImage, font, text, color);
        if (!TurnQuarters(cellImage, scratch, direction))
            return false;
    } else {
        // The scratch is filled with the key colour so DrawKeyedTextLine can key out everything
        // the text does not touch.
        if (!scratch.Create(scratchWidth, scratchHeight, key))
            return false;
        LOGFONT turned = font;
        turned.lfEscapement = EscapementOfDirection(direction);
        turned.lfOrientation = turned.lfEscapement;
        CImageDC* dc = scratch.GetDC();
        dc->SelectObject(CImageFont(turned));
        dc->SetBkMode(TRANSPARENT);
        dc->SetTextColor(color);
        // The reference point is the top-left of the unturned cell; these put the turned cell on the scratch
        // image.
        POINT reference{0, 0};
        // With a cell of 100×20 and direction 1, the scratch is 20×100 and the reference (20,0) is
        // where the unturned cell's top-left lands after a clockwise turn.
        if (direction == 1)
            reference = POINT{cell.cy, 0};
        else if (direction == 2)
            reference = POINT{cell.cx, cell.cy};
        else if (direction == 3)
            reference = POINT{0, cell.cx};
        dc->TextOut(reference.x, reference.y, text);
    }

    return true;
}

namespace {

// The text of `scratch` (every pixel not the key) shrunk onto `boxImage`
// (made here with its mask): each box pixel's cover is the share of the text
// in the scratch pixels it stands for (an area average), so that a stroke
// thinner than a box pixel stays as a fainter line instead of falling between
// two samples. False when it cannot be made.
bool ShrinkTextCover(const CImage& scratch, COLORREF color, COLORREF key, CImage& boxImage, int boxWidth,
                     int boxHeight)
{
    const int scratchWidth = scratch.GetWidth();
    const int scratchHeight = scratch.GetHeight();
    // A COLORREF keeps red in its low byte, while the pixel words hold it in bits 16..23, so red
    // and blue are swapped before comparing.
    const std::uint32_t keyPixel = ((key & 0xFFu) << 16) | (key & 0xFF00u) | ((key >> 16) & 0xFFu);
    // One sample a pixel: the cover is grey, and a text cell is large.
    std::vector<std::uint8_t> cover(std::size_t(scratchWidth) * scratchHeight);
    std::vector<std::uint8_t> shrunk(std::size_t(boxWidth) * boxHeight);
    for (int row = 0; row < scratchHeight; ++row) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(scratch.GetBits() +
                                                                  std::size_t(row) * scratch.GetRowBytes());
        std::uint8_t* to = cover.data() + std::size_t(row) * scratchWidth;
        // Each scratch pixel is all-or-nothing: exactly the key is 0 cover and anything else is
        // full cover, so the averaging alone makes the grey edges.
        for (int x = 0; x < scratchWidth; ++x)
            to[x] = (from[x] & 0xFFFFFFu) == keyPixel ? 0 : 0xFF;
    }
    try {
        constexpr int kAreaAverage = 2;
        constexpr int kGrey = 1;
        if (!CResize().ExecuteOnFormattedBuffers(kAreaAverage, cover.data(), scratchWidth, scratchHeight,
                                                 kGrey, shrunk.data(), boxWidth, boxHeight, kGrey))
            return false;
    } catch (enumErrorID) {
        return false;
    }
    // The mask keeps the background where the text does not cover it.
    const std::size_t planeStride = std::size_t(AlignRowBytes(boxWidth));
    std::vector<std::uint8_t> plane(planeStride * boxHeight);
    for (int row = 0; row < boxHeight; ++row)
        for (int x = 0; x < boxWidth; ++x)
            plane[std::size_t(row) * planeStride + x] =
                static_cast<std::uint8_t>(255 - shrunk[std::size_t(row) * boxWidth + x]);
    // The box image is filled entirely with the text colour; only the mask carries the letters'
    // shape.
    if (!boxImage.Create(boxWidth, boxHeight, color) || !boxImage.CreateMask())
        return false;
    return boxImage.GetMask()->StretchGrayFrom(0, 0, boxWidth, boxHeight, 0, 0, boxWidth, boxHeight, boxWidth,
                                               boxHeight, plane.data(), SRCCOPY) >= 1;
}

} // namespace

bool DrawKeyedTextLine(CImage* canvas, const RECT& clip, const RECT& box, std::string_view text,
                       const LOGFONT& font, SIZE cell, int direction, COLORREF color, COLORREF key)
{
    if (!canvas || !canvas->IsValid() || cell.cx < 1 || cell.cy < 1)
        return false;
    // Box left -10 with clip left 0 gives visible.left 0; DrawMasked then starts 10 pixels into
    // the box image.
    const RECT visible{std::max({clip.left, box.left, 0}), std::max({clip.top, box.top, 0}),
                       std::min({clip.right, box.right, canvas->GetWidth()}),
                       std::min({clip.bottom, box.bottom, canvas->GetHeight()})};
    // Nothing is rendered when no part of the box is visible.
    if (visible.right <= visible.left || visible.bottom <= visible.top)
        return false;
    CImage scratch;
    if (!RenderTurnedCell(scratch, text, font, cell, direction, color, key))
        return false;
    const int scratchWidth = scratch.GetWidth();
    const int scratchHeight = scratch.GetHeight();
    const int boxWidth = box.right - box.left;
    const int boxHeight = box.bottom - box.top;
    CImage boxImage;
    // Drawn smaller than its cell, the text is smoothed; at its size or larger
    // its pixels are stretched and keyed out.
    const bool shrinks = boxWidth <= scratchWidth && boxHeight <= scratchHeight &&
                         (boxWidth < scratchWidth || boxHeight < scratchHeight);
    // A failed shrink also falls back to stretching, so text is still drawn.
    if (!shrinks || !ShrinkTextCover(scratch, color, key, boxImage, boxWidth, boxHeight)) {
        if (!boxImage.Create(boxWidth, boxHeight) || !boxImage.CreateMask())
            return false;
        scratch.StretchBltTo(&boxImage, 0, 0, boxWidth, boxHeight, 0, 0, scratchWidth, scratchHeight, SRCCOPY);
        // The stretch can carry the key colour onto the box, and the mask made from it hides those
        // pixels.
        boxImage.MakeMaskFromColorKey(&boxImage, key);
    }
    // Only the visible part is composited, offset into the box image by how far that part starts
    // inside the box.
    return boxImage.DrawMasked(canvas, visible.left, visible.top, visible.right - visible.left,
                               visible.bottom - visible.top, visible.left - box.left,
                               visible.top - box.top) != 0;
}
