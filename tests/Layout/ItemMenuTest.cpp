/*
 * Checks the right-click menus that the layout manager builds for the page and for each kind of
 * selection. Each test arranges items, selection and flags on the fake host, shell and clipboard,
 * then triggers OnContextMenu or ShowItemMenu. It reads the last MenuModel the host recorded.
 * IsMenu compares that menu's shape with BuildLayoutMenuSkeleton for a menu id. ExpectStates,
 * GrayedPositions and EntryStates read the enabled and checked flags by id, by position or as one
 * string. The last test pins every entry of every menu kind in a single table.
 */
#include "Core/MenuLocalization.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/LayoutManagerMenus.h"
#include "Layout/UndoInfo.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

namespace {

using namespace managertest;

// The real localisation file, so that the skeletons are checked against its positions.
class LocalizedShell : public FakeModeShell
{
public:
    // Builds the path from the ZAV_SOURCE_DIR macro, so the test reads the localisation file kept
    // in the source tree.
    std::string GetLocalizeIniPath() override
    {
        return std::string(ZAV_SOURCE_DIR) + "/resources/Localize.ini";
    }
};

// The expected flags of one command entry, which is looked up by its id rather than by its
// position.
struct Expect
{
    int id;
    bool enabled;
    bool checked;
};

class ItemMenuTest : public ::testing::Test
{
protected:
    // The order is the GUI application first, then the A4 page, then the fake clipboard, so tests
    // can change clipboard.held and see the menus react.
    void SetUp() override
    {
        layouttest::EnsureGuiApplication();
        SetUpA4(manager);
        manager.SetClipboardPort(&clipboard);
    }
    // Returns the menu shown most recently, and records a failure when the host holds none.
    const MenuModel& Shown()
    {
        EXPECT_FALSE(host.menus.empty());
        return host.menus.back();
    }
    // Clears the earlier menus first, so a stale menu cannot pass for this call's menu. When
    // nothing is shown it returns an empty model, so a later Find returns null and ExpectStates
    // fails.
    MenuModel ShowFor(CLayoutItem* clicked)
    {
        host.menus.clear();
        manager.ShowItemMenu(clicked, POINT{7, 9});
        return host.menus.empty() ? MenuModel{} : host.menus.back();
    }
    // ASSERT_NE returns only from this helper. A missing id therefore stops checking the rest of
    // this list, but the calling test carries on.
    static void ExpectStates(const MenuModel& menu, const std::vector<Expect>& expected)
    {
        for (const Expect& e : expected) {
            const MenuEntry* entry = menu.Find(e.id);
            ASSERT_NE(entry, nullptr) << e.id;
            EXPECT_EQ(entry->enabled, e.enabled) << e.id;
            EXPECT_EQ(entry->checked, e.checked) << e.id;
        }
    }
    // Positions count separators, so they line up with the skeleton, but a separator is never
    // reported as greyed. For example, command, separator, disabled command gives {2}.
    static std::vector<std::size_t> GrayedPositions(const MenuModel& menu)
    {
        std::vector<std::size_t> grayed;
        for (std::size_t i = 0; i < menu.entries.size(); ++i)
            if (menu.entries[i].kind != MenuEntry::Kind::Separator && !menu.entries[i].enabled)
                grayed.push_back(i);
        return grayed;
    }
    // Only the kind and id at each position are compared. Text and flags are ignored, so a menu
    // with different states still matches its skeleton.
    static bool IsMenu(const MenuModel& menu, int menuId)
    {
        const MenuModel skeleton = BuildLayoutMenuSkeleton(menuId);
        if (skeleton.entries.size() != menu.entries.size())
            return false;
        for (std::size_t i = 0; i < menu.entries.size(); ++i)
            if (menu.entries[i].kind != skeleton.entries[i].kind ||
                menu.entries[i].id != skeleton.entries[i].id)
                return false;
        return true;
    }

