/*
 * Specialises the picture frame for frames pictures are inserted into, with a frame number, up to
 * three linked text items and an aspect kind. Construction sets the insert limits and loads an
 * empty picture, so placeholders show until a picture arrives. In a DSC layout, as
 * IsActiveDocumentDSCLayout reports, placeholders, loaded rotation and placement, drawing labels,
 * selection handles and hit testing all follow other rules. Rotating swaps portrait and landscape
 * aspect kinds so the kind keeps matching the turned frame, and FitRectToAspect reshapes the
 * rectangle to that kind. Selection and visibility are passed on to the linked texts, and
 * RemoveLinkedTexts erases them from a list.
 */
#include "Layout/InsertImageFrameItem.h"

#include "Core/Geometry.h"
#include "Core/LocalizeScript.h"
#include "Core/PictureLimits.h"
#include "Layout/EmptyFrameStandIn.h"
#include "Layout/LayoutServices.h"
#include "Layout/MacroStringItem.h"
#include "Platform/Archive.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// Bitmap resource ids of the single DSC-layout placeholder, one per page orientation.
enum CameraPlaceholderId : int {
    PlaceholderCameraLandscape = 521,
    PlaceholderCameraPortrait = 522,
};

// COLORREF keeps red in the low byte, so this edge colour is red and kEdgeColor below is blue.
constexpr COLORREF kBottomEdgeColor = 0x0000FF;
constexpr COLORREF kEdgeColor = 0xFF0000;
constexpr int kEdgeWidth = 4;

// The rotation a camera layout keeps for a stored one on a page of orientation o.
int CameraRotation(int stored, int orientation)
{
    // Orientation 1 keeps only a stored 1, turned to 3; other orientations keep only a stored 3,
    // turned to 1; every other value becomes 0.
    if (orientation == 1)
        return stored == 1 ? 3 : 0;
    return stored == 3 ? 1 : 0;
}

} // namespace

CInsertImageFrameItem::CInsertImageFrameItem()
{
    SetLimits(Recipe());
    // The qualified call stays in this class even during construction, so the empty load clears
    // the picture and loads this class's placeholders.
    CInsertImageFrameItem::LoadImage(std::string());
}

PictureRecipe CInsertImageFrameItem::Recipe()
{
    return PictureRecipe{PictureRecipe::Copy::Jpeg, kMinPictureSide, kMinPictureSide,
                         kMaxPictureSide,           kMaxPictureSide, kMaxInsertPictureAspect};
}

void CInsertImageFrameItem::LoadPlaceholders()
{
    // A DSC layout shows one placeholder in slot 0 and drops the turned slots, so they are built
    // from it if needed.
    if (IsActiveDocumentDSCLayout()) {
        GetImageBuffer2()->Release();
        GetImageBuffer3()->Release();
        GetImageBuffer4()->Release();
        GetImageBuffer1()->LoadBitmapResource(
            GetActiveDocumentOrientation() == 1 ? PlaceholderCameraLandscape : PlaceholderCameraPortrait);
        return;
    }
    LoadStandardPlaceholders();
}

int CInsertImageFrameItem::LoadImage(const std::string& path, PictureReading reading)
{
    if (!path.empty())
        return CImageFrameItem::LoadImage(path, reading);
    // The base load with an empty path clears the picture; the names and range are then cleared as
    // well, and the placeholders reloaded into the emptied slots.
    CImageFrameItem::LoadImage(path);
    SetImageFileName(std::string());
    SetImageFileName2(std::string());
    SetImageRange(RECT{});
    LoadPlaceholders();
    return ImageLoadOk;
}

bool CInsertImageFrameItem::ExportImage(const std::string& path, const std::uint8_t* pixels, int width,
                                        int height, PictureReading reading)
{
    return WriteWorkingCopy(GetPictureRecipe(reading), path, pixels, width, height, WorkingFile(),
                            CarriedPicture());
}

void CInsertImageFrameItem::Serialize(CArchive& archive)
{
    CImageFrameItem::Serialize(archive);
    if (archive.IsStoring()) {
        archive.WriteInt32(m_frameNumber);
        // Links and switches are not carried: the texts are relinked by their owner.
        for (int i = 0; i < 10; ++i)
            archive.WriteInt32(0);
        archive.WriteInt32(m_aspectKind);
        return;
    }
    m_frameNumber = archive.ReadInt32();
    for (int i = 0; i < 3; ++i) {
        // The stored link values are read and dropped, and each slot is left empty.
        archive.ReadInt32();
        m_linked[i] = nullptr;
    }
    m_infoOption = archive.ReadInt32();
    m_showExposure = archive.ReadInt32();
    m_showFNumber = archive.ReadInt32();
    m_showISO = archive.ReadInt32();
    m_showCamera = archive.ReadInt32();
    m_showFlash = archive.ReadInt32();
    m_showFullPath = archive.ReadInt32();
    m_infoFontKey.clear();
    m_infoFontName.clear();
    m_infoFontSize = 0;
    m_infoTextColor = 0;
    m_aspectKind = archive.ReadInt32();
    // In a DSC layout a loaded frame always crops its source to the frame, and its rotation is
    // narrowed by CameraRotation to 0 or one quarter turn.
    if (IsActiveDocumentDSCLayout()) {
        SetImagePlacement(0);
        SetImageRotation(CameraRotation(GetImageRotation(), GetActiveDocumentOrientation()));
    }
}

