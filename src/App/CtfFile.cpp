// Composing the camera thumbnail's pictures: the page with the frame image over
// it, and the close-up of the photo frame.
#include "App/CtfFile.h"

#include "CUtilFilter/Rotate.h"
#include "Core/ErrorCheck.h"
#include "ImageProcessing/Region.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/MacroStringItem.h"
#include "Platform/AtomicFileWriter.h"

#include <QCryptographicHash>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The picture sizes are 320x240 or 240x320, and every rectangle below is in these pixels.
constexpr int kLongSide = 320;
constexpr int kShortSide = 240;
constexpr int kShortAspectSide = 214; // a 2:3 picture's short side on 320
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kTransparent = RGB(255, 255, 255);
constexpr COLORREF kOpaque = RGB(0, 0, 0);

// Rounds down rather than toward zero, so a negative value such as -0.5 becomes -1. This matters
// for the close-up origin, which is often negative.
int Floor(double value)
{
    return static_cast<int>(std::floor(value));
}

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

const CInsertImageFrameItem* FirstPhotoFrame(const CLayoutManager& layout)
{
    for (const auto& item : layout.GetItems())
        if (const auto* frame = dynamic_cast<const CInsertImageFrameItem*>(item.get()))
            return frame;
    return nullptr;
}

// True when every item before the first photo frame is a macro string; an empty list or one
// holding only macro strings also counts. For example, [macro, photo, shape] gives true and
// [macro, shape, photo] gives false.
bool PhotoInFront(const CLayoutManager& layout)
{
    for (const auto& item : layout.GetItems()) {
        if (IsKindOf<CInsertImageFrameItem>(item.get()))
            return true;
        if (!IsKindOf<CMacroStringItem>(item.get()))
            return false;
    }
    return true;
}

// Both orientations of an aspect fall into one class: 0 for 4:3, 1 for 2:3, and 2 for any other
// kind, whose close-up size CloseUpSize derives from the frame itself.
std::uint8_t AspectClass(int kind)
{
    switch (kind) {
    case CInsertImageFrameItem::Aspect4x3:
    case CInsertImageFrameItem::Aspect3x4:
        return 0;
    case CInsertImageFrameItem::Aspect2x3:
    case CInsertImageFrameItem::Aspect3x2:
        return 1;
    default:
        return 2;
    }
}

// Rotations 2 (upside down) and 4 (automatic) have no value of their own: they
// are stored as an unturned photo.
std::uint8_t PhotoOrientation(int rotation, bool portrait)
{
    switch (rotation) {
    case 1:
        return 1;
    case 3:
        return 0;
    default:
        return portrait ? 0 : 1;
    }
}

// The quarter turn to the left as it moves a rectangle of a picture `width` wide.
RECT TurnedLeft(const RECT& r, int width)
{
    // Picture width 240 with r {10,20,50,60} gives {20,190,60,230}: the old top becomes the left
    // and the distance from the right edge becomes the top.
    return RECT{r.top, width - r.right, r.bottom, width - r.left};
}

// The close-up rectangle's size for a frame w x h (layout units).
SIZE CloseUpSize(std::uint8_t aspectClass, long long w, long long h, int rotation)
{
    // Classes 0 and 1 only follow whether the frame is wider than tall. Class 2 scales by the
    // frame's ratio, and the rotation picks the long or short side. For example, an 800x400 frame
    // gives 320x160 upright and 240x120 when turned; a 300x600 frame gives 120x240 upright and
    // 160x320 when turned. The long long products keep large layout sizes from overflowing.
    const bool wide = w > h;
    if (aspectClass == 0)
        return wide ? SIZE{kLongSide, kShortSide} : SIZE{kShortSide, kLongSide};
    if (aspectClass == 1)
        return wide ? SIZE{kLongSide, kShortAspectSide} : SIZE{kShortAspectSide, kLongSide};
    const bool upright = rotation == 0 || rotation == 2;
    auto part = [](long long side, long long numerator, long long denominator) {
        return static_cast<int>(side * numerator / denominator);
    };
    // A square frame fails this test (3w < 4w) and lands in the middle case.
    if (3 * w >= 4 * h) // r of 4/3 or more
        return upright ? SIZE{kLongSide, part(kLongSide, h, w)} : SIZE{kShortSide, part(kShortSide, h, w)};
    if (4 * w > 3 * h) // between 3/4 and 4/3
        return upright ? SIZE{part(kShortSide, w, h), kShortSide} : SIZE{kShortSide, part(kShortSide, h, w)};
    return upright ? SIZE{part(kShortSide, w, h), kShortSide} : SIZE{part(kLongSide, w, h), kLongSide};
}

