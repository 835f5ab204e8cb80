/*
 * Checks the layout manager's own state apart from mouse input: what Reset clears, the defaults of
 * grid and item settings, tool-box updates with and without a host, how Undo treats a record it
 * does not know, the item direction helpers, the selection read-out during a drag, and the
 * feedback drawn while dragging. Each test gets a fresh manager on an A4 page. The manager reports
 * to `FakeHost`, which records the current item, tool-box calls and sent messages for the
 * assertions to read.
 */
#include "Layout/LayoutManager.h"
#include "Layout/UndoInfo.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace managertest;

class LayoutManagerStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Called first so the page setup below and any drawing run with a GUI application present.
        layouttest::EnsureGuiApplication();
        SetUpA4(manager);
    }
    FakeHost host;
    CLayoutManager manager;
};

TEST_F(LayoutManagerStateTest, ResetEmptiesThePageAndTellsTheToolBox)
{
    // Every piece of state Reset should clear is set first: an item, the host's current item, a
    // view offset and a pending undo record.
    CStringItem* text = Append(manager, MakeString(RECT{0, 0, 10, 10}, "S"));
    host.currentItem = text;
    const POINT offset{5, 6};
    manager.SetViewOffset(&offset);
    manager.SetPendingUndo(std::make_unique<CChangeOrderUndoInfo>());
    manager.Reset();
    // With these arguments the count includes the appended item, so zero shows the page is empty.
    EXPECT_EQ(manager.GetItemCount(-1, -1, nullptr), 0);
    EXPECT_EQ(manager.GetPendingUndo(), nullptr);
    EXPECT_EQ(manager.GetViewOffset(), (POINT{0, 0}));
    EXPECT_EQ(host.currentItem, nullptr);
    // Reset notifies the tool box exactly once, and that call is what empties `host.currentItem`.
    EXPECT_EQ(host.toolBoxCalls, 1);
}

TEST_F(LayoutManagerStateTest, SettingsStartAtTheirDefaultsAndKeepWhatTheyAreGiven)
{
    // A manager built here skips `SetUpA4`, so it shows the values as constructed.
    CLayoutManager fresh;
    const GridSettings grid = fresh.GetGrid();
    EXPECT_EQ(grid.stepX, 0);
    EXPECT_EQ(grid.stepY, 0);
    EXPECT_FALSE(grid.shown);
    EXPECT_FALSE(grid.snap);
    EXPECT_EQ(fresh.GetItemDefaults().lineWidth, 5);
    EXPECT_EQ(fresh.GetItemDefaults().lineColor, 0u);
    EXPECT_EQ(fresh.GetItemDefaults().textColor, 0u);

    fresh.SetGrid({.stepX = 20, .stepY = -3, .shown = true, .snap = true});
    EXPECT_EQ(fresh.GetGrid().stepX, 20);
    EXPECT_EQ(fresh.GetGrid().stepY, -3); // stored as given; the snapping leaves that axis alone
    EXPECT_TRUE(fresh.GetGrid().shown);
    EXPECT_TRUE(fresh.GetGrid().snap);
    // The defaults are copied, two fields are changed and the whole struct is written back;
    // `lineWidth` still being 5 shows nothing else was reset.
    ItemDefaults defaults = fresh.GetItemDefaults();
    defaults.textColor = 0x00FF00;
    defaults.font.lfHeight = -21;
    fresh.SetItemDefaults(defaults);
    EXPECT_EQ(fresh.GetItemDefaults().textColor, 0x00FF00u);
    EXPECT_EQ(fresh.GetItemDefaults().font.lfHeight, -21);
    EXPECT_EQ(fresh.GetItemDefaults().lineWidth, 5);
}

TEST_F(LayoutManagerStateTest, RefreshToolBoxTakesTheListsFirstSelectedItem)
{
    CStringItem* text = Append(manager, MakeString(RECT{0, 0, 10, 10}, "S"));
    // RefreshToolBox gets its item from the host's list (`firstSelected`), not from the manager's
    // own selection flags.
    host.firstSelected = text;
    EXPECT_TRUE(manager.RefreshToolBox());
    EXPECT_EQ(host.currentItem, text);
    // With no host, both calls report false. The fixture's host is put back at the end of the
    // test.
    SetLayoutManagerHost(nullptr);
    EXPECT_FALSE(manager.RefreshToolBox());
    EXPECT_FALSE(manager.NotifyToolBox(nullptr));
    // Without a host nothing is sent, and commands still work.
    text->SetSelected(true);
    // DeleteSelection returns how many items it removed, here the one selected text.
    EXPECT_EQ(manager.DeleteSelection(), 1);
    EXPECT_EQ(manager.GetItemCount(-1, -1, nullptr), 0);
    SetLayoutManagerHost(&host);
}

// A record type the manager's Undo has no case for; it adds nothing to `CUndoInfo`.
class UnknownRecord : public CUndoInfo
{
};

