/*
 * Drives the layout manager with mouse presses, moves and releases to create items with the box
 * tools: 5 text, 6 insert-photo frame, 7 background and 4 line. A finished creation puts the item
 * at the front of the list, selected, records an add undo, reports to the host and returns to
 * selection tool 3. Other cases cover cancelled dialogs, frame numbering, item defaults, empty
 * boxes, presses off the page, item limits and the outline drawn into the kept image.
 * `FakeDialogs` answers the text and picture dialogs; `confirm` and `chosenPath` decide their
 * outcome.
 */
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/UndoInfo.h"
#include "Layout/support/DialogFakes.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/MouseTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace managertest;
using mousetest::MouseFixture;
using Kinds = std::vector<int>;

class MouseCreateTest : public MouseFixture
{
protected:
    // The 200x320 picture has the same 5:8 shape as the 100x160 boxes the tests drag, from (100,
    // 100) to (200, 260).
    MouseCreateTest()
    {
        // The new text's dialog and the new background's picture choice are confirmed; the picture
        // has the shape of the box drawn, so the background keeps it.
        dialogs.chosenPath = layouttest::WriteBmp24(scratch / "picture.bmp", 200, 320, 0x336699);
    }
    // New items land first in the manager's list, so this returns the newest item, or null on an
    // empty page.
    CLayoutItem* Front() const
    {
        return manager.GetItems().empty() ? nullptr : manager.GetItems().front().get();
    }
    // Null unless the pending record is an add record.
    CAddUndoInfo* AddRecord() const { return dynamic_cast<CAddUndoInfo*>(manager.GetPendingUndo()); }
    // Sets the tool on the drag state directly, as the tool-box choice would.
    void UseTool(int tool) { manager.GetDragState().currentTool = tool; }

    dialogtest::FakeDialogs dialogs;
};

// Each case holds the tool number, a test for the item's class and the cursor expected at the
// press.
struct ToolCase
{
    const char* name;
    int tool;
    ItemClass kind;
    int cursor;
};

TEST_F(MouseCreateTest, EachBoxToolCreatesItsItemInFrontAndGoesBackToSelection)
{
    const ToolCase cases[] = {
        {"text", 5, &IsKindOf<CStringItem>, 305},
        {"insert-photo frame", 6, &IsKindOf<CInsertImageFrameItem>, 306},
        {"background", 7, &IsKindOf<CBackgroundImageFrameItem>, 307},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.DeleteAllItems();
        // An old selected item shows that a creation press deselects everything.
        auto* old = Append(manager, MakeString(RECT{500, 500, 600, 600}, "old"));
        old->SetSelected(true);
        // The recorded messages, cursors and tool choices are cleared so the checks below see only
        // this drag.
        host.Clear();
        host.cursors.clear();
        host.selectedTools.clear();
        const int captures = host.captures;
        UseTool(c.tool);

        Press(InP(100, 100));
        EXPECT_EQ(host.captures, captures + 1);
        EXPECT_EQ(host.cursors.back(), c.cursor);
        EXPECT_FALSE(old->IsSelected()) << "a creation tool deselects everything";
        MoveTo(InP(150, 180));
        MoveTo(InP(200, 260));
        Release(InP(200, 260));

        CLayoutItem* item = Front();
        ASSERT_NE(item, old);
        EXPECT_TRUE(c.kind(item));
        // The new rect is the box from press to release in page units, offset by the printable
        // origin; the moves in between do not change it.
        EXPECT_EQ(RectOf(item), (RECT{printable.left + 100, printable.top + 100, printable.left + 200,
                                      printable.top + 260}));
        EXPECT_TRUE(item->IsSelected());
        EXPECT_FALSE(item->IsDrawSuppressed());
        ASSERT_NE(AddRecord(), nullptr);
        EXPECT_EQ(AddRecord()->Items(), std::vector<CLayoutItem*>{item});
        // For this drag the host sees the press's deselection (5), one 6 for each of the two
        // moves, the add (3), then 1.
        EXPECT_EQ(host.Kinds(), (Kinds{5, 6, 6, 3, 1}));
        EXPECT_EQ(host.selectedTools, std::vector<int>{3});
        // Creation hands control back to the selection tool, chosen once.
        EXPECT_EQ(manager.GetDragState().currentTool, 3);
        EXPECT_TRUE(manager.GetEditFrames().empty());
        EXPECT_EQ(manager.GetDragState().toolFrame, nullptr);
    }
}

