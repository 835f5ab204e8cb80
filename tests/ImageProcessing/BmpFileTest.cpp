/*
 * Tests CBMPFile's readers and writers against bitmap bytes built by the fixture helpers. The
 * cases cover every header form and depth, run-length escapes, scaled reads, the mask and 32-bit
 * paths, and damaged or hostile headers. Most tests write a file with FixtureBmp into a
 * FixtureFolder, read it back through Read, ReadBuffer, ReadScaled or the 32-bit readers, and
 * compare each pixel with FixtureBmpPixel or a palette entry. Buffers the readers return are
 * handed to PageBuffer so they are released. The two huge-size tests also check the largest page
 * request, to show that no block of the declared size was asked for.
 */
#include "ImageProcessing/BMPFile.h"

#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/support/FixtureBmp.h"
#include "ImageProcessing/support/FixtureImage.h"
#include "Platform/PageAllocator.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// Collects one ReadBuffer call. The starting result -1 and size -9 let a test see whether the
// reader wrote them.
struct BufferRead
{
    int result = -1;
    SIZE size{-9, -9};
    // Own the reader's allocations and free them when the BufferRead goes out of scope.
    PageBuffer pixels;
    PageBuffer plane;
};

// Takes ownership of both outputs straight after the call, so a later failing ASSERT does not leak
// them. With wantPlane false, a null plane pointer is passed instead.
BufferRead ReadBuffer(const std::string& path, const SIZE* maximum = nullptr, bool wantPlane = true)
{
    BufferRead r;
    std::uint8_t* pixels = nullptr;
    std::uint8_t* plane = nullptr;
    r.result = CBMPFile().ReadBuffer(path, &pixels, wantPlane ? &plane : nullptr, &r.size, maximum);
    r.pixels.reset(pixels);
    r.plane.reset(plane);
    return r;
}

// Writes the fixture bytes for o under name and returns the full path for the readers.
std::string WriteBmp(const FixtureFolder& folder, const FixtureBmpOptions& o, const char* name = "a.bmp")
{
    const std::string path = folder.Path(name);
    WriteFixtureFile(path, FixtureBmp(o));
    return path;
}

struct DepthCase
{
    const char* name;
    int bits;
    int headerSize;
    bool topDown;
    int colorsUsed;
};

class BmpDepths : public ::testing::TestWithParam<DepthCase>
{
};

// Read into an image and read into a buffer give the stored picture.
TEST_P(BmpDepths, ReadAndReadBufferGiveThePicture)
{
    const DepthCase& c = GetParam();
    FixtureFolder folder;
    FixtureBmpOptions o;
    // A width of 13 pads at every depth: 1 bit uses 2 bytes of a 4-byte row, 4 bits 7 of 8, 8 bits
    // 13 of 16, and 24 bits 39 of 40.
    o.width = 13; // rows of every depth end in padding
    o.height = 6;
    o.bits = c.bits;
    o.headerSize = c.headerSize;
    o.topDown = c.topDown;
    o.colorsUsed = c.colorsUsed;
    const std::string path = WriteBmp(folder, o);

    CImage image;
    // The whole read and the buffer read must agree on the size and on every pixel.
    ASSERT_EQ(CBMPFile().Read(path, &image), ImageFileOk);
    ASSERT_EQ(image.GetWidth(), o.width);
    ASSERT_EQ(image.GetHeight(), o.height);
    BufferRead r = ReadBuffer(path);
    ASSERT_EQ(r.result, ImageFileOk);
    EXPECT_EQ(r.size.cx, o.width);
    EXPECT_EQ(r.size.cy, o.height);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const FixturePixel want = FixtureBmpPixel(o, x, y);
            ASSERT_TRUE(SameColour(FixtureImagePixel(image, x, y), want)) << x << "," << y;
            // The buffer holds 4 bytes per pixel. A bitmap without a mask leaves the fourth byte
            // and every plane byte at 0.
            const FixturePixel got = FixtureBufferPixel(r.pixels.get(), o.width, o.height, x, y);
            ASSERT_TRUE(SameColour(got, want)) << x << "," << y;
            ASSERT_EQ(got.a, 0) << x << "," << y;
            ASSERT_EQ(r.plane.get()[y * o.width + x], 0);
        }
}

