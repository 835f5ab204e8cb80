// A picture looks the same in its frame however it arrives: placed in a photo
// frame or as a frame picture, from each file kind, turned by what its header
// records, decoded by the library or by our own decoder, and stored as a
// layout stores it then opened again. The display shows the picture as its
// reduced decode does, each pixel an average, on a photograph's noise and
// fine detail, where sampling every few pixels of the whole picture differs.
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/FittedPicture.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Jpeg/support/PhotoJpeg.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/support/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>

using namespace layouttest;

namespace {

// A photograph's look: seeded noise and stripes one and two pixels wide in its
// brightness, over smooth colours, as a camera sees fine detail (its colour
// varies slowly; a layout stores a frame picture with its colour halved).
// R, G, B a pixel, top row first.
std::vector<std::uint8_t> PhotoSamples(int width, int height, std::uint32_t seed)
{
    std::vector<std::uint8_t> samples(std::size_t(width) * height * 3);
    const auto clamp = [](double v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const double detail = double(int(seed >> 24) - 128) * 0.25 + (x % 2 ? 20 : -20) +
                                  ((x + y) % 4 < 2 ? 15 : -15) + (y % 2 ? 10 : -10);
            const double smooth = 60.0 * std::sin(x / 37.0) * std::cos(y / 53.0);
            std::uint8_t* p = &samples[(std::size_t(y) * width + x) * 3];
            p[0] = clamp(128 + smooth + detail);
            p[1] = clamp(120 - smooth / 2 + detail);
            p[2] = clamp(110 + std::cos(y / 29.0) * 40 + detail);
        }
    return samples;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// How far one display is from another: the largest difference of a channel
// and the PSNR over the three colour channels; `at` maps a pixel of `got` to
// the one of `want` it shows.
struct Distance
{
    int largest = 0;
    double psnr = 99.0;
};

Distance Measure(const CImage& got, const CImage& want,
                 const std::function<void(int, int, int*, int*)>& at = nullptr)
{
    Distance distance;
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < got.GetHeight(); ++y)
        for (int x = 0; x < got.GetWidth(); ++x) {
            int wx = x, wy = y;
            if (at)
                at(x, y, &wx, &wy);
            const std::uint32_t a = RgbAt(got, x, y), b = RgbAt(want, wx, wy);
            for (int shift = 0; shift < 24; shift += 8) {
                const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
                distance.largest = std::max(distance.largest, std::abs(d));
                sum += double(d) * d;
                ++count;
            }
        }
    if (sum > 0)
        distance.psnr = 10 * std::log10(255.0 * 255.0 * double(count) / sum);
    return distance;
}

// Within 2 levels per channel or 40 dB.
void ExpectLooksAlike(const CImage& got, const CImage& want,
                      const std::function<void(int, int, int*, int*)>& at = nullptr)
{
    ASSERT_TRUE(got.IsValid());
    const Distance d = Measure(got, want, at);
    EXPECT_TRUE(d.largest <= 2 || d.psnr >= 40.0)
        << "largest " << d.largest << ", " << d.psnr << " dB; " << got.GetWidth() << "x" << got.GetHeight()
        << " against " << want.GetWidth() << "x" << want.GetHeight();
}

struct Sampling
{
    const char* name;
    int hSamp, vSamp;
};
constexpr Sampling kSamplings[] = {{"4:4:4", 1, 1}, {"4:2:2", 2, 1}, {"4:2:0", 2, 2}};

class DisplayPathsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        m_tmpDir.emplace(scratch.Path());
    }

    // The photograph as a camera writes it, `width` x `height` in `name`.
    std::vector<std::uint8_t> WritePhoto(const std::string& name, int width, int height, const Sampling& s)
    {
        PhotoCoding coding;
        coding.hSamp = s.hSamp;
        coding.vSamp = s.vSamp;
        const std::vector<std::uint8_t> jpeg =
            EncodePhotoSamples(PhotoSamples(width, height, 11).data(), width, height, coding);
        EXPECT_FALSE(jpeg.empty());
        WriteBytes(scratch / name, jpeg);
        return jpeg;
    }

    template <class Frame>
    std::unique_ptr<Frame> Placed(const std::string& path, PictureReading reading = PictureReading::Upright)
    {
        auto frame = std::make_unique<Frame>();
        EXPECT_EQ(frame->LoadImage(path, reading), ImageLoadOk) << path;
        return frame;
    }

    ScratchFolder scratch;
    FakeShell shell;

private:
    std::optional<ScopedTmpDir> m_tmpDir;
};

// The pixels (bottom row first) of a bitmap working copy.
PageBuffer WorkingPixels(const CImageFrameItem& frame, SIZE* size)
{
    std::uint8_t* raw = nullptr;
    EXPECT_EQ(CBMPFile().ReadRaw32(frame.GetImageFileName2(), &raw, size), ImageFileOk);
    return PageBuffer(raw);
}

struct Size
{
    int width, height;
};
// Shown from decodes reduced by 2 (one at the display's size, one larger with odd sides) and by 4.
constexpr Size kSizes[] = {{1600, 1200}, {1703, 1301}, {3300, 2500}};

