#include "App/MainFrame.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/AppTestSupport.h"
#include "App/support/StandInAppUi.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>

namespace {

// The stand-in bars with dialogs that never block.
class BarsUi : public StandInAppUi
{
public:
    IDocumentUi* DocumentUi() override { return &documentUi; }
    FakeDocumentUi documentUi;
};

class StandInBarsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        // The app is built from members declared above it, and it is declared last, so it is
        // destroyed before the ui, services and folders it was given.
        app = std::make_unique<CZAVEditorApp>(folders.Environment(), ui, services);
        ASSERT_TRUE(app->InitInstance(std::nullopt));
    }
    void TearDown() override { app->ExitInstance(); }

    // A camera layout, so that the paper-mode bar shows.
    AppFolders folders{{"ShowOpeningFirst=0", "EditableFrameType=1"}};
    BarsUi ui;
    FakeServices services;
    MessageRecorder recorder;
    std::unique_ptr<CZAVEditorApp> app;
};

TEST_F(StandInBarsTest, ToolBoxHasTheFiveToolsAndStoresTheSelectedOneInTheLayout)
{
    IToolBoxBar* toolBox = app->GetMainFrame()->GetToolBoxBar();
    ASSERT_NE(toolBox, nullptr);
    EXPECT_EQ(app->GetToolBox(), toolBox);
    const QList<QAbstractButton*> buttons = toolBox->Widget()->findChildren<QAbstractButton*>();
    // Five buttons, one per entry of ToolBoxButtons; buttonOf in the next test relies on this
    // count and order.
    ASSERT_EQ(buttons.size(), 5);
    for (const ToolButton& button : ToolBoxButtons) {
        toolBox->SelectTool(button.tool);
        EXPECT_EQ(app->GetDocument()->GetLayoutManager()->GetDragState().currentTool, button.tool);
        // Counts checked buttons after each pick, so the selection is exclusive whichever tool was
        // chosen before.
        const auto checked =
            std::count_if(buttons.begin(), buttons.end(), [](auto* b) { return b->isChecked(); });
        EXPECT_EQ(checked, 1);
    }
}

TEST_F(StandInBarsTest, ToolButtonsGoThroughTheViewsCommandsAndAGreyedOneChangesNothing)
{
    ASSERT_TRUE(app->GetDocument()->IsDSCLayout());
    const QList<QAbstractButton*> buttons =
        app->GetMainFrame()->GetToolBoxBar()->Widget()->findChildren<QAbstractButton*>();
    ASSERT_EQ(buttons.size(), 5);
    // Maps a command to the button at the same index in ToolBoxButtons, relying on findChildren
    // listing buttons in that order; yields nullptr for a command not in the table.
    const auto buttonOf = [&buttons](int command) {
        for (std::size_t i = 0; i < std::size(ToolBoxButtons); ++i)
            if (ToolBoxButtons[i].command == command)
                return buttons.at(static_cast<int>(i));
        return static_cast<QAbstractButton*>(nullptr);
    };
    const int& tool = app->GetDocument()->GetLayoutManager()->GetDragState().currentTool;
    buttonOf(32830)->click();
    EXPECT_EQ(tool, 5);
    EXPECT_TRUE(buttonOf(32830)->isChecked());
    // Photo frames are not drawn on a camera layout: its button stays up.
    buttonOf(32850)->click();
    EXPECT_EQ(tool, 5);
    EXPECT_TRUE(buttonOf(32830)->isChecked());
    EXPECT_FALSE(buttonOf(32850)->isChecked());
}

TEST_F(StandInBarsTest, MovingAFloatingFrameStoresItsPlace)
{
    QDockWidget* toolBoxFrame = app->GetMainFrame()->ToolBoxFrame();
    toolBoxFrame->move(120, 90);
    QCoreApplication::processEvents();
    const QRect toolBoxRect = toolBoxFrame->frameGeometry();
    // Right and bottom are stored one past the last pixel: a frame at x 120 and 200 wide has
    // right() 319 and is stored as 320.
    EXPECT_EQ(
        app->Settings().GetToolBoxWindowRect(),
        (Rect{toolBoxRect.left(), toolBoxRect.top(), toolBoxRect.right() + 1, toolBoxRect.bottom() + 1}));

    QDockWidget* modeFrame = app->GetMainFrame()->ChangeModeFrame();
    modeFrame->move(300, 400);
    QCoreApplication::processEvents();
    const QRect modeRect = modeFrame->frameGeometry();
    // Only the corner of the mode frame is stored, not its size.
    EXPECT_EQ(app->Settings().GetChangeModeWindowPos(), (Point{modeRect.left(), modeRect.top()}));
}

} // namespace