// Each case takes its name field as the test name, so a failure names the depth and header form.
// The cases cover header sizes 12, 16, 40, 52, 56, 64, 108 and 124.
INSTANTIATE_TEST_SUITE_P(
    Kinds, BmpDepths,
    ::testing::Values(
        DepthCase{"Bits1Core", 1, 12, false, 0}, DepthCase{"Bits4Core", 4, 12, false, 0},
        DepthCase{"Bits8Core", 8, 12, false, 0}, DepthCase{"Bits24Core", 24, 12, false, 0},
        DepthCase{"Bits1Info", 1, 40, false, 0}, DepthCase{"Bits4InfoFewColours", 4, 40, false, 5},
        DepthCase{"Bits8Info", 8, 40, false, 0}, DepthCase{"Bits8InfoFewColours", 8, 40, false, 17},
        DepthCase{"Bits24Info", 24, 40, false, 0}, DepthCase{"Bits1V4", 1, 108, false, 0},
        DepthCase{"Bits8V5", 8, 124, false, 0}, DepthCase{"Bits24V5", 24, 124, false, 0},
        DepthCase{"Bits1TopDown", 1, 40, true, 0}, DepthCase{"Bits4TopDown", 4, 40, true, 0},
        DepthCase{"Bits8TopDown", 8, 108, true, 0}, DepthCase{"Bits24TopDown", 24, 40, true, 0},
        // long OS/2 headers, whole and cut after the bit count; four-byte palette entries
        DepthCase{"Bits8Os2Long", 8, 64, false, 0}, DepthCase{"Bits8Os2LongFewColours", 8, 64, false, 252},
        DepthCase{"Bits4Os2Long", 4, 64, false, 0}, DepthCase{"Bits24Os2Long", 24, 64, false, 0},
        DepthCase{"Bits1Os2Short", 1, 16, false, 0}, DepthCase{"Bits4Os2Short", 4, 16, false, 0},
        DepthCase{"Bits8Os2Short", 8, 16, false, 0}, DepthCase{"Bits24Os2Short", 24, 16, false, 0},
        DepthCase{"Bits8Os2ShortTopDown", 8, 16, true, 0}, DepthCase{"Bits8V2", 8, 52, false, 0},
        DepthCase{"Bits24V3", 24, 56, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A core header with a 2-colour palette of 3-byte entries reads as the 40-byte form does.
TEST(BmpFile, CoreHeaderReadsLikeTheInfoHeader)
{
    FixtureFolder folder;
    FixtureBmpOptions core, info;
    // Only the depth and the core header size differ from the defaults, so any difference comes
    // from reading the 12-byte header and its 3-byte entries.
    core.bits = info.bits = 1;
    core.headerSize = 12;
    CImage a, b;
    ASSERT_EQ(CBMPFile().Read(WriteBmp(folder, core, "core.bmp"), &a), ImageFileOk);
    ASSERT_EQ(CBMPFile().Read(WriteBmp(folder, info, "info.bmp"), &b), ImageFileOk);
    for (int y = 0; y < core.height; ++y)
        for (int x = 0; x < core.width; ++x)
            ASSERT_TRUE(SameColour(FixtureImagePixel(a, x, y), FixtureImagePixel(b, x, y)));
}

// 6 x 4 picture, bottom row first, palette entries by index.
struct RleCase
{
    const char* name;
    // Compression 1 is read at 8 bits and 2 at 4 bits; the test sets the depth to match.
    std::uint32_t compression;
    // The run-length bytes stored as the pixel data.
    std::vector<std::uint8_t> data;
    std::vector<int> indices; // 24 indices, picture row 0 (the top) first
};

class BmpRunLength : public ::testing::TestWithParam<RleCase>
{
};

TEST_P(BmpRunLength, DecodesEveryEscape)
{
    const RleCase& c = GetParam();
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.width = 6;
    o.height = 4;
    o.bits = c.compression == 1 ? 8 : 4;
    o.compression = c.compression;
    o.rle = c.data;
    const std::string path = WriteBmp(folder, o);
    CImage image;
    ASSERT_EQ(CBMPFile().Read(path, &image), ImageFileOk);
    BufferRead r = ReadBuffer(path);
    ASSERT_EQ(r.result, ImageFileOk);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            // The expected indices are listed top row first while the data codes the bottom row
            // first, so y here counts from the top.
            const FixturePixel want = FixtureBmpPaletteEntry(c.indices[y * 6 + x]);
            EXPECT_TRUE(SameColour(FixtureImagePixel(image, x, y), want)) << x << "," << y;
            EXPECT_TRUE(SameColour(FixtureBufferPixel(r.pixels.get(), 6, 4, x, y), want)) << x << "," << y;
        }
}

// In Rle4, 4,0x12 gives nibbles 1,2,1,2 and 2,0x34 gives 3,4, filling the bottom row of six, which
// the table lists last. In Rle4Literal4NoEnd, 0,4 takes 2 bytes for four nibbles, so no pad
// follows before the data ends.
INSTANTIATE_TEST_SUITE_P(
    Escapes, BmpRunLength,
    ::testing::Values(
        // bottom row: run of 3 x 5, literal 1 2 3 (+pad); end of line; row 1: run 2 x 7, end
        // of line; then a delta right 2 and up 1 to row 3, run 1 x 9, end of picture.
        RleCase{"Rle8",
                1,
                {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 2, 7, 0, 0, 0, 2, 2, 1, 1, 9, 0, 1},
                {0, 0, 9, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 7, 7, 0, 0, 0, 0, /**/ 5, 5, 5, 1, 2, 3}},
        // even literal (no pad), a run that passes the row end: its excess is dropped
        RleCase{"Rle8RunClippedAtRowEnd",
                1,
                {0, 4, 1, 2, 3, 4, 4, 6, 0, 1},
                {0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 1, 2, 3, 4, 6, 6}},
        // rows coded to the padded stride (8 pixels on 6) and closed by an end of line:
        // a run, then a literal past the row's end; both go no further than the row;
        // an end of line on the empty row 2 leaves it for row 3
        RleCase{"Rle8RowsCodedToTheStride",
                1,
                {8, 3, 0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 2, 9, 0, 1},
                {9, 9, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 1, 2, 3, 4, 5, 6, /**/ 3, 3, 3, 3, 3, 3}},
        // RLE4: a run of 8 nibbles and a literal of 8 nibbles on rows of 6
        RleCase{"Rle4RowsCodedToTheStride",
                2,
                {8, 0x12, 0, 0, 0, 8, 0x34, 0x56, 0x78, 0x9A, 0, 0, 0, 1},
                {0, 0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0, /**/ 3, 4, 5, 6, 7, 8, /**/ 1, 2, 1, 2, 1, 2}},
        // bottom row: run of 4 alternating 1/2, run of 2 of 3/4, end of line on a full row;
        // row 1: literal of 5 nibbles (3 bytes + pad), end of line; row 2: run 3 of a/b,
        // delta (1, 1), run 1 of c; end of picture.
        RleCase{"Rle4",
                2,
                {4, 0x12, 2, 0x34, 0, 0, 0, 5, 0x56, 0x78, 0x90, 0, 0, 0, 3, 0xAB, 0, 2, 1, 1, 1, 0xC0, 0, 1},
                {0, 0, 0, 0, 12, 0, /**/ 10, 11, 10, 0, 0, 0, /**/ 5, 6, 7, 8, 9, 0, /**/ 1, 2, 1, 2, 3, 4}},
        // Data that ends without an end of picture leaves the rest at entry 0.
        RleCase{"Rle4Literal4NoEnd", 2, {0, 4, 0x12, 0x34}, {0,      0, 0, 0, 0, 0, /**/ 0, 0, 0, 0, 0, 0,
                                                             /**/ 0, 0, 0, 0, 0, 0, /**/ 1, 2, 3, 4, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFile, RunsPastThePictureStayInside)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    // With 3 pixels per row, the run of 255 must be clipped at the row's end.
    o.width = 3;
    o.height = 2;
    o.bits = 8;
    o.compression = 1;
    // A run of 255, a literal of 200 that the data does not hold, a delta far outside.
    o.rle = {255, 4, 0, 200, 1, 2, 0, 2, 250, 250};
    const std::string path = WriteBmp(folder, o);
    CImage image;
    // The read still succeeds although the data ends in the middle of a literal.
    ASSERT_EQ(CBMPFile().Read(path, &image), ImageFileOk);
    // The run fills the bottom row only; the literal the data lacks ends the data.
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 2, 1), FixtureBmpPaletteEntry(4)));
    // (0,0) is in the top row, which the data never reached, so it keeps entry 0.
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 0, 0), FixtureBmpPaletteEntry(0)));
    BufferRead r = ReadBuffer(path);
    EXPECT_EQ(r.result, ImageFileOk);
}

