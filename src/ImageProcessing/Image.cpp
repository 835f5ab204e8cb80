/*
 * Holds 32-bit pixels in a page-allocated block with a CImageDC drawing into it, or else an icon,
 * plus a mask that is itself a CImage. Every pixel create path runs through CreatePixels, which
 * releases the old contents first, so a failed create leaves an empty image; Release destroys the
 * DC before the block it points into. The drawing wrappers forward to the DC and return 0 when
 * there is none. Block transfers copy or stretch between DCs or onto a QPainter, and pixel
 * transfers wrap a caller's buffer in a BITMAPINFO and hand it to the stretch engine. Bitmap
 * resources are read once per process into a shared cache.
 */
#include "ImageProcessing/Image.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/RasterOps.h"
#include "ImageProcessing/ShapePainter.h"
#include "ImageProcessing/StretchEngine.h"
#include "Platform/PageAllocator.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct InfoDeleter
{
    // Headers from AllocBitmapInfoEx are owned through InfoPtr and released with PageFree when it
    // goes out of scope.
    void operator()(BITMAPINFO* info) const { PageFree(info); }
};
using InfoPtr = std::unique_ptr<BITMAPINFO, InfoDeleter>;

// A bitmap resource's pixels as an image holds them (the fourth byte 0), top
// row first.
struct ResourcePixels
{
    // A zero size with no pixels marks a resource that failed to load.
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
};

// Read once for the process: every frame's making loads its four stand-in
// pictures. Never changed once read, so that any thread may copy from it.
const ResourcePixels& PixelsOfBitmapResource(int id)
{
    static std::mutex lock;
    static std::map<int, ResourcePixels> read;
    const std::lock_guard guard(lock);
    // try_emplace adds an empty entry on the first request; later requests return the entry as it
    // was left, so a resource that failed to load stays empty and is not read again.
    const auto [at, added] = read.try_emplace(id);
    // References to std::map entries stay valid as other entries are added, so the returned
    // reference outlives the lock.
    ResourcePixels& picture = at->second;
    if (!added)
        return picture;
    // Converting to RGB32 gives one 32-bit value a pixel whatever the resource's format; the mask
    // below clears the top byte to match image pixels.
    const QImage rgb = LoadBitmapResourcePicture(id).convertToFormat(QImage::Format_RGB32);
    if (rgb.isNull())
        return picture;
    picture.width = rgb.width();
    picture.height = rgb.height();
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) *
                           static_cast<std::size_t>(picture.height));
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            picture.pixels.push_back(from[x] & 0x00FFFFFFu);
    }
    return picture;
}

} // namespace

void CImage::PageDeleter::operator()(std::uint8_t* block) const
{
    PageFree(block);
}

CImage::CImage() = default;

CImage::~CImage()
{
    Release();
}

CImage::CImage(CImage&&) noexcept = default;
CImage& CImage::operator=(CImage&&) noexcept = default;

std::uint32_t* CImage::Row(int y) const
{
    // Needs a DC, so the image must have been created.
    return m_dc->Row(y);
}

bool CImage::CreatePixels(int width, int height, int bpp, bool cleared)
{
    // Releasing first means any failure below leaves the image empty.
    Release();
    if (width <= 0 || height <= 0)
        return false;
    // The byte count is computed in 64 bits and capped at the int32 range: 30000 x 20000 needs 2.4
    // billion bytes and is refused.
    const long long bytes = 4LL * width * height;
    if (bytes > std::numeric_limits<std::int32_t>::max())
        return false;
    const auto size = static_cast<std::size_t>(bytes);
    // Callers that overwrite every pixel ask for uncleared pages; the others get zeroed ones.
    auto* block = static_cast<std::uint8_t*>(cleared ? PageAlloc(size) : PageAllocUncleared(size));
    if (!block)
        return false;
    m_pixels.reset(block);
    // Each created block takes a new nonzero serial from a process-wide counter; Release sets it
    // back to 0.
    static std::atomic<std::uint64_t> made{0};
    m_serial = ++made;
    m_width = width;
    m_height = height;
    m_bpp = bpp;
    // The DC draws straight into the block, its rows width * 4 bytes apart.
    m_dc = std::make_unique<CImageDC>(block, width, height, width * 4);
    return true;
}

