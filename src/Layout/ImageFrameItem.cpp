/*
 * Keeps a frame's picture as a display copy in slot 0 of m_images, with quarter-turned copies in
 * slots 1 to 3 built only when drawing needs them, plus a working copy of the file guarded by
 * m_workingLock. LoadImage or TakePreparedPicture replace the picture and drop the turned copies.
 * DrawPicture maps the shown range into the chosen turned copy, then fits source and frame by
 * placement and clips both to the canvas before handing the pixels on. Serialize writes fields in
 * a fixed order that loading reads back in the same order, and CopyFrom duplicates every part,
 * including the working file's bytes.
 */
#include "Layout/ImageFrameItem.h"

#include "CUtilFilter/Rotate.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/PictureLimits.h"
#include "Core/TempFolders.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/ShownPicture.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Platform/Archive.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

namespace {

// Bitmap resource ids for the four turns of the empty-frame picture, loaded into slots 0 to 3 in
// order.
enum PlaceholderId : int {
    PlaceholderTurn0 = 418,
    PlaceholderTurn1 = 419,
    PlaceholderTurn2 = 420,
    PlaceholderTurn3 = 421,
};

// Turns source into dest a quarter turn, the mask too when the source has one.
bool TurnImage(int direction, CImage& source, CImage& dest, bool create)
{
    if (!source.IsValid())
        return false;
    try {
        // Swapping width and height gives a quarter-turned size, so a 800 x 600 source makes a 600
        // x 800 dest; without create, dest must already be valid or the call fails.
        if (create && !dest.Create(source.GetHeight(), source.GetWidth()))
            return false;
        if (!dest.IsValid())
            return false;
        CRotate turn;
        if (!turn.ExecuteOnImages(direction, &source, &dest))
            return false;
        if (source.HasMask()) {
            if (!dest.CreateMask())
                return false;
            CRotate turnMask;
            if (!turnMask.ExecuteOnImages(direction, source.GetMask(), dest.GetMask()))
                return false;
        }
        return true;
    } catch (enumErrorID) {
        return false;
    }
}

// A square counts as both landscape and portrait, so IsLandscape(200, 200) and IsPortrait(200,
// 200) are both true.
bool IsLandscape(int w, int h)
{
    return w >= h;
}

bool IsPortrait(int w, int h)
{
    return h >= w;
}

} // namespace

void CImageFrameItem::SetLimits(const PictureRecipe& recipe)
{
    m_minWidth = recipe.minWidth;
    m_minHeight = recipe.minHeight;
    m_maxWidth = recipe.maxWidth;
    m_maxHeight = recipe.maxHeight;
    m_maxAspect = recipe.maxAspect;
}

RECT* CImageFrameItem::GetImageRange(RECT* out) const
{
    if (out)
        *out = m_range;
    return out;
}

void CImageFrameItem::SetImageRange(const RECT& range)
{
    // Corners are sorted, so {30, 40, 10, 20} is stored as {10, 20, 30, 40}.
    m_range = RECT{std::min(range.left, range.right), std::min(range.top, range.bottom),
                   std::max(range.left, range.right), std::max(range.top, range.bottom)};
}

void CImageFrameItem::SetImageMode(int /*mode*/)
{
    m_mode = 4;
}

void CImageFrameItem::Rotate(bool clockwise)
{
    // Each clockwise step adds 1 and each other step adds 3, which is one step back modulo 4: 0
    // turned back gives 3.
    if (m_rotation >= 0 && m_rotation <= 3)
        m_rotation = (m_rotation + (clockwise ? 1 : 3)) % 4;
}

void CImageFrameItem::ReleaseTurnedImages()
{
    // Slot 0 holds the display copy itself and is kept; only the turned copies are dropped.
    for (int i = 1; i < 4; ++i)
        m_images[i].Release();
}

void CImageFrameItem::LoadStandardPlaceholders()
{
    m_images[0].LoadBitmapResource(PlaceholderTurn0);
    m_images[1].LoadBitmapResource(PlaceholderTurn1);
    m_images[2].LoadBitmapResource(PlaceholderTurn2);
    m_images[3].LoadBitmapResource(PlaceholderTurn3);
}

