/*
 * Tests the CRotate, CResize and CGaussianBlur adapters on small images and buffers. Pixels are
 * read in picture coordinates over the image's bottom-up storage. The tests cover where rotation
 * sends each pixel, what BindImages and SetPixelFormats put into the source and destination
 * descriptors, the blur's radius limits and progress messages, and area-average shrinking. Each
 * failure must throw an enumErrorID with value -1 rather than an int.
 */
#include "CUtilFilter/FilterProgressSink.h"
#include "CUtilFilter/GaussianBlur.h"
#include "CUtilFilter/Resize.h"
#include "CUtilFilter/Rotate.h"
#include "Core/ErrorCheck.h"
#include "ImageProcessing/Image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <utility>
#include <vector>

namespace {

// Pixels addressed as seen on the picture: row 0 is the top one, stored last.
uint32_t* PicturePixel(CImage& image, int x, int y)
{
    // Row y of the picture is stored at row height-1-y, and each pixel takes four bytes. In a 3x2
    // image, picture pixel (1,0) is therefore at byte (2-1-0)*rowBytes + 4.
    return reinterpret_cast<uint32_t*>(image.GetBits() + (image.GetHeight() - 1 - y) * image.GetRowBytes() +
                                       x * 4);
}

// Each pixel gets 0x00010203 times (1 + x + 16y): (0,0) gets 0x00010203 and (1,0) gets 0x00020406.
// The values stay distinct for widths up to 16, and for these small images the top byte stays 0.
void FillDistinct(CImage& image)
{
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            *PicturePixel(image, x, y) = 0x00010203u * static_cast<uint32_t>(1 + x + 16 * y);
}

// The error id a call throws; fails the test when it throws an int or nothing.
int ThrownId(const std::function<void()>& call)
{
    // A catch(int) handler does not catch an enum, so the two handlers tell the thrown types
    // apart. Returning 0 on either failure also makes the caller's comparison with -1 fail.
    try {
        call();
    } catch (int) {
        ADD_FAILURE() << "threw int instead of enumErrorID";
        return 0;
    } catch (enumErrorID id) {
        return id;
    }
    ADD_FAILURE() << "nothing thrown";
    return 0;
}

// Records the wParam and lParam of each progress message, checks that every message is
// UM_FILTERPROGRESS, and answers 0.
struct RecordingSink : IFilterProgressSink
{
    std::vector<std::pair<intptr_t, intptr_t>> messages;
    intptr_t SendFilterMessage(unsigned message, intptr_t wParam, intptr_t lParam) override
    {
        EXPECT_EQ(message, UM_FILTERPROGRESS);
        messages.emplace_back(wParam, lParam);
        return 0;
    }
};

// The 3x2 source goes into a 2x3 destination. Direction 1 sends (x,y) to (1-y, x), so (0,0) lands
// at (1,0). Direction 0 sends it to (y, 2-x), so (0,0) lands at (0,2). Only the low three bytes
// are compared.
TEST(CRotate, DirectionsTurnTheBottomUpPicture)
{
    CImage source;
    ASSERT_TRUE(source.Create(3, 2));
    FillDistinct(source);
    struct Case
    {
        int direction;
        std::function<std::pair<int, int>(int, int)> to; // picture (x, y) of the source -> destination
    };
    const Case cases[] = {
        {1,
         [](int x, int y) {
             return std::pair{1 - y, x};
         }}, // clockwise: top-left goes to top-right
        {0,
         [](int x, int y) {
             return std::pair{y, 2 - x};
         }}, // counter-clockwise
    };
    for (const Case& c : cases) {
        CImage turned;
        ASSERT_TRUE(turned.Create(2, 3));
        CRotate rotate;
        // With a null progress window the rotation runs without reporting progress.
        rotate.SetProgressWindow(nullptr);
        ASSERT_EQ(rotate.ExecuteOnImages(c.direction, &source, &turned), 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                auto [tx, ty] = c.to(x, y);
                EXPECT_EQ(*PicturePixel(turned, tx, ty) & 0xFFFFFF, *PicturePixel(source, x, y) & 0xFFFFFF)
                    << "direction " << c.direction << " pixel " << x << "," << y;
            }
    }
}

// Two clockwise quarter turns of a 5x3 picture send (x,y) to (4-x, 2-y). All four bytes are
// compared, so the fourth byte must survive both turns.
TEST(CRotate, TwoClockwiseTurnsMakeAHalfTurn)
{
    CImage source, quarter, half;
    ASSERT_TRUE(source.Create(5, 3));
    ASSERT_TRUE(quarter.Create(3, 5));
    ASSERT_TRUE(half.Create(5, 3));
    FillDistinct(source);
    CRotate rotate;
    ASSERT_EQ(rotate.ExecuteOnImages(1, &source, &quarter), 1);
    ASSERT_EQ(rotate.ExecuteOnImages(1, &quarter, &half), 1);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(*PicturePixel(half, 4 - x, 2 - y), *PicturePixel(source, x, y)) << x << "," << y;
}

// Refused inputs are a null destination, an empty source, a destination of the source's size
// instead of the turned 2x4, a destination created without bits, direction 2, and null buffers.
TEST(CRotate, FailuresThrowEnumErrorIdNotInt)
{
    CImage source, wrongSize, empty, noBits;
    ASSERT_TRUE(source.Create(4, 2));
    ASSERT_TRUE(wrongSize.Create(4, 2)); // not the turned size
    ASSERT_TRUE(noBits.CreateCompatible(2, 4));
    CRotate rotate;
    EXPECT_EQ(ThrownId([&] { rotate.ExecuteOnImages(1, &source, nullptr); }), -1);
    EXPECT_EQ(ThrownId([&] { rotate.ExecuteOnImages(1, &empty, &wrongSize); }), -1);
    EXPECT_EQ(ThrownId([&] { rotate.ExecuteOnImages(1, &source, &wrongSize); }), -1);
    EXPECT_EQ(ThrownId([&] { rotate.ExecuteOnImages(1, &source, &noBits); }), -1);
    EXPECT_EQ(ThrownId([&] { rotate.ExecuteOnImages(2, &source, &wrongSize); }), -1);
    EXPECT_EQ(ThrownId([&] { rotate.ExecuteOnBuffers(1, nullptr, 1, 1, nullptr, 1, 1); }), -1);
}

// BindImages answers 0 for a source without bits or an empty one. A source with bits binds and
// fills the source descriptor even when the destination has no bits; that descriptor then keeps a
// null pointer but reports format 8 and extraWord 1.
TEST(CUtilFilter, BindImagesRefusesImagesWithoutPixelsAndSkipsAnUnsuitableDestination)
{
    CImage source, noBits, empty;
    ASSERT_TRUE(source.Create(6, 4));
    ASSERT_TRUE(noBits.CreateCompatible(6, 4));
    CRotate adapter;
    EXPECT_EQ(adapter.BindImages(&noBits, &source), 0);
    EXPECT_EQ(adapter.GetSourceDescriptor().pixels, nullptr);
    EXPECT_EQ(adapter.BindImages(&empty, nullptr), 0);
    ASSERT_EQ(adapter.BindImages(&source, &noBits), 1);
    EXPECT_EQ(adapter.GetSourceDescriptor().pixels, source.GetBits());
    EXPECT_EQ(adapter.GetSourceDescriptor().rowBytes, source.GetRowBytes());
    EXPECT_EQ(adapter.GetSourceDescriptor().rectRight, 6);
    EXPECT_EQ(adapter.GetSourceDescriptor().rectBottom, 4);
    EXPECT_EQ(adapter.GetDestinationDescriptor().pixels, nullptr);
    EXPECT_EQ(adapter.GetDestinationDescriptor().format, 8);
    EXPECT_EQ(adapter.GetDestinationDescriptor().extraWord, 1);
}

// After binding 10-pixel-wide buffers, each SetPixelFormats call recomputes both row lengths from
// the new formats. Format 4 gives 32 bytes, 2 gives 30, 1 gives 10 and 8 gives 40; format 3
// throws.
TEST(CUtilFilter, PixelFormatsSetTheRowLength)
{
    std::vector<uint8_t> a(400), b(400);
    CResize adapter;
    adapter.BindBuffers(a.data(), 10, 2, b.data(), 10, 2);
    adapter.SetPixelFormats(4, 2);
    EXPECT_EQ(adapter.GetSourceDescriptor().rowBytes, 32);
    EXPECT_EQ(adapter.GetDestinationDescriptor().rowBytes, 30);
    adapter.SetPixelFormats(1, 8);
    EXPECT_EQ(adapter.GetSourceDescriptor().rowBytes, 10);
    EXPECT_EQ(adapter.GetDestinationDescriptor().rowBytes, 40);
    EXPECT_EQ(ThrownId([&] { adapter.SetPixelFormats(3, 8); }), -1);
}

// Radii 1 and 101 are refused, as is a null image. Create is called again each round so the
// previous blur leaves nothing behind. The left four columns are zeroed, so column 3, which
// borders the untouched right half, must come out strictly between 0 and 255 in its first byte.
TEST(CGaussianBlur, RadiusOutsideTwoToHundredIsRefused)
{
    CImage image;
    ASSERT_TRUE(image.Create(8, 8));
    CGaussianBlur blur;
    EXPECT_EQ(ThrownId([&] { blur.ExecuteOnImages(1, &image, nullptr); }), -1);
    EXPECT_EQ(ThrownId([&] { blur.ExecuteOnImages(101, &image, nullptr); }), -1);
    EXPECT_EQ(ThrownId([&] { blur.ExecuteOnImages(5, nullptr, nullptr); }), -1);
    for (int radius : {2, 100}) {
        ASSERT_TRUE(image.Create(8, 8));
        for (int y = 0; y < 8; ++y) // left half black, fourth byte 0
            for (int x = 0; x < 4; ++x)
                *PicturePixel(image, x, y) = 0;
        // There is no destination, so the result is read back from the image itself.
        ASSERT_EQ(blur.ExecuteOnImages(radius, &image, nullptr), 1);
        EXPECT_LT(*PicturePixel(image, 3, 3) & 0xFF, 255u) << radius;
        EXPECT_GT(*PicturePixel(image, 3, 3) & 0xFF, 0u) << radius;
        EXPECT_EQ(*PicturePixel(image, 0, 0) >> 24, 0u) << "the fourth byte is not written";
    }
}

// The first run has no sink and must still succeed. With a sink, the messages open with (2,0) and
// close with (3,0), and the event-1 messages carry 25, 50, 75 and 100, which makes at least six
// messages.
TEST(CGaussianBlur, ProgressReachesTheSinkOnlyWhenThereIsOne)
{
    CImage image, target;
    ASSERT_TRUE(image.Create(5, 4));
    ASSERT_TRUE(target.Create(5, 4));
    CGaussianBlur blur;
    ASSERT_EQ(blur.ExecuteOnImages(3, &image, &target), 1);
    RecordingSink sink;
    blur.SetProgressWindow(&sink);
    ASSERT_EQ(blur.ExecuteOnImages(3, &image, &target), 1);
    ASSERT_GE(sink.messages.size(), 6u);
    EXPECT_EQ(sink.messages.front(), (std::pair<intptr_t, intptr_t>{2, 0}));
    EXPECT_EQ(sink.messages.back(), (std::pair<intptr_t, intptr_t>{3, 0}));
    std::vector<intptr_t> percents;
    for (auto [event, value] : sink.messages)
        if (event == 1)
            percents.push_back(value);
    EXPECT_EQ(percents, (std::vector<intptr_t>{25, 50, 75, 100}));
}

// Halving 4x4 to 2x2 averages each 2x2 block. As stored, the first block is all 0 and gives 0, and
// the others give 4, 8 and 12. The target starts as 0xEE, so its fourth bytes show that they are
// left alone.
TEST(CResize, AreaAverageOfABufferAndItsFailures)
{
    // 4x4 grey levels in the blue byte; rows as stored.
    const uint8_t levels[16] = {0, 0, 4, 4, 0, 0, 4, 4, 8, 8, 12, 12, 8, 8, 12, 12};
    std::vector<uint8_t> source(64), target(16, 0xEE);
    for (int i = 0; i < 16; ++i)
        source[4 * i] = source[4 * i + 1] = source[4 * i + 2] = levels[i];
    CResize resize;
    ASSERT_EQ(resize.ExecuteOnBuffers(2, source.data(), 4, 4, target.data(), 2, 2), 1);
    const uint8_t expected[4] = {0, 4, 8, 12};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(target[4 * i], expected[i]);
        EXPECT_EQ(target[4 * i + 3], 0xEE) << "the fourth byte keeps its value";
    }
    // The failures are method 2 asked to enlarge from 2x2 to 4x4, method 1 with a destination
    // width of 0, and method 0 with a null destination.
    EXPECT_EQ(ThrownId([&] { resize.ExecuteOnBuffers(2, target.data(), 2, 2, source.data(), 4, 4); }), -1);
    EXPECT_EQ(ThrownId([&] { resize.ExecuteOnBuffers(1, source.data(), 4, 4, target.data(), 0, 2); }), -1);
    EXPECT_EQ(ThrownId([&] { resize.ExecuteOnBuffers(0, source.data(), 4, 4, nullptr, 2, 2); }), -1);
}

