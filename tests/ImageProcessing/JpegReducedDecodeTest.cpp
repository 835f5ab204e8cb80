// Reduced decodes of the own decoder: JPEG and EFF streams of every sampling
// decoded at 1/2, 1/4 and 1/8 come out at the rounded-up size and close to
// the full decode averaged over the same boxes, mask included; every vector
// path gives what the scalar path gives.
#include "Filters/SimdPathSupport.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PixelConversion.h"
#include "Jpeg/JpegDct.h"
#include "Jpeg/JpegDecoder.h"
#include "Jpeg/support/JpegReference.h"
#include "Jpeg/support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using FilterCpu::Level;

namespace {

struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t components = 0;
    std::vector<uint8_t> pixels; // top row first
};

class CCollectingSink : public IJpegRowSink
{
public:
    explicit CCollectingSink(Picture& picture) : m_picture(picture) {}
    void OnSize(const DecodedSize& size, uint32_t components) override
    {
        m_picture = Picture{size.width, size.height, components,
                            std::vector<uint8_t>(size_t(size.width) * size.height * components)};
    }
    void OnRows(const uint8_t* rows, uint32_t firstRow, uint32_t count) override
    {
        const size_t rowBytes = size_t(m_picture.width) * m_picture.components;
        std::memcpy(m_picture.pixels.data() + firstRow * rowBytes, rows, count * rowBytes);
    }

private:
    Picture& m_picture;
};

// Through the file classes' loop.
Picture DecodeReduced(const std::vector<uint8_t>& stream, uint32_t reduction)
{
    ResetCancel();
    Picture picture;
    CMemoryChunkSource source(stream);
    CCollectingSink sink(picture);
    try {
        DecodeInChunks(source, sink, [reduction](uint32_t, uint32_t) { return int(reduction); });
    } catch (int code) {
        ADD_FAILURE() << "decoding refused with " << code;
        return {};
    }
    return picture;
}

// Each pixel of the reduced size the mean of its box of the full picture,
// boxes at the right and bottom edges cut to the picture.
Picture BoxAverage(const Picture& full, uint32_t reduction)
{
    Picture out;
    out.width = (full.width + reduction - 1) / reduction;
    out.height = (full.height + reduction - 1) / reduction;
    out.components = full.components;
    out.pixels.resize(size_t(out.width) * out.height * out.components);
    for (uint32_t y = 0; y < out.height; ++y)
        for (uint32_t x = 0; x < out.width; ++x)
            for (uint32_t c = 0; c < out.components; ++c) {
                const uint32_t x1 = std::min(full.width, (x + 1) * reduction);
                const uint32_t y1 = std::min(full.height, (y + 1) * reduction);
                int sum = 0, count = 0;
                for (uint32_t fy = y * reduction; fy < y1; ++fy)
                    for (uint32_t fx = x * reduction; fx < x1; ++fx, ++count)
                        sum += full.pixels[(size_t(fy) * full.width + fx) * full.components + c];
                out.pixels[(size_t(y) * out.width + x) * out.components + c] =
                    static_cast<uint8_t>((sum + count / 2) / count);
            }
    return out;
}

// The largest difference in channel `c`.
int MaxDifference(const Picture& a, const Picture& b, uint32_t c)
{
    int most = 0;
    for (size_t i = c; i < a.pixels.size(); i += a.components)
        most = std::max(most, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return most;
}

// The top-left width x height pixels.
Picture Crop(const Picture& picture, uint32_t width, uint32_t height)
{
    Picture out{width, height, picture.components, {}};
    const size_t rowBytes = size_t(picture.width) * picture.components;
    for (uint32_t y = 0; y < height; ++y)
        out.pixels.insert(out.pixels.end(), picture.pixels.begin() + y * rowBytes,
                          picture.pixels.begin() + y * rowBytes + size_t(width) * picture.components);
    return out;
}

// PSNR of the colour channels (the first three) or of the fourth alone.
double Psnr(const Picture& a, const Picture& b, bool fourth)
{
    double sum = 0;
    size_t count = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        const bool isFourth = i % a.components == 3;
        if (isFourth != fourth)
            continue;
        const double d = double(a.pixels[i]) - double(b.pixels[i]);
        sum += d * d;
        ++count;
    }
    return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(count) / sum);
}

enum class Kind { Jpeg, JpegFourComponents, Eff };
enum class Content { Smooth, Photo };