void CImageFrameItem::LoadPlaceholders()
{
    LoadStandardPlaceholders();
}

PictureRecipe CImageFrameItem::GetPictureRecipe(PictureReading reading) const
{
    PictureRecipe recipe;
    recipe.reading = reading;
    recipe.copy = WorkingCopyForm();
    recipe.minWidth = m_minWidth;
    recipe.minHeight = m_minHeight;
    recipe.maxWidth = m_maxWidth;
    recipe.maxHeight = m_maxHeight;
    recipe.maxAspect = m_maxAspect;
    return recipe;
}

std::string CImageFrameItem::GetImageFileName2() const
{
    const std::lock_guard lock(m_workingLock);
    // The const reader makes the deferred bitmap copy here; if that fails the flag stays set and
    // an empty path is returned, so a later call tries again.
    if (m_bitmapDeferred) {
        CWorkingFile bitmap;
        if (!MakeBitmapWorkingCopy(m_workingFile, bitmap))
            return std::string();
        // The bitmap holds the picture the stored copy held: what that carried, this carries.
        m_carried = m_carried.CopiedTo(m_workingFile, bitmap);
        m_workingFile = std::move(bitmap);
        m_bitmapDeferred = false;
    }
    return m_workingFile.Path();
}

void CImageFrameItem::SetImageFileName2(const std::string& path)
{
    const std::lock_guard lock(m_workingLock);
    m_workingFile.Assign(path);
    m_bitmapDeferred = false;
}

bool CImageFrameItem::HasWorkingCopy() const
{
    const std::lock_guard lock(m_workingLock);
    return IsFile(m_workingFile.Path());
}

CWorkingFile& CImageFrameItem::WorkingFile()
{
    const std::lock_guard lock(m_workingLock);
    m_bitmapDeferred = false;
    return m_workingFile;
}

int CImageFrameItem::LoadImage(const std::string& path, PictureReading reading)
{
    // A non-empty path is prepared from this item's recipe and taken whole; an empty one clears
    // every part of the picture below.
    if (!path.empty())
        return TakePreparedPicture(path, PreparePicture(GetPictureRecipe(reading), path));
    m_images[0].Release();
    SetImageFileName2(std::string());
    m_carried.Forget();
    m_pictureWidth = 0;
    m_pictureHeight = 0;
    m_displayScale = 1.0;
    m_fileName = path;
    m_range = RECT{};
    ReleaseTurnedImages();
    return ImageLoadOk;
}

int CImageFrameItem::TakePreparedPicture(const std::string& path, CPreparedPicture&& picture)
{
    // A refused picture returns its result before any member is touched.
    if (picture.result != ImageLoadOk)
        return picture.result;
    // The display copy and sizes are set outside the lock; only the working copy and what it
    // carries change under it.
    m_images[0] = std::move(picture.display);
    m_pictureWidth = picture.size.cx;
    m_pictureHeight = picture.size.cy;
    m_displayScale = picture.scale;
    const std::lock_guard lock(m_workingLock);
    m_workingFile = std::move(picture.working);
    m_bitmapDeferred = picture.bitmapDeferred;
    // The new working copy says for itself whether its file carries it.
    m_carried = std::move(picture.carried);
    m_fileName = path;
    // A new picture starts with no range, so the whole display copy is shown, and its old turned
    // copies no longer apply.
    m_range = RECT{};
    ReleaseTurnedImages();
    return ImageLoadOk;
}

bool CImageFrameItem::BuildDisplayImage(int rotation, bool skipBuilding)
{
    // Passed as TurnImage's create, so skipBuilding reuses the turned slots as they are and fails
    // where they are empty.
    const bool create = !skipBuilding;
    // A turned copy may be written over in place.
    m_shown.Forget();
    switch (rotation) {
    case 1:
        return TurnImage(1, m_images[0], m_images[1], create);
    // Rotation 2 reuses an existing quarter-turned copy with one more turn, and builds slot 1 on
    // the way only when neither 1 nor 3 exists.
    case 2:
        if (m_images[1].IsValid())
            return TurnImage(1, m_images[1], m_images[2], create);
        if (m_images[3].IsValid())
            return TurnImage(0, m_images[3], m_images[2], create);
        return TurnImage(1, m_images[0], m_images[1], create) &&
               TurnImage(1, m_images[1], m_images[2], create);
    case 3:
        return TurnImage(0, m_images[0], m_images[3], create);
    default:
        return false;
    }
}

