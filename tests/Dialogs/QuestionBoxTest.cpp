// The dialogs' question box follows the box type it is given in the
// platform's values (0x04 Yes and No, 0x30 the exclamation icon, 0x100 the
// second button as default), written out here rather than taken from the
// program's constants; the replace question of the save dialogs is that box.
#include "App/support/AppTestSupport.h"
#include "Dialogs/MessageAnswers.h"
#include "Dialogs/support/FakeDialogShell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

struct ShownBox
{
    bool seen = false;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    int answer = 0;
};

// Asks with the type; while the box is up, notes what it shows and presses
// the button `press` picks.
ShownBox Ask(unsigned type, QMessageBox::StandardButton press)
{
    FakeDialogShell shell;
    ShownBox shown;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        shown.seen = true;
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.defaultButton =
            box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
        if (QAbstractButton* button = box->button(press))
            button->click();
        else
            box->reject();
    });
    shown.answer = shell.AskLocalizedMessage(205, type);
    return shown;
}

TEST(QuestionBox, TheReplaceQuestionAsksYesOrNoWithTheExclamationIconAndNoAsDefault)
{
    EnsureApp();
    constexpr unsigned kReplaceQuestion = 0x04 | 0x30 | 0x100;
    EXPECT_EQ(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2, kReplaceQuestion)
        << "the dialogs ask with this type";
    for (const auto& [press, answer] : {std::pair{QMessageBox::Yes, 6}, std::pair{QMessageBox::No, 7}}) {
        const ShownBox shown = Ask(kReplaceQuestion, press);
        ASSERT_TRUE(shown.seen);
        EXPECT_EQ(shown.icon, QMessageBox::Warning);
        EXPECT_EQ(shown.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(shown.defaultButton, QMessageBox::No);
        EXPECT_EQ(shown.answer, answer);
    }
    // Yes and No with the first button as default, and a plain box with the
    // stop icon that answers OK.
    const ShownBox yesFirst = Ask(0x04 | 0x30, QMessageBox::Yes);
    EXPECT_EQ(yesFirst.defaultButton, QMessageBox::Yes);
    EXPECT_EQ(yesFirst.answer, 6);
    const ShownBox stop = Ask(0x10, QMessageBox::Ok);
    EXPECT_EQ(stop.icon, QMessageBox::Critical);
    EXPECT_EQ(stop.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(stop.answer, 1);
}

} // namespace