// Slow waves around mid-grey (at most about one level a pixel), so that no
// colour conversion clamps and the box mean is what the low frequencies say.
std::vector<uint8_t> SmoothPixels(uint32_t width, uint32_t height, uint32_t components)
{
    std::vector<uint8_t> pixels(size_t(width) * height * components);
    const double pi = std::acos(-1.0);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            for (uint32_t c = 0; c < components; ++c) {
                const double v = 128 + 40 * std::sin(2 * pi * (x + 31.0 * c) / 256.0) *
                                           std::cos(2 * pi * (y + 17.0 * c) / 300.0 + 0.3 * c);
                pixels[(size_t(y) * width + x) * components + c] = static_cast<uint8_t>(std::lround(v));
            }
    return pixels;
}

struct Sampling
{
    const char* name;
    int h, v;         // luminance factors for libjpeg's streams
    uint32_t effMode; // our encoder's sampling mode
};

const Sampling kSamplings[] = {{"444", 1, 1, 0}, {"422", 2, 1, 1}, {"420", 2, 2, 2}};

std::vector<uint8_t> MakeStream(Kind kind, const Sampling& sampling, Content content, uint32_t width,
                                uint32_t height)
{
    std::vector<uint8_t> stream;
    if (kind == Kind::Eff) {
        std::vector<uint8_t> rgb, plane;
        if (content == Content::Smooth) {
            const auto rgba = SmoothPixels(width, height, 4);
            for (size_t i = 0; i < rgba.size(); i += 4) {
                rgb.insert(rgb.end(), rgba.begin() + i, rgba.begin() + i + 3);
                plane.push_back(rgba[i + 3]);
            }
        } else {
            rgb = JpegTestPhoto(width, height, 5);
            plane = JpegTestPlane(width, height);
        }
        const auto encoded = JpegEncodeOurs(rgb, plane.data(), width, height, sampling.effMode, 90, true);
        EXPECT_EQ(encoded.lastStatus, 2);
        return encoded.stream;
    }
    const bool four = kind == Kind::JpegFourComponents;
    std::vector<uint8_t> pixels;
    if (content == Content::Smooth) {
        pixels = SmoothPixels(width, height, four ? 4 : 3);
    } else {
        pixels = JpegTestPhoto(width, height, 5);
        if (four) {
            const auto plane = JpegTestPlane(width, height);
            std::vector<uint8_t> withPlane;
            for (size_t i = 0; i < plane.size(); ++i) {
                withPlane.insert(withPlane.end(), pixels.begin() + 3 * i, pixels.begin() + 3 * i + 3);
                withPlane.push_back(plane[i]);
            }
            pixels = withPlane;
        }
    }
    if (four) // the decoder converts the first three components as luminance and colour differences
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const double r = pixels[i], g = pixels[i + 1], b = pixels[i + 2];
            const double y = 0.299 * r + 0.587 * g + 0.114 * b;
            pixels[i] = static_cast<uint8_t>(std::lround(y));
            pixels[i + 1] = static_cast<uint8_t>(std::clamp(std::lround(128 + (b - y) / 1.772), 0l, 255l));
            pixels[i + 2] = static_cast<uint8_t>(std::clamp(std::lround(128 + (r - y) / 1.402), 0l, 255l));
        }
    JpegReferenceEncodeOptions options;
    options.quality = 90;
    options.hSampling = sampling.h;
    options.vSampling = sampling.v;
    options.cmyk = four;
    EXPECT_TRUE(JpegReferenceEncode(pixels.data(), width, height, options, stream));
    return stream;
}

const char* KindName(Kind kind)
{
    return kind == Kind::Jpeg ? "jpeg" : kind == Kind::Eff ? "eff" : "jpeg-4";
}

struct Size
{
    uint32_t width, height;
};

// Tiny pictures, sizes that are no multiple of a block or an MCU, and one of
// several MCU rows and columns.
const Size kSizes[] = {{1, 1}, {7, 5}, {8, 8}, {16, 16}, {17, 9}, {33, 47}, {61, 43}, {130, 97}};
const Kind kKinds[] = {Kind::Jpeg, Kind::JpegFourComponents, Kind::Eff};

} // namespace