// For each size pair, the same pseudo-random picture is shrunk once as one-byte grey and once as
// four equal bytes per pixel, and the grey result must equal the first byte of each wide pixel.
// The sizes include no horizontal change (640 to 640) and extreme ratios such as 5000x3 to 1x1.
TEST(CResize, AreaAverageOfGreyMatchesTheFirstSampleOfTheSamePixels)
{
    // Text is shrunk as grey: it must come out as it did from four samples.
    struct Sizes
    {
        int width, height, toWidth, toHeight;
    };
    for (const Sizes& size : {Sizes{800, 160, 37, 9}, Sizes{7, 5, 3, 2}, Sizes{640, 91, 640, 13},
                              Sizes{100, 100, 99, 1}, Sizes{5000, 3, 1, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << size.width << "x" << size.height << " to " << size.toWidth << "x" << size.toHeight);
        const std::size_t pixels = std::size_t(size.width) * size.height;
        std::vector<uint8_t> grey(pixels), wide(pixels * 4);
        // A linear congruential step gives a repeatable sequence. When bit 16 of the state is set,
        // the pixel is 0xFF, otherwise it takes the state's top byte; memset copies that grey into
        // all four bytes of the wide pixel.
        unsigned state = 12345;
        for (std::size_t i = 0; i < pixels; ++i) {
            state = state * 1103515245u + 12345u;
            grey[i] = (state >> 16) & 1 ? 0xFF : static_cast<uint8_t>(state >> 24);
            std::memset(&wide[4 * i], grey[i], 4);
        }
        const std::size_t shrunk = std::size_t(size.toWidth) * size.toHeight;
        std::vector<uint8_t> greyOut(shrunk), wideOut(shrunk * 4);
        CResize resize;
        // Format 1 is passed for both one-byte grey buffers, while ExecuteOnBuffers takes four
        // bytes per pixel as in the test above.
        ASSERT_EQ(resize.ExecuteOnFormattedBuffers(2, grey.data(), size.width, size.height, 1, greyOut.data(),
                                                   size.toWidth, size.toHeight, 1),
                  1);
        ASSERT_EQ(resize.ExecuteOnBuffers(2, wide.data(), size.width, size.height, wideOut.data(),
                                          size.toWidth, size.toHeight),
                  1);
        for (std::size_t i = 0; i < shrunk; ++i)
            ASSERT_EQ(greyOut[i], wideOut[4 * i]) << "pixel " << i;
    }
}

} // namespace
