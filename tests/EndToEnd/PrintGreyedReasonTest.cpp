// A greyed 印刷 says why: pointing at it shows the reason in the status bar
// and as a tip.
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/MenuDisplay.h"
#include "App/ZAVEditorApp.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolTip>

namespace {

// "No photo-printing application is installed, so the layout cannot be printed".
constexpr int kNotInstalledText = 3464;

class PrintGreyedReasonTest : public ProgramTest
{
};

TEST_F(PrintGreyedReasonTest, PointingAtTheGreyedPrintEntryShowsWhy)
{
    // The test's installation has no photo-printing application.
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.2, 0.2, 0.8, 0.6);
    QAction* print = FindMenuAction(*App().MainMenuBar(), ID_FILE_PRINT);
    ASSERT_NE(print, nullptr);
    auto* menu = qobject_cast<QMenu*>(print->parent());
    ASSERT_NE(menu, nullptr);
    QMenuBar& bar = *App().MainMenuBar();
    Frame().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.actionGeometry(menu->menuAction()).center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    ASSERT_FALSE(print->isEnabled());
    ASSERT_EQ(print->statusTip(), ShippedCaption(kNotInstalledText));

    const QString reason = ShippedCaption(kNotInstalledText);
    const QPoint on = menu->actionGeometry(print).center();
    QTest::mouseMove(menu, on);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Frame().statusBar()->currentMessage() == reason; }, 2000))
        << Frame().statusBar()->currentMessage().toStdString();
    QHelpEvent help(QEvent::ToolTip, on, menu->mapToGlobal(on));
    QApplication::sendEvent(menu, &help);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QToolTip::isVisible() && QToolTip::text() == reason; }, 2000))
        << QToolTip::text().toStdString();
    Shot(QStringLiteral("6-print-greyed-reason"));

    // Off the entry, the reason goes.
    QTest::mouseMove(menu, menu->actionGeometry(menu->actions().front()).center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Frame().statusBar()->currentMessage() != reason; }, 2000));
    menu->hide();
    QToolTip::hideText();
}

} // namespace