TEST_F(MouseCreateTest, CancelledDialogLeavesThePageAsItWas)
{
    const ToolCase cases[] = {
        {"text", 5, &IsKindOf<CStringItem>, 305},
        {"background", 7, &IsKindOf<CBackgroundImageFrameItem>, 307},
    };
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.DeleteAllItems();
        Append(manager, MakeString(RECT{500, 500, 600, 600}, "old"));
        // A record held before the drag must survive a creation that is called off.
        UseTool(7);
        dialogs.confirm = true;
        Drag(InP(300, 300), {InP(400, 420)});
        const CUndoInfo* held = manager.GetPendingUndo();
        ASSERT_NE(held, nullptr);
        const CLayoutItem* front = Front();
        const std::size_t count = manager.GetItems().size();

        dialogs.confirm = false;
        host.Clear();
        UseTool(c.tool);
        // This drag's dialog is refused, so the creation is called off.
        Drag(InP(100, 100), {InP(200, 260)});

        EXPECT_EQ(manager.GetItems().size(), count);
        EXPECT_EQ(Front(), front);
        // The same record object is still pending, so a cancelled creation neither replaces nor
        // drops it.
        EXPECT_EQ(manager.GetPendingUndo(), held);
        const Kinds kinds = host.Kinds();
        EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 3), 0) << "nothing was added";
        ASSERT_FALSE(kinds.empty());
        // The move's 6 is the last report; no add message follows.
        EXPECT_EQ(kinds.back(), 6);
    }
}

TEST_F(MouseCreateTest, NewFrameTakesTheNextNumberAndItsName)
{
    Append(manager, MakeFrame(RECT{500, 500, 600, 600}, 1));
    UseTool(6);
    Drag(InP(10, 10), {InP(110, 160)});
    auto* frame = dynamic_cast<CInsertImageFrameItem*>(Front());
    ASSERT_NE(frame, nullptr);
    // The existing frame holds number 1, so the new one takes 2 and the label "Frame2".
    EXPECT_EQ(frame->GetFrameNumber(), 2);
    EXPECT_EQ(frame->GetLabel(), "Frame2");
}

TEST_F(MouseCreateTest, NewTextTakesTheDefaultFontAndColour)
{
    ChangeItemDefaults(manager, [](ItemDefaults& d) {
        d.textColor = 0x123456;
        d.font.lfHeight = -40;
    });
    UseTool(5);
    Drag(InP(10, 10), {InP(110, 160)});
    auto* text = dynamic_cast<CStringItem*>(Front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetTextColor(), 0x123456u);
    LOGFONT font{};
    text->GetLogFont(&font);
    EXPECT_EQ(font.lfHeight, -40);
}

TEST_F(MouseCreateTest, NewTextIsNamedByItsTextAtOnce)
{
    // The dialog returns a text with a line break, which becomes both the text and the label
    // unchanged.
    dialogs.editFont = [](StringItemFontValues& v) { v.text = "Summer\r\n2026"; };
    UseTool(5);
    Drag(InP(10, 10), {InP(110, 160)});
    auto* text = dynamic_cast<CStringItem*>(Front());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetText(), "Summer\r\n2026");
    EXPECT_EQ(text->GetLabel(), "Summer\r\n2026");
}

