/*
 * Drives the document's build from an editor-document script through tables of cases. Each ZvdCase
 * fills a CZAVScript header and its draw records, and RunCase builds them into a fresh
 * DocumentFixture. RunCase then checks the return value, the messages the RecordingView collected
 * and, through an optional callback, the resulting layout. FakeFonts and FixedDpi register
 * themselves as the process-wide font catalogue and dialog service for as long as they live, so
 * they must exist before the build and outlive it. The record helpers fix every field a case does
 * not vary, and a MulDiv test pins the rounding that the font-height corrections rely on.
 */
#include "App/support/BuildFakes.h"
#include "App/support/DocumentFakes.h"

#include "App/DocumentBuildGeometry.h"
#include "App/FontCatalogue.h"
#include "App/MessageBoxes.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutDialogs.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"
#include "Script/ZAVScript.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <climits>
#include <functional>
#include <set>

namespace {

using Messages = std::vector<std::pair<int, unsigned>>;
// Expected whenever the build reports nothing, including every failing build.
const Messages kNone;
// The one message, hand icon, that the cases expect whenever the build changed a record: clamped
// coordinates, dropped captions, an inserted camera frame or an oversized font. It comes once per
// build, not once per change.
const Messages kCorrected{{169, MB_ICONHAND}};

// Font catalogue with exactly two outline families, held in a sorted set, so SortedOutlineNames
// yields Body before Zeta.
class FakeFonts : public IFontCatalogue
{
public:
    // Registration lasts for the object's lifetime; the destructor clears it, so a catalogue must
    // not outlive the build that uses it.
    FakeFonts() { SetFontCatalogue(this); }
    ~FakeFonts() override { SetFontCatalogue(nullptr); }
    bool HasOutlineFamily(std::string_view face) override { return outline.count(std::string(face)) != 0; }
    std::string DefaultInterfaceFace() override { return interfaceFace; }
    std::vector<std::string> SortedOutlineNames() override { return {outline.begin(), outline.end()}; }

