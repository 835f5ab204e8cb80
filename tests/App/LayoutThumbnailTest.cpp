#include "App/support/FileKindsFakes.h"
#include "Layout/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>

namespace {

// Writes the thumbnail into the fixture's work folder, expects WriteLayoutThumbnail to answer 1
// and the file to begin with the JPEG start-of-image marker, then decodes it as JPG; a failed load
// still returns the null image, so the later checks fail instead of passing.
QImage Thumbnail(RealKindsFixture& f)
{
    const std::string path = f.Work() + "/THUMB.USF";
    EXPECT_EQ(f.Doc().WriteLayoutThumbnail(path), 1);
    EXPECT_EQ(ReadFileBytes(path).substr(0, 2), "\xFF\xD8");
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(path), "JPG"));
    return image;
}

// JPEG keeps flat areas within a few steps of their colour.
::testing::AssertionResult Grey(const QImage& image, int x, int y, int level, int tolerance = 4)
{
    // Each channel must lie within the tolerance on its own: level 229 with tolerance 4 accepts
    // 225 to 233 in red, green and blue alike.
    const QColor c = image.pixelColor(x, y);
    if (std::abs(c.red() - level) <= tolerance && std::abs(c.green() - level) <= tolerance &&
        std::abs(c.blue() - level) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.red() << "," << c.green()
                                         << "," << c.blue() << ", not " << level;
}

TEST(LayoutThumbnailTest, TheLongerSideIs160AndANarrowPageIsCentredOnGrey)
{
    struct Case
    {
        const char* name;
        int paper; // -1: the camera page
        int direction;
        int rollLength;
        int width;
        int height;
    };
    // The longer side stays 160 and the other scales down: 160 x 1417 / 2097 is 108.1 and 160 x
    // 703 / 1023 is 109.95, expected as 108 and 109, so a fractional side is dropped, not rounded.
    for (const Case c :
         {Case{"1417 x 2097", 0, 0, 500, 108, 160}, Case{"camera 1023 x 703", -1, 1, 0, 160, 109},
          Case{"roll of 15840", 6, 0, 15840, 80, 160}}) {
        SCOPED_TRACE(c.name);
        RealKindsFixture f;
        // A negative paper builds the camera layout through NewDSCLayout in the case's direction
        // instead of setting a paper size.
        if (c.paper < 0)
            ASSERT_TRUE(f.Doc().NewDSCLayout(c.direction));
        else
            ASSERT_TRUE(f.Doc().SetLayoutPaper(c.paper, c.direction, 0, c.rollLength, false));
        const QImage image = Thumbnail(f);
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);
        // Only the roll case is 80 wide; the looser tolerance of 16 at columns 33/34 and 45/46
        // allows for JPEG blurring across the step between page and surround.
        if (c.width == 80) {
            // The page is 12 pixels wide at x 34.
            EXPECT_TRUE(Grey(image, 20, 80, 229));
            EXPECT_TRUE(Grey(image, 40, 80, 255));
            EXPECT_TRUE(Grey(image, 60, 80, 229));
            EXPECT_TRUE(Grey(image, 33, 80, 229, 16));
            EXPECT_TRUE(Grey(image, 34, 80, 255, 16));
            EXPECT_TRUE(Grey(image, 45, 80, 255, 16));
            EXPECT_TRUE(Grey(image, 46, 80, 229, 16));
        } else if (c.paper >= 0) {
            EXPECT_TRUE(Grey(image, c.width / 2, c.height / 2, 255));
        }
    }
}

TEST(LayoutThumbnailTest, AFrameWithoutAPictureIsShownAsTheSettingSays)
{
    struct Case
    {
        int setting;
        bool visible;
        int centre; // grey level in the frame's middle; -1: not plain white
    };
    // Settings 1 and 3 leave the frame's middle white, 2 fills it with grey 160, 0 draws something
    // that is not plain white, and a hidden frame with setting 2 stays white.
    for (const Case c : {Case{2, true, 160}, Case{3, true, 255}, Case{1, true, 255}, Case{2, false, 255},
                         Case{0, true, -1}}) {
        SCOPED_TRACE(testing::Message() << "setting " << c.setting << (c.visible ? "" : ", hidden"));
        RealKindsFixture f;
        ASSERT_TRUE(f.Doc().SetLayoutPaper(0, 0, 0, 500, false));
        auto frame = std::make_unique<CInsertImageFrameItem>();
        frame->SetFrameNumber(1);
        frame->SetRect(RECT{100, 100, 600, 900});
        frame->SetVisible(c.visible);
        ASSERT_TRUE(f.Layout().AddItem(0, std::move(frame)));
        f.base.host.settings.SetInsertFrameImage(c.setting);
        const QImage image = Thumbnail(f);
        // The frame's middle, with the 42-unit margins, at 160 / 2097.
        const double s = 160.0 / 2097;
        const int x = static_cast<int>((350 + 42) * s);
        const int y = static_cast<int>((500 + 42) * s);
        if (c.centre >= 0) {
            EXPECT_TRUE(Grey(image, x, y, c.centre));
        } else {
            int marked = 0;
            for (int dy = -10; dy <= 10; ++dy)
                for (int dx = -10; dx <= 10; ++dx)
                    marked += Grey(image, x + dx, y + dy, 255, 8) ? 0 : 1;
            EXPECT_GT(marked, 0);
        }
        // Outside the frame the page stays white.
        EXPECT_TRUE(Grey(image, 100, 150, 255));
    }
}

