/*
 * Checks that ToolWindowsBelowModals, given a list of tool windows and a callback, calls the
 * callback with each visible, still-existing tool window whenever a modal window shows. The
 * callback here records the windows instead of lowering them. The tests cover modeless windows,
 * tool windows showing themselves, a destroyed tool window, and the exec, open and owner-less
 * message box ways of showing a modal window.
 */
#include "App/ToolWindowsBelowModals.h"
#include "App/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Shown as a modal window, its showing handled.
void ShowModal(QDialog& dialog)
{
    // Made modal before show, and events are processed so the show has been handled before the
    // caller checks anything.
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
        // Both are tool windows, but only the tool box is shown; the mode bar stays hidden to
        // check that hidden ones are passed over.
        toolBox = std::make_unique<QWidget>(nullptr, Qt::Tool);
        modeBar = std::make_unique<QWidget>(nullptr, Qt::Tool);
        toolBox->show();
        // QPointer turns null when its window is destroyed, which the second test relies on.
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

// However a modal window comes up - run, opened as the window's sheet, or as
// a box with no owner - the tool box is sent down while it is up.
TEST_F(ToolWindowsBelowModalsTest, EveryWayOfShowingAModalWindowSendsThemDown)
{
    QWidget mainWindow;
    mainWindow.show();
    struct Way
    {
        std::string name;
        // Runs the given callback while the modal window is up, then lets it close.
        std::function<void(const std::function<void(QWidget&)>& whileUp)> show;
    };
    const std::vector<Way> ways = {
        {"run",
         [&](const auto& whileUp) {
             QDialog dialog(&mainWindow);
             // A zero-delay timer fires inside exec's event loop, that is, while the dialog is
             // shown; exec returns only after done() is called in the callback.
             QTimer::singleShot(0, [&] { whileUp(dialog); });
             dialog.exec();
         }},
        {"opened",
         [&](const auto& whileUp) {
             QDialog dialog(&mainWindow);
             dialog.open();
             QApplication::processEvents();
             whileUp(dialog);
         }},
        {"ownerless box",
         [&](const auto& whileUp) {
             QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"), QMessageBox::Ok);
             QTimer::singleShot(0, [&] { whileUp(box); });
             box.exec();
         }},
    };
    for (const Way& way : ways) {
        lowered.clear();
        bool up = false;
        way.show([&](QWidget& modal) {
            up = modal.isVisible();
            EXPECT_FALSE(lowered.empty()) << way.name;
            for (QWidget* window : lowered)
                EXPECT_EQ(window, toolBox.get()) << way.name << ": only the visible tool window";
            // QMessageBox is a QDialog, so done(0) ends exec for every way listed.
            if (auto* dialog = qobject_cast<QDialog*>(&modal))
                dialog->done(0);
        });
        // up stays false if the callback never ran or ran with the window hidden.
        EXPECT_TRUE(up) << way.name;
    }
}

} // namespace
