/*
 * Tests the functions that fit a layout script's drawing records to a paper. They cover the paper
 * rectangle of each (paper size, margin mode) pair and roll length, and reading and writing one
 * record's rectangle. They also cover record kinds, searching for the frame and photo records,
 * aspect ratio and scaling, carrying a layout from the base area to a variant, and clamping
 * records onto the paper. The helpers build one picture, line or text record around a rectangle,
 * and RectOf reads a rectangle back through GetRecordRect, so each fitting result is checked
 * through the same accessor the code uses.
 */
#include "Script/RecordFitting.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The frame number decides the kind: in KindsAspectsAndScaling a frameNumber of 0 reads as
// RecordKindFrame and 2 as RecordKindPhoto.
UDLDrawRecord Picture(int frameNumber, RecordRect rect)
{
    UDLDrawRecord record;
    record.type = UDLDrawPicture;
    record.picture.frameNumber = frameNumber;
    record.picture.left = rect.left;
    record.picture.top = rect.top;
    record.picture.right = rect.right;
    record.picture.bottom = rect.bottom;
    return record;
}

// The rectangle's corners become the line's two ends, left/top as the first and right/bottom as
// the second. The trailing 5, 1, 2, 3 are fixed so that a test can check that fitting moves only
// the ends; the width, for one, must stay 5.
UDLDrawRecord Line(RecordRect ends)
{
    UDLDrawRecord record;
    record.type = UDLDrawLine;
    record.line = UDLLinePart{ends.left, ends.top, ends.right, ends.bottom, 5, 1, 2, 3};
    return record;
}

UDLDrawRecord Text(RecordRect box)
{
    UDLDrawRecord record;
    record.type = UDLDrawText;
    record.text.left = box.left;
    record.text.top = box.top;
    record.text.right = box.right;
    record.text.bottom = box.bottom;
    return record;
}

// Fails the calling test unless GetRecordRect returns 1; on failure the returned rectangle is
// whatever a default RecordRect holds.
RecordRect RectOf(const std::vector<UDLDrawRecord>& records, std::size_t index)
{
    RecordRect rect;
    EXPECT_EQ(GetRecordRect(index, records, rect), 1);
    return rect;
}

// Mode 2 rows start at (0, 0) and mode 0 rows at (3, 3). For roll paper (7, 0) the bottom lies 91
// below the roll length: 3000 gives 2909 and 0 gives -91.
TEST(RecordFittingTest, PaperRectangles)
{
    struct Case
    {
        DSCPaperVariant pair;
        std::int32_t roll;
        RecordRect expected;
    };
    const Case cases[] = {
        {{17, 2}, 0, {0, 0, 1332, 1914}},
        {{17, 0}, 0, {3, 3, 1169, 1709}},
        {{18, 2}, 0, {0, 0, 1512, 2274}},
        {{16, 2}, 0, {0, 0, 1489, 2239}},
        {{0, 0}, 0, {3, 3, 1326, 2006}},
        {{0, 2}, 0, {0, 0, 1489, 2211}},
        {{7, 0}, 3000, {3, 3, 1326, 2909}},
        {{7, 0}, 0, {3, 3, 1326, -91}},
        // Mode 1's wide margin lies on the right here.
        {{17, 1}, 0, {3, 3, 1013, 1709}},
        // A paper outside the table keeps the empty rectangle, then the margins.
        {{11, 7}, 0, {0, 0, 0, 0}},
        {{12, 2}, 0, {0, 0, 72, 114}},
        {{17, 9}, 0, {0, 0, 1260, 1800}},
    };
    for (const Case& c : cases) {
        // Names the pair and the roll in any failure, since one loop checks every row.
        SCOPED_TRACE(testing::Message() << c.pair.paperSize << ", " << c.pair.marginMode << ", " << c.roll);
        EXPECT_EQ(GetPaperRect(c.pair, c.roll), c.expected);
    }
}

// A type the fitting code does not know (5 here) must pass through SetRecordRect unchanged and
// must make the accessors report failure.
TEST(RecordFittingTest, MemberGeometryGivesEveryRecordThePaperRectangle)
{
    std::vector<UDLDrawRecord> records = {Picture(1, {0, 0, 1332, 1914}), Line({10, 20, 300, 20}),
                                          Text({50, 60, 70, 80})};
    UDLDrawRecord other;
    other.type = 5;
    records.push_back(other);
    const auto original = records;

    // The base pair's rectangle is the base area itself, so setting it leaves every record equal
    // to its copy.
    SetRecordRect({17, 2}, records, 0);
    EXPECT_EQ(records, original);

    SetRecordRect({17, 0}, records, 0);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(RectOf(records, i), (RecordRect{3, 3, 1169, 1709})) << i;
    // The line's first end takes the rectangle's left and its second end the bottom, while its
    // width stays 5.
    EXPECT_EQ(records[1].line.x1, 3);
    EXPECT_EQ(records[1].line.y2, 1709);
    EXPECT_EQ(records[1].line.width, 5);
    EXPECT_EQ(records[3], other);
    RecordRect untouched{1, 2, 3, 4};
    // GetRecordRect returns 0 for the unknown type and does not write the rectangle it was given.
    EXPECT_EQ(GetRecordRect(3, records, untouched), 0);
    EXPECT_EQ(untouched, (RecordRect{1, 2, 3, 4}));
    // Index 9 lies past the four records, so PutRecordRect refuses it with 0.
    EXPECT_EQ(PutRecordRect(9, {}, records), 0);
}

