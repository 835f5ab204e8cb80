// A photo frame held to 3:2 or 4:3 and resized by each of its handles far
// past the page, moved by the keys against the page's edge, and given another
// ratio by the menu: what is on the page is what the saved file holds, and a
// fresh program opens it without a word.
#include "App/MainFrame.h"
#include "App/ZAVEditorDoc.h"
#include "App/ZAVEditorView.h"
#include "Dialogs/RadioButton.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/InsertImageFrameItem.h"

#include <QTest>

#include <string>

namespace {

constexpr int kAspect3x2 = 32873;
constexpr int kAspect4x3 = 32874;

using ResizeRoundTripTest = ProgramTest;

RECT FrameRect(CLayoutManager& layout)
{
    const auto frames = ItemsOf<CInsertImageFrameItem>(layout);
    RECT r{};
    if (frames.size() == 1)
        frames.front()->GetRect(&r, false);
    return r;
}

bool Inside(const RECT& r, const RECT& p)
{
    return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
}

// The client point of handle `index` (0 top-left, clockwise by the item's
// handle order) of the page's only photo frame.
QPoint HandleOnScreen(ProgramTest& test, int index)
{
    const auto frames = ItemsOf<CInsertImageFrameItem>(test.Layout());
    POINT handle{};
    frames.front()->GetHandlePoint(&handle, index, true);
    RECT page;
    test.Layout().GetRect(&page, true);
    const POINT scroll = test.App().GetView()->GetScrollPosition();
    const POINT margin = test.Layout().GetMarginOffset(true);
    return QPoint(page.left - scroll.x + margin.x + handle.x, page.top - scroll.y + margin.y + handle.y);
}

QPoint ItemCentreOnScreen(ProgramTest& test, const CLayoutItem& item)
{
    RECT r;
    item.GetRect(&r, true);
    RECT page;
    test.Layout().GetRect(&page, true);
    const POINT scroll = test.App().GetView()->GetScrollPosition();
    const POINT margin = test.Layout().GetMarginOffset(true);
    return QPoint(page.left - scroll.x + margin.x + (r.left + r.right) / 2,
                  page.top - scroll.y + margin.y + (r.top + r.bottom) / 2);
}

// The tool box's selection tool, then a click on the page's only photo frame.
void SelectFrame(ProgramTest& test)
{
    for (CRadioButton* button : test.Frame().findChildren<CRadioButton*>())
        if (button->GetId() == commands::kSelectTool)
            button->click();
    QApplication::processEvents();
    const auto frames = ItemsOf<CInsertImageFrameItem>(test.Layout());
    ASSERT_EQ(frames.size(), 1u);
    const QPoint centre = ItemCentreOnScreen(test, *frames.front());
    test.Drag(centre, centre);
    ASSERT_TRUE(frames.front()->IsSelected());
}

// Saved as an editor document, opened in a fresh program: no message and the
// same frame.
void ExpectReopensAsSaved(ProgramTest& test, const std::string& name)
{
    const RECT made = FrameRect(test.Layout());
    const std::string saved = SaveLayout(test, SaveTarget::EditorDocument, name);
    ASSERT_FALSE(saved.empty());
    test.ForgetMessages();
    test.StartProgram(saved);
    EXPECT_TRUE(test.Messages().empty()) << test.Messages().front().text.toStdString();
    EXPECT_EQ(FrameRect(test.Layout()), made);
}

struct HandleDrag
{
    int handle;    // GetHandlePoint's index
    double fx, fy; // where it is dropped, as fractions of the page (past its edges)
};

TEST_F(ResizeRoundTripTest, AFrameHeldToItsRatioStaysWhereTheFilesCanHoldItByEveryHandle)
{
    const HandleDrag drags[] = {
        {0, -0.2, -0.2}, {1, 0.7, -0.3}, {2, 1.3, -0.2}, {3, 1.4, 0.6},
        {4, 1.3, 1.3},   {5, 0.9, 1.4},  {6, -0.2, 1.3}, {7, -0.3, 0.4},
    };
    StartProgram();
    NewPostcardLayout(*this);
    for (const int aspect : {kAspect3x2, kAspect4x3}) {
        for (const HandleDrag& drag : drags) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << ", handle " << drag.handle);
            // A fresh frame in the middle of the page for every handle, wider
            // than high, so the menu holds it to 3:2 or 4:3 (not 2:3, 3:4).
            if (!ItemsOf<CInsertImageFrameItem>(Layout()).empty()) {
                SelectFrame(*this);
                QTest::keyClick(App().GetView(), Qt::Key_Delete);
            }
            Choose(commands::kInsertFrameTool);
            Drag(OnPage(0.3, 0.42), OnPage(0.7, 0.55));
            ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 1u);
            Choose(aspect);
            ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).front()->GetAspectKind(),
                      aspect == kAspect3x2 ? CInsertImageFrameItem::Aspect3x2
                                           : CInsertImageFrameItem::Aspect4x3);
            const RECT before = FrameRect(Layout());
            Drag(HandleOnScreen(*this, drag.handle), OnPage(drag.fx, drag.fy));
            const RECT after = FrameRect(Layout());
            EXPECT_NE(after, before) << "the handle was not taken";
            EXPECT_TRUE(Inside(after, Layout().GetPrintableRect()));
            ExpectReopensAsSaved(*this,
                                 "resized-" + std::to_string(aspect) + "-" + std::to_string(drag.handle));
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(ResizeRoundTripTest, KeysAndTheRatioMenuKeepTheFrameWhereTheFilesCanHoldIt)
{
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.2, 0.2), OnPage(0.7, 0.5));
    Choose(kAspect3x2);
    // Pressed towards the bottom right until the frame moves no more.
    RECT moved = FrameRect(Layout());
    for (int press = 0; press < 5000; ++press) {
        QTest::keyClick(App().GetView(), Qt::Key_Right);
        QTest::keyClick(App().GetView(), Qt::Key_Down);
        const RECT now = FrameRect(Layout());
        if (now == moved)
            break;
        moved = now;
    }
    const RECT p = Layout().GetPrintableRect();
    EXPECT_TRUE(Inside(moved, p));
    EXPECT_GT(moved.right, p.right - 10) << "pushed against the edge";
    EXPECT_GT(moved.bottom, p.bottom - 10);
    ExpectReopensAsSaved(*this, "keys");
    if (HasFatalFailure())
        return;

    // Enlarged against the corner, then given the other ratio by the menu.
    SelectFrame(*this);
    Choose(kAspect4x3);
    Drag(HandleOnScreen(*this, 0), OnPage(-0.2, -0.2));
    EXPECT_TRUE(Inside(FrameRect(Layout()), p));
    Choose(kAspect3x2);
    EXPECT_TRUE(Inside(FrameRect(Layout()), p));
    ExpectReopensAsSaved(*this, "ratio-menu");
}

} // namespace