// 3 x 2, palette black, red, green, each row coded to its padded stride of 4
// and closed by an end of line (as common encoders write it): green over red.
TEST(BmpFile, RunLengthRowsCodedToThePaddedStrideDecodeInPlace)
{
    // The bytes are: a run of 4 of index 1 on the bottom row of 3, end of line, a run of 4 of
    // index 2, end of line, end of picture. Each run is one longer than its row.
    const std::vector<std::uint8_t> rle = {0x04, 0x01, 0x00, 0x00, 0x04, 0x02, 0x00, 0x00, 0x00, 0x01};
    FixtureBytes b;
    // A 14-byte file header, a 40-byte info header and three 4-byte palette entries put the data
    // at 66.
    const std::uint32_t offset = 14 + 40 + 3 * 4;
    b.U8('B').U8('M').U32(offset + static_cast<std::uint32_t>(rle.size())).U16(0).U16(0).U32(offset);
    // Width 3, height 2 stored bottom row first, 1 plane, 8 bits, compression 1, then the data
    // size.
    b.U32(40).I32(3).I32(2).U16(1).U16(8).U32(1).U32(static_cast<std::uint32_t>(rle.size()));
    b.I32(2835).I32(2835).U32(3).U32(0);
    // Each U32 is written little-endian. 0xFF0000 stores 00 00 FF 00, which puts red in the third
    // byte; 0x00FF00 puts green in the second byte.
    b.U32(0x000000).U32(0xFF0000).U32(0x00FF00).Raw(rle); // stored blue, green, red, reserved
    FixtureFolder folder;
    const std::string path = folder.Path("padded.bmp");
    WriteFixtureFile(path, b.Bytes());
    // FixturePixel lists blue, green, red, then the fourth byte.
    const FixturePixel red{0, 0, 255, 0}, green{0, 255, 0, 0};
    CImage image, scaled;
    ASSERT_EQ(CBMPFile().Read(path, &image), ImageFileOk);
    BufferRead r = ReadBuffer(path);
    ASSERT_EQ(r.result, ImageFileOk);
    SIZE size;
    double scale = 0;
    // A 3 x 2 box gives scale 1, so the scaled image is compared at the same coordinates.
    ASSERT_EQ(CBMPFile().ReadScaled(path, &scaled, 3, 2, &size, &scale, 0, 1, nullptr), ImageFileOk);
    for (int x = 0; x < 3; ++x) {
        // Row 0 is the top row, coded last, so it is green; row 1 is the bottom row and is red.
        EXPECT_TRUE(SameColour(FixtureImagePixel(image, x, 0), green)) << x;
        EXPECT_TRUE(SameColour(FixtureImagePixel(image, x, 1), red)) << x;
        EXPECT_TRUE(SameColour(FixtureBufferPixel(r.pixels.get(), 3, 2, x, 0), green)) << x;
        EXPECT_TRUE(SameColour(FixtureBufferPixel(r.pixels.get(), 3, 2, x, 1), red)) << x;
        EXPECT_TRUE(SameColour(FixtureImagePixel(scaled, x, 0), green)) << x;
        EXPECT_TRUE(SameColour(FixtureImagePixel(scaled, x, 1), red)) << x;
    }
}

TEST(BmpFile, SixteenAndThirtyTwoBitsAreRefusedByTheReaders)
{
    FixtureFolder folder;
    // Read, ReadScaled and ReadBuffer each refuse both 16 and 32 bits.
    for (int bits : {16, 32}) {
        FixtureBmpOptions o;
        o.bits = bits;
        const std::string path = WriteBmp(folder, o);
        CImage image;
        EXPECT_EQ(CBMPFile().Read(path, &image), ImageFileUnsupported) << bits;
        SIZE size{};
        double scale = 0;
        EXPECT_EQ(CBMPFile().ReadScaled(path, &image, 50, 50, &size, &scale, 0, 1, nullptr),
                  ImageFileUnsupported);
        EXPECT_EQ(ReadBuffer(path).result, ImageFileUnsupported) << bits;
    }
    FixtureBmpOptions o24;
    CImage image;
    // ReadWithMask refuses the file written with the default options.
    EXPECT_EQ(CBMPFile().ReadWithMask(WriteBmp(folder, o24), &image), ImageFileUnsupported);
}

// A 32-bit file's fourth byte becomes the mask; top-down files too.
TEST(BmpFile, ThirtyTwoBitsThroughTheMaskReader)
{
    for (bool topDown : {false, true}) {
        FixtureFolder folder;
        FixtureBmpOptions o;
        o.bits = 32;
        o.topDown = topDown;
        const std::string path = WriteBmp(folder, o);
        CImage image;
        ASSERT_EQ(CBMPFile().ReadWithMask(path, &image), ImageFileOk);
        ASSERT_TRUE(image.HasMask());
        for (int y = 0; y < o.height; ++y)
            for (int x = 0; x < o.width; ++x) {
                const FixturePixel want = FixtureBmpPixel(o, x, y);
                ASSERT_TRUE(SameColour(FixtureImagePixel(image, x, y), want)) << x << "," << y;
                // The fixture's fourth byte of each pixel comes back as the mask value, for both
                // row orders.
                ASSERT_EQ(FixtureMaskValue(image, x, y), want.a) << x << "," << y;
            }
        std::uint8_t* raw = nullptr;
        SIZE size{};
        // ReadRaw32 keeps the fourth byte, in the layout FixtureBufferPixel reads.
        ASSERT_EQ(CBMPFile().ReadRaw32(path, &raw, &size), ImageFileOk);
        PageBuffer owned(raw);
        EXPECT_EQ(size.cx, o.width);
        const FixturePixel corner = FixtureBufferPixel(raw, o.width, o.height, 1, 0);
        EXPECT_TRUE(SameColour(corner, FixtureBmpPixel(o, 1, 0)));
        EXPECT_EQ(corner.a, FixtureBmpPixel(o, 1, 0).a);
    }
}

