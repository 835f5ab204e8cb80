/*
 * Holds the out-of-line half of the item-record mapping. On save, PageTurn first holds an item's
 * or line's rectangle inside the printable area, logging any move, then turns it into record
 * coordinates; Narrow makes a value beyond 32 bits fail the save. On open, the builders turn a
 * record's rectangle onto the page, check it against the printable area, load the picture and
 * apply the record's settings; AddCaptionFromRecord also adds its caption and links it to the
 * owner frame. Checks fail by BoolCheck throwing int 0, which RecordBuildResult turns into a
 * result of 0.
 */
#include "App/ItemRecords.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Core/VerticalFace.h"
#include "Layout/StringItem.h"

#include <climits>
#include <string>

namespace {

constexpr int kBoldWeight = 700;
constexpr int kRenderedImageMode = 4;
constexpr int kAutomaticRotation = 4;

// BoolCheck throws int 0 for a value outside 32 bits, so the save fails instead of writing a
// wrapped coordinate.
std::int32_t Narrow(std::int64_t value)
{
    BoolCheck(value >= INT_MIN && value <= INT_MAX, 0);
    return static_cast<std::int32_t>(value);
}

bool WiderThanHigh(std::int64_t width, std::int64_t height)
{
    return width > height;
}

template <class Picture> bool PictureFileExists(const Picture& picture)
{
    return !picture.fileName.empty() && IsFile(picture.fileName);
}

template <class Picture> WideRect TurnedRecordRect(const CLayoutManager& layout, const Picture& picture)
{
    return TurnRecordRect(RecordRect(picture), layout.GetOrientation(), PageTurnHeight(layout));
}

} // namespace

// On orientation 1, x becomes height minus y and y becomes x: with height 1000, {10, 20, 110, 70}
// is stored as {930, 10, 980, 110}. Any other orientation is copied unchanged.
RECT PageTurn::Store(const RECT& r, std::int64_t height) const
{
    if (m_orientation != 1)
        return RECT{r.left, r.top, r.right, r.bottom};
    return RECT{Narrow(height - r.bottom), r.left, Narrow(height - r.top), r.right};
}

namespace {

// An edit that left an item off the printable area is a fault of its own;
// the save still writes what the open takes, and says where it had to.
void LogHeld(const RECT& r)
{
    GetProgramLog().Write("save: an item at " + std::to_string(r.left) + "," + std::to_string(r.top) + "-" +
                          std::to_string(r.right) + "," + std::to_string(r.bottom) +
                          " lay off the printable area and was written inside it");
}

} // namespace

RECT PageTurn::StoreItem(const RECT& r) const
{
    WideRect held{r.left, r.top, r.right, r.bottom};
    // HoldInPrintable reports true when it had to move the rectangle, and only then is the
    // original rectangle logged.
    if (m_printable && HoldInPrintable(*m_printable, held))
        LogHeld(r);
    return Store(NarrowRect(held));
}

RECT PageTurn::StoreLine(const RECT& r, int width) const
{
    WideRect held{r.left, r.top, r.right, r.bottom};
    if (m_printable) {
        // A line is widened by width - 1 across its length, rightwards when vertical (left ==
        // right) and downwards otherwise; HoldInPrintable is passed that widening on the matching
        // side. Width 3 gives 2.
        const std::int64_t grow = std::int64_t{width} - 1;
        const bool vertical = r.left == r.right;
        if (HoldInPrintable(*m_printable, held, vertical ? grow : 0, vertical ? 0 : grow))
            LogHeld(r);
    }
    const RECT line = NarrowRect(held);
    // For a horizontal line (top == bottom) on orientation 1, the turn uses the height less width
    // - 1. With height 1000 and width 5, a line at y 100 is stored at x 896 rather than 900, the
    // same shift LineItemFromRecord takes off when it turns the line back (1000 - 896 - 4 = 100).
    return Store(line, line.top == line.bottom ? m_height - (std::int64_t{width} - 1) : m_height);
}