bool CImage::Create(int width, int height, COLORREF fill)
{
    if (!CreatePixels(width, height, 32, false))
        return false;
    m_isDib = true;
    // A new empty mask image replaces the one Release dropped.
    m_mask = std::make_unique<CImage>();
    // The fill writes every pixel, and leaves the fourth byte 0.
    FillPixelSpan(reinterpret_cast<std::uint32_t*>(m_pixels.get()), static_cast<std::size_t>(width) * height,
                  ColorToPixel(fill));
    return true;
}

bool CImage::CreateBlack(int width, int height)
{
    if (!CreatePixels(width, height, 32)) // zero-filled: black, the fourth byte 0
        return false;
    m_isDib = true;
    m_mask = std::make_unique<CImage>();
    return true;
}

bool CImage::CreateFromInfo(int width, int height, int bpp, int paletteCount, const RGBQUAD* palette)
{
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (paletteCount < 0 || paletteCount > 256 || (paletteCount > 0 && !palette))
        return false;
    // Pixels are 32-bit whatever bpp asks for; bpp and the palette only decide the starting fill.
    if (!Create(width, height))
        return false;
    if (bpp <= 8 && paletteCount > 0) {
        // A palette picture cannot show white unless its palette has it.
        int best = 0, bestDistance = std::numeric_limits<int>::max();
        // The entry nearest white has the least total shortfall from 255 over its three channels,
        // and the first one wins a tie: (250, 250, 240) scores 35 and beats (200, 255, 255) at 55.
        for (int i = 0; i < paletteCount; ++i) {
            const int d =
                (255 - palette[i].rgbRed) + (255 - palette[i].rgbGreen) + (255 - palette[i].rgbBlue);
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        const RGBQUAD& q = palette[best];
        m_dc->FillRect({0, 0, width, height}, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    }
    return true;
}

bool CImage::CreateCompatible(int width, int height)
{
    if (!CreatePixels(width, height, 32))
        return false;
    // Not a DIB: GetBits returns null and GetBitmapInfo reports no bits, though the pixels exist
    // and start white.
    m_isDib = false;
    m_dc->FillRect({0, 0, width, height}, 0xFFFFFF);
    return true;
}

bool CImage::Attach(CImageBitmap bitmap)
{
    Release();
    // The pixel vector must hold exactly width x height values; they are copied in storage order.
    if (bitmap.IsNull() || bitmap.pixels.size() != static_cast<std::size_t>(bitmap.width) * bitmap.height)
        return false;
    if (!CreatePixels(bitmap.width, bitmap.height, 32))
        return false;
    m_isDib = true;
    std::memcpy(m_pixels.get(), bitmap.pixels.data(), bitmap.pixels.size() * 4);
    return true;
}

bool CImage::LoadBitmapResource(int id)
{
    Release();
    const ResourcePixels& picture = PixelsOfBitmapResource(id);
    // The cache is shared, so its top-first rows are copied into this image one by one through Row
    // rather than taken over.
    if (picture.pixels.empty() || !CreateBlack(picture.width, picture.height))
        return false;
    const auto row = static_cast<std::size_t>(picture.width);
    for (int y = 0; y < picture.height; ++y)
        std::memcpy(Row(y), picture.pixels.data() + row * static_cast<std::size_t>(y),
                    row * sizeof(std::uint32_t));
    // The id is recorded only after a successful load; Release clears it.
    m_resourceId = id;
    return true;
}

bool CImage::LoadIconResource(int id)
{
    Release();
    CImageIcon icon = LoadIconResourcePicture(id);
    if (icon.IsNull())
        return false;
    // An icon image has no pixel block: its size comes from the icon, and operations that need the
    // DC find none and return 0.
    m_icon = std::move(icon);
    m_resourceId = id;
    return true;
}

void CImage::Release()
{
    // The DC is destroyed before the block it draws into is freed.
    m_dc.reset();
    m_pixels.reset();
    m_width = m_height = m_bpp = 0;
    m_serial = 0;
    m_isDib = false;
    m_icon = CImageIcon();
    m_resourceId = 0;
    // The mask is released and dropped too, so a later create starts with a new one.
    if (m_mask) {
        m_mask->Release();
        m_mask.reset();
    }
}

bool CImage::CopyFrom(const CImage* other)
{
    // Copying from itself is refused, since Create would first release the very pixels to be
    // copied.
    if (!other || !other->IsValid() || this == other)
        return false;
    if (!Create(other->GetWidth(), other->GetHeight()))
        return false;
    // Create's fill is overwritten by a raw copy of the other image's block, its row order
    // included.
    std::memcpy(m_pixels.get(), other->m_pixels.get(), static_cast<std::size_t>(m_width) * m_height * 4);
    if (other->HasMask()) {
        if (!CreateMask())
            return false;
        std::memcpy(m_mask->m_pixels.get(), other->m_mask->m_pixels.get(),
                    static_cast<std::size_t>(m_width) * m_height * 4);
    }
    return true;
}

CImageBitmap CImage::CopyBitmapHandle() const
{
    CImageBitmap bitmap;
    // The returned bitmap owns a copy of the pixels in storage order, which Attach takes back
    // unchanged.
    if (!IsValid())
        return bitmap;
    bitmap.width = m_width;
    bitmap.height = m_height;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(m_pixels.get());
    bitmap.pixels.assign(pixels, pixels + static_cast<std::size_t>(m_width) * m_height);
    return bitmap;
}

int CImage::GetWidth() const
{
    if (IsValid())
        return m_width;
    // An image holding only an icon reports the icon's size; one holding neither reports 0.
    return m_icon.IsNull() ? 0 : m_icon.GetSize().cx;
}

int CImage::GetHeight() const
{
    if (IsValid())
        return m_height;
    return m_icon.IsNull() ? 0 : m_icon.GetSize().cy;
}

bool CImage::GetBitmapInfo(BITMAP* out) const
{
    if (!IsValid() || !out)
        return false;
    out->bmType = 0;
    out->bmWidth = m_width;
    out->bmHeight = m_height;
    out->bmWidthBytes = m_width * 4;
    out->bmPlanes = 1;
    out->bmBitsPixel = 32;
    // Only a DIB exposes its bits; a compatible image reports null, as GetBits does.
    out->bmBits = m_isDib ? m_pixels.get() : nullptr;
    return true;
}

int CImage::GetBitsPerPixel() const
{
    return IsValid() ? 32 : 0;
}

int CImage::GetRowBytes() const
{
    return IsValid() ? AlignRowBytes(m_width * 4) : 0;
}

std::uint8_t* CImage::GetBits()
{
    return IsValid() && m_isDib ? m_pixels.get() : nullptr;
}

const std::uint8_t* CImage::GetBits() const
{
    return IsValid() && m_isDib ? m_pixels.get() : nullptr;
}

bool CImage::GetIconSize(SIZE* out) const
{
    if (m_icon.IsNull() || !out)
        return false;
    *out = m_icon.GetSize();
    return true;
}

// --- Drawing wrappers --------------------------------------------------------------

int CImage::FillRect(int x, int y, int width, int height, COLORREF color)
{
    if (!m_dc)
        return 0;
    return m_dc->FillRect({x, y, x + width, y + height}, color);
}

int CImage::FillRectLTRB(int left, int top, int right, int bottom, COLORREF color)
{
    return FillRect(left, top, right - left, bottom - top, color);
}

int CImage::FillRectHalftone(int x, int y, int width, int height, COLORREF color)
{
    if (!m_dc)
        return 0;
    // A checkerboard fixed to the picture: pixels whose x + y is odd.
    const std::uint32_t pixel = ColorToPixel(color);
    // Only the parts of the rectangle the DC leaves visible are painted; QRect's right and bottom
    // are inclusive, hence the <= bounds.
    for (const QRect& r : m_dc->VisibleRects(QRect(x, y, width, height))) {
        for (int row = r.top(); row <= r.bottom(); ++row) {
            std::uint32_t* line = Row(row);
            // Each row starts at its first column with an odd x + y: at left 2, row 3 painting
            // starts at 2, and at row 4 it starts at 3; columns then step by 2.
            for (int col = r.left() + ((r.left() + row + 1) & 1); col <= r.right(); col += 2)
                line[col] = pixel;
        }
    }
    // Reports 1 whenever there is a DC, even if nothing was visible.
    return 1;
}

int CImage::FillRectHalftoneLTRB(int left, int top, int right, int bottom, COLORREF color)
{
    return FillRectHalftone(left, top, right - left, bottom - top, color);
}

int CImage::DrawLine(int x1, int y1, int x2, int y2, int penWidth, COLORREF color, int penStyle)
{
    if (!m_dc)
        return 0;
    // The pen is swapped in for this one line and the previous pen restored, so the DC's own pen
    // is unchanged afterwards.
    const CImagePen previous = m_dc->SelectObject(CImagePen{penStyle, penWidth, color});
    m_dc->MoveTo(x1, y1);
    const int result = m_dc->LineTo(x2, y2);
    m_dc->SelectObject(previous);
    return result;
}

int CImage::DrawLineEx(int x1, int y1, int x2, int y2, int penWidth, COLORREF color, int penStyle)
{
    return DrawLine(x1, y1, x2, y2, penWidth, color, penStyle);
}

int CImage::DrawRectangle(int left, int top, int right, int bottom, COLORREF penColor, COLORREF brushColor)
{
    if (!m_dc)
        return 0;
    // A solid one-pixel pen and the brush are selected only for this call, and both are restored
    // afterwards.
    const CImagePen pen = m_dc->SelectObject(CImagePen{PS_SOLID, 1, penColor});
    const CImageBrush brush = m_dc->SelectObject(CImageBrush{brushColor, false});
    const int result = m_dc->Rectangle(left, top, right, bottom);
    m_dc->SelectObject(pen);
    m_dc->SelectObject(brush);
    return result;
}

int CImage::DrawRectangleEx(int left, int top, int right, int bottom, COLORREF penColor, COLORREF brushColor)
{
    return DrawRectangle(left, top, right, bottom, penColor, brushColor);
}

int CImage::DrawFrameRect(const RECT* rect, int penWidth, COLORREF color, int penStyle)
{
    if (!m_dc || !rect)
        return 0;
    const CImagePen previous = m_dc->SelectObject(CImagePen{penStyle, penWidth, color});
    // Four lines trace the frame and end back at the top-left, which stays the DC's current
    // position; the last LineTo's result is returned.
    m_dc->MoveTo(rect->left, rect->top);
    m_dc->LineTo(rect->right, rect->top);
    m_dc->LineTo(rect->right, rect->bottom);
    m_dc->LineTo(rect->left, rect->bottom);
    const int result = m_dc->LineTo(rect->left, rect->top);
    m_dc->SelectObject(previous);
    return result;
}

int CImage::Ellipse(int left, int top, int right, int bottom)
{
    return IsValid() ? m_dc->Ellipse(left, top, right, bottom) : 0;
}

int CImage::EllipseRect(const RECT* rect)
{
    return rect ? Ellipse(rect->left, rect->top, rect->right, rect->bottom) : 0;
}

int CImage::Polygon(const POINT* points, int count)
{
    return IsValid() ? m_dc->Polygon(points, count) : 0;
}

int CImage::Pie(int left, int top, int right, int bottom, int x1, int y1, int x2, int y2)
{
    return IsValid() ? m_dc->Pie(left, top, right, bottom, x1, y1, x2, y2) : 0;
}

int CImage::PieRect(const RECT* rect, int x1, int y1, int x2, int y2)
{
    return rect ? Pie(rect->left, rect->top, rect->right, rect->bottom, x1, y1, x2, y2) : 0;
}

int CImage::DrawEdge(RECT* rect, unsigned edge, unsigned flags)
{
    return m_dc ? m_dc->DrawEdge(rect, edge, flags) : 0;
}

int CImage::DrawEdgeLTRB(int left, int top, int right, int bottom, unsigned edge, unsigned flags)
{
    RECT rect{left, top, right, bottom};
    return DrawEdge(&rect, edge, flags);
}

int CImage::MoveTo(int x, int y, POINT* previous)
{
    return m_dc ? m_dc->MoveTo(x, y, previous) : 0;
}

int CImage::LineTo(int x, int y)
{
    return m_dc ? m_dc->LineTo(x, y) : 0;
}

CImagePen CImage::SelectObject(const CImagePen& pen)
{
    return m_dc ? m_dc->SelectObject(pen) : CImagePen{};
}

CImageBrush CImage::SelectObject(const CImageBrush& brush)
{
    return m_dc ? m_dc->SelectObject(brush) : CImageBrush{};
}

CImageFont CImage::SelectObject(const CImageFont& font)
{
    return m_dc ? m_dc->SelectObject(font) : CImageFont{};
}

int CImage::SelectClipRgn(const CRgn* region)
{
    return IsValid() ? m_dc->SelectClipRgn(region) : 0;
}

int CImage::SetROP2(int mode)
{
    return IsValid() ? m_dc->SetROP2(mode) : 0;
}

int CImage::SetBkMode(int mode)
{
    return m_dc ? m_dc->SetBkMode(mode) : 0;
}

COLORREF CImage::SetBkColor(COLORREF color)
{
    return m_dc ? m_dc->SetBkColor(color) : 0;
}

COLORREF CImage::SetTextColor(COLORREF color)
{
    return m_dc ? m_dc->SetTextColor(color) : 0;
}

int CImage::DrawText(std::string_view text, int count, RECT* rect, unsigned format)
{
    return m_dc ? m_dc->DrawText(text, count, rect, format) : 0;
}

SIZE CImage::GetTextExtent(std::string_view text) const
{
    return m_dc ? m_dc->GetTextExtent(text) : SIZE{};
}

// --- Block transfers ---------------------------------------------------------------

int CImage::BitBltTo(CImage* dest, int x, int y, int width, int height, int srcX, int srcY,
                     std::uint32_t rop) const
{
    // A null destination image passes a null DC, which BitBltToDC refuses with 0.
    return BitBltToDC(dest ? dest->GetDC() : nullptr, x, y, width, height, srcX, srcY, rop);
}

int CImage::BitBltToDC(CImageDC* dest, int x, int y, int width, int height, int srcX, int srcY,
                       std::uint32_t rop) const
{
    if (!m_dc || !dest)
        return 0;
    return dest->BitBlt(x, y, width, height, m_dc.get(), srcX, srcY, rop);
}

int CImage::BitBltToCDC(QPainter* dest, int x, int y, int width, int height, int srcX, int srcY,
                        std::uint32_t rop) const
{
    if (!m_dc || !dest || width <= 0 || height <= 0)
        return 0;
    (void)rop;
    const QImage part = m_dc->ToQImage(srcX, srcY, width, height);
    if (part.isNull())
        return 0;
    // A negative srcX or srcY moves the drawing point right or down by that much, keeping the
    // image's first column and row at the offset the negative source origin gives them.
    dest->drawImage(QPoint(x + std::max(0, -srcX), y + std::max(0, -srcY)), part);
    return 1;
}

int CImage::StretchBltTo(CImage* dest, int x, int y, int width, int height, int srcX, int srcY, int srcWidth,
                         int srcHeight, std::uint32_t rop) const
{
    return StretchBltToDC(dest ? dest->GetDC() : nullptr, x, y, width, height, srcX, srcY, srcWidth,
                          srcHeight, rop);
}

int CImage::StretchBltToDC(CImageDC* dest, int x, int y, int width, int height, int srcX, int srcY,
                           int srcWidth, int srcHeight, std::uint32_t rop) const
{
    if (!m_dc || !dest)
        return 0;
    // COLORONCOLOR drops pixels instead of blending them when shrinking; the DC's previous mode is
    // restored afterwards.
    const int previous = dest->SetStretchBltMode(COLORONCOLOR);
    const int result =
        dest->StretchBlt(x, y, width, height, m_dc.get(), srcX, srcY, srcWidth, srcHeight, rop);
    dest->SetStretchBltMode(previous);
    return result;
}

int CImage::StretchBltToCDC(QPainter* dest, int x, int y, int width, int height, int srcX, int srcY,
                            int srcWidth, int srcHeight, std::uint32_t rop) const
{
    if (!m_dc || !dest || width == 0 || height == 0)
        return 0;
    // Stretched in our own pixels first, so that the window shows exactly the
    // nearest-pixel result of an image stretch.
    CImage scaled;
    // A negative width or height mirrors that axis; the scratch image takes the absolute size.
    const int w = std::abs(width), h = std::abs(height);
    if (!scaled.Create(w, h))
        return 0;
    // A mirrored axis starts drawing at its last pixel and runs back, so width -4 draws from
    // column 3 down to 0.
    StretchBltTo(&scaled, width > 0 ? 0 : w - 1, height > 0 ? 0 : h - 1, width, height, srcX, srcY, srcWidth,
                 srcHeight, rop);
    // The painter position is the mirrored rectangle's left or top edge: x 10 with width -4 covers
    // 7 to 10, and min(10, 10 - 4 + 1) is 7.
    return scaled.BitBltToCDC(dest, std::min(x, x + width + 1), std::min(y, y + height + 1), w, h, 0, 0,
                              SRCCOPY);
}

int CImage::FlipVertical()
{
    if (!m_dc)
        return 0;
    // Drawing onto itself from the last row with a negative height maps source row 0 to row
    // m_height - 1.
    return StretchBltTo(this, 0, m_height - 1, m_width, -m_height, 0, 0, m_width, m_height, SRCCOPY);
}

int CImage::Rotate180()
{
    if (!m_dc)
        return 0;
    // With both axes negative the pixel at (0, 0) goes to (m_width - 1, m_height - 1).
    return StretchBltTo(this, m_width - 1, m_height - 1, -m_width, -m_height, 0, 0, m_width, m_height,
                        SRCCOPY);
}

// --- Icons ---------------------------------------------------------------------------

int CImage::DrawIconToDC(CImageDC* dest, int x, int y) const
{
    // Only an image holding an icon draws here; a pixel image returns 0.
    if (!dest || m_icon.IsNull())
        return 0;
    MergeScratch(*dest, m_icon.GetPicture(), QPoint(x, y), R2_COPYPEN, true, QRect());
    return 1;
}

int CImage::DrawIconTo(CImage* dest, int x, int y) const
{
    return DrawIconToDC(dest ? dest->GetDC() : nullptr, x, y);
}

int CImage::DrawIconToCDC(QPainter* dest, int x, int y) const
{
    if (!dest || m_icon.IsNull())
        return 0;
    dest->drawImage(QPoint(x, y), m_icon.GetPicture());
    return 1;
}

// --- Pixel transfers -----------------------------------------------------------------

std::uint8_t* CImage::GetBits24() const
{
    if (!IsValid())
        return nullptr;
    // Each 24-bit row is padded by AlignRowBytes; width 5 gives 15 bytes of pixels before padding.
    const int stride = AlignRowBytes(m_width * 3);
    // The caller owns the returned block, allocated with PageAlloc.
    auto* out = static_cast<std::uint8_t*>(PageAlloc(static_cast<std::size_t>(stride) * m_height));
    if (!out)
        return nullptr;
    for (int row = 0; row < m_height; ++row) {
        // Stored rows are bottom-up in both buffers.
        const auto* from = reinterpret_cast<const std::uint32_t*>(
            m_pixels.get() + static_cast<std::size_t>(row) * m_width * 4);
        std::uint8_t* to = out + static_cast<std::size_t>(row) * stride;
        for (int x = 0; x < m_width; ++x) {
            // Each pixel's three low bytes go out lowest first, and its fourth byte is dropped.
            to[3 * x] = static_cast<std::uint8_t>(from[x]);
            to[3 * x + 1] = static_cast<std::uint8_t>(from[x] >> 8);
            to[3 * x + 2] = static_cast<std::uint8_t>(from[x] >> 16);
        }
    }
    return out;
}

int CImage::SetBitsFromBuffer(int startRow, int rowCount, int bpp, const void* bits)
{
    try {
        BoolCheck(IsValid(), 0);
        // The header describes the image's own size at `bpp` with no palette, so a palette depth
        // reads every index as black.
        InfoPtr info(AllocBitmapInfoEx(m_width, m_height, bpp, nullptr, 0));
        NullCheck(info.get(), 0);
        return SetBitsRows(startRow, rowCount, info.get(), bits);
    } catch (int) {
        return 0;
    }
}

int CImage::SetBitsRows(int startRow, int rowCount, const BITMAPINFO* info, const void* bits)
{
    try {
        BoolCheck(IsValid(), 0);
        NullCheck(info, 0);
        NullCheck(bits, 0);
        const BITMAPINFOHEADER& h = info->bmiHeader;
        BoolCheck(h.biCompression == BI_RGB && h.biWidth > 0 && h.biHeight != 0, 0);
        const int bpp = h.biBitCount;
        BoolCheck(bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32, 0);
        // The buffer holds rowCount rows, the first being picture row startRow
        // counted from the bottom.
        const int bufferRows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        // Rows are clipped to the image and the buffer: startRow -2 with rowCount 5 on a 10-row
        // image sets rows 0 to 2 and skips the buffer's first 2 rows.
        const int first = std::max(0, startRow);
        const int last = std::min({startRow + rowCount, bufferRows, m_height});
        if (rowCount <= 0 || last <= first)
            return 0;
        StretchSource src;
        // Row bytes are the bits rounded up to whole bytes, then padded by DibRowStride: 1 bpp at
        // width 10 is 2 bytes before padding.
        src.bits = static_cast<const std::uint8_t*>(bits) +
                   static_cast<std::size_t>(first - startRow) * DibRowStride((bpp * h.biWidth + 7) / 8);
        src.stride = DibRowStride((bpp * h.biWidth + 7) / 8);
        src.width = h.biWidth;
        src.rows = last - first;
        src.bpp = bpp;
        src.palette = info->Colors();
        // Without palette entries every index reads as black.
        src.paletteCount = bpp <= 8 ? static_cast<int>(std::min<std::uint32_t>(h.biClrUsed, 256)) : 0;
        // A buffer wider than the image is cut to the image's width.
        const int width = std::min(m_width, static_cast<int>(h.biWidth));
        // The bottom-up rows first .. last - 1 are picture rows counted from the top.
        const int top = m_height - last;
        StretchTarget target{m_dc.get(), {QRect(0, 0, m_width, m_height)}};
        // The rows are copied one to one, width by rows, starting at picture row `top`; bottom-up
        // rows 0 to 2 of a 10-row image land from row 7 on.
        StretchPixels(target, 0, top, width, src.rows, src, 0, 0, width, src.rows, SRCCOPY, 0);
        return last - first;
    } catch (int) {
        return 0;
    }
}

int CImage::StretchDIBitsFrom(int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY,
                              int srcWidth, int srcHeight, int bpp, int bufWidth, int bufHeight,
                              const void* bits, std::uint32_t rop)
{
    try {
        BoolCheck(IsValid(), 0);
        // The header describes the buffer, bufWidth x bufHeight at bpp, not the image.
        InfoPtr info(AllocBitmapInfoEx(bufWidth, bufHeight, bpp, nullptr, 0));
        NullCheck(info.get(), 0);
        return StretchDIBitsCore(dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight, bits,
                                 info.get(), rop);
    } catch (int) {
        return 0;
    }
}

int CImage::StretchGrayFrom(int dstX, int dstY, int dstWidth, int dstHeight, int srcX, int srcY, int srcWidth,
                            int srcHeight, int bufWidth, int bufHeight, const void* bits, std::uint32_t rop)
{
    try {
        BoolCheck(IsValid(), 0);
        RGBQUAD grey[256];
        // A grey palette makes each byte value i read as (i, i, i), so an 8-bit plane such as an
        // alpha plane lands in the image as grey levels.
        for (int i = 0; i < 256; ++i)
            grey[i] = RGBQUAD{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i), 0};
        InfoPtr info(AllocBitmapInfoEx(bufWidth, bufHeight, 8, grey, 256));
        NullCheck(info.get(), 0);
        return StretchDIBitsCore(dstX, dstY, dstWidth, dstHeight, srcX, srcY, srcWidth, srcHeight, bits,
                                 info.get(), rop);
    } catch (int) {
        return 0;
    }
}