TEST(BmpFile, MaskRoundTripInSeveralPieces)
{
    FixtureFolder folder;
    CImage source;
    ASSERT_TRUE(source.Create(211, 97)); // 82 KB of rows: more than one write piece
    ASSERT_TRUE(source.CreateMask());
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 211; ++x) {
            std::uint8_t* p = const_cast<std::uint8_t*>(FixtureImageByte(source, x, y));
            const FixturePixel v = FixturePattern(x, y);
            p[0] = v.b;
            p[1] = v.g;
            p[2] = v.r;
            // The mask value goes in the third byte of each mask pixel. x + y reaches 306 and the
            // cast cuts it to 8 bits (306 becomes 50), hence the & 0xFF in the check.
            const_cast<std::uint8_t*>(FixtureImageByte(*source.GetMask(), x, y))[2] =
                static_cast<std::uint8_t>(x + y);
        }
    const std::string path = folder.Path("mask.bmp");
    ASSERT_EQ(CBMPFile().WriteWithMask(path, &source), ImageFileOk);
    CImage back;
    ASSERT_EQ(CBMPFile().ReadWithMask(path, &back), ImageFileOk);
    ASSERT_EQ(back.GetWidth(), 211);
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 211; ++x) {
            ASSERT_TRUE(SameColour(FixtureImagePixel(back, x, y), FixtureImagePixel(source, x, y)));
            ASSERT_EQ(FixtureMaskValue(back, x, y), (x + y) & 0xFF);
        }
    CImage empty;
    // An image that was never created is refused as unsupported.
    EXPECT_EQ(CBMPFile().WriteWithMask(folder.Path("none.bmp"), &empty), ImageFileUnsupported);
}

TEST(BmpFile, WriteBufferAndWriteReadBackTheSameRows)
{
    FixtureFolder folder;
    const int w = 301, h = 90; // 24-bit rows of 903 bytes padded to 904; 81 KB
    PageBuffer pixels(static_cast<std::uint8_t*>(PageAlloc(w * h * 4)));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const FixturePixel v = FixturePattern(x, y);
            // Rows are filled bottom first, at (h - 1 - y) * w, and every fourth byte is 77, which
            // must not change any colour read back.
            std::uint8_t* p = pixels.get() + ((h - 1 - y) * w + x) * 4;
            p[0] = v.b;
            p[1] = v.g;
            p[2] = v.r;
            p[3] = 77;
        }
    const std::string path = folder.Path("buffer.bmp");
    ASSERT_EQ(CBMPFile().WriteBuffer(path, pixels.get(), nullptr, w, h), ImageFileOk);
    CImage back;
    ASSERT_EQ(CBMPFile().Read(path, &back), ImageFileOk);
    const std::string again = folder.Path("image.bmp");
    // Writing the read image and reading it again checks Write against the same pattern.
    ASSERT_EQ(CBMPFile().Write(again, &back), ImageFileOk);
    CImage twice;
    ASSERT_EQ(CBMPFile().Read(again, &twice), ImageFileOk);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            ASSERT_TRUE(SameColour(FixtureImagePixel(back, x, y), FixturePattern(x, y))) << x << "," << y;
            ASSERT_TRUE(SameColour(FixtureImagePixel(twice, x, y), FixturePattern(x, y))) << x << "," << y;
        }

    std::uint8_t* raw = nullptr;
    SIZE size{};
    // Raw32 keeps all four bytes, so after the round trip the whole buffer compares equal, the 77s
    // included.
    ASSERT_EQ(CBMPFile().WriteRaw32(folder.Path("raw.bmp"), pixels.get(), w, h), ImageFileOk);
    ASSERT_EQ(CBMPFile().ReadRaw32(folder.Path("raw.bmp"), &raw, &size), ImageFileOk);
    PageBuffer owned(raw);
    EXPECT_EQ(std::memcmp(raw, pixels.get(), w * h * 4), 0);
    // A null buffer or a width of 0 is refused as unsupported; a path inside a folder that does
    // not exist is reported as missing.
    EXPECT_EQ(CBMPFile().WriteRaw32(folder.Path("bad.bmp"), nullptr, w, h), ImageFileUnsupported);
    EXPECT_EQ(CBMPFile().WriteRaw32(folder.Path("bad.bmp"), pixels.get(), 0, h), ImageFileUnsupported);
    EXPECT_EQ(CBMPFile().WriteBuffer(folder.Path("no/such/folder.bmp"), pixels.get(), nullptr, w, h),
              ImageFileMissing);
}

TEST(BmpFile, MaximumIsTestedBeforeAnythingElseOfThePicture)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.width = 900;
    o.height = 601;
    const std::string path = WriteBmp(folder, o);
    // Width -1 puts no bound on the width; the height 601 is one over the bound of 600.
    const SIZE anyWidth{-1, 600};
    BufferRead r = ReadBuffer(path, &anyWidth);
    // The read is cancelled before any pixel is read, yet it still reports the declared size and
    // returns no buffer.
    EXPECT_EQ(r.result, ImageFileCancelled);
    EXPECT_EQ(r.size.cx, 900);
    EXPECT_EQ(r.size.cy, 601);
    EXPECT_EQ(r.pixels, nullptr);
    // A bound equal to the height is accepted.
    const SIZE fits{-1, 601};
    EXPECT_EQ(ReadBuffer(path, &fits).result, ImageFileOk);

    CImage image;
    SIZE size{};
    double scale = 0;
    EXPECT_EQ(CBMPFile().ReadScaled(path, &image, 100, 100, &size, &scale, 0, 1, &anyWidth),
              ImageFileCancelled);
    EXPECT_EQ(size.cy, 601);
    // When the bound stops ReadScaled, it still reports the height and leaves scale at 1.0.
    EXPECT_EQ(scale, 1.0);
}

