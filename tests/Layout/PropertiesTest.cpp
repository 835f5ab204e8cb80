/*
 * Tests how the layout manager's property editors change items, the defaults for the next item,
 * the pending undo record and the messages sent to the host. The editors covered are the text font
 * dialog, the line colour dialog, picture choice and transparency for frames, aspect fixing,
 * placement, auto-rotate and frame renumbering. Each test presets fields of the fake dialogs (dpi,
 * confirm, chosenColor, chosenPath, an editFont callback) to script what the next dialog returns.
 * It then reads what the manager offered from the fakes' records (offeredFont, offeredColor,
 * asked) and what it told the host from host.Kinds(), host.sent and host.messages. A test calls
 * EditStringItem with nullptr to edit the selected item, or with an item to edit that item.
 */
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/UndoInfo.h"
#include "Layout/support/DialogFakes.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

using namespace managertest;
using dialogtest::FakeDialogs;

// gtest builds a new instance for every test, so nothing one test scripts into the fakes or
// appends to the page reaches the next test.
class PropertiesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouttest::EnsureGuiApplication();
        // Every test starts on an A4 page; VerticalFlagTurnsTheText also builds its own managers
        // with the same call.
        SetUpA4(manager);
    }
    // Appends a text item at 100,100-400,200 with the given face and height and the text "before",
    // which the edit and cancel tests compare against afterwards.
    CStringItem* AppendText(const std::string& face, int height)
    {
        auto* text = Append(manager, MakeString(RECT{100, 100, 400, 200}, "S"));
        LOGFONT font;
        font.lfFaceName = face;
        font.lfHeight = height;
        // SetLogFont takes a pointer to the font; the item keeps the face and height that
        // GetLogFont later returns.
        text->SetLogFont(&font);
        text->SetText("before");
        return text;
    }
    // Joins the name onto this test's scratch folder with ScratchFolder's operator/, so written
    // pictures and missing files stay inside it.
    std::string Scratch(const std::string& name) const { return scratch / name; }

    // The editor's temporary folders go to a folder of this test's own.
    ScratchFolder scratch;
    // Member initialisers run in declaration order, so scratch must stay declared above tmpDir,
    // which takes its path.
    ScopedTmpDir tmpDir{scratch.Path()};
    FakeHost host;
    FakeModeShell shell;
    FakeDialogs dialogs;
    CLayoutManager manager;
};

TEST_F(PropertiesTest, FontIsOfferedWithoutTheVerticalMarkAtScreenHeight)
{
    CStringItem* text = AppendText("@IPAGothic", -16);
    text->SetSelected(true);
    // At 120 dpi a height in 1/96 inch is scaled by 120/96 before the dialog sees it.
    dialogs.dpi = 120;
    // No editFont callback is set, so the dialog confirms the font it was offered without changing
    // it.
    ASSERT_TRUE(manager.EditStringItem(nullptr));
    // The offered face drops the leading '@'; CF_NOVERTFONTS in the flags below keeps vertical
    // faces out of the dialog's list.
    EXPECT_EQ(dialogs.offeredFont.font.lfFaceName, "IPAGothic");
    // -16 × 120 / 96 = -20 screen pixels.
    EXPECT_EQ(dialogs.offeredFont.font.lfHeight, -20);
    EXPECT_EQ(dialogs.offeredFont.flags,
              CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_TTONLY | CF_NOVERTFONTS);
    EXPECT_EQ(dialogs.offeredFont.text, "before");
    // Confirmed unchanged, the stored height stays in 1/96 inch.
    LOGFONT stored;
    text->GetLogFont(&stored);
    EXPECT_EQ(stored.lfHeight, -16);
    EXPECT_EQ(stored.lfFaceName, "IPAGothic");
    // Confirming with the selection (nullptr) also makes the item's font the default for the next
    // text and leaves a CChangeStringUndoInfo pending.
    EXPECT_EQ(manager.GetItemDefaults().font, stored);
    EXPECT_NE(dynamic_cast<CChangeStringUndoInfo*>(manager.GetPendingUndo()), nullptr);
    // The same sequence of kinds recorded after the line colour and aspect edits below.
    EXPECT_EQ(host.Kinds(), (std::vector<int>{5, 1}));
}

