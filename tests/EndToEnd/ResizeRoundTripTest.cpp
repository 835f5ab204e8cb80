// A photo frame held to 3:2 or 4:3 and a frame picture keeping its picture's
// aspect, each resized by every handle far past the page; a frame moved by the
// keys against the page's edge and given another ratio by the menu: what is on
// the page is what the saved file holds, and a fresh program opens it without
// a word.
#include "App/MainFrame.h"
#include "App/ZAVEditorDoc.h"
#include "App/ZAVEditorView.h"
#include "Dialogs/RadioButton.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"

#include <QTest>

#include <string>

namespace {

constexpr int kAspect3x2 = 32873;
constexpr int kAspect4x3 = 32874;
constexpr int kKeepAspect = 32842;

using ResizeRoundTripTest = ProgramTest;

// The page's only framed picture item: a photo frame or a frame picture.
CImageFrameItem* OnlyFrame(CLayoutManager& layout)
{
    const auto frames = ItemsOf<CImageFrameItem>(layout);
    return frames.size() == 1 ? const_cast<CImageFrameItem*>(frames.front()) : nullptr;
}

RECT FrameRect(CLayoutManager& layout)
{
    RECT r{};
    if (const CImageFrameItem* frame = OnlyFrame(layout))
        frame->GetRect(&r, false);
    return r;
}

bool Inside(const RECT& r, const RECT& p)
{
    return r.left >= p.left && r.top >= p.top && r.right <= p.right && r.bottom <= p.bottom;
}

// The client point of a point in item coordinates at the view's scale.
QPoint ToScreen(ProgramTest& test, POINT scaled)
{
    RECT page;
    test.Layout().GetRect(&page, true);
    const POINT scroll = test.App().GetView()->GetScrollPosition();
    const POINT margin = test.Layout().GetMarginOffset(true);
    return QPoint(page.left - scroll.x + margin.x + scaled.x, page.top - scroll.y + margin.y + scaled.y);
}

// The client point of handle `index` (GetHandlePoint's order) of the page's frame.
QPoint HandleOnScreen(ProgramTest& test, int index)
{
    POINT handle{};
    OnlyFrame(test.Layout())->GetHandlePoint(&handle, index, true);
    return ToScreen(test, handle);
}

// The tool box's selection tool, then a click on the page's frame.
void SelectFrame(ProgramTest& test)
{
    for (CRadioButton* button : test.Frame().findChildren<CRadioButton*>())
        if (button->GetId() == commands::kSelectTool)
            button->click();
    QApplication::processEvents();
    CImageFrameItem* frame = OnlyFrame(test.Layout());
    ASSERT_NE(frame, nullptr);
    RECT r;
    frame->GetRect(&r, true);
    const QPoint centre = ToScreen(test, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    test.Drag(centre, centre);
    ASSERT_TRUE(frame->IsSelected());
}

// Saved (an editor document, or a layout script registered for the
// photo-printing application), opened in a fresh program: no message and the
// same frame.
void ExpectReopensAsSaved(ProgramTest& test, const std::string& name,
                          SaveTarget target = SaveTarget::EditorDocument)
{
    const RECT made = FrameRect(test.Layout());
    const std::string saved = SaveLayout(test, target, name);
    ASSERT_FALSE(saved.empty());
    test.ForgetMessages();
    test.StartProgram(saved);
    EXPECT_TRUE(test.Messages().empty()) << test.Messages().front().text.toStdString();
    EXPECT_EQ(FrameRect(test.Layout()), made);
}

// The page's frame deleted, if there is one.
void DeleteFrame(ProgramTest& test)
{
    if (!OnlyFrame(test.Layout()))
        return;
    SelectFrame(test);
    QTest::keyClick(test.App().GetView(), Qt::Key_Delete);
}

struct HandleDrag
{
    int handle;    // GetHandlePoint's index
    double fx, fy; // where it is dropped, as fractions of the page (past its edges)
};

const HandleDrag kDrags[] = {
    {0, -0.2, -0.2}, {1, 0.7, -0.3}, {2, 1.3, -0.2}, {3, 1.4, 0.6},
    {4, 1.3, 1.3},   {5, 0.9, 1.4},  {6, -0.2, 1.3}, {7, -0.3, 0.4},
};

TEST_F(ResizeRoundTripTest, AFrameHeldToItsRatioStaysWhereTheFilesCanHoldItByEveryHandle)
{
    StartProgram();
    NewPostcardLayout(*this);
    // A layout registered for the photo-printing application has a title.
    SetLayoutInformation(*this, QStringLiteral("Ratio"), QStringLiteral("Kim"), QStringLiteral("held"));
    for (const int aspect : {kAspect3x2, kAspect4x3}) {
        for (const HandleDrag& drag : kDrags) {
            SCOPED_TRACE(testing::Message() << "aspect " << aspect << ", handle " << drag.handle);
            // A fresh frame in the middle of the page for every handle, wider
            // than high, so the menu holds it to 3:2 or 4:3 (not 2:3, 3:4).
            DeleteFrame(*this);
            Choose(commands::kInsertFrameTool);
            Drag(OnPage(0.3, 0.42), OnPage(0.7, 0.55));
            auto* frame = dynamic_cast<CInsertImageFrameItem*>(OnlyFrame(Layout()));
            ASSERT_NE(frame, nullptr);
            Choose(aspect);
            ASSERT_EQ(frame->GetAspectKind(), aspect == kAspect3x2 ? CInsertImageFrameItem::Aspect3x2
                                                                   : CInsertImageFrameItem::Aspect4x3);
            const RECT before = FrameRect(Layout());
            Drag(HandleOnScreen(*this, drag.handle), OnPage(drag.fx, drag.fy));
            const RECT after = FrameRect(Layout());
            EXPECT_NE(after, before) << "the handle was not taken";
            EXPECT_TRUE(Inside(after, Layout().GetPrintableRect()));
            // Every other handle as a layout script, which the photo-printing application reads.
            ExpectReopensAsSaved(*this, "rs" + std::to_string(aspect % 10) + std::to_string(drag.handle),
                                 drag.handle % 2 ? SaveTarget::SharedLayoutFolder
                                                 : SaveTarget::EditorDocument);
            if (HasFatalFailure())
                return;
        }
    }
}

TEST_F(ResizeRoundTripTest, AFramePictureKeepingItsAspectStaysWhereTheFilesCanHoldItByEveryHandle)
{
    const std::string pictures = MakeDetailedPicture(ScratchFolder(), "wide", 360, 200, 3);
    StartProgram();
    NewPostcardLayout(*this);
    for (const HandleDrag& drag : kDrags) {
        SCOPED_TRACE(testing::Message() << "handle " << drag.handle);
        DeleteFrame(*this);
        Choose(commands::kBackgroundTool);
        RunWithModals([&] { Drag(OnPage(0.3, 0.4), OnPage(0.7, 0.55)); }, {ChoosePicture(pictures)});
        auto* background = dynamic_cast<CBackgroundImageFrameItem*>(OnlyFrame(Layout()));
        ASSERT_NE(background, nullptr);
        Choose(kKeepAspect);
        ASSERT_TRUE(background->IsAspectFixed());
        const RECT before = FrameRect(Layout());
        Drag(HandleOnScreen(*this, drag.handle), OnPage(drag.fx, drag.fy));
        const RECT after = FrameRect(Layout());
        EXPECT_NE(after, before) << "the handle was not taken";
        EXPECT_TRUE(Inside(after, Layout().GetPrintableRect()));
        ExpectReopensAsSaved(*this, "kept-" + std::to_string(drag.handle));
        if (HasFatalFailure())
            return;
    }
}

TEST_F(ResizeRoundTripTest, KeysAndTheRatioMenuKeepTheFrameWhereTheFilesCanHoldIt)
{
    StartProgram();
    NewPostcardLayout(*this);
    SetLayoutInformation(*this, QStringLiteral("Keys"), QStringLiteral("Kim"), QStringLiteral("pushed"));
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
    ExpectReopensAsSaved(*this, "ratiomn", SaveTarget::SharedLayoutFolder);
}

} // namespace
