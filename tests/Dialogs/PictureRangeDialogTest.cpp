// The picture-range dialog: OK's size check and what it writes, Cancel, the
// remembered zoom, the stored window rectangle, its failures, and a run
// through the layout model with its undo record.
#include "Dialogs/PictureRangeDialog.h"
#include "App/AppSettings.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/ModalScript.h"
#include "Dialogs/RangePictureView.h"
#include "Dialogs/SetImageInfoDialog.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Dialogs/support/PictureRangeSupport.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/UndoInfo.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>

#include <functional>

namespace {

// Formats a rectangle as "(left, top, right, bottom)" so failed expectations print the
// coordinates.
std::string Show(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
           ", " + std::to_string(r.bottom) + ")";
}

// The frame hands its range out only through an out-parameter, so this zero-initialises a
// rectangle, fills it and returns it by value.
RECT RangeOf(const CInsertImageFrameItem& frame)
{
    RECT range{};
    frame.GetImageRange(&range);
    return range;
}

// Picture coordinates become client coordinates by mapping a zero-size rectangle at the point and
// taking its top-left corner. Drags and clicks built with this land on the same picture pixel
// whatever the zoom and scroll position are.
QPoint ClientPointOf(const CRangePictureView& view, POINT picture)
{
    const RECT r = view.Geometry().PictureToClient({picture.x, picture.y, picture.x, picture.y});
    return QPoint(r.left, r.top);
}

// The last picture and its zoom are static in CPictureRangeDialog. Forgetting them before and
// after each test stops a zoom kept by one test from changing the fitted zoom that another test
// expects.
class PictureRangeDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { CPictureRangeDialog::ForgetLastPicture(); }
    void TearDown() override { CPictureRangeDialog::ForgetLastPicture(); }

    // Writes a test JPEG of the given size into the app's temporary folder and wraps it in a frame
    // at (0, 0, 1000, 1000). The name keeps different pictures apart for the dialog's zoom memory,
    // and the rotation is passed through to the frame.
    std::unique_ptr<CInsertImageFrameItem> Frame(int width, int height,
                                                 const std::string& name = "picture.jpg", int rotation = 0)
    {
        return MakePictureFrame(WriteTestJpeg(app.TempFolder(), name, width, height), {0, 0, 1000, 1000}, 0,
                                rotation);
    }

    // Runs the dialog on the frame; the script acts on it once it runs and must end it.
    int Run(CInsertImageFrameItem* frame, const std::function<void(CPictureRangeDialog&)>& script)
    {
        // A fresh dialog is built for each run, so a dialog ended by one script is never shown
        // again.
        CPictureRangeDialog dialog(app.shell);
        // The script has to be queued before DoModalForItem, because DoModalForItem blocks until
        // the dialog ends.
        modaltest::OnceRunning<CPictureRangeDialog>(dialog, script);
        return dialog.DoModalForItem(frame);
    }

    // The shell records each message box as an (id, icon) pair in messages and each error in
    // errorCodes; the tests read both.
    StartedApp app;
};

TEST_F(PictureRangeDialogTest, OkRefusesAThinRangeWithText84AndStaysOpen)
{
    auto frame = Frame(400, 2100);
    frame->SetImageRange({0, 0, 10, 300});
    bool stayed = false;
    // OK is clicked with the thin range still chosen. Visibility is read straight after that
    // click, before Cancel closes the dialog.
    const int result = Run(frame.get(), [&](CPictureRangeDialog& dialog) {
        dialog.OkButton()->click();
        stayed = dialog.isVisible();
        dialog.CancelButton()->click();
    });
    EXPECT_TRUE(stayed);
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(app.shell.messages.size(), 1u);
    // The refusal is message 84 with the stop icon, and it shows exactly once.
    EXPECT_EQ(app.shell.messages[0], (std::pair<int, unsigned>{84, MB_ICONSTOP}));
    EXPECT_EQ(RangeOf(*frame), (RECT{0, 0, 10, 300}));

    // 100 x 2000 becomes 160 x 3200 in the frame: accepted.
    frame->SetImageRange({20, 40, 120, 2040});
    EXPECT_EQ(Run(frame.get(), [](CPictureRangeDialog& dialog) { dialog.OkButton()->click(); }), IDOK);
    EXPECT_EQ(RangeOf(*frame), (RECT{20, 40, 120, 2040}));
    // The count is still one: the accepted range raised no further message.
    EXPECT_EQ(app.shell.messages.size(), 1u);
}

