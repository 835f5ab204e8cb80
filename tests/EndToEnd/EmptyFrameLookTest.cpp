// The environment setting of what empty photo frames show reaches the page at
// once: chosen grey, an empty frame is grey; chosen nothing, it shows the
// white page; back to the default, the sample pictures return. The item
// list's picture of the frame follows.
#include "App/ZAVEditorApp.h"
#include "App/ZAVEditorView.h"
#include "Dialogs/SetEnvDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/InsertImageFrameItem.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QPushButton>

namespace {

using EmptyFrameLookTest = ProgramTest;

ModalHandler ChooseEmptyFrameLook(int mode)
{
    return [mode](QWidget& modal) {
        auto* dialog = qobject_cast<CSetEnvDialog*>(&modal);
        ASSERT_NE(dialog, nullptr);
        dialog->ModeGroup()->button(mode)->click();
        dialog->OkButton()->click();
    };
}

TEST_F(EmptyFrameLookTest, TheSettingShowsOnThePageAtOnce)
{
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.2, 0.2), OnPage(0.8, 0.6));
    // A point of the frame clear of its number and its edges.
    const QPoint inside = OnPage(0.65, 0.5);
    const auto shown = [this, inside] {
        return App().GetView()->viewport()->grab().toImage().pixelColor(inside);
    };
    // The same place in the item list's picture of the frame.
    const auto listed = [this] {
        const CLayoutItem* frame = ItemsOf<CInsertImageFrameItem>(Layout()).front();
        RECT r{};
        RECT box{};
        frame->GetRect(&r, false);
        frame->GetItemImageRect(&box);
        const double s = frame->GetItemImageScale();
        const CImage* picture = frame->GetItemImage();
        const int x = box.left + int((r.left + (r.right - r.left) * 3 / 4) * s);
        const int y = box.top + int((r.top + (r.bottom - r.top) / 2) * s);
        const std::uint8_t* p =
            picture->GetBits() + std::size_t(picture->GetHeight() - 1 - y) * picture->GetRowBytes() + x * 4;
        return QColor(p[2], p[1], p[0]);
    };
    const QColor samples = shown();
    EXPECT_NE(samples, QColor(160, 160, 160));
    EXPECT_NE(samples, QColor(255, 255, 255));

    EXPECT_NE(listed(), QColor(160, 160, 160));
    ChooseWithModals(commands::kEnvironment, {ChooseEmptyFrameLook(2)});
    EXPECT_EQ(shown(), QColor(160, 160, 160));
    EXPECT_EQ(listed(), QColor(160, 160, 160));
    ChooseWithModals(commands::kEnvironment, {ChooseEmptyFrameLook(3)});
    EXPECT_EQ(shown(), QColor(255, 255, 255));
    ChooseWithModals(commands::kEnvironment, {ChooseEmptyFrameLook(0)});
    EXPECT_EQ(shown(), samples);
}

} // namespace
