/*
 * Draws a picture with a transparency mask into a bottom-up 32-bit display image, over a checker
 * tile (or white) and with the workspace colour around it, and adds a dotted pixel grid at 800%
 * zoom and above. Render picks the path: with no picture loaded it fills the workspace colour, and
 * otherwise it redraws everything, redraws one picture rectangle, or shifts the pixels already
 * drawn after a scroll and redraws only the uncovered strip. Every path ends in DrawArea, which
 * samples the picture row by row and blends each row over a background row. The constructor loads
 * the tile and the two dot strips and groups identical tile rows, and all drawing reads these
 * members.
 */
#include "Dialogs/TransparencyRender.h"

#include "Core/ErrorCheck.h"
#include "Dialogs/TransparencyGeometry.h"
#include "Dialogs/TransparencyMask.h"
#include "ImageProcessing/FittedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageIcon.h"
#include "ImageProcessing/MaskBlend.h"
#include "ImageProcessing/RasterOps.h"
#include "ImageProcessing/StretchEngine.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Length of the grid dot strips, which are indexed modulo this value; a loaded strip shorter than
// this is replaced by the alternating fallback.
constexpr int kDotStrip = 1024;

// The bitmap resource's pixels, top row first, or nothing when it is missing.
std::vector<std::uint32_t> LoadPattern(int id, int* width, int* height)
{
    // Converting to RGB32 makes each scanline one 32-bit word per pixel; the mask below clears the
    // top byte, so the returned pixels carry no alpha.
    const QImage picture = LoadBitmapResourcePicture(id);
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(rgb.width()) * rgb.height());
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            pixels[static_cast<std::size_t>(y) * rgb.width() + x] = from[x] & 0x00FFFFFFu;
    }
    *width = rgb.width();
    *height = rgb.height();
    return pixels;
}

// Fallback dot strip: black at even indices, white at odd ones.
std::vector<std::uint32_t> Dots()
{
    std::vector<std::uint32_t> dots(kDotStrip);
    for (int i = 0; i < kDotStrip; ++i)
        dots[i] = (i % 2 == 0) ? 0x000000u : 0xFFFFFFu;
    return dots;
}

// Window row y of a display image (top row 0).
std::uint32_t* DisplayRow(CImage& display, int y)
{
    // The image is stored bottom-up, so window row y is stored row height-1-y; for example, with
    // height 100, row 0 is stored row 99.
    return reinterpret_cast<std::uint32_t*>(
        display.GetBits() + static_cast<std::size_t>(display.GetHeight() - 1 - y) * display.GetRowBytes());
}

// Remainder in [0, b) for negative a too; for example, PositiveMod(-3, 16) = 13. b must be
// positive.
int PositiveMod(int a, int b)
{
    const int m = a % b;
    return m < 0 ? m + b : m;
}

// A rectangle with zero width or zero height counts as empty.
bool IsEmpty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Disjoint inputs give an inverted rectangle, which the callers reject with IsEmpty.
RECT Intersect(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

} // namespace