TEST_F(PictureRangeDialogTest, AnEmptyRangeIsWrittenEmptyAndCancelWritesNothing)
{
    auto frame = Frame(800, 600);
    frame->SetImageRange({50, 60, 450, 400});
    EXPECT_EQ(Run(frame.get(),
                  [](CPictureRangeDialog& dialog) {
                      CRangePictureView* view = dialog.View();
                      const QPoint a = ClientPointOf(*view, {100, 100});
                      const QPoint b = ClientPointOf(*view, {300, 200});
                      // This drag from picture (100, 100) to (300, 200) would choose a new range,
                      // but Cancel throws it away.
                      DragOn(view, {a, b});
                      dialog.CancelButton()->click();
                  }),
              IDCANCEL);
    EXPECT_EQ(RangeOf(*frame), (RECT{50, 60, 450, 400}));

    // A band of no width chooses nothing, which OK writes as no range: the whole picture.
    EXPECT_EQ(Run(frame.get(),
                  [](CPictureRangeDialog& dialog) {
                      CRangePictureView* view = dialog.View();
                      const QPoint a = ClientPointOf(*view, {100, 100});
                      DragOn(view, {a, a + QPoint(0, 40)});
                      dialog.OkButton()->click();
                  }),
              IDOK);
    // The frame's range is all zero after OK, which is the "no range" that the comment above
    // describes.
    EXPECT_EQ(RangeOf(*frame), (RECT{}));
    // Neither run showed a message, so the size check that refuses a thin range does not refuse an
    // empty one.
    EXPECT_TRUE(app.shell.messages.empty());
}

TEST_F(PictureRangeDialogTest, ReopeningTheSamePictureKeepsItsZoomAnotherPictureFits)
{
    auto first = Frame(800, 600, "first.jpg");
    auto other = Frame(800, 600, "other.jpg");
    int fitted = 0;
    Run(first.get(), [&](CPictureRangeDialog& dialog) {
        fitted = dialog.View()->GetZoom();
        // Cancel does not stop the new zoom from being remembered: LastZoom reads 200 afterwards,
        // although nothing was written to the frame.
        dialog.View()->SetZoom(200, 400, 300);
        dialog.CancelButton()->click();
    });
    // 800 x 600 in the 324 x 248 view of the shipped layout.
    EXPECT_EQ(fitted, 25);
    EXPECT_EQ(CPictureRangeDialog::LastZoom(), 200);

    // The name is compared without regard to case.
    first->SetImageFileName(QString::fromStdString(first->GetImageFileName()).toUpper().toStdString());
    int reopened = 0;
    Run(first.get(), [&](CPictureRangeDialog& dialog) {
        reopened = dialog.View()->GetZoom();
        dialog.CancelButton()->click();
    });
    EXPECT_EQ(reopened, 200);

    int another = 0;
    Run(other.get(), [&](CPictureRangeDialog& dialog) {
        another = dialog.View()->GetZoom();
        dialog.CancelButton()->click();
    });
    // The other picture has the same 800 x 600 size but still opens at the fitted 25, so the
    // remembered zoom follows the file name and not the size.
    EXPECT_EQ(another, 25);
}

