/*
 * Drives the editor's view commands end to end through a running application whose dialogs,
 * services, clipboard and manual opener are fakes. The fixture adds layout items, then sends
 * commands the way a user would: by opening the main menu, typing accelerators or right-clicking
 * the view, or by routing an id directly. On every path the update handlers run first, so a greyed
 * command must not run, and a runnable one must reach its layout, document or tool-box operation.
 * The fakes record what each dialog was shown and answer with values the test chose, and the
 * checks read those values back. The last test opens every menu and compares each entry's state
 * with a written table.
 */
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/MenuDisplay.h"
#include "App/ViewCommandHost.h"
#include "App/ViewCommandRules.h"
#include "App/ViewCommandTable.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/AppTestSupport.h"
#include "App/support/SiblingAppConfig.h"
#include "Core/ProgramLog.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/ClipboardPort.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Layout/StringItem.h"
#include "Layout/UndoInfo.h"
#include "Layout/support/DialogFakes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

namespace {

// The view's dialogs: what each was shown, and the answer the test chose.
class FakeViewDialogs : public IViewDialogs
{
public:
    // The grid is recorded as offered before any answer. When refused, the caller's grid is left
    // as it was and false is returned, so a cancelled dialog cannot change the layout's grid.
    bool RunGridDialog(GridSettings& grid) override
    {
        gridShown.push_back(grid);
        if (!accept)
            return false;
        grid = gridAnswer;
        return true;
    }
    // Records the points the view offered. The tests read this to check the unit conversion: a
    // 10-unit line is offered as 2, and the default of 3 units as 1.
    bool RunLineDialog(int& points) override
    {
        lineShown.push_back(points);
        if (!accept)
            return false;
        points = lineAnswer;
        return true;
    }
    // Lowest, highest and current length are stored as one triple in that order. The roll-paper
    // test reads indices 0, 1 and 2 from it.
    bool RunRollPaperDialog(int lowest, int highest, int& length) override
    {
        rollShown.push_back({lowest, highest, length});
        if (!accept)
            return false;
        length = rollAnswer;
        return true;
    }
    // Only counts runs. The answer is the accept switch itself, since this dialog has no value to
    // return.
    bool RunEnvDialog() override
    {
        ++envRuns;
        return accept;
    }

    // One switch for all four dialogs. When false, each dialog returns false and leaves its
    // argument untouched.
    bool accept = true;
    // The grid case of the menu test reads stepX 20 and snap on after accepting, and both come
    // from this answer.
    GridSettings gridAnswer{20, 30, true, true};
    // Points typed into the dialog. The view stores five units per point, so this 7 becomes a
    // stored width of 35.
    int lineAnswer = 7;
    // Length returned by the roll dialog. After an accepted dialog, the tests expect GetRollLength
    // to read 5000.
    int rollAnswer = 5000;
    std::vector<GridSettings> gridShown;
    std::vector<int> lineShown;
    std::vector<std::array<int, 3>> rollShown;
    int envRuns = 0;
};

// Services whose file version a test can set. This lets the print entry's enabling be checked on
// either side of a version limit.
class VersionedServices : public FakeServices
{
public:
    double GetFileVersionString() override { return version; }
    // At the default of 3.4 print stays enabled, unless a test lowers the version or marks the
    // sibling application as running.
    double version = 3.4;
};

// Builds one application per test and keeps every fake it was given, plus helpers that add items
// and send commands. Members are destroyed in reverse order, so the app goes before the fakes
// declared ahead of it.
class ViewCommandsTest : public ::testing::Test
{
public:
    // temp is declared before tempEnv, so the temporary folder already exists when TMPDIR is
    // pointed at it. The app, built later in the body, therefore starts with that setting in
    // place.
    ViewCommandsTest() : tempEnv("TMPDIR", temp.path().toStdString())
    {
        EnsureApp();
        // The view dialogs are hooked into ui before the app is built. One test sets this back to
        // nullptr afterwards to see the dialogs end as cancelled.
        ui.viewDialogs = &viewDialogs;
        app = std::make_unique<CZAVEditorApp>(folders.Environment(), ui, services);
        EXPECT_TRUE(app->InitInstance(std::nullopt));
        view = app->GetView();
        // Keys and context-menu events are sent to this window later, so it must be exposed first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(app->GetMainFrame()));
        // Copy and paste go through the Clipboard member below. The menu cases inspect its held
        // bytes directly.
        Layout().SetClipboardPort(&clipboard);
        Layout().SetFrameNameFormat("Frame%d");
        // Records every path the view asks to open and reports success. The manual test can then
        // compare paths without any real opener.
        view->SetManualOpener([this](const std::string& path) {
            opened.push_back(path);
            return true;
        });
    }
    // The port is cleared before ExitInstance. Clipboard is the last member, so it is destroyed
    // first, and the layout must no longer point at it by then.
    ~ViewCommandsTest() override
    {
        Layout().SetClipboardPort(nullptr);
        app->ExitInstance();
    }

    CLayoutManager& Layout() { return *app->GetDocument()->GetLayoutManager(); }
    CZAVEditorDoc& Document() { return *app->GetDocument(); }
    // Asks the router for the command's state and returns it by value. Tests read enabled and
    // check from it without opening any menu.
    const CCmdUI State(int id) { return app->Router().QueryState(id); }
    // Items are placed relative to this rectangle so that they fall on the printable part of the
    // page.
    RECT Printable() { return Layout().GetPrintableRect(); }

