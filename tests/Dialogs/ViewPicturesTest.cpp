// What the picture views show the user, pinned by small stored pictures: the
// picture-range view around, zoomed into and scrolled over a picture, and the
// transparency view while each kind of outline is dragged out of the picture
// over the workspace around it.
#include "Dialogs/PictureViewGeometry.h"
#include "Dialogs/RangePictureView.h"
#include "Dialogs/TransparencyDrawingView.h"
#include "Dialogs/support/PictureRangeSupport.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "Dialogs/support/TransparencySupport.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

namespace {

// JPEG pictures decode alike here; the tolerance covers rounding only.
constexpr int kTolerance = 2;

std::uint32_t Shown(const CImage& image, int x, int y)
{
    const auto* row = reinterpret_cast<const std::uint32_t*>(image.GetBits() + (image.GetHeight() - 1 - y) *
                                                                                   image.GetRowBytes());
    return row[x] & 0xFFFFFF;
}

// Pixels of the image outside `inside` that are not the workspace colour.
int StrayPixels(const CImage& image, const RECT& inside)
{
    int stray = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const bool in = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
            stray += !in && Shown(image, x, y) != kPictureWorkspaceColor ? 1 : 0;
        }
    return stray;
}

class ViewPicturesTest : public ::testing::Test
{
protected:
    StartedApp app;
};

TEST_F(ViewPicturesTest, ThePictureRangeViewAroundZoomedIntoAndScrolledOverItsPicture)
{
    struct Case
    {
        const char* reference;
        int zoom;
        int scrollX, scrollY; // bar positions; -1 leaves the bar
        bool workspace;       // the picture is centred with the workspace around it
    };
    const Case cases[] = {
        {"dialogs/range-view-centred", 50, -1, -1, true},
        {"dialogs/range-view-zoomed-scrolled", 200, 90, 60, false},
    };
    auto frame = MakePictureFrame(WriteTestJpeg(app.TempFolder(), "range.jpg", 200, 160),
                                  RECT{0, 0, 2000, 1600}, 0, 0);
    frame->SetImageRange(RECT{40, 20, 140, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        CRangePictureView view;
        view.resize(160, 120);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetItem(frame.get());
        view.SetZoom(c.zoom, 0, 0);
        if (c.scrollX >= 0) {
            ASSERT_TRUE(view.HorizontalBar()->isVisible());
            view.HorizontalBar()->setValue(c.scrollX);
            view.VerticalBar()->setValue(c.scrollY);
        }
        const CImage& shown = view.Offscreen();
        if (c.workspace) {
            // 100 x 80 in the middle of the client: the workspace around it, the range's outline on it.
            const int left = (shown.GetWidth() - 100) / 2, top = (shown.GetHeight() - 80) / 2;
            EXPECT_EQ(StrayPixels(shown, RECT{left, top, left + 100, top + 80}), 0);
        }
        EXPECT_TRUE(
            referencetest::MatchesReference(referencetest::PictureOf(shown), c.reference, kTolerance));
    }
}

TEST_F(ViewPicturesTest, ADraggedOutlineOfEachKindStaysOnThePicture)
{
    struct Case
    {
        const char* reference;
        int tool;
    };
    const Case cases[] = {
        {"dialogs/transparency-drag-rectangle", 0},
        {"dialogs/transparency-drag-ellipse", 1},
        {"dialogs/transparency-drag-stamp", 4},
    };
    auto item =
        MakeAlphaItem(app.TempFolder(), "drag.bmp", 160, 160, [](int x, int) { return x < 40 ? 255 : 0; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        CTransparencyDrawingView view(app.shell);
        view.resize(140, 110);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.SetItem(item.get()), 1);
        view.SetZoom(50, 0, 0);
        view.SetBlurAmount(0);
        view.SetTool(c.tool);
        const RECT picture = view.GetPictureClientRect();
        ASSERT_GT(picture.left, 0);
        ASSERT_GT(picture.top, 0);
        // From inside the picture to beyond its bottom-right corner, over the workspace.
        const QPoint from(picture.left + 30, picture.top + 15);
        const QPoint to(view.ClientWidth() - 4, view.ClientHeight() - 4);
        ASSERT_GT(to.x(), picture.right);
        ASSERT_GT(to.y(), picture.bottom);
        QImage during;
        int stray = -1;
        DragOn(&view, {from, QPoint(from.x() + 20, from.y() + 10), to}, [&] {
            stray = StrayPixels(view.DisplayImage(), picture);
            during = referencetest::PictureOf(view.DisplayImage());
        });
        EXPECT_EQ(stray, 0);
        EXPECT_TRUE(referencetest::MatchesReference(during, c.reference, 0));
    }
}

} // namespace
