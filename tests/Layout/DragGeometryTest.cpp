/*
 * Tests how the layout manager computes geometry while the mouse drags: points snapped to the grid
 * and kept inside the printable rect, the rects of the box and line tools, and the rects that
 * CalcResizeRect and CalcLineDragRect give for a drag of one handle kind. Each resize test wraps
 * the item in a CEditItem built by FrameFor, which has the item's rect, handle kind and target,
 * and passes the pointer as a POINT that the call may snap and write back. The manager, printable
 * rect, host key flags and shell come from MouseFixture. Tables give coordinates relative to the
 * printable rect's top-left, and InP and InPRect turn them into page coordinates.
 */
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/EditItem.h"
#include "Layout/support/MouseTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace managertest;
using mousetest::MouseFixture;

class DragGeometryTest : public MouseFixture
{
protected:
    // A resize frame over the item as a drag of that handle kind starts it.
    std::unique_ptr<CEditItem> FrameFor(CLayoutItem* item, int kind)
    {
        // The edit frame starts on the item's own rect, so CalcResizeRect measures the drag
        // against the item's current edges; the handle kind decides which edges follow the
        // pointer.
        auto frame = std::make_unique<CEditItem>();
        frame->SetRect(RectOf(item));
        frame->SetHandleKind(kind);
        frame->SetTargetItem(item);
        return frame;
    }
    RECT InPRect(int l, int t, int r, int b) const
    {
        // Each coordinate is shifted by the printable rect's left or top. With a printable left of
        // 30, InPRect(10, 50, 50, 80) has left 40.
        return RECT{printable.left + l, printable.top + t, printable.left + r, printable.top + b};
    }
};

// One row of the snap table: the grid steps and snap flag, whether the shell reports a camera
// layout, and the pointer and result in printable-relative units.
struct SnapCase
{
    const char* name;
    bool snap;
    int gx, gy;
    bool camera;
    POINT in;       // relative to the printable rect's top-left
    POINT expected; // likewise
};

TEST_F(DragGeometryTest, SnapPointRoundsToTheNearestGridLineInsideThePrintableRect)
{
    const int w = printable.Width();
    const int h = printable.Height();
    // If the width were a multiple of 10, w / 10 * 10 would equal w, and the "past the last grid
    // line" row could not tell snapping apart from clamping to the edge.
    ASSERT_NE(w % 10, 0) << "the last grid line must lie before the edge for this table";
    // With step 10, 14 rounds to 10 and 15 to 20, and 5 rounds up to 10 while 4 goes to 0. With
    // snapping off, -7 clamps to 0. A zero or negative step leaves that axis as it is, so in the
    // last row x stays 14 while y still goes from 15 to 20.
    const SnapCase cases[] = {
        {"off clamps only", false, 10, 10, false, {14, 15}, {14, 15}},
        {"off clamps outside", false, 10, 10, false, {-7, w + 9}, {0, w + 9 > h ? h : w + 9}},
        {"14 and 15", true, 10, 10, false, {14, 15}, {10, 20}},
        {"halves upwards", true, 10, 10, false, {5, 4}, {10, 0}},
        {"past the last grid line", true, 10, 10, false, {w, h}, {w / 10 * 10, h / 10 * 10}},
        {"camera never snaps", true, 10, 10, true, {14, 15}, {14, 15}},
        {"zero steps do not snap", true, 0, 0, false, {14, 15}, {14, 15}},
        {"zero step on one axis", true, 10, 0, false, {14, 15}, {10, 15}},
        {"negative step", true, -4, 10, false, {14, 15}, {14, 20}},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row sets the grid and camera flag again, so no row depends on the one before it.
        manager.SetGrid({.stepX = c.gx, .stepY = c.gy, .snap = c.snap});
        shell.cameraLayout = c.camera;
        const POINT got = manager.SnapPoint(InP(c.in.x, c.in.y));
        EXPECT_EQ(got.x - printable.left, c.expected.x);
        EXPECT_EQ(got.y - printable.top, c.expected.y);
    }
}