    // The raw pointer is taken before the item moves into the layout, which holds it from then on.
    // The pointer stays usable only until the layout drops the item, for example through
    // DeleteAllItems at the start of each case. Selection is set once the item is in the layout.
    template <class T> T* Add(std::unique_ptr<T> item, RECT rect, bool selected)
    {
        T* raw = item.get();
        item->SetRect(rect);
        Layout().AddItem(-1, std::move(item));
        raw->SetSelected(selected);
        return raw;
    }
    CLineItem* AddLine(int width, bool selected = true, int y = 0)
    {
        const RECT p = Printable();
        auto line = std::make_unique<CLineItem>();
        line->SetWidth(width);
        const int at = p.top + 200 + y;
        return Add(std::move(line), RECT{p.left + 100, at, p.left + 400, at}, selected);
    }
    CInsertImageFrameItem* AddFrame(RECT rect, bool selected = true)
    {
        return Add(std::make_unique<CInsertImageFrameItem>(), rect, selected);
    }
    // The rectangle is absolute, not taken from the printable area. The move checks rely on its
    // top of 400 and left of 100.
    CStringItem* AddText(bool selected = true)
    {
        return Add(std::make_unique<CStringItem>(), RECT{100, 400, 300, 440}, selected);
    }
    // The owner frame is set before the item is added. The frame itself may stay unselected, which
    // is how the "macro strings only" and "text of a frame" cases are built.
    CMacroStringItem* AddMacro(CInsertImageFrameItem* owner, bool selected = true)
    {
        auto text = std::make_unique<CMacroStringItem>();
        text->SetOwnerFrame(owner);
        return Add(std::move(text), RECT{60, 320, 260, 340}, selected);
    }
    CBackgroundImageFrameItem* AddBackground(bool selected = true)
    {
        return Add(std::make_unique<CBackgroundImageFrameItem>(), RECT{0, 0, 300, 300}, selected);
    }
    // A small picture on disk.
    std::string Picture()
    {
        // Each call writes to the same path, so a later call replaces the earlier picture. The
        // 640×480 size only has to be a loadable image.
        const std::string path = temp.path().toStdString() + "/picture.bmp";
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "BMP"));
        return path;
    }

    // The main menu as the user opens it: its update handlers run, then the entry is chosen.
    bool FromMenu(int id)
    {
        // The action is found by command id across the whole menu bar. Its parent is then taken as
        // its menu, so the action must be owned by a QMenu.
        QAction* action = FindMenuAction(*app->MainMenuBar(), id);
        EXPECT_NE(action, nullptr) << id;
        if (!action)
            return false;
        auto* menu = qobject_cast<QMenu*>(action->parent());
        EXPECT_NE(menu, nullptr);
        if (!menu)
            return false;
        // Emitting aboutToShow runs the same update handlers as opening the menu, without showing
        // anything.
        emit menu->aboutToShow();
        // A greyed entry is never triggered, and false tells the test so. True means the command
        // was sent, not that its operation succeeded.
        if (!action->isEnabled())
            return false;
        action->trigger();
        return true;
    }
    // The accelerator's keys, typed into the main window.
    void FromKeys(const char* keys)
    {
        CMainFrame* frame = app->GetMainFrame();
        // The frame is activated and the view focused before the sequence is typed, as it is when
        // a user types into the window.
        frame->activateWindow();
        view->setFocus();
        QTest::keySequence(frame, QKeySequence(QString::fromLatin1(keys)));
    }
    // A right click at a page point (layout units), choosing the entry.
    std::vector<MenuModel> FromContextMenu(POINT pagePoint, int id)
    {
        // Each menu model the view asks to run is collected. The runner returns id as if the user
        // had picked that entry.
        std::vector<MenuModel> shown;
        view->SetMenuRunner([&shown, id](const MenuModel& menu, QPoint) {
            shown.push_back(menu);
            return id;
        });
        // Turns the page point into viewport pixels. It is scaled by the layout, shifted by the
        // page origin and the margin offset, then moved back by the scroll position. For example,
        // a scaled point (100, 40) with origin (10, 10), margin (20, 20) and scroll (0, 30) lands
        // at (130, 40).
        POINT p = pagePoint;
        Layout().ScalePoint(&p, -1.0f);
        const POINT origin = Layout().GetOrigin();
        const POINT margin = Layout().GetMarginOffset(true);
        const POINT scroll = view->GetScrollPosition();
        const QPoint at(p.x + origin.x + margin.x - scroll.x, p.y + origin.y + margin.y - scroll.y);
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &event);
        // The runner is removed again so that no later menu is answered automatically.
        view->SetMenuRunner(nullptr);
        return shown;
    }
    // The selected text's rectangle and direction are kept; TurnedSinceKept
    // tells whether it turned by a quarter, clockwise or not, since. Its
    // sides swap either way: the direction tells the two turns apart.
    void KeepSelected()
    {
        // Only the first selected text is read. If there is none, ASSERT_NE returns from this
        // helper alone, but the failure is recorded, so the case loop stops on HasFailure.
        const auto* text = dynamic_cast<CStringItem*>(Layout().GetFirstSelectedItem(&IsKindOf<CStringItem>));
        ASSERT_NE(text, nullptr);
        text->GetRect(&kept, false);
        keptDirection = text->GetDirection();
    }
    bool TurnedSinceKept(bool clockwise)
    {
        const auto* text = dynamic_cast<CStringItem*>(Layout().GetFirstSelectedItem(&IsKindOf<CStringItem>));
        if (!text)
            return false;
        RECT now;
        text->GetRect(&now, false);
        // For example, a 200×40 text with direction 3 turned clockwise must now measure 40×200
        // with direction (3 + 1) % 4 = 0. A counter-clockwise turn adds 3 instead, giving 2.
        return now.right - now.left == kept.bottom - kept.top &&
               now.bottom - now.top == kept.right - kept.left &&
               text->GetDirection() == (keptDirection + (clockwise ? 1 : 3)) % 4;
    }
    bool ToolBoxAsked(const std::string& call)
    {
        // Calls are recorded as text such as "SelectTool 6", and the search matches the whole
        // string.
        const auto& calls = ui.toolBox->calls;
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    // Must stay the first member: tempEnv, built next, takes its path.
    QTemporaryDir temp;
    ScopedEnv tempEnv;
    AppFolders folders{{"ShowOpeningFirst=0"}};
    FakeAppUi ui;
    FakeViewDialogs viewDialogs;
    VersionedServices services;
    MessageRecorder recorder;
    dialogtest::FakeDialogs layoutDialogs;
    // Declared after every fake it was given, so it is destroyed before them.
    std::unique_ptr<CZAVEditorApp> app;
    CZAVEditorView* view = nullptr;
    std::vector<std::string> opened;
    // Written by KeepSelected and read by TurnedSinceKept. Both stay at zero until a case keeps a
    // text.
    RECT kept{};
    int keptDirection = 0;

    // A clipboard held in memory. Both formats report only whether a block has been put, Put
    // always succeeds and replaces any earlier block, and Get returns what is held.
    struct Clipboard : IClipboardPort
    {
        bool HasAnyFormat() override { return held.has_value(); }
        bool HasLayoutFormat() override { return held.has_value(); }
        bool Put(const std::vector<std::uint8_t>& block) override
        {
            held = block;
            return true;
        }
        std::optional<std::vector<std::uint8_t>> Get() override { return held; }
        std::optional<std::vector<std::uint8_t>> held;
    } clipboard;
};

// --- The table, sent from the menu ------------------------------------------------------------

TEST_F(ViewCommandsTest, EveryEntryOfTheTableIsOnTheMainMenuOrTheToolBox)
{
    MenuModel menu = BuildMainMenuSkeleton();
    // Every table entry must appear both in the menu skeleton and in the built menu bar, found by
    // the same id.
    for (const ViewCommandEntry& entry : ViewCommandTable()) {
        if (entry.id == 32857) // the tool box's selection button only
            continue;
        EXPECT_NE(menu.Find(entry.id), nullptr) << entry.id;
        EXPECT_NE(FindMenuAction(*app->MainMenuBar(), entry.id), nullptr) << entry.id;
    }
    // The view comes first: it answers for the commands it knows, the document for Save.
    EXPECT_TRUE(app->Router().IsEnabled(ID_FILE_SAVE));
    EXPECT_EQ(FindViewCommand(ID_FILE_SAVE), nullptr);
}

// setUp may be null; check is always called.
struct MenuCase
{
    int id;
    std::function<void(ViewCommandsTest&)> setUp;
    std::function<void(ViewCommandsTest&)> check;
};