TEST_F(PropertiesTest, AChangedHeightAt120DpiIsStoredIn96thsOfAnInch)
{
    CStringItem* text = AppendText("IPAGothic", -16);
    text->SetSelected(true);
    dialogs.dpi = 120;
    // Screen pixels from the dialog: -30 is -24 at 96 dpi; -27 rounds to -22.
    for (const auto& [chosen, stored] : {std::pair{-30, -24}, std::pair{-27, -22}}) {
        // C++17 lambdas cannot capture a structured binding, so chosen is copied in through an
        // init-capture; each pass replaces the previous callback.
        dialogs.editFont = [chosen = chosen](StringItemFontValues& v) { v.font.lfHeight = chosen; };
        // The callback overwrites lfHeight, so each stored value depends only on its own chosen
        // height, not on the previous pass: -27 × 96 / 120 = -21.6, stored as -22.
        ASSERT_TRUE(manager.EditStringItem(nullptr));
        LOGFONT font;
        text->GetLogFont(&font);
        EXPECT_EQ(font.lfHeight, stored) << chosen;
    }
}

TEST_F(PropertiesTest, ChosenFontAndColoursBecomeTheDefaultsOfTheNextText)
{
    CStringItem* text = AppendText("IPAGothic", -16);
    text->SetSelected(true);
    dialogs.editFont = [](StringItemFontValues& v) {
        v.text = "after";
        v.font.lfHeight = -30;
        v.font.lfFaceName = "IPAMincho";
        // Colour, shadow and offset are set with the text and font in one callback, so a single
        // confirm applies them all.
        v.textColor = 0x0000FF;
        v.shadow = true;
        v.shadowOffset = POINT{-5, 3};
    };
    ASSERT_TRUE(manager.EditStringItem(nullptr));
    EXPECT_EQ(text->GetText(), "after");
    EXPECT_TRUE(text->HasShadow());
    EXPECT_EQ(text->GetShadowOffset().x, -5);
    // The defaults take the dialog's face, its height as chosen and its text colour.
    EXPECT_EQ(manager.GetItemDefaults().font.lfFaceName, "IPAMincho");
    EXPECT_EQ(manager.GetItemDefaults().font.lfHeight, -30);
    EXPECT_EQ(manager.GetItemDefaults().textColor, 0x0000FFu);
    // One Undo brings back the text, so the whole dialog edit was one record.
    EXPECT_EQ(manager.Undo(), 1);
    EXPECT_EQ(text->GetText(), "before");
}

// The face's vertical form goes with the text written vertically; the next
// text the text tool makes is written across in the plain face.
TEST_F(PropertiesTest, TheNextTextTakesTheFaceWithoutItsVerticalForm)
{
    CStringItem* text = AppendText("IPAGothic", -16);
    text->SetSelected(true);
    dialogs.editFont = [](StringItemFontValues& v) {
        v.font.lfFaceName = "@IPAMincho";
        v.vertical = true;
    };
    ASSERT_TRUE(manager.EditStringItem(nullptr));
    LOGFONT font;
    text->GetLogFont(&font);
    EXPECT_EQ(font.lfFaceName, "@IPAMincho");
    // The item keeps "@IPAMincho", but the default for the next text drops the '@', as the comment
    // above the test says.
    EXPECT_EQ(manager.GetItemDefaults().font.lfFaceName, "IPAMincho");
}

TEST_F(PropertiesTest, CancelLeavesItemDefaultsAndPendingRecord)
{
    CStringItem* text = AppendText("IPAGothic", -16);
    text->SetSelected(true);
    // A record set beforehand, so the test can see that a cancelled edit neither replaces nor
    // clears it.
    manager.SetPendingUndo(std::make_unique<CAddUndoInfo>());
    CUndoInfo* pending = manager.GetPendingUndo();
    const LOGFONT defaults = manager.GetItemDefaults().font;
    dialogs.confirm = false;
    // This callback would change the text if its values were applied; with confirm false they must
    // be dropped.
    dialogs.editFont = [](StringItemFontValues& v) { v.text = "changed"; };
    EXPECT_FALSE(manager.EditStringItem(nullptr));
    // All three entry points are tried, so that none of them touches the text, the defaults, the
    // record or the host.
    EXPECT_FALSE(manager.EditTransparency(nullptr));
    manager.EditItemProperties(text);
    EXPECT_EQ(text->GetText(), "before");
    EXPECT_EQ(manager.GetItemDefaults().font, defaults);
    EXPECT_EQ(manager.GetPendingUndo(), pending);
    // No message reaches the host when every edit is cancelled.
    EXPECT_TRUE(host.sent.empty());
}

