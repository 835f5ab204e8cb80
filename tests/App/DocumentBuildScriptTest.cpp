/*
 * Tests how BuildFromLayoutScript turns a layout script's draw records (pictures, lines and texts)
 * into layout items, and which messages it shows when it repairs or refuses them. Small builders
 * make the records. The fixture's Run gives each ScriptCase a fresh document and recording view,
 * sets the camera layout flag, fills the script header, builds, and then checks the return code,
 * the full ordered list of messages and an optional look at the resulting layout. The cases cover
 * repairs reported as text 169, records that make the build fail, the stricter camera layout,
 * paper and margin pairs, and a landscape page whose records are turned.
 */
#include "App/support/BuildFakes.h"
#include "App/support/DocumentFakes.h"

#include "App/MessageBoxes.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Script/UDLScript.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>
#include <climits>
#include <functional>

namespace {

using Messages = std::vector<std::pair<int, unsigned>>;
// Expected when the build shows no message at all.
const Messages kNone;
// A repaired layout expects exactly this one entry, text 169 with the hand icon, and no second
// copy.
const Messages kCorrected{{169, MB_ICONHAND}};

// Rect order is left, top, right, bottom. Frame 0 with a file makes a background item, and other
// numbers make insert frames. imageMode is always 4. In the camera layout, rotation 1 builds and
// rotation 2 fails.
UDLDrawRecord Picture(int frame, std::array<int, 4> r, const std::string& file = "", int rotation = 0)
{
    UDLDrawRecord record;
    record.type = UDLDrawPicture;
    record.picture.frameNumber = frame;
    record.picture.left = r[0];
    record.picture.top = r[1];
    record.picture.right = r[2];
    record.picture.bottom = r[3];
    record.picture.fileName = file;
    record.picture.rotation = rotation;
    record.picture.imageMode = 4;
    return record;
}

// The case "width 1280" expects these trailing values to come back as line number 1 and color
// 0x030201.
UDLDrawRecord Line(std::array<int, 4> r, int width)
{
    UDLDrawRecord record;
    record.type = UDLDrawLine;
    record.line = UDLLinePart{r[0], r[1], r[2], r[3], width, 1, 2, 3};
    return record;
}

// The rect is fixed at 100,400,300,440, so only the frame, the macro and the font details vary.
// The size goes in the flag field and the color in red.
UDLDrawRecord Text(int frame, const std::string& macro, const std::string& font = "Gothic", int size = 8,
                   std::uint8_t red = 0)
{
    UDLDrawRecord record;
    record.type = UDLDrawText;
    record.text.frameNumber = frame;
    record.text.macroText = macro;
    record.text.left = 100;
    record.text.top = 400;
    record.text.right = 300;
    record.text.bottom = 440;
    record.text.name = font;
    record.text.flag = size;
    record.text.red = red;
    return record;
}

// Returns the item's rect in the same order as the record arrays, so expectations read like the
// input.
std::array<int, 4> RectOf(const CLayoutItem* item)
{
    RECT r{};
    item->GetRect(&r, false);
    return {r.left, r.top, r.right, r.bottom};
}

// Cases are filled positionally in the table, so this field order must match every entry there.
struct ScriptCase
{
    const char* name;
    std::vector<UDLDrawRecord> records;
    int paper = 3;
    int margin = 0;
    bool camera = false;
    bool succeeds = true;
    // Compared only when succeeds is false. Camera failures use 3, other failures use 1.
    int failureCode = 1;
    // Pairs of text id and icon that the view must have recorded, in order. Any extra or reordered
    // entry fails.
    Messages messages;
    // Run calls it whenever it is set. Cases that fail pass nullptr.
    std::function<void(CLayoutManager&)> check;
};

class BuildFromLayoutScriptTest : public ::testing::Test
{
protected:
    // Writes a solid red BMP into the fixture's work folder, so background records point at a file
    // that can be read. The folder belongs to f, not to the per-case document.
    std::string Photo(const std::string& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::red);
        const std::string path = f.Work() + "/" + name;
        image.save(QString::fromStdString(path), "BMP");
        return path;
    }

