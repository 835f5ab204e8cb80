/*
 * Exercises the main window built by CZAVEditorApp: its size limit, how maximising and restoring
 * are stored in the settings, how layout changes reach the tool box, how the installation kind
 * prunes the File menu, how menu commands reach a document target only when enabled, the floating
 * bars, and who owns message and about boxes. Start must run first in each test; it brings the
 * application up with the given UI settings, keeps its main frame and routes document commands to
 * a RecordingTarget, and TearDown exits the application only when Start made one.
 */
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

// Stands in for the document: it claims only New and Open, reports Open disabled, and records in
// ran each id it actually runs, so a routed command can be told from a greyed one.
class RecordingTarget : public ICommandTarget
{
public:
    bool HandlesCommand(int id) const override { return id == ID_FILE_NEW || id == ID_FILE_OPEN; }
    bool IsCommandEnabled(int id) const override { return id != ID_FILE_OPEN; }
    void OnCommand(int id) override { ran.push_back(id); }
    std::vector<int> ran;
};

class MainFrameTest : public ::testing::Test
{
protected:
    // A caller's own list replaces the default, which is why the camera test repeats
    // ShowOpeningFirst=0.
    void Start(const std::vector<std::string>& uiSettings = {"ShowOpeningFirst=0"})
    {
        EnsureApp();
        folders = std::make_unique<AppFolders>(uiSettings);
        app = std::make_unique<CZAVEditorApp>(folders->Environment(), ui, services);
        ASSERT_TRUE(app->InitInstance(std::nullopt));
        frame = app->GetMainFrame();
        // Document commands reach the recorder only from here on, after InitInstance has finished.
        app->Router().SetTarget(CommandRouter::Document, &document);
    }
    void TearDown() override
    {
        if (app)
            app->ExitInstance();
    }

    FakeAppUi ui;
    FakeServices services;
    RecordingTarget document;
    MessageRecorder recorder;
    std::unique_ptr<AppFolders> folders;
    std::unique_ptr<CZAVEditorApp> app;
    // Taken from app after InitInstance; null until Start runs.
    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameTest, ResizingBelowTheMinimumGives200By300)
{
    Start();
    // Both sides are raised separately: 100 by 100 becomes 200 wide and 300 high.
    frame->resize(100, 100);
    EXPECT_EQ(frame->size(), QSize(200, 300));
}

TEST_F(MainFrameTest, MaximiseStoresOneAndRestoreStoresZeroAndTheRectangle)
{
    Start();
    frame->showNormal();
    frame->setGeometry(40, 50, 500, 400);
    // Events are processed after each state change so the frame's handlers have written the
    // settings before they are read.
    QCoreApplication::processEvents();
    frame->showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(frame->isMaximized());
    EXPECT_EQ(app->Settings().GetMainWindowMaximize(), 1);
    frame->showNormal();
    QCoreApplication::processEvents();
    EXPECT_EQ(app->Settings().GetMainWindowMaximize(), 0);
    // QRect's right and bottom are inclusive, so +1 gives the exclusive edges the stored Rect
    // holds: a frame 500 wide starting at 40 has right 539, stored as 540.
    const QRect restored = frame->frameGeometry();
    EXPECT_EQ(app->Settings().GetMainWindowRect(),
              (Rect{restored.left(), restored.top(), restored.right() + 1, restored.bottom() + 1}));
}

