// The dialog edits of single items and the frame and background commands of
// the item menus.
#include "Core/Geometry.h"
#include "Core/Path.h"
#include "Core/VerticalFace.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutDialogs.h"
#include "Layout/LayoutManager.h"
#include "Layout/LayoutManagerHost.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"
#include "Layout/UndoInfo.h"

#include <cmath>
#include <utility>

namespace {

// A zero denominator returns value unchanged. Otherwise the result is rounded to nearest:
// 16*120/96 gives 20.
int MulDivRounded(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return value;
    return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

// A screen that reports no positive resolution is treated as 96 per inch, so the conversion
// becomes identity.
int ScreenLogPixelsY(ILayoutDialogs& dialogs)
{
    const int dpi = dialogs.GetScreenLogPixelsY();
    return dpi > 0 ? dpi : 96;
}

// The message for a LoadImage refusal.
int PictureRefusalTextId(int result)
{
    // Any refusal other than too large or too small shares one general message.
    switch (result) {
    case ImageLoadTooLarge:
        return 146;
    case ImageLoadTooSmall:
        return 147;
    default:
        return 25;
    }
}

// Without a host or an active view, nothing is shown.
void ShowMessage(int textId)
{
    ILayoutManagerHost* host = GetLayoutManagerHost();
    if (ILayoutView* view = host ? host->GetActiveEditorView() : nullptr)
        view->ShowLocalizedMessage(textId, MB_ICONHAND);
}

// Returns the first match in list order. Frames without a picture file are skipped.
template <class Frame> Frame* FirstSelectedWithImage(const LayoutItemList& items)
{
    for (const auto& item : items) {
        auto* frame = dynamic_cast<Frame*>(item.get());
        if (frame && frame->IsSelected() && !frame->GetImageFileName().empty())
            return frame;
    }
    return nullptr;
}

Rect ToRect(const RECT& r)
{
    return Rect{r.left, r.top, r.right, r.bottom};
}

RECT ToRECT(const Rect& r)
{
    return RECT{r.left, r.top, r.right, r.bottom};
}

// The picture's proportions as large as fit the rect, held at its top-left.
RECT FitPictureInRect(const RECT& rect, int width, int height)
{
    return ToRECT(FitRectInRect(ToRect(rect), Rect{0, 0, width, height}, false, true));
}

} // namespace

// On cancel the record is destroyed and the pending undo is left as it was. On OK it becomes the
// pending undo, followed by the selection and content notifications.
bool CLayoutManager::HoldDialogRecord(std::unique_ptr<CUndoInfo> record, bool ok)
{
    if (!ok)
        return false;
    SetPendingUndo(std::move(record));
    Notify(LayoutChangeSelection);
    Notify(LayoutChangeContent);
    return true;
}

// Only the tool-3 editing acts on a double click. An unselected item is selected and reported
// first, so the dialog and the tool box refer to it.
void CLayoutManager::OnLButtonDblClk(int /*flags*/, POINT point)
{
    point = ToItemPoint(point);
    if (m_drag.currentTool == 3) {
        m_drag.hitItem = nullptr;
        m_drag.hitCode = HitTestItems(point, &m_drag.hitItem);
        CLayoutItem* item = m_drag.hitCode != 0 ? m_drag.hitItem : nullptr;
        if (item) {
            if (!item->IsSelected()) {
                item->SetSelected(true);
                NotifyToolBox(item);
                Notify(LayoutChangeSelection);
            }
            EditItemProperties(item);
        }
    }
    if (m_drag.currentTool == 3 || InScaledPrintable(point))
        SetHoverCursor();
}

void CLayoutManager::EditItemProperties(CLayoutItem* item)
{
    if (!item)
        return;
    // The pending undo is replaced only after the colour is confirmed, and the record is taken
    // before the colour is set. The chosen colour also becomes the default for new lines.
    if (auto* line = dynamic_cast<CLineItem*>(item)) {
        ILayoutDialogs* dialogs = GetLayoutDialogs();
        COLORREF color = line->GetColor();
        if (!dialogs || !dialogs->ChooseColor(color))
            return;
        DeletePendingUndo();
        auto record = std::make_unique<CChangeLineUndoInfo>();
        record->Add(line);
        line->SetColor(color);
        m_itemDefaults.lineColor = color;
        HoldDialogRecord(std::move(record), true);
        return;
    }
    if (auto* text = dynamic_cast<CStringItem*>(item)) {
        // The record captures the text before the dialog. Passing the item means EditStringItem
        // builds no record of its own.
        auto record = std::make_unique<CChangeStringUndoInfo>();
        record->Add(text);
        HoldDialogRecord(std::move(record), EditStringItem(text));
        return;
    }
    if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item)) {
        auto record = std::make_unique<CChangeImageFrameUndoInfo>(background);
        HoldDialogRecord(std::move(record), EditTransparency(background));
        return;
    }
    // A frame without a picture opens the picture chooser. One with a picture opens the range
    // dialog, each with its own kind of undo record.
    if (auto* frame = dynamic_cast<CInsertImageFrameItem*>(item)) {
        if (frame->GetImageFileName().empty()) {
            auto record = std::make_unique<CChangeImageFrameUndoInfo>(frame);
            HoldDialogRecord(std::move(record), ApplyImageToFrame(frame));
        } else {
            auto record = std::make_unique<CChangeInsertImageFrameUndoInfo>();
            record->Add(frame);
            HoldDialogRecord(std::move(record), SelectImageRange(frame));
        }
        return;
    }
    // A text that belongs to a frame opens that frame's image-info editing instead.
    if (auto* macro = dynamic_cast<CMacroStringItem*>(item); macro && macro->GetOwnerFrame())
        EditImageInfo(macro->GetOwnerFrame());
}