TEST_F(ViewCommandsTest, EachCommandFromTheMenuReachesItsOperation)
{
    // Each case runs on the page the cases before it left; the checks read what changed.
    const RECT p = Printable();
    // Lies inside the printable area, 300×200, so the frame commands have a frame to act on.
    const RECT frameRect{p.left + 50, p.top + 50, p.left + 350, p.top + 250};
    // The order matters. The frame added for 32853 (placement 1, set to 0 by the command) is the
    // one the next cases place, turn and size. It is then removed by 32781 (0 frames), brought
    // back by 57643 (1), held on the clipboard by 57634, pasted by 57637 (2) and taken away again
    // by 57635 (1).
    const std::vector<MenuCase> cases = {
        {32773, nullptr, [](auto& t) { EXPECT_EQ(t.ui.documentUi.saveDialogForms, std::vector<int>{0}); }},
        {32772, nullptr, [](auto& t) { EXPECT_EQ(t.ui.documentUi.headerDialogRuns, 1); }},
        {32850, nullptr, [](auto& t) { EXPECT_TRUE(t.ToolBoxAsked("SelectTool 6")); }},
        {32840, nullptr, [](auto& t) { EXPECT_TRUE(t.ToolBoxAsked("SelectTool 7")); }},
        {32830, nullptr, [](auto& t) { EXPECT_TRUE(t.ToolBoxAsked("SelectTool 5")); }},
        {32810, nullptr, [](auto& t) { EXPECT_TRUE(t.ToolBoxAsked("SelectTool 4")); }},
        {32853, [&](auto& t) { t.AddFrame(frameRect)->SetImagePlacement(1); },
         [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedFramesHavePlacement(0)); }},
        {32854, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedFramesHavePlacement(1)); }},
        {32855, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedFramesHaveRotation(4)); }},
        {32874, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedFramesHaveAspect(2)); }},
        {32875, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedFramesHaveAspect(-1)); }},
        {32873, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedFramesHaveAspect(1)); }},
        {32851, nullptr, [](auto& t) { EXPECT_EQ(t.layoutDialogs.asked.back(), "select0"); }},
        {32856, nullptr, [](auto& t) { EXPECT_EQ(t.layoutDialogs.asked.back(), "info"); }},
        {32852,
         [](auto& t) {
             // The frame left selected by the earlier cases. The range entry needs it to carry a
             // picture first.
             auto* frame = dynamic_cast<CInsertImageFrameItem*>(
                 t.Layout().GetFirstSelectedItem(&IsKindOf<CInsertImageFrameItem>));
             ASSERT_EQ(frame->LoadImage(t.Picture()), ImageLoadOk);
         },
         [](auto& t) { EXPECT_EQ(t.layoutDialogs.asked.back(), "range"); }},
        {32871, nullptr,
         [](auto& t) {
             EXPECT_TRUE(t.Layout().GetFirstSelectedItem(&IsKindOf<CInsertImageFrameItem>) != nullptr);
             // The frame is still selected after 32871, but its image file name is now empty.
             EXPECT_TRUE(dynamic_cast<CInsertImageFrameItem*>(
                             t.Layout().GetFirstSelectedItem(&IsKindOf<CInsertImageFrameItem>))
                             ->GetImageFileName()
                             .empty());
         }},
        {32781, nullptr,
         [](auto& t) { EXPECT_EQ(t.Layout().GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>), 0); }},
        {57643, nullptr,
         [](auto& t) { EXPECT_EQ(t.Layout().GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>), 1); }},
        {57634, nullptr, [](auto& t) { EXPECT_TRUE(t.clipboard.held.has_value()); }},
        {57637, nullptr,
         [](auto& t) { EXPECT_EQ(t.Layout().GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>), 2); }},
        {57635, nullptr,
         [](auto& t) { EXPECT_EQ(t.Layout().GetItemCount(-1, -1, &IsKindOf<CInsertImageFrameItem>), 1); }},
        {57642, [](auto& t) { t.AddText(false); },
         [](auto& t) { EXPECT_EQ(t.Layout().GetItemCount(0, -1, nullptr), 0); }},
        {32785,
         [](auto& t) {
             // Only item 0 is selected, so each following ordering command moves one known item.
             // Each check reads index 0 or 1 after the previous move.
             t.Layout().SelectAll(false);
             t.Layout().GetItemAt(0)->SetSelected(true);
         },
         [](auto& t) { EXPECT_FALSE(t.Layout().GetItemAt(0)->IsSelected()); }},
        {32782, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().GetItemAt(0)->IsSelected()); }},
        {32784, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().GetItemAt(1)->IsSelected()); }},
        {32783, nullptr, [](auto& t) { EXPECT_TRUE(t.Layout().GetItemAt(0)->IsSelected()); }},
        {32831,
         [](auto& t) {
             // Clearing the selection makes the new text the only selected item, so the text
             // entries apply to it alone.
             t.Layout().SelectAll(false);
             t.AddText();
         },
         [](auto& t) { EXPECT_EQ(t.layoutDialogs.asked.back(), "font"); }},
        {32786, nullptr,
         [](auto& t) {
             // The text started at top 400 and left 100, so any move shows as a changed
             // coordinate.
             RECT r;
             t.Layout().GetFirstSelectedItem(&IsKindOf<CStringItem>)->GetRect(&r, false);
             EXPECT_NE(r.top, 400);
         }},
        {32787, nullptr,
         [](auto& t) {
             RECT r;
             t.Layout().GetFirstSelectedItem(&IsKindOf<CStringItem>)->GetRect(&r, false);
             EXPECT_NE(r.left, 100);
         }},
        {32788, [](auto& t) { t.KeepSelected(); }, [](auto& t) { EXPECT_TRUE(t.TurnedSinceKept(true)); }},
        {32789, [](auto& t) { t.KeepSelected(); }, [](auto& t) { EXPECT_TRUE(t.TurnedSinceKept(false)); }},
        {32842,
         [](auto& t) {
             // The background is added as the only selection, so the aspect and transparency
             // entries apply to it alone.
             t.Layout().SelectAll(false);
             t.AddBackground();
         },
         [](auto& t) { EXPECT_TRUE(t.Layout().AllSelectedBackgroundsAspectFixed()); }},
        {32841,
         [](auto& t) {
             // The transparency range is only offered once the background carries a picture.
             auto* background = dynamic_cast<CBackgroundImageFrameItem*>(
                 t.Layout().GetFirstSelectedItem(&IsKindOf<CBackgroundImageFrameItem>));
             ASSERT_EQ(background->LoadImage(t.Picture()), ImageLoadOk);
         },
         [](auto& t) { EXPECT_EQ(t.layoutDialogs.asked.back(), "transparency"); }},
        {32813,
         [](auto& t) {
             // A line of 5 becomes the only selection. 32813 makes it 10, which 32819 then offers
             // as 2 points.
             t.Layout().SelectAll(false);
             t.AddLine(5);
         },
         [](auto& t) { EXPECT_EQ(t.Layout().GetSelectedLineWidth(), 10); }},
        {32819, nullptr,
         [](auto& t) {
             EXPECT_EQ(t.viewDialogs.lineShown, std::vector<int>{2});
             // 10 units were offered as 2, and the answer of 7 points is stored as 35.
             EXPECT_EQ(t.Layout().GetSelectedLineWidth(), 35);
         }},
        {32820, [](auto& t) { t.layoutDialogs.chosenColor = RGB(10, 20, 30); },
         [](auto& t) { EXPECT_EQ(t.Layout().GetSelectedLineColor(), RGB(10, 20, 30)); }},
        {32800, nullptr,
         [](auto& t) {
             ASSERT_EQ(t.viewDialogs.gridShown.size(), 1u);
             // The dialog's answer, stepX 20 with snap on, now sits in the layout.
             EXPECT_EQ(t.Layout().GetGrid().stepX, 20);
             EXPECT_TRUE(t.Layout().GetGrid().snap);
         }},
        {32861, nullptr,
         [](auto& t) {
             EXPECT_EQ(t.viewDialogs.envRuns, 1);
             // The environment dialog ran once, and on acceptance the tool box was asked to
             // refresh its item information.
             EXPECT_TRUE(t.ToolBoxAsked("UpdateItemInfo 1"));
         }},
        {32870, nullptr,
         [](auto& t) {
             ASSERT_EQ(t.recorder.messages.size(), 1u);
             // No manual exists under the test's program folder, so one message appears. Its text
             // begins with the caption looked up by ShippedCaption(174).
             EXPECT_TRUE(t.recorder.messages[0].text.startsWith(ShippedCaption(174)));
         }},
        {32801, nullptr,
         [](auto& t) { EXPECT_EQ(t.view->Model().GetZoomMode(), EditorViewModel::ZoomMode::Free); }},
        {32803, nullptr, [](auto& t) { EXPECT_TRUE(t.view->Model().IsFitToPaperWidth()); }},
        {32802, nullptr,
         [](auto& t) { EXPECT_EQ(t.view->Model().GetZoomMode(), EditorViewModel::ZoomMode::Free); }},
        {32804, nullptr, [](auto& t) { EXPECT_TRUE(t.view->Model().IsFitWholePaper()); }},
        {32876, nullptr,
         [](auto& t) {
             EXPECT_FALSE(t.app->GetMainFrame()->ToolBoxFrame()->isVisible());
             // Hiding the tool box also stores 0 in the settings.
             EXPECT_EQ(t.app->Settings().GetShowToolBoxWindow(), 0);
         }},
        {32860, [](auto& t) { t.Document().SetLayoutPaper(6, 0, 0, 3000, false); },
         [](auto& t) {
             // The paper set in setUp gives a roll paper. One dialog was shown, and its answer of
             // 5000 is now the roll length.
             ASSERT_EQ(t.viewDialogs.rollShown.size(), 1u);
             EXPECT_EQ(t.Layout().GetRollLength(), 5000);
         }},
    };
    for (const MenuCase& c : cases) {
        if (c.setUp)
            c.setUp(*this);
        // Cleared before each command so that ToolBoxAsked only sees calls made by this command.
        ui.toolBox->calls.clear();
        EXPECT_TRUE(FromMenu(c.id)) << c.id;
        c.check(*this);
        // Later cases build on the page this one left, so the loop stops at the first failing
        // command and names it.
        if (HasFailure()) {
            ADD_FAILURE() << "at command " << c.id;
            return;
        }
    }
}

