// The page built from an editor document's draw records.
#include "App/DocumentBuildGeometry.h"
#include "App/DocumentBuildMessages.h"
#include "App/DocumentHost.h"
#include "App/FontCatalogue.h"
#include "App/ItemRecords.h"
#include "App/PaperNames.h"
#include "App/ZAVEditorDoc.h"
#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Core/VerticalFace.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutDialogs.h"
#include "Layout/LayoutManagerNames.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"
#include "Script/ZAVScript.h"

#include <climits>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kMaxBuiltPicturesAndStrings = CLayoutManager::kMaxOtherItems;
constexpr int kMaxBuiltLines = CLayoutManager::kMaxLines;
// The largest font size, in points, that a string item keeps.
constexpr int kMaxPoints = 999;
// The fallback used when there is no dialogs interface to report the screen's vertical resolution.
constexpr int kDefaultPixelsPerInch = 96;
constexpr std::uint8_t kProofQuality = 2;

int ScreenPixelsPerInch()
{
    ILayoutDialogs* dialogs = GetLayoutDialogs();
    return dialogs ? dialogs->GetScreenLogPixelsY() : kDefaultPixelsPerInch;
}

// The camera frame's rectangle as a record holds it.
WideRect CameraRecordRect(const RECT& p, int orientation)
{
    // Orientation 1 swaps the axes, so printable (10, 20, 300, 400) is held as (20, 10, 400, 300);
    // other orientations keep it as is.
    if (orientation == 1)
        return WideRect{p.top, p.left, p.bottom, p.right};
    return WideRect{p.left, p.top, p.right, p.bottom};
}

bool SameRect(const WideRect& a, const WideRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const std::int64_t product = std::int64_t{a} * b;
    // Adding half the divisor before dividing the magnitudes rounds halves away from zero. For
    // example, MulDiv(-10, 72, 96) has product -720 and magnitude (720 + 48) / 96 = 8, so the
    // result is -8 for an exact -7.5.
    const std::int64_t magnitude = (std::llabs(product) + std::llabs(std::int64_t{c}) / 2) / std::llabs(c);
    const std::int64_t result = ((product < 0) != (c < 0)) ? -magnitude : magnitude;
    if (result < INT_MIN || result > INT_MAX)
        return -1;
    return static_cast<int>(result);
}