RECT UnscaledRect(const CLayoutItem& item)
{
    RECT r{};
    item.GetRect(&r, false);
    return r;
}

void SplitColor(COLORREF color, std::uint8_t& r, std::uint8_t& g, std::uint8_t& b)
{
    r = static_cast<std::uint8_t>(GetRValue(color));
    g = static_cast<std::uint8_t>(GetGValue(color));
    b = static_cast<std::uint8_t>(GetBValue(color));
}

void StoreRenderedPicture(UDLPicturePart& picture, const RECT& box, int orientation)
{
    SetBox(picture, box);
    picture.rotation = orientation == 1 ? 1 : 0;
    picture.imageMode = kRenderedImageMode;
}

const CInsertImageFrameItem* CaptionOwner(const CMacroStringItem& text)
{
    return text.GetOwnerFrame();
}

void StoreChars(CStringItem& item, ZAVCharPart& part, const PageTurn& turn)
{
    LOGFONT font;
    BoolCheck(item.GetLogFont(&font), 0);
    part.faceName = PlainFaceName(font.lfFaceName);
    // A longer face or text would be cut into another one: refuse it.
    BoolCheck(FitsShiftJisField(part.faceName, kShortNameField), 0);
    part.text = item.GetText();
    BoolCheck(FitsShiftJisField(part.text, kCharTextField), 0);
    SetBox(part, turn.StoreItem(UnscaledRect(item)));
    ReadTurned(item, turn.Orientation(), [&] { part.direction = item.GetDirection(); });
    part.fixedValue = 3;
    SplitColor(item.GetTextColor(), part.textRed, part.textGreen, part.textBlue);
    SplitColor(item.GetShadowColor(), part.shadowRed, part.shadowGreen, part.shadowBlue);
    SplitColor(item.GetBackColor(), part.backRed, part.backGreen, part.backBlue);
    part.noBackground = item.HasBackColor() ? 0 : 1;
    if (item.HasShadow()) {
        const POINT offset = item.GetShadowOffset();
        part.shadowX = offset.x;
        part.shadowY = offset.y;
    }
    part.fontHeight = font.lfHeight;
    // Bit 1 is set only for a weight of exactly 700, so 600 or 800 is stored as not bold; bit 2 is
    // italic, and bold italic gives 3.
    part.style = (font.lfWeight == kBoldWeight ? 1 : 0) | (font.lfItalic ? 2 : 0);
    part.vertical = item.IsVerticalText() ? 1 : 0;
    part.charSet = font.lfCharSet;
    StoreVisible(part, item);
}

void TakePictureSettings(CImageFrameItem& frame, int imageMode, int placement, int rotation, int orientation)
{
    frame.SetImageMode(imageMode);
    frame.SetImagePlacement(placement);
    frame.SetImageRotation(rotation);
    if (orientation == 1)
        frame.Rotate(false);
}

// On orientation 0, a frame 200 wide by 100 high with an image 300 wide by 600 high is crossed,
// giving 1; a square frame or image is never crossed, giving 0. On any other orientation, matching
// shapes give 0 and anything else, square included, gives 3.
int AutomaticRotation(int orientation, const WideRect& frame, std::int64_t imageWidth,
                      std::int64_t imageHeight)
{
    const std::int64_t w = frame.right - frame.left;
    const std::int64_t h = frame.bottom - frame.top;
    if (orientation == 0) {
        const bool crossed = (WiderThanHigh(w, h) && WiderThanHigh(imageHeight, imageWidth)) ||
                             (WiderThanHigh(h, w) && WiderThanHigh(imageWidth, imageHeight));
        return crossed ? 1 : 0;
    }
    const bool same = (WiderThanHigh(w, h) && WiderThanHigh(imageWidth, imageHeight)) ||
                      (WiderThanHigh(h, w) && WiderThanHigh(imageHeight, imageWidth));
    return same ? 0 : 3;
}

