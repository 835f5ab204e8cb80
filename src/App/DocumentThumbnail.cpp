// The layout thumbnail "THUMB.USF": the page shrunk to 160 pixels on its
// longer side, frames without a picture shown as the settings ask.
#include "App/AppSettings.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/TempFolders.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/Region.h"
#include "Layout/EmptyFrameStandIn.h"
#include "Platform/AtomicFileWriter.h"

#include <cmath>
#include <optional>

namespace {

constexpr int kThumbnailSide = 160;
constexpr int kThumbnailMinSide = 80;
constexpr int kThumbnailQuality = 100;
constexpr int kDefaultInsertPicture = 520;
constexpr COLORREF kAroundPage = RGB(229, 229, 229);
constexpr COLORREF kPage = RGB(255, 255, 255);

} // namespace

// The chosen picture is used only when the settings ask for it and the temporary insert-frame
// image folder exists; otherwise chosen keeps the look's default, and the drawing below leaves
// empty frames blank under ChosenPicture unless chosen is set.
EmptyFrameLook CZAVEditorDoc::GetEmptyFrameLook()
{
    EmptyFrameLook look;
    look.show = EmptyFrameShowOf(Settings().GetInsertFrameImage());
    // The chosen picture is shown while its folder holds it.
    if (look.show == EmptyFrameShow::ChosenPicture && IsDirectory(GetTempInsertFrameImageFolder(false)))
        look.chosen = &m_insertFramePrototype;
    return look;
}