// A photo of either shape opens whole: the dialog grows, within the screen,
// until its view shows the picture at the smallest zoom.
TEST_F(PictureRangeDialogTest, APortraitOrALandscapePhotoOpensWhole)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // One portrait and one landscape photo run in turn. Each gets its own file name, so the second
    // is not opened as a repeat of the first.
    for (const SIZE size : {SIZE{2400, 3600}, SIZE{4000, 2400}}) {
        SCOPED_TRACE(std::to_string(size.cx) + " x " + std::to_string(size.cy));
        auto frame = Frame(size.cx, size.cy, "photo" + std::to_string(size.cx) + ".jpg");
        RECT visible{};
        bool bars = true;
        QRect opened;
        Run(frame.get(), [&](CPictureRangeDialog& dialog) {
            const CPictureViewGeometry& geometry = dialog.View()->Geometry();
            visible = geometry.VisiblePictureRect();
            bars = geometry.Horizontal().barShown || geometry.Vertical().barShown;
            opened = dialog.frameGeometry();
            dialog.CancelButton()->click();
        });
        // The whole picture, from (0, 0) to its full size, must be in view, with no scroll bar and
        // with the window inside the screen's available area.
        EXPECT_EQ(visible, (RECT{0, 0, size.cx, size.cy})) << Show(visible);
        EXPECT_FALSE(bars);
        EXPECT_TRUE(area.contains(opened)) << opened.width() << " x " << opened.height();
    }
}

// A zoom-in click far from the chosen range keeps the range in sight; with
// no range, what was in the middle of the view stays in sight.
TEST_F(PictureRangeDialogTest, ZoomingInKeepsTheRangeOrTheMiddleInSight)
{
    auto frame = Frame(800, 600);
    for (const bool withRange : {true, false}) {
        SCOPED_TRACE(withRange ? "a range" : "no range");
        // Each pass sets the same starting range. On the no-range pass the drag only empties the
        // range inside the dialog, and Cancel leaves the frame as it was.
        frame->SetImageRange({20, 20, 120, 100});
        // Each run starts at the fitting zoom.
        CPictureRangeDialog::ForgetLastPicture();
        Run(frame.get(), [&](CPictureRangeDialog& dialog) {
            CRangePictureView* view = dialog.View();
            if (!withRange) {
                // A band of no width chooses nothing.
                const QPoint a = ClientPointOf(*view, {100, 100});
                DragOn(view, {a, a + QPoint(0, 40)});
                ASSERT_TRUE(view->GetTurnedRange().IsEmpty());
            }
            // Button 1051 puts the view in mode 1, in which a left click on the view zooms in.
            QTest::mouseClick(dialog.ToolButton(1051), Qt::LeftButton);
            for (int click = 0; click < 2; ++click) {
                const int zoom = view->GetZoom();
                const RECT before = view->Geometry().VisiblePictureRect();
                // The middle is taken before the click, so the no-range pass checks that the old
                // centre is still shown after zooming.
                const POINT middle{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
                const RECT keep =
                    withRange ? RECT{20, 20, 120, 100} : RECT{middle.x, middle.y, middle.x + 1, middle.y + 1};
                // The far corner of what the view shows of the picture.
                const RECT area = view->Geometry().PictureClientArea();
                // The click lands two pixels inside the bottom-right corner of the shown picture.
                // That is far from the range at (20, 20)-(120, 100), so only the dialog's own
                // scrolling can keep the range in sight.
                QTest::mouseClick(view, Qt::LeftButton, Qt::KeyboardModifiers(),
                                  QPoint(area.right - 2, area.bottom - 2));
                // Both clicks must raise the zoom; the second click starts from the result of the
                // first.
                ASSERT_GT(view->GetZoom(), zoom) << "click " << click;
                const RECT visible = view->Geometry().VisiblePictureRect();
                EXPECT_TRUE(visible.left <= keep.left && visible.top <= keep.top &&
                            keep.right <= visible.right && keep.bottom <= visible.bottom)
                    << "click " << click << ": " << Show(keep) << " not within " << Show(visible);
            }
            dialog.CancelButton()->click();
        });
    }
}

TEST_F(PictureRangeDialogTest, AStoredRectanglePartlyOffTheWorkAreaOpensInsideItWithItsSize)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The stored left edge lies 99 pixels inside the work area's right edge, so a 420-pixel-wide
    // window would hang about 320 pixels past it.
    const Rect stored{area.right() - 99, area.top() + 30, area.right() - 99 + 420, area.top() + 30 + 380};
    app.shell.Settings().SetRangeWindowRect(&stored);
    auto frame = Frame(800, 600);
    QRect opened;
    Run(frame.get(), [&](CPictureRangeDialog& dialog) {
        opened = dialog.frameGeometry();
        dialog.CancelButton()->click();
    });
    // The window is pushed left until its right edge meets the work area's right edge. The top
    // stays 30 pixels down and the 420 x 380 size is kept.
    EXPECT_EQ(opened, QRect(area.left() + area.width() - 420, area.top() + 30, 420, 380));
}