TEST_F(ViewCommandsTest, EveryLineWidthEntrySetsItsWidthAndTheSelectionButtonItsTool)
{
    // One line of 5 stays selected for all eight commands, each applied on top of the previous
    // one.
    CLineItem* line = AddLine(5);
    for (int id = 32811; id <= 32818; ++id) {
        ASSERT_TRUE(FromMenu(id)) << id;
        // Both the selected line and the default width take LineWidthOfCommand(id), and the entry
        // then carries the check mark.
        EXPECT_EQ(line->GetWidth(false, -1.0f), LineWidthOfCommand(id)) << id;
        EXPECT_EQ(Layout().GetItemDefaults().lineWidth, LineWidthOfCommand(id)) << id;
        EXPECT_EQ(State(id).check, 1) << id;
    }
    // The tool box's selection button has no menu entry.
    ASSERT_TRUE(app->Router().Route(32857));
    EXPECT_TRUE(ToolBoxAsked("SelectTool 3"));
}

// --- Accelerators and context menus -----------------------------------------------------------

TEST_F(ViewCommandsTest, AcceleratorsReachTheSameHandlers)
{
    // Ctrl+1 to Ctrl+4 select tools 6, 7, 5 and 4, the same tools as their menu entries.
    for (const auto& [keys, tool] : {std::pair{"Ctrl+1", 6}, {"Ctrl+2", 7}, {"Ctrl+3", 5}, {"Ctrl+4", 4}}) {
        ui.toolBox->calls.clear();
        FromKeys(keys);
        EXPECT_TRUE(ToolBoxAsked("SelectTool " + std::to_string(tool))) << keys;
    }
    const RECT p = Printable();
    // The frame is added unselected, so Ctrl+A has something to select; the count of selected
    // items becomes 1.
    AddFrame(RECT{p.left + 50, p.top + 50, p.left + 350, p.top + 250}, false);
    FromKeys("Ctrl+A");
    EXPECT_EQ(Layout().GetItemCount(1, -1, nullptr), 1);
    FromKeys("Ctrl+C");
    // Paste after copy gives a second item. Ctrl+X then removes the selection, and Ctrl+Z brings
    // the cut item back, giving 2.
    FromKeys("Ctrl+V");
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 2);
    FromKeys("Ctrl+X");
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 1);
    FromKeys("Ctrl+Z");
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 2);

    // A zoom in followed by a zoom out need not return to before. The expected value steps up from
    // before, then down from there.
    const float before = Layout().GetScale();
    FromKeys("Ctrl+Up");
    EXPECT_GT(Layout().GetScale(), before);
    FromKeys("Ctrl+Down");
    EXPECT_FLOAT_EQ(Layout().GetScale(), NextZoomStep(NextZoomStep(before, true), false));
}

TEST_F(ViewCommandsTest, ContextMenuEntriesReachTheSameHandlers)
{
    const RECT p = Printable();
    CLineItem* line = AddLine(5, false);
    RECT r;
    line->GetRect(&r, false);
    // The line is horizontal, so its top edge is where it lies, and the midpoint hits it. The
    // runner answers 32815, which must be on the menu shown, and the width becomes 20.
    const std::vector<MenuModel> shown = FromContextMenu(POINT{(r.left + r.right) / 2, r.top}, 32815);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].Find(32815), nullptr);
    EXPECT_EQ(line->GetWidth(false, -1.0f), 20);

    // Lies below the line and unselected, so the right click itself has to find the frame.
    CInsertImageFrameItem* frame = AddFrame(RECT{p.left + 50, p.top + 400, p.left + 350, p.top + 600}, false);
    FromContextMenu(POINT{p.left + 200, p.top + 500}, 32855);
    EXPECT_EQ(frame->GetImageRotation(), CImageFrameItem::kAutomaticRotation);

    // Off every item: the page's menu, with the zoom.
    const float before = Layout().GetScale();
    // Near the bottom-right corner, away from both items, so the page's own menu is shown.
    FromContextMenu(POINT{p.right - 5, p.bottom - 5}, 32801);
    EXPECT_GT(Layout().GetScale(), before);
}

TEST_F(ViewCommandsTest, AGreyedCommandNeverRunsWhateverSendsIt)
{
    // Nothing selected: Delete, and the layout's undo are greyed.
    AddText(false);
    // Undo info left by adding the text is discarded, so undo has nothing to do.
    Layout().DeletePendingUndo();
    EXPECT_FALSE(State(32781).enabled);
    EXPECT_FALSE(FromMenu(32781));
    // Routing a greyed command returns false, the same as FromMenu.
    EXPECT_FALSE(app->Router().Route(57643));
    FromKeys("Ctrl+Z");
    // The count stays at the single text: neither Delete nor Ctrl+Z changed anything.
    EXPECT_EQ(Layout().GetItemCount(-1, -1, nullptr), 1);

    // A camera layout: the frame tool is greyed, from the keys too.
    Document().SetDSCLayout(1);
    ui.toolBox->calls.clear();
    FromKeys("Ctrl+1");
    // SelectTool 6 is what Ctrl+1 asks for on a photo page. On the camera page that call must not
    // appear.
    EXPECT_FALSE(ToolBoxAsked("SelectTool 6"));

    // At 1.0 Zoom in is greyed; from the keys and the page's menu it does nothing.
    Document().SetDSCLayout(0);
    // 1.0 is the largest scale and 1/15 the smallest. At each end one zoom direction is greyed
    // while the other stays enabled.
    Layout().SetZoom(1.0f, true);
    FromKeys("Ctrl+Up");
    EXPECT_FLOAT_EQ(Layout().GetScale(), 1.0f);
    EXPECT_FALSE(State(32801).enabled);
    Layout().SetZoom(1.0f / 15.0f, true);
    EXPECT_FALSE(State(32802).enabled);
    EXPECT_TRUE(State(32801).enabled);
}

// --- Update handlers --------------------------------------------------------------------------

TEST_F(ViewCommandsTest, LineWidthsFollowTheSelectionOrTheDefault)
{
    // Nothing selected: greyed, and the default width of 5 checks 1 pt.
    EXPECT_EQ(Layout().GetItemDefaults().lineWidth, 5);
    for (int id = 32811; id <= 32818; ++id) {
        EXPECT_FALSE(State(id).enabled) << id;
        // 32812 carries the check even while greyed.
        EXPECT_EQ(State(id).check, id == 32812 ? 1 : 0) << id;
    }
    // The default matches a fixed width, so Other width (32819) carries no mark.
    EXPECT_EQ(State(32819).check, 0);
    // Two lines of 5 and 10: every width and Other width enabled, none checked.
    AddLine(5, true, 0);
    AddLine(10, true, 40);
    for (int id = 32811; id <= 32820; ++id) {
        EXPECT_TRUE(State(id).enabled) << id;
        // For 32820 only enabling is read; it carries no width mark.
        if (id != 32820) {
            EXPECT_EQ(State(id).check, 0) << id;
        }
    }
    // One line of 35: Other width carries the mark.
    Layout().SelectAll(false);
    // The earlier lines are deselected, so the 35-unit line is the only selection. 35 matches no
    // fixed width, so Other width carries the mark.
    AddLine(35, true, 80);
    EXPECT_EQ(State(32819).check, 1);
    // A text among the lines greys them.
    AddText(true);
    // With a text in the selection the width entries are greyed, even though lines are selected
    // too.
    EXPECT_FALSE(State(32812).enabled);
}