    // The manager is declared last, so it is built after the host, shell and clipboard and
    // destroyed before them, while it still holds &clipboard.
    FakeHost host;
    LocalizedShell shell;
    FakeClipboard clipboard;
    CLayoutManager manager;
};

// The loop expects the menu ids from MenuPage to MenuMixed to be contiguous. Localising must keep
// the entry count and kinds, keep each command id, and give every non-separator entry some text.
// Pop-up ids are not compared.
TEST_F(ItemMenuTest, SkeletonsMatchTheLocalisedEntries)
{
    for (int id = MenuPage; id <= MenuMixed; ++id) {
        MenuModel menu = BuildLayoutMenuSkeleton(id);
        const MenuModel skeleton = menu;
        LocalizeMenu(static_cast<std::uint32_t>(id), &menu, shell.GetLocalizeIniPath());
        ASSERT_EQ(menu.entries.size(), skeleton.entries.size()) << id;
        for (std::size_t i = 0; i < menu.entries.size(); ++i) {
            const MenuEntry& entry = menu.entries[i];
            EXPECT_EQ(entry.kind, skeleton.entries[i].kind) << id << ":" << i;
            if (entry.kind == MenuEntry::Kind::Command) {
                EXPECT_EQ(entry.id, skeleton.entries[i].id) << id << ":" << i;
            }
            if (entry.kind != MenuEntry::Kind::Separator) {
                EXPECT_FALSE(entry.text.empty()) << id << ":" << i;
            }
        }
    }
}

// An empty page fitted to its width: the test checks the first entry's localised text, the state
// of each listed id, and that the click point's x of 5 reaches the host.
TEST_F(ItemMenuTest, PageMenuOfAnEmptyPage)
{
    host.fitToWidth = true;
    manager.OnContextMenu(POINT{5, 5});
    const MenuModel& menu = Shown();
    ASSERT_TRUE(IsMenu(menu, MenuPage));
    EXPECT_EQ(menu.entries[0].text, "元に戻す(&U)");
    ExpectStates(menu, {{57643, false, false},
                        {57637, false, false},
                        {32801, false, false},
                        {32802, true, false},
                        {32803, true, true},
                        {32804, true, false},
                        {32800, true, false}});
    EXPECT_EQ(GrayedPositions(menu), (std::vector<std::size_t>{0, 2, 4, 6, 12}));
    EXPECT_EQ(host.menuPoints.back().x, 5);
}

// Camera layout in edit mode 4, with an item far out at 1000, a pending undo, clipboard contents,
// the smallest zoom of 1/15 and the whole page fitted. Most states flip against the empty page,
// and only positions 7 and 14 stay grey.
TEST_F(ItemMenuTest, PageMenuOfACameraLayout)
{
    shell.cameraLayout = true;
    shell.editMode = 4;
    Append(manager, MakeString(RECT{1000, 1000, 1100, 1100}, "far"));
    manager.SetPendingUndo(std::make_unique<CAddUndoInfo>());
    clipboard.held = std::vector<std::uint8_t>{1};
    manager.SetZoom(1.0f / 15.0f, false);
    host.fitWhole = true;
    manager.OnContextMenu(POINT{5, 5});
    const MenuModel& menu = Shown();
    ASSERT_TRUE(IsMenu(menu, MenuPage));
    ExpectStates(menu, {{57643, true, false},
                        {57637, true, false},
                        {32801, true, false},
                        {32802, false, false},
                        {32803, true, false},
                        {32804, true, true},
                        {32884, true, true},
                        {32883, true, false},
                        {32800, false, false}});
    EXPECT_EQ(GrayedPositions(menu), (std::vector<std::size_t>{7, 14}));
}

// The screen point is built the way the manager must undo it: client origin plus item point plus
// margin minus scroll. For x, that is 1000 + 150 + margin.x - 30, which lands on layout point 150
// inside the text at {100..400}.
TEST_F(ItemMenuTest, ClickOnAnUnselectedItemSelectsItAlone)
{
    auto* other = Append(manager, MakeString(RECT{600, 600, 700, 700}, "other"));
    other->SetSelected(true);
    auto* text = Append(manager, MakeString(RECT{100, 100, 400, 200}, "text"));
    const POINT margin = manager.GetMarginOffset(true);
    host.clientOrigin = POINT{1000, 2000};
    host.scroll = POINT{30, 40};
    manager.OnContextMenu(POINT{1000 + 150 + margin.x - 30, 2000 + 150 + margin.y - 40});
    // The right-click selects the clicked item alone and drops the other selection. It also
    // records the item and hit code in the drag state.
    EXPECT_TRUE(text->IsSelected());
    EXPECT_FALSE(other->IsSelected());
    EXPECT_EQ(host.currentItem, text);
    EXPECT_EQ(host.Kinds(), (std::vector<int>{5}));
    EXPECT_TRUE(IsMenu(Shown(), MenuText));
    EXPECT_EQ(manager.GetDragState().hitItem, text);
    EXPECT_EQ(manager.GetDragState().hitCode, 1);
}

// A drag in progress suppresses the menu entirely.
TEST_F(ItemMenuTest, NothingWhileDragging)
{
    manager.GetDragState().dragging = true;
    manager.OnContextMenu(POINT{5, 5});
    EXPECT_TRUE(host.menus.empty());
}

// Each case lists the widths of the selected lines and the id expected to be checked. Widths 1 and
// 1 agree and check 32811, while widths 5 and 10 disagree and check nothing.
TEST_F(ItemMenuTest, LineMenuChecksTheSelectedWidth)
{
    struct Case
    {
        std::vector<int> widths;
        int checked; // 0: none
    };
    for (const Case& c :
         {Case{{10}, 32813}, Case{{1, 1}, 32811}, Case{{40}, 32818}, Case{{7}, 32819}, Case{{5, 10}, 0}}) {
        // A fresh manager per case, so selections from earlier cases never carry over.
        CLayoutManager page;
        SetUpA4(page);
        CLineItem* first = nullptr;
        for (int w : c.widths) {
            auto* line = Append(page, MakeLine(RECT{10, 10, 200, 10}, w));
            line->SetSelected(true);
            first = first ? first : line;
        }
        host.menus.clear();
        page.ShowItemMenu(first, POINT{});
        const MenuModel& menu = Shown();
        ASSERT_TRUE(IsMenu(menu, MenuLine));
        // Ids 32811 to 32819 are checked one by one. Exactly the expected one may be checked, and
        // when c.checked is 0 none may be.
        for (int id = 32811; id <= 32819; ++id)
            EXPECT_EQ(menu.Find(id)->checked, id == c.checked) << id;
    }
}

// 32831 is enabled only while a single text is selected. A second selected text, even one lying at
// the same spot, greys it.
TEST_F(ItemMenuTest, TextAndBackgroundMenusNeedASingleItem)
{
    auto* a = Append(manager, MakeString(RECT{0, 0, 10, 10}, "a"));
    a->SetSelected(true);
    ExpectStates(ShowFor(a), {{32831, true, false}});
    Append(manager, MakeString(RECT{0, 0, 10, 10}, "b"))->SetSelected(true);
    ExpectStates(ShowFor(a), {{32831, false, false}});

    // Clears the text selection so that only backgrounds are selected in the second half.
    manager.SelectAll(false);
    auto* fixed = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
    fixed->SetAspectFixed(true);
    fixed->SetSelected(true);
    // A background with a fixed aspect enables 32841 and checks 32842. Adding a second, loose
    // background greys 32841 and unchecks 32842, because not every selected background is fixed.
    MenuModel menu = ShowFor(fixed);
    ASSERT_TRUE(IsMenu(menu, MenuBackground));
    ExpectStates(menu, {{32841, true, false}, {32842, true, true}});
    auto* loose = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
    loose->SetSelected(true);
    ExpectStates(ShowFor(fixed), {{32841, false, false}, {32842, true, false}});
}

// An empty frame with one linked text: 32871 and 32852 stay grey without a picture, and 32854 and
// 32875 start checked.
TEST_F(ItemMenuTest, FrameMenuStates)
{
    auto* frame = AppendFrameWithTexts(manager, RECT{100, 100, 400, 300}, 1, {RECT{100, 301, 200, 320}});
    frame->SetSelected(true);
    MenuModel menu = ShowFor(frame);
    ASSERT_TRUE(IsMenu(menu, MenuInsertFrame));
    ExpectStates(menu, {{32851, true, false},
                        {32871, false, false},
                        {32852, false, false},
                        {32856, true, false},
                        {32853, true, false},
                        {32854, true, true},
                        {32855, true, false},
                        {32873, true, false},
                        {32874, true, false},
                        {32875, true, true}});

    // Adding a picture file, a 3:4 aspect, placement 0 and rotation 4 enables the picture
    // commands. The checks move to 32853, 32855 and 32874, and only position 19 stays grey.
    frame->SetImageFileName("/photos/a.jpg");
    frame->SetAspectKind(CInsertImageFrameItem::Aspect3x4);
    frame->SetImagePlacement(0);
    frame->SetImageRotation(4);
    menu = ShowFor(frame);
    ExpectStates(menu, {{32871, true, false},
                        {32852, true, false},
                        {32853, true, true},
                        {32854, true, false},
                        {32855, true, true},
                        {32873, true, false},
                        {32874, true, true},
                        {32875, true, false}});
    EXPECT_EQ(GrayedPositions(menu), (std::vector<std::size_t>{19}));

    // Reached through its own text: the picture commands stay off.
    menu = ShowFor(frame->GetLinkedText1());
    // The same menu opened from the frame's own text greys the picture commands again.
    ASSERT_TRUE(IsMenu(menu, MenuInsertFrame));
    ExpectStates(menu, {{32851, true, false}, {32871, false, false}, {32852, false, false}});
}

// With two frames selected, the single-frame commands 32851, 32871, 32856 and 32852 are grey.
// 32873 is checked, matching AllSelectedFramesHaveAspect(0) answering true for frames set to 2:3
// and 3:2.
TEST_F(ItemMenuTest, FrameMenuOfSeveralFrames)
{
    auto* a = Append(manager, MakeFrame(RECT{0, 0, 100, 100}, 1));
    auto* b = Append(manager, MakeFrame(RECT{200, 0, 300, 100}, 2));
    a->SetAspectKind(CInsertImageFrameItem::Aspect2x3);
    b->SetAspectKind(CInsertImageFrameItem::Aspect3x2);
    a->SetSelected(true);
    b->SetSelected(true);
    const MenuModel menu = ShowFor(a);
    ExpectStates(menu, {{32851, false, false},
                        {32871, false, false},
                        {32856, false, false},
                        {32852, false, false},
                        {32873, true, true},
                        {32874, true, false},
                        {32875, true, false}});
    EXPECT_TRUE(manager.AllSelectedFramesHaveAspect(0));
    EXPECT_FALSE(manager.AllSelectedFramesHaveAspect(1));
    EXPECT_FALSE(manager.AllSelectedFramesHaveAspect(2));
}

// On a camera layout, a frame with a picture keeps exactly four commands enabled, and everything
// else listed by position is grey.
TEST_F(ItemMenuTest, CameraFrameMenuLeavesOnlyThePictureCommands)
{
    shell.cameraLayout = true;
    auto* frame = Append(manager, MakeFrame(RECT{100, 100, 400, 300}, 1));
    frame->SetImageFileName("/photos/a.jpg");
    frame->SetSelected(true);
    const MenuModel menu = ShowFor(frame);
    std::set<int> enabled;
    for (const MenuEntry& entry : menu.entries)
        if (entry.kind == MenuEntry::Kind::Command && entry.enabled)
            enabled.insert(entry.id);
    EXPECT_EQ(enabled, (std::set<int>{32851, 32871, 32852, 32853}));
    EXPECT_EQ(GrayedPositions(menu), (std::vector<std::size_t>{0, 1, 2, 9, 11, 13, 15, 17, 18, 19}));
}

// The frame's linked text alone brings up MenuInfoText with 32856 enabled and nothing grey.
TEST_F(ItemMenuTest, InformationTextMenu)
{
    auto* frame = AppendFrameWithTexts(manager, RECT{100, 100, 400, 300}, 1, {RECT{100, 301, 200, 320}});
    CMacroStringItem* text = frame->GetLinkedText1();
    text->SetSelected(true);
    MenuModel menu = ShowFor(text);
    ASSERT_TRUE(IsMenu(menu, MenuInfoText));
    ExpectStates(menu, {{32856, true, false}});
    EXPECT_TRUE(GrayedPositions(menu).empty());

    // Selecting another frame's text as well greys 32856.
    auto* other = AppendFrameWithTexts(manager, RECT{500, 100, 800, 300}, 2, {RECT{500, 301, 600, 320}});
    other->GetLinkedText1()->SetSelected(true);
    ExpectStates(ShowFor(text), {{32856, false, false}});
}

// A line and a text together give MenuMixed with nothing grey. Adding a frame turned with rotation
// 4 greys position 6, and a camera layout greys positions 0 to 2 and 4 to 6.
TEST_F(ItemMenuTest, MixedMenu)
{
    auto* line = Append(manager, MakeLine(RECT{10, 10, 200, 10}, 5));
    auto* text = Append(manager, MakeString(RECT{0, 0, 10, 10}, "a"));
    line->SetSelected(true);
    text->SetSelected(true);
    MenuModel menu = ShowFor(line);
    ASSERT_TRUE(IsMenu(menu, MenuMixed));
    EXPECT_TRUE(GrayedPositions(menu).empty());

    auto* frame = Append(manager, MakeFrame(RECT{0, 0, 100, 100}, 1));
    frame->SetSelected(true);
    frame->SetImageRotation(4);
    EXPECT_EQ(GrayedPositions(ShowFor(line)), (std::vector<std::size_t>{6}));
    shell.cameraLayout = true;
    EXPECT_EQ(GrayedPositions(ShowFor(text)), (std::vector<std::size_t>{0, 1, 2, 4, 5, 6}));
}

// Every entry of a pop-up as one line: each command's id, "-" when greyed and
// "*" when checked; a sub-menu in brackets, "[-" when greyed.
std::string EntryStates(const std::vector<MenuEntry>& entries)
{
    std::string out;
    for (const MenuEntry& e : entries) {
        // Separators add nothing, and pop-ups recurse. For example, a grey pop-up holding a
        // checked enabled 32880 yields " [- 32880* ]", and a grey checked command yields
        // "32854-*".
        if (e.kind == MenuEntry::Kind::Command)
            out += " " + std::to_string(e.id) + (e.enabled ? "" : "-") + (e.checked ? "*" : "");
        else if (e.kind == MenuEntry::Kind::Popup)
            out += std::string(" [") + (e.enabled ? "" : "-") + EntryStates(e.items) + " ]";
    }
    return out;
}

TEST_F(ItemMenuTest, EveryEntryOfEveryPopUpOverTheStatesThatMatter)
{
    using Make = std::function<CLayoutItem*(CLayoutManager&)>; // the item clicked; null: the page
    // Adds one line per width, selects every one, and returns the first as the clicked item.
    auto lines = [](std::vector<int> widths) -> Make {
        return [widths](CLayoutManager& m) -> CLayoutItem* {
            CLayoutItem* first = nullptr;
            for (int w : widths) {
                auto* line = Append(m, MakeLine(RECT{10, 10, 200, 10}, w));
                line->SetSelected(true);
                first = first ? first : line;
            }
            return first;
        };
    };
    // Adds a frame with one linked text and selects it. The case's dress function then sets
    // picture, aspect, placement or rotation on it.
    auto frame = [](std::function<void(CInsertImageFrameItem&)> dress) -> Make {
        return [dress](CLayoutManager& m) -> CLayoutItem* {
            auto* f = AppendFrameWithTexts(m, RECT{100, 100, 400, 300}, 1, {RECT{100, 301, 200, 320}});
            f->SetSelected(true);
            dress(*f);
            return f;
        };
    };
    struct Case
    {
        const char* name;
        Make make;
        const char* states;
    };
    // Lambdas that capture by reference change the fixture's host, shell and clipboard. The loop
    // below resets those fields before each case. A null result means the page menu is opened
    // instead of an item menu.
    const Case cases[] = {
        {"empty page fitted to its width",
         [&](CLayoutManager&) -> CLayoutItem* {
             host.fitToWidth = true;
             return nullptr;
         },
         " 57643- 57637- 57642- 32801- 32802 32803* 32804 [- 32880 32881 32882 32883 32884 32885 32886 32887 "
         "32888 32889 ] 32800"},
        {"page at the largest zoom",
         [&](CLayoutManager& m) -> CLayoutItem* {
             m.SetZoom(1.0f, false);
             Append(m, MakeString(RECT{1000, 1000, 1100, 1100}, "far"));
             return nullptr;
         },
         " 57643- 57637- 57642 32801- 32802 32803 32804 [- 32880 32881 32882 32883 32884 32885 32886 32887 "
         "32888 32889 ] 32800"},
        {"camera page at the smallest zoom in paper mode 7, whole page",
         [&](CLayoutManager& m) -> CLayoutItem* {
             shell.cameraLayout = true;
             shell.editMode = 7;
             m.SetZoom(1.0f / 15.0f, false);
             host.fitWhole = true;
             clipboard.held = std::vector<std::uint8_t>{1};
             m.SetPendingUndo(std::make_unique<CAddUndoInfo>());
             return nullptr;
         },
         " 57643 57637 57642- 32801 32802- 32803 32804* [ 32880 32881 32882 32883 32884 32885 32886 32887* "
         "32888 32889 ] 32800-"},
        {"line of width 1", lines({1}),
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] 32811* 32812 32813 32814 32815 "
         "32816 32817 32818 32819 32820"},
        {"two lines of width 1", lines({1, 1}),
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] 32811* 32812 32813 32814 32815 "
         "32816 32817 32818 32819 32820"},
        {"line of width 5", lines({5}),
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] 32811 32812* 32813 32814 32815 "
         "32816 32817 32818 32819 32820"},
        {"line of width 40", lines({40}),
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] 32811 32812 32813 32814 32815 32816 "
         "32817 32818* 32819 32820"},
        {"line of width 7", lines({7}),
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] 32811 32812 32813 32814 32815 32816 "
         "32817 32818 32819* 32820"},
        {"lines of widths 5 and 10", lines({5, 10}),
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] 32811 32812 32813 32814 32815 32816 "
         "32817 32818 32819 32820"},
        {"one text",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* t = Append(m, MakeString(RECT{0, 0, 10, 10}, "a"));
             t->SetSelected(true);
             return t;
         },
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ] 32831"},
        {"two texts",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* t = Append(m, MakeString(RECT{0, 0, 10, 10}, "a"));
             Append(m, MakeString(RECT{0, 20, 10, 30}, "b"))->SetSelected(true);
             t->SetSelected(true);
             return t;
         },
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ] 32831-"},
        {"background keeping its aspect",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* b = Append(m, std::make_unique<CBackgroundImageFrameItem>());
             b->SetAspectFixed(true);
             b->SetSelected(true);
             return b;
         },
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ] 32841 32842*"},
        {"two backgrounds",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* b = Append(m, std::make_unique<CBackgroundImageFrameItem>());
             Append(m, std::make_unique<CBackgroundImageFrameItem>())->SetSelected(true);
             b->SetSelected(true);
             return b;
         },
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ] 32841- 32842"},
        {"empty frame", frame([](CInsertImageFrameItem&) {}),
         " 57635 57634 32781 32851 32871- 32852- 32853 32854* 32855 32856 [ 32873 32874 32875* ] [ 32782 "
         "32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ]"},
        {"frame with a picture, turned automatically, 3:4", frame([](CInsertImageFrameItem& f) {
             f.SetImageFileName("/photos/a.jpg");
             f.SetAspectKind(CInsertImageFrameItem::Aspect3x4);
             f.SetImagePlacement(0);
             f.SetImageRotation(CImageFrameItem::kAutomaticRotation);
         }),
         " 57635 57634 32781 32851 32871 32852 32853* 32854 32855* 32856 [ 32873 32874* 32875 ] [ 32782 "
         "32783 32784 32785 ] [ 32786 32787 ] [- 32788 32789 ]"},
        {"camera frame with a picture",
         [&](CLayoutManager& m) -> CLayoutItem* {
             shell.cameraLayout = true;
             auto* f = Append(m, MakeFrame(RECT{100, 100, 400, 300}, 1));
             f->SetImageFileName("/photos/a.jpg");
             f->SetSelected(true);
             return f;
         },
         " 57635- 57634- 32781- 32851 32871 32852 32853 32854-* 32855- 32856- [- 32873 32874 32875* ] [- "
         "32782 32783 32784 32785 ] [- 32786 32787 ] [- 32788 32789 ]"},
        {"two frames of 2:3 and 3:2",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* a = Append(m, MakeFrame(RECT{0, 0, 100, 100}, 1));
             auto* b = Append(m, MakeFrame(RECT{200, 0, 300, 100}, 2));
             a->SetAspectKind(CInsertImageFrameItem::Aspect2x3);
             b->SetAspectKind(CInsertImageFrameItem::Aspect3x2);
             a->SetSelected(true);
             b->SetSelected(true);
             return a;
         },
         " 57635 57634 32781 32851- 32871- 32852- 32853 32854* 32855 32856- [ 32873* 32874 32875 ] [ 32782 "
         "32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ]"},
        {"information text of a frame",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* f = AppendFrameWithTexts(m, RECT{100, 100, 400, 300}, 1, {RECT{100, 301, 200, 320}});
             f->GetLinkedText1()->SetSelected(true);
             return f->GetLinkedText1();
         },
         " 32856 [ 32786 32787 ] [ 32788 32789 ]"},
        {"line and text",
         [](CLayoutManager& m) -> CLayoutItem* {
             auto* l = Append(m, MakeLine(RECT{10, 10, 200, 10}, 5));
             Append(m, MakeString(RECT{0, 0, 10, 10}, "a"))->SetSelected(true);
             l->SetSelected(true);
             return l;
         },
         " 57635 57634 32781 [ 32782 32783 32784 32785 ] [ 32786 32787 ] [ 32788 32789 ]"},
        {"line, text and a frame turned automatically on a camera page",
         [&](CLayoutManager& m) -> CLayoutItem* {
             shell.cameraLayout = true;
             auto* l = Append(m, MakeLine(RECT{10, 10, 200, 10}, 5));
             Append(m, MakeString(RECT{0, 0, 10, 10}, "a"))->SetSelected(true);
             auto* f = Append(m, MakeFrame(RECT{0, 0, 100, 100}, 1));
             f->SetImageRotation(CImageFrameItem::kAutomaticRotation);
             f->SetSelected(true);
             l->SetSelected(true);
             return l;
         },
         " 57635- 57634- 32781- [- 32782 32783 32784 32785 ] [- 32786 32787 ] [- 32788 32789 ]"},
    };
    // Each case gets its own manager. The shared shell, host flags and clipboard are reset before
    // c.make runs, so earlier cases leave no trace.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CLayoutManager page;
        SetUpA4(page);
        page.SetClipboardPort(&clipboard);
        shell.cameraLayout = false;
        shell.editMode = 0;
        host.fitToWidth = host.fitWhole = false;
        clipboard.held.reset();
        CLayoutItem* clicked = c.make(page);
        host.menus.clear();
        // A clicked item goes straight to ShowItemMenu, bypassing hit testing. Null opens the page
        // menu at (5, 5).
        if (clicked)
            page.ShowItemMenu(clicked, POINT{});
        else
            page.OnContextMenu(POINT{5, 5});
        EXPECT_EQ(EntryStates(Shown().entries), c.states);
        // Detaches the shared clipboard before this loop's manager goes out of scope.
        page.SetClipboardPort(nullptr);
    }
}

} // namespace