bool CInsertImageFrameItem::Draw(CImage* canvas, float scale, const POINT* origin, bool force)
{
    if (!MayDraw(force) || !canvas || !canvas->IsValid())
        return false;
    RECT d;
    GetScaledRect(&d, scale);
    d = item_draw::MoveToOrigin(d, origin);
    if (item_draw::IsEmptyRect(item_draw::ClipToCanvas(d, canvas)))
        return false;
    if (GetImageFileName().empty())
        DrawEmpty(canvas, scale, origin);
    else
        DrawPicture(canvas, scale, origin, GetImageRotation(), false);
    // DSC layouts and forced draws skip the frame number and the coloured edges.
    if (IsActiveDocumentDSCLayout() || force)
        return true;

    char number[16];
    std::snprintf(number, sizeof number, "%d", m_frameNumber);
    CImageDC* dc = canvas->GetDC();
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    RECT textRect = d;
    dc->DrawText(number, -1, &textRect, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc->SetBkMode(oldMode);

    const int L = d.left;
    const int T = d.top;
    const int R = d.right - 1;
    const int B = d.bottom - 1;
    struct Edge
    {
        int x1, y1, x2, y2;
    };
    const Edge edges[4] = {
        {L, B, R, B}, {L, T, L, B}, {L, T, R, T}, {R, T, R, B}}; // bottom, left, top, right
    int red = 0;
    switch (GetImageRotation()) {
    case 1:
        red = 1;
        break;
    case 2:
        red = 2;
        break;
    case 3:
        red = 3;
        break;
    default:
        break;
    }
    // Blue edges are drawn first, so the red edge is drawn last over the shared corners.
    for (int i = 0; i < 4; ++i)
        if (i != red)
            canvas->DrawLine(edges[i].x1, edges[i].y1, edges[i].x2, edges[i].y2, kEdgeWidth, kEdgeColor,
                             PS_SOLID);
    canvas->DrawLine(edges[red].x1, edges[red].y1, edges[red].x2, edges[red].y2, kEdgeWidth, kBottomEdgeColor,
                     PS_SOLID);
    return true;
}

void CInsertImageFrameItem::DrawEmpty(CImage* canvas, float scale, const POINT* origin)
{
    const EmptyFrameLook look = GetActiveEmptyFrameLook();
    switch (look.show) {
    case EmptyFrameShow::ChosenPicture:
        if (look.chosen)
            DrawStandIn(*look.chosen, *this, GetOrientation(), StandInRotation(*this, GetOrientation()),
                        canvas, scale, origin);
        break;
    case EmptyFrameShow::Grey:
        FillEmptyFrame(*this, canvas, scale, origin);
        break;
    case EmptyFrameShow::Nothing:
        break;
    case EmptyFrameShow::Samples:
        // Samples draws the frame's own placeholder images through the normal picture path.
        DrawPicture(canvas, scale, origin, GetImageRotation(), false);
        break;
    }
}

void CInsertImageFrameItem::DrawSelection(CImage* canvas, const POINT* origin)
{
    static constexpr int all[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // All eight indices are passed, but the count is 0 in a DSC layout and 8 otherwise.
    DrawSelectionFrame(canvas, origin, true, all, IsActiveDocumentDSCLayout() ? 0 : 8);
}

int CInsertImageFrameItem::HitTest(POINT point)
{
    if (!IsActiveDocumentDSCLayout())
        return CImageFrameItem::HitTest(point);
    RECT r;
    GetScaledRect(&r, GetScale());
    // In a DSC layout the answer is only 1 for a hit within the widened rectangle, or 0.
    return HitWidened(point, r) ? 1 : 0;
}

void CInsertImageFrameItem::SetSelected(bool selected)
{
    CImageFrameItem::SetSelected(selected);
    for (CMacroStringItem* text : m_linked)
        if (text)
            text->SetSelected(selected);
}

void CInsertImageFrameItem::SetVisible(bool visible)
{
    CImageFrameItem::SetVisible(visible);
    for (CMacroStringItem* text : m_linked)
        if (text)
            text->SetVisible(visible);
}

void CInsertImageFrameItem::SetImagePlacement(int placement)
{
    // Placement 2 is stored as 0, so this frame only ever holds placements other than 2.
    CImageFrameItem::SetImagePlacement(placement == 2 ? 0 : placement);
}

void CInsertImageFrameItem::Rotate(bool clockwise)
{
    CImageFrameItem::Rotate(clockwise);
    // A quarter turn swaps 2x3 with 3x2 and 4x3 with 3x4; other kinds are left as they are.
    switch (m_aspectKind) {
    case Aspect2x3:
        m_aspectKind = Aspect3x2;
        break;
    case Aspect3x2:
        m_aspectKind = Aspect2x3;
        break;
    case Aspect4x3:
        m_aspectKind = Aspect3x4;
        break;
    case Aspect3x4:
        m_aspectKind = Aspect4x3;
        break;
    default:
        break;
    }
}

int CInsertImageFrameItem::GetEffectiveRotation() const
{
    const int r = GetImageRotation();
    // Orientation 1 adds one quarter turn modulo 4, so a stored 3 becomes 0; rotations outside
    // 0..3 come back unchanged.
    if (GetOrientation() == 1 && r >= 0 && r <= 3)
        return (r + 1) % 4;
    return r;
}

void CInsertImageFrameItem::ApplyInfoFontKey(const std::string& key)
{
    m_infoFontKey = key;
    std::string face;
    // When the localise script names no face for the key, or an empty one, the key itself is used
    // as the face.
    if (!CLocalizeScript(GetLayoutLocalizeIniPath()).GetDrawStringFont(key, face) || face.empty())
        face = key;
    m_infoFontName = face;
}

void CInsertImageFrameItem::ApplyInfoFontFace(const std::string& face)
{
    m_infoFontName = face;
    const CLocalizeScript script(GetLayoutLocalizeIniPath());
    const auto names = [&script, &face](const std::string& key) {
        std::string named;
        return !key.empty() && script.GetDrawStringFont(key, named) && named == face;
    };
    // The current key is kept while it still names the face; otherwise the first of kInfoFontKeys
    // naming it is taken, and if none does the key stays as it was.
    if (names(m_infoFontKey))
        return;
    for (const char* key : kInfoFontKeys)
        if (names(key)) {
            m_infoFontKey = key;
            return;
        }
}

CInsertImageFrameItem* CInsertImageFrameItem::CopyFrom(const CInsertImageFrameItem& other)
{
    CImageFrameItem::CopyFrom(other);
    SetFrameNumber(other.GetFrameNumber());
    SetLinkedText1(other.GetLinkedText1());
    SetLinkedText2(other.GetLinkedText2());
    SetLinkedText3(other.GetLinkedText3());
    SetShowExposureTime(other.ShowsExposureTime());
    SetShowFNumber(other.ShowsFNumber());
    SetShowISO(other.ShowsISO());
    SetShowCameraName(other.ShowsCameraName());
    SetShowFlash(other.ShowsFlash());
    SetShowFullPath(other.ShowsFullPath());
    SetInfoFontKey(other.GetInfoFontKey());
    SetInfoFontName(other.GetInfoFontName());
    SetInfoFontSize(other.GetInfoFontSize());
    SetInfoTextColor(other.GetInfoTextColor());
    return this;
}

bool CInsertImageFrameItem::RemoveLinkedTexts(LayoutItemList* list)
{
    if (!list)
        return false;
    // A slot is cleared only when its text is found and erased; a text not in the list keeps its
    // pointer. The result is false only for a null list.
    for (CMacroStringItem*& text : m_linked) {
        if (!text)
            continue;
        const auto found =
            std::find_if(list->begin(), list->end(),
                         [text](const std::unique_ptr<CLayoutItem>& item) { return item.get() == text; });
        if (found != list->end()) {
            list->erase(found);
            text = nullptr;
        }
    }
    return true;
}

void CInsertImageFrameItem::GetAspectRatio(int* width, int* height) const
{
    // Kinds other than the four listed leave both outputs untouched.
    if (!width || !height)
        return;
    switch (m_aspectKind) {
    case Aspect2x3:
        *width = 2;
        *height = 3;
        break;
    case Aspect3x2:
        *width = 3;
        *height = 2;
        break;
    case Aspect4x3:
        *width = 4;
        *height = 3;
        break;
    case Aspect3x4:
        *width = 3;
        *height = 4;
        break;
    default:
        break;
    }
}

void CInsertImageFrameItem::FitRectToAspect()
{
    // Only kinds from Aspect2x3 to Aspect3x4 in value are fitted, the range GetAspectRatio fills;
    // others leave the rectangle as it is.
    if (m_aspectKind < Aspect2x3 || m_aspectKind > Aspect3x4)
        return;
    int w = 0;
    int h = 0;
    GetAspectRatio(&w, &h);
    RECT r;
    GetRect(&r, false);
    Rect rect{r.left, r.top, r.right, r.bottom};
    AdjustRectToAspect(rect, w, h, 0, 0);
    SetRect(RECT{rect.left, rect.top, rect.right, rect.bottom});
}