// Scales the page by the smaller of the two ratios to the 160 side, so the longer side becomes
// 160. For example, paper 2100 x 2970 gives sx 0.0762 and sy 0.05387, so scale is sy, width
// floor(2100 x 0.05387) = 113 and height 160. Any failed BoolCheck or NullCheck throws an int,
// which makes the result false.
bool CZAVEditorDoc::DrawLayoutThumbnail(CImage& image)
{
    try {
        CLayoutManager& layout = m_layout;
        const SIZE paper = layout.GetPaperSize();
        // Zero or negative paper sides would divide by zero in the ratios below.
        BoolCheck(paper.cx > 0 && paper.cy > 0, 0);
        const double sx = static_cast<double>(kThumbnailSide) / paper.cx;
        const double sy = static_cast<double>(kThumbnailSide) / paper.cy;
        double scale = sx;
        int width = kThumbnailSide;
        int height = kThumbnailSide;
        // A square page takes the sx branch, and floor(paper.cy x sx) then gives 160 again.
        if (sx <= sy)
            height = static_cast<int>(std::floor(paper.cy * sx));
        else {
            scale = sy;
            width = static_cast<int>(std::floor(paper.cx * sy));
        }
        RECT page{0, 0, width, height};
        // A side under 80 is widened to 80 and the page is centred in it, leaving grey on both
        // sides. For example, a width of 53 gives move (80 - 53) / 2 = 13, so the page spans
        // 13..66 of an image 80 wide.
        if (width < kThumbnailMinSide) {
            const int move = (kThumbnailMinSide - width) / 2;
            page.left += move;
            page.right += move;
            width = kThumbnailMinSide;
        }
        if (height < kThumbnailMinSide) {
            const int move = (kThumbnailMinSide - height) / 2;
            page.top += move;
            page.bottom += move;
            height = kThumbnailMinSide;
        }

        // The image starts as the grey surround, then the page area is painted white. The clip
        // keeps items that reach past the page off the surround.
        BoolCheck(image.Create(width, height, kAroundPage), 0);
        image.FillRectLTRB(page.left, page.top, page.right, page.bottom, kPage);
        CRgn clip;
        BoolCheck(clip.CreateRectRgnIndirect(&page), 0);
        image.SelectClipRgn(&clip);

        const float s = static_cast<float>(scale);
        const PageMargins margins = layout.GetMargins();
        // The scaled top-left margin corner, shifted by the centring move, is the origin each
        // item's scaled rectangle is added to.
        POINT pageOrigin{margins.left, margins.top};
        layout.ScalePoint(&pageOrigin, s);
        pageOrigin.x += page.left;
        pageOrigin.y += page.top;

        const EmptyFrameLook look = GetEmptyFrameLook();
        const int orientation = layout.GetOrientation();
        // Made for the first empty frame only: a frame's making loads its
        // four stand-in pictures, and most pages have none to stand in for.
        std::optional<CInsertImageFrameItem> defaultFrame;
        // Built on first call and reused for every later empty frame. Its load failure throws like
        // the checks above.
        const auto standIn = [&]() -> CInsertImageFrameItem& {
            if (!defaultFrame) {
                defaultFrame.emplace();
                BoolCheck(defaultFrame->GetImageBuffer1()->LoadBitmapResource(kDefaultInsertPicture), 0);
                // Only the first buffer holds the default resource picture; the other three are
                // released so that only that one picture is drawn.
                defaultFrame->GetImageBuffer2()->Release();
                defaultFrame->GetImageBuffer3()->Release();
                defaultFrame->GetImageBuffer4()->Release();
                defaultFrame->SetVisible(true);
                defaultFrame->SetDrawSuppressed(false);
            }
            return *defaultFrame;
        };

        // Items are drawn from the highest index down to 0, so a lower-index item is painted over
        // a higher one where they overlap.
        for (int index = layout.GetItemCount(-1, -1, nullptr) - 1; index >= 0; --index) {
            CLayoutItem* item = layout.GetItemAt(index);
            NullCheck(item, 0);
            if (!item->IsVisible())
                continue;
            RECT scaled{};
            item->GetScaledRect(&scaled, s);
            const POINT at{scaled.left + pageOrigin.x, scaled.top + pageOrigin.y};
            auto* frame = dynamic_cast<CInsertImageFrameItem*>(item);
            if (!frame || !frame->GetImageFileName().empty()) {
                item->Draw(&image, s, &at, true);
                continue;
            }
            // The page shows the standard samples; the thumbnail, the one default picture.
            if (look.show == EmptyFrameShow::Samples)
                DrawStandIn(standIn(), *frame, orientation,
                            IsDSCLayout() ? 0 : StandInRotation(*frame, orientation), &image, s, &at);
            else if (look.show == EmptyFrameShow::ChosenPicture && look.chosen)
                DrawStandIn(*look.chosen, *frame, orientation, StandInRotation(*frame, orientation), &image,
                            s, &at);
            else if (look.show == EmptyFrameShow::Grey)
                FillEmptyFrame(*frame, &image, s, &at);
        }
        // The clip is taken off the image while clip is still in scope, before the end of the
        // block.
        image.SelectClipRgn(nullptr);
    } catch (int) {
        return false;
    }
    return true;
}

// Returns 1 on success and 0 on failure. When the layout was opened with a layout thumbnail, and
// the remembered one hands back its bytes for this drawing, those bytes are written unchanged
// instead of being encoded again.
int CZAVEditorDoc::WriteLayoutThumbnail(const std::string& path)
{
    CImage image;
    if (!DrawLayoutThumbnail(image))
        return 0;
    if (m_openedThumbnailKind == ThumbnailKind::Layout)
        if (const auto carried = m_openedThumbnail.Take(image))
            return WriteFileAtomically(path, carried->data(), carried->size()) ? 1 : 0;
    return image.SaveAsJpeg(path, 0, kThumbnailQuality) == ImageFileOk ? 1 : 0;
}

void CZAVEditorDoc::FollowLayoutThumbnail(const std::string& path)
{
    m_openedThumbnail.Follow(path);
}

// The kind is recorded even when drawing fails. A failed drawing forgets the remembered thumbnail,
// so a later write always encodes afresh.
void CZAVEditorDoc::RememberLayoutThumbnail(const std::string& path, ThumbnailKind kind)
{
    m_openedThumbnailKind = kind;
    CImage image;
    if (DrawLayoutThumbnail(image))
        m_openedThumbnail.Remember(path, image);
    else
        m_openedThumbnail.Forget();
}
