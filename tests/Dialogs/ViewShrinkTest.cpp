// The picture-range and transparency views show a picture with one-pixel
// detail as the page shows it: a checker of single black and white pixels is
// the page's grey at every zoom step, not black or stripes, because the views
// shrink through the page's own rule.
#include "Dialogs/PictureViewGeometry.h"
#include "Dialogs/RangePictureView.h"
#include "Dialogs/TransparencyDrawingView.h"
#include "Dialogs/support/PictureRangeSupport.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/JpegFile.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;
// The checker's part of the picture, and the part of it compared: far enough
// inside that neither side's edge samples reach the noise around it.
constexpr RECT kChecker{400, 300, 1200, 900};
constexpr RECT kCompared{432, 332, 1168, 868};
constexpr unsigned kSeed = 97;

// The checker of single pixels in a photo-like noise over a gradient; bottom
// row first, the fourth byte 0 (a background's mask: opaque).
std::vector<std::uint8_t> CheckerInNoise()
{
    std::mt19937 random(kSeed);
    std::uniform_int_distribution<int> noise(-40, 40);
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4, 0);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(kHeight - 1 - y) * kWidth + x) * 4];
            if (x >= kChecker.left && x < kChecker.right && y >= kChecker.top && y < kChecker.bottom) {
                const std::uint8_t v = (x + y) % 2 == 0 ? 0 : 255;
                p[0] = p[1] = p[2] = v;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(std::clamp(
                    60 + (x + 2 * y) * 120 / (kWidth + 2 * kHeight) + c * 30 + noise(random), 0, 255));
        }
    return pixels;
}

std::uint32_t PixelAt(const CImage& image, int x, int y)
{
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        image.GetBits() + std::size_t(image.GetHeight() - 1 - y) * image.GetRowBytes());
    return row[x] & 0xFFFFFFu;
}

struct Difference
{
    double mean = 0.0; // of the absolute differences, per colour byte
    int max = 0;
    double viewLevel = 0.0; // mean levels of each side
    double pageLevel = 0.0;
    long count = 0;
};

// View and page pixel by pixel, over the client pixels whose picture pixel
// lies in the compared part; both images are of the client's size and show
// the picture at the same place.
Difference Compare(const CImage& view, const CImage& page, const RECT& shown,
                   const std::function<POINT(POINT)>& toPicture)
{
    Difference d;
    long sum = 0;
    long viewSum = 0;
    long pageSum = 0;
    for (int y = shown.top; y < shown.bottom; ++y)
        for (int x = shown.left; x < shown.right; ++x) {
            const POINT p = toPicture(POINT{x, y});
            if (p.x < kCompared.left || p.x >= kCompared.right || p.y < kCompared.top ||
                p.y >= kCompared.bottom)
                continue;
            const std::uint32_t a = PixelAt(view, x, y);
            const std::uint32_t b = PixelAt(page, x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                const int va = int((a >> shift) & 0xFF);
                const int vb = int((b >> shift) & 0xFF);
                sum += std::abs(va - vb);
                viewSum += va;
                pageSum += vb;
                d.max = std::max(d.max, std::abs(va - vb));
            }
            ++d.count;
        }
    if (d.count > 0) {
        d.mean = double(sum) / double(d.count * 3);
        d.viewLevel = double(viewSum) / double(d.count * 3);
        d.pageLevel = double(pageSum) / double(d.count * 3);
    }
    return d;
}

// The page as the editing view draws it at zoom `zoom`, the picture's pixel
// (sx, sy) at `at`: the frame covers the picture's size in layout units, so
// that the page's scale is the zoom.
CImage PageAt(CImageFrameItem& frame, int zoom, POINT scroll, POINT at, int width, int height)
{
    CImage page;
    EXPECT_TRUE(page.Create(width, height));
    page.FillRect(0, 0, width, height, 0xA8A8A8);
    const POINT origin{at.x - int(std::floor(scroll.x * zoom / 100.0)),
                       at.y - int(std::floor(scroll.y * zoom / 100.0))};
    EXPECT_TRUE(frame.Draw(&page, float(zoom / 100.0), &origin, true));
    return page;
}