TEST_F(DragGeometryTest, SnapPointKeepsInsideAGivenBound)
{
    manager.SetGrid({.stepX = 10, .stepY = 10, .snap = true});
    const RECT bound = InPRect(12, 12, 37, 37);
    const POINT low = manager.SnapPoint(InP(0, 0), &bound);
    const POINT high = manager.SnapPoint(InP(100, 100), &bound);
    EXPECT_EQ(low.x - printable.left, 12) << "the bound's own edge when the grid line lies before it";
    EXPECT_EQ(high.x - printable.left, 30) << "the last grid line inside the bound";
    EXPECT_EQ(high.y - printable.top, 30);
}

TEST_F(DragGeometryTest, BoxToolRectIsSquareWhileShiftIsHeld)
{
    // Without shift the rect is just the two corners put in order. With shift, the drag from (50,
    // 50) to (10, 80) spans 40 by 30 and becomes a 30-wide square that grows from the start point
    // towards the pointer, so its left is 50 − 30 = 20.
    EXPECT_EQ(manager.GetBoxToolRect(InP(50, 50), InP(10, 80)), InPRect(10, 50, 50, 80));
    host.keyFlags = MK_SHIFT;
    EXPECT_EQ(manager.GetBoxToolRect(InP(50, 50), InP(10, 80)), InPRect(20, 50, 50, 80));
    EXPECT_EQ(manager.GetBoxToolRect(InP(50, 50), InP(90, 10)), InPRect(50, 10, 90, 50));
}

TEST_F(DragGeometryTest, LineToolRectHoldsTheCentreLineOfTheNewLine)
{
    // The line tool uses the default line width, so this width of 5 sets the offsets the
    // expectations below use.
    ChangeItemDefaults(manager, [](ItemDefaults& d) { d.lineWidth = 5; }); // w = 4, h = 2
    // A vertical line ignores the pointer's x, so 103 gives 100 and the rect has zero width.
    const RECT vertical = manager.GetLineToolRect(InP(100, 100), InP(103, 200), true);
    EXPECT_EQ(vertical, InPRect(100, 100, 100, 200));
    // Dragging upwards gives the same rect as dragging downwards, with top above bottom.
    const RECT upwards = manager.GetLineToolRect(InP(100, 200), InP(103, 100), true);
    EXPECT_EQ(upwards, InPRect(100, 100, 100, 200));
    const RECT horizontal = manager.GetLineToolRect(InP(100, 100), InP(300, 101), false);
    EXPECT_EQ(horizontal, InPRect(100, 100, 300, 100));
    // At the right edge the line's thickness still fits inside.
    const RECT atEdge = manager.GetLineToolRect(POINT{printable.right, printable.top + 10},
                                                POINT{printable.right, printable.top + 90}, true);
    // At the right edge the centre line's left moves in to printable.right − 4 + 2, two units
    // inside the edge.
    EXPECT_EQ(atEdge.left, printable.right - 4 + 2);
}

// The swapped flag says whether the drag turned the frame over on exactly one axis.
struct ResizeCase
{
    const char* name;
    int kind;
    POINT to; // relative to P
    RECT expected;
    bool swapped;
};