TEST_F(MouseCreateTest, LineToolDrawsAVerticalOrHorizontalLine)
{
    ChangeItemDefaults(manager, [](ItemDefaults& d) {
        d.lineWidth = 5;
        d.lineColor = 0x0000FF;
    });
    UseTool(4);
    // The pointer moves 200 down and only 4 sideways, so the line is vertical and the sideways
    // move is dropped.
    Drag(InP(100, 100), {InP(104, 300)});
    auto* vertical = dynamic_cast<CLineItem*>(Front());
    ASSERT_NE(vertical, nullptr);
    EXPECT_TRUE(vertical->IsVertical());
    // Both ends sit at x 98, and the ends reach 2 beyond the press and release y values, at 98 and
    // 302.
    EXPECT_EQ(RectOf(vertical),
              (RECT{printable.left + 98, printable.top + 98, printable.left + 98, printable.top + 302}));
    EXPECT_EQ(vertical->GetWidth(false, -1.0f), 5);
    EXPECT_EQ(vertical->GetColor(), 0x0000FFu);
    // The label is "Line" followed by the line's own number.
    EXPECT_EQ(vertical->GetLabel(), "Line" + std::to_string(vertical->GetLineNumber()));
    // One move here, so a single 6 comes between the deselection and the add.
    EXPECT_EQ(host.Kinds(), (Kinds{5, 6, 3, 1}));
    ASSERT_NE(AddRecord(), nullptr);
    EXPECT_EQ(AddRecord()->Items(), std::vector<CLayoutItem*>{vertical});
    EXPECT_EQ(host.selectedTools, std::vector<int>{3});

    UseTool(4);
    Drag(InP(100, 400), {InP(300, 410)});
    auto* horizontal = dynamic_cast<CLineItem*>(Front());
    ASSERT_NE(horizontal, vertical);
    EXPECT_FALSE(horizontal->IsVertical());
    // The second line takes a number of its own.
    EXPECT_NE(horizontal->GetLineNumber(), vertical->GetLineNumber());
    EXPECT_EQ(manager.GetItems().size(), 2u);
}

TEST_F(MouseCreateTest, AnEmptyBoxCreatesNothingButStillReports)
{
    UseTool(5);
    // A box with zero height creates no item.
    Drag(InP(100, 100), {InP(300, 100)});
    EXPECT_TRUE(manager.GetItems().empty());
    EXPECT_EQ(manager.GetPendingUndo(), nullptr);
    // The release reports 5 in place of the add's 3, and no record is held.
    EXPECT_EQ(host.Kinds(), (Kinds{5, 6, 5, 1}));
    EXPECT_EQ(manager.GetDragState().currentTool, 5) << "the tool stays when nothing was made";
}

TEST_F(MouseCreateTest, APressOutsideThePrintableRectStartsNothing)
{
    UseTool(6);
    // The press lands 5 units right of the printable rect.
    Press(POINT{printable.right + 5, printable.top + 5});
    // No drag starts: the mode stays 0, the button is not marked pressed and the mouse is not
    // captured, so the later move and release create nothing.
    EXPECT_EQ(manager.GetDragState().dragMode, 0);
    EXPECT_FALSE(manager.GetDragState().pressed);
    EXPECT_EQ(host.captures, 0);
    MoveTo(InP(100, 100));
    Release(InP(100, 100));
    EXPECT_TRUE(manager.GetItems().empty());
}

// Each case holds the items put on the page by kind, whether the layout is a camera layout, the
// tool pressed and the expected refusal message.
struct LimitCase
{
    const char* name;
    int lines, strings, macros, frames;
    bool camera;
    int tool;
    int message; // 0: allowed
};