TEST_F(MainFrameTest, LayoutChangesAreRelayedByTheTable)
{
    struct Case
    {
        int kind;
        bool itemList;
        std::vector<std::string> calls;
    };
    // Kinds 1, 7 and 0 relay nothing; 2 updates the item info; 3 and 5 update the list and redraw
    // position info, but without an item list only the redraw is left; 4 and 6 only redraw.
    const Case cases[] = {
        {1, true, {}},
        {2, true, {"UpdateItemInfo 1"}},
        {3, true, {"UpdateList 1", "RedrawPositionInfo 0"}},
        {4, false, {"RedrawPositionInfo 0"}},
        {5, true, {"UpdateList 0", "RedrawPositionInfo 0"}},
        {5, false, {"RedrawPositionInfo 0"}},
        {6, true, {"RedrawPositionInfo 0"}},
        {7, true, {}},
        {0, true, {}},
    };
    Start();
    for (const Case& c : cases) {
        ui.toolBox->calls.clear();
        // The fake's item list is fixed at creation; a case without one uses a second frame.
        if (!c.itemList) {
            FakeAppUi noList;
            noList.toolBoxWithItemList = false;
            // The second frame shares the application and its router but talks to noList's tool
            // box, which records its own calls.
            CMainFrame other(*app, noList, app->Router());
            EXPECT_EQ(other.OnLayoutChanged(c.kind), 0);
            EXPECT_EQ(noList.toolBox->calls, c.calls) << c.kind;
            continue;
        }
        EXPECT_EQ(frame->OnLayoutChanged(c.kind), 0);
        EXPECT_EQ(ui.toolBox->calls, c.calls) << c.kind;
    }
}

// Popup entries become -1 so a submenu's place in the list can be compared; every other entry
// gives its id as stored.
std::vector<int> Ids(const std::vector<MenuEntry>& entries)
{
    std::vector<int> ids;
    for (const MenuEntry& e : entries)
        ids.push_back(e.kind == MenuEntry::Kind::Popup ? -1 : e.id);
    return ids;
}

TEST_F(MainFrameTest, CameraOnlyInstallationPrunesFileButKeepsCtrlN)
{
    // EditableFrameType=1 is type 1 in PruneMainMenu's table below: File keeps 9 entries and New
    // only the DSC item.
    Start({"ShowOpeningFirst=0", "EditableFrameType=1"});
    const std::vector<MenuEntry>& file = frame->Menu().entries.at(0).items;
    EXPECT_EQ(Ids(file),
              (std::vector<int>{-1, ID_FILE_OPEN, 0, ID_FILE_SAVE, 32773, 0, 32772, 0, ID_APP_EXIT}));
    EXPECT_EQ(Ids(file[0].items), (std::vector<int>{ID_FILE_NEW_DSC}));
    // Six top-level menus, the first titled with its localised File text and &F mnemonic.
    EXPECT_EQ(frame->menuBar()->actions().size(), 6);
    EXPECT_EQ(frame->menuBar()->actions().at(0)->text(), QStringLiteral("ファイル(&F)"));

    // Key clicks reach shortcuts only in an active window, so the test waits for activation first.
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    // Ctrl+N still runs ID_FILE_NEW although the pruned menu has no New item, so the shortcut
    // outlives the pruning.
    QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(document.ran, (std::vector<int>{ID_FILE_NEW}));
    // Greyed by its update handler: never runs.
    QTest::keyClick(frame, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(document.ran, (std::vector<int>{ID_FILE_NEW}));
}

TEST_F(MainFrameTest, EveryInstallationKindPrunesItsOwnEntries)
{
    // Types 0 and 2 keep 11 File entries and differ only in the New submenu; type 1 drops two
    // more.
    for (const auto& [type, newIds, fileSize] :
         {std::tuple{0, std::vector<int>{ID_FILE_NEW, ID_FILE_NEW_DSC}, 11},
          {2, std::vector<int>{ID_FILE_NEW}, 11},
          {1, std::vector<int>{ID_FILE_NEW_DSC}, 9}}) {
        // Built without an application: pruning depends only on the skeleton and the type.
        MenuModel menu = BuildMainMenuSkeleton();
        PruneMainMenu(menu, type);
        EXPECT_EQ(Ids(menu.entries[0].items[0].items), newIds) << type;
        EXPECT_EQ(menu.entries[0].items.size(), static_cast<std::size_t>(fileSize)) << type;
    }
}

TEST_F(MainFrameTest, MenuEntriesRunOnlyWhenEnabled)
{
    Start();
    QMenu* file = frame->menuBar()->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    // Emitting aboutToShow runs the menu's update pass, which asks the targets whether each
    // command is enabled before the state is read.
    emit file->aboutToShow();
    QAction* open = nullptr;
    for (QAction* action : file->actions())
        if (action->data().toInt() == ID_FILE_OPEN)
            open = action;
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isEnabled());
    // Route answers false both for a disabled command and for one no target handles, so only New
    // reaches ran.
    EXPECT_FALSE(app->Router().Route(ID_FILE_OPEN));
    EXPECT_TRUE(app->Router().Route(ID_FILE_NEW));
    EXPECT_FALSE(app->Router().Route(12345)); // no target knows it
    EXPECT_EQ(document.ran, (std::vector<int>{ID_FILE_NEW}));
}