template <class Picture>
std::unique_ptr<CBackgroundImageFrameItem> BackgroundFromRecord(const CLayoutManager& layout,
                                                                const Picture& picture)
{
    // A missing file drops the record before its rectangle is checked, so it never throws.
    if (!PictureFileExists(picture))
        return nullptr;
    const int orientation = layout.GetOrientation();
    const WideRect rect = TurnedRecordRect(layout, picture);
    auto frame = std::make_unique<CBackgroundImageFrameItem>();
    frame->SetLabel(GetFileNameFromPath(picture.fileName, true));
    BoolCheck(FitsPrintable(layout, rect), 0);
    frame->SetRect(NarrowRect(rect));
    BoolCheck(LoadFramePicture(*frame, picture.fileName) == 0, 0);
    // The rotation is either taken as stored or, for 4, computed from the image already loaded
    // into the frame. On that automatic path, mode and placement are set directly and the frame is
    // not given the quarter turn back that TakePictureSettings applies on orientation 1.
    if (picture.rotation != kAutomaticRotation) {
        TakePictureSettings(*frame, picture.imageMode, picture.placement, picture.rotation, orientation);
    } else {
        frame->SetImageMode(picture.imageMode);
        frame->SetImagePlacement(picture.placement);
        const CImage* image = frame->GetImageBuffer1();
        frame->SetImageRotation(AutomaticRotation(orientation, rect, image->GetWidth(), image->GetHeight()));
    }
    TakeVisible(picture, *frame);
    frame->SetDrawSuppressed(false);
    return frame;
}

template <class Picture>
std::unique_ptr<CInsertImageFrameItem> InsertFrameFromRecord(const CLayoutManager& layout,
                                                             const std::string& localizeIniPath,
                                                             const Picture& picture, bool camera)
{
    const CLocalizeScript texts(localizeIniPath);
    auto frame = std::make_unique<CInsertImageFrameItem>();
    WideRect rect;
    // In a photo-application layout, the label comes from caption 11 and the record's number, and
    // a missing caption fails the build; in a camera layout, caption 54 names frame 1 and its
    // lookup result is ignored.
    if (!camera) {
        std::string format;
        BoolCheck(texts.GetCaption(11, format), 0);
        frame->SetFrameNumber(picture.frameNumber);
        frame->SetLabel(FormatNumberedName(format, picture.frameNumber));
        rect = TurnedRecordRect(layout, picture);
    } else {
        std::string name;
        texts.GetCaption(54, name);
        frame->SetFrameNumber(1);
        frame->SetLabel(name);
        const RECT p = layout.GetPrintableRect();
        rect = WideRect{p.left, p.top, p.right, p.bottom};
    }
    BoolCheck(FitsPrintable(layout, rect), 0);
    frame->SetRect(NarrowRect(rect));
    // A picture that does not load leaves the frame empty; the build reports it.
    if (PictureFileExists(picture))
        LoadFramePicture(*frame, picture.fileName);
    TakePictureSettings(*frame, picture.imageMode, picture.placement, picture.rotation,
                        layout.GetOrientation());
    if constexpr (requires { picture.rangeLeft; }) {
        // A frame whose picture did not come in is empty: the range it kept
        // belongs to that picture, and the frame opens without it.
        const bool empty = frame->GetImageFileName().empty();
        frame->SetImageRange(
            empty ? RECT{0, 0, 0, 0}
                  : RECT{picture.rangeLeft, picture.rangeTop, picture.rangeRight, picture.rangeBottom});
        // The range is read back from the frame, so the check applies to what SetImageRange kept.
        // Each corner must lie from 0 up to the picture size inclusive: for a 640 by 480 picture,
        // {0, 0, 640, 480} passes and a right of 641 throws.
        RECT range{};
        frame->GetImageRange(&range);
        const SIZE size = frame->GetPictureSize();
        const auto inside = [&](std::int64_t x, std::int64_t y) {
            return x >= 0 && y >= 0 && x < std::int64_t{size.cx} + 1 && y < std::int64_t{size.cy} + 1;
        };
        BoolCheck(inside(range.left, range.top) && inside(range.right, range.bottom), 0);
    } else {
        frame->SetImageRange(RECT{0, 0, 0, 0});
    }
    TakeVisible(picture, *frame);
    frame->SetDrawSuppressed(false);
    return frame;
}

