// The JPEG reader's scaled read decodes the picture reduced to what its box
// shows: what it shows stays close to placing the full decode, and what it
// reports (picture size, scale, placement) stays exactly that of the full
// decode.
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Jpeg/support/LibJpegJump.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

enum class Sampling { Yuv444, Yuv422, Yuv420, Grey };

const char* SamplingName(Sampling s)
{
    switch (s) {
    case Sampling::Yuv444:
        return "4:4:4";
    case Sampling::Yuv422:
        return "4:2:2";
    case Sampling::Yuv420:
        return "4:2:0";
    case Sampling::Grey:
        return "grey";
    }
    return "?";
}

// A stored picture, its box and the reductions its upright picture decodes
// at: as stored, and turned by its orientation, where the reduction must
// divide the stored sides for the reduced pixels to stay where the full
// ones are.
struct ScaledCase
{
    int width;
    int height;
    int boxWidth;
    int boxHeight;
    int noEnlarge;
    int reduction; // for the box as given, whichever way the picture stands
    int turnedReduction;
};

// Smooth waves, each channel running another way, so that a turned or
// shifted picture differs everywhere. Their period grows with the reduction:
// the nearest-pixel stretch of the full picture samples a pixel anywhere in
// the block a reduced pixel averages, so they differ by that much anyway,
// while a reduced pixel taken one off shifts the picture by a whole block,
// several times that. On noisy content the two would differ however right
// the reduction is.
constexpr double kPeriodPerReduction = 80;

std::uint8_t Wave(double x, double y, int channel, double period)
{
    const double t = 2 * std::numbers::pi / period;
    double v = 128;
    switch (channel) {
    case 0:
        v += 100 * std::sin(t * x) + 10 * std::cos(t * y);
        break;
    case 1:
        v += 100 * std::cos(t * y) - 15 * std::sin(t * x);
        break;
    default:
        v += 90 * std::sin(t * (x + 2 * y) / 2);
        break;
    }
    return static_cast<std::uint8_t>(std::lround(v));
}

std::vector<std::uint8_t> Encode(Sampling sampling, int width, int height, double period)
{
    const int components = sampling == Sampling::Grey ? 1 : 3;
    std::vector<std::uint8_t> samples(std::size_t(width) * height * components);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < components; ++c)
                samples[(std::size_t(y) * width + x) * components + c] = Wave(x, y, c, period);
    std::vector<std::uint8_t> stream;
    const bool ok = LibJpegEncode(false, stream, [&](jpeg_compress_struct& info) {
        info.image_width = static_cast<JDIMENSION>(width);
        info.image_height = static_cast<JDIMENSION>(height);
        info.input_components = components;
        info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
        jpeg_set_defaults(&info);
        jpeg_set_quality(&info, 95, TRUE);
        if (components == 3) {
            info.comp_info[0].h_samp_factor = sampling == Sampling::Yuv444 ? 1 : 2;
            info.comp_info[0].v_samp_factor = sampling == Sampling::Yuv420 ? 2 : 1;
        }
        jpeg_start_compress(&info, TRUE);
        WriteLibJpegRows(info, samples.data(), std::size_t(width) * components, std::uint32_t(height));
        jpeg_finish_compress(&info);
    });
    return ok ? stream : std::vector<std::uint8_t>{};
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

struct Placed
{
    int result = -1;
    CImage image;
    SIZE size{-1, -1};
    double scale = -1;
};

constexpr COLORREF kBackground = 0x3070B0;

// What the scaled read showed before it reduced: the full upright decode
// placed into the box.
Placed PlaceFullDecode(const std::string& path, const ScaledCase& c)
{
    Placed p;
    std::uint8_t* raw = nullptr;
    SIZE decoded{};
    p.result = CJpegFile().ReadBuffer(path, &raw, nullptr, &decoded, nullptr);
    const PageBuffer pixels(raw);
    if (p.result != ImageFileOk)
        return p;
    try {
        PlaceScaledPicture(&p.image, pixels.get(), nullptr, decoded.cx, decoded.cy, c.boxWidth, c.boxHeight,
                           &p.size, &p.scale, kBackground, c.noEnlarge);
    } catch (int code) {
        p.result = code;
    }
    return p;
}

Placed ReadScaled(const std::string& path, const ScaledCase& c)
{
    Placed p;
    p.result = CJpegFile().ReadScaled(path, &p.image, c.boxWidth, c.boxHeight, &p.size, &p.scale, kBackground,
                                      c.noEnlarge, nullptr);
    return p;
}

struct Difference
{
    int maxLevels = 0;
    double psnr = 99;
};

Difference Compare(const CImage& a, const CImage& b)
{
    Difference d;
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < a.GetHeight(); ++y) {
        const std::uint8_t* ra = a.GetBits() + std::size_t(y) * a.GetRowBytes();
        const std::uint8_t* rb = b.GetBits() + std::size_t(y) * b.GetRowBytes();
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                const int diff = std::abs(int(ra[4 * x + c]) - int(rb[4 * x + c]));
                d.maxLevels = std::max(d.maxLevels, diff);
                sum += double(diff) * diff;
                ++count;
            }
    }
    if (sum > 0)
        d.psnr = 10 * std::log10(255.0 * 255.0 * double(count) / sum);
    return d;
}