TEST(RecordFittingTest, KindsAspectsAndScaling)
{
    const std::vector<UDLDrawRecord> records = {Line({}), Text({}), Picture(0, {1, 2, 3, 4}),
                                                Picture(2, {5, 6, 7, 8}), Picture(0, {9, 9, 9, 9})};
    // A line has no fitting kind, so GetRecordKind gives RecordKindNone for it.
    EXPECT_EQ(GetRecordKind(0, records), RecordKindNone);
    EXPECT_EQ(GetRecordKind(1, records), RecordKindText);
    EXPECT_EQ(GetRecordKind(2, records), RecordKindFrame);
    EXPECT_EQ(GetRecordKind(3, records), RecordKindPhoto);
    RecordRect rect;
    int index = 0;
    // Two frame records exist, at 2 and at 4; the first one, with its rectangle, is the one
    // reported.
    FindFrameRecord(records, rect, index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(rect, (RecordRect{1, 2, 3, 4}));
    FindPhotoRecord(records, rect, index);
    EXPECT_EQ(index, 3);
    // With no photo record, the index comes back as -1.
    FindPhotoRecord(std::vector<UDLDrawRecord>{Line({})}, rect, index);
    EXPECT_EQ(index, -1);

    // The second value over the first, so {4, 2} gives 2 / 4 = 0.5; a first value of zero gives
    // 0.0 instead of a division.
    EXPECT_EQ(GetAspectRatio({0, 5}), 0.0);
    EXPECT_EQ(GetAspectRatio({4, 2}), 0.5);

    RecordPoint point{5, -5};
    ScalePoint(point, 0.5, 0.5, 0.0, 0.0); // 2.5 and -2.5: halves away from zero
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, -3);
    RecordRect huge{0, 0, 2000000000, 2000000000};
    // Each edge is scaled by 4 and then moved by 1, so 0 becomes 1. 2000000000 becomes 8000000001,
    // which does not fit 32 bits and is held at INT32_MAX.
    ScaleRect(huge, 4.0, 4.0, 1.0, 1.0); // held inside the field
    EXPECT_EQ(huge, (RecordRect{1, 1, INT32_MAX, INT32_MAX}));
}

TEST(RecordFittingTest, TheBaseVariantAndUnitFactorsChangeNothing)
{
    const std::vector<UDLDrawRecord> original = {
        Picture(1, {10, 20, 800, 900}), Picture(0, {0, 0, 1332, 1914}), Text({-50, 1900, 100, 1950})};
    auto records = original;
    std::int32_t roll = 700;
    // On the base pair the fit returns 1 without touching the records, and the roll length stays
    // 700.
    EXPECT_EQ(FitObjectsToPaper({17, 2}, records, {1332, 1914}, {704, 1024}, roll, 17), 1);
    EXPECT_EQ(records, original);
    EXPECT_EQ(roll, 700);

    // The area given is paper 17's base area, so the factors are one, and the 1.5 and the picture
    // size change nothing either.
    FitRecords(false, {1332, 1914}, records, 1.5, {704, 1024}, 17);
    EXPECT_EQ(records, original);
}

