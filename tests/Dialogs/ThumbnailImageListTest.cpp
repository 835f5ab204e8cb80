// The thumbnail list takes a picture and its mask as the program's images or
// as Qt's: either way the thumbnail drawn shows the picture where the mask
// is black and what lies beneath where it is white.
#include "Dialogs/ThumbnailImageList.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr int kWidth = 20, kHeight = 10;
const QRgb kBeneath = qRgb(0, 200, 0);

// The picture's colour at a point: red on the left, blue on the right, a
// shade that changes down the rows.
QRgb PictureColour(int x, int y)
{
    return x < kWidth / 2 ? qRgb(220, 10 * y, 0) : qRgb(0, 10 * y, 230);
}

// The mask shows the top half and the left quarter.
bool Shown(int x, int y)
{
    return y < kHeight / 2 || x < kWidth / 4;
}

QImage Drawn(const CThumbnailImageList& list, int index)
{
    QImage target(kWidth + 4, kHeight + 4, QImage::Format_RGB32);
    target.fill(kBeneath);
    QPainter painter(&target);
    EXPECT_TRUE(list.Draw(painter, index, QPoint(2, 2)));
    return target;
}

void ExpectThumbnail(const QImage& drawn)
{
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x) {
            const int px = x - 2, py = y - 2;
            const bool inside = px >= 0 && py >= 0 && px < kWidth && py < kHeight;
            const QRgb expected = inside && Shown(px, py) ? PictureColour(px, py) : kBeneath;
            ASSERT_EQ(drawn.pixel(x, y) & 0xFFFFFFu, expected & 0xFFFFFFu) << x << "," << y;
        }
}

TEST(ThumbnailImageList, PicturesAddedAsImagesOrAsQtImagesDrawThroughTheirMasks)
{
    CImage picture, mask;
    ASSERT_TRUE(picture.Create(kWidth, kHeight));
    ASSERT_TRUE(mask.Create(kWidth, kHeight));
    QImage qtPicture(kWidth, kHeight, QImage::Format_RGB32), qtMask(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            imagetest::SetPixelAt(picture, x, y, PictureColour(x, y) & 0xFFFFFFu);
            const QRgb cover = Shown(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            imagetest::SetPixelAt(mask, x, y, cover & 0xFFFFFFu);
            qtPicture.setPixel(x, y, PictureColour(x, y));
            qtMask.setPixel(x, y, cover);
        }

    CThumbnailImageList list;
    EXPECT_EQ(list.Add(picture, mask), 0);
    EXPECT_EQ(list.Add(qtPicture, qtMask), 1);
    EXPECT_EQ(list.GetImageCount(), 2);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index == 0 ? "added as images" : "added as Qt images");
        ExpectThumbnail(Drawn(list, index));
    }

    // Neither form takes an empty picture or a mask of another size.
    CImage empty, narrow;
    ASSERT_TRUE(narrow.Create(kWidth - 1, kHeight));
    EXPECT_EQ(list.Add(empty, mask), -1);
    EXPECT_EQ(list.Add(picture, empty), -1);
    EXPECT_EQ(list.Add(picture, narrow), -1);
    EXPECT_EQ(list.Add(QImage(), qtMask), -1);
    EXPECT_EQ(list.GetImageCount(), 2);
}

} // namespace