int CImageFrameItem::ChooseRotation(int rotation, const RECT& source) const
{
    // Only kAutomaticRotation is decided here; any other value, even outside 0..3, is returned
    // unchanged.
    if (rotation != kAutomaticRotation)
        return rotation;
    RECT frame;
    GetRect(&frame, false);
    const int fw = frame.right - frame.left;
    const int fh = frame.bottom - frame.top;
    const int sw = source.right - source.left;
    const int sh = source.bottom - source.top;
    // Orientation 1 uses the non-strict tests, so a square frame turns any source: frame 200 x 200
    // with source 100 x 100 gives 3; orientation 0 compares strictly, so frame 300 x 200 with
    // source 400 x 600 gives 1 and squares never turn.
    if (GetOrientation() == 1) {
        if ((IsLandscape(fw, fh) && IsPortrait(sw, sh)) || (IsPortrait(fw, fh) && IsLandscape(sw, sh)))
            return 3;
    } else if (GetOrientation() == 0) {
        if ((fw > fh && sh > sw) || (fh > fw && sw > sh))
            return 1;
    }
    return 0;
}

RECT CImageFrameItem::DisplaySourceRect() const
{
    // An empty range shows the whole display copy; otherwise the range, in picture pixels, is
    // scaled into display pixels and floored: range {0, 0, 1000, 500} at scale 0.4 gives {0, 0,
    // 400, 200}.
    if (item_draw::IsEmptyRect(m_range))
        return RECT{0, 0, m_images[0].GetWidth(), m_images[0].GetHeight()};
    const auto scaled = [this](int v) { return static_cast<int>(std::floor(v * m_displayScale)); };
    return RECT{scaled(m_range.left), scaled(m_range.top), scaled(m_range.right), scaled(m_range.bottom)};
}

int CImageFrameItem::GetShownRotation() const
{
    return ChooseRotation(m_rotation, DisplaySourceRect());
}

bool CImageFrameItem::Draw(CImage* canvas, float scale, const POINT* origin, bool force)
{
    if (!MayDraw(force))
        return false;
    // Background frames draw through the picture's mask; other frames draw it whole.
    return DrawPicture(canvas, scale, origin, m_rotation, IsKindOf<CBackgroundImageFrameItem>(this));
}

