// Pictures on the page and in the items' small pictures shown smaller than
// their pixels show the average of their detail: a photo and a frame picture
// of single black and white pixels are the checker's grey at every zoom step
// below their own size, and at their own size stay the checker, pixel for
// pixel.
#include "Layout/LayoutManager.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"
#include "Layout/support/ReferencePicture.h"

#include "Core/Units.h"
#include "ImageProcessing/support/CheckerAverage.h"
#include "Layout/BackgroundImageFrameItem.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

using namespace managertest;

constexpr int kPictureWidth = 800; // the display copy is the picture itself
constexpr int kPictureHeight = 600;

// `r` less `by` pixels on every side.
QRect Inset(const RECT& r, int by)
{
    return QRect(QPoint(r.left + by, r.top + by), QPoint(r.right - 1 - by, r.bottom - 1 - by));
}

// Every pixel of `area` black or white as the checker has it, counted from
// the area's corner `at` (its first pixel black).
::testing::AssertionResult ShowsTheCheckerItself(const QImage& shown, const QRect& area, QPoint at)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb want = (x - at.x() + y - at.y()) % 2 == 0 ? 0x000000 : 0xFFFFFF;
            if ((shown.pixel(x, y) & 0xFFFFFF) != want)
                return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << std::hex
                                                     << (shown.pixel(x, y) & 0xFFFFFF);
        }
    return ::testing::AssertionSuccess();
}

class PictureShownSmallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouttest::EnsureGuiApplication();
        manager.SetPaper(0, 0, 0, 500, false);
        ASSERT_TRUE(OnePixelChecker(kPictureWidth, kPictureHeight).save(checker, "BMP"));
    }
    FakeHost host;
    FakeModeShell shell;
    CLayoutManager manager;
    QTemporaryDir folder;
    const QString checker = folder.filePath("checker.bmp");
};

TEST_F(PictureShownSmallerTest, PhotosAndFramePicturesShowTheAverageOfTheirDetailAtEveryZoomStep)
{
    CInsertImageFrameItem* photo = Append(manager, MakeFrame(RECT{0, 0, kPictureWidth, kPictureHeight}, 1));
    ASSERT_EQ(photo->LoadImage(checker.toStdString()), ImageLoadOk);
    auto background = std::make_unique<CBackgroundImageFrameItem>();
    background->SetRect(RECT{0, 700, kPictureWidth, 700 + kPictureHeight});
    ASSERT_EQ(background->LoadImage(checker.toStdString()), ImageLoadOk);
    CBackgroundImageFrameItem* frame = Append(manager, std::move(background));
    ASSERT_TRUE(frame->GetImageBuffer1()->HasMask()) << "a frame picture is drawn through its mask";
    const struct
    {
        CImageFrameItem* item;
        const char* name;
    } items[] = {{photo, "photo"}, {frame, "frame picture"}};
    for (const auto& i : items)
        i.item->SetDrawSuppressed(false);

    const POINT origin{4, 4};
    manager.SetZoom(1.0f, false);
    int steps = 0;
    for (;;) {
        const float zoom = manager.GetScale();
        SCOPED_TRACE(::testing::Message() << "zoom " << zoom);
        CImage canvas;
        ASSERT_TRUE(canvas.Create(900, 1400));
        ASSERT_EQ(manager.DrawPage(&canvas, &origin), 1);
        const QImage page = referencetest::PictureOf(canvas);
        const POINT base = manager.GetMarginOffset(true);
        for (const auto& i : items) {
            SCOPED_TRACE(i.name);
            RECT r;
            i.item->GetRect(&r, true);
            r = RECT{r.left + base.x + origin.x, r.top + base.y + origin.y, r.right + base.x + origin.x,
                     r.bottom + base.y + origin.y};
            // A photo frame's number and edges are drawn over its middle and
            // sides: its left third is compared.
            QRect compared = Inset(r, 4);
            if (i.item == photo)
                compared.setWidth(compared.width() / 3);
            if (zoom >= 1.0f)
                EXPECT_TRUE(ShowsTheCheckerItself(page, compared, QPoint(r.left, r.top)));
            else
                EXPECT_TRUE(ShowsCheckerAverage(page, compared));

            // The item list's small picture, drawn with the page.
            const RECT box = manager.GetItemImageRect();
            const double s = manager.GetItemImageScale();
            i.item->GetRect(&r, false);
            const RECT t{RoundHalfAway(r.left * s) + box.left, RoundHalfAway(r.top * s) + box.top,
                         RoundHalfAway(r.right * s) + box.left, RoundHalfAway(r.bottom * s) + box.top};
            EXPECT_TRUE(ShowsCheckerAverage(referencetest::PictureOf(*i.item->GetItemImage()), Inset(t, 2)));
        }
        ++steps;
        if (zoom <= 1.0f / 15 + 1e-6f)
            break;
        manager.ZoomStep(false, false);
    }
    EXPECT_EQ(steps, 8) << "every zoom step from the whole size down";
}

} // namespace