TEST_F(DragGeometryTest, ResizeMovesTheDraggedEdgesAndTurnsOverPastTheOpposite)
{
    // The text item spans 100..200 across and 100..160 down. Every row starts a new edit frame on
    // it, so the rows do not depend on each other.
    auto* text = Append(manager, MakeString(InPRect(100, 100, 200, 160), "t"));
    // Passing an edge turns the rect over, so the top handle pulled to 190 gives 160..190 and
    // reports a swap. Reaching the opposite edge exactly, as with right to 100, gives zero width
    // and no swap. Passing both edges, as with the top-left handle to (230, 190), reports no swap.
    const ResizeCase cases[] = {
        {"top", CEditItem::KindTop, {150, 50}, InPRect(100, 50, 200, 160), false},
        {"top past bottom", CEditItem::KindTop, {150, 190}, InPRect(100, 160, 200, 190), true},
        {"left", CEditItem::KindLeft, {80, 130}, InPRect(80, 100, 200, 160), false},
        {"left past right", CEditItem::KindLeft, {260, 130}, InPRect(200, 100, 260, 160), true},
        {"right up to left is no pass", CEditItem::KindRight, {100, 130}, InPRect(100, 100, 100, 160), false},
        {"top-left past right only", CEditItem::KindTopLeft, {230, 90}, InPRect(200, 90, 230, 160), true},
        {"top-left past both", CEditItem::KindTopLeft, {230, 190}, InPRect(200, 160, 230, 190), false},
        {"bottom-right", CEditItem::KindBottomRight, {250, 170}, InPRect(100, 100, 250, 170), false},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = FrameFor(text, c.kind);
        POINT p = InP(c.to.x, c.to.y);
        // The flag starts as the opposite of the expected value, so the later check proves that
        // CalcResizeRect wrote it.
        bool swapped = !c.swapped;
        EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p, &swapped), c.expected);
        EXPECT_EQ(swapped, c.swapped);
    }
}

TEST_F(DragGeometryTest, ResizeSnapsThePointAndWritesItBack)
{
    auto* text = Append(manager, MakeString(InPRect(100, 100, 200, 160), "t"));
    manager.SetGrid({.stepX = 10, .stepY = 10, .snap = true});
    auto frame = FrameFor(text, CEditItem::KindBottomRight);
    POINT p = InP(254, 176);
    // The pointer (254, 176) snaps to (250, 180), and the snapped point is written back through p.
    EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p), InPRect(100, 100, 250, 180));
    EXPECT_EQ(p.x - printable.left, 250);
}

TEST_F(DragGeometryTest, ShiftSquaresBoxesButNotMacroStrings)
{
    auto* text = Append(manager, MakeString(InPRect(100, 100, 200, 160), "t"));
    auto macro = std::make_unique<CMacroStringItem>();
    macro->SetRect(InPRect(100, 100, 200, 160));
    auto* macroText = Append(manager, std::move(macro));
    host.keyFlags = MK_SHIFT;
    auto corner = FrameFor(text, CEditItem::KindBottomRight);
    POINT p = InP(300, 180);
    // With shift, the corner drag spans 200 by 80 and is cut to the smaller side, giving an 80 by
    // 80 box from the fixed corner at (100, 100).
    EXPECT_EQ(manager.CalcResizeRect(corner.get(), &p), InPRect(100, 100, 180, 180));
    auto topLeft = FrameFor(text, CEditItem::KindTopLeft);
    p = InP(50, 90);
    // The top-left handle measures from the opposite corner (200, 160). The drag spans 150 by 70,
    // so the box is 70 square, with left 130 and top 90.
    EXPECT_EQ(manager.CalcResizeRect(topLeft.get(), &p), InPRect(130, 90, 200, 160));
    auto side = FrameFor(text, CEditItem::KindRight);
    p = InP(240, 130);
    // A side handle sets the width to 140. The height becomes 140 as well, centred on the item's
    // middle row 130, giving 60..200.
    EXPECT_EQ(manager.CalcResizeRect(side.get(), &p), InPRect(100, 60, 240, 200)) << "centred on the item";
    auto macroFrame = FrameFor(macroText, CEditItem::KindBottomRight);
    p = InP(300, 180);
    // The macro string item ignores shift and follows the pointer freely.
    EXPECT_EQ(manager.CalcResizeRect(macroFrame.get(), &p), InPRect(100, 100, 300, 180));
}

TEST_F(DragGeometryTest, ResizeOfNothingOrOfALineIsEmpty)
{
    auto* line = Append(manager, MakeLine(InPRect(100, 100, 300, 100), 5));
    auto frame = FrameFor(line, CEditItem::KindRight);
    POINT p = InP(400, 100);
    // A line item and a null frame both give an empty RECT.
    EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p), RECT{});
    EXPECT_EQ(manager.CalcResizeRect(nullptr, &p), RECT{});
}