bool CImageFrameItem::DrawPicture(CImage* canvas, float scale, const POINT* origin, int rotation, bool masked)
{
    if (!canvas || !canvas->IsValid())
        return false;
    RECT d;
    GetScaledRect(&d, scale);
    d = item_draw::MoveToOrigin(d, origin);
    // The frame is kept at least one pixel wide and high, so the ratios computed below never
    // divide by zero.
    d.right = std::max(d.right, d.left + 1);
    d.bottom = std::max(d.bottom, d.top + 1);
    if (item_draw::IsEmptyRect(item_draw::ClipToCanvas(d, canvas)))
        return false;

    const CImage& first = m_images[0];
    const int W = first.GetWidth();
    const int H = first.GetHeight();
    RECT s = DisplaySourceRect();
    const int chosen = ChooseRotation(rotation, s);
    // The source rectangle is mapped from slot 0's W x H into the turned copy's coordinates; with
    // W 800, H 600 and s {100, 50, 300, 250}, case 1 gives {350, 100, 550, 300}, case 2 {500, 350,
    // 700, 550} and case 3 {50, 500, 250, 700}.
    switch (chosen) {
    case 1:
        s = RECT{H - s.bottom, s.left, H - s.top, s.right};
        break;
    case 2:
        s = RECT{W - s.right, H - s.bottom, W - s.left, H - s.top};
        break;
    case 3:
        s = RECT{s.top, W - s.right, s.bottom, W - s.left};
        break;
    default:
        break;
    }
    if (chosen < 0 || chosen > 3)
        return false;
    CImage& image = m_images[chosen];
    // Slot 0 is never built, only a turned copy; a missing one is built with create set.
    if (!image.IsValid() && (chosen == 0 || !BuildDisplayImage(chosen, false)))
        return false;
    if (!image.IsValid())
        return false;

    // Widths are 64-bit so the cross products below, such as sw * dh, cannot overflow int.
    std::int64_t sw = s.right - s.left;
    std::int64_t sh = s.bottom - s.top;
    std::int64_t dw = d.right - d.left;
    std::int64_t dh = d.bottom - d.top;
    if (sw < 1 || sh < 1)
        return false;
    if (m_placement == 0) {
        // Cut the source to the frame's aspect about its centre.
        if (sw * dh > sh * dw) {
            const std::int64_t w = std::max<std::int64_t>(1, sh * dw / dh);
            s.left += static_cast<int>((sw - w) / 2);
            s.right = s.left + static_cast<int>(w);
        } else {
            const std::int64_t h = std::max<std::int64_t>(1, sw * dh / dw);
            s.top += static_cast<int>((sh - h) / 2);
            s.bottom = s.top + static_cast<int>(h);
        }
    } else if (m_placement == 1) {
        // Shrink the frame to the source's aspect about its centre.
        if (sw * dh > sh * dw) {
            const std::int64_t h = std::max<std::int64_t>(1, dw * sh / sw);
            d.top += static_cast<int>((dh - h) / 2);
            d.bottom = d.top + static_cast<int>(h);
        } else {
            const std::int64_t w = std::max<std::int64_t>(1, dh * sw / sh);
            d.left += static_cast<int>((dw - w) / 2);
            d.right = d.left + static_cast<int>(w);
        }
    }
    // Where the frame reaches past the canvas, cut it and the source in proportion.
    const RECT shown = item_draw::ClipToCanvas(d, canvas);
    if (item_draw::IsEmptyRect(shown))
        return false;
    sw = s.right - s.left;
    sh = s.bottom - s.top;
    dw = d.right - d.left;
    dh = d.bottom - d.top;
    // Source pixels per frame pixel: with sw 800 and dw 400, fx is 2, so a frame starting at -100
    // clipped to 0 moves the cut's left in by 200.
    const double fx = static_cast<double>(sw) / static_cast<double>(dw);
    const double fy = static_cast<double>(sh) / static_cast<double>(dh);
    RECT cut{s.left + static_cast<int>(std::lround((shown.left - d.left) * fx)),
             s.top + static_cast<int>(std::lround((shown.top - d.top) * fy)),
             s.left + static_cast<int>(std::lround((shown.right - d.left) * fx)),
             s.top + static_cast<int>(std::lround((shown.bottom - d.top) * fy))};
    // Rounding can close the cut up; it is kept at least one pixel wide and high.
    cut.right = std::max(cut.right, cut.left + 1);
    cut.bottom = std::max(cut.bottom, cut.top + 1);

    const int x = shown.left;
    const int y = shown.top;
    const int w = shown.right - shown.left;
    const int h = shown.bottom - shown.top;
    DrawPictureShown(image, masked, canvas, x, y, w, h, cut, &m_shown);
    return true;
}