bool CLayoutManager::EditStringItem(CStringItem* item)
{
    std::unique_ptr<CChangeStringUndoInfo> own;
    // With no item given, the first selected text is edited and this call keeps its own undo
    // record. Otherwise the caller holds the record.
    if (!item) {
        item = dynamic_cast<CStringItem*>(GetFirstSelectedItem(&IsKindOf<CStringItem>));
        if (!item)
            return false;
        own = std::make_unique<CChangeStringUndoInfo>();
        own->Add(item);
    }
    ILayoutDialogs* dialogs = GetLayoutDialogs();
    if (!dialogs)
        return false;
    const int dpi = ScreenLogPixelsY(*dialogs);
    StringItemFontValues values;
    item->GetLogFont(&values.font);
    // Only a font with a face name is converted. Its height goes from 1/96 inch to screen pixels,
    // so -16 at 120 dpi shows as -20.
    const bool converted = !values.font.lfFaceName.empty();
    if (converted) {
        values.font.lfFaceName = PlainFaceName(values.font.lfFaceName);
        values.font.lfHeight = MulDivRounded(values.font.lfHeight, dpi, 96);
    }
    values.flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_TTONLY | CF_NOVERTFONTS;
    values.text = item->GetText();
    values.textColor = item->GetTextColor();
    values.shadowOffset = item->GetShadowOffset();
    values.shadowColor = item->GetShadowColor();
    values.shadow = item->HasShadow();
    values.backColor = item->GetBackColor();
    values.backColorOn = item->HasBackColor();
    values.vertical = item->IsVerticalText();
    if (dialogs->RunStringItemFontDialog(values) != IDOK)
        return false;

    // The dialog works in screen pixels; the item keeps 1/96 inch, so that
    // confirming the dialog unchanged keeps the size on any screen.
    if (converted)
        values.font.lfHeight = MulDivRounded(values.font.lfHeight, 96, dpi);
    const bool wasVertical = item->IsVerticalText();
    SetTextAndName(*item, values.text);
    item->SetLogFont(&values.font);
    item->SetTextColor(values.textColor);
    item->SetShadowOffset(values.shadowOffset);
    item->SetShadowColor(values.shadowColor);
    item->SetShadow(values.shadow);
    item->SetBackColor(values.backColor);
    item->SetBackColorOn(values.backColorOn);
    // Rotate runs only when the direction changed, after the new font and text are in place.
    item->SetVerticalText(values.vertical);
    if (values.vertical != wasVertical)
        item->Rotate(values.vertical);
    if (own)
        HoldDialogRecord(std::move(own), true);
    // The edited font and colour become the defaults for the next text.
    m_itemDefaults.font = values.font;
    // A text made next is written across until the user asks otherwise.
    m_itemDefaults.font.lfFaceName = PlainFaceName(values.font.lfFaceName);
    m_itemDefaults.textColor = values.textColor;
    return true;
}

bool CLayoutManager::EditTransparency(CBackgroundImageFrameItem* item)
{
    std::unique_ptr<CChangeImageFrameUndoInfo> own;
    if (!item) {
        item = FirstSelectedWithImage<CBackgroundImageFrameItem>(m_items);
        if (!item)
            return false;
        own = std::make_unique<CChangeImageFrameUndoInfo>(item);
    }
    ILayoutDialogs* dialogs = GetLayoutDialogs();
    // Only a dialog result of 1 counts as confirmed.
    const bool ok = dialogs && dialogs->RunPictureTransparencyDialog(*item) == 1;
    return own ? HoldDialogRecord(std::move(own), ok) : ok;
}

bool CLayoutManager::SelectImageRange(CInsertImageFrameItem* item)
{
    std::unique_ptr<CChangeInsertImageFrameUndoInfo> own;
    if (!item) {
        item = FirstSelectedWithImage<CInsertImageFrameItem>(m_items);
        if (!item)
            return false;
        own = std::make_unique<CChangeInsertImageFrameUndoInfo>();
        own->Add(item);
    }
    ILayoutDialogs* dialogs = GetLayoutDialogs();
    // As with the transparency dialog, only a result of 1 counts as confirmed.
    const bool ok = dialogs && dialogs->RunPictureRangeDialog(*item) == 1;
    return own ? HoldDialogRecord(std::move(own), ok) : ok;
}