    // Public so a test can change which faces count as installed.
    std::set<std::string> outline{"Body", "Zeta"};
    // Public so a test can name a face that is itself missing and reach the next fallback.
    std::string interfaceFace = "Body";
};

// Dialog service whose dialogs all decline at once, returning 0 or false. Only the screen's
// vertical pixels per inch are set, and the font-height cases show that the build converts heights
// with this value.
class FixedDpi : public ILayoutDialogs
{
public:
    explicit FixedDpi(int dpi) : m_dpi(dpi) { SetLayoutDialogs(this); }
    ~FixedDpi() override { SetLayoutDialogs(nullptr); }
    bool ChooseColor(COLORREF&) override { return false; }
    int RunStringItemFontDialog(StringItemFontValues&) override { return 0; }
    int RunPictureTransparencyDialog(CImageFrameItem&) override { return 0; }
    int RunPictureRangeDialog(CImageFrameItem&) override { return 0; }
    int RunSelectImageDialog(int, std::string&, const PictureTaker&) override { return 0; }
    int RunSetImageInfoDialog(ImageInfoValues&) override { return 0; }
    int GetScreenLogPixelsY() override { return m_dpi; }

private:
    int m_dpi;
};

// Builds a picture record from a left, top, right, bottom array. Frame number 0 yields a
// background item, as the rotation test below shows, and any other number yields a photo frame.
// imageMode 4 and visibility are the same for every case.
ZAVDrawRecord Picture(int frame, std::array<int, 4> r, const std::string& file = "", int rotation = 0)
{
    ZAVDrawRecord record;
    record.type = ZAVDrawPicture;
    record.picture.frameNumber = frame;
    record.picture.left = r[0];
    record.picture.top = r[1];
    record.picture.right = r[2];
    record.picture.bottom = r[3];
    record.picture.fileName = file;
    record.picture.rotation = rotation;
    record.picture.imageMode = 4;
    record.picture.visible = 1;
    return record;
}

// Adds the picture's range rectangle, which the missing-picture case expects the build to clear.
ZAVDrawRecord RangedPicture(int frame, std::array<int, 4> r, const std::string& file,
                            std::array<int, 4> range)
{
    ZAVDrawRecord record = Picture(frame, r, file);
    record.picture.rangeLeft = range[0];
    record.picture.rangeTop = range[1];
    record.picture.rangeRight = range[2];
    record.picture.rangeBottom = range[3];
    return record;
}

// A line is horizontal when top equals bottom; a line with both coordinates differing makes the
// build fail, as the diagonal case shows. The fields after the width are fixed for every case.
ZAVDrawRecord Line(std::array<int, 4> r, int width)
{
    ZAVDrawRecord record;
    record.type = ZAVDrawLine;
    record.line = ZAVLinePart{r[0], r[1], r[2], r[3], width, 1, 2, 3, 1};
    return record;
}

// Caption record attached to the frame numbered frame. Its box and font key are fixed, and the
// macro text decides what it shows, as the %F and %f case checks.
ZAVDrawRecord Macro(int frame, const std::string& macro)
{
    ZAVDrawRecord record;
    record.type = ZAVDrawMacroString;
    record.macroString.ownerFrameNumber = frame;
    record.macroString.macroText = macro;
    record.macroString.left = 100;
    record.macroString.top = 400;
    record.macroString.right = 300;
    record.macroString.bottom = 440;
    record.macroString.fontKey = "Gothic";
    record.macroString.visible = 1;
    return record;
}

// Text record with a fixed box; height is a LOGFONT-style height, negative by default, and a
// non-zero vertical asks for the face's @ form.
ZAVDrawRecord String(const std::string& face, int height = -20, int vertical = 0)
{
    ZAVDrawRecord record;
    record.type = ZAVDrawString;
    record.chars.faceName = face;
    record.chars.text = "Hello";
    record.chars.left = 100;
    record.chars.top = 500;
    record.chars.right = 300;
    record.chars.bottom = 560;
    record.chars.fontHeight = height;
    record.chars.vertical = vertical;
    record.chars.visible = 1;
    return record;
}

// Same text record, moved to the given box.
ZAVDrawRecord PlacedString(std::array<int, 4> r)
{
    ZAVDrawRecord record = String("Body");
    record.chars.left = r[0];
    record.chars.top = r[1];
    record.chars.right = r[2];
    record.chars.bottom = r[3];
    return record;
}

// Returns an all-zero rect when there is no item at index, so a missing item fails the comparison
// instead of being dereferenced.
RECT RectAt(CLayoutManager& l, int index)
{
    RECT r{};
    if (CLayoutItem* item = l.GetItemAt(index))
        item->GetRect(&r, false);
    return r;
}

// Field order matters because the cases use brace initialisation. dpi comes last, so only a case
// that needs another resolution lists it, after check.
struct ZvdCase
{
    const char* name;
    std::vector<ZAVDrawRecord> records;
    int paper = 3;
    int margin = 0;
    int direction = 0;
    bool camera = false;
    // When false, the build must return 0 and the expected messages are ignored in favour of none.
    bool succeeds = true;
    Messages messages;
    // Empty for cases that only check the return value and messages.
    std::function<void(CLayoutManager&)> check;
    int dpi = 96;
};

// count identical copies of one record.
std::vector<ZAVDrawRecord> Repeat(const ZAVDrawRecord& record, int count)
{
    return std::vector<ZAVDrawRecord>(static_cast<std::size_t>(count), record);
}

// Alternates photo frames at even n, numbered n + 1 (1, 3, 5, …), with texts at odd n, so 20 gives
// ten of each. Mixed kinds show that the record limit counts every record, not one kind.
std::vector<ZAVDrawRecord> Frames(int count)
{
    std::vector<ZAVDrawRecord> records;
    for (int n = 0; n < count; ++n)
        records.push_back(n % 2 ? String("Body") : Picture(n + 1, {100, 100, 200, 200}));
    return records;
}

// Every fixture and fake is made per case and destroyed at its end, so neither messages nor global
// registrations carry over. The header is initialised before any setter, and the records go in
// last.
void RunCase(const ZvdCase& c)
{
    SCOPED_TRACE(c.name);
    DocumentFixture doc;
    RecordingView view;
    FakeFonts fonts;
    FixedDpi dpi(c.dpi);
    CZAVScript script;
    script.InitHeader();
    script.SetPaperSize(c.paper);
    script.SetDirection(c.direction);
    script.SetMarginMode(c.margin);
    script.SetDSCFlag(c.camera ? 1 : 0);
    script.SetDrawRecords(c.records);
    EXPECT_EQ(doc.document->BuildFromZvdScript(script), c.succeeds ? 1 : 0);
    // A failed build must report nothing, whatever the case lists.
    EXPECT_EQ(view.messages, c.succeeds ? c.messages : kNone);
    if (c.check)
        c.check(*doc.document->GetLayoutManager());
}

// Reads the font of the item at index; an item that is not a CStringItem records a test failure.
LOGFONT FontAt(CLayoutManager& l, int index)
{
    LOGFONT font;
    auto* item = dynamic_cast<CStringItem*>(l.GetItemAt(index));
    EXPECT_NE(item, nullptr);
    if (item)
        item->GetLogFont(&font);
    return font;
}

// Rows are value, multiplier, divisor, expected. -1333·72/96 is -999.75, which rounds to -1000.
// 999·96/72 is exactly 1332 and 999·120/72 is 1665. 1.5 rounds to 2 and -1.5 to -2. A zero divisor
// and INT_MIN·72, which does not fit an int, both give -1.
TEST(MulDivTest, RoundsHalfAwayFromZero)
{
    const std::array<std::array<int, 4>, 7> cases{{{-1333, 72, 96, -1000},
                                                   {999, 96, 72, 1332},
                                                   {999, 120, 72, 1665},
                                                   {3, 1, 2, 2},
                                                   {-3, 1, 2, -2},
                                                   {1, 1, 0, -1},
                                                   {INT_MIN, 72, 1, -1}}};
    for (const auto& c : cases)
        EXPECT_EQ(MulDiv(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1] << " " << c[2];
}

TEST(BuildFromZvdScriptTest, RecordsBecomeItemsWithTheirRepairsReportedOnceInOrder)
{
    // Heights in the table follow the MulDiv rows. -1333 at 96 dpi is -1000 points and comes back
    // as -1332, which is 999 points at 96 dpi. At 120 dpi, -1700 is -1020 points and comes back as
    // -1665, which is 999·120/72. -1333 at 120 dpi is -799.8, rounded to -800 points, and is kept.
    // Twenty records build, while twenty-one fail whether they are mixed or all lines.
    const ZvdCase cases[] = {
        {"20 pictures and strings", Frames(20), 3, 0, 0, false, true, kNone,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 20); }},
        {"21 pictures and strings", Frames(21), 3, 0, 0, false, false, kNone, nullptr},
        {"21 lines", Repeat(Line({100, 100, 200, 100}, 2), 21), 3, 0, 0, false, false, kNone, nullptr},
        {"height -1333 at 96 dpi",
         {String("Body", -1333)},
         3,
         0,
         0,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfHeight, -1332); }},
        {"height -1700 at 120 dpi",
         {String("Body", -1700)},
         3,
         0,
         0,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfHeight, -1665); },
         120},
        {"height -1333 at 120 dpi",
         {String("Body", -1333)},
         3,
         0,
         0,
         false,
         true,
         kNone,
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfHeight, -1333); },
         120},
        {"missing face takes the interface face",
         {String("Gone")},
         3,
         0,
         0,
         false,
         true,
         {{208, MB_ICONHAND}},
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfFaceName, "Body"); }},
        {"vertical text takes its @ face",
         {String("Zeta", -20, 1)},
         3,
         0,
         0,
         false,
         true,
         kNone,
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfFaceName, "@Zeta"); }},
        {"vertical text takes the @ form of a face that has none installed",
         {String("Body", -20, 1)},
         3,
         0,
         0,
         false,
         true,
         kNone,
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfFaceName, "@Body"); }},
        {"vertical text of a missing face takes the @ form of the face put in its place",
         {String("Missing", -20, 1)},
         3,
         0,
         0,
         false,
         true,
         {{208, MB_ICONHAND}},
         [](CLayoutManager& l) { EXPECT_EQ(FontAt(l, 0).lfFaceName, "@Body"); }},
        {"camera file without pictures",
         {},
         3,
         0,
         0,
         true,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             // A camera script with no picture gets one frame inserted, numbered 1, with rotation
             // 1 at direction 0; the next case shows rotation 0 at direction 1.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(0));
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->GetFrameNumber(), 1);
             EXPECT_EQ(frame->GetImageRotation(), 1);
         }},
        {"camera file without pictures, direction 1",
         {},
         3,
         0,
         1,
         true,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(0));
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->GetImageRotation(), 0);
         }},
        {"margin 6 on paper 3", {}, 3, 6, 0, false, true, {{240, MB_ICONINFORMATION}}, nullptr},
        {"%F then %f",
         {Picture(1, {100, 100, 300, 300}), Macro(1, "%F"), Macro(1, "%f")},
         3,
         0,
         0,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             // Only the first caption for frame 1 survives. It stands at index 0, right above its
             // frame, as the frame's third linked text, and being %F it turns on the frame's
             // full-path display.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 2);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(1));
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->GetLinkedText3(), l.GetItemAt(0));
             EXPECT_TRUE(frame->ShowsFullPath());
         }},
        {"a caption before any frame, or after a line, has no frame and is dropped",
         {Macro(1, "%F"), Picture(1, {100, 100, 300, 300}), Line({100, 700, 300, 700}, 2), Macro(1, "%F")},
         3,
         0,
         0,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             // Neither caption finds a frame: the first precedes every frame and the last follows
             // a line. The line ends at index 0 and the frame at index 1, with no linked text.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 2);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(1));
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->GetLinkedText3(), nullptr);
         }},
        {"169, 208, 240 in order",
         {Line({100, 100, 200, 100}, 0), String("Gone")},
         1,
         2,
         0,
         false,
         true,
         {{169, MB_ICONHAND}, {208, MB_ICONHAND}, {240, MB_ICONINFORMATION}},
         nullptr},
        {"diagonal line", {Line({100, 100, 200, 200}, 2)}, 3, 0, 0, false, false, kNone, nullptr},
        {"extreme coordinates are cut to the printable area",
         {Picture(1, {INT_MIN, INT_MIN, INT_MAX, -1})},
         3,
         0,
         1,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             // A picture spanning the whole int range on the turned page is cut to exactly the
             // printable rect.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             EXPECT_EQ(RectAt(l, 0), l.GetPrintableRect());
         }},
        // One item out of range costs the layout nothing else: it is moved
        // inside as the save would have written it.
        {"items past the printable area are moved inside and the rest kept",
         {Picture(1, {2700, 4000, 3000, 4200}), Macro(1, "%F"), Picture(0, {100, 100, 200, 200}),
          Line({-40, 300, 100, 300}, 5), String("Body"), PlacedString({2700, 4100, 3000, 4300})},
         3,
         0,
         0,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             // The background record, frame 0 with no file, is dropped, leaving five items. The
             // indices run in the reverse of the records' order: the second placed text is at 0,
             // the line at 2, the caption at 3 and the first frame at 4.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 5) << "the background's file is missing";
             const RECT p = l.GetPrintableRect();
             for (int i = 0; i < 5; ++i) {
                 SCOPED_TRACE(i);
                 const RECT r = RectAt(l, i);
                 EXPECT_TRUE(r.left >= p.left && r.top >= p.top && r.right <= p.right &&
                             r.bottom <= p.bottom);
             }
             // The first frame, 300 by 200 at 2700,4000, fits the page, so it keeps its size and
             // is pushed until its right and bottom meet the printable edges.
             EXPECT_EQ(RectAt(l, 4).Width(), 300) << "a frame that fits is moved, not cut";
             EXPECT_EQ(RectAt(l, 4).Height(), 200);
             EXPECT_EQ(RectAt(l, 4).right, p.right);
             EXPECT_EQ(RectAt(l, 4).bottom, p.bottom);
             // The line ran from -40 to 100; it is shifted to the left edge and keeps its length
             // of 140.
             EXPECT_EQ(RectAt(l, 2).left, p.left) << "the line";
             EXPECT_EQ(RectAt(l, 2).Width(), 140);
         }},
        {"items past the turned page's printable area are moved inside",
         {Picture(1, {-50, 100, 200, 300}), Line({100, 100, 100, 2000}, 3)},
         3,
         0,
         1,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             // The frame's box, -50..200 by 100..300, is 250 wide and 200 high as written, and on
             // the turned page it comes back 200 wide and 250 high. The line is index 0 and the
             // frame index 1.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 2);
             const RECT p = l.GetPrintableRect();
             const RECT frame = RectAt(l, 1);
             EXPECT_TRUE(frame.left >= p.left && frame.top >= p.top && frame.right <= p.right &&
                         frame.bottom <= p.bottom);
             EXPECT_EQ(frame.Width(), 200);
             EXPECT_EQ(frame.Height(), 250);
             const RECT line = RectAt(l, 0);
             EXPECT_GE(line.left, p.left);
             EXPECT_LE(line.right, p.right);
             EXPECT_LE(line.bottom + 2, p.bottom) << "its width reaches down";
         }},
        {"extreme line",
         {Line({INT_MIN, INT_MAX, INT_MIN, INT_MIN}, INT_MIN)},
         3,
         0,
         1,
         false,
         false,
         kNone,
         nullptr},
        {"extreme string", {String("Body", INT_MIN)}, 3, 0, 0, false, true, kCorrected, nullptr},
        // The range belongs to the picture that did not come in: the frame
        // opens empty without it, and the rest of the page opens too.
        {"a frame whose picture is missing opens empty with its range cleared",
         {RangedPicture(1, {100, 100, 900, 700}, "/nonexistent/folder/Image001.jpg", {120, 80, 2900, 1900}),
          Line({100, 800, 600, 800}, 2)},
         3,
         0,
         0,
         false,
         true,
         kCorrected,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 2);
             const auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(1));
             ASSERT_NE(frame, nullptr);
             EXPECT_TRUE(frame->GetImageFileName().empty());
             // Prefilled with ones so that a GetImageRange that wrote nothing cannot pass as
             // cleared.
             RECT range{1, 1, 1, 1};
             frame->GetImageRange(&range);
             EXPECT_EQ(range, (RECT{0, 0, 0, 0}));
             // The frame keeps its box even though its picture and range are gone.
             EXPECT_EQ(RectAt(l, 1), (RECT{100, 100, 900, 700}));
         }},
    };
    for (const ZvdCase& c : cases)
        RunCase(c);
}