TEST_F(PictureRangeDialogTest, ResizingLaysOutTheControlsAndStoresTheWindow)
{
    auto frame = Frame(800, 600);
    Run(frame.get(), [&](CPictureRangeDialog& dialog) {
        // The dialog cannot be made smaller than 340 x 340.
        EXPECT_EQ(dialog.minimumSize(), QSize(340, 340));
        dialog.resize(500, 420);
        const QRect ok = dialog.OkButton()->geometry();
        const QRect cancel = dialog.CancelButton()->geometry();
        // Cancel sits 8 pixels in from the right and bottom edges, with OK on the same row and 8
        // pixels to its left.
        EXPECT_EQ(cancel.x() + cancel.width(), 500 - 8);
        EXPECT_EQ(cancel.y() + cancel.height(), 420 - 8);
        EXPECT_EQ(ok.y(), cancel.y());
        EXPECT_EQ(cancel.x() - (ok.x() + ok.width()), 8);
        const QRect view = dialog.View()->geometry();
        // The view starts at (8, 48) and fills the width less 8 on each side. Its height ends 8
        // above the button row: with buttons h pixels high, OK's top is 412 - h, so the view is
        // 356 - h high.
        EXPECT_EQ(view.topLeft(), QPoint(8, 48));
        EXPECT_EQ(view.width(), 500 - 16);
        EXPECT_EQ(view.height(), ok.y() - 48 - 8);
        // Resizing writes the window rectangle at once, using the frame size including the window
        // border.
        const Rect stored = app.shell.Settings().GetRangeWindowRect();
        EXPECT_EQ(stored.Width(), dialog.frameGeometry().width());
        EXPECT_EQ(stored.Height(), dialog.frameGeometry().height());
        // Moving the window also rewrites the stored rectangle, so its left edge follows the new
        // position.
        dialog.move(dialog.pos() + QPoint(7, 5));
        EXPECT_EQ(app.shell.Settings().GetRangeWindowRect().left, dialog.frameGeometry().left());
        dialog.CancelButton()->click();
    });
}