// The library decodes a camera's photo: reduced where it is kept as its file,
// whole where a frame picture's bitmap needs it; a bitmap of its pixels comes
// whole from its file in either frame.
TEST_F(DisplayPathsTest, APhotoLooksTheSameInEitherFrameFromEachFileKind)
{
    for (const Size& size : kSizes)
        for (const Sampling& s : kSamplings) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << s.name);
            WritePhoto("photo.jpg", size.width, size.height, s);
            const auto reference = Placed<CInsertImageFrameItem>(scratch / "photo.jpg");
            const CImage& want = *reference->GetImageBuffer1();
            ASSERT_TRUE(want.IsValid());
            const auto background = Placed<CBackgroundImageFrameItem>(scratch / "photo.jpg");
            ExpectLooksAlike(*background->GetImageBuffer1(), want);

            SIZE stored{};
            const PageBuffer pixels = WorkingPixels(*background, &stored);
            ASSERT_TRUE(pixels);
            ASSERT_EQ(
                CBMPFile().WriteBuffer(scratch / "photo.bmp", pixels.get(), nullptr, stored.cx, stored.cy),
                ImageFileOk);
            ExpectLooksAlike(*Placed<CBackgroundImageFrameItem>(scratch / "photo.bmp")->GetImageBuffer1(),
                             want);
            ExpectLooksAlike(*Placed<CInsertImageFrameItem>(scratch / "photo.bmp")->GetImageBuffer1(), want);

            // A layout stores the photo frame's picture as its file and reads it as stored.
            std::filesystem::copy_file(reference->GetImageFileName2(), scratch / "Image000.jpg",
                                       std::filesystem::copy_options::overwrite_existing);
            ExpectLooksAlike(
                *Placed<CInsertImageFrameItem>(scratch / "Image000.jpg", PictureReading::AsStored)
                     ->GetImageBuffer1(),
                want);
        }
}

// Our own decoder reads the EFF a layout stores a frame picture in: reduced
// when the layout opens again, whole when the file is placed in either frame.
TEST_F(DisplayPathsTest, AStoredFramePictureLooksTheSameReopenedAndPlaced)
{
    for (const Size& size : kSizes)
        for (const Sampling& s : kSamplings) {
            SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " " << s.name);
            WritePhoto("photo.jpg", size.width, size.height, s);
            // Stored as a layout stores it: an EFF of the bitmap working copy, with its mask.
            SIZE stored{};
            const PageBuffer pixels =
                WorkingPixels(*Placed<CBackgroundImageFrameItem>(scratch / "photo.jpg"), &stored);
            ASSERT_TRUE(pixels);
            std::vector<std::uint8_t> plane(std::size_t(stored.cx) * stored.cy);
            for (std::size_t i = 0; i < plane.size(); ++i)
                plane[i] = pixels.get()[i * 4 + 3];
            ASSERT_EQ(CEFFFile().WriteBuffer(scratch / "Image000.eff", pixels.get(), plane.data(), stored.cx,
                                             stored.cy),
                      ImageFileOk);

            const auto reopened =
                Placed<CBackgroundImageFrameItem>(scratch / "Image000.eff", PictureReading::AsStored);
            const CImage& want = *reopened->GetImageBuffer1();
            ASSERT_TRUE(want.IsValid());
            {
                SCOPED_TRACE("placed as a frame picture");
                ExpectLooksAlike(*Placed<CBackgroundImageFrameItem>(scratch / "Image000.eff")->GetImageBuffer1(),
                                 want);
            }
            SCOPED_TRACE("placed in a photo frame");
            ExpectLooksAlike(*Placed<CInsertImageFrameItem>(scratch / "Image000.eff")->GetImageBuffer1(), want);
        }
}

// A photo that records a turn shows, in either frame, the upright photo's
// display: each pixel the one the unturned display shows there.
TEST_F(DisplayPathsTest, APhotoTurnedByEachOrientationShowsTheTurnedDisplay)
{
    constexpr int width = 1600, height = 1200; // whole blocks: no turn trims an edge
    for (const Sampling& s : kSamplings) {
        SCOPED_TRACE(s.name);
        const std::vector<std::uint8_t> jpeg = WritePhoto("photo.jpg", width, height, s);
        const auto reference = Placed<CInsertImageFrameItem>(scratch / "photo.jpg");
        const CImage& want = *reference->GetImageBuffer1();
        ASSERT_TRUE(want.IsValid());
        for (const FixtureOrientation& o : FixtureOrientations()) {
            SCOPED_TRACE(o.name);
            WriteBytes(scratch / "turned.jpg", FixtureWithExifOrientation(jpeg, o.value));
            const auto at = [&](int ux, int uy, int* x, int* y) {
                FixtureStoredPoint(o, want.GetWidth(), want.GetHeight(), ux, uy, x, y);
            };
            for (const bool photoFrame : {true, false}) {
                SCOPED_TRACE(photoFrame ? "photo frame" : "frame picture");
                std::unique_ptr<CImageFrameItem> frame;
                if (photoFrame)
                    frame = Placed<CInsertImageFrameItem>(scratch / "turned.jpg");
                else
                    frame = Placed<CBackgroundImageFrameItem>(scratch / "turned.jpg");
                const CImage& got = *frame->GetImageBuffer1();
                ASSERT_EQ(got.GetWidth(), FixtureUprightWidth(o, want.GetWidth(), want.GetHeight()));
                ASSERT_EQ(got.GetHeight(), FixtureUprightHeight(o, want.GetWidth(), want.GetHeight()));
                ExpectLooksAlike(got, want, at);
            }
        }
    }
}