TEST(JpegReducedDecode, EverySizeSamplingAndKindComesOutAtTheRoundedUpSizeNearTheBoxMean)
{
    for (const Kind kind : kKinds)
        for (const Sampling& sampling : kSamplings)
            for (const Size size : kSizes)
                for (const Content content : {Content::Smooth, Content::Photo}) {
                    SCOPED_TRACE(std::string(KindName(kind)) + " " + sampling.name + " " +
                                 std::to_string(size.width) + "x" + std::to_string(size.height) +
                                 (content == Content::Smooth ? " smooth" : " photo"));
                    const auto stream = MakeStream(kind, sampling, content, size.width, size.height);
                    const Picture full = DecodeReduced(stream, 1);
                    ASSERT_EQ(full.width, size.width);
                    // Reduction 1 is the decode as it always was.
                    const auto plain = JpegDecodeOurs(stream);
                    ASSERT_EQ(plain.status, 4);
                    ASSERT_EQ(full.pixels, plain.pixels);
                    for (const uint32_t reduction : {2u, 4u, 8u}) {
                        SCOPED_TRACE(reduction);
                        const Picture reduced = DecodeReduced(stream, reduction);
                        ASSERT_EQ(reduced.width, (size.width + reduction - 1) / reduction);
                        ASSERT_EQ(reduced.height, (size.height + reduction - 1) / reduction);
                        ASSERT_EQ(reduced.components, full.components);
                        const Picture expected = BoxAverage(full, reduction);
                        if (content == Content::Smooth) {
                            for (uint32_t c = 0; c < full.components; ++c) {
                                EXPECT_LE(MaxDifference(reduced, expected, c), 2) << "channel " << c;
                            }
                        } else if (size.width >= reduction && size.height >= reduction) {
                            // Each reduced pixel averages the detail it covers, as the box mean does.
                            // Boxes cut by the picture's edge are left out: their blocks
                            // also hold the encoder's padding.
                            const uint32_t w = size.width / reduction, h = size.height / reduction;
                            const Picture inside = Crop(reduced, w, h), want = Crop(expected, w, h);
                            EXPECT_GE(Psnr(inside, want, false), 40.0);
                            // The plane's hard edges and ramps that wrap ring when reduced.
                            if (full.components == 4) {
                                EXPECT_GE(Psnr(inside, want, true), 22.0);
                            }
                        }
                    }
                }
}

TEST(JpegReducedDecode, ChunkingAndTheOutputBlockDoNotChangeAReducedPicture)
{
    const auto stream = MakeStream(Kind::Eff, kSamplings[2], Content::Photo, 301, 75);
    for (const int reduction : {2, 4, 8}) {
        SCOPED_TRACE(reduction);
        const Picture whole = DecodeReduced(stream, static_cast<uint32_t>(reduction));
        for (const size_t chunk : {size_t(1), size_t(640), stream.size()})
            // The small block holds exactly one reduced row of MCUs.
            for (const uint32_t block : {uint32_t(307200), whole.width * 4 * (16 / uint32_t(reduction))}) {
                CJpegDecoder decoder(JpegTestWorkers());
                decoder.SetReduction(reduction);
                std::vector<uint8_t> out(block), pixels;
                size_t offset = 0;
                int status = JpegDecodeMoreData;
                uint32_t width = 0, height = 0;
                while (status != JpegDecodeComplete && status != JpegDecodeError && offset < stream.size()) {
                    const uint32_t length = static_cast<uint32_t>(std::min(chunk, stream.size() - offset));
                    uint32_t written = 0, rowWidth = 0, rows = 0;
                    status = JpegDecodeMemory(decoder, stream.data() + offset, length, out.data(), block,
                                              written, width, height, rowWidth, rows);
                    pixels.insert(pixels.end(), out.begin(), out.begin() + written);
                    if (status != JpegDecodeBlockFull)
                        offset += length;
                }
                ASSERT_EQ(status, JpegDecodeComplete) << chunk << " " << block;
                EXPECT_EQ(width, whole.width);
                EXPECT_EQ(height, whole.height);
                EXPECT_EQ(pixels, whole.pixels) << chunk << " " << block;
            }
    }
}

TEST(JpegReducedDecode, TheChooserSeesTheFullSizeAndItsRefusalEndsTheStream)
{
    const auto stream = MakeStream(Kind::Jpeg, kSamplings[1], Content::Photo, 90, 70);
    Picture picture;
    CMemoryChunkSource source(stream);
    CCollectingSink sink(picture);
    uint32_t seenWidth = 0, seenHeight = 0;
    ResetCancel();
    DecodeInChunks(source, sink, [&](uint32_t width, uint32_t height) {
        seenWidth = width;
        seenHeight = height;
        return 4;
    });
    EXPECT_EQ(seenWidth, 90u);
    EXPECT_EQ(seenHeight, 70u);
    EXPECT_EQ(picture.width, 23u);
    EXPECT_EQ(picture.height, 18u);
    EXPECT_EQ(picture.pixels, DecodeReduced(stream, 4).pixels);

    for (const int refused : {0, 3, 16, -2}) {
        CMemoryChunkSource again(stream);
        int code = -1;
        try {
            DecodeInChunks(again, sink, [refused](uint32_t, uint32_t) { return refused; });
        } catch (int thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, 3) << refused;
    }
}