TEST(BmpFile, ScaledReadFitsTheBox)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.width = 100;
    o.height = 50;
    const std::string path = WriteBmp(folder, o);
    CImage image;
    SIZE size{};
    double scale = 0;
    // With 1 as the second-to-last argument, the 100 x 50 picture keeps its own size in the 400
    // box, at scale 1.
    ASSERT_EQ(CBMPFile().ReadScaled(path, &image, 400, 400, &size, &scale, RGB(1, 2, 3), 1, nullptr),
              ImageFileOk);
    EXPECT_EQ(image.GetWidth(), 100);
    EXPECT_EQ(image.GetHeight(), 50);
    EXPECT_EQ(scale, 1.0);
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 10, 20), FixtureBmpPixel(o, 10, 20)));

    // With 0, the picture is enlarged to the box: 400 / 100 = 4 gives 400 x 200. That block is
    // centred in a 400 x 400 image whose remaining rows take the background colour.
    ASSERT_EQ(CBMPFile().ReadScaled(path, &image, 400, 400, &size, &scale, RGB(1, 2, 3), 0, nullptr),
              ImageFileOk);
    EXPECT_EQ(image.GetWidth(), 400);
    EXPECT_EQ(image.GetHeight(), 400);
    EXPECT_DOUBLE_EQ(scale, 4.0);
    EXPECT_EQ(size.cx, 100);
    // RGB(1, 2, 3) reads back as blue 3, green 2, red 1. Rows 5 and 395 lie in the bands above and
    // below the picture.
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 5, 5), FixturePixel{3, 2, 1, 0}));
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 5, 395), FixturePixel{3, 2, 1, 0}));
    // Scaled by 4 and moved down (400 - 200) / 2 = 100 rows, source pixel (10, 0) covers x 40 to
    // 43 and y 100 to 103.
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 41, 101), FixtureBmpPixel(o, 10, 0)));

    // A 40 box shrinks the picture by 40 / 100 = 0.4, so its 50 rows become 20.
    ASSERT_EQ(CBMPFile().ReadScaled(path, &image, 40, 40, &size, &scale, 0, 1, nullptr), ImageFileOk);
    EXPECT_EQ(image.GetWidth(), 40);
    EXPECT_EQ(image.GetHeight(), 20);
    EXPECT_DOUBLE_EQ(scale, 0.4);
}

struct HostileCase
{
    const char* name;
    std::size_t at; // byte to patch (-1: none)
    std::uint32_t value;
    // How many bytes of value are written, low byte first, starting at at.
    int bytes;
    // What both Read and ReadBuffer must answer.
    int result;
};

class BmpHostile : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(BmpHostile, IsRefusedCleanly)
{
    const HostileCase& c = GetParam();
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.bits = 8;
    // 8 bits gives the file a palette and a colour count that can be patched.
    auto bytes = FixtureBmp(o);
    for (int i = 0; i < c.bytes; ++i)
        bytes[c.at + i] = static_cast<std::uint8_t>(c.value >> (8 * i));
    const std::string path = folder.Path("h.bmp");
    WriteFixtureFile(path, bytes);
    CImage image;
    EXPECT_EQ(CBMPFile().Read(path, &image), c.result);
    EXPECT_EQ(ReadBuffer(path).result, c.result);
}

// The patch offsets are those of the standard header: 0 signature, 10 pixel offset, 14 header
// size, 18 width, 22 height, 26 planes, 30 compression, 46 colours used. A bad header value gives
// ImageFileUnsupported, and a header size past the end of the file gives ImageFileReadFailed. A
// pixel offset past the file or inside the header still reads.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpHostile,
    ::testing::Values(HostileCase{"NotBm", 0, 'X', 1, ImageFileUnsupported},
                      HostileCase{"HeightIntMin", 22, 0x80000000u, 4, ImageFileUnsupported},
                      HostileCase{"WidthZero", 18, 0, 4, ImageFileUnsupported},
                      HostileCase{"WidthNegative", 18, 0xFFFFFFF0u, 4, ImageFileUnsupported},
                      HostileCase{"HeightZero", 22, 0, 4, ImageFileUnsupported},
                      HostileCase{"TooManyPixels", 18, 60000000, 4, ImageFileUnsupported},
                      HostileCase{"Planes2", 26, 2, 2, ImageFileUnsupported},
                      HostileCase{"Compression3", 30, 3, 4, ImageFileUnsupported},
                      HostileCase{"Rle4On8Bits", 30, 2, 4, ImageFileUnsupported},
                      HostileCase{"PaletteLargerThanDepth", 46, 257, 4, ImageFileUnsupported},
                      HostileCase{"HeaderBetweenCoreAndInfo", 14, 20, 4, ImageFileUnsupported},
                      HostileCase{"HeaderSizeUnknown41", 14, 41, 4, ImageFileUnsupported},
                      HostileCase{"HeaderSizeUnknown66", 14, 66, 4, ImageFileUnsupported},
                      HostileCase{"HeaderSizeUnknown100", 14, 100, 4, ImageFileUnsupported},
                      HostileCase{"HeaderPastTheFile", 14, 100000, 4, ImageFileReadFailed},
                      HostileCase{"PixelOffsetPastTheFile", 10, 0xFFFFFF00u, 4, ImageFileOk},
                      HostileCase{"PixelOffsetInsideTheHeader", 10, 20, 4, ImageFileOk}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpFile, HugeSizeIsRefusedBeforeAllocating)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    auto bytes = FixtureBmp(o);
    const std::uint32_t w = 20000, h = 20000; // 1.6 GB of 32-bit pixels from a tiny file
    std::memcpy(&bytes[18], &w, 4);
    std::memcpy(&bytes[22], &h, 4);
    WriteFixtureFile(folder.Path("big.bmp"), bytes);
    CImage image;
    // The declared size is refused as unsupported from the header alone.
    EXPECT_EQ(CBMPFile().Read(folder.Path("big.bmp"), &image), ImageFileUnsupported);
}

TEST(BmpFile, TopDownWithRunLengthIsRefused)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.bits = 8;
    o.compression = 1;
    o.topDown = true;
    o.rle = {2, 1, 0, 1};
    CImage image;
    // A top-down run-length file is refused although its data is just a run of two and an end of
    // picture.
    EXPECT_EQ(CBMPFile().Read(WriteBmp(folder, o), &image), ImageFileUnsupported);
}