TEST(LayoutThumbnailTest, NothingIsDrawnOutsideThePage)
{
    RealKindsFixture f;
    ASSERT_TRUE(f.Doc().SetLayoutPaper(6, 0, 0, 15840, false));
    auto frame = std::make_unique<CInsertImageFrameItem>();
    frame->SetFrameNumber(1);
    // The frame reaches far past both sides of the narrow roll page, so anything drawn beyond the
    // page's 12-pixel column would turn the surround at x 20 and 60 from 229 into the frame's 160.
    frame->SetRect(RECT{-2000, 0, 4000, 8000});
    ASSERT_TRUE(f.Layout().AddItem(0, std::move(frame)));
    f.base.host.settings.SetInsertFrameImage(2);
    const QImage image = Thumbnail(f);
    ASSERT_EQ(image.width(), 80);
    EXPECT_TRUE(Grey(image, 40, 40, 160));
    EXPECT_TRUE(Grey(image, 20, 40, 229));
    EXPECT_TRUE(Grey(image, 60, 40, 229));
}

// What the thumbnail shows of empty frames with the stand-in picture: a frame
// with a fixed rotation turns it by that rotation, an automatic one by the
// frame's shape, an unturned one not at all; a photo turns as its frame says.
TEST(LayoutThumbnailTest, StandInPicturesOfEmptyFramesTurnAsTheirFramesSay)
{
    RealKindsFixture f;
    ASSERT_TRUE(f.Doc().SetLayoutPaper(0, 0, 0, 500, false));
    struct Frame
    {
        RECT rect;
        int rotation;
        bool photo;
    };
    // Rotations 0 to 3, the automatic one on a 400 x 600 frame taller than wide, and a photo
    // turned by 1; no two rectangles overlap, so each shows on its own in the reference.
    const Frame frames[] = {
        {RECT{50, 50, 650, 450}, 0, false},
        {RECT{700, 50, 1300, 450}, 1, false},
        {RECT{50, 500, 450, 1100}, 3, false},
        {RECT{500, 500, 900, 1100}, 2, false},
        {RECT{950, 500, 1350, 1100}, CImageFrameItem::kAutomaticRotation, false},
        {RECT{50, 1200, 650, 1600}, 1, true},
    };
    // A photo whose turn shows: its top-left quarter blue on white.
    const std::string photo = f.Work() + "/photo.bmp";
    // The blue 200 x 150 top-left quarter makes any quarter turn or flip move the blue corner
    // visibly.
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x)
            picture.setPixel(x, y, qRgb(0x33, 0x66, 0xcc));
    ASSERT_TRUE(picture.save(QString::fromStdString(photo), "BMP"));
    int number = 0;
    for (const Frame& c : frames) {
        auto frame = std::make_unique<CInsertImageFrameItem>();
        // Frame numbers run 1 to 6 in table order.
        frame->SetFrameNumber(++number);
        frame->SetRect(c.rect);
        if (c.photo) {
            ASSERT_EQ(frame->LoadImage(photo), ImageLoadOk);
        }
        // The rotation is set after LoadImage, for photo and empty frames alike.
        frame->SetImageRotation(c.rotation);
        ASSERT_TRUE(f.Layout().AddItem(0, std::move(frame)));
    }
    f.base.host.settings.SetInsertFrameImage(0);
    // JPEG coding is exact here; the tolerance covers a decoder's rounding.
    EXPECT_TRUE(referencetest::MatchesReference(Thumbnail(f), "app/thumbnail-stand-ins", 3));
}

} // namespace