// When the interface face is missing as well, the missing face is replaced by the first sorted
// outline name, which is Body here, and message 208 is still reported once.
TEST(BuildFromZvdScriptTest, AFaceMissingWithTheInterfaceFaceTakesTheFirstSortedOutlineFace)
{
    DocumentFixture doc;
    RecordingView view;
    FakeFonts fonts;
    fonts.interfaceFace = "Missing too";
    CZAVScript script;
    script.InitHeader();
    script.SetPaperSize(3);
    script.SetDrawRecords({String("Gone")});
    ASSERT_EQ(doc.document->BuildFromZvdScript(script), 1);
    EXPECT_EQ(FontAt(*doc.document->GetLayoutManager(), 0).lfFaceName, "Body");
    EXPECT_EQ(view.messages, (Messages{{208, MB_ICONHAND}}));
}

// A first, throw-away build of an empty camera script only learns the camera page's printable
// rect. Its fixtures are destroyed in their own scope before the cases make theirs.
TEST(BuildFromZvdScriptTest, ACameraLayoutKeepsItsFirstCameraFrameAndDropsAnyOtherAsACorrection)
{
    // The camera page's printable area, where its one frame stands.
    RECT p{};
    {
        DocumentFixture doc;
        RecordingView view;
        CZAVScript script;
        script.InitHeader();
        script.SetDSCFlag(1);
        ASSERT_EQ(doc.document->BuildFromZvdScript(script), 1);
        p = doc.document->GetLayoutManager()->GetPrintableRect();
    }
    // Rotation 1 is what the build gives its own camera frame at direction 0, so the first frame
    // as written matches the page exactly and needs no correction.
    const ZAVDrawRecord first = Picture(1, {p.left, p.top, p.right, p.bottom}, "", 1);
    const ZAVDrawRecord second = Picture(2, {p.left, p.top, p.right, p.bottom}, "", 1);
    // Every case must end with the single frame numbered 1 filling the printable rect; frames
    // numbered 2 are dropped.
    const auto oneFrame = [p](CLayoutManager& l) {
        ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
        auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(0));
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->GetFrameNumber(), 1);
        EXPECT_EQ(RectAt(l, 0), p);
    };
    // The first case shows that the frame as written needs no correction, so
    // that the message of the others comes from the frames dropped.
    const ZvdCase cases[] = {
        {"one camera frame", {first}, 3, 0, 0, true, true, kNone, oneFrame},
        {"two camera frames", {first, second}, 3, 0, 0, true, true, kCorrected, oneFrame},
        {"three camera frames", {first, second, second}, 3, 0, 0, true, true, kCorrected, oneFrame},
    };
    for (const ZvdCase& c : cases)
        RunCase(c);
}