TEST_F(PropertiesTest, VerticalFlagTurnsTheText)
{
    struct Case
    {
        bool before, after;
        int expectedDirection;
    };
    // Turning vertical on gives direction 1, turning it off gives 3, and leaving the flag as it
    // was gives 0, the direction of the freshly made item.
    for (const Case c :
         {Case{false, true, 1}, Case{true, false, 3}, Case{false, false, 0}, Case{true, true, 0}}) {
        // A new manager per case, so no item, default or record from an earlier case carries over.
        CLayoutManager page;
        SetUpA4(page);
        auto* text = Append(page, MakeString(RECT{100, 100, 400, 200}, "S"));
        LOGFONT font;
        font.lfFaceName = "IPAGothic";
        font.lfHeight = -16;
        text->SetLogFont(&font);
        text->SetVerticalText(c.before);
        // Capturing c by reference is sound because the callback runs only inside EditStringItem
        // in the same iteration, and the next pass replaces it.
        dialogs.editFont = [&c](StringItemFontValues& v) { v.vertical = c.after; };
        ASSERT_TRUE(page.EditStringItem(text));
        EXPECT_EQ(text->IsVerticalText(), c.after);
        EXPECT_EQ(text->GetDirection(), c.expectedDirection) << c.before << " -> " << c.after;
        // Called with an item the caller keeps the record.
        EXPECT_EQ(page.GetPendingUndo(), nullptr);
    }
}

TEST_F(PropertiesTest, LineColourFromTheColourDialog)
{
    // A line with width 5 and colour 0x112233; the colour dialog is offered this colour and
    // returns chosenColor.
    auto* line = Append(manager, MakeLine(RECT{10, 10, 200, 10}, 5, 0x112233));
    dialogs.chosenColor = 0x00FF00;
    manager.EditItemProperties(line);
    EXPECT_EQ(dialogs.offeredColor, 0x112233u);
    EXPECT_EQ(line->GetColor(), 0x00FF00u);
    // The chosen colour becomes the default line colour for the next line.
    EXPECT_EQ(manager.GetItemDefaults().lineColor, 0x00FF00u);
    EXPECT_EQ(host.Kinds(), (std::vector<int>{5, 1}));
    ASSERT_EQ(manager.Undo(), 1);
    // Undo restores the colour the line had before the dialog.
    EXPECT_EQ(line->GetColor(), 0x112233u);
}

TEST_F(PropertiesTest, DoubleClickSelectsAndEditsTheItemUnderThePointer)
{
    auto* other = Append(manager, MakeString(RECT{600, 600, 700, 700}, "other"));
    other->SetSelected(true);
    auto* line = Append(manager, MakeLine(RECT{10, 10, 200, 10}, 5, 0x112233));
    const POINT margin = manager.GetMarginOffset(true);
    // The line's rect is in page coordinates and the double-click takes pointer coordinates, so
    // the margin offset is added; y 11 lies on the 5-wide line at y 10.
    const POINT onLine{100 + margin.x, 11 + margin.y};
    // The dialog cancels, so only the selection and the first host message are seen, not an
    // applied colour.
    dialogs.confirm = false;

    // With currentTool 4 the double-click opens no dialog and selects nothing.
    manager.GetDragState().currentTool = 4;
    manager.OnLButtonDblClk(0, onLine);
    EXPECT_TRUE(dialogs.asked.empty());
    EXPECT_FALSE(line->IsSelected());

    manager.GetDragState().currentTool = 3;
    manager.OnLButtonDblClk(0, onLine);
    EXPECT_TRUE(line->IsSelected());
    // The item under the pointer joins the selection; the text selected before stays selected.
    EXPECT_TRUE(other->IsSelected());
    EXPECT_EQ(host.currentItem, line);
    EXPECT_EQ(host.Kinds(), (std::vector<int>{5}));
    // A line gets the colour dialog.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"color"}));
}

TEST_F(PropertiesTest, DialogRunsOnTheItemOfItsClass)
{
    auto* background = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
    auto* empty = Append(manager, MakeFrame(RECT{0, 0, 100, 100}, 1));
    dialogs.confirm = false;
    manager.EditItemProperties(background);
    manager.EditItemProperties(empty);
    // A background frame gets the transparency dialog; a plain frame gets the picture chooser
    // recorded as select0.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"transparency", "select0"}));
    // Without an item only backgrounds that have a picture are served.
    background->SetSelected(true);
    // This background has no picture, so with nullptr no dialog opens and asked keeps its two
    // entries.
    EXPECT_FALSE(manager.EditTransparency(nullptr));
    EXPECT_EQ(dialogs.asked.size(), 2u);
}