// A picture of the given size, black with an opaque mask; the mask is made
// transparent over `clear` and the picture white over `white`.
void CreatePicture(CImage& picture, int width, int height, const RECT& clear, const RECT& white)
{
    // The mask is cleared before the picture is whitened, and the two rectangles may differ: the
    // close-up whitens its close-up rectangle but clears the mask over the page rectangle.
    BoolCheck(picture.Create(width, height, kBlack) && picture.CreateMask(), 0);
    picture.GetMask()->FillRectLTRB(clear.left, clear.top, clear.right, clear.bottom, kTransparent);
    picture.FillRectLTRB(white.left, white.top, white.right, white.bottom, kWhite);
}

} // namespace

// Each TurnLeft makes two fresh rotation filters from the factory; the second constructor lets a
// caller supply them.
CCtfFile::CCtfFile() : CCtfFile([] { return std::make_unique<CRotate>(); })
{
}

CCtfFile::CCtfFile(RotateFactory makeRotate) : m_makeRotate(std::move(makeRotate))
{
}

CCtfFile::~CCtfFile() = default;

void CCtfFile::Init(const CLayoutManager* layout, std::string targetPath, std::string frameImagePath,
                    int quality)
{
    m_layout = layout;
    m_targetPath = std::move(targetPath);
    m_frameImagePath = std::move(frameImagePath);
    // The quality is capped at kMaxQuality and never raised. Releasing both pictures keeps a new
    // Init from reusing those of an earlier Make.
    m_quality = std::min(quality, kMaxQuality);
    m_page.Release();
    m_closeUp.Release();
}