class FixedAspectTest : public DragGeometryTest
{
protected:
    // A fixed-aspect background whose picture is 200 x 100.
    CBackgroundImageFrameItem* AddBackground(RECT rect, int rotation)
    {
        // The background has a 200 by 100 picture and a fixed aspect. Its rotation decides whether
        // the box keeps 2:1 or 1:2.
        auto background = std::make_unique<CBackgroundImageFrameItem>();
        background->SetRect(rect);
        background->GetImageBuffer1()->Create(200, 100);
        background->SetImageRotation(rotation);
        background->SetAspectFixed(true);
        return Append(manager, std::move(background));
    }
};

TEST_F(FixedAspectTest, KeepsThePicturesAspect)
{
    auto* wide = AddBackground(InPRect(100, 100, 300, 200), 0);
    // Shift is held to show that it has no effect: the picture's ratio wins over squaring.
    host.keyFlags = MK_SHIFT; // no square for fixed-aspect backgrounds
    // Side handles keep 2:1 around the item's centre. The right side pulled to 500 makes the box
    // 400 wide, so it is 200 high around row 150, giving 50..250. Corner drags keep the largest
    // 2:1 box that fits the dragged span: 600 by 100 gives 200 by 100, and 100 by 300 gives 100 by
    // 50.
    const ResizeCase cases[] = {
        {"right side", CEditItem::KindRight, {500, 150}, InPRect(100, 50, 500, 250), false},
        {"left side past right", CEditItem::KindLeft, {340, 150}, InPRect(300, 140, 340, 160), true},
        {"bottom side", CEditItem::KindBottom, {200, 300}, InPRect(0, 100, 400, 300), false},
        {"corner, too wide", CEditItem::KindBottomRight, {700, 200}, InPRect(100, 100, 300, 200), false},
        {"corner, too tall", CEditItem::KindBottomRight, {200, 400}, InPRect(100, 100, 200, 150), false},
        {"top-left corner", CEditItem::KindTopLeft, {0, 0}, InPRect(0, 50, 300, 200), false},
    };
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto frame = FrameFor(wide, c.kind);
        POINT p = InP(c.to.x, c.to.y);
        EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p), c.expected);
    }
}

TEST_F(FixedAspectTest, AQuarterTurnedPictureExchangesTheRatio)
{
    auto* tall = AddBackground(InPRect(100, 100, 200, 300), 1);
    auto frame = FrameFor(tall, CEditItem::KindRight);
    POINT p = InP(300, 200);
    // A quarter turn makes the ratio 1:2. Width 200 then needs height 400, centred on row 200,
    // giving 0..400.
    EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p), InPRect(100, 0, 300, 400));
}

TEST_F(FixedAspectTest, EveryTurnResizesByThePicturesTurnedProportions)
{
    // The picture is 200 x 100: upright and half-turned it keeps 2:1, a quarter
    // or three-quarter turn shows it 1:2. The same drag must follow that.
    struct TurnCase
    {
        int rotation;
        RECT expected;
    };
    const TurnCase cases[] = {
        {0, InPRect(100, 150, 300, 250)},
        {1, InPRect(100, 0, 300, 400)},
        {2, InPRect(100, 150, 300, 250)},
        {3, InPRect(100, 0, 300, 400)},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        manager.DeleteAllItems();
        // The items are cleared before each row, so each rotation resizes a new background with
        // the same rect.
        auto* background = AddBackground(InPRect(100, 100, 200, 300), c.rotation);
        auto frame = FrameFor(background, CEditItem::KindRight);
        POINT p = InP(300, 200);
        EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p), c.expected);
    }
}

TEST_F(FixedAspectTest, NeverGrowsPastThePrintableRectOnTheCentredAxis)
{
    // Centre 40 below the top: at most 80 high, so at most 160 wide.
    auto* background = AddBackground(InPRect(100, 20, 200, 60), 0);
    auto frame = FrameFor(background, CEditItem::KindRight);
    POINT p = InP(900, 40);
    const RECT r = manager.CalcResizeRect(frame.get(), &p);
    EXPECT_EQ(r, InPRect(100, 0, 260, 80));
    EXPECT_GE(r.top, printable.top);
}

