// The picture-range and transparency dialogs as the user opens them from the
// menu: zoomed out until the picture is smaller than the view, both show it on
// the same workspace grey.
#include "Dialogs/PictureRangeDialog.h"
#include "Dialogs/PictureTransparencyDialog.h"
#include "Dialogs/PictureViewGeometry.h"
#include "Dialogs/RangePictureView.h"
#include "Dialogs/TransparencyDrawingView.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/ProgramTest.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"

#include <gtest/gtest.h>

#include <QDialog>

#include <cstdint>

namespace {

// The colour of a point of a view's offscreen picture (rows bottom-up).
std::uint32_t ColourAt(const CImage& image, int x, int y)
{
    // Rows are stored bottom-up, so point y lies in row height - 1 - y; in a 200-row image, y = 1
    // reads row 198. Each pixel is read as a 32-bit word.
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.GetBits() + (image.GetHeight() - 1 - y) *
                                                                                   image.GetRowBytes());
    // The mask keeps only the low 24 bits, so the comparison ignores whatever the top byte holds.
    return row[x] & 0xFFFFFF;
}

class PictureViewsTest : public ProgramTest
{
};

TEST_F(PictureViewsTest, BothPictureViewsShowTheirPictureOnTheWorkspaceGrey)
{
    // Two pictures of different sizes, 300 x 200 for the inserted frame and 320 x 240 for the
    // frame picture. The last argument is passed through as given.
    const std::string photos = MakeDetailedPicture(ScratchFolder(), "photo", 300, 200, 11);
    const std::string backs = MakeDetailedPicture(ScratchFolder(), "back", 320, 240, 7);
    StartProgram();
    NewPostcardLayout(*this);
    Choose(commands::kInsertFrameTool);
    Drag(OnPage(0.15, 0.1), OnPage(0.8, 0.45));
    ASSERT_EQ(ItemsOf<CInsertImageFrameItem>(Layout()).size(), 1u);
    // The inserted frame needs a picture before the range dialog has anything to show.
    ChooseWithModals(commands::kApplyImage, {ChoosePicture(photos)});

    std::uint32_t rangeCorner = 0, rangeCentre = 0;
    ChooseWithModals(commands::kImageRange, {[&](QWidget& modal) {
                         auto* dialog = qobject_cast<CPictureRangeDialog*>(&modal);
                         ASSERT_NE(dialog, nullptr) << "expected the picture-range dialog";
                         CRangePictureView* view = dialog->View();
                         // Zooming out makes the picture smaller than the view, so point (1, 1)
                         // falls on the workspace around it rather than on the picture.
                         view->SetZoom(10, 0, 0);
                         const CImage& shown = view->Offscreen();
                         rangeCorner = ColourAt(shown, 1, 1);
                         // The centre is sampled as well, to prove the picture itself is drawn and
                         // the view is not all workspace.
                         rangeCentre = ColourAt(shown, shown.GetWidth() / 2, shown.GetHeight() / 2);
                         dialog->reject();
                     }});

    Choose(commands::kBackgroundTool);
    // The transparency dialog works on the frame picture, so one is drawn over a chosen picture
    // first.
    RunWithModals([&] { Drag(OnPage(0.05, 0.5), OnPage(0.95, 0.95)); }, {ChoosePicture(backs)});
    ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
    std::uint32_t transparencyCorner = 0;
    ChooseWithModals(commands::kTransparency, {[&](QWidget& modal) {
                         auto* dialog = qobject_cast<CPictureTransparencyDialog*>(&modal);
                         ASSERT_NE(dialog, nullptr) << "expected the transparency dialog";
                         CTransparencyDrawingView* view = dialog->View();
                         view->SetZoom(10, 0, 0);
                         transparencyCorner = ColourAt(view->DisplayImage(), 1, 1);
                         dialog->reject();
                     }});

    // Both views are checked against the same constant, so they must agree on the grey.
    EXPECT_EQ(rangeCorner, kPictureWorkspaceColor);
    EXPECT_EQ(transparencyCorner, kPictureWorkspaceColor);
    // The picture itself is there, in the middle.
    EXPECT_NE(rangeCentre, kPictureWorkspaceColor);
}

} // namespace