// The offset field is followed when it is usable: a 24-bit file with a gap (or
// an optional palette) before its rows reads correctly.
TEST(BmpFile, PixelOffsetFieldIsFollowedInsideTheFile)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.gapBeforePixels = 36;
    const std::string path = WriteBmp(folder, o);
    CImage image;
    ASSERT_EQ(CBMPFile().Read(path, &image), ImageFileOk);
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 0, 0), FixtureBmpPixel(o, 0, 0)));
    EXPECT_TRUE(SameColour(FixtureImagePixel(image, 6, 4), FixtureBmpPixel(o, 6, 4)));
}

// The file written with `o` reads as the picture it holds through the whole
// read, the buffer read and the scaled read alike.
void ExpectEveryReadGivesThePicture(FixtureFolder& folder, const FixtureBmpOptions& o, const char* name)
{
    const std::string path = WriteBmp(folder, o);
    CImage image;
    ASSERT_EQ(CBMPFile().Read(path, &image), ImageFileOk) << name;
    BufferRead r = ReadBuffer(path);
    ASSERT_EQ(r.result, ImageFileOk) << name;
    CImage scaled;
    SIZE size{};
    double scale = 0;
    // A 100 box with 1 leaves these small pictures at scale 1, so all three reads are compared at
    // the same coordinates.
    ASSERT_EQ(CBMPFile().ReadScaled(path, &scaled, 100, 100, &size, &scale, 0, 1, nullptr), ImageFileOk)
        << name;
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            const FixturePixel want = FixtureBmpPixel(o, x, y);
            ASSERT_TRUE(SameColour(FixtureImagePixel(image, x, y), want)) << name << " " << x << "," << y;
            ASSERT_TRUE(SameColour(FixtureBufferPixel(r.pixels.get(), o.width, o.height, x, y), want))
                << name << " " << x << "," << y;
            ASSERT_TRUE(SameColour(FixtureImagePixel(scaled, x, y), want)) << name << " " << x << "," << y;
        }
}

// Pixels are never read from the headers or the palette: an offset field that
// points into them is not trusted, and the rows are read from where the
// palette ends, where they are.
TEST(BmpFile, PixelOffsetInsideTheHeadersOrPaletteReadsFromThePaletteEnd)
{
    // offsetBack moves the offset field back into the headers or the palette. On an 8-bit file,
    // 1024 is the whole 256-entry palette, so 1024 + 20 points 20 bytes into the 40-byte header.
    const struct
    {
        const char* name;
        int bits;
        int headerSize;
        int offsetBack;
    } cases[] = {
        {"8-bit, into the palette", 8, 40, 40},       {"8-bit, to the palette's start", 8, 40, 1024},
        {"4-bit, last palette entry", 4, 40, 4},      {"1-bit core, into the palette", 1, 12, 3},
        {"8-bit, into the header", 8, 40, 1024 + 20}, {"24-bit, into a long header", 24, 108, 30},
    };
    for (const auto& c : cases) {
        FixtureFolder folder;
        FixtureBmpOptions o;
        o.width = 13;
        o.height = 6;
        o.bits = c.bits;
        o.headerSize = c.headerSize;
        o.offsetBack = c.offsetBack;
        ASSERT_NO_FATAL_FAILURE(ExpectEveryReadGivesThePicture(folder, o, c.name));
    }
}

// A palette shorter than its header says (the writer counted the whole
// palette, or none, but stored fewer entries) ends where the offset field
// points, when the rows fit the file only from there.
TEST(BmpFile, ShortPaletteEndsWhereTheOffsetPoints)
{
    // stored is how many entries the file really holds. For "252 of 256" with four-byte entries,
    // the header counts 16 bytes that are not there.
    const struct
    {
        const char* name;
        int bits;
        int headerSize;
        int colorsUsed;
        int stored;
    } cases[] = {
        {"8-bit long OS/2, 252 of 256", 8, 64, 0, 252},
        {"8-bit, 250 of 256", 8, 40, 0, 250},
        {"8-bit short OS/2, 100 of 256", 8, 16, 0, 100},
        {"8-bit, 20 of the 30 declared", 8, 40, 30, 20},
        {"4-bit, 12 of 16", 4, 124, 0, 12},
        {"1-bit core, 1 of 2", 1, 12, 0, 1},
    };
    for (const auto& c : cases) {
        FixtureFolder folder;
        FixtureBmpOptions o;
        o.width = 13;
        o.height = 6;
        o.bits = c.bits;
        o.headerSize = c.headerSize;
        o.colorsUsed = c.colorsUsed;
        o.paletteEntries = c.stored;
        ASSERT_NO_FATAL_FAILURE(ExpectEveryReadGivesThePicture(folder, o, c.name));
    }
}

// An offset that points inside the palette but not to an entry's start, with
// rows that do not fit from the palette's end, is a cut file.
TEST(BmpFile, ShortPaletteWithAnOffsetBetweenEntriesIsACutFile)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.bits = 8;
    o.paletteEntries = 200;
    auto bytes = FixtureBmp(o);
    // 54 + 800 - 2 = 852 is two bytes before the end of the 200 stored four-byte entries, so it is
    // not the start of any entry.
    const std::uint32_t offset = 14 + 40 + 200 * 4 - 2;
    std::memcpy(&bytes[10], &offset, 4);
    const std::string path = folder.Path("between.bmp");
    WriteFixtureFile(path, bytes);
    CImage image;
    EXPECT_EQ(CBMPFile().Read(path, &image), ImageFileReadFailed);
    EXPECT_EQ(ReadBuffer(path).result, ImageFileReadFailed);
}

// A bitmap has no mask: palette entries' reserved byte never reaches the
// buffer's fourth byte.
TEST(BmpFile, PaletteReservedByteIsNotAMask)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.bits = 8;
    // Every palette entry's reserved byte is 0xFF, and the buffer's fourth byte must still stay 0.
    o.paletteReserved = 0xFF;
    BufferRead r = ReadBuffer(WriteBmp(folder, o));
    ASSERT_EQ(r.result, ImageFileOk);
    for (int i = 0; i < o.width * o.height; ++i)
        ASSERT_EQ(r.pixels.get()[i * 4 + 3], 0);
}