// An odd extent centred near the far edge of the printable rect: the box of
// twice the room to the nearer edge stays inside, one unit included.
TEST_F(FixedAspectTest, AnOddExtentCentredNearTheFarEdgeStaysInside)
{
    const int w = printable.Width();
    const int h = printable.Height();
    // The item is 41 high, an odd extent, and its bottom is 21 above the printable bottom.
    auto* nearBottom = AddBackground(InPRect(100, h - 62, 200, h - 21), 0);
    auto frame = FrameFor(nearBottom, CEditItem::KindRight);
    POINT p = InP(900, h - 40);
    RECT r = manager.CalcResizeRect(frame.get(), &p);
    // The box ends on the printable bottom and is 84 high, so it is 168 wide to keep 2:1.
    EXPECT_EQ(r.bottom, printable.bottom);
    EXPECT_EQ(r.Height(), 84);
    EXPECT_EQ(r.Width(), 168);

    // The same across: a picture turned a quarter shows 1:2.
    auto* nearRight = AddBackground(InPRect(w - 62, 100, w - 21, 200), 1);
    frame = FrameFor(nearRight, CEditItem::KindBottom);
    p = InP(w - 40, 900);
    r = manager.CalcResizeRect(frame.get(), &p);
    EXPECT_EQ(r.right, printable.right);
    EXPECT_EQ(r.Width(), 84);
    EXPECT_EQ(r.Height(), 168);
}

TEST_F(FixedAspectTest, WithoutAPictureTheBoxIsFree)
{
    // The image buffer is never created, so the fixed aspect has no ratio to keep and the corner
    // follows the pointer.
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    background->SetRect(InPRect(100, 100, 300, 200));
    background->SetAspectFixed(true);
    auto* empty = Append(manager, std::move(background));
    auto frame = FrameFor(empty, CEditItem::KindBottomRight);
    POINT p = InP(400, 400);
    EXPECT_EQ(manager.CalcResizeRect(frame.get(), &p), InPRect(100, 100, 400, 400));
}

TEST_F(DragGeometryTest, InsertFramesWithAnAspectKindKeepIt)
{
    auto* frameItem = Append(manager, MakeFrame(InPRect(100, 100, 300, 400), 1));
    frameItem->SetAspectKind(CInsertImageFrameItem::Aspect2x3);
    host.keyFlags = MK_SHIFT;
    // Even with shift held, each handle keeps 2:3 within 3 units and stays between the printable
    // left and right.
    for (int kind :
         {CEditItem::KindRight, CEditItem::KindBottom, CEditItem::KindBottomRight, CEditItem::KindTopLeft}) {
        SCOPED_TRACE(kind);
        auto frame = FrameFor(frameItem, kind);
        POINT p = InP(420, 520);
        const RECT r = manager.CalcResizeRect(frame.get(), &p);
        EXPECT_NEAR(r.Width() * 3.0, r.Height() * 2.0, 3.0) << "2 : 3";
        EXPECT_GE(r.left, printable.left);
        EXPECT_LE(r.right, printable.right);
    }
    auto corner = FrameFor(frameItem, CEditItem::KindBottomRight);
    POINT p = InP(420, 520);
    const RECT r = manager.CalcResizeRect(corner.get(), &p);
    // The bottom-right drag leaves the top-left corner where it was.
    EXPECT_EQ(r.left, printable.left + 100) << "the corner opposite the handle stays";
    EXPECT_EQ(r.top, printable.top + 100);
}