// The steps run in this order because ComposePage and ComposeCloseUp read the fields Prepare sets.
// The page rectangle is turned only after both compose steps, which still use the unturned one. A
// non-1 result of Assemble is returned as it stands, and writing is atomic, so a failure leaves no
// partial file.
int CCtfFile::Make()
{
    try {
        NullCheck(m_layout, 0);
        // Without a photo frame there is nothing for the camera to place the
        // photo in; no file is better than one with made-up rectangles.
        const CInsertImageFrameItem* frame = FirstPhotoFrame(*m_layout);
        NullCheck(frame, 0);
        Prepare(*frame);
        ComposePage(*frame);
        ComposeCloseUp(*frame);
        if (m_fields.portrait)
            m_fields.pageRect = TurnedLeft(m_fields.pageRect, kShortSide);
        std::vector<std::uint8_t> bytes;
        if (const int assembled = Assemble(bytes); assembled != 1)
            return assembled;
        return WriteFileAtomically(m_targetPath, bytes.data(), bytes.size()) ? 1 : 0;
    } catch (int) {
        // Every thrown code is a failure: the filters' 1 ("out of memory") must
        // not read as success, nor their -1 as the quality running out.
        return 0;
    } catch (enumErrorID) {
        return 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

void CCtfFile::Prepare(const CInsertImageFrameItem& frame)
{
    const SIZE paper = m_layout->GetPaperSize();
    const PageMargins margins = m_layout->GetMargins();
    const int pageWidth = paper.cx - margins.left - margins.right;
    const int pageHeight = paper.cy - margins.top - margins.bottom;
    BoolCheck(pageWidth > 0 && pageHeight > 0, 0);

    // Fields are built locally and stored only at the end, so a failed check leaves m_fields as it
    // was.
    Fields fields;
    fields.portrait = pageHeight > pageWidth ? 1 : 0;
    const int pictureWidth = fields.portrait ? kShortSide : kLongSide;
    const int pictureHeight = fields.portrait ? kLongSide : kShortSide;
    // The scale fits the printable page into the picture. For example, a 2000x3000 page gives
    // min(240/2000, 320/3000) = 0.1067, a 213x320 page and a page rectangle of {13,0,226,320}.
    m_pageScale = std::min(static_cast<double>(pictureWidth) / pageWidth,
                           static_cast<double>(pictureHeight) / pageHeight);
    const int width = static_cast<int>(pageWidth * m_pageScale);
    const int height = static_cast<int>(pageHeight * m_pageScale);
    RECT& page = fields.pageRect;
    page.left = Floor((pictureWidth - width) * 0.5);
    page.top = Floor((pictureHeight - height) * 0.5);
    page.right = page.left + width;
    page.bottom = page.top + height;

    RECT r{};
    frame.GetRect(&r, false);
    // The frame is scaled with the page scale and offset by the page corner, then clamped into the
    // page. Each far side is clamped to at least its near side, so the rectangle is never
    // inverted.
    RECT f{Floor(r.left * m_pageScale) + page.left, Floor(r.top * m_pageScale) + page.top,
           Floor(r.right * m_pageScale) + page.left, Floor(r.bottom * m_pageScale) + page.top};
    f.left = std::clamp<int>(f.left, page.left, page.right);
    f.right = std::clamp<int>(f.right, f.left, page.right);
    f.top = std::clamp<int>(f.top, page.top, page.bottom);
    f.bottom = std::clamp<int>(f.bottom, f.top, page.bottom);
    RECT bounds = page;
    if (fields.portrait) {
        // A portrait layout's rectangles are turned with kShortSide, the portrait picture's width,
        // to match the picture that TurnLeft makes.
        f = TurnedLeft(f, kShortSide);
        bounds = TurnedLeft(page, kShortSide);
    }
    // A rectangle clamped to zero width gains one pixel, toward the left when it already sits on
    // the right bound, so it stays inside the page. The height rule below works the same way.
    if (f.right == f.left) {
        if (f.right >= bounds.right)
            --f.left;
        else
            ++f.right;
    }
    if (f.bottom == f.top) {
        if (f.bottom >= bounds.bottom)
            --f.top;
        else
            ++f.bottom;
    }
    fields.frameRect = f;

    fields.photoOrientation = PhotoOrientation(frame.GetImageRotation(), fields.portrait != 0);
    fields.aspectClass = AspectClass(frame.GetAspectKind());
    fields.photoInFront = PhotoInFront(*m_layout) ? 1 : 0;

    // The unclamped layout rectangle gives the close-up its size and scale, so a frame reaching
    // past the page is still shown whole.
    const long long w = r.right - r.left;
    const long long h = r.bottom - r.top;
    BoolCheck(w > 0 && h > 0, 0);
    const SIZE closeUpPicture = w >= h ? SIZE{kLongSide, kShortSide} : SIZE{kShortSide, kLongSide};
    m_closeUpScale =
        std::min(static_cast<double>(closeUpPicture.cx) / w, static_cast<double>(closeUpPicture.cy) / h);
    const SIZE closeUp = CloseUpSize(fields.aspectClass, w, h, frame.GetImageRotation());
    // The close-up rectangle is centred in its picture. For example, 320x214 in 320x240 gives left
    // 0 and top 13.
    m_closeUpRect.left = Floor((closeUpPicture.cx - closeUp.cx) * 0.5);
    m_closeUpRect.top = Floor((closeUpPicture.cy - closeUp.cy) * 0.5);
    m_closeUpRect.right = m_closeUpRect.left + closeUp.cx;
    m_closeUpRect.bottom = m_closeUpRect.top + closeUp.cy;

    // Computed once so that the page and the close-up agree on whether the frame image is drawn.
    m_drawsFrameImage = HasCameraDrawnContent(*m_layout);
    m_fields = fields;
}

void CCtfFile::ComposePage(const CInsertImageFrameItem& frame)
{
    const RECT& page = m_fields.pageRect;
    // The page is drawn in its own orientation and turned afterwards, so a portrait page is also
    // stored 320 wide.
    const int width = m_fields.portrait ? kShortSide : kLongSide;
    const int height = m_fields.portrait ? kLongSide : kShortSide;
    CreatePicture(m_page, width, height, page, page);
    if (m_drawsFrameImage)
        DrawFrameImage(m_page, page, m_pageScale, POINT{page.left, page.top}, frame);
    if (m_fields.portrait)
        TurnLeft(m_page);
}

void CCtfFile::ComposeCloseUp(const CInsertImageFrameItem& frame)
{
    RECT r{};
    frame.GetRect(&r, false);
    const bool wide = r.right - r.left >= r.bottom - r.top;
    const int width = wide ? kLongSide : kShortSide;
    const int height = wide ? kShortSide : kLongSide;
    CreatePicture(m_closeUp, width, height, m_fields.pageRect, m_closeUpRect);
    if (m_drawsFrameImage) {
        // The origin maps the frame's top-left corner onto the close-up rectangle's corner. With
        // r.left 1000, scale 0.2 and a left of 0, the origin x is -200, so layout x 1000 lands at
        // 0.
        const POINT origin{Floor(m_closeUpRect.left - r.left * m_closeUpScale),
                           Floor(m_closeUpRect.top - r.top * m_closeUpScale)};
        DrawFrameImage(m_closeUp, m_closeUpRect, m_closeUpScale, origin, frame);
    }
    if (height > width)
        TurnLeft(m_closeUp);
}

void CCtfFile::DrawFrameImage(CImage& target, const RECT& clip, double scale, POINT origin,
                              const CInsertImageFrameItem& frame) const
{
    // The printable rectangle is widened by one at the right and bottom and kept at least 1x1 both
    // before and after scaling, so the target rectangle is never empty.
    RECT area = m_layout->GetPrintableRect();
    area.right = std::max(area.right + 1, area.left + 1);
    area.bottom = std::max(area.bottom + 1, area.top + 1);
    RECT d{Floor(area.left * scale), Floor(area.top * scale), Floor(area.right * scale),
           Floor(area.bottom * scale)};
    d.right = std::max(d.right, d.left + 1);
    d.bottom = std::max(d.bottom, d.top + 1);
    d.left += origin.x;
    d.right += origin.x;
    d.top += origin.y;
    d.bottom += origin.y;

    CImage loaded;
    SIZE pictureSize{};
    double loadScale = 0.0;
    BoolCheck(loaded.LoadFileScaled(m_frameImagePath, Width(area), Height(area), &pictureSize, &loadScale,
                                    kWhite, 0, nullptr) == 0 &&
                  loaded.IsValid(),
              0);
    const int pw = loaded.GetWidth();
    const int ph = loaded.GetHeight();
    const double sx = static_cast<double>(Width(area)) / pw;
    const double sy = static_cast<double>(Height(area)) / ph;
    const int placement = frame.GetImagePlacement();
    BoolCheck(placement == 0 || placement == 1, 0);
    // Placement 0 fills the area with the larger scale and crops, and placement 1 fits it with the
    // smaller. For example, an area of 1000x500 with a 400x400 picture gives s 2.5 under placement
    // 0; the shown height of 1000 exceeds 500 by 200 source rows, and the source becomes rows 100
    // to 300.
    const double s = placement == 0 ? std::max(sx, sy) : std::min(sx, sy);

    RECT source{0, 0, pw, ph};
    const int shownWidth = static_cast<int>(pw * s);
    if (shownWidth > Width(area)) {
        const int excess = static_cast<int>((shownWidth - Width(area)) / s);
        source.left += excess / 2;
        source.right -= excess - excess / 2;
    }
    const int shownHeight = static_cast<int>(ph * s);
    if (shownHeight > Height(area)) {
        const int excess = static_cast<int>((shownHeight - Height(area)) / s);
        source.top += excess / 2;
        source.bottom -= excess - excess / 2;
    }
    BoolCheck(Width(source) > 0 && Height(source) > 0, 0);

    // The same clip limits both the picture and its mask, and both are unclipped before the result
    // is checked.
    CRgn region;
    BoolCheck(region.CreateRectRgnIndirect(&clip), 0);
    CImage* mask = target.GetMask();
    target.SelectClipRgn(&region);
    mask->SelectClipRgn(&region);
    const bool drawn = loaded.StretchBltTo(&target, d.left, d.top, Width(d), Height(d), source.left,
                                           source.top, Width(source), Height(source), SRCCOPY) > 0;
    bool masked = false;
    if (loaded.HasMask())
        masked = loaded.GetMask()->StretchBltTo(mask, d.left, d.top, Width(d), Height(d), source.left,
                                                source.top, Width(source), Height(source), SRCCOPY) > 0;
    else // a frame image without transparency covers the photo everywhere
        masked = mask->FillRectLTRB(d.left, d.top, d.right, d.bottom, kOpaque) != 0;
    target.SelectClipRgn(nullptr);
    mask->SelectClipRgn(nullptr);
    BoolCheck(drawn && masked, 0);
}

void CCtfFile::TurnLeft(CImage& picture) const
{
    CImage turned;
    // The new picture has swapped sides and its own mask. The picture and the mask are each turned
    // by a separate filter with no progress window, and the result replaces the picture only when
    // both succeed.
    BoolCheck(turned.Create(picture.GetHeight(), picture.GetWidth()) && turned.CreateMask(), 0);
    std::unique_ptr<CRotate> rotate = m_makeRotate();
    NullCheck(rotate.get(), 0);
    rotate->SetProgressWindow(nullptr);
    BoolCheck(rotate->ExecuteOnImages(0, &picture, &turned) == 1, 0);
    std::unique_ptr<CRotate> rotateMask = m_makeRotate();
    NullCheck(rotateMask.get(), 0);
    rotateMask->SetProgressWindow(nullptr);
    BoolCheck(rotateMask->ExecuteOnImages(0, picture.GetMask(), turned.GetMask()) == 1, 0);
    picture = std::move(turned);
}

bool HasCameraDrawnContent(const CLayoutManager& layout)
{
    // Hidden items never count, and neither do photo frames or macro strings, however many there
    // are.
    for (const auto& item : layout.GetItems())
        if (item->IsVisible() && !IsKindOf<CInsertImageFrameItem>(item.get()) &&
            !IsKindOf<CMacroStringItem>(item.get()))
            return true;
    return false;
}

std::string CtfSourceDigest(const CLayoutManager& layout, const std::vector<char>& frameImage)
{
    const CInsertImageFrameItem* frame = FirstPhotoFrame(layout);
    // Without a photo frame the digest is empty, matching Make, which writes nothing in that case.
    if (!frame)
        return {};
    RECT r{};
    frame->GetRect(&r, false);
    const SIZE paper = layout.GetPaperSize();
    const PageMargins margins = layout.GetMargins();
    const RECT printable = layout.GetPrintableRect();
    // These are the layout values Prepare, DrawFrameImage and PhotoInFront read; the quality and
    // the target path are not part of the digest.
    const int values[] = {paper.cx,
                          paper.cy,
                          margins.left,
                          margins.top,
                          margins.right,
                          margins.bottom,
                          printable.left,
                          printable.top,
                          printable.right,
                          printable.bottom,
                          r.left,
                          r.top,
                          r.right,
                          r.bottom,
                          frame->GetImageRotation(),
                          frame->GetAspectKind(),
                          frame->GetImagePlacement(),
                          PhotoInFront(layout) ? 1 : 0,
                          HasCameraDrawnContent(layout) ? 1 : 0};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The integers are hashed as raw memory, so the digest depends on the platform's int size and
    // byte order.
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(values), sizeof values));
    hash.addData(QByteArrayView(frameImage.data(), static_cast<qsizetype>(frameImage.size())));
    // The result is the hash's raw bytes, not a hex text.
    return hash.result().toStdString();
}