CTransparencyRenderer::CTransparencyRenderer()
{
    m_tile = LoadPattern(kCheckerBitmapId, &m_tileWidth, &m_tileHeight);
    if (m_tile.empty()) {
        // The same checker as the shipped bitmap, should it be missing.
        m_tileWidth = m_tileHeight = 16;
        // The fallback is a 16x16 tile of 8x8 squares, white and 0xCCCCCC, with white at the
        // top-left.
        m_tile.resize(256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                m_tile[y * 16 + x] = ((x / 8 + y / 8) % 2 == 0) ? 0xFFFFFFu : 0xCCCCCCu;
    }
    int w = 0;
    int h = 0;
    m_rowDots = LoadPattern(kGridRowBitmapId, &w, &h);
    // The loaded sizes in w and h are discarded. Only the first kDotStrip entries are ever read,
    // because the grid indexes modulo kDotStrip.
    if (m_rowDots.size() < kDotStrip)
        m_rowDots = Dots();
    m_columnDots = LoadPattern(kGridColumnBitmapId, &w, &h);
    if (m_columnDots.size() < kDotStrip)
        m_columnDots = Dots();
    // Tile rows with the same pixels share a class, so a zoomed row can be copied.
    m_tileRowClass.resize(static_cast<std::size_t>(m_tileHeight));
    // Each row's class is the index of the first earlier row with identical pixels, or the row
    // itself; for the fallback tile, rows 0–7 get class 0 and rows 8–15 get class 8.
    for (int r = 0; r < m_tileHeight; ++r) {
        m_tileRowClass[r] = r;
        for (int q = 0; q < r; ++q)
            if (std::equal(m_tile.begin() + q * m_tileWidth, m_tile.begin() + (q + 1) * m_tileWidth,
                           m_tile.begin() + r * m_tileWidth)) {
                m_tileRowClass[r] = q;
                break;
            }
    }
}

int CTransparencyRenderer::Render(CImage& display, const CTransparencyGeometry& geometry,
                                  const CTransparencyMask& picture, bool checker, int kind, const RECT* rect)
{
    // Each path below returns 1 once this check has been passed.
    BoolCheck(display.IsValid() && display.GetBits() != nullptr, ErrorIdSilent);
    if (!picture.IsLoaded()) {
        display.FillRect(0, 0, display.GetWidth(), display.GetHeight(), kTransparencyWorkspaceColor);
        return 1;
    }
    // The incremental paths (scroll shift and rectangle redraw) are used only at 100% zoom and
    // above; a shrunk view is always redrawn in full.
    const bool whole = geometry.GetZoom() >= 100;
    switch (kind) {
    case RenderAfterVerticalScroll:
    case RenderAfterHorizontalScroll:
        if (whole)
            AfterScroll(display, geometry, picture, checker, kind == RenderAfterVerticalScroll);
        else
            RenderAll(display, geometry, picture, checker);
        break;
    default:
        // A null rect, or a zoom below 100, falls back to a full redraw.
        if (rect && whole)
            RenderRect(display, geometry, picture, checker, *rect);
        else
            RenderAll(display, geometry, picture, checker);
        break;
    }
    return 1;
}

void CTransparencyRenderer::RenderRect(CImage& display, const CTransparencyGeometry& geometry,
                                       const CTransparencyMask& picture, bool checker, RECT area)
{
    // The area is in picture pixels. It is clipped to the picture and to the visible part before
    // being mapped to window pixels.
    area = Intersect(area, RECT{0, 0, picture.GetWidth(), picture.GetHeight()});
    area = Intersect(area, geometry.GetVisiblePictureRect());
    if (IsEmpty(area))
        return;
    const RECT window = geometry.PictureToClient(area, true, true);
    DrawArea(display, geometry, picture, checker, window, area);
    const int cw = display.GetWidth();
    const int ch = display.GetHeight();
    const POINT offset = geometry.GetOffset();
    // When the area reaches the picture's right or bottom edge, the window beyond it is workspace;
    // the bottom fill runs from window.left to the display's right edge.
    if (area.right == picture.GetWidth() && window.right < cw)
        display.FillRect(window.right, window.top, cw - window.right, window.bottom - window.top,
                         kTransparencyWorkspaceColor);
    if (area.bottom == picture.GetHeight() && window.bottom < ch)
        display.FillRect(window.left, window.bottom, cw - window.left, ch - window.bottom,
                         kTransparencyWorkspaceColor);
    // A positive offset means the picture starts inside the window, so the margin to the left of
    // or above these rows is workspace too.
    if (offset.x > 0)
        display.FillRect(0, window.top, offset.x, window.bottom - window.top, kTransparencyWorkspaceColor);
    if (offset.y > 0)
        display.FillRect(window.left, 0, window.right - window.left, offset.y, kTransparencyWorkspaceColor);
}

void CTransparencyRenderer::RenderAll(CImage& display, const CTransparencyGeometry& geometry,
                                      const CTransparencyMask& picture, bool checker)
{
    // The whole display is cleared first, so anything outside the picture's window stays workspace
    // colour.
    display.FillRect(0, 0, display.GetWidth(), display.GetHeight(), kTransparencyWorkspaceColor);
    const RECT area = geometry.GetVisiblePictureRect();
    if (IsEmpty(area))
        return;
    const POINT offset = geometry.GetOffset();
    const int zoom = geometry.GetZoom();
    // The window is the visible area scaled by zoom/100 from the offset; for example, 50 picture
    // pixels at zoom 200 become 100 window pixels starting at offset.x.
    const RECT window{offset.x, offset.y, offset.x + (area.right - area.left) * zoom / 100,
                      offset.y + (area.bottom - area.top) * zoom / 100};
    if (IsEmpty(window))
        return;
    DrawArea(display, geometry, picture, checker, window, area);
}

void CTransparencyRenderer::DrawArea(CImage& display, const CTransparencyGeometry& geometry,
                                     const CTransparencyMask& picture, bool checker, const RECT& window,
                                     const RECT& area)
{
    // The window may extend past the display; only the part on the display is drawn, while
    // sampling is still measured from window.left and window.top.
    const RECT shown = Intersect(window, RECT{0, 0, display.GetWidth(), display.GetHeight()});
    if (IsEmpty(shown))
        return;
    const int count = shown.right - shown.left;
    const int zoom = geometry.GetZoom();

    // Nearest picture pixel of every window column and row of the stretch, and
    // the checker's tile column under it, in the phase DrawCheckerBackground gives.
    const std::int64_t dw = window.right - window.left;
    const std::int64_t dh = window.bottom - window.top;
    const std::int64_t sw = area.right - area.left;
    const std::int64_t sh = area.bottom - area.top;
    int x0 = 0;
    int y0 = 0;
    if (checker) {
        // The tile is anchored in picture coordinates but not scaled. For example, with tile width
        // 16, p.x = 20, zoom 200 and shown.left = 10, x0 = 10 - 4*2 = 2, and column x uses tile
        // column (x-2) mod 16.
        const POINT p = geometry.ClientToPicture(POINT{shown.left, shown.top});
        x0 = shown.left - PositiveMod(p.x, m_tileWidth) * zoom / 100;
        y0 = shown.top - PositiveMod(p.y, m_tileHeight) * zoom / 100;
    }
    // Shrunk, the picture is shown as the page shows it (each window pixel
    // the mean of the picture pixels it stands for, its mask too) and sampled
    // one to one; else each window pixel shows its nearest picture pixel.
    const bool reduced = zoom < 100;
    CFittedPictureRows shrunk;
    if (reduced) {
        try {
            // The reduced image is dw x dh, one pixel per window pixel, so the columns and rows
            // below map to it one to one.
            ShowPartReduced(shrunk, picture.GetPixels(), picture.GetMask(), std::size_t(picture.GetStride()),
                            picture.GetWidth(), picture.GetHeight(), area,
                            SIZE{static_cast<int>(dw), static_cast<int>(dh)});
        } catch (int) {
            // An int thrown while reducing is reported through BoolCheck with the silent error id.
            BoolCheck(0, ErrorIdSilent);
        }
    }
    std::vector<int> columns(static_cast<std::size_t>(count));
    std::vector<int> tileColumns(static_cast<std::size_t>(count));
    for (int x = shown.left; x < shown.right; ++x) {
        // At whole zoom the mapping uses 64-bit products; for example, with sw = 10, dw = 40 and
        // window column 7, 7*10/40 = 1, giving picture column area.left + 1.
        columns[x - shown.left] =
            reduced ? x - window.left : area.left + static_cast<int>((x - window.left) * sw / dw);
        tileColumns[x - shown.left] = checker ? PositiveMod(x - x0, m_tileWidth) : 0;
    }
    // The background of each tile row along the window row, made when first needed.
    std::vector<std::vector<std::uint32_t>> grounds(checker ? static_cast<std::size_t>(m_tileHeight) : 1);
    auto groundLine = [&](int tileRow) -> const std::vector<std::uint32_t>& {
        std::vector<std::uint32_t>& line = grounds[static_cast<std::size_t>(tileRow)];
        if (line.empty()) {
            line.resize(static_cast<std::size_t>(count), 0xFFFFFFu); // white without the checker
            if (checker)
                for (int i = 0; i < count; ++i)
                    line[i] = m_tile[static_cast<std::size_t>(tileRow) * m_tileWidth + tileColumns[i]];
        }
        return line;
    };

    // Pixel rows are width words apart, while mask rows are stride bytes apart. Both buffers are
    // stored bottom-up, like the display.
    const int width = reduced ? static_cast<int>(dw) : picture.GetWidth();
    const int height = reduced ? static_cast<int>(dh) : picture.GetHeight();
    const std::size_t stride = reduced ? shrunk.PlaneStride() : std::size_t(picture.GetStride());
    const auto* pixels =
        reduced ? shrunk.Pixels().data() : reinterpret_cast<const std::uint32_t*>(picture.GetPixels());
    const std::uint8_t* mask = reduced ? shrunk.Plane().data() : picture.GetMask();
    // The picture row under the window row, sampled along it; the mask in the
    // layout of an image's mask, so that the masked drawing's blend applies:
    // (s x (255 - a) + d x a) / 255 per colour byte over the background.
    std::vector<std::uint32_t> sampled(static_cast<std::size_t>(count));
    std::vector<std::uint32_t> sampledMask(static_cast<std::size_t>(count));
    int previousRow = -1;
    int sampledRow = -1;
    int previousTileClass = -1;
    const std::uint32_t* previousOut = nullptr;
    for (int y = shown.top; y < shown.bottom; ++y) {
        const int py = reduced ? y - window.top : area.top + static_cast<int>((y - window.top) * sh / dh);
        const int tileRow = checker ? PositiveMod(y - y0, m_tileHeight) : 0;
        const int tileClass = checker ? m_tileRowClass[tileRow] : 0;
        std::uint32_t* out = DisplayRow(display, y) + shown.left;
        // At zoom 400 each picture row covers four window rows; while the row and the background
        // class stay the same, the finished row above is copied instead of being blended again.
        if (py == previousRow && tileClass == previousTileClass) {
            // A zoomed picture row over the same background row: the same pixels.
            std::memcpy(out, previousOut, static_cast<std::size_t>(count) * 4);
            continue;
        }
        // When only the tile class changed, the row sampled earlier is reused and only the
        // background differs.
        if (py != sampledRow) {
            const std::size_t stored = static_cast<std::size_t>(height - 1 - py);
            GatherPixels(pixels + stored * std::size_t(width), width, columns.data(), sampled.data(), count);
            GatherMaskBytes(mask + stored * stride, columns.data(), sampledMask.data(), count);
            sampledRow = py;
        }
        // The picture's fourth bytes never reach the display: the background's (0) stay.
        std::memcpy(out, groundLine(tileClass).data(), static_cast<std::size_t>(count) * 4);
        BlendMaskedRow(sampled.data(), sampledMask.data(), out, count);
        previousRow = py;
        previousTileClass = tileClass;
        previousOut = out;
    }
    // Grid lines need at least 8 window pixels per picture pixel.
    if (zoom >= 800)
        DrawPixelGrid(display, geometry, shown.left, shown.top, shown.right, shown.bottom);
}

void CTransparencyRenderer::DrawCheckerBackground(CImage& image, const CTransparencyGeometry& geometry,
                                                  const RECT& rect) const
{
    const RECT shown = Intersect(rect, RECT{0, 0, image.GetWidth(), image.GetHeight()});
    if (IsEmpty(shown) || !image.GetBits())
        return;
    const POINT p = geometry.ClientToPicture(POINT{rect.left, rect.top});
    const int zoom = geometry.GetZoom();
    // The tile phase is computed from rect's corner, even when rect is clipped to the image.
    const int x0 = rect.left - PositiveMod(p.x, m_tileWidth) * zoom / 100;
    const int y0 = rect.top - PositiveMod(p.y, m_tileHeight) * zoom / 100;
    for (int y = shown.top; y < shown.bottom; ++y) {
        const std::uint32_t* tileRow =
            m_tile.data() + static_cast<std::size_t>(PositiveMod(y - y0, m_tileHeight)) * m_tileWidth;
        std::uint32_t* out = DisplayRow(image, y);
        // The rows are filled in runs; for example, with tile width 16, starting tile column 5 and
        // 40 pixels, the runs are 11, 16 and 13.
        int tx = PositiveMod(shown.left - x0, m_tileWidth);
        for (int x = shown.left; x < shown.right;) {
            const int run = std::min(m_tileWidth - tx, shown.right - x);
            std::memcpy(out + x, tileRow + tx, static_cast<std::size_t>(run) * 4);
            x += run;
            tx = 0;
        }
    }
}

void CTransparencyRenderer::DrawPixelGrid(CImage& image, const CTransparencyGeometry& geometry, int left,
                                          int top, int right, int bottom) const
{
    const RECT shown =
        Intersect(RECT{left, top, right, bottom}, RECT{0, 0, image.GetWidth(), image.GetHeight()});
    if (IsEmpty(shown) || !image.GetBits())
        return;
    // Integer zoom factor: zoom 850 gives z = 8.
    const int z = geometry.GetZoom() / 100;
    if (z < 1)
        return;
    const POINT offset = geometry.GetOffset();
    // Picture-pixel borders lie a whole number of zoomed pixels from the
    // picture's window origin; the dots keep their phase to it as well.
    const int firstRow = shown.top + PositiveMod(offset.y - shown.top, z);
    for (int y = firstRow; y < shown.bottom; y += z) {
        std::uint32_t* out = DisplayRow(image, y);
        for (int x = shown.left; x < shown.right; ++x)
            out[x] = m_rowDots[PositiveMod(x - offset.x, kDotStrip)];
    }
    const int firstColumn = shown.left + PositiveMod(offset.x - shown.left, z);
    for (int y = shown.top; y < shown.bottom; ++y) {
        std::uint32_t* out = DisplayRow(image, y);
        // Each column line takes its dot from the window row, so one value serves all of that
        // row's grid columns.
        const std::uint32_t dot = m_columnDots[PositiveMod(y - offset.y, kDotStrip)];
        for (int x = firstColumn; x < shown.right; x += z)
            out[x] = dot;
    }
}

void CTransparencyRenderer::AfterScroll(CImage& display, const CTransparencyGeometry& geometry,
                                        const CTransparencyMask& picture, bool checker, bool vertical)
{
    const POINT origin = geometry.GetScrollOrigin();
    const POINT previous = geometry.GetPreviousScrollOrigin();
    // d is the scroll change in picture units along the scrolled axis; the previous origin comes
    // from the geometry.
    const int d = vertical ? origin.y - previous.y : origin.x - previous.x;
    if (d == 0)
        return;
    const int zoom = geometry.GetZoom();
    const int cw = display.GetWidth();
    const int ch = display.GetHeight();
    const int extent = vertical ? ch : cw;
    // When the scroll spans the whole window, no drawn pixels can be reused; for example, ch = 600
    // at zoom 200 holds 300 picture rows.
    const int wholeUnits = extent * 100 / zoom;
    if (std::abs(d) >= wholeUnits) {
        RenderAll(display, geometry, picture, checker);
        return;
    }
    // The shift is in window pixels; for example, d = 50 at zoom 200 moves rows by 100.
    const int shift = std::abs(d) * zoom / 100;
    const int z = zoom / 100;
    RECT strip{};
    RECT area{0, 0, picture.GetWidth(), picture.GetHeight()};
    if (vertical) {
        // Rows move whole: window row y takes what row y + shift held (d > 0).
        const std::size_t rowBytes = static_cast<std::size_t>(display.GetRowBytes());
        if (d > 0) {
            // Rows are copied top-down when moving up, and bottom-up when moving down, so that
            // each source row is read before it is overwritten.
            for (int y = 0; y + shift < ch; ++y)
                std::memcpy(DisplayRow(display, y), DisplayRow(display, y + shift), rowBytes);
            strip = RECT{0, ch - shift, cw, ch};
            // For example, with ch = 600, z = 2, offset.y = 0, origin.y = 100 and shift = 100, the
            // uncovered rows 500–599 show picture rows 350 to 400, since 100 + 500/2 = 350 and 100
            // + 300 = 400.
            area.top = origin.y + (ch - shift - geometry.GetOffset().y) / z;
            area.bottom = origin.y + (ch + z - 1) / z;
        } else {
            for (int y = ch - 1; y - shift >= 0; --y)
                std::memcpy(DisplayRow(display, y), DisplayRow(display, y - shift), rowBytes);
            strip = RECT{0, 0, cw, shift};
            area.top = origin.y;
            // Scrolling back exposes the first |d| picture rows from the new origin at the top.
            area.bottom = origin.y - d;
        }
    } else {
        // Within one row the source and target overlap, so memmove is used rather than memcpy.
        for (int y = 0; y < ch; ++y) {
            std::uint32_t* row = DisplayRow(display, y);
            if (d > 0)
                std::memmove(row, row + shift, static_cast<std::size_t>(cw - shift) * 4);
            else
                std::memmove(row + shift, row, static_cast<std::size_t>(cw - shift) * 4);
        }
        if (d > 0) {
            strip = RECT{cw - shift, 0, cw, ch};
            area.left = origin.x + (cw - shift - geometry.GetOffset().x) / z;
            area.right = origin.x + (cw + z - 1) / z;
        } else {
            strip = RECT{0, 0, shift, ch};
            area.left = origin.x;
            area.right = origin.x - d;
        }
    }
    // The strip is cleared to workspace first; RenderRect then paints only the picture part of it
    // and clips area to the picture and the visible rectangle.
    display.FillRect(strip.left, strip.top, strip.right - strip.left, strip.bottom - strip.top,
                     kTransparencyWorkspaceColor);
    RenderRect(display, geometry, picture, checker, area);
}