// The file is 300 by 200 while the record's box is 200 by 200, and the record asks for rotation 4.
// The frame comes back with rotation 3 at direction 1 and 0 at direction 0, and each build reports
// the correction message. The picture lives in the outer fixture's work folder, which outlives
// each inner fixture.
TEST(BuildFromZvdScriptTest, AutomaticRotationOfASquareBackgroundFollowsTheDirection)
{
    DocumentFixture doc;
    QImage image(300, 200, QImage::Format_RGB888);
    image.fill(Qt::blue);
    const std::string path = doc.Work() + "/back.bmp";
    ASSERT_TRUE(image.save(QString::fromStdString(path), "BMP"));
    for (int direction : {0, 1}) {
        DocumentFixture f;
        RecordingView view;
        CZAVScript script;
        script.InitHeader();
        script.SetPaperSize(3);
        script.SetDirection(direction);
        script.SetDrawRecords({Picture(0, {100, 100, 300, 300}, path, 4)});
        ASSERT_EQ(f.document->BuildFromZvdScript(script), 1);
        auto* back = dynamic_cast<CBackgroundImageFrameItem*>(f.document->GetLayoutManager()->GetItemAt(0));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetImageRotation(), direction == 1 ? 3 : 0) << direction;
        EXPECT_EQ(view.messages, kCorrected);
    }
}

} // namespace
