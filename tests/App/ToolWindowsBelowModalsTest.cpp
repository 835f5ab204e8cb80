#include "App/ToolWindowsBelowModals.h"
#include "App/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

// Shown as a modal window, its showing handled.
void ShowModal(QDialog& dialog)
{
    dialog.setModal(true);
    dialog.show();
    QApplication::processEvents();
}

class ToolWindowsBelowModalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        toolBox = std::make_unique<QWidget>(nullptr, Qt::Tool);
        modeBar = std::make_unique<QWidget>(nullptr, Qt::Tool);
        toolBox->show();
        below = std::make_unique<ToolWindowsBelowModals>(
            std::vector<QPointer<QWidget>>{toolBox.get(), modeBar.get()},
            [this](QWidget& window) { lowered.push_back(&window); });
    }

    std::unique_ptr<QWidget> toolBox;
    std::unique_ptr<QWidget> modeBar; // hidden
    std::vector<QWidget*> lowered;
    std::unique_ptr<ToolWindowsBelowModals> below;
};

TEST_F(ToolWindowsBelowModalsTest, AModalWindowShowingSendsTheVisibleToolWindowsDown)
{
    QDialog modal;
    ShowModal(modal);
    ASSERT_FALSE(lowered.empty());
    for (QWidget* window : lowered)
        EXPECT_EQ(window, toolBox.get()) << "only the visible tool window";

    // A nested modal window does it again.
    lowered.clear();
    QDialog nested(&modal);
    ShowModal(nested);
    EXPECT_FALSE(lowered.empty());
}

TEST_F(ToolWindowsBelowModalsTest, ModelessWindowsAndTheToolWindowsThemselvesLeaveThemAlone)
{
    QDialog modeless;
    modeless.show();
    modeBar->show();
    toolBox->hide();
    toolBox->show();
    QApplication::processEvents();
    EXPECT_TRUE(lowered.empty());
    // Gone with its window, it lowers nothing.
    toolBox.reset();
    QDialog modal;
    ShowModal(modal);
    ASSERT_FALSE(lowered.empty());
    for (QWidget* window : lowered)
        EXPECT_EQ(window, modeBar.get());
}

} // namespace
