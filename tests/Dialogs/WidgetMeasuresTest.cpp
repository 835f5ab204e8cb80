/*
 * Checks the geometry helpers and the dialog layout's text fitting. The first test places a child
 * inside a parent and reads back its rectangle, position and size in the parent's coordinates. It
 * then centres a window's outer frame over the parent's frame, and checks that a null window gives
 * an empty point and a null widget a width of 0. The second test places a label and an edit on one
 * row. It then checks that widening the label for its text keeps the label's left edge and pushes
 * the edit past the label's new right edge.
 */
#include "Dialogs/WidgetMeasures.h"
#include "Dialogs/WidgetDialogLayout.h"

#include "App/support/AppTestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <gtest/gtest.h>

TEST(WidgetMeasures, ChildRectanglesAndCentring)
{
    EnsureApp();
    QWidget parent;
    parent.setGeometry(100, 200, 400, 300);
    auto* child = new QWidget(&parent);
    // The geometry is relative to the parent, so the parent's offset of (100, 200) does not show
    // up in the rectangle read back.
    child->setGeometry(10, 20, 30, 40);
    EXPECT_EQ(GetWindowRectInParent(child), QRect(10, 20, 30, 40));
    EXPECT_EQ(GetWindowPosInParent(child), QPoint(10, 20));
    EXPECT_EQ(GetWindowWidth(child), 30);
    EXPECT_EQ(GetWindowHeight(child), 40);

    QWidget window;
    window.resize(100, 50);
    const QPoint centred = CalcCenteredWindowPos(&window, &parent);
    const QPoint corner = parent.frameGeometry().topLeft();
    const int outerWidth = window.frameGeometry().width();
    const int outerHeight = window.frameGeometry().height();
    // The expected point centres the window's outer frame over the 400×300 parent. If the frame
    // adds nothing to the 100×50 size, the point is the parent's corner plus (150, 125).
    EXPECT_EQ(centred, QPoint(corner.x() + (400 - outerWidth) / 2, corner.y() + (300 - outerHeight) / 2));
    // A null window gives a default QPoint, and a null widget measures 0 wide.
    EXPECT_EQ(CalcCenteredWindowPos(nullptr, &parent), QPoint());
    EXPECT_EQ(GetWindowWidth(nullptr), 0);
}

TEST(WidgetMeasures, AControlWidenedForItsTextKeepsItsLeftEdgeAndMovesWhatLiesBeyond)
{
    EnsureApp();
    QWidget dialog;
    auto* label = new QLabel(&dialog);
    SetControlId(label, 100);
    auto* edit = new QLineEdit(&dialog);
    SetControlId(edit, 101);
    CWidgetDialogLayout layout(&dialog, nullptr);
    layout.SetClientSize(300, 60);
    // Controls are matched by their ids rather than by index, so the test does not rely on the
    // order in which the layout lists them.
    for (int i = 0; i < layout.ControlCount(); ++i) {
        if (layout.ControlId(i) == 100) {
            // The label spans x 10 to 29 and the edit starts at 40, an 11-pixel gap. The text
            // below needs more than 20 pixels, so the label grows and the edit must move right.
            layout.PlaceControl(i, 10, 10, 20, 20);
            layout.SetControlText(i, "a text far wider than twenty pixels");
        } else if (layout.ControlId(i) == 101) {
            layout.PlaceControl(i, 40, 10, 60, 20);
        }
    }
    const QRect before = label->geometry();
    layout.FitControlsToTexts();
    EXPECT_EQ(label->geometry().left(), before.left());
    EXPECT_GT(label->geometry().width(), before.width());
    EXPECT_GT(edit->geometry().left(), label->geometry().right());
}