// Rows averaged down fit as the reduced picture of their means does: the
// same samples, byte for byte, mask and all, for a part or the whole, odd
// sides (whose last means cover fewer pixels), rows that come whole or
// already reduced, and any batch of rows.
TEST_F(DisplayPathsTest, RowsFitAsTheReducedPictureOfTheirMeans)
{
    struct Case
    {
        int width, height; // the full picture
        int rowsReduction; // of the rows that come
        int reduction;     // of the picture shown
        RECT part;         // shown, in full pixels; empty: all of it
        int batch;         // rows handed on at once
    } cases[] = {
        {1703, 1301, 1, 2, {}, 1},  {1703, 1301, 1, 2, {}, 32},
        {3301, 2499, 1, 4, {}, 7},  {3301, 2499, 1, 4, {9, 5, 3301, 2499}, 32},
        {1203, 907, 1, 8, {}, 5},   {1203, 907, 1, 8, {17, 3, 1203, 907}, 1},
        {1703, 1301, 2, 4, {}, 32}, {3301, 2499, 2, 8, {9, 5, 3301, 2499}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " from " << c.rowsReduction << " to " << c.reduction
                     << " batch " << c.batch << (c.part.right ? " part" : ""));
        // The rows that come: noise in all four bytes, top row first.
        const int w = (c.width + c.rowsReduction - 1) / c.rowsReduction;
        const int h = (c.height + c.rowsReduction - 1) / c.rowsReduction;
        std::vector<std::uint8_t> rows(std::size_t(w) * h * 4);
        std::uint32_t seed = 3;
        for (std::uint8_t& b : rows) {
            seed = seed * 1664525u + 1013904223u;
            b = static_cast<std::uint8_t>(seed >> 24);
        }
        // The reduced picture: each pixel the rounded mean of the ones it covers.
        const int f = c.reduction / c.rowsReduction;
        const int rw = (w + f - 1) / f, rh = (h + f - 1) / f;
        std::vector<std::uint8_t> reduced(std::size_t(rw) * rh * 4);
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                for (int k = 0; k < 4; ++k) {
                    std::uint32_t sum = 0, n = 0;
                    for (int fy = y * f; fy < std::min(h, (y + 1) * f); ++fy)
                        for (int fx = x * f; fx < std::min(w, (x + 1) * f); ++fx, ++n)
                            sum += rows[(std::size_t(fy) * w + fx) * 4 + k];
                    reduced[(std::size_t(y) * rw + x) * 4 + k] = static_cast<std::uint8_t>((sum + n / 2) / n);
                }
        const RECT part = c.part.right ? c.part : RECT{0, 0, c.width, c.height};
        const auto fit = [&](const std::vector<std::uint8_t>& pixels, int width, int height,
                             int rowsReduction, int shownReduction, CImage& out, double* scale) {
            CFittedPictureRows fitted;
            fitted.Start(part.right - part.left, part.bottom - part.top, SIZE{800, 800}, 0xFFFFFF, 1,
                         rowsReduction, POINT{part.left, part.top}, shownReduction);
            for (int y = 0; y < height; y += c.batch)
                fitted.Rows(pixels.data() + std::size_t(y) * width * 4, std::size_t(width) * 4, y,
                            std::min(c.batch, height - y));
            fitted.Finish(out, scale);
        };
        CImage got, want;
        double gotScale = 0, wantScale = 0;
        ASSERT_NO_THROW(fit(rows, w, h, c.rowsReduction, c.reduction, got, &gotScale));
        ASSERT_NO_THROW(fit(reduced, rw, rh, c.reduction, 0, want, &wantScale));
        EXPECT_EQ(gotScale, wantScale);
        ASSERT_EQ(got.GetWidth(), want.GetWidth());
        ASSERT_EQ(got.GetHeight(), want.GetHeight());
        EXPECT_TRUE(std::equal(
            got.GetBits(), got.GetBits() + std::size_t(got.GetRowBytes()) * got.GetHeight(), want.GetBits()));
        ASSERT_TRUE(got.HasMask() && want.HasMask());
        const CImage& gm = *got.GetMask();
        EXPECT_TRUE(std::equal(gm.GetBits(), gm.GetBits() + std::size_t(gm.GetRowBytes()) * gm.GetHeight(),
                               want.GetMask()->GetBits()));
    }
}

} // namespace