// Every frequency, clamped samples included: the reduced samples are the
// box means of the full transform, so that fine detail shows in a reduced
// decode as it does when the full one is shrunk for display.
TEST(JpegReducedDecode, ReducedTransformsGiveTheBoxMeansOfTheFullOne)
{
    uint32_t state = 7;
    const auto next = [&state](int bits) {
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>(state >> (32 - bits)) - (1 << (bits - 1));
    };
    for (int trial = 0; trial < 300; ++trial) {
        alignas(32) int32_t block[64] = {};
        unsigned nonZeroRows = 0;
        block[0] = next(11);
        // Some blocks with a few low frequencies, most with detail everywhere.
        const int reach = trial % 3 == 0 ? 2 : 8;
        for (int v = 0; v < reach; ++v)
            for (int u = 0; u < reach; ++u)
                if (u + v > 0 && (state & 3) != 0)
                    block[v * 8 + u] = next(trial % 2 ? 9 : 6);
        for (int v = 0; v < 8; ++v)
            for (int u = 0; u < 8; ++u)
                if (block[v * 8 + u] != 0)
                    nonZeroRows |= 1u << v;
        alignas(32) uint8_t full[64];
        JpegDct::InversePortable(block, 0xFF, full, 8);
        const bool clamped = std::any_of(full, full + 64, [](uint8_t v) { return v == 0 || v == 255; });
        for (const int w : {1, 2, 4, 8})
            for (const int h : {1, 2, 4, 8}) {
                if (w == 8 && h == 8)
                    continue;
                alignas(32) int32_t copy[64];
                std::memcpy(copy, block, sizeof copy);
                uint8_t reduced[64];
                JpegDct::InverseReduced(JpegDct::InversePortable, copy, nonZeroRows, w, h, reduced, 8);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        int sum = 0;
                        for (int fy = y * 8 / h; fy < (y + 1) * 8 / h; ++fy)
                            for (int fx = x * 8 / w; fx < (x + 1) * 8 / w; ++fx)
                                sum += full[fy * 8 + fx];
                        const double mean = double(sum) / (64 / (w * h));
                        // The eighth is the DC term, which clamped samples pull the mean from.
                        if (w * h == 1 && clamped)
                            continue;
                        ASSERT_NEAR(reduced[y * 8 + x], mean, w * h == 1 ? 1.0 : 0.5)
                            << "trial " << trial << " " << w << "x" << h << " at " << x << "," << y;
                    }
            }
        // DC alone: exactly the value the full transform fills the block with.
        std::memset(block + 1, 0, 63 * sizeof(int32_t));
        JpegDct::InversePortable(block, 1, full, 8);
        uint8_t one = 0;
        JpegDct::InverseReduced(JpegDct::InversePortable, block, 1, 1, 1, &one, 1);
        ASSERT_EQ(one, full[0]);
    }
}

class JpegReducedDecodePaths : public testing::TestWithParam<Level>
{
};

TEST_P(JpegReducedDecodePaths, EveryVectorPathGivesTheScalarPicture)
{
    SKIP_UNLESS_PROCESSOR_HAS(GetParam());
    // Odd widths reach the vector loops' tails; the widest is decoded at full
    // size in bands on the picture pool, whose starts reach the vector loops
    // away from a row's start.
    for (const Kind kind : {Kind::Jpeg, Kind::Eff})
        for (const Sampling& sampling : kSamplings)
            for (const Size size : {Size{77, 45}, Size{203, 35}, Size{1101, 20}}) {
                const auto stream = MakeStream(kind, sampling, Content::Photo, size.width, size.height);
                for (const uint32_t reduction : {1u, 2u, 4u, 8u}) {
                    SCOPED_TRACE(std::string(KindName(kind)) + " " + sampling.name + " " +
                                 std::to_string(size.width) + " /" + std::to_string(reduction));
                    Picture scalar, vector;
                    {
                        simdtest::ScopedCap cap(Level::Scalar);
                        scalar = DecodeReduced(stream, reduction);
                    }
                    {
                        simdtest::ScopedCap cap(GetParam());
                        ASSERT_EQ(FilterCpu::ActiveLevel(), GetParam());
                        vector = DecodeReduced(stream, reduction);
                    }
                    ASSERT_FALSE(scalar.pixels.empty());
                    EXPECT_EQ(vector.pixels, scalar.pixels);
                }
            }
}

INSTANTIATE_TEST_SUITE_P(EveryLevel, JpegReducedDecodePaths, testing::ValuesIn(simdtest::kEveryLevel),
                         simdtest::LevelParamName);
