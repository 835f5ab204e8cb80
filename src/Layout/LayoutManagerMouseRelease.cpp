// The release of the left button: the drag's result, new items of the creation tools.
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/DragGeometry.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/LayoutManagerHost.h"
#include "Layout/LayoutManagerNames.h"
#include "Layout/LayoutServices.h"
#include "Layout/LineItem.h"
#include "Layout/StringItem.h"
#include "Layout/UndoInfo.h"

#include <cstdlib>

using namespace drag_geometry;

namespace {
// Null when no host is installed or it has no active view. Callers then skip repainting.
ILayoutView* ActiveView()
{
    ILayoutManagerHost* host = GetLayoutManagerHost();
    return host ? host->GetActiveEditorView() : nullptr;
}
} // namespace

// MoveEditFrames gives back the offset that is actually applied, which every target then takes.
// Targets no longer on the page are skipped. The edit frames are freed once all items have their
// new rects.
void CLayoutManager::FinishMove(POINT p0, POINT p1)
{
    const POINT offset = MoveEditFrames(POINT{p1.x - p0.x, p1.y - p0.y});
    for (auto& frame : m_editFrames) {
        CLayoutItem* item = frame ? frame->GetTargetItem() : nullptr;
        if (!IsOnPage(item))
            continue;
        RECT r;
        item->GetRect(&r, false);
        r = Moved(r, offset.x, offset.y);
        item->SetRect(r);
        // Drawing of the item was held back during the drag. Clearing the flag lets it paint at
        // its new place.
        item->SetDrawSuppressed(false);
        frame->SetRect(r);
    }
    DeleteItemList(&m_editFrames);
}

// A drag that collapses the rect to nothing is given one pixel of extent. It is pulled back inside
// the printable rect when it lies on or beyond its right or bottom.
void CLayoutManager::FinishResize(POINT p1)
{
    CLayoutItem* item = m_drag.resizeFrame->GetTargetItem();
    RECT r;
    ResizeRectFor(p1, &r, nullptr);
    const RECT p = GetPrintableRect();
    if (const auto* line = dynamic_cast<const CLineItem*>(item)) {
        // A collapsed line becomes one pixel tall. Its top is raised so the lower part of its
        // width, k, stays inside. For width 5, w=4 and k=2. With p.bottom=100 and top=99, top
        // becomes 97 and bottom 98.
        if (r.Width() == 0 && r.Height() == 0) {
            const int w = line->GetWidth(false, -1.0f) - 1;
            const int k = w - w / 2;
            if (r.top + k >= p.bottom)
                r.top = p.bottom - k - 1;
            r.bottom = r.top + 1;
        }
    } else {
        if (r.Width() == 0) {
            if (r.left >= p.right)
                r.left = p.right - 1;
            r.right = r.left + 1;
        }
        if (r.Height() == 0) {
            if (r.top >= p.bottom)
                r.top = p.bottom - 1;
            r.bottom = r.top + 1;
        }
    }
    item->SetRect(r);
    item->SetDrawSuppressed(false);
}

// The raw pointer is taken before the move, since AddItem takes ownership. Any pending undo is
// replaced by an add record of this one item, so undo removes it.
bool CLayoutManager::AdoptNewItem(std::unique_ptr<CLayoutItem> item)
{
    CLayoutItem* raw = item.get();
    if (!AddItem(0, std::move(item)))
        return false;
    raw->SetDrawSuppressed(false);
    raw->SetSelected(true);
    DeletePendingUndo();
    auto record = std::make_unique<CAddUndoInfo>();
    record->Add(raw);
    SetPendingUndo(std::move(record));
    return true;
}

bool CLayoutManager::CreateLine(POINT p0, POINT p1, bool vertical)
{
    const RECT r = GetLineToolRect(p0, p1, vertical);
    // Only a drag with no extent in either direction is refused. A purely horizontal or vertical
    // drag still makes a line.
    if (r.Width() <= 0 && r.Height() <= 0)
        return false;
    auto line = std::make_unique<CLineItem>();
    // The stroke is centred on the drag path by shifting the rect back by h. Width 3 gives w=2,
    // h=1, so r={10,20,50,20} becomes {9,19,51,19} for a horizontal line.
    const int w = m_itemDefaults.lineWidth - 1;
    const int h = w / 2;
    if (r.Height() > r.Width())
        line->SetRect(RECT{r.left - h, r.top - h, r.left - h, r.bottom + w - h});
    else
        line->SetRect(RECT{r.left - h, r.top - h, r.right + w - h, r.top - h});
    line->SetWidth(m_itemDefaults.lineWidth);
    line->SetColor(m_itemDefaults.lineColor);
    // The line's label is built from the same free number it takes.
    const std::uint16_t number = GetFreeLineNumber();
    line->SetLineNumber(number);
    line->SetLabel(FormatNumberedName(m_newItemName, number));
    return AdoptNewItem(std::move(line));
}