TEST_F(PropertiesTest, ApplyingAPictureNamesAndShapesTheBackground)
{
    // A 300 × 200 bitmap; WriteBmp24 returns the path it wrote.
    const std::string path = layouttest::WriteBmp24(Scratch("Sunset.bmp"), 300, 200, 0x336699);
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    background->SetRect(RECT{0, 0, 600, 600});
    auto* item = Append(manager, std::move(background));
    dialogs.chosenPath = path;
    ASSERT_TRUE(manager.ApplyImageToFrame(item));
    // Applying a picture to a given frame records the chooser as select1, where EditItemProperties
    // on a plain frame recorded select0.
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"select1"}));
    // The label is the file name without its folder or extension.
    EXPECT_EQ(item->GetLabel(), "Sunset");
    RECT r;
    item->GetRect(&r, false);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 600);
    // The rect keeps its top-left and 600 width; the height becomes 600 × 200 / 300 = 400.
    EXPECT_EQ(r.bottom, 400);
}

TEST_F(PropertiesTest, UnreadablePictureShowsItsMessageAndChangesNothing)
{
    auto* frame = Append(manager, MakeFrame(RECT{0, 0, 600, 600}, 1));
    frame->SetSelected(true);
    // A path that was never written, so loading fails.
    dialogs.chosenPath = Scratch("missing.bmp");
    EXPECT_FALSE(manager.ApplyImageToFrame(nullptr));
    // The failure is reported through one host message box with a stop icon; the frame gets no
    // picture and no record is left pending.
    EXPECT_EQ(host.messages, (std::vector<int>{25}));
    EXPECT_EQ(host.styles, (std::vector<unsigned>{kStopIcon}));
    EXPECT_TRUE(frame->GetImageFileName().empty());
    EXPECT_EQ(manager.GetPendingUndo(), nullptr);
}

TEST_F(PropertiesTest, FixingTheAspectReshapesToThePicture)
{
    const std::string path = layouttest::WriteBmp24(Scratch("Wide.bmp"), 300, 200, 0x336699);
    auto* withPicture = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
    ASSERT_EQ(withPicture->LoadImage(path), ImageLoadOk);
    withPicture->SetRect(RECT{10, 20, 610, 620});
    auto* turned = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
    ASSERT_EQ(turned->LoadImage(path), ImageLoadOk);
    turned->SetImageRotation(1);
    turned->SetRect(RECT{0, 0, 600, 600});
    auto* without = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
    // This background never loads a picture, so aspect fixing has nothing to follow.
    without->SetRect(RECT{5, 5, 50, 60});
    for (auto* item : {static_cast<CLayoutItem*>(withPicture), static_cast<CLayoutItem*>(turned),
                       static_cast<CLayoutItem*>(without)})
        item->SetSelected(true);

    EXPECT_TRUE(manager.ToggleAspectFixed(true));
    RECT r;
    withPicture->GetRect(&r, false);
    // 600 × 600 shrinks along one side to the picture's 3:2: the height becomes 400, the top-left
    // stays at 10,20, so bottom is 20 + 400 = 420.
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{10, 20, 610, 420}));
    turned->GetRect(&r, false);
    // Turned a quarter, the picture shows 2:3, so the width shrinks to 400 and the height stays
    // 600.
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{0, 0, 400, 600}));
    // A frame without a picture has no proportions: it keeps its rect.
    without->GetRect(&r, false);
    EXPECT_EQ((std::vector<long>{r.left, r.top, r.right, r.bottom}), (std::vector<long>{5, 5, 50, 60}));
    EXPECT_TRUE(withPicture->IsAspectFixed());
    EXPECT_EQ(host.Kinds(), (std::vector<int>{5, 1}));

    EXPECT_TRUE(manager.ToggleAspectFixed(false));
    withPicture->GetRect(&r, false);
    // Releasing the fixed aspect leaves the rect as it is.
    EXPECT_EQ(r.bottom, 420);
    EXPECT_FALSE(withPicture->IsAspectFixed());
    ASSERT_EQ(manager.Undo(), 1);
    // One Undo takes back only the release, so the aspect is fixed again.
    EXPECT_TRUE(withPicture->IsAspectFixed());
}