TEST(BmpFile, ShortFilesAndMissingFiles)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    auto bytes = FixtureBmp(o);
    // A 14-byte file header plus a 40-byte info header; the rows of the default file begin after
    // them.
    const std::size_t headers = 54;
    // Rows cut short are a damaged file, not a picture with black rows.
    auto cut = bytes;
    cut.resize(headers + 30);
    WriteFixtureFile(folder.Path("cut.bmp"), cut);
    EXPECT_EQ(ReadBuffer(folder.Path("cut.bmp")).result, ImageFileReadFailed);

    auto none = bytes;
    // Cut exactly where the rows begin: the headers are whole but there is no pixel data.
    none.resize(headers);
    WriteFixtureFile(folder.Path("none.bmp"), none);
    EXPECT_EQ(ReadBuffer(folder.Path("none.bmp")).result, ImageFileReadFailed);
    auto header = bytes;
    // 20 bytes ends inside the info header; 10 bytes ends inside the file header.
    header.resize(20);
    WriteFixtureFile(folder.Path("header.bmp"), header);
    EXPECT_EQ(ReadBuffer(folder.Path("header.bmp")).result, ImageFileReadFailed);
    header.resize(10);
    WriteFixtureFile(folder.Path("tiny.bmp"), header);
    EXPECT_EQ(ReadBuffer(folder.Path("tiny.bmp")).result, ImageFileReadFailed);

    // A missing file and a directory with the file's name both answer ImageFileMissing.
    EXPECT_EQ(ReadBuffer(folder.Path("missing.bmp")).result, ImageFileMissing);
    std::filesystem::create_directory(folder.Path("dir.bmp"));
    EXPECT_EQ(ReadBuffer(folder.Path("dir.bmp")).result, ImageFileMissing);
}

} // namespace

namespace {

struct CutCase
{
    const char* name;
    int bits;
};

class BmpCutRows : public ::testing::TestWithParam<CutCase>
{
};

// Uncompressed rows cut inside the pixel data fail; a file lacking only the
// last row's padding (some writers leave it out) still reads whole.
TEST_P(BmpCutRows, CutPixelDataFailsAndMissingLastPaddingReads)
{
    const CutCase& c = GetParam();
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.width = 13; // every depth pads its rows
    o.height = 4;
    o.bits = c.bits;
    const auto bytes = FixtureBmp(o);
    // Stride rounds each row up to whole 4-byte words. At 24 bits, 13 * 24 = 312 bits gives (312 +
    // 31) / 32 * 4 = 40 bytes, of which (312 + 7) / 8 = 39 hold pixels.
    const std::size_t stride = ((static_cast<std::size_t>(o.width) * c.bits + 31) / 32) * 4;
    const std::size_t lastRow = (static_cast<std::size_t>(o.width) * c.bits + 7) / 8;
    // Width 13 makes this hold at every depth; otherwise the unpadded file would be the same as
    // the whole one.
    ASSERT_LT(lastRow, stride);

    auto unpadded = bytes;
    // Drops only the last row's padding: 1 byte at 24 bits, 2 at 1 bit.
    unpadded.resize(bytes.size() - (stride - lastRow));
    WriteFixtureFile(folder.Path("unpadded.bmp"), unpadded);
    BufferRead r = ReadBuffer(folder.Path("unpadded.bmp"));
    ASSERT_EQ(r.result, ImageFileOk);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x)
            ASSERT_TRUE(SameColour(FixtureBufferPixel(r.pixels.get(), o.width, o.height, x, y),
                                   FixtureBmpPixel(o, x, y)))
                << x << "," << y;
    CImage whole;
    EXPECT_EQ(CBMPFile().Read(folder.Path("unpadded.bmp"), &whole), ImageFileOk);

    auto cut = bytes;
    // One byte more removed cuts into the pixel data, which must fail.
    cut.resize(bytes.size() - (stride - lastRow) - 1);
    WriteFixtureFile(folder.Path("cut.bmp"), cut);
    EXPECT_EQ(ReadBuffer(folder.Path("cut.bmp")).result, ImageFileReadFailed);
    CImage image;
    EXPECT_EQ(CBMPFile().Read(folder.Path("cut.bmp"), &image), ImageFileReadFailed);
    // Two whole strides short means half of the four rows are missing.
    cut.resize(bytes.size() - stride * 2);
    WriteFixtureFile(folder.Path("half.bmp"), cut);
    EXPECT_EQ(ReadBuffer(folder.Path("half.bmp")).result, ImageFileReadFailed);
    EXPECT_EQ(CBMPFile().Read(folder.Path("half.bmp"), &image), ImageFileReadFailed);
}

// Each of these depths pads a 13-pixel row; 32 bits has no padding and is tested on its own below.
INSTANTIATE_TEST_SUITE_P(Depths, BmpCutRows,
                         ::testing::Values(CutCase{"Bits1", 1}, CutCase{"Bits4", 4}, CutCase{"Bits8", 8},
                                           CutCase{"Bits24", 24}),
                         [](const auto& info) { return std::string(info.param.name); });

// 16384 x 16384 declared by a file of 438 bytes: every reader of every depth
// refuses it before a block of the declared size is allocated.
TEST(BmpFile, HugeDeclaredSizeInATinyFileIsRefusedWithoutAllocating)
{
    FixtureFolder folder;
    for (int bits : {1, 4, 8, 24, 32}) {
        SCOPED_TRACE(bits);
        FixtureBmpOptions o;
        o.bits = bits;
        // A full 1024-byte 8-bit palette would not fit in 438 bytes; 16 entries take 64 bytes and
        // leave room for rows.
        o.colorsUsed = bits == 8 ? 16 : 0; // a palette that leaves room for rows in 438 bytes
        auto bytes = FixtureBmp(o);
        const std::uint32_t side = 16384;
        std::memcpy(&bytes[18], &side, 4);
        std::memcpy(&bytes[22], &side, 4);
        // Both sides are declared as 16384 while the file is padded or cut to 438 bytes.
        bytes.resize(438, 0);
        const std::string path = folder.Path("huge.bmp");
        WriteFixtureFile(path, bytes);
        // Resetting the largest request means the check below sees only this read. At most 4096
        // bytes shows that no block of the declared size was asked for.
        PageAllocResetLargestRequest();
        CImage image;
        // 32 bits goes through the two readers that take it; the other depths go through
        // ReadBuffer, Read and ReadScaled.
        if (bits == 32) {
            std::uint8_t* raw = nullptr;
            SIZE size{};
            EXPECT_EQ(CBMPFile().ReadRaw32(path, &raw, &size), ImageFileReadFailed);
            EXPECT_EQ(raw, nullptr);
            EXPECT_EQ(CBMPFile().ReadWithMask(path, &image), ImageFileReadFailed);
        } else {
            EXPECT_EQ(ReadBuffer(path).result, ImageFileReadFailed);
            EXPECT_EQ(CBMPFile().Read(path, &image), ImageFileReadFailed);
            SIZE size{};
            double scale = 0;
            EXPECT_EQ(CBMPFile().ReadScaled(path, &image, 50, 50, &size, &scale, 0, 1, nullptr),
                      ImageFileReadFailed);
        }
        EXPECT_LE(PageAllocLargestRequest(), 4096u);
    }
}