// Texts get the font dialog and backgrounds the picture chooser. Any other non-null item needs no
// dialog and counts as confirmed.
bool CLayoutManager::RunNewItemDialog(CLayoutItem* item)
{
    if (auto* text = dynamic_cast<CStringItem*>(item))
        return EditStringItem(text);
    if (auto* background = dynamic_cast<CBackgroundImageFrameItem*>(item))
        return ApplyImageToFrame(background);
    return item != nullptr;
}

bool CLayoutManager::CreateBox(POINT p0, POINT p1)
{
    const RECT r = GetBoxToolRect(p0, p1);
    // Unlike CreateLine, a box needs extent in both directions.
    if (r.Width() <= 0 || r.Height() <= 0)
        return false;
    std::unique_ptr<CLayoutItem> item;
    switch (m_drag.dragMode) {
    case 5: {
        auto text = std::make_unique<CStringItem>();
        text->SetRect(r);
        text->SetLogFont(&m_itemDefaults.font);
        text->SetTextColor(m_itemDefaults.textColor);
        item = std::move(text);
        break;
    }
    case 6: {
        auto frame = std::make_unique<CInsertImageFrameItem>();
        frame->SetRect(r);
        const int number = GetFreeFrameNumber();
        frame->SetFrameNumber(number);
        // In a DSC layout a new insert frame starts with placement 0.
        if (IsActiveDocumentDSCLayout())
            frame->SetImagePlacement(0);
        frame->SetLabel(FormatFrameName(number));
        item = std::move(frame);
        break;
    }
    default: {
        auto background = std::make_unique<CBackgroundImageFrameItem>();
        background->SetRect(r);
        item = std::move(background);
        break;
    }
    }
    // Insert frames (mode 6) are created without a dialog. When a text or background dialog is
    // cancelled, the new item is dropped. The drag feedback is inverted back out of the kept image
    // and the view is repainted.
    if (m_drag.dragMode != 6 && !RunNewItemDialog(item.get())) {
        item.reset();
        InvertFeedback();
        Notify(LayoutChangeTracking);
        if (ILayoutView* view = ActiveView()) {
            view->InvalidateNoErase();
            view->UpdateWindow();
        }
        return false;
    }
    // The text is set again through SetTextAndName so the item's name follows the text entered in
    // the dialog.
    if (auto* text = dynamic_cast<CStringItem*>(item.get()))
        SetTextAndName(*text, text->GetText());
    return AdoptNewItem(std::move(item));
}

void CLayoutManager::OnLButtonUp(int flags, POINT point)
{
    (void)flags;
    bool changed = false;
    bool created = false;
    // The point is mapped with ToItemPoint before any use. The drag geometry then works on its
    // unscaled form.
    point = ToItemPoint(point);
    if (m_drag.dragging) {
        // Targets removed during the drag are dropped first, so FinishMove and FinishResize only
        // see items still present.
        DropRemovedTargets();
        const POINT p0 = Unscaled(m_drag.pressPoint);
        const POINT p1 = Unscaled(point);
        switch (m_drag.dragMode) {
        case 1:
            // A move with no edit frames, or a resize whose target has left the page, returns at
            // once. No cursor change and no notification happen.
            if (m_editFrames.empty()) {
                ClearEditFrames();
                return;
            }
            FinishMove(p0, p1);
            changed = true;
            break;
        case 2:
            if (!m_drag.resizeFrame || !IsOnPage(m_drag.resizeFrame->GetTargetItem())) {
                ClearEditFrames();
                return;
            }
            FinishResize(p1);
            changed = true;
            break;
        case 3:
            m_rubberBand.SetRect(Normalized(p0, p1));
            SelectInRect(Normalized(p0, p1));
            changed = true;
            break;
        case 4:
            // The line is vertical when the scaled drag is taller than it is wide. Equal extents
            // give a horizontal line.
            created = CreateLine(
                p0, p1, std::abs(m_drag.pressPoint.x - point.x) < std::abs(m_drag.pressPoint.y - point.y));
            changed = true;
            break;
        case 5:
        case 6:
        case 7: {
            const RECT box = GetBoxToolRect(p0, p1);
            created = CreateBox(p0, p1);
            // A cancelled dialog leaves the page as it was; an empty box still reports.
            changed = created || box.Width() <= 0 || box.Height() <= 0;
            break;
        }
        default:
            break;
        }
        // After any item is created, the editing goes back to tool 3, both in the drag state and
        // in the tool box's button.
        if (created) {
            m_drag.currentTool = 3;
            if (ILayoutManagerHost* host = GetLayoutManagerHost())
                if (ILayoutToolBox* toolBox = host->GetToolBox())
                    toolBox->SelectTool(3);
        }
    }
    ClearEditFrames();
    if (m_drag.currentTool == 3 || InScaledPrintable(point))
        SetHoverCursor();
    // Creation reports an item change, otherwise a selection change. The content change always
    // follows.
    if (changed) {
        Notify(created ? LayoutChangeItems : LayoutChangeSelection);
        Notify(LayoutChangeContent);
        if (created)
            RefreshToolBox();
    }
}