TEST(RecordFittingTest, ThePhotoFrameFollowsThePicturesAspect)
{
    // On (17, 0) the frame image over the base area becomes a little taller;
    // where the picture's aspect lies decides the photo frame's factor.
    struct Case
    {
        const char* name;
        RecordSize picture;
        RecordRect photo;
    };
    const Case cases[] = {
        {"taller than the new frame: scaled by width", {500, 1000}, {91, 193, 528, 806}},
        {"flatter than the old frame: scaled by height", {1000, 500}, {82, 181, 527, 805}},
        {"between the two: the frame's height kept", {704, 1024}, {88, 189, 528, 806}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<UDLDrawRecord> records = {Picture(1, {100, 200, 600, 900}),
                                              Picture(0, {0, 0, 1332, 1914})};
        std::int32_t roll = 500;
        EXPECT_EQ(FitObjectsToPaper({17, 0}, records, {1332, 1914}, c.picture, roll, 17), 1);
        // The roll length is set to 0 when the layout is fitted to the cut paper (17, 0).
        EXPECT_EQ(roll, 0);
        EXPECT_EQ(RectOf(records, 0), c.photo);
        // The frame record covering the base area lands on the whole paper rectangle of (17, 0).
        EXPECT_EQ(RectOf(records, 1), (RecordRect{3, 3, 1169, 1709}));
    }
}

TEST(RecordFittingTest, EdgesOnThePageStayOnItAndTextsStayInside)
{
    std::vector<UDLDrawRecord> records = {Picture(1, {0, 0, 1332, 1914}), Text({1300, 10, 1400, 50})};
    std::int32_t roll = 0;
    // The base area and picture size are left empty here, and the fit still returns 1.
    EXPECT_EQ(FitObjectsToPaper({17, 0}, records, {}, {}, roll, 17), 1);
    EXPECT_EQ(RectOf(records, 0), (RecordRect{3, 3, 1169, 1709}));
    // Scaled to x 1141, it would end beyond the page: moved left to end at its edge.
    EXPECT_EQ(RectOf(records, 1), (RecordRect{1069, 27, 1169, 67}));
}

TEST(RecordFittingTest, ClampingMovesRecordsOntoThePaper)
{
    std::vector<UDLDrawRecord> records = {Picture(1, {-10, -5, 100, 100}), Line({0, 0, 2000, 10}),
                                          Text({1000, 1700, 1100, 1800})};
    // Each record keeps its size and is moved onto the paper. A record wider or taller than the
    // paper takes the paper's extent on that axis instead.
    EXPECT_EQ(ClampRecordsToPaper(records, {17, 0}, 0), 1);
    // Moved by (13, 8) to (3, 3), the picture keeps its 110 by 105 size.
    EXPECT_EQ(RectOf(records, 0), (RecordRect{3, 3, 113, 108}));
    // 2000 wide is more than the paper's 1166, so the line takes 3 to 1169; its height of 10 keeps
    // it at 3 to 13.
    EXPECT_EQ(RectOf(records, 1), (RecordRect{3, 3, 1169, 13}));
    // Past the bottom by 91, the text moves up 91 and keeps its 100 by 100 size.
    EXPECT_EQ(RectOf(records, 2), (RecordRect{1000, 1609, 1100, 1709}));
}

// Paper (17, 0) is (3, 3, 1169, 1709). A record that fits keeps its size and
// ends inside; one larger than the paper gets the paper's extent on that axis.
TEST(RecordFittingTest, ClampingAtEachEdgeAndForRecordsLargerThanThePaper)
{
    struct Case
    {
        const char* what;
        RecordRect before;
        RecordRect after;
    };
    const Case cases[] = {
        {"inside", {100, 200, 300, 400}, {100, 200, 300, 400}},
        {"on every edge", {3, 3, 1169, 1709}, {3, 3, 1169, 1709}},
        {"past the left edge", {-50, 100, 150, 200}, {3, 100, 203, 200}},
        {"past the right edge", {1100, 100, 1300, 200}, {969, 100, 1169, 200}},
        {"past the top edge", {100, -20, 200, 80}, {100, 3, 200, 103}},
        {"past the bottom edge", {100, 1650, 200, 1800}, {100, 1559, 200, 1709}},
        // Moved right, it passes the right edge and comes back to end on it.
        {"left, then past the right edge", {-100, 100, 1100, 200}, {3, 100, 1169, 200}},
        {"above, then past the bottom edge", {100, -100, 200, 1650}, {100, 3, 200, 1709}},
        {"left and above, then past both", {-10, -10, 1160, 1700}, {3, 3, 1169, 1709}},
        {"wider, from the left", {-200, 100, 1400, 200}, {3, 100, 1169, 200}},
        {"wider, from inside", {100, 100, 1400, 200}, {3, 100, 1169, 200}},
        {"taller, from above", {100, -200, 200, 1900}, {100, 3, 200, 1709}},
        {"taller, from inside", {100, 100, 200, 1900}, {100, 3, 200, 1709}},
        {"past all four", {-500, -500, 2000, 2500}, {3, 3, 1169, 1709}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A picture, a text and a line built from the same rectangle must all clamp to the same
        // result, so each kind is checked against every edge.
        std::vector<UDLDrawRecord> records = {Picture(1, c.before), Text(c.before), Line(c.before)};
        EXPECT_EQ(ClampRecordsToPaper(records, {17, 0}, 0), 1);
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(RectOf(records, i), c.after) << "record " << i;
    }
}

TEST(RecordFittingTest, LayoutsOnTheLargerBorderlessPapersComeToTheBaseAreaFirst)
{
    // A photo frame over the whole borderless 4x6NP area lands on the whole
    // base area, then on the variant's.
    std::vector<UDLDrawRecord> records = {Picture(1, {0, 0, 1512, 2274})};
    // Paper 18's whole area, 1512 by 2274, first comes to the whole base area of 1332 by 1914.
    FitRecords(false, {1332, 1914}, records, 0.0, {}, 18);
    EXPECT_EQ(RectOf(records, 0), (RecordRect{0, 0, 1332, 1914}));

    records = {Picture(1, {0, 0, 1489, 2239})};
    // With the first argument true and paper 16, the record lands on (3, 3, 1169, 1709), the
    // rectangle of paper (17, 0).
    FitRecords(true, {1166, 1706}, records, 0.0, {}, 16);
    EXPECT_EQ(RectOf(records, 0), (RecordRect{3, 3, 1169, 1709}));
}

} // namespace