// Returns 1 on success and 0 for any thrown code. Messages are shown only on success.
int CZAVEditorDoc::BuildFromZvdScript(CZAVScript& script)
{
    BuildMessages messages;
    try {
        CLayoutManager& layout = m_layout;
        BoolCheck(SetAuthor(script.GetAuthor()), 0);
        BoolCheck(SetTitle(script.GetTitle()), 0);
        BoolCheck(SetComment(script.GetComment()), 0);
        // A non-camera file sets the full paper, while a camera file only sets the orientation on
        // the camera layout.
        const bool camera = script.GetDSCFlag() != 0;
        if (!camera) {
            SetDSCLayout(0);
            BoolCheck(SetLayoutPaper(script.GetPaperSize(), script.GetDirection(), script.GetMarginMode(),
                                     script.GetRollPaperLength(), false),
                      0);
        } else {
            SetDSCLayout(1);
            BoolCheck(layout.SetPaperOrientation(script.GetDirection(), false), 0);
        }
        const RECT printable = layout.GetPrintableRect();
        const int orientation = layout.GetOrientation();
        bool corrected = false;
        // Set when a camera layout places a background, line or string before its first built
        // camera frame.
        bool itemBeforeFrame = false;
        CInsertImageFrameItem* owner = nullptr;
        int cameraFrames = 0;
        int picturesAndStrings = 0;
        int lines = 0;
        int nextLine = 1;
        const int count = script.GetDrawRecordCount();
        CPictureBatch batch;
        // Queues every picture first so the batch loads them together while the scope below is
        // alive.
        for (int index = 0; index < count; ++index)
            if (const ZAVDrawRecord* record = script.GetDrawRecord(index);
                record && record->type == ZAVDrawPicture)
                QueueRecordPicture(batch, record->picture);
        const CPictureBatchScope loading(batch);
        for (int index = 0; index < count; ++index) {
            const ZAVDrawRecord* found = script.GetDrawRecord(index);
            NullCheck(found, 0);
            ZAVDrawRecord record = *found;
            const int before = layout.GetItemCount(-1, -1, nullptr);
            // True when the record added exactly one item.
            const auto grew = [&] { return layout.GetItemCount(-1, -1, nullptr) == before + 1; };
            switch (record.type) {
            case ZAVDrawPicture: {
                ZAVPicturePart& picture = record.picture;
                const bool background = picture.frameNumber == 0;
                const bool cameraFrame = camera && !background;
                corrected = CorrectPictureSettings(picture, camera) || corrected;
                // Camera frames are always built with rotation 1.
                if (cameraFrame && picture.rotation != 1) {
                    picture.rotation = 1;
                    corrected = true;
                }
                // An open bottom is closed: a camera frame takes the whole printable rectangle in
                // record form, and any other picture is closed through CloseOpenBottom.
                if (picture.bottom == -1) {
                    if (cameraFrame) {
                        const WideRect r = CameraRecordRect(printable, orientation);
                        picture.left = static_cast<std::int32_t>(r.left);
                        picture.top = static_cast<std::int32_t>(r.top);
                        picture.right = static_cast<std::int32_t>(r.right);
                        picture.bottom = static_cast<std::int32_t>(r.bottom);
                    } else {
                        CloseOpenBottom(picture, printable, orientation);
                    }
                    corrected = true;
                }
                // A camera frame that differs from the printable rectangle is flagged here but not
                // moved.
                if (cameraFrame && !SameRect(RecordRect(picture), CameraRecordRect(printable, orientation)))
                    corrected = true;
                if (!cameraFrame)
                    corrected = HoldRecordInPrintable(layout, picture) || corrected;
                if (!cameraFrame) {
                    BoolCheck(BuildPictureItem(record) == 1, 0);
                } else if (cameraFrames == 0) {
                    picture.visible = 1;
                    BoolCheck(BuildPictureItem(record) == 1, 0);
                } else {
                    corrected = true;
                }
                if (!grew()) {
                    corrected = true;
                    messages.DropPicture(picture.fileName);
                    break;
                }
                if (!camera) {
                    // In a non-camera layout the new item is read at index 0 and becomes the
                    // caption owner.
                    owner = dynamic_cast<CInsertImageFrameItem*>(layout.GetItemAt(0));
                    if (owner && !picture.fileName.empty() && owner->GetImageFileName().empty()) {
                        corrected = true;
                        messages.DropPicture(picture.fileName);
                    }
                } else if (background) {
                    // A background that comes before any built camera frame marks the order as
                    // corrected at the end.
                    if (cameraFrames == 0)
                        itemBeforeFrame = true;
                } else {
                    // A camera frame is read from the last index, and its missing image name
                    // reports the picture as dropped.
                    const auto* frame = dynamic_cast<CInsertImageFrameItem*>(
                        layout.GetItemAt(layout.GetItemCount(-1, -1, nullptr) - 1));
                    if (frame && !picture.fileName.empty() && frame->GetImageFileName().empty()) {
                        corrected = true;
                        messages.DropPicture(picture.fileName);
                    }
                    // Counts only camera frames that were actually built.
                    ++cameraFrames;
                }
                // Pictures and strings share one limit.
                BoolCheck(++picturesAndStrings <= kMaxBuiltPicturesAndStrings, 0);
                break;
            }
            case ZAVDrawLine:
                // A line clears the caption owner, so a later text cannot caption a frame across
                // it.
                owner = nullptr;
                corrected = HoldLineRecordInPrintable(layout, record.line) || corrected;
                // nextLine advances even when the line is not kept.
                BoolCheck(BuildLineItem(record, nextLine++) == 1, 0);
                if (!grew()) {
                    corrected = true;
                    break;
                }
                BoolCheck(++lines <= kMaxBuiltLines, 0);
                if (camera && cameraFrames == 0)
                    itemBeforeFrame = true;
                break;
            case ZAVDrawMacroString: {
                // A camera layout has no captions.
                CInsertImageFrameItem* frame =
                    camera ? nullptr : CaptionRecordOwner(owner, record.macroString.ownerFrameNumber);
                if (!frame) {
                    corrected = true;
                    break;
                }
                corrected = HoldRecordInPrintable(layout, record.macroString) || corrected;
                BoolCheck(BuildMacroStringItem(record, frame) == 1, 0);
                if (!grew()) {
                    corrected = true;
                    break;
                }
                const auto* text = dynamic_cast<CMacroStringItem*>(layout.GetItemAt(0));
                NullCheck(text, 0);
                if (text->GetMacroKind() == 0)
                    owner = nullptr;
                break;
            }
            case ZAVDrawString: {
                owner = nullptr;
                ZAVCharPart& chars = record.chars;
                const int dpi = ScreenPixelsPerInch();
                // A negative font height gives positive points. For example, -1400 at 96 dpi gives
                // MulDiv(-1400, 72, 96) = -1050, so 1050 points; that is over 999, so the height
                // becomes -MulDiv(999, 96, 72) = -1332.
                const std::int64_t points = -std::int64_t{MulDiv(chars.fontHeight, 72, dpi)};
                if (points > kMaxPoints) {
                    chars.fontHeight = -MulDiv(kMaxPoints, dpi, 72);
                    corrected = true;
                }
                corrected = HoldRecordInPrintable(layout, chars) || corrected;
                BoolCheck(BuildStringItem(record) == 1, 0);
                if (!grew()) {
                    corrected = true;
                    break;
                }
                BoolCheck(++picturesAndStrings <= kMaxBuiltPicturesAndStrings, 0);
                if (camera && cameraFrames == 0)
                    itemBeforeFrame = true;
                // BuildStringItem may substitute the face, so a face that differs from the
                // record's name marks the font as replaced.
                if (const auto* item = dynamic_cast<CStringItem*>(layout.GetItemAt(0))) {
                    LOGFONT font;
                    item->GetLogFont(&font);
                    const bool replaced = PlainFaceName(font.lfFaceName) != chars.faceName;
                    if (replaced)
                        messages.fontReplaced = true;
                }
                break;
            }
            // Unknown record types are skipped without a correction, but they still clear the
            // caption owner.
            default:
                owner = nullptr;
                break;
            }
        }
        if (camera) {
            // A camera layout without a built frame gets one added; items placed before the frame
            // only flag a correction.
            if (cameraFrames == 0) {
                BoolCheck(AddCameraInsertFrame(), 0);
                corrected = true;
            } else if (itemBeforeFrame) {
                corrected = true;
            }
        }
        const RECT imageRect = layout.GetItemImageRect();
        const float imageScale = layout.GetItemImageScale();
        for (const auto& item : layout.GetItems()) {
            item->SetItemImageRect(imageRect);
            item->SetItemImageScale(imageScale);
        }
        RefreshView(true);
        // Keeps a correction already marked by DropPicture.
        messages.corrected = messages.corrected || corrected;
        if (!camera)
            messages.paperRefused =
                !IsPaperOffered(GetPaperSizeName(m_host.GetLocalizeIniPath(), layout.GetPaperSizeIndex()),
                                layout.GetPaperSizeIndex(), layout.GetPaperMode());
    } catch (int) {
        return 0;
    }
    ShowBuildMessages(messages);
    return 1;
}

