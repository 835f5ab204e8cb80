// The About box the dialog library shows for the program's Help menu.
#include "Dialogs/AboutDlg.h"

#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/support/AppTestSupport.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogsUi.h"
#include "Dialogs/support/ProgramDialogsFixture.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>

#include <memory>

namespace {

// Starts the whole program over the dialog library's shell so a test can reach the main frame's
// menu and the About box. The shell is attached before InitInstance so the shell already answers
// with this application while it starts.
class AboutDlgTest : public ProgramDialogsFixture
{
protected:
    void SetUp() override
    {
        ProgramDialogsFixture::SetUp();
        app = std::make_unique<CZAVEditorApp>(folders.Environment(), ui, services);
        shell.Attach(app.get());
        ASSERT_TRUE(app->InitInstance(std::nullopt));
    }
    void TearDown() override
    {
        // app stays null if SetUp stopped before making it.
        if (app)
            app->ExitInstance();
    }

    // Members are built in declaration order: ui takes the shell, so the shell comes first. app is
    // declared last so it goes before the ui and shell it was given.
    AppDialogShell shell;
    DialogsUi ui{shell};
    std::unique_ptr<CZAVEditorApp> app;
};

TEST_F(AboutDlgTest, HelpAboutOpensTheAboutBoxOverTheMainWindow)
{
    CMainFrame* frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    QAction* about = MenuEntryWithId(*frame, ID_APP_ABOUT);
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(about->isEnabled());
    QString seenTitle;
    QWidget* seenParent = nullptr;
    // The second callback inspects the box while it is shown modally; title and parent are copied
    // out so they can be checked after it closes.
    const bool shown = CheckShownModal([&] { about->trigger(); },
                                       [&](QWidget& box) {
                                           seenTitle = box.windowTitle();
                                           seenParent = box.parentWidget();
                                       });
    ASSERT_TRUE(shown);
    EXPECT_EQ(seenTitle, ShippedCaption(3370));
    EXPECT_EQ(seenParent, frame);
}

// Builds the dialog straight from the started program's Localize.ini path and UI font, without
// going through the menu.
TEST_F(AboutDlgTest, AboutBoxIsLocalisedFromItsDialogSection)
{
    CAboutDlg dialog(app->GetLocalizeIniPath(), &app->GetUIFont());
    EXPECT_EQ(dialog.windowTitle(), ShippedCaption(3370));
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("ZAV VARERAVA 2.12")));
    EXPECT_TRUE(texts.contains(ShippedCaption(168)));
    const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    // Exactly one button is expected, and it carries caption 3100.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->text(), ShippedCaption(3100));
}

} // namespace
