/*
 * Checks how editor items become the records of two layout file kinds, named here zvd (ZAV…Part)
 * and usd (UDL…Part). PageTurn maps a rectangle for the page's orientation. StoreCaption and
 * StoreFramePicture fill either kind of record from the same item, and the records are compared
 * field by field. The remaining functions choose a picture's automatic rotation, correct picture
 * settings and keep rectangles within the printable area. A store that cannot be done throws an
 * int, which the tests expect with EXPECT_THROW.
 */
#include "App/ItemRecords.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdint>

namespace {

// Lists a rectangle's edges as left, top, right, bottom so whole rectangles compare in one
// EXPECT_EQ.
std::array<std::int32_t, 4> Corners(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// The same for any record with those four fields, so zvd and usd records compare with each other
// and with turned RECTs.
template <class Part> std::array<std::int32_t, 4> Corners(const Part& p)
{
    return {p.left, p.top, p.right, p.bottom};
}

} // namespace

TEST(PageTurnTest, Orientation1StoresTheQuarterTurnOfThePortraitPage)
{
    // With orientation 1 and 700, {10,20,110,220} becomes {700−220, 10, 700−20, 110} =
    // {480,10,680,110}: left from the bottom, top from the left.
    const PageTurn turn(1, 700);
    EXPECT_EQ(Corners(turn.Store(RECT{10, 20, 110, 220})), (std::array<std::int32_t, 4>{480, 10, 680, 110}));
    // A horizontal line of width 5 lies 4 units further in; a vertical one does not.
    EXPECT_EQ(Corners(turn.StoreLine(RECT{50, 60, 250, 60}, 5)),
              (std::array<std::int32_t, 4>{640 - 4, 50, 640 - 4, 250}));
    // Vertical line {50,60,50,260}: left 700−260 = 440, right 700−60 = 640, top and bottom from x
    // = 50, with no shift for the width.
    EXPECT_EQ(Corners(turn.StoreLine(RECT{50, 60, 50, 260}, 5)),
              (std::array<std::int32_t, 4>{440, 50, 640, 50}));
    // Orientation 0 stores the rectangle unchanged.
    EXPECT_EQ(Corners(PageTurn(0, 700).Store(RECT{10, 20, 110, 220})),
              (std::array<std::int32_t, 4>{10, 20, 110, 220}));
    // Beyond 32 bits the save fails rather than store another rectangle.
    EXPECT_THROW(PageTurn(1, 700).Store(RECT{0, 0, 10, INT_MIN}), int);
}

TEST(ItemRecordsTest, ACaptionIsStoredAlikeInBothFilesFromItsOwnersSettings)
{
    CInsertImageFrameItem owner;
    owner.SetFrameNumber(3);
    owner.SetInfoFontKey("Gothic");
    owner.SetInfoFontSize(1);
    owner.SetInfoTextColor(RGB(9, 8, 7));
    CMacroStringItem caption;
    caption.SetOwnerFrame(&owner);
    caption.SetMacroKind(CMacroStringItem::KindFileName);
    caption.SetRect(RECT{100, 400, 300, 440});
    // SetOwnerFrame is what CaptionOwner reports back.
    ASSERT_EQ(CaptionOwner(caption), &owner);
    // Both orientations must give matching records in the two kinds.
    for (const int orientation : {0, 1}) {
        SCOPED_TRACE(orientation);
        const PageTurn turn(orientation, 1000);
        ZAVMacroStringPart zvd;
        UDLTextPart usd;
        StoreCaption(caption, owner, zvd, turn);
        StoreCaption(caption, owner, usd, turn);
        EXPECT_EQ(zvd.ownerFrameNumber, 3);
        EXPECT_EQ(usd.frameNumber, 3);
        EXPECT_EQ(zvd.fontKey, "Gothic");
        EXPECT_EQ(usd.name, "Gothic");
        EXPECT_EQ(zvd.fontSize, 1);
        // The usd record keeps the font size in its flag field.
        EXPECT_EQ(usd.flag, 1);
        EXPECT_EQ(zvd.macroText, caption.GetMacroText());
        EXPECT_EQ(usd.macroText, zvd.macroText);
        EXPECT_EQ(Corners(zvd), Corners(turn.Store(RECT{100, 400, 300, 440})));
        EXPECT_EQ(Corners(usd), Corners(zvd));
        EXPECT_EQ(usd.direction, zvd.direction);
        EXPECT_EQ((std::array<int, 3>{zvd.red, zvd.green, zvd.blue}), (std::array<int, 3>{9, 8, 7}));
        EXPECT_EQ((std::array<int, 3>{usd.red, usd.green, usd.blue}), (std::array<int, 3>{9, 8, 7}));
        EXPECT_EQ(zvd.visible, 1);
        // A caption leaves the usd image file name empty.
        EXPECT_TRUE(usd.imageFileName.empty());
    }
    // A font key that its field cannot hold fails the save in both files.
    owner.SetInfoFontKey(std::string(32, 'k'));
    ZAVMacroStringPart zvd;
    UDLTextPart usd;
    EXPECT_THROW(StoreCaption(caption, owner, zvd, PageTurn(0, 1000)), int);
    EXPECT_THROW(StoreCaption(caption, owner, usd, PageTurn(0, 1000)), int);

    CMacroStringItem orphan;
    // A caption with no owner frame has no owner.
    EXPECT_EQ(CaptionOwner(orphan), nullptr);
}

TEST(ItemRecordsTest, ACaptionRecordAttachesOnlyToTheFrameItNames)
{
    CInsertImageFrameItem frame;
    frame.SetFrameNumber(2);
    // run is the current frame, passed by reference and cleared when a caption does not belong to
    // it.
    CInsertImageFrameItem* run = nullptr;
    EXPECT_EQ(CaptionRecordOwner(run, 2), nullptr); // no frame before it
    run = &frame;
    // A caption naming the run's frame number attaches to it and keeps the run.
    EXPECT_EQ(CaptionRecordOwner(run, 2), &frame);
    EXPECT_EQ(run, &frame);
    EXPECT_EQ(CaptionRecordOwner(run, 1), nullptr); // another frame's caption ends the run
    EXPECT_EQ(run, nullptr);
    // Once the run is cleared, even the frame's own number finds nothing.
    EXPECT_EQ(CaptionRecordOwner(run, 2), nullptr);
}

TEST(ItemRecordsTest, AFramePictureIsStoredAlikeInBothFiles)
{
    CInsertImageFrameItem frame;
    frame.SetRect(RECT{10, 20, 110, 220});
    frame.SetImageRotation(3);
    frame.SetVisible(false);
    // Orientation 0, so the corners below are the frame's own.
    const PageTurn turn(0, 1000);
    ZAVPicturePart zvd;
    UDLPicturePart usd;
    StoreFramePicture(frame, zvd, turn);
    StoreFramePicture(frame, usd, turn);
    EXPECT_EQ(zvd.placement, usd.placement);
    EXPECT_EQ(zvd.rotation, 3);
    EXPECT_EQ(usd.rotation, 3);
    EXPECT_EQ(zvd.imageMode, usd.imageMode);
    EXPECT_EQ(Corners(zvd), (std::array<std::int32_t, 4>{10, 20, 110, 220}));
    EXPECT_EQ(Corners(usd), Corners(zvd));
    // The hidden frame is stored with visible 0.
    EXPECT_EQ(zvd.visible, 0);
}

TEST(ItemRecordsTest, AutomaticRotationFollowsTheShapesAndTheDirection)
{
    // In these cases, with orientation 0, only a non-square picture whose shape differs from a
    // non-square frame gets 1, otherwise 0. With orientation 1, the result is 0 only when both are
    // strictly wide or both strictly high, otherwise 3.
    struct Case
    {
        int orientation;
        WideRect frame;
        std::int64_t w;
        std::int64_t h;
        int rotation;
    };
    const WideRect wide{0, 0, 200, 100};
    const WideRect high{0, 0, 100, 200};
    const WideRect square{0, 0, 100, 100};
    const Case cases[] = {
        {0, wide, 30, 40, 1}, {0, high, 40, 30, 1}, {0, wide, 40, 30, 0}, {0, square, 30, 40, 0},
        {0, high, 30, 30, 0}, {1, high, 30, 40, 0}, {1, high, 40, 30, 3}, {1, high, 30, 30, 3},
        {1, wide, 40, 30, 0}, {1, wide, 30, 40, 3}, {1, wide, 30, 30, 3}, {1, square, 40, 30, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.orientation << " " << c.frame.right << "x" << c.frame.bottom
                                          << " picture " << c.w << "x" << c.h);
        EXPECT_EQ(AutomaticRotation(c.orientation, c.frame, c.w, c.h), c.rotation);
    }
}

TEST(ItemRecordsTest, PictureSettingsAreCorrectedAsEachKindOfLayoutTakesThem)
{
    struct Case
    {
        const char* name;
        int frameNumber;
        bool camera;
        int placement;
        int imageMode;
        int rotation;
        int placementAfter;
        bool corrected;
    };
    // In every case the image mode ends at 4 and the rotation is kept. Placement goes to 0 for a
    // background (frame 0), for placement 2 and for a camera frame's placement 1. A background's
    // rotation 4 counts as a correction, but a frame's does not.
    const Case cases[] = {
        {"as taken", 1, false, 1, 4, 0, 1, false},
        {"a background's placement", 0, false, 1, 4, 0, 0, true},
        {"a background's automatic rotation", 0, false, 0, 4, 4, 0, true},
        {"a frame's free placement", 1, false, 2, 4, 0, 0, true},
        {"a camera frame's placement", 1, true, 1, 4, 0, 0, true},
        {"the image mode", 1, false, 0, 3, 0, 0, true},
        {"a frame's automatic rotation is its own", 1, false, 0, 4, 4, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UDLPicturePart picture;
        picture.frameNumber = c.frameNumber;
        picture.placement = c.placement;
        picture.imageMode = c.imageMode;
        picture.rotation = c.rotation;
        EXPECT_EQ(CorrectPictureSettings(picture, c.camera), c.corrected);
        EXPECT_EQ(picture.placement, c.placementAfter);
        EXPECT_EQ(picture.imageMode, 4);
        EXPECT_EQ(picture.rotation, c.rotation);
    }
}

TEST(ItemRecordsTest, AnOpenBottomBecomesASquareOneWithinThePrintableArea)
{
    const RECT printable{10, 20, 500, 800};
    ZAVPicturePart picture;
    picture.left = 100;
    picture.top = 100;
    picture.right = 300;
    picture.bottom = -1;
    // The open bottom −1 gives a square: 100 + (300 − 100) = 300.
    CloseOpenBottom(picture, printable, 0);
    EXPECT_EQ(picture.bottom, 300);
    picture.bottom = -1;
    CloseOpenBottom(picture, printable, 1); // capped at the right edge of the turned page
    EXPECT_EQ(picture.bottom, 300);
    picture.right = 1000;
    picture.bottom = -1;
    // Width 900 would give a bottom of 1000, so it is cut at the printable bottom, 800.
    CloseOpenBottom(picture, printable, 0);
    EXPECT_EQ(picture.bottom, 800);
    picture.top = 900;
    picture.bottom = -1;
    // With top 900 below the area, the bottom stays 800 and the top moves to 799 to keep at least
    // one unit of height.
    CloseOpenBottom(picture, printable, 0);
    EXPECT_EQ(picture.bottom, 800);
    EXPECT_EQ(picture.top, 799);
}

// The one correction of a rectangle off the printable area, at the save and at
// the open: moved inside when it fits, cut to the area where it does not; a
// line's width counts towards its extent.
TEST(ItemRecordsTest, ARectangleOffThePrintableAreaIsMovedInsideOrCutToIt)
{
    const RECT p{10, 20, 500, 800};
    struct Case
    {
        const char* name;
        WideRect in;
        std::int64_t growRight, growBottom;
        bool changed;
        WideRect out;
    };
    // "past the right": 400..600 is 200 wide and fits, so it moves left by 100 to 300..500. "a
    // line whose width reaches past the bottom": 798 + 4 = 802 > 800, so it moves up 2 to 796.
    const Case cases[] = {
        {"inside", {10, 20, 500, 800}, 0, 0, false, {10, 20, 500, 800}},
        {"past the right", {400, 100, 600, 200}, 0, 0, true, {300, 100, 500, 200}},
        {"before the left and the top", {-50, -10, 50, 90}, 0, 0, true, {10, 20, 110, 120}},
        {"wider than the area", {-100, 100, 900, 200}, 0, 0, true, {10, 100, 500, 200}},
        {"far beyond 32 bits",
         {INT64_MIN / 4, INT64_MIN / 4, INT64_MAX / 4, INT64_MAX / 4},
         0,
         0,
         true,
         {10, 20, 500, 800}},
        {"a line whose width reaches past the bottom",
         {100, 798, 300, 798},
         0,
         4,
         true,
         {100, 796, 300, 796}},
        {"a line whose width just fits", {100, 796, 300, 796}, 0, 4, false, {100, 796, 300, 796}},
        {"a vertical line past the right", {499, 100, 499, 300}, 2, 0, true, {498, 100, 498, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WideRect r = c.in;
        EXPECT_EQ(HoldInPrintable(p, r, c.growRight, c.growBottom), c.changed);
        EXPECT_EQ((std::array<std::int64_t, 4>{r.left, r.top, r.right, r.bottom}),
                  (std::array<std::int64_t, 4>{c.out.left, c.out.top, c.out.right, c.out.bottom}));
        // The extent, including the line's width, must lie inside after the correction, whether or
        // not anything changed.
        WideRect extent = r;
        extent.right += c.growRight;
        extent.bottom += c.growBottom;
        EXPECT_TRUE(FitsPrintable(p, extent));
    }
}