int CZAVEditorDoc::BuildPictureItem(const ZAVDrawRecord& record)
{
    return RecordBuildResult(
        [&] { AddPictureFromRecord(m_layout, m_host.GetLocalizeIniPath(), record.picture, IsDSCLayout()); });
}

int CZAVEditorDoc::BuildLineItem(const ZAVDrawRecord& record, int number)
{
    return RecordBuildResult(
        [&] { AddLineFromRecord(m_layout, m_host.GetLocalizeIniPath(), record.line, number); });
}

int CZAVEditorDoc::BuildMacroStringItem(const ZAVDrawRecord& record, CInsertImageFrameItem* owner)
{
    return RecordBuildResult([&] {
        if (owner)
            AddCaptionFromRecord(m_layout, m_host.GetLocalizeIniPath(), record.macroString, *owner);
    });
}

int CZAVEditorDoc::BuildStringItem(const ZAVDrawRecord& record)
{
    try {
        const ZAVCharPart& chars = record.chars;
        // The record's rectangle is turned into the page's frame using the turn height.
        const WideRect rect = TurnRecordRect(WideRect{chars.left, chars.top, chars.right, chars.bottom},
                                             m_layout.GetOrientation(), PageTurnHeight(m_layout));
        auto item = std::make_unique<CStringItem>();
        item->SetLabel(chars.text);
        // A rectangle still outside the printable area throws and returns 0, and the caller's
        // check then fails the whole build.
        BoolCheck(FitsPrintable(m_layout, rect), 0);
        item->SetRect(NarrowRect(rect));
        // With empty text, 1 is returned without adding the item; the item is destroyed here, and
        // the caller's count test flags a correction.
        if (chars.text.empty())
            return 1;
        item->SetText(chars.text);
        LOGFONT font;
        font.lfHeight = chars.fontHeight;
        // Style bit 0 selects weight 700 instead of 400, and bit 1 selects italic.
        font.lfWeight = (chars.style & 1) ? 700 : 400;
        font.lfItalic = (chars.style & 2) ? 1 : 0;
        font.lfFaceName = chars.faceName;
        font.lfCharSet = chars.charSet;
        font.lfQuality = kProofQuality;
        IFontCatalogue& fonts = GetFontCatalogue();
        // An unavailable face falls back to the default interface face, then to the first sorted
        // outline name; if no outline names exist, the default face stays.
        if (!fonts.HasOutlineFamily(font.lfFaceName)) {
            font.lfFaceName = fonts.DefaultInterfaceFace();
            if (!fonts.HasOutlineFamily(font.lfFaceName)) {
                const std::vector<std::string> names = fonts.SortedOutlineNames();
                if (!names.empty())
                    font.lfFaceName = names.front();
            }
        }
        // Vertical text uses the vertical form of the face chosen above.
        if (chars.vertical == 1)
            font.lfFaceName = VerticalFaceName(font.lfFaceName);
        item->SetLogFont(&font);
        item->SetTextColor(ColorOf(chars.textRed, chars.textGreen, chars.textBlue));
        item->SetShadowColor(ColorOf(chars.shadowRed, chars.shadowGreen, chars.shadowBlue));
        // The shadow is on when either offset is nonzero.
        item->SetShadow(chars.shadowX != 0 || chars.shadowY != 0);
        item->SetBackColorOn(chars.noBackground == 0);
        item->SetBackColor(ColorOf(chars.backRed, chars.backGreen, chars.backBlue));
        item->SetShadowOffset(POINT{chars.shadowX, chars.shadowY});
        item->SetDirection(chars.direction);
        // Only in orientation 1 is the item rotated, after its rectangle and font are set.
        if (m_layout.GetOrientation() == 1)
            item->Rotate(false);
        item->SetVerticalText(chars.vertical == 1);
        item->SetVisible(chars.visible != 0);
        item->SetDrawSuppressed(false);
        // The item is inserted at index 0, which is where the build reads each newly added item.
        BoolCheck(m_layout.AddItem(0, std::move(item)), 0);
        return 1;
    } catch (int) {
        // Any thrown code, including a failed fit or a failed add, is reported as 0.
        return 0;
    }
}