// One selection and the states expected for it. camera switches the page to the camera layout
// before the items are made.
struct Selection
{
    const char* name;
    bool camera;
    std::function<void(ViewCommandsTest&)> make;
    bool edit;       // Cut, Copy, Delete, Order
    bool textEdit;   // Text > edit
    bool applyImage; // 32851
    bool fill;       // 32853
    bool inside;     // 32854
};

TEST_F(ViewCommandsTest, UpdateHandlersOverRepresentativeSelections)
{
    const RECT p = Printable();
    const RECT frameRect{p.left + 50, p.top + 50, p.left + 350, p.top + 250};
    const std::vector<Selection> cases = {
        {"nothing", false, [](auto&) {}, false, false, false, false, false},
        {"one text", false, [](auto& t) { t.AddText(); }, true, true, false, false, false},
        {"two texts", false,
         [](auto& t) {
             t.AddText();
             t.AddText();
         },
         true, false, false, false, false},
        {"macro strings only", false, [&](auto& t) { t.AddMacro(t.AddFrame(frameRect, false)); }, false,
         false, false, false, false},
        {"frame with its macro", false, [&](auto& t) { t.AddMacro(t.AddFrame(frameRect)); }, true, false,
         true, true, true},
        {"camera frame", true, [&](auto& t) { t.AddFrame(frameRect); }, false, false, true, true, false},
        {"camera text", true, [](auto& t) { t.AddText(); }, true, true, false, false, false},
        {"line and text", false,
         [](auto& t) {
             t.AddLine(5);
             t.AddText();
         },
         true, false, false, false, false},
    };
    // Each case starts from an empty page and its own layout kind, so one case cannot leak its
    // items into the next.
    for (const Selection& c : cases) {
        Layout().DeleteAllItems();
        Document().SetDSCLayout(c.camera ? 1 : 0);
        c.make(*this);
        // Cut, copy, delete and the four ordering commands share one expectation.
        for (int id : {57635, 57634, 32781, 32782, 32783, 32784, 32785})
            EXPECT_EQ(State(id).enabled, c.edit) << c.name << " " << id;
        EXPECT_EQ(State(32831).enabled, c.textEdit) << c.name;
        EXPECT_EQ(State(32851).enabled, c.applyImage) << c.name;
        EXPECT_EQ(State(32853).enabled, c.fill) << c.name;
        EXPECT_EQ(State(32854).enabled, c.inside) << c.name;
        EXPECT_EQ(State(32855).enabled, c.inside) << c.name;
        // The grid and the frame tool follow the layout kind, and 32877 only the camera kind,
        // whatever is selected.
        EXPECT_EQ(State(32800).enabled, !c.camera) << c.name;
        EXPECT_EQ(State(32850).enabled, !c.camera) << c.name;
        EXPECT_EQ(State(32877).enabled, c.camera) << c.name;
        // No case sets a roll paper, so 32860 stays greyed throughout.
        EXPECT_FALSE(State(32860).enabled) << c.name; // not a roll paper
    }
}

TEST_F(ViewCommandsTest, RollPaperIsOfferedForPapersSixToTenOfAPhotoLayout)
{
    // Code 11 cannot be a page's paper; every roll paper with a name is offered.
    const std::pair<int, bool> cases[] = {{0, false}, {5, false}, {6, true},   {7, true},  {8, true},
                                          {9, true},  {10, true}, {12, false}, {23, false}};
    // The layout kind is reset before each paper code is set; the code alone then decides the
    // state.
    for (const auto& [paper, offered] : cases) {
        Document().SetDSCLayout(0);
        // Every listed code must be accepted as a page's paper. This is why 11 is left out.
        ASSERT_TRUE(Document().SetLayoutPaper(paper, 0, 0, 3000, false)) << paper;
        EXPECT_EQ(State(32860).enabled, offered) << paper;
    }
    Document().SetLayoutPaper(6, 0, 0, 3000, false);
    Document().SetDSCLayout(1);
    // The camera layout greys the roll entry even on paper 6.
    EXPECT_FALSE(State(32860).enabled);
}

TEST_F(ViewCommandsTest, TheBackgroundCommandsOverOneAndSeveralSelected)
{
    // The transparency range edits one picture; keeping the aspect applies to all.
    struct Case
    {
        const char* name;
        std::function<void(ViewCommandsTest&)> make;
        bool transparency;
        bool keepAspect;
    };
    // Transparency needs exactly one selected background, even if others lie unselected. Keeping
    // the aspect accepts any number of backgrounds, and any other kind in the selection greys
    // both.
    const Case cases[] = {
        {"nothing", [](auto&) {}, false, false},
        {"one background", [](auto& t) { t.AddBackground(); }, true, true},
        {"one of two backgrounds",
         [](auto& t) {
             t.AddBackground();
             t.AddBackground(false);
         },
         true, true},
        {"two backgrounds",
         [](auto& t) {
             t.AddBackground();
             t.AddBackground();
         },
         false, true},
        {"three backgrounds",
         [](auto& t) {
             for (int i = 0; i < 3; ++i)
                 t.AddBackground();
         },
         false, true},
        {"background and text",
         [](auto& t) {
             t.AddBackground();
             t.AddText();
         },
         false, false},
        {"one text", [](auto& t) { t.AddText(); }, false, false},
    };
    for (const Case& c : cases) {
        Layout().DeleteAllItems();
        c.make(*this);
        EXPECT_EQ(State(32841).enabled, c.transparency) << c.name;
        EXPECT_EQ(State(32842).enabled, c.keepAspect) << c.name;
        // The menu, opened as the user opens it, offers the entry or not.
        EXPECT_EQ(FromMenu(32841), c.transparency) << c.name;
    }
}

TEST_F(ViewCommandsTest, TheFrameEntriesOverHiddenAndShownFramesAndOneOrSeveralSelected)
{
    // Image information needs one frame that is shown or selected itself; applying
    // an image needs the frame itself selected.
    const RECT p = Printable();
    const RECT frameRect{p.left + 50, p.top + 50, p.left + 350, p.top + 250};
    const RECT otherRect{p.left + 400, p.top + 50, p.left + 700, p.top + 250};
    struct Case
    {
        const char* name;
        bool frameSelected, frameVisible;
        bool secondFrame;
        bool info, apply;
    };
    const Case cases[] = {
        {"shown frame selected", true, true, false, true, true},
        {"hidden frame selected", true, false, false, true, true},
        {"text of a shown frame", false, true, false, true, false},
        {"text of a hidden frame", false, false, false, false, false},
        {"two frames selected", true, true, true, false, false},
    };
    // Each case rebuilds one frame and sets its visibility. When the frame is not selected, a
    // macro string of that frame is selected instead. A second selected frame is added where the
    // case asks for one.
    for (const Case& c : cases) {
        Layout().DeleteAllItems();
        Document().SetDSCLayout(0);
        CInsertImageFrameItem* frame = AddFrame(frameRect, c.frameSelected);
        // Visibility is set after the frame is added, and selection is set by AddFrame.
        frame->SetVisible(c.frameVisible);
        if (!c.frameSelected)
            AddMacro(frame);
        if (c.secondFrame)
            AddFrame(otherRect);
        EXPECT_EQ(State(32856).enabled, c.info) << c.name;
        EXPECT_EQ(State(32851).enabled, c.apply) << c.name;
    }
}