// 32-bit rows have no padding: a file cut anywhere inside its pixel data is
// refused by both 32-bit readers, the whole file reads.
TEST(BmpFile, ThirtyTwoBitsCutInsideThePixelDataFail)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.width = 13;
    o.height = 4;
    o.bits = 32;
    const auto bytes = FixtureBmp(o);
    const std::size_t stride = 13 * 4;
    // 32-bit rows are 13 * 4 = 52 bytes with no padding, so one byte short already cuts a pixel,
    // and 54 + 52 leaves a single row after the headers.
    const struct
    {
        const char* name;
        std::size_t size;
        int result;
    } cases[] = {{"whole", bytes.size(), ImageFileOk},
                 {"one byte short", bytes.size() - 1, ImageFileReadFailed},
                 {"half the rows", bytes.size() - stride * 2, ImageFileReadFailed},
                 {"one row", 54 + stride, ImageFileReadFailed}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> cut(bytes.begin(),
                                            bytes.begin() + static_cast<std::ptrdiff_t>(c.size));
        const std::string path = folder.Path("cut32.bmp");
        WriteFixtureFile(path, cut);
        std::uint8_t* raw = nullptr;
        SIZE size{};
        EXPECT_EQ(CBMPFile().ReadRaw32(path, &raw, &size), c.result);
        // A buffer comes back only when the read succeeds, and the image is valid only then.
        EXPECT_EQ(raw != nullptr, c.result == ImageFileOk);
        PageFree(raw);
        CImage image;
        EXPECT_EQ(CBMPFile().ReadWithMask(path, &image), c.result);
        EXPECT_EQ(image.IsValid(), c.result == ImageFileOk);
    }
}

// Reads the whole file so two encodings can be compared byte for byte.
std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The rows read batch by batch as an encoder takes them give the very file
// that encoding the whole picture read at once gives, whichever way the rows
// are stored and however the last batch falls short.
TEST(BmpFile, ThirtyTwoBitRowsEncodedBatchByBatchGiveTheWholePicturesEff)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        FixtureFolder folder;
        FixtureBmpOptions o;
        o.width = 37;
        // 70 rows leave a short last batch.
        o.height = 70; // two whole batches and six rows
        o.bits = 32;
        o.topDown = topDown;
        const std::string path = WriteBmp(folder, o);

        std::uint8_t* raw = nullptr;
        SIZE size{};
        ASSERT_EQ(CBMPFile().ReadRaw32(path, &raw, &size), ImageFileOk);
        const PageBuffer pixels(raw);
        // The alpha plane is split off the raw rows at stride size.cx * 4, so the whole-picture
        // EFF gets the same pixels and plane the batched path sees.
        const PageBuffer plane(ExtractAlphaPlane(raw, size.cx * 4, size.cy));
        ASSERT_NE(plane.get(), nullptr);
        const std::string whole = folder.Path("whole.eff");
        ASSERT_EQ(CEFFFile().WriteBuffer(whole, pixels.get(), plane.get(), size.cx, size.cy), ImageFileOk);

        const std::string batched = folder.Path("batched.eff");
        int asked = 0;
        // ReadRaw32Rows calls the callback once with the size and a row source. WriteRows pulls
        // the rows from that source, and its result becomes the result of ReadRaw32Rows.
        EXPECT_EQ(CBMPFile().ReadRaw32Rows(path,
                                           [&](int width, int height, IJpegBatchSource& rows) {
                                               ++asked;
                                               return CEFFFile().WriteRows(batched, width, height, rows, 0,
                                                                           90);
                                           }),
                  ImageFileOk);
        EXPECT_EQ(asked, 1);
        // For both row orders, the batched file must match the whole-picture file byte for byte.
        EXPECT_EQ(FileBytes(batched), FileBytes(whole));
    }
}

TEST(BmpFile, ThirtyTwoBitRowsOfACutOrForeignFileAreNeverHandedOn)
{
    FixtureFolder folder;
    FixtureBmpOptions o;
    o.width = 13;
    o.height = 40;
    o.bits = 32;
    std::vector<std::uint8_t> bytes = FixtureBmp(o);
    // Dropping the last byte cuts the final pixel.
    bytes.pop_back();
    const std::string cut = folder.Path("cut.bmp");
    WriteFixtureFile(cut, bytes);
    // The same options at 24 bits give a file the 32-bit row reader refuses.
    o.bits = 24;
    const std::string plain = WriteBmp(folder, o, "plain.bmp");
    const struct
    {
        const char* name;
        std::string path;
        int result;
    } cases[] = {{"one byte short", cut, ImageFileReadFailed},
                 {"24 bits", plain, ImageFileUnsupported},
                 {"missing", folder.Path("none.bmp"), ImageFileMissing}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool used = false;
        EXPECT_EQ(CBMPFile().ReadRaw32Rows(c.path,
                                           [&](int, int, IJpegBatchSource&) {
                                               used = true;
                                               return ImageFileOk;
                                           }),
                  c.result);
        // In each of these cases the file is rejected before the callback is ever called.
        EXPECT_FALSE(used);
    }
    // What the user of the rows returns is the result.
    o.bits = 32;
    const std::string whole = WriteBmp(folder, o, "whole.bmp");
    // The ImageFileOpenFailed returned by the callback comes back unchanged.
    EXPECT_EQ(
        CBMPFile().ReadRaw32Rows(whole, [](int, int, IJpegBatchSource&) { return ImageFileOpenFailed; }),
        ImageFileOpenFailed);
}

} // namespace