    // Each case gets its own document and view, so items and messages never carry over from one
    // case to the next.
    void Run(const ScriptCase& c)
    {
        SCOPED_TRACE(c.name);
        DocumentFixture doc;
        RecordingView view;
        // Set before the build so the camera rules apply to this script.
        doc.document->SetDSCLayout(c.camera ? 1 : 0);
        CUDLScript script;
        script.InitHeader();
        script.SetPaperSize(c.paper);
        // Direction 0 keeps records unturned. The landscape test uses 1.
        script.SetDirection(0);
        script.SetMarginMode(c.margin);
        script.SetDrawRecords(c.records);
        const int result = doc.document->BuildFromLayoutScript(script);
        if (c.succeeds)
            EXPECT_EQ(result, 0);
        else
            EXPECT_EQ(result, c.failureCode);
        EXPECT_EQ(view.messages, c.messages);
        if (c.check)
            c.check(*doc.document->GetLayoutManager());
    }

    // Supplies the work folder that Photo and the missing-file paths use. It lives for the whole
    // test.
    DocumentFixture f;
};

TEST_F(BuildFromLayoutScriptTest, RecordsBecomeItemsAndRepairsAreReportedOnce)
{
    const std::string photo = Photo("photo.bmp", 300, 200);
    // Bottom -1 is repaired. The check expects 100,100,300,300 and a single 169.
    UDLDrawRecord openBottom = Picture(1, {100, 100, 300, -1});
    std::vector<UDLDrawRecord> twentyOne;
    // One picture over the count the build accepts, so the build returns 1 with no message.
    for (int n = 0; n < 21; ++n)
        twentyOne.push_back(Picture(n + 1, {100, 100, 200, 200}));
    std::vector<UDLDrawRecord> twentyOneLines;
    for (int n = 0; n < 21; ++n)
        twentyOneLines.push_back(Line({100, 100 + n, 200, 100 + n}, 1));
    // Twenty lines build into 20 items while twenty-one fail, which pins the limit at 20 lines.
    std::vector<UDLDrawRecord> twentyLines(twentyOneLines.begin(), twentyOneLines.end() - 1);

    const ScriptCase cases[] = {
        {"open bottom",
         {openBottom},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             // The open bottom is closed at 300, and the other three edges stay as given.
             EXPECT_EQ(RectOf(l.GetItemAt(0)), (std::array<int, 4>{100, 100, 300, 300}));
         }},
        {"missing background",
         {Picture(0, {100, 100, 200, 200}, f.Work() + "/none.bmp")},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 0); }},
        {"background",
         {Picture(0, {100, 100, 200, 200}, photo)},
         3,
         0,
         false,
         true,
         1,
         kNone,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             EXPECT_TRUE(IsKindOf<CBackgroundImageFrameItem>(l.GetItemAt(0)));
             // The label is the file name without its folder.
             EXPECT_EQ(l.GetItemAt(0)->GetLabel(), "photo.bmp");
         }},
        {"missing frame picture",
         {Picture(2, {100, 100, 200, 200}, f.Work() + "/none.jpg")},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(0));
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->GetFrameNumber(), 2);
             // The missing picture is dropped but the frame and its number are kept, with an empty
             // file name.
             EXPECT_EQ(frame->GetImageFileName(), "");
         }},
        {"diagonal line", {Line({100, 100, 200, 200}, 3)}, 3, 0, false, false, 1, kNone, nullptr},
        {"width 0",
         {Line({100, 100, 200, 100}, 0)},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 0); }},
        {"width 1281",
         {Line({100, 100, 100, 200}, 1281)},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 0); }},
        {"width 1280",
         {Line({100, 100, 100, 200}, 1280)},
         3,
         0,
         false,
         true,
         1,
         kNone,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             auto* line = dynamic_cast<CLineItem*>(l.GetItemAt(0));
             ASSERT_NE(line, nullptr);
             EXPECT_EQ(line->GetLineNumber(), 1);
             EXPECT_EQ(line->GetColor(), 0x030201u);
         }},
        {"texts file name, shooting data, date",
         {Picture(1, {100, 100, 300, 300}), Text(1, "%F", "Mincho", 12, 9), Text(1, "%E %I", "Gothic", 7, 1),
          Text(1, "%Y.%L.%D  %H:%M:%S", "Gothic", 6, 2)},
         3,
         0,
         false,
         true,
         1,
         kNone,
         [](CLayoutManager& l) {
             // Items come out with later records at lower indices: the three texts at 0 to 2, then
             // the frame at 3.
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 4);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(3));
             ASSERT_NE(frame, nullptr);
             EXPECT_EQ(frame->GetLinkedText3(), l.GetItemAt(2));
             EXPECT_EQ(frame->GetLinkedText2(), l.GetItemAt(1));
             EXPECT_EQ(frame->GetLinkedText1(), l.GetItemAt(0));
             EXPECT_TRUE(frame->ShowsFullPath());
             // The frame takes its info font, size and color (Mincho, 12, 9) from the %F text.
             EXPECT_EQ(frame->GetInfoFontKey(), "Mincho");
             EXPECT_EQ(frame->GetInfoFontSize(), 12);
             EXPECT_EQ(frame->GetInfoTextColor(), 9u);
         }},
        {"shooting data after the date",
         {Picture(1, {100, 100, 300, 300}), Text(1, "%Y.%L.%D  %H:%M:%S"), Text(1, "%E")},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 2);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(1));
             ASSERT_NE(frame, nullptr);
             // Shooting data placed after the date is dropped, which leaves slot 2 empty and only
             // 2 items.
             EXPECT_EQ(frame->GetLinkedText2(), nullptr);
         }},
        {"a text before any frame has no frame and is dropped",
         {Text(1, "%F"), Picture(1, {100, 100, 300, 300})},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 1);
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(l.GetItemAt(0));
             ASSERT_NE(frame, nullptr);
             // The text came before its frame existed, so nothing links to slot 3.
             EXPECT_EQ(frame->GetLinkedText3(), nullptr);
         }},
        {"text of another frame",
         {Picture(1, {100, 100, 300, 300}), Text(2, "%f")},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 1); }},
        // One item out of range costs the layout nothing else: it is cut to
        // the printable area as the save would have written it.
        {"corner off the printable area is cut to it",
         {Picture(1, {100, 100, 300, 100000}), Picture(2, {100, 100, 300, 300})},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) {
             ASSERT_EQ(l.GetItemCount(-1, -1, nullptr), 2);
             const RECT p = l.GetPrintableRect();
             // The first record is now item 1 and its bottom of 100000 is cut. Its top of 100 also
             // becomes the printable top, so top and bottom both come from the printable rect.
             EXPECT_EQ(RectOf(l.GetItemAt(1)), (std::array<int, 4>{100, p.top, 300, p.bottom}));
             // The second record, now item 0, is left untouched.
             EXPECT_EQ(RectOf(l.GetItemAt(0)), (std::array<int, 4>{100, 100, 300, 300}));
         }},
        {"camera: a frame off the printable area fails as every change does",
         {Picture(1, {100, 100, 300, 100000})},
         3,
         0,
         true,
         false,
         3,
         kNone,
         nullptr},
        {"camera: second frame",
         {Picture(1, {100, 100, 200, 200}), Picture(2, {100, 100, 200, 200})},
         3,
         0,
         true,
         false,
         3,
         kNone,
         nullptr},
        {"camera: second background",
         {Picture(0, {100, 100, 200, 200}, photo), Picture(0, {100, 100, 200, 200}, photo)},
         3,
         0,
         true,
         false,
         3,
         kNone,
         nullptr},
        {"camera: line", {Line({100, 100, 200, 100}, 3)}, 3, 0, true, false, 3, kNone, nullptr},
        {"camera: rotation 2",
         {Picture(1, {100, 100, 200, 200}, "", 2)},
         3,
         0,
         true,
         false,
         3,
         kNone,
         nullptr},
        {"camera: one frame",
         {Picture(1, {100, 100, 200, 200}, "", 1)},
         3,
         0,
         true,
         true,
         1,
         kNone,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 1); }},
        {"A6 in margin mode 2", {}, 1, 2, false, true, 1, {{240, MB_ICONINFORMATION}}, nullptr},
        {"A6 in margin mode 1", {}, 1, 1, false, true, 1, kNone, nullptr},
        {"21 pictures", twentyOne, 3, 0, false, false, 1, kNone, nullptr},
        {"21 lines", twentyOneLines, 3, 0, false, false, 1, kNone, nullptr},
        {"20 lines", twentyLines, 3, 0, false, true, 1, kNone,
         [](CLayoutManager& l) { EXPECT_EQ(l.GetItemCount(-1, -1, nullptr), 20); }},
        {"extreme coordinates are cut to the printable area",
         {Picture(1, {INT_MIN, INT_MIN, INT_MAX, -1})},
         3,
         0,
         false,
         true,
         1,
         kCorrected,
         [](CLayoutManager& l) {
             const RECT p = l.GetPrintableRect();
             // Every extreme edge lands on the printable rect, and the INT_MIN to INT_MAX span
             // causes no overflow in the result.
             EXPECT_EQ(RectOf(l.GetItemAt(0)), (std::array<int, 4>{p.left, p.top, p.right, p.bottom}));
         }},
        {"extreme line",
         {Line({INT_MAX, INT_MIN, INT_MAX, INT_MAX}, INT_MAX)},
         3,
         0,
         false,
         false,
         1,
         kNone,
         nullptr},
    };
    // Cases run in table order, each through Run with its own trace name.
    for (const ScriptCase& c : cases)
        Run(c);
}