TEST_F(ViewCommandsTest, PrintFollowsThePhotoApplicationsStateAndVersion)
{
    AddText(false);
    // A path makes the photo application present, and the version then decides: 3.2 enables print,
    // 3.1 greys it.
    services.siblingPath = "/usr/bin/photoapp";
    services.version = 3.2;
    EXPECT_TRUE(State(ID_FILE_PRINT).enabled);
    services.version = 3.1;
    EXPECT_FALSE(State(ID_FILE_PRINT).enabled);
    services.version = 3.2;
    // While the sibling application is running, print is greyed whatever the version.
    services.siblingRunning = true;
    EXPECT_FALSE(State(ID_FILE_PRINT).enabled);
    EXPECT_FALSE(FromMenu(ID_FILE_PRINT));
}

// --- Commands that do more than forward -------------------------------------------------------

TEST_F(ViewCommandsTest, ZoomStepsFromAFittedHalfAndTheirLimits)
{
    view->Model().SetZoomMode(EditorViewModel::ZoomMode::FitPage);
    // The scale is 0.5 while the mode is still FitPage.
    Layout().SetZoom(0.5f, true);
    ASSERT_TRUE(app->Router().Route(32802));
    // Zoom out from 0.5 gives 0.45, and zoom in from 0.5 gives 38/60 ≈ 0.633. Any step moves the
    // view to the Free mode.
    EXPECT_NEAR(Layout().GetScale(), 0.45f, 1e-6);
    EXPECT_EQ(view->Model().GetZoomMode(), EditorViewModel::ZoomMode::Free);
    Layout().SetZoom(0.5f, true);
    ASSERT_TRUE(app->Router().Route(32801));
    EXPECT_NEAR(Layout().GetScale(), 38.0f / 60.0f, 1e-6);
    // The Zoom out entry is enabled at once, before any menu opens.
    QAction* zoomOut = FindMenuAction(*app->MainMenuBar(), 32802);
    // The entry is greyed by hand so that only the zoom-in command can enable it again.
    zoomOut->setEnabled(false);
    ASSERT_TRUE(app->Router().Route(32801));
    EXPECT_TRUE(zoomOut->isEnabled());
    // Check marks of the fit entries.
    ASSERT_TRUE(app->Router().Route(32803));
    // After fitting to the width only that fit entry is checked, and the whole-page one is
    // cleared.
    EXPECT_EQ(State(32803).check, 1);
    EXPECT_EQ(State(32804).check, 0);
}

TEST_F(ViewCommandsTest, OtherWidthStartsFromTheDefaultAndStoresFiveUnitsAPoint)
{
    ItemDefaults defaults = Layout().GetItemDefaults();
    defaults.lineWidth = 3;
    // A default of 3 units, which the dialog is expected to offer as 1 point.
    Layout().SetItemDefaults(defaults);
    viewDialogs.lineAnswer = 7;
    // Greyed with nothing selected: the handler itself, as a line's menu would run it.
    EXPECT_FALSE(State(32819).enabled);
    // The handler is called directly although the entry is greyed. With no selection only the
    // default changes: 7 points are stored as 35.
    view->OnItemLineOtherWidth();
    EXPECT_EQ(viewDialogs.lineShown.back(), 1);
    EXPECT_EQ(Layout().GetItemDefaults().lineWidth, 35);
    // Cancelled: nothing changes.
    viewDialogs.accept = false;
    // The cancelled dialog leaves the default at 35.
    view->OnItemLineOtherWidth();
    EXPECT_EQ(Layout().GetItemDefaults().lineWidth, 35);
}

TEST_F(ViewCommandsTest, AWidthTheLayoutRefusesShows160AndKeepsTheDefault)
{
    const RECT p = Printable();
    // A 1 pt line along the printable top: 2 pt would reach past it.
    auto line = std::make_unique<CLineItem>();
    line->SetWidth(5);
    // The line lies exactly on the printable top and is selected.
    Add(std::move(line), RECT{p.left + 100, p.top, p.left + 400, p.top}, true);
    // 32813 asks for width 10. The layout refuses it, shows caption 160 once, and leaves both the
    // default and the line at 5.
    ASSERT_TRUE(FromMenu(32813));
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, ShippedCaption(160));
    EXPECT_EQ(Layout().GetItemDefaults().lineWidth, 5);
    EXPECT_EQ(Layout().GetSelectedLineWidth(), 5);
    // Above 1280 is refused whatever the lines.
    Layout().SelectAll(false);
    // With nothing selected the hairline entry sets the default to 1.
    view->OnItemLineHairline();
    EXPECT_EQ(Layout().GetItemDefaults().lineWidth, 1);
    // ApplyLineWidth returns false for 1281 even with no lines selected, and the default stays 1.
    EXPECT_FALSE(ApplyLineWidth(Layout(), 1281));
    EXPECT_EQ(Layout().GetItemDefaults().lineWidth, 1);
}

TEST_F(ViewCommandsTest, AspectCommandsChooseTheKindByTheFramesShapeAndUndoRestores)
{
    struct Case
    {
        int command;
        SIZE size;
        int kind;
    };
    const RECT p = Printable();
    // 32874 picks kind 2 for a frame wider than tall, and 3 for one taller or square. 32873 picks
    // 0 for a square and 1 for 300×200.
    for (const Case& c : {Case{32874, {300, 200}, 2}, Case{32874, {200, 300}, 3}, Case{32874, {250, 250}, 3},
                          Case{32873, {250, 250}, 0}, Case{32873, {300, 200}, 1}}) {
        Layout().DeleteAllItems();
        CInsertImageFrameItem* frame =
            AddFrame(RECT{p.left + 10, p.top + 10, p.left + 10 + c.size.cx, p.top + 10 + c.size.cy});
        ASSERT_TRUE(app->Router().Route(c.command));
        EXPECT_EQ(frame->GetAspectKind(), c.kind) << c.command << " " << c.size.cx << "x" << c.size.cy;
    }

    // Not fixed keeps every rectangle, records them all, and Undo restores the kinds.
    Layout().DeleteAllItems();
    // a is 300×200 and b is 200×300, both selected, with different kinds set beforehand.
    CInsertImageFrameItem* a = AddFrame(RECT{p.left + 10, p.top + 10, p.left + 310, p.top + 210});
    CInsertImageFrameItem* b = AddFrame(RECT{p.left + 10, p.top + 300, p.left + 210, p.top + 600});
    a->SetAspectKind(2);
    b->SetAspectKind(0);
    RECT ra, rb;
    a->GetRect(&ra, false);
    b->GetRect(&rb, false);
    // 32875 sets both kinds to -1 and leaves every rectangle where it was.
    ASSERT_TRUE(app->Router().Route(32875));
    EXPECT_EQ(a->GetAspectKind(), -1);
    EXPECT_EQ(b->GetAspectKind(), -1);
    RECT now;
    a->GetRect(&now, false);
    EXPECT_EQ(std::tie(now.left, now.top, now.right, now.bottom),
              std::tie(ra.left, ra.top, ra.right, ra.bottom));
    // The pending undo holds rectangle records, one entry for each of the two frames, and the
    // document is marked modified.
    auto* record = dynamic_cast<CChangeRectUndoInfo*>(Layout().GetPendingUndo());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->Entries().size(), 2u);
    EXPECT_TRUE(Document().IsModified());
    // Undo puts back kinds 2 and 0.
    ASSERT_TRUE(app->Router().Route(57643));
    EXPECT_EQ(a->GetAspectKind(), 2);
    EXPECT_EQ(b->GetAspectKind(), 0);
}