// Every stored size, sampling and orientation, the box judged on the picture
// upright: sizes that are whole blocks and sizes that are not, a picture
// whose reduced size only just covers its fitted size, a very long one, a
// boxed one (noEnlarge clear) and one kept at its size.
const ScaledCase kCases[] = {
    {640, 480, 160, 160, 1, 4, 4}, {333, 251, 100, 100, 1, 2, 1}, {801, 601, 100, 100, 1, 8, 1},
    {648, 360, 100, 100, 1, 4, 4}, {1000, 17, 200, 200, 1, 4, 1}, {300, 700, 120, 90, 0, 4, 4},
    {90, 60, 100, 100, 1, 1, 1},
};

class JpegScaledRead : public ::testing::TestWithParam<Sampling>
{
};

TEST_P(JpegScaledRead, ShowsWhatTheFullDecodeShowsAndReportsItsGeometry)
{
    const Sampling sampling = GetParam();
    FixtureFolder folder;
    for (const ScaledCase& c : kCases) {
        const std::vector<std::uint8_t> stream =
            Encode(sampling, c.width, c.height, kPeriodPerReduction * c.reduction);
        ASSERT_FALSE(stream.empty());
        for (const FixtureOrientation& o : FixtureOrientations()) {
            SCOPED_TRACE(testing::Message() << SamplingName(sampling) << " " << c.width << "x" << c.height
                                            << " orientation " << o.value);
            const std::string path = folder.Path("picture.jpg");
            WriteFile(path, FixtureWithExifOrientation(stream, o.value));
            const int uprightWidth = FixtureUprightWidth(o, c.width, c.height);
            const int uprightHeight = FixtureUprightHeight(o, c.width, c.height);

            // The reader decodes at the reduction the box allows, no more and no less.
            CBoxedPictureBuffers boxed(false, c.boxWidth, c.boxHeight, c.noEnlarge);
            SIZE refused{};
            ASSERT_EQ(CJpegFile().ReadInto(path, boxed, nullptr, &refused), ImageFileOk);
            const int reduction = o.value == 1 ? c.reduction : c.turnedReduction;
            EXPECT_EQ(int(boxed.width), (uprightWidth + reduction - 1) / reduction);
            EXPECT_EQ(int(boxed.height), (uprightHeight + reduction - 1) / reduction);

            const Placed full = PlaceFullDecode(path, c);
            const Placed scaled = ReadScaled(path, c);
            ASSERT_EQ(full.result, ImageFileOk);
            ASSERT_EQ(scaled.result, ImageFileOk);
            EXPECT_EQ(scaled.size.cx, uprightWidth);
            EXPECT_EQ(scaled.size.cy, uprightHeight);
            EXPECT_EQ(scaled.scale, full.scale);
            ASSERT_EQ(scaled.image.GetWidth(), full.image.GetWidth());
            ASSERT_EQ(scaled.image.GetHeight(), full.image.GetHeight());
            const Difference d = Compare(scaled.image, full.image);
            if (reduction == 1) {
                EXPECT_EQ(d.maxLevels, 0);
            }
            EXPECT_GE(d.psnr, 40.0) << "largest difference " << d.maxLevels;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Samplings, JpegScaledRead,
                         ::testing::Values(Sampling::Yuv444, Sampling::Yuv422, Sampling::Yuv420,
                                           Sampling::Grey),
                         [](const auto& info) {
                             switch (info.param) {
                             case Sampling::Yuv444:
                                 return std::string("Yuv444");
                             case Sampling::Yuv422:
                                 return std::string("Yuv422");
                             case Sampling::Yuv420:
                                 return std::string("Yuv420");
                             case Sampling::Grey:
                                 return std::string("Grey");
                             }
                             return std::string("Unknown");
                         });

} // namespace

namespace {

// A reader that decodes reduced still refuses a picture by its full size, and
// never a reduced picture whose full size is allowed.
TEST(ScaledReadMaximum, IsJudgedOnTheFullSizeNotTheReducedOne)
{
    const SIZE maximum{1000, 1000};
    {
        CBoxedPictureBuffers boxed(false, 100, 100, 1);
        SIZE refused{};
        CMaximumAllocator limited(boxed, &maximum, &refused);
        EXPECT_THROW(limited.Reduction(1200, 800), int);
        EXPECT_EQ(refused.cx, 1200);
    }
    {
        CBoxedPictureBuffers boxed(false, 100, 100, 1);
        SIZE refused{};
        CMaximumAllocator limited(boxed, &maximum, &refused);
        try {
            limited.Reduction(400, 1001);
            ADD_FAILURE() << "a picture higher than the maximum was not refused";
        } catch (int code) {
            EXPECT_EQ(code, ImageFileCancelled);
        }
        EXPECT_EQ(refused.cx, 400);
        EXPECT_EQ(refused.cy, 1001);
    }
    {
        CBoxedPictureBuffers boxed(false, 100, 100, 1);
        SIZE refused{};
        CMaximumAllocator limited(boxed, &maximum, &refused);
        ASSERT_EQ(limited.Reduction(1000, 1000), 8);
        const PictureView view = limited.Allocate(125, 125);
        EXPECT_EQ(view.width, 125u);
        EXPECT_EQ(boxed.width, 125u);
    }
    {
        // Without an offer, the size allocated is the picture's.
        CBoxedPictureBuffers boxed(false, 100, 100, 1);
        SIZE refused{};
        CMaximumAllocator limited(boxed, &maximum, &refused);
        EXPECT_THROW(limited.Allocate(1200, 10), int);
        EXPECT_EQ(refused.cx, 1200);
    }
}

} // namespace