// On a landscape page each record is turned into the portrait printable area, and messages keep
// the order in which their causes were met.
TEST_F(BuildFromLayoutScriptTest, LandscapePagesTurnRecordsAndMessagesKeepTheirOrder)
{
    DocumentFixture doc;
    RecordingView view;
    CUDLScript script;
    script.InitHeader();
    script.SetPaperSize(1);
    // Direction 1 turns the records.
    script.SetDirection(1);
    // A6 in margin mode 2 adds message 240 after any repair report.
    script.SetMarginMode(2);
    // The zero-width line is dropped, which gives the 169 report and leaves one item.
    script.SetDrawRecords({Picture(1, {10, 20, 110, 220}), Line({100, 100, 200, 100}, 0)});
    ASSERT_EQ(doc.document->BuildFromLayoutScript(script), 0);
    CLayoutManager& layout = *doc.document->GetLayoutManager();
    const PageMargins m = layout.GetMargins();
    // h is the printable height that the turn measures from.
    const int h = layout.GetPaperSize().cy - m.top - m.bottom;
    ASSERT_EQ(layout.GetItemCount(-1, -1, nullptr), 1);
    // With a left, top, right and bottom of 10, 20, 110 and 220, the item becomes 20, h-110, 220,
    // h-10. The new left and right are the old top and bottom, and the new top and bottom are h
    // minus the old right and h minus the old left.
    EXPECT_EQ(RectOf(layout.GetItemAt(0)), (std::array<int, 4>{20, h - 110, 220, h - 10}));
    // The repair report comes first, then the paper message.
    EXPECT_EQ(view.messages, (Messages{{169, MB_ICONHAND}, {240, MB_ICONINFORMATION}}));
}

} // namespace