TEST_F(ViewCommandsTest, RemovingTheAppliedImageEmptiesTheFrameAndUndoBringsItBack)
{
    const RECT p = Printable();
    CInsertImageFrameItem* frame = AddFrame(RECT{p.left + 10, p.top + 10, p.left + 310, p.top + 210});
    const std::string picture = Picture();
    ASSERT_EQ(frame->LoadImage(picture), ImageLoadOk);
    // A non-empty range, so the check after removal can see it drop to zero width.
    frame->SetImageRange(RECT{1, 2, 30, 40});
    ASSERT_TRUE(State(32871).enabled);
    ASSERT_TRUE(FromMenu(32871));
    EXPECT_TRUE(frame->GetImageFileName().empty());
    RECT range;
    frame->GetImageRange(&range);
    EXPECT_EQ(range.right - range.left, 0);
    // With the picture gone, 32871 is greyed again.
    EXPECT_FALSE(State(32871).enabled);
    ASSERT_TRUE(FromMenu(57643));
    // The frame is looked up again through the selection rather than through the old pointer. It
    // must carry the same picture path.
    auto* back =
        dynamic_cast<CInsertImageFrameItem*>(Layout().GetFirstSelectedItem(&IsKindOf<CInsertImageFrameItem>));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetImageFileName(), picture);
}

TEST_F(ViewCommandsTest, RollPaperOffersTheItemsLowestEdgeAndSetsTheLength)
{
    ASSERT_TRUE(Document().SetLayoutPaper(6, 0, 0, 3000, false));
    const PageMargins margins = Layout().GetMargins();
    // Margins must not be negative for the lowest-edge check below to hold.
    ASSERT_GE(margins.top, 0);
    ASSERT_GE(margins.bottom, 0);
    auto text = std::make_unique<CStringItem>();
    // Added unselected, so the bottom of 2000 comes from the items whether selected or not.
    Add(std::move(text), RECT{10, 1900, 200, 2000}, false);
    ASSERT_EQ(Layout().GetItemsBottom(), 2000);
    ASSERT_TRUE(FromMenu(32860));
    ASSERT_EQ(viewDialogs.rollShown.size(), 1u);
    // The lowest offered length is the items' bottom plus one, 2001. The highest is 15840, and the
    // current length is the 3000 passed to SetLayoutPaper.
    EXPECT_EQ(viewDialogs.rollShown[0][0], 2001);
    EXPECT_EQ(viewDialogs.rollShown[0][1], 15840);
    EXPECT_EQ(viewDialogs.rollShown[0][2], 3000);
    EXPECT_EQ(Layout().GetRollLength(), 5000);
    // Setting the length keeps paper 6.
    EXPECT_EQ(Layout().GetPaperSizeIndex(), 6);
    // Cancelled: nothing changes.
    viewDialogs.accept = false;
    ASSERT_TRUE(FromMenu(32860));
    EXPECT_EQ(Layout().GetRollLength(), 5000);
}

TEST_F(ViewCommandsTest, TheBarTogglesStoreTheirSettings)
{
    QDockWidget* toolBox = app->GetMainFrame()->ToolBoxFrame();
    QDockWidget* modes = app->GetMainFrame()->ChangeModeFrame();
    // Its starting visibility is read first, so the checks hold whichever state the settings
    // opened it in.
    const bool shown = toolBox->isVisible();
    ASSERT_TRUE(FromMenu(32876));
    EXPECT_EQ(toolBox->isVisible(), !shown);
    EXPECT_EQ(app->Settings().GetShowToolBoxWindow(), shown ? 0 : 1);
    // After the first toggle, the setting and the check mark both follow the new visibility.
    EXPECT_EQ(State(32876).check, shown ? 0 : 1);
    ASSERT_TRUE(FromMenu(32876));
    EXPECT_EQ(app->Settings().GetShowToolBoxWindow(), shown ? 1 : 0);

    // 32877 is only enabled on a camera layout.
    Document().SetDSCLayout(1);
    // Hidden first, so the first toggle must show it and store 1.
    modes->hide();
    ASSERT_TRUE(FromMenu(32877));
    EXPECT_TRUE(modes->isVisible());
    EXPECT_EQ(app->Settings().GetShowChangeModeWindow(), 1);
    ASSERT_TRUE(FromMenu(32877));
    EXPECT_FALSE(modes->isVisible());
    EXPECT_EQ(app->Settings().GetShowChangeModeWindow(), 0);
}

TEST_F(ViewCommandsTest, PaperModesGoThroughTheModeBarAndCheckTheDocumentsMode)
{
    Document().SetDSCLayout(1);
    for (int mode = 0; mode <= 9; ++mode) {
        // Command 32880 + mode sends that mode to the mode bar.
        ASSERT_TRUE(FromMenu(32880 + mode));
        EXPECT_EQ(ui.modeBar->modes.back(), mode);
    }
    // The check follows the document's edit mode: only 32884 is checked for mode 4.
    Document().SetEditMode(4);
    for (int mode = 0; mode <= 9; ++mode)
        EXPECT_EQ(State(32880 + mode).check, mode == 4 ? 1 : 0) << mode;
}