TEST_F(MouseCreateTest, ItemLimitsRefuseThePress)
{
    // Twenty lines block only the line tool (179). Texts and frames count together toward 156, so
    // 19 texts and a frame already block a background. Macro strings are not counted, and a camera
    // layout allows one frame (241).
    const LimitCase cases[] = {
        {"20 lines", 20, 0, 0, 0, false, 4, 179},
        {"19 lines", 19, 0, 0, 0, false, 4, 0},
        {"20 lines do not stop texts", 20, 0, 0, 0, false, 5, 0},
        {"20 texts", 0, 20, 0, 0, false, 5, 156},
        {"20 others stop backgrounds", 0, 19, 0, 1, false, 7, 156},
        {"macro strings do not count", 0, 19, 5, 0, false, 6, 0},
        {"second frame of a camera layout", 0, 0, 0, 1, true, 6, 241},
        {"first frame of a camera layout", 0, 0, 0, 0, true, 6, 0},
        {"frames of an ordinary layout", 0, 0, 0, 3, false, 6, 0},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.DeleteAllItems();
        shell.cameraLayout = c.camera;
        // Items are spaced 10 or 100 units apart so that none overlaps another.
        for (int k = 0; k < c.lines; ++k)
            Append(manager, MakeLine(RECT{10, 10 + k * 10, 100, 10 + k * 10}, 1));
        for (int k = 0; k < c.strings; ++k)
            Append(manager, MakeString(RECT{200, 10 + k * 10, 300, 20 + k * 10}, "s"));
        for (int k = 0; k < c.macros; ++k) {
            auto macro = std::make_unique<CMacroStringItem>();
            macro->SetRect(RECT{400, 10 + k * 10, 500, 20 + k * 10});
            Append(manager, std::move(macro));
        }
        for (int k = 0; k < c.frames; ++k)
            Append(manager, MakeFrame(RECT{600, 10 + k * 100, 700, 90 + k * 100}, k + 1));
        const std::size_t before = manager.GetItems().size();
        host.Clear();
        const int captures = host.captures;
        UseTool(c.tool);

        // The press lands far from every placed item.
        Drag(InP(1000, 1000), {InP(1100, 1300)});
        if (c.message != 0) {
            EXPECT_EQ(host.messages, std::vector<int>{c.message});
            // A refusal shows its message once with the stop icon, captures nothing and adds
            // nothing; the only report is the press's deselection.
            EXPECT_EQ(host.styles, std::vector<unsigned>{kStopIcon});
            EXPECT_EQ(host.captures, captures);
            EXPECT_EQ(manager.GetItems().size(), before);
            EXPECT_EQ(host.Kinds(), Kinds{5}) << "only the deselection of the press";
        } else {
            EXPECT_TRUE(host.messages.empty());
            EXPECT_EQ(manager.GetItems().size(), before + 1);
        }
    }
}

TEST_F(MouseCreateTest, FeedbackIsInvertedIntoTheKeptImageAndErasedAgain)
{
    // The view is scrolled so the outline's place in the kept image must allow for it.
    host.scroll = POINT{20, 10};
    const std::uint32_t ground = layouttest::PixelAt(kept, 0, 0);
    const POINT offset = manager.GetMarginOffset(true);
    // The ink of the box outline, origin = margin offset minus scroll; its right and bottom edges are
    // exclusive.
    auto onCanvas = [&](int l, int t, int r, int b) {
        // A box from (10, 10) to (60, 70) in printable units inks from the margin offset minus the
        // scroll plus the printable origin plus 10, up to the same origin plus 59 and 69.
        return RECT{offset.x - 20 + printable.left + l, offset.y - 10 + printable.top + t,
                    offset.x - 20 + printable.left + r - 1, offset.y - 10 + printable.top + b - 1};
    };
    UseTool(6);
    Press(InP(10, 10));
    // The press draws nothing; the first outline comes with the first move.
    EXPECT_TRUE(layouttest::InkBounds(kept, ground).IsEmpty()) << "nothing is drawn at the press";
    MoveTo(InP(60, 70));
    EXPECT_EQ(layouttest::InkBounds(kept, ground), onCanvas(10, 10, 60, 70));
    MoveTo(InP(80, 90));
    // Each move inverts the previous outline away before drawing the new one, so only the latest
    // box shows, even when it shrinks.
    EXPECT_EQ(layouttest::InkBounds(kept, ground), onCanvas(10, 10, 80, 90))
        << "the first outline was erased";
    MoveTo(InP(30, 40));
    EXPECT_EQ(layouttest::InkBounds(kept, ground), onCanvas(10, 10, 30, 40));
    // Only the three moves invalidate and update the view, once each.
    EXPECT_EQ(host.invalidations, 3);
    EXPECT_EQ(host.updates, 3);
}

} // namespace