TEST_F(PictureRangeDialogTest, ToolButtonsTipsIconsModesAndTheWheel)
{
    auto frame = Frame(800, 600);
    Run(frame.get(), [&](CPictureRangeDialog& dialog) {
        EXPECT_FALSE(dialog.windowIcon().isNull());
        // The expected tooltips are UTF-8 byte strings, compared against each tooltip converted
        // with toStdString.
        const std::pair<int, const char*> tips[] = {
            {1050, "\xe8\xa1\xa8\xe7\xa4\xba\xe7\xaf\x84\xe5\x9b\xb2\xe3\x82\x92\xe9\x81\xb8\xe3\x81\xb6"},
            {1051, "\xe6\x8b\xa1\xe5\xa4\xa7"},
            {1052, "\xe7\xb8\xae\xe5\xb0\x8f"},
        };
        for (const auto& [id, tip] : tips) {
            QToolButton* button = dialog.ToolButton(id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->toolTip().toStdString(), tip) << id;
            EXPECT_FALSE(button->icon().isNull());
            EXPECT_TRUE(button->isCheckable());
        }
        EXPECT_TRUE(dialog.OkButton()->toolTip().isEmpty());
        EXPECT_TRUE(dialog.CancelButton()->toolTip().isEmpty());
        EXPECT_TRUE(dialog.View()->toolTip().isEmpty());
        EXPECT_EQ(GetControlId(dialog.View()), 10000);
        EXPECT_TRUE(dialog.ToolButton(1050)->isChecked());

        // Clicking 1052 switches to mode 2 and unchecks 1050, so checking one tool button releases
        // the others.
        dialog.ToolButton(1052)->click();
        EXPECT_EQ(dialog.View()->GetMode(), 2);
        EXPECT_FALSE(dialog.ToolButton(1050)->isChecked());
        dialog.ToolButton(1051)->click();
        EXPECT_EQ(dialog.View()->GetMode(), 1);

        // A turn towards the user scrolls a page down.
        CRangePictureView* view = dialog.View();
        // The view is set to zoom 200 with the origin at (0, 0), so there is room to scroll down.
        view->SetZoom(200, 0, 0);
        const QPoint inside(20, 20);
        // A vertical angle delta of -120 is one wheel notch towards the user. It is sent to the
        // dialog rather than the view, so the dialog must pass it on to scroll the view.
        QWheelEvent towards(QPointF(inside), QPointF(dialog.mapToGlobal(inside)), QPoint(), QPoint(0, -120),
                            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&dialog, &towards);
        EXPECT_EQ(view->Geometry().Origin().y, 75);
        QWheelEvent away(QPointF(inside), QPointF(dialog.mapToGlobal(inside)), QPoint(), QPoint(0, 120),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&dialog, &away);
        // One notch away scrolls back to the top, so the origin's y is 0 again.
        EXPECT_EQ(view->Geometry().Origin().y, 0);
        dialog.CancelButton()->click();
    });
}

TEST_F(PictureRangeDialogTest, RunsOnlyForAFrameWithAReadablePicture)
{
    CPictureRangeDialog plain(app.shell);
    // exec without a frame returns IDCANCEL at once and never shows the dialog.
    EXPECT_EQ(plain.exec(), IDCANCEL);
    EXPECT_FALSE(plain.isVisible());
    // A null frame makes DoModalForItem return 3 without recording an error.
    EXPECT_EQ(plain.DoModalForItem(nullptr), 3);
    // An empty frame shows a sample picture but has no picture file: a silent failure.
    CInsertImageFrameItem empty;
    EXPECT_EQ(plain.DoModalForItem(&empty), 3);
    // The empty frame records error code -1, once.
    EXPECT_EQ(app.shell.errorCodes, (std::vector<int>{-1}));
    // Cleared so that the next expectation sees only the error from the unreadable picture.
    app.shell.errorCodes.clear();

    auto frame = Frame(800, 600);
    frame->SetImageRange({10, 20, 300, 400});
    {
        // The frame's second file name is overwritten with bytes that are not a picture. The inner
        // block closes the file before the dialog tries to read it.
        QFile working(QString::fromStdString(frame->GetImageFileName2()));
        ASSERT_TRUE(working.open(QIODevice::WriteOnly | QIODevice::Truncate));
        working.write("not a picture");
    }
    CPictureRangeDialog dialog(app.shell);
    // Whatever the user manages to press before the dialog ends writes nothing.
    modaltest::OnceRunning<CPictureRangeDialog>(
        dialog, [](CPictureRangeDialog& shown) { shown.OkButton()->click(); });
    EXPECT_EQ(dialog.DoModalForItem(frame.get()), 3);
    // The unreadable picture gives result 3 and error 1, and the queued OK click leaves the stored
    // range untouched.
    EXPECT_EQ(app.shell.errorCodes, (std::vector<int>{1}));
    EXPECT_EQ(RangeOf(*frame), (RECT{10, 20, 300, 400}));
}