// Every handle of a frame held to 3:2 or 4:3 (either way up), pulled far past
// the printable rect's edges: the frame keeps its ratio and stays where the
// page can hold it, for a frame outside it could be neither saved nor opened.
TEST_F(DragGeometryTest, InsertFramesWithAnAspectKindStayInsideThePrintableRect)
{
    const int w = printable.Width();
    const int h = printable.Height();
    const struct
    {
        int kind;
        POINT to; // relative to P
    } drags[] = {
        {CEditItem::KindTop, {w / 2, -50}},         {CEditItem::KindTop, {w + 80, -50}},
        {CEditItem::KindBottom, {w + 90, h + 60}},  {CEditItem::KindBottom, {w / 2, h}},
        {CEditItem::KindLeft, {-70, h / 2}},        {CEditItem::KindRight, {w + 70, h + 70}},
        {CEditItem::KindTopLeft, {-90, -90}},       {CEditItem::KindTopRight, {w + 90, -90}},
        {CEditItem::KindBottomLeft, {-90, h + 90}}, {CEditItem::KindBottomRight, {w + 90, h + 90}},
        {CEditItem::KindBottom, {w / 3, -40}},      {CEditItem::KindRight, {-60, h / 3}},
    };
    for (const int aspect : {CInsertImageFrameItem::Aspect3x2, CInsertImageFrameItem::Aspect4x3,
                             CInsertImageFrameItem::Aspect2x3, CInsertImageFrameItem::Aspect3x4}) {
        // Each aspect starts with a new frame in the printable rect's upper-left area, and
        // DeleteItem removes it at the end of the pass.
        auto* frameItem = Append(manager, MakeFrame(InPRect(w / 4, h / 3, w / 2, h / 2), 1));
        frameItem->SetAspectKind(aspect);
        int aw = 0;
        int ah = 0;
        // aw and ah are the frame's ratio, read back from the aspect kind. The ratio check
        // compares with them, not with the kind's name.
        frameItem->GetAspectRatio(&aw, &ah);
        for (const auto& drag : drags) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << ", kind " << drag.kind << " to "
                                            << drag.to.x << "," << drag.to.y);
            auto frame = FrameFor(frameItem, drag.kind);
            POINT p = InP(drag.to.x, drag.to.y);
            const RECT r = manager.CalcResizeRect(frame.get(), &p);
            EXPECT_GE(r.left, printable.left);
            EXPECT_GE(r.top, printable.top);
            EXPECT_LE(r.right, printable.right);
            EXPECT_LE(r.bottom, printable.bottom);
            EXPECT_GT(r.Width(), 0);
            // Width × ah should equal height × aw. Rounding either side by one unit moves a
            // product by at most aw or ah, which is where the tolerance comes from.
            EXPECT_NEAR(double(r.Width()) * ah, double(r.Height()) * aw, double(std::max(aw, ah)));
        }
        // Pulled outwards, a side grows as far as the other side fits.
        for (const int kind :
             {CEditItem::KindTop, CEditItem::KindBottom, CEditItem::KindLeft, CEditItem::KindRight}) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << ", kind " << kind << " outwards");
            const RECT o = RectOf(frameItem);
            auto frame = FrameFor(frameItem, kind);
            // Each side is pulled 500 units past its own edge.
            POINT p = kind == CEditItem::KindTop      ? InP(w / 2, -500)
                      : kind == CEditItem::KindBottom ? InP(w / 2, h + 500)
                      : kind == CEditItem::KindLeft   ? InP(-500, h / 2)
                                                      : InP(w + 500, h / 2);
            const RECT r = manager.CalcResizeRect(frame.get(), &p);
            // The products use 64-bit integers so that large printable areas cannot overflow int.
            EXPECT_GT(std::int64_t(r.Width()) * r.Height(), std::int64_t(o.Width()) * o.Height());
            // The box grows until it meets a printable edge on some side, or spans the full width
            // or height.
            EXPECT_TRUE(r.Width() == w || r.Height() == h || r.top == printable.top ||
                        r.bottom == printable.bottom || r.left == printable.left ||
                        r.right == printable.right);
        }
        manager.DeleteItem(frameItem);
    }
}

// One line-drag row: the line and pointer in printable-relative units, the handle kind, the
// expected rect and whether the line's ends exchanged.
struct LineCase
{
    const char* name;
    RECT line; // relative to P
    int kind;
    POINT to;
    RECT expected;
    bool swapped;
};