// Shrunk, the view is the page within the rounding of an average (the
// checker's pairs average to 127.5) and what decoding the JPEG whole or
// reduced in its blocks leaves; enlarged, the view shows the checker's pixels
// where the page shows its display copy (a picture of at most 800 pixels a
// side) enlarged: there the levels agree.
constexpr double kMeanTolerance = 2.0;
constexpr int kMaxTolerance = 4;
constexpr double kLevelTolerance = 3.0;

void ExpectAgrees(const Difference& d, int zoom)
{
    SCOPED_TRACE(::testing::Message() << "zoom " << zoom << ": mean " << d.mean << ", max " << d.max
                                      << ", levels " << d.viewLevel << " / " << d.pageLevel);
    std::printf("zoom %d: mean %.2f max %d levels view %.1f page %.1f over %ld pixels\n", zoom, d.mean, d.max,
                d.viewLevel, d.pageLevel, d.count);
    ASSERT_GT(d.count, 1000);
    EXPECT_NEAR(d.viewLevel, d.pageLevel, kLevelTolerance);
    if (zoom < 100) {
        EXPECT_LE(d.mean, kMeanTolerance);
        EXPECT_LE(d.max, kMaxTolerance);
    }
}

class ViewShrinkTest : public ::testing::Test
{
protected:
    StartedApp app;
    const std::vector<std::uint8_t> pixels = CheckerInNoise();
};

TEST_F(ViewShrinkTest, ThePictureRangeViewShowsOnePixelDetailAsThePageDoes)
{
    const std::string path = app.TempFolder().toStdString() + "/checker.jpg";
    ASSERT_EQ(CJpegFile().WriteBuffer(path, pixels.data(), nullptr, kWidth, kHeight), 0);
    auto frame = MakePictureFrame(path, RECT{0, 0, kWidth, kHeight}, 0, 0);
    for (const int zoom : {10, 25, 50, 100, 200, 400}) {
        CRangePictureView view;
        view.resize(320, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.SetItem(frame.get());
        view.SetZoom(zoom, (kChecker.left + kChecker.right) / 2, (kChecker.top + kChecker.bottom) / 2);
        const CPictureViewGeometry& g = view.Geometry();
        ASSERT_EQ(g.GetZoom(), zoom);
        const RECT shown = g.PictureClientArea();
        const CImage& offscreen = view.Offscreen();
        const CImage page =
            PageAt(*frame, zoom, g.Origin(), POINT{g.Horizontal().offset, g.Vertical().offset},
                   offscreen.GetWidth(), offscreen.GetHeight());
        ExpectAgrees(Compare(offscreen, page, shown, [&g](POINT p) { return g.ClientToPicture(p); }), zoom);
    }
}

// A photo whose left and right edges are flat colours, running smoothly into
// the rest: shrunk, every column of the range view, the picture's edges
// included, is the picture averaged over the pixels each shown pixel stands
// for, whichever part of the picture is in sight. Without a chosen range no
// outline lies over the edges either.
TEST_F(ViewShrinkTest, ThePictureRangeViewsEdgesAreTheAveragedPicture)
{
    constexpr int kW = 1299;
    constexpr int kH = 867;
    constexpr int kBand = 61;
    std::vector<std::uint8_t> smooth(std::size_t(kW) * kH * 4, 0);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const int t = std::clamp(x, kBand, kW - 1 - kBand) - kBand; // flat in the bands
            std::uint8_t* p = &smooth[(std::size_t(kH - 1 - y) * kW + x) * 4];
            p[0] = static_cast<std::uint8_t>(40 + t * 50 / (kW - 2 * kBand) + y * 10 / kH);
            p[1] = static_cast<std::uint8_t>(70 + y * 30 / kH);
            p[2] = static_cast<std::uint8_t>(200 - t * 50 / (kW - 2 * kBand));
        }
    const std::string path = app.TempFolder().toStdString() + "/edges.jpg";
    ASSERT_EQ(CJpegFile().WriteBuffer(path, smooth.data(), nullptr, kW, kH), 0);
    auto frame = MakePictureFrame(path, RECT{0, 0, kW, kH}, 0, 0);
    // The picture the view shows, decoded apart: the reference is its averages.
    QImage decoded;
    ASSERT_TRUE(decoded.load(QString::fromStdString(frame->GetImageFileName2()), "JPG"));
    ASSERT_EQ(decoded.size(), QSize(kW, kH));
    decoded = decoded.convertToFormat(QImage::Format_RGB32);
    const auto averaged = [&](POINT p, int block) {
        const int x0 = p.x / block * block;
        const int y0 = p.y / block * block;
        long sums[3] = {0, 0, 0};
        long n = 0;
        for (int y = y0; y < std::min(y0 + block, kH); ++y)
            for (int x = x0; x < std::min(x0 + block, kW); ++x) {
                const QRgb c = decoded.pixel(x, y);
                sums[0] += qBlue(c);
                sums[1] += qGreen(c);
                sums[2] += qRed(c);
                ++n;
            }
        return std::array<int, 3>{int((sums[0] + n / 2) / n), int((sums[1] + n / 2) / n),
                                  int((sums[2] + n / 2) / n)};
    };
    for (const int zoom : {10, 25, 50}) {
        const int block = 100 / zoom == 10 ? 8 : 100 / zoom; // the decoder's reductions: 2, 4, 8
        for (const int at : {0, kW / 2, kW - 1}) {
            SCOPED_TRACE(::testing::Message() << "zoom " << zoom << ", centred on column " << at);
            CRangePictureView view;
            view.resize(320, 240);
            view.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
            view.SetItem(frame.get());
            view.SetZoom(zoom, at, kH / 2);
            const CPictureViewGeometry& g = view.Geometry();
            const RECT shown = g.PictureClientArea();
            ASSERT_FALSE(shown.IsEmpty());
            // No range is chosen: nothing is drawn over the picture's edges.
            EXPECT_TRUE(view.DrawnOutline().IsEmpty());
            for (int x = shown.left; x < shown.right; ++x) {
                long sum = 0;
                long count = 0;
                int max = 0;
                for (int y = shown.top; y < shown.bottom; ++y) {
                    const std::uint32_t v = PixelAt(view.Offscreen(), x, y);
                    const std::array<int, 3> r = averaged(g.ClientToPicture(POINT{x, y}), block);
                    for (int c = 0; c < 3; ++c) {
                        const int d = std::abs(int((v >> (8 * c)) & 0xFF) - r[std::size_t(c)]);
                        sum += d;
                        max = std::max(max, d);
                        ++count;
                    }
                }
                const double mean = double(sum) / double(count);
                ASSERT_TRUE(mean <= kMeanTolerance && max <= kMaxTolerance)
                    << "client column " << x << " (picture column "
                    << g.ClientToPicture(POINT{x, shown.top}).x << "): mean " << mean << ", max " << max;
            }
        }
    }
}