bool CLayoutManager::ApplyImageToFrame(CImageFrameItem* item)
{
    std::unique_ptr<CChangeImageFrameUndoInfo> own;
    if (!item) {
        // With no item given, only a selected insert frame is looked up, never a background. The
        // record is kept here.
        item = dynamic_cast<CImageFrameItem*>(GetFirstSelectedItem(&IsKindOf<CInsertImageFrameItem>));
        if (!item)
            return false;
        own = std::make_unique<CChangeImageFrameUndoInfo>(item);
    }
    auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item);
    if (!background && !dynamic_cast<CInsertImageFrameItem*>(item))
        return false;
    ILayoutDialogs* dialogs = GetLayoutDialogs();
    std::string path;
    std::string taken;
    // The chooser may try each picture while it is open. An accepted path is stored in taken. A
    // refusal returns its message id with the prepared picture's size, so the dialog can report
    // it.
    const PictureTaker take = [item, &taken](const std::string& chosen) -> std::optional<PictureRefusal> {
        CPreparedPicture picture = PreparePicture(item->GetPictureRecipe(), chosen);
        const SIZE size = picture.size;
        const int result = item->TakePreparedPicture(chosen, std::move(picture));
        if (result == ImageLoadOk) {
            taken = chosen;
            return std::nullopt;
        }
        return PictureRefusal{PictureRefusalTextId(result), size};
    };
    if (!dialogs || dialogs->RunSelectImageDialog(background ? 1 : 0, path, take) != IDOK)
        return false;
    // A chooser that did not try the picture itself leaves it to be told here.
    if (taken.empty() || taken != path) {
        // The confirmed path is loaded again when the chooser never accepted that exact path, and
        // a refusal is shown here.
        if (const int result = item->LoadImage(path); result != ImageLoadOk) {
            ShowMessage(PictureRefusalTextId(result));
            return false;
        }
    }
    // A background is named after the picture file. It is reshaped to the picture's proportions at
    // its top-left, unless the picture has no size.
    if (background) {
        background->SetLabel(GetFileNameFromPath(path, false));
        const SIZE picture = background->GetPictureSize();
        RECT rect;
        background->GetRect(&rect, false);
        if (picture.cx > 0 && picture.cy > 0)
            background->SetRect(FitPictureInRect(rect, picture.cx, picture.cy));
    }
    return own ? HoldDialogRecord(std::move(own), true) : true;
}

bool CLayoutManager::ToggleAspectFixed(bool fixed)
{
    DeletePendingUndo();
    auto record = std::make_unique<CChangeRectUndoInfo>();
    bool changed = false;
    for (auto& item : m_items) {
        auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item.get());
        if (!background || !background->IsSelected())
            continue;
        record->Add(background);
        SIZE picture = background->GetPictureSize();
        // For rotation 1 or 3, width and height are swapped before fitting.
        if (background->GetImageRotation() == 1 || background->GetImageRotation() == 3)
            std::swap(picture.cx, picture.cy);
        // A frame without a picture has no proportions to keep; it keeps its rect.
        if (fixed && picture.cx > 0 && picture.cy > 0) {
            RECT rect;
            background->GetRect(&rect, false);
            background->SetRect(FitPictureInRect(rect, picture.cx, picture.cy));
        }
        background->SetAspectFixed(fixed);
        changed = true;
    }
    // The record becomes the pending undo even when no background was selected. The result is
    // always true.
    SetPendingUndo(std::move(record));
    if (changed) {
        Notify(LayoutChangeSelection);
        Notify(LayoutChangeContent);
    }
    return true;
}

bool CLayoutManager::ChangeSelectedInsertFrames(const std::function<void(CInsertImageFrameItem&)>& change)
{
    DeletePendingUndo();
    // Each frame is added to the record before the change, so undo gets the prior state. The
    // result is always true, whether or not any frame was selected.
    auto record = std::make_unique<CChangeInsertImageFrameUndoInfo>();
    bool changed = false;
    for (auto& item : m_items) {
        auto* frame = dynamic_cast<CInsertImageFrameItem*>(item.get());
        if (!frame || !frame->IsSelected())
            continue;
        record->Add(frame);
        change(*frame);
        changed = true;
    }
    SetPendingUndo(std::move(record));
    if (changed) {
        Notify(LayoutChangeSelection);
        Notify(LayoutChangeContent);
    }
    return true;
}

bool CLayoutManager::SetFramePlacement(int placement)
{
    return ChangeSelectedInsertFrames(
        [placement](CInsertImageFrameItem& frame) { frame.SetImagePlacement(placement); });
}

bool CLayoutManager::SetAutoRotate(bool on)
{
    return ChangeSelectedInsertFrames([on](CInsertImageFrameItem& frame) {
        // Turning automatic rotation off sets rotation 0 rather than restoring an earlier value.
        frame.SetImageRotation(on ? CImageFrameItem::kAutomaticRotation : 0);
    });
}