TEST_F(LayoutManagerStateTest, UnknownRecordIsNotRun)
{
    manager.SetPendingUndo(std::make_unique<UnknownRecord>());
    // Undo returns 0 for it and sends the host nothing.
    EXPECT_EQ(manager.Undo(), 0);
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(LayoutManagerStateTest, ItemDirections)
{
    // Each kind that turns keeps its own direction through undo; -1 leaves it.
    CStringItem text;
    CMacroStringItem macro;
    CInsertImageFrameItem frame;
    // Each case holds a name for the trace, the item by reference and a getter that reads the
    // direction through the item's own type. For the picture frame that getter is its image
    // rotation.
    struct Case
    {
        const char* kind;
        CLayoutItem& item;
        std::function<int()> direction;
    } cases[] = {
        {"text", text, [&] { return text.GetDirection(); }},
        {"macro string", macro, [&] { return macro.GetDirection(); }},
        {"picture frame", frame, [&] { return frame.GetImageRotation(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(SetItemDirection(&c.item, 2));
        EXPECT_EQ(c.direction(), 2);
        EXPECT_EQ(GetItemDirection(&c.item), 2);
        // -1 is accepted and reported as success, yet the stored direction stays 2.
        EXPECT_TRUE(SetItemDirection(&c.item, -1));
        EXPECT_EQ(c.direction(), 2);
        EXPECT_TRUE(SetItemDirection(&c.item, 3));
        EXPECT_EQ(GetItemDirection(&c.item), 3);
    }
    CLineItem line;
    // A line has no direction, so the getter gives -1 and the setter refuses; a null item also
    // gives -1.
    EXPECT_EQ(GetItemDirection(&line), -1);
    EXPECT_EQ(GetItemDirection(nullptr), -1);
    EXPECT_FALSE(SetItemDirection(&line, 1));
    CDeleteUndoInfo record;
    // 5 is added twice, yet RemovedNumbers returns each number once, in ascending order: {2, 3,
    // 5}.
    for (unsigned n : {5u, 2u, 5u, 3u})
        record.AddIndex(n);
    EXPECT_EQ(record.RemovedNumbers(), (std::vector<unsigned>{2, 3, 5}));
}

TEST_F(LayoutManagerStateTest, SelectionInfoWhileDragging)
{
    // The drag state is set by hand, and GetSelectionInfo picks its source by `dragMode`: 3 reads
    // the rubber band, 4 the tool frame and 2 the resize frame.
    DragState& drag = manager.GetDragState();
    drag.dragging = true;
    RECT r;
    drag.dragMode = 3;
    manager.GetRubberBand().SetRect(RECT{1, 2, 30, 40});
    ASSERT_TRUE(manager.GetSelectionInfo(&r));
    EXPECT_EQ(r, (RECT{1, 2, 30, 40}));

    drag.dragMode = 4; // a new line: grown by the line width
    ChangeItemDefaults(manager, [](ItemDefaults& d) { d.lineWidth = 6; });
    // In mode 4 there is no tool frame yet, so no read-out is given.
    EXPECT_FALSE(manager.GetSelectionInfo(&r));
    drag.toolFrame = std::make_unique<CEditItem>();
    drag.toolFrame->SetRect(RECT{10, 10, 100, 10});
    ASSERT_TRUE(manager.GetSelectionInfo(&r));
    // Frame {10, 10, 100, 10} with line width 6: left and top move out by 2, right and bottom by
    // 3.
    EXPECT_EQ(r, (RECT{8, 8, 103, 13}));

    drag.dragMode = 2;
    CLineItem* line = Append(manager, MakeLine(RECT{0, 0, 0, 50}, 7));
    drag.resizeFrame = std::make_unique<CEditItem>();
    drag.resizeFrame->SetRect(RECT{20, 0, 20, 60});
    drag.resizeFrame->SetTargetItem(line);
    ASSERT_TRUE(manager.GetSelectionInfo(&r));
    // The resize frame's own top and bottom are kept, and only the right edge grows, by 6, for the
    // width-7 target line; the line's appended rect plays no part.
    EXPECT_EQ(r, (RECT{20, 0, 26, 60}));
}

TEST_F(LayoutManagerStateTest, DragFeedbackIsDrawnInsteadOfTheSelection)
{
    CImage canvas;
    ASSERT_TRUE(canvas.Create(120, 120));
    canvas.FillRectLTRB(0, 0, 120, 120, 0xFFFFFF);
    // At zoom 0.1 the A4 page fits the 120-pixel canvas.
    manager.SetZoom(0.1f, false);
    // The edit region inverts the pixels it covers, moved by the margin offset (4, 4).
    manager.GetEditRegion().CreateRectRgn(10, 10, 20, 20);
    manager.GetDragState().dragging = true;
    manager.GetDragState().dragMode = 1;
    // Mode 1 while dragging draws the edit region rather than selection marks.
    manager.DrawItems(&canvas, nullptr);
    // Pixels 14 to 23 on each axis are inverted from white to black (10+4 up to, but not
    // including, 20+4); pixels 13 and 24 stay white.
    EXPECT_EQ(layouttest::RgbAt(canvas, 14, 14), 0x000000u);
    EXPECT_EQ(layouttest::RgbAt(canvas, 13, 14), 0xFFFFFFu);
    EXPECT_EQ(layouttest::RgbAt(canvas, 23, 23), 0x000000u);
    EXPECT_EQ(layouttest::RgbAt(canvas, 24, 24), 0xFFFFFFu);
}

} // namespace