TEST_F(PropertiesTest, FixingTheAspectFollowsEveryTurnOfThePicture)
{
    // A 300 x 200 picture shows 3:2 upright and half-turned, 2:3 at a quarter or
    // three-quarter turn.
    const std::string path = layouttest::WriteBmp24(Scratch("Wide.bmp"), 300, 200, 0x336699);
    const std::pair<int, RECT> cases[] = {{0, RECT{0, 0, 600, 400}},
                                          {1, RECT{0, 0, 400, 600}},
                                          {2, RECT{0, 0, 600, 400}},
                                          {3, RECT{0, 0, 400, 600}}};
    for (const auto& [rotation, expected] : cases) {
        SCOPED_TRACE("rotation " + std::to_string(rotation));
        // Clears the page, so only this pass's background is selected.
        manager.DeleteAllItems();
        auto* background = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
        ASSERT_EQ(background->LoadImage(path), ImageLoadOk);
        background->SetImageRotation(rotation);
        background->SetRect(RECT{0, 0, 600, 600});
        background->SetSelected(true);
        EXPECT_TRUE(manager.ToggleAspectFixed(true));
        RECT r;
        background->GetRect(&r, false);
        EXPECT_EQ(r, expected);
    }
}

TEST_F(PropertiesTest, PlacementAndAutoRotateReachEverySelectedFrame)
{
    auto* a = Append(manager, MakeFrame(RECT{0, 0, 100, 100}, 1));
    auto* b = Append(manager, MakeFrame(RECT{200, 0, 300, 100}, 2));
    auto* other = Append(manager, MakeFrame(RECT{400, 0, 500, 100}, 3));
    a->SetSelected(true);
    b->SetSelected(true);
    // Only the selected frames a and b change; other keeps placement 1.
    EXPECT_TRUE(manager.SetFramePlacement(0));
    EXPECT_EQ(a->GetImagePlacement(), 0);
    EXPECT_EQ(b->GetImagePlacement(), 0);
    EXPECT_EQ(other->GetImagePlacement(), 1);
    EXPECT_TRUE(manager.SetAutoRotate(true));
    // Auto-rotate on sets rotation 4 on each selected frame; off sets 0.
    EXPECT_EQ(a->GetImageRotation(), 4);
    EXPECT_EQ(b->GetImageRotation(), 4);
    // Each of the two edits sends the same pair of kinds.
    EXPECT_EQ(host.Kinds(), (std::vector<int>{5, 1, 5, 1}));
    EXPECT_TRUE(manager.SetAutoRotate(false));
    EXPECT_EQ(a->GetImageRotation(), 0);
    ASSERT_EQ(manager.Undo(), 1);
    // Undo reverts only the last step, so b is back at rotation 4 while a stays at 0.
    EXPECT_EQ(b->GetImageRotation(), 4);
    // Nothing selected: a record, no message.
    manager.SelectAll(false);
    host.Clear();
    // With nothing selected the call still succeeds and leaves a record, but sends nothing to the
    // host.
    EXPECT_TRUE(manager.SetFramePlacement(1));
    EXPECT_TRUE(host.sent.empty());
    EXPECT_NE(manager.GetPendingUndo(), nullptr);
}

TEST_F(PropertiesTest, RenumberingClosesGapsAndKeepsSharedNumbers)
{
    auto* a = Append(manager, MakeFrame(RECT{0, 0, 10, 10}, 1));
    auto* b = Append(manager, MakeFrame(RECT{0, 0, 10, 10}, 3));
    auto* c = Append(manager, MakeFrame(RECT{0, 0, 10, 10}, 3));
    EXPECT_TRUE(manager.RenumberInsertFrames(false));
    // Numbers 1, 3, 3 become 1, 2, 2: the gap is closed and the two frames that shared 3 share 2.
    EXPECT_EQ(FrameNumbers(manager), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(a->GetLabel(), "F1");
    EXPECT_EQ(b->GetLabel(), "Frame2");
    // The renumbered frames get the label Frame2; a, whose number stays 1, has F1.
    EXPECT_EQ(c->GetLabel(), "Frame2");
    // Numbers are already gapless, so a second call returns false.
    EXPECT_FALSE(manager.RenumberInsertFrames(false));
}

} // namespace