template <class Picture> void QueueRecordPicture(CPictureBatch& batch, const Picture& picture)
{
    if (!PictureFileExists(picture))
        return;
    batch.Add(AsStored(picture.frameNumber == 0 ? CBackgroundImageFrameItem::Recipe()
                                                : CInsertImageFrameItem::Recipe()),
              picture.fileName);
}

// A mismatch clears runOwner: with a run owner numbered 2, a record naming 3 returns null, and so
// does every later record until the caller sets a new owner.
CInsertImageFrameItem* CaptionRecordOwner(CInsertImageFrameItem*& runOwner, std::int32_t recordOwnerNumber)
{
    if (!runOwner)
        return nullptr;
    if (runOwner->GetFrameNumber() != recordOwnerNumber) {
        runOwner = nullptr;
        return nullptr;
    }
    return runOwner;
}

template <class Text>
void AddCaptionFromRecord(CLayoutManager& layout, const std::string& localizeIniPath, const Text& text,
                          CInsertImageFrameItem& owner)
{
    using Fields = CaptionFields<Text>;
    const std::int32_t ownerNumber = text.*Fields::ownerNumber;
    if (ownerNumber == 0 || ownerNumber != owner.GetFrameNumber())
        return;
    const int kind = ChooseMacroKind(owner, text.macroText);
    if (kind < 0)
        return;
    const std::string& fontKey = text.*Fields::fontKey;
    std::string face;
    if (!CLocalizeScript(localizeIniPath).GetDrawStringFont(fontKey, face))
        return;
    const WideRect rect = TurnedRecordRect(layout, text);
    BoolCheck(FitsPrintable(layout, rect), 0);
    auto item = std::make_unique<CMacroStringItem>();
    // The raw pointer outlives the move into the layout. Linking happens only after AddItem
    // succeeded, since a failed add throws first.
    CMacroStringItem* added = item.get();
    item->SetRect(NarrowRect(rect));
    item->SetMacroKind(kind);
    item->SetOwnerFrame(&owner);
    item->SetDirection(text.direction);
    if (layout.GetOrientation() == 1)
        item->Rotate(false);
    TakeVisible(text, *item);
    item->SetDrawSuppressed(false);
    BoolCheck(layout.AddItem(0, std::move(item)), 0);
    LinkMacroString(
        owner, added, kind, text.macroText,
        MacroTextSettings{fontKey, ColorOf(text.red, text.green, text.blue), text.*Fields::fontSize});
}

// These explicit instantiations cover both file kinds' parts because the template bodies live only
// in this file; a part type not listed here would not link.
template std::unique_ptr<CBackgroundImageFrameItem> BackgroundFromRecord(const CLayoutManager&,
                                                                         const ZAVPicturePart&);
template std::unique_ptr<CBackgroundImageFrameItem> BackgroundFromRecord(const CLayoutManager&,
                                                                         const UDLPicturePart&);
template std::unique_ptr<CInsertImageFrameItem>
InsertFrameFromRecord(const CLayoutManager&, const std::string&, const ZAVPicturePart&, bool);
template std::unique_ptr<CInsertImageFrameItem>
InsertFrameFromRecord(const CLayoutManager&, const std::string&, const UDLPicturePart&, bool);
template void QueueRecordPicture(CPictureBatch&, const ZAVPicturePart&);
template void QueueRecordPicture(CPictureBatch&, const UDLPicturePart&);
template void AddCaptionFromRecord(CLayoutManager&, const std::string&, const ZAVMacroStringPart&,
                                   CInsertImageFrameItem&);
template void AddCaptionFromRecord(CLayoutManager&, const std::string&, const UDLTextPart&,
                                   CInsertImageFrameItem&);