// Through the layout model: a frame with a 640 x 480 picture turned a quarter.
TEST_F(PictureRangeDialogTest, SelectImageRangeWritesTheStoredRangeUnderOneUndoRecord)
{
    CLayoutManager* layout = app.Document().GetLayoutManager();
    ASSERT_NE(layout, nullptr);
    // Rotation 1 gives the quarter-turned picture that the comment above describes.
    auto owned = Frame(640, 480, "turned.jpg", 1);
    CInsertImageFrameItem* frame = owned.get();
    // The full range is the value that Undo must bring back.
    frame->SetImageRange({0, 0, 640, 480});
    // The layout takes ownership of the frame; the raw pointer stays usable while the layout holds
    // it.
    ASSERT_TRUE(layout->AddItem(0, std::move(owned)));
    frame->SetSelected(true);
    // Drops the undo record left by AddItem, so the pending record checked later can only come
    // from the range change.
    layout->DeletePendingUndo();

    // The layout opens the dialog through whatever layout dialogs are installed here. They are
    // removed right after the call, so no other test reaches them.
    DialogsLayoutDialogs dialogs(app.shell, nullptr);
    SetLayoutDialogs(&dialogs);
    QRect window;
    // Nobody calls DoModalForItem here; the hook takes the dialog that the layout itself opens.
    modaltest::OnNextModal<CPictureRangeDialog>([&](CPictureRangeDialog& modal) {
        auto* dialog = &modal;
        CRangePictureView* view = dialog->View();
        // The view shows the picture 480 wide and 640 high.
        EXPECT_EQ(view->Geometry().GetPictureSize().cx, 480);
        DragOn(view, {ClientPointOf(*view, {40, 40}), ClientPointOf(*view, {200, 320})});
        EXPECT_EQ(view->GetTurnedRange(), (RECT{40, 40, 200, 320}));
        // The resize gives the window a known rectangle, which must reach the stored settings when
        // the app exits.
        dialog->resize(360, 350);
        window = dialog->frameGeometry();
        dialog->OkButton()->click();
    });
    // SelectImageRange gets no frame, so the frame selected above is the one it changes.
    const bool changed = layout->SelectImageRange(nullptr);
    SetLayoutDialogs(nullptr);

    EXPECT_TRUE(changed);
    // Turned (l, t, r, b) is stored (t, W - r, b, W - l) with W = 480.
    EXPECT_EQ(RangeOf(*frame), (RECT{40, 280, 320, 440})) << Show(RangeOf(*frame));
    ASSERT_NE(dynamic_cast<CChangeInsertImageFrameUndoInfo*>(layout->GetPendingUndo()), nullptr);
    layout->Undo();
    // One Undo brings the whole range back, so the change was kept under a single record.
    EXPECT_EQ(RangeOf(*frame), (RECT{0, 0, 640, 480}));

    // Exiting writes the settings, and the window rectangle is stored as four separate keys.
    app.Exit();
    EXPECT_EQ(app.StoredSetting("RangeWindowX"), window.x());
    EXPECT_EQ(app.StoredSetting("RangeWindowY"), window.y());
    EXPECT_EQ(app.StoredSetting("RangeWindowW"), window.width());
    EXPECT_EQ(app.StoredSetting("RangeWindowH"), window.height());
}

TEST_F(PictureRangeDialogTest, TheLayoutDialogsRunItOnlyForInsertPhotoFrames)
{
    DialogsLayoutDialogs dialogs(app.shell, nullptr);
    CBackgroundImageFrameItem background;
    // A background image frame returns 3 without opening the dialog; no modal hook is queued for
    // it.
    EXPECT_EQ(dialogs.RunPictureRangeDialog(background), 3);
    auto frame = Frame(800, 600);
    modaltest::OnNextModal<CPictureRangeDialog>(
        [](CPictureRangeDialog& dialog) { dialog.CancelButton()->click(); });
    // An insert-photo frame does open the dialog, and its Cancel result comes back unchanged.
    EXPECT_EQ(dialogs.RunPictureRangeDialog(*frame), IDCANCEL);
}

} // namespace