TEST_F(ViewShrinkTest, TheTransparencyViewShowsOnePixelDetailAsThePageDoes)
{
    const std::string source = app.TempFolder().toStdString() + "/checker.bmp";
    ASSERT_EQ(CBMPFile().WriteBuffer(source, pixels.data(), nullptr, kWidth, kHeight), 0);
    CBackgroundImageFrameItem frame;
    frame.SetRect(RECT{0, 0, kWidth, kHeight});
    ASSERT_EQ(frame.LoadImage(source), ImageLoadOk);
    // The view edits the working copy: the pixels with their mask.
    ASSERT_EQ(CBMPFile().WriteRaw32(frame.GetImageFileName2(), pixels.data(), kWidth, kHeight), 0);
    for (const int zoom : {10, 25, 50, 100, 200, 400, 800}) {
        CTransparencyDrawingView view(app.shell);
        view.resize(320, 240);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.SetItem(&frame), 1);
        view.SetZoom(zoom, (kChecker.left + kChecker.right) / 2, (kChecker.top + kChecker.bottom) / 2);
        ASSERT_EQ(view.GetZoom(), zoom);
        const CImage& display = view.DisplayImage();
        const RECT shown = view.GetPictureClientRect();
        const POINT scroll = view.Geometry().GetScrollOrigin();
        const POINT offset = view.Geometry().GetOffset();
        const CImage page = PageAt(frame, zoom, scroll, offset, display.GetWidth(), display.GetHeight());
        ExpectAgrees(Compare(display, page, shown, [&view](POINT p) { return view.ClientToPicture(p); }),
                     zoom);
    }
}

} // namespace