void CImageFrameItem::Serialize(CArchive& archive)
{
    CLayoutItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(m_range.left);
        archive.WriteInt32(m_range.top);
        archive.WriteInt32(m_range.right);
        archive.WriteInt32(m_range.bottom);
        archive.WriteInt32(m_rotation);
        archive.WriteInt32(m_placement);
        archive.WriteInt32(m_mode);
        archive.WriteString(m_fileName);
        // Loading reads the fields in exactly this order, so any field added here must be added at
        // the same place there.
        archive.WriteString("\n");
        if (!m_fileName.empty()) {
            // The working copy travels like the picture, as a bitmap: a copy that
            // cannot be written fails the archive rather than reaching the paste without it.
            const std::string working = GetImageFileName2();
            const std::string clip = GetTempClipFileName(true);
            // Still deferred after GetImageFileName2 means the bitmap copy could not be made; an
            // empty working path writes the clip name without copying anything.
            if (clip.empty() || m_bitmapDeferred || (!working.empty() && !CopyFileWritable(working, clip)))
                throw CArchiveException("working copy not written");
            archive.WriteString(clip);
            archive.WriteString("\n");
            m_images[0].Serialize(archive);
            archive.WriteInt32(m_pictureWidth);
            archive.WriteInt32(m_pictureHeight);
            // The double's 64 bits are written as two 32-bit halves, low half first, and
            // reassembled in that order on loading.
            archive.WriteUInt32(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(m_displayScale)));
            archive.WriteUInt32(
                static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(m_displayScale) >> 32));
        }
        return;
    }
    m_range.left = archive.ReadInt32();
    m_range.top = archive.ReadInt32();
    m_range.right = archive.ReadInt32();
    m_range.bottom = archive.ReadInt32();
    m_rotation = archive.ReadInt32();
    m_placement = archive.ReadInt32();
    m_mode = archive.ReadInt32();
    std::string name;
    if (!archive.ReadString(name))
        throw CArchiveException("image file name missing");
    m_fileName = name;
    if (!m_fileName.empty()) {
        std::string clip;
        if (!archive.ReadString(clip))
            throw CArchiveException("clipboard file name missing");
        // A named clip file that no longer exists throws the distinct CArchiveFileGone, unlike the
        // other read failures.
        if (!clip.empty() && !IsFile(clip))
            throw CArchiveFileGone("working copy gone");
        // Taking the working file clears any deferred flag before the clip's bytes are copied into
        // a fresh file.
        CWorkingFile& working = WorkingFile();
        if (!clip.empty() && !(working.MakeFresh() && CopyFileWritable(clip, working.Path())))
            throw CArchiveException("working copy not read");
        m_images[0].Serialize(archive);
        // The loaded display copy replaces slot 0, so turned copies of the previous picture are
        // dropped.
        ReleaseTurnedImages();
        m_pictureWidth = archive.ReadInt32();
        m_pictureHeight = archive.ReadInt32();
        const std::uint64_t low = archive.ReadUInt32();
        const std::uint64_t high = archive.ReadUInt32();
        m_displayScale = std::bit_cast<double>(low | (high << 32));
    } else {
        SetImageFileName2(std::string());
        m_pictureWidth = 0;
        m_pictureHeight = 0;
        m_displayScale = 1.0;
        // With no picture, the frame falls back to the placeholder pictures, through the
        // overridable LoadPlaceholders.
        LoadPlaceholders();
    }
}

CImageFrameItem* CImageFrameItem::CopyFrom(const CImageFrameItem& other)
{
    CLayoutItem::CopyFrom(other);
    // The base part is copied even for a self copy; only the picture parts are skipped.
    if (this == &other)
        return this;
    RECT range;
    other.GetImageRange(&range);
    SetImageRange(range);
    SetImageRotation(other.GetImageRotation());
    SetImagePlacement(other.GetImagePlacement());
    SetImageMode(other.GetImageMode());
    SetImageFileName(other.GetImageFileName());
    {
        // A deferred copy is copied as it is, still deferred.
        const std::scoped_lock lock(m_workingLock, other.m_workingLock);
        m_carried.Forget();
        m_bitmapDeferred = false;
        if (!other.m_workingFile.Path().empty()) {
            // If the fresh file cannot be made or filled, this item keeps nothing carried and no
            // deferred flag.
            if (m_workingFile.MakeFresh() &&
                CopyFileWritable(other.m_workingFile.Path(), m_workingFile.Path())) {
                m_carried = other.m_carried.CopiedTo(other.m_workingFile, m_workingFile);
                m_bitmapDeferred = other.m_bitmapDeferred;
            }
        } else {
            m_workingFile.Reset();
        }
    }
    // Each slot follows the source: a valid image is copied, an empty one releases this item's
    // slot.
    for (int i = 0; i < 4; ++i) {
        if (other.m_images[i].IsValid())
            m_images[i].CopyFrom(&other.m_images[i]);
        else
            m_images[i].Release();
    }
    m_pictureWidth = other.m_pictureWidth;
    m_pictureHeight = other.m_pictureHeight;
    m_displayScale = other.m_displayScale;
    return this;
}
