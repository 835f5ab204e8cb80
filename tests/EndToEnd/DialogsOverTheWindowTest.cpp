// Every dialog the user opens from the menus and the page belongs to the main
// window, as the floating tool box does: a window manager then keeps it in
// the main window's group, centred over the window and above the tool box
// (which the program sends below each modal window), instead of a stray
// window at the screen's centre that the window and its tool box can cover.
#include "App/MainFrame.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/ProgramTest.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LineItem.h"

#include <gtest/gtest.h>

#include <QDockWidget>
#include <QWindow>

#include <string>
#include <vector>

namespace {

constexpr int kGrid = 32800;
constexpr int kLineWidth = 32819;
constexpr int kLineColour = 32820;

class DialogsOverTheWindowTest : public ProgramTest
{
protected:
    // Notes the dialog's class and whether the window manager is told it
    // belongs to the main window, then answers it with `then` (else closes it).
    ModalHandler Owned(ModalHandler then = {})
    {
        return [this, then](QWidget& modal) {
            const std::string name = modal.metaObject()->className();
            seen.push_back(name);
            EXPECT_NE(modal.windowModality(), Qt::NonModal) << name;
            const QWindow* window = modal.windowHandle();
            ASSERT_NE(window, nullptr) << name;
            EXPECT_EQ(window->transientParent(), Frame().windowHandle()) << name << " belongs to no window";
            EXPECT_EQ(modal.parentWidget(), &Frame()) << name;
            if (then)
                then(modal);
            else
                CloseModal(modal);
        };
    }

    std::vector<std::string> seen;
};

TEST_F(DialogsOverTheWindowTest, EveryDialogOfTheMenusAndThePageBelongsToTheMainWindow)
{
    const std::string photos = MakeDetailedPicture(ScratchFolder(), "photo", 300, 200, 11);
    const std::string backs = MakeDetailedPicture(ScratchFolder(), "back", 320, 240, 7);
    StartProgram();
    NewPostcardLayout(*this);
    // The tool box floats, tied to the main window; the dialogs must share that owner.
    QDockWidget* toolBox = Frame().ToolBoxFrame();
    ASSERT_TRUE(toolBox->isVisible() && toolBox->isFloating());
    ASSERT_NE(toolBox->windowHandle(), nullptr);
    ASSERT_EQ(toolBox->windowHandle()->transientParent(), Frame().windowHandle());

    for (int command : {kGrid, commands::kEnvironment, commands::kLayoutInfo, commands::kSaveAsRegister})
        ChooseWithModals(command, {Owned()});

    DrawLine(*this, 0.2, 0.2, 0.8, 0.6);
    ASSERT_EQ(ItemsOf<CLineItem>(Layout()).size(), 1u);
    ChooseWithModals(kLineWidth, {Owned()});
    ChooseWithModals(kLineColour, {Owned()});

    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.15, 0.1), OnPage(0.8, 0.45));
    ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 1u);
    ChooseWithModals(commands::kApplyImage, {Owned(ChoosePicture(photos))});
    ChooseWithModals(commands::kImageRange, {Owned()});
    ChooseWithModals(commands::kImageInfo, {Owned()});

    Choose(commands::kBackgroundTool);
    RunWithModals([&] { Drag(OnPage(0.05, 0.5), OnPage(0.95, 0.95)); }, {Owned(ChoosePicture(backs))});
    ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
    ChooseWithModals(commands::kTransparency, {Owned()});

    Choose(commands::kTextTool);
    RunWithModals([&] { Drag(OnPage(0.2, 0.6), OnPage(0.8, 0.7)); },
                  {Owned(WriteInTextDialog(QStringLiteral("Owned")))});

    // Each step opened its own dialog (the picture choice twice).
    std::string names;
    for (const std::string& name : seen)
        names += name + " ";
    EXPECT_EQ(seen.size(), 12u) << names;
}

} // namespace