TEST_F(MainFrameTest, BarsFloatCannotBeClosedAndTellTheirBarWhenMoved)
{
    Start();
    QDockWidget* toolBox = frame->ToolBoxFrame();
    EXPECT_TRUE(toolBox->isFloating());
    // Neither bar may be closed, and the tool box may dock nowhere.
    EXPECT_FALSE(toolBox->features() & QDockWidget::DockWidgetClosable);
    EXPECT_FALSE(frame->ChangeModeFrame()->features() & QDockWidget::DockWidgetClosable);
    EXPECT_EQ(toolBox->allowedAreas(), Qt::NoDockWidgetArea);
    ui.toolBox->calls.clear();
    // The single Moved call after processing events shows the bar is told once per move.
    toolBox->move(toolBox->pos() + QPoint(30, 20));
    QCoreApplication::processEvents();
    EXPECT_EQ(ui.toolBox->calls, (std::vector<std::string>{"Moved"}));
}

TEST_F(MainFrameTest, ABoxAskedForWhileABarIsActiveIsOwnedByTheMainWindow)
{
    Start();
    // While the frame is shown, a bar or no widget resolves to the main window, but a separate
    // dialog keeps the box itself.
    EXPECT_EQ(MessageBoxOwner(frame, frame->ToolBoxFrame()), frame);
    EXPECT_EQ(MessageBoxOwner(frame, nullptr), frame);
    QWidget dialog;
    EXPECT_EQ(MessageBoxOwner(frame, &dialog), &dialog);
    frame->ToolBoxFrame()->activateWindow();
    QCoreApplication::processEvents();
    // Even with the tool box active, a shown message ends up owned by the frame.
    ShowLocalizedMessage(24, MB_ICONSTOP);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].owner, frame);

    // Not shown yet (a box during start-up): the box stands on its own.
    frame->hide();
    EXPECT_EQ(MessageBoxOwner(frame, nullptr), nullptr);
    EXPECT_EQ(MessageBoxOwner(frame, frame->ToolBoxFrame()), nullptr);
    EXPECT_EQ(MessageBoxOwner(frame, &dialog), &dialog);
}

// The box itself is the dialog library's (tests/Dialogs/AboutDlgTest.cpp).
TEST_F(MainFrameTest, HelpAboutAsksForTheAboutBoxOverTheMainWindow)
{
    Start();
    QAction* about = MenuEntryWithId(*frame, ID_APP_ABOUT);
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->isEnabled());
    about->trigger();
    EXPECT_EQ(ui.aboutOwners, std::vector<QWidget*>{frame});
}

TEST_F(MainFrameTest, ReportErrorCodeShowsOnlyTheGeneralError)
{
    Start();
    // Codes -1, 0 and 2 show nothing; only 1 shows the general error with caption 161 and the stop
    // icon.
    ReportErrorCode(-1);
    ReportErrorCode(0);
    ReportErrorCode(2);
    EXPECT_TRUE(recorder.messages.empty());
    ReportErrorCode(1);
    ASSERT_EQ(recorder.messages.size(), 1u);
    EXPECT_EQ(recorder.messages[0].text, ShippedCaption(24));
    EXPECT_EQ(recorder.messages[0].caption, ShippedCaption(161));
    EXPECT_EQ(recorder.messages[0].type, MB_ICONSTOP);
    // Guards against an empty shipped text, which would let the equality above pass with both
    // sides empty.
    EXPECT_FALSE(recorder.messages[0].text.isEmpty());
}

} // namespace