TEST_F(DragGeometryTest, LineEndsStayOnTheirAxisAndTurnWhenPulledSideways)
{
    // Width 5: w = 4, h = 2; the ends are tested against the stroke's centre segment.
    const LineCase cases[] = {
        {"bottom end down",
         {100, 100, 100, 200},
         CEditItem::KindBottom,
         {101, 300},
         {100, 100, 100, 302},
         false},
        {"top end up", {100, 100, 100, 200}, CEditItem::KindTop, {101, 40}, {100, 38, 100, 200}, false},
        {"top end past bottom",
         {100, 100, 100, 200},
         CEditItem::KindTop,
         {101, 260},
         {100, 196, 100, 262},
         true},
        {"bottom end sideways turns",
         {100, 100, 100, 200},
         CEditItem::KindBottom,
         {400, 150},
         {100, 100, 402, 100},
         false},
        {"right end along",
         {100, 100, 300, 100},
         CEditItem::KindRight,
         {350, 102},
         {100, 100, 352, 100},
         false},
        {"right end down turns",
         {100, 100, 300, 100},
         CEditItem::KindRight,
         {150, 600},
         {100, 100, 100, 602},
         false},
        {"left end up turns", {100, 300, 300, 300}, CEditItem::KindLeft, {250, 0}, {296, 0, 296, 304}, false},
        {"corner kinds do nothing", {100, 100, 100, 200}, CEditItem::KindTopLeft, {0, 0}, {}, false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        manager.DeleteAllItems();
        auto* line =
            Append(manager, MakeLine(InPRect(c.line.left, c.line.top, c.line.right, c.line.bottom), 5));
        // The flag again starts opposite to the expected value, so the check shows that
        // CalcLineDragRect wrote it.
        bool swapped = !c.swapped;
        const RECT got = manager.CalcLineDragRect(line, c.kind, InP(c.to.x, c.to.y), &swapped);
        // A corner kind gives an empty RECT, and its swapped flag is not checked.
        const RECT expected = c.kind == CEditItem::KindTopLeft ? RECT{}
                                                               : InPRect(c.expected.left, c.expected.top,
                                                                         c.expected.right, c.expected.bottom);
        EXPECT_EQ(got, expected);
        if (c.kind != CEditItem::KindTopLeft) {
            EXPECT_EQ(swapped, c.swapped);
        }
    }
}

TEST_F(DragGeometryTest, LineEndSnapsAlongItsAxisAndKeepsItsThickness)
{
    manager.SetGrid({.stepX = 10, .stepY = 10, .snap = true});
    auto* line = Append(manager, MakeLine(InPRect(100, 100, 300, 100), 5));
    // With snapping, 346 becomes 350 and no extra 2 is added.
    EXPECT_EQ(manager.CalcLineDragRect(line, CEditItem::KindRight, InP(346, 100)),
              InPRect(100, 100, 350, 100));
    // Pulled back onto the other end: still as long as the line is thick.
    EXPECT_EQ(manager.CalcLineDragRect(line, CEditItem::KindRight, InP(100, 100)),
              InPRect(100, 100, 104, 100));
    // With a zero step across, x is not snapped, so 346 gives 348, 2 past the pointer as without a
    // grid.
    manager.SetGrid({.stepX = 0, .stepY = 10, .snap = true});
    EXPECT_EQ(manager.CalcLineDragRect(line, CEditItem::KindRight, InP(346, 100)),
              InPRect(100, 100, 348, 100));
}

TEST_F(DragGeometryTest, LineStaysInsideThePrintableRect)
{
    auto* line = Append(manager, MakeLine(InPRect(100, 100, 300, 100), 5));
    // The pointer is 500 past the printable edge, and the line's end stops on that edge.
    const RECT r = manager.CalcLineDragRect(line, CEditItem::KindRight, POINT{printable.right + 500, 100});
    EXPECT_EQ(r.right, printable.right);
    const RECT l = manager.CalcLineDragRect(line, CEditItem::KindLeft, POINT{printable.left - 500, 100});
    EXPECT_EQ(l.left, printable.left);
}

} // namespace