// Missing, the manual is said to be so with where it was looked for below
// the text, so that a user knows where one goes, and the log says the same.
TEST_F(ViewCommandsTest, TheOnlineManualOpensWhenItIsThere)
{
    // The folder is joined without a separator, so the program folder as returned already ends
    // with one.
    const std::string folder = app->GetProgramFolder() + "Manual";
    const std::string path = folder + "/index.htm";
    ASSERT_TRUE(FromMenu(32870));
    ASSERT_EQ(recorder.messages.size(), 1u);
    ASSERT_FALSE(ShippedCaption(174).isEmpty());
    // The message is the caption, a blank line, then the path looked for, shown with MB_ICONSTOP.
    // The opener was never called.
    EXPECT_EQ(recorder.messages[0].text, ShippedCaption(174) + QString::fromStdString("\n\n" + path));
    EXPECT_EQ(recorder.messages[0].type, MB_ICONSTOP);
    EXPECT_TRUE(opened.empty());
    QFile log(QString::fromStdString(GetProgramLog().FilePath()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log must name the same path twice in one line. This ties the log to the message.
    EXPECT_TRUE(log.readAll().toStdString().find("open of \"" + path + "\" ended with message 174 naming \"" +
                                                 path + "\"; no check failed") != std::string::npos);

    // Once the file exists, the same entry opens it.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    QFile manual(QString::fromStdString(folder + "/index.htm"));
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.write("<html></html>");
    manual.close();
    ASSERT_TRUE(FromMenu(32870));
    // No further message appears, and the opener received exactly this path.
    EXPECT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(opened, std::vector<std::string>{path});
}

TEST_F(ViewCommandsTest, WithoutTheDialogLibraryTheViewsDialogsEndAsCancelled)
{
    // The dialogs are removed after the app was built. The commands still run but change nothing,
    // and the fake records no call.
    ui.viewDialogs = nullptr;
    const GridSettings before = Layout().GetGrid();
    ASSERT_TRUE(FromMenu(32800));
    EXPECT_EQ(Layout().GetGrid().stepX, before.stepX);
    ASSERT_TRUE(FromMenu(32861));
    EXPECT_TRUE(viewDialogs.gridShown.empty());
    EXPECT_EQ(viewDialogs.envRuns, 0);
}

// --- Every entry of the main menu over the states that matter --------------------------------

// Each entry of the main menu as the user finds it on opening its menu, by
// id (a sub-menu by its path of positions): "" enabled, "-" greyed, then "*"
// when it carries a check mark.
using MenuStates = std::map<std::string, std::string>;

// Emits aboutToShow so that update handlers run, then records each entry. A leaf is keyed by its
// command id. A sub-menu is keyed by its path of positions in brackets, and its own entries are
// then opened. Separators take a position without getting a key. For example, the eleventh action
// of the second menu becomes "[1/10]".
void OpenAll(QMenu* menu, const std::string& path, MenuStates& states)
{
    emit menu->aboutToShow();
    int position = 0;
    for (QAction* action : menu->actions()) {
        const std::string at = path + "/" + std::to_string(position++);
        if (action->isSeparator())
            continue;
        const std::string mark =
            std::string(action->isEnabled() ? "" : "-") + (action->isChecked() ? "*" : "");
        if (QMenu* sub = action->menu()) {
            // Drops the leading "/", so "/1/10" is stored as "[1/10]".
            states["[" + at.substr(1) + "]"] = mark;
            OpenAll(sub, at, states);
        } else {
            states[std::to_string(action->data().toInt())] = mark;
        }
    }
}

// "32811* 32812- [1/10]" as states.
MenuStates ParseStates(const std::string& text)
{
    MenuStates states;
    std::istringstream in(text);
    std::string token;
    while (in >> token) {
        // For a bracketed key the search starts at its ']'. For example, "32812-*" gives key
        // "32812" with mark "-*", "[1/10]-" gives "[1/10]" with "-", and "32850" gives an empty
        // mark.
        const std::size_t mark = token.find_first_of("-*", token[0] == '[' ? token.find(']') : 0);
        states[token.substr(0, mark)] = mark == std::string::npos ? "" : token.substr(mark);
    }
    return states;
}

// Lists each entry found with a wrong or unexpected mark, followed by that mark, then "missing"
// for each expected key not found. An empty result means both maps agree.
std::string Differences(const MenuStates& got, const MenuStates& want)
{
    std::string out;
    for (const auto& [key, mark] : got)
        if (!want.contains(key) || want.at(key) != mark)
            out += " " + key + mark;
    for (const auto& [key, mark] : want)
        if (!got.contains(key))
            out += " missing " + key;
    return out;
}

TEST_F(ViewCommandsTest, EveryEntryOfTheMainMenuOverTheStatesThatMatter)
{
    // Nothing selected on a photo page fitted whole: what every case starts from.
    const std::string nothing =
        "[0/0] 57600 57601 57603 57664 57665 32772 32773 57607- 32872 "
        "[1/10]- [1/11]- [1/12]- 57643- 57635- 57634- 57637- 57642- 32781- 32782- 32783- 32784- 32785- "
        "32786- "
        "32787- 32788- 32789- "
        "[2/3] [2/5]- 32877- 32876* 32801 32802 32803 32804* 32880 32881* 32882 32883 32884 32885 32886 "
        "32887 "
        "32888 32889 32800 "
        "[3/0] [3/0/13]- [3/1] [3/2] [3/3] 32850 32851- 32871- 32852- 32853- 32854- 32855- 32856- 32873- "
        "32874- 32875- 32840 32841- 32842- 32830 32831- 32810 32811- 32812-* 32813- 32814- 32815- 32816- "
        "32817- 32818- 32819- 32820- "
        "32860- 32861 32870";
    // Inside the printable area, like the frames in the earlier tests.
    const RECT p = Printable();
    const RECT frameRect{p.left + 50, p.top + 50, p.left + 350, p.top + 250};
    struct Case
    {
        const char* name;
        std::function<void(ViewCommandsTest&)> make;
        // Holds only the entries that differ from the baseline, each with its full new mark. A
        // mark written here replaces the baseline's mark for that key.
        const char* changed; // from `nothing`
    };
    const Case cases[] = {
        {"nothing selected", [](auto&) {}, ""},
        {"a line of width 1", [](auto& t) { t.AddLine(1); },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32811* 32812 32813 32814 32815 32816 32817 "
         "32818 32819 32820 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"two lines of width 1",
         [](auto& t) {
             t.AddLine(1, true, 0);
             t.AddLine(1, true, 40);
         },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32811* 32812 32813 32814 32815 32816 32817 "
         "32818 32819 32820 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"a line of width 5", [](auto& t) { t.AddLine(5); },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32811 32812* 32813 32814 32815 32816 32817 "
         "32818 32819 32820 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"a line of width 40", [](auto& t) { t.AddLine(40); },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32811 32812 32813 32814 32815 32816 32817 "
         "32818* 32819 32820 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"a line of width 35", [](auto& t) { t.AddLine(35); },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32811 32812 32813 32814 32815 32816 32817 "
         "32818 32819* 32820 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"lines of widths 5 and 10",
         [](auto& t) {
             t.AddLine(5, true, 0);
             t.AddLine(10, true, 40);
         },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32811 32812 32813 32814 32815 32816 32817 "
         "32818 32819 32820 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"a line and a text",
         [](auto& t) {
             t.AddLine(5);
             t.AddText();
         },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 57634 57635 57642 [1/10] [1/11] [1/12]"},
        {"a text", [](auto& t) { t.AddText(); },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32831 57634 57635 57642 [1/10] [1/11] "
         "[1/12]"},
        {"a background keeping its aspect", [](auto& t) { t.AddBackground()->SetAspectFixed(true); },
         "32781 32782 32783 32784 32785 32786 32787 32788 32789 32841 32842* 57634 57635 57642 [1/10] [1/11] "
         "[1/12]"},
        {"a frame with a picture turned automatically, 4:3",
         [&](auto& t) {
             CInsertImageFrameItem* frame = t.AddFrame(frameRect);
             ASSERT_EQ(frame->LoadImage(t.Picture()), ImageLoadOk);
             frame->SetAspectKind(CInsertImageFrameItem::Aspect4x3);
             frame->SetImageRotation(CImageFrameItem::kAutomaticRotation);
         },
         "32781 32782 32783 32784 32785 32786 32787 32851 32852 32853 32854* 32855* 32856 32871 32873 32874* "
         "32875 57634 57635 57642 [1/10] [1/11] [3/0/13]"},
        {"the largest zoom, fitted to the paper's width",
         [](auto& t) {
             t.Layout().SetZoom(1.0f, true);
             t.view->Model().SetZoomMode(EditorViewModel::ZoomMode::FitWidth);
         },
         "32801- 32803* 32804"},
        {"the smallest zoom",
         [](auto& t) {
             t.view->Model().SetZoomMode(EditorViewModel::ZoomMode::Free);
             t.Layout().SetZoom(1.0f / 15.0f, true);
         },
         "32802- 32804"},
        {"a camera page in paper mode 4 with its frame selected",
         [&](auto& t) {
             t.Document().SetDSCLayout(1);
             t.Document().SetEditMode(4);
             t.AddFrame(frameRect);
         },
         "32800- 32850- 32851 32853 32854-* 32875-* 32877 32881 32884* 57642 [2/5]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout().DeleteAllItems();
        // Each case starts from the baseline: no items, no pending undo, a photo layout in edit
        // mode 1, the whole page fitted at 0.5.
        Layout().DeletePendingUndo();
        Document().SetDSCLayout(0);
        Document().SetEditMode(1);
        view->Model().SetZoomMode(EditorViewModel::ZoomMode::FitPage);
        Layout().SetZoom(0.5f, true);
        c.make(*this);
        // Menu state is refreshed after the case's changes, before any menu is read.
        view->UpdateMenuState();
        MenuStates got;
        int position = 0;
        // position advances only for actions that carry a menu, so the first menu is "/0" whatever
        // other actions the bar holds.
        for (QAction* top : app->MainMenuBar()->actions())
            if (QMenu* menu = top->menu())
                OpenAll(menu, "/" + std::to_string(position++), got);
        // The expected table is the baseline with the case's changes laid over it.
        MenuStates want = ParseStates(nothing);
        for (const auto& [key, mark] : ParseStates(c.changed))
            want[key] = mark;
        // Any difference lists the key and its found mark, so the output shows exactly which
        // entries differ.
        EXPECT_EQ(Differences(got, want), "");
    }
}

} // namespace
