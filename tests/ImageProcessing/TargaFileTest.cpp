/*
 * Tests the Targa decoder on files built byte by byte or by the fixture. ParseTargaHeader reads
 * the header from the front of the bytes, and IsAcceptedTargaHeader judges it separately.
 * DecodeTargaPixels then uses that parsed header to fill a PageBuffer with 4 bytes per pixel,
 * bottom row first, in the order blue, green, red, then a mask value of 255 minus alpha.
 * CTargaFile does the same from a path on disk, adding missing-file, refused-header, cut-file and
 * maximum-size results.
 */
#include "ImageProcessing/TargaFile.h"

#include "ImageProcessing/Image.h"
#include "ImageProcessing/support/FixtureImage.h"
#include "ImageProcessing/support/FixtureTarga.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// One decode case: the fixture's depth, packing, vertical origin and descriptor alpha count.
// rightFirst defaults to false, so four-field cases leave it out.
struct TargaCase
{
    // The instantiation's lambda turns this into the test-name suffix, so it must stay a valid
    // gtest name.
    const char* name;
    int depth;
    bool runLength;
    bool topFirst;
    // The alpha bit count written into the image descriptor, which is 0 for the 24-bit cases.
    int alphaBits;
    bool rightFirst = false;
};

class TargaDecode : public ::testing::TestWithParam<TargaCase>
{
};

// Every accepted kind decodes to the same bottom-up picture, whatever the
// file's compression and origin (bottom or top, left or right).
TEST_P(TargaDecode, GivesThePictureBottomRowFirst)
{
    const TargaCase& c = GetParam();
    FixtureTargaOptions o;
    o.width = 7;
    o.height = 4;
    o.depth = c.depth;
    o.runLength = c.runLength;
    o.topFirst = c.topFirst;
    o.alphaBits = c.alphaBits;
    o.rightFirst = c.rightFirst;
    // The file is an in-memory byte vector, so the parse and decode calls touch no disk.
    const auto file = FixtureTarga(o);

    TargaHeader header;
    // The header must parse before it can be judged or decoded, because both later calls take the
    // parsed header.
    ASSERT_TRUE(ParseTargaHeader(file, &header));
    ASSERT_TRUE(IsAcceptedTargaHeader(header));
    EXPECT_EQ(header.width, 7);
    EXPECT_EQ(header.height, 4);
    PageBuffer pixels;
    ASSERT_EQ(DecodeTargaPixels(file, header, &pixels), ImageFileOk);
    for (int y = 0; y < o.height; ++y)
        for (int x = 0; x < o.width; ++x) {
            // Buffer row 0 is the picture's bottom row, so picture row y (counted from the top)
            // sits at row height-1-y. For example, with height 4, y 0 starts at byte (3*7+x)*4.
            const std::uint8_t* p = pixels.get() + ((o.height - 1 - y) * o.width + x) * 4;
            const FixturePixel want = FixtureTargaPixel(o, x, y);
            // A 24-bit file carries no alpha, so every pixel must be opaque with mask 0. For 32
            // bits, alpha 255 gives 0 and alpha 0 gives 255.
            const int mask = c.depth == 32 ? 255 - want.a : 0;
            ASSERT_EQ(p[0], want.b) << x << "," << y;
            ASSERT_EQ(p[1], want.g) << x << "," << y;
            ASSERT_EQ(p[2], want.r) << x << "," << y;
            ASSERT_EQ(p[3], mask) << x << "," << y;
        }
}

// The cases mix packing, depth, vertical origin and alpha count. Only the last four pass the sixth
// field to store rows right to left.
INSTANTIATE_TEST_SUITE_P(Kinds, TargaDecode,
                         ::testing::Values(TargaCase{"Raw24BottomUp", 24, false, false, 0},
                                           TargaCase{"Raw24TopDown", 24, false, true, 0},
                                           TargaCase{"Raw32Alpha8", 32, false, false, 8},
                                           TargaCase{"Raw32NoAlphaTopDown", 32, false, true, 0},
                                           TargaCase{"Rle24BottomUp", 24, true, false, 0},
                                           TargaCase{"Rle24TopDown", 24, true, true, 0},
                                           TargaCase{"Rle32Alpha8TopDown", 32, true, true, 8},
                                           TargaCase{"Rle32NoAlpha", 32, true, false, 0},
                                           TargaCase{"Raw24RightToLeft", 24, false, false, 0, true},
                                           TargaCase{"Raw32RightToLeftTopDown", 32, false, true, 8, true},
                                           TargaCase{"Rle24RightToLeft", 24, true, false, 0, true},
                                           TargaCase{"Rle32RightToLeftTopDown", 32, true, true, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 32-bit file's fourth byte is its alpha whatever alpha bits the descriptor
// counts, as other readers take it; but where it counts none and every fourth
// byte is 0 the bytes only pad the pixels, and the picture is opaque. An
// opaque alpha of 255 is an opaque mask value 0, not a transparent one.
TEST(TargaDecode, FourthByteIsAlphaUnlessItOnlyPads)
{
    // Traces: {0,0,0} has no alpha bits and all-zero fourth bytes, so those bytes only pad and the
    // mask is 0. {8,0,255} counts 8 bits, so the same zeros are real alpha and the mask is 255.
    // {3,-1,-1} shows that an odd count still takes the byte as alpha.
    const struct
    {
        int alphaBits;
        int fourthByte; // -1: varying
        int mask;       // -1: 255 - each pixel's fourth byte
    } cases[] = {{0, 255, 0}, {8, 255, 0}, {0, 0, 0}, {8, 0, 255}, {0, -1, -1}, {8, -1, -1}, {3, -1, -1}};
    for (const auto& c : cases)
        for (const bool runLength : {false, true}) {
            FixtureTargaOptions o;
            o.depth = 32;
            o.alphaBits = c.alphaBits;
            o.fourthByte = c.fourthByte;
            o.runLength = runLength;
            // Storing rows right to left here also checks that the mask moves with its pixel when
            // the decoder flips each row.
            o.rightFirst = true;
            const auto file = FixtureTarga(o);
            TargaHeader header;
            ASSERT_TRUE(ParseTargaHeader(file, &header));
            PageBuffer pixels;
            ASSERT_EQ(DecodeTargaPixels(file, header, &pixels), ImageFileOk);
            for (int y = 0; y < o.height; ++y)
                for (int x = 0; x < o.width; ++x) {
                    const int want = c.mask >= 0 ? c.mask : 255 - FixtureTargaPixel(o, x, y).a;
                    ASSERT_EQ(pixels.get()[((o.height - 1 - y) * o.width + x) * 4 + 3], want)
                        << "bits " << c.alphaBits << " fourth " << c.fourthByte << " rle " << runLength << " "
                        << x << "," << y;
                }
        }
}

// A 32-bit file whose fourth byte is always 255 has mask 0 everywhere, like the 24-bit file from
// the default options. So the two whole buffers must match byte for byte.
TEST(TargaDecode, TwentyFourAndThirtyTwoBitsGiveTheSameColours)
{
    FixtureTargaOptions o24, o32;
    o32.depth = 32;
    o32.alphaBits = 8;
    o32.fourthByte = 255;
    PageBuffer a, b;
    TargaHeader h24, h32;
    const auto f24 = FixtureTarga(o24), f32 = FixtureTarga(o32);
    ASSERT_TRUE(ParseTargaHeader(f24, &h24) && ParseTargaHeader(f32, &h32));
    ASSERT_EQ(DecodeTargaPixels(f24, h24, &a), ImageFileOk);
    ASSERT_EQ(DecodeTargaPixels(f32, h32, &b), ImageFileOk);
    // This compares 5 by 3 pixels at 4 bytes each, the fixture's default size as the CTargaFile
    // test below also reports.
    EXPECT_EQ(std::memcmp(a.get(), b.get(), 5 * 3 * 4), 0);
}

TEST(TargaDecode, DataEndingEarlyIsAReadFailure)
{
    for (bool runLength : {false, true}) {
        FixtureTargaOptions o;
        o.runLength = runLength;
        auto file = FixtureTarga(o);
        // Dropping the last byte cuts the final pixel only. The header at the front still parses,
        // so the failure must come from the decode.
        file.pop_back();
        TargaHeader header;
        ASSERT_TRUE(ParseTargaHeader(file, &header));
        PageBuffer pixels;
        EXPECT_EQ(DecodeTargaPixels(file, header, &pixels), ImageFileReadFailed) << runLength;
        // A failed decode hands back no partial buffer.
        EXPECT_EQ(pixels, nullptr);
    }
}

// A run longer than the picture fills the picture and stops there.
TEST(TargaDecode, RunPastThePictureIsBounded)
{
    FixtureBytes b;
    // These are the 18 TGA header bytes: no ID and no colour map, image type 10 (run-length true
    // colour), origin 0,0, width 3, height 2, depth 24 and descriptor 0.
    b.U8(0).U8(0).U8(10).U16(0).U16(0).U8(0).U16(0).U16(0).U16(3).U16(2).U8(24).U8(0);
    // The set high bit marks a run, and the low seven bits 127 plus one give the count, far more
    // than the 3 by 2 picture holds.
    b.U8(0xFF).U8(1).U8(2).U8(3); // 128 pixels for a picture of 6
    TargaHeader header;
    ASSERT_TRUE(ParseTargaHeader(b.Bytes(), &header));
    PageBuffer pixels;
    ASSERT_EQ(DecodeTargaPixels(b.Bytes(), header, &pixels), ImageFileOk);
    // Byte 2 of each pixel is red, which the packet set to 3. All six pixels must carry it even
    // though the run overflows.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(pixels.get()[i * 4 + 2], 3);
}

TEST(TargaDecode, UnusableSizesAreRefused)
{
    // A zero width or a zero height each get their own refusal.
    for (auto [w, h] : {std::pair{0, 4}, std::pair{4, 0}}) {
        FixtureBytes b;
        // The 48 zero bytes fill a 4 by 4 picture at 3 bytes a pixel, so short data cannot be the
        // reason for the refusal.
        b.U8(0).U8(0).U8(2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(w).U16(h).U8(24).U8(0).Zeros(48);
        TargaHeader header;
        ASSERT_TRUE(ParseTargaHeader(b.Bytes(), &header));
        PageBuffer pixels;
        EXPECT_EQ(DecodeTargaPixels(b.Bytes(), header, &pixels), ImageFileUnsupported);
    }
}

TEST(TargaHeader, OnlyPlainTrueColourIsAccepted)
{
    // One header byte to overwrite: its offset, its new value, and whether the header should still
    // be accepted.
    struct Field
    {
        std::size_t at;
        std::uint8_t value;
        bool accepted;
    } fields[] = {{0, 4, false},  {1, 1, false},   {2, 1, false},  {2, 3, false},  {2, 9, false},
                  {2, 11, false}, {16, 16, false}, {16, 8, false}, {16, 32, true}, {2, 10, true}};
    for (const Field& f : fields) {
        // Each field changes alone on an otherwise default file, so every refusal is traced to one
        // byte.
        auto file = FixtureTarga({});
        file[f.at] = f.value;
        TargaHeader header;
        // Parsing succeeds for every one of these values, because acceptance is decided only by
        // IsAcceptedTargaHeader.
        ASSERT_TRUE(ParseTargaHeader(file, &header));
        EXPECT_EQ(IsAcceptedTargaHeader(header), f.accepted) << f.at << "=" << int(f.value);
    }
    TargaHeader header;
    // Seventeen bytes is one short of the 18-byte header, so even parsing fails.
    EXPECT_FALSE(ParseTargaHeader(std::vector<std::uint8_t>(17, 0), &header));
}

} // namespace

namespace {

// Read fills a CImage, while ReadBuffer hands back a pixel buffer and a separate
// one-byte-per-pixel mask plane that the caller then owns.
TEST(TargaFile, ReadGivesTheImageAndReadBufferThePlane)
{
    FixtureFolder folder;
    FixtureTargaOptions o;
    o.width = 6;
    o.height = 5;
    o.depth = 32;
    o.alphaBits = 8;
    o.runLength = true;
    o.topFirst = true;
    const std::string path = folder.Path("a.tga");
    WriteFixtureFile(path, FixtureTarga(o));

    CImage image;
    ASSERT_EQ(CTargaFile().Read(path, &image), ImageFileOk);
    ASSERT_EQ(image.GetWidth(), 6);
    ASSERT_EQ(image.GetHeight(), 5);
    std::uint8_t* pixels = nullptr;
    std::uint8_t* plane = nullptr;
    SIZE size{};
    // The last argument is the maximum size, and null sets no limit.
    ASSERT_EQ(CTargaFile().ReadBuffer(path, &pixels, &plane, &size, nullptr), ImageFileOk);
    // The PageBuffers take ownership of both returned buffers so the test frees them.
    PageBuffer ownPixels(pixels), ownPlane(plane);
    EXPECT_EQ(size.cx, 6);
    EXPECT_EQ(size.cy, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const FixturePixel want = FixtureTargaPixel(o, x, y);
            ASSERT_TRUE(SameColour(FixtureImagePixel(image, x, y), want));
            ASSERT_TRUE(SameColour(FixtureBufferPixel(pixels, 6, 5, x, y), want));
            // The plane runs bottom row first like the pixels, so with height 5, picture row y is
            // plane row 4-y. Each byte is 255 minus alpha.
            ASSERT_EQ(plane[(4 - y) * 6 + x], 255 - want.a);
        }
}

TEST(TargaFile, MaximumMissingFilesAndRefusedHeaders)
{
    FixtureFolder folder;
    FixtureTargaOptions o;
    const std::string path = folder.Path("a.tga");
    WriteFixtureFile(path, FixtureTarga(o));
    std::uint8_t* pixels = nullptr;
    SIZE size{};
    // A maximum width of 4 is below the file's width of 5, which cancels the read.
    const SIZE maximum{4, -1};
    EXPECT_EQ(CTargaFile().ReadBuffer(path, &pixels, nullptr, &size, &maximum), ImageFileCancelled);
    // A cancelled read allocates nothing but still reports the file's size through size.
    EXPECT_EQ(pixels, nullptr);
    EXPECT_EQ(size.cx, 5);
    EXPECT_EQ(size.cy, 3);
    // Asking for no pixel buffer at all is a failed check rather than a read.
    EXPECT_EQ(CTargaFile().ReadBuffer(path, nullptr, nullptr, &size, nullptr), ImageFileCheckFailed);

    CImage image;
    EXPECT_EQ(CTargaFile().Read(folder.Path("missing.tga"), &image), ImageFileMissing);
    auto colourMapped = FixtureTarga(o);
    // Setting colour map type 1 makes the header refused, which reports as unsupported rather than
    // as a read failure.
    colourMapped[1] = 1;
    WriteFixtureFile(folder.Path("map.tga"), colourMapped);
    EXPECT_EQ(CTargaFile().Read(folder.Path("map.tga"), &image), ImageFileUnsupported);
    auto cut = FixtureTarga(o);
    // Thirty bytes are the 18-byte header plus 12 pixel bytes, short of the 45 that 5 by 3 at 3
    // bytes needs.
    cut.resize(30);
    WriteFixtureFile(folder.Path("cut.tga"), cut);
    EXPECT_EQ(CTargaFile().Read(folder.Path("cut.tga"), &image), ImageFileReadFailed);
    // Three bytes cannot hold a header, which is a read failure too.
    WriteFixtureFile(folder.Path("tiny.tga"), {0, 0, 2});
    EXPECT_EQ(CTargaFile().Read(folder.Path("tiny.tga"), &image), ImageFileReadFailed);
    // No scaled reader and no writer.
    double scale = 0;
    EXPECT_EQ(CTargaFile().ReadScaled(path, &image, 9, 9, &size, &scale, 0, 1, nullptr),
              ImageFileUnsupported);
    EXPECT_EQ(CTargaFile().Write(path, &image), ImageFileNoMemory);
}

} // namespace

namespace {

// A 3 x 2 picture whose rows share colours at their ends, so that runs cross
// from one stored row to the next whatever the corner the file starts from:
// top row A A B, bottom row B C C.
struct CornerCase
{
    const char* name;
    std::uint8_t descriptorBits; // bits 5 (top first) and 4 (right first)
    const char* storedOrder;     // the picture's pixels in the order the file holds them
};

class TargaCorner : public ::testing::TestWithParam<CornerCase>
{
};

// Maps a letter to distinct channel bytes. A gives 10, 100, 200 and alpha 40, B gives 11, 101, 201
// and 110, and C gives 12, 102, 202 and 180, so any swap of channel or pixel shows.
std::vector<std::uint8_t> CornerPixel(char name, int depth)
{
    // blue, green, red (and alpha): each channel apart from the others and the
    // alpha apart from every colour byte
    const std::uint8_t v = static_cast<std::uint8_t>(name - 'A');
    std::vector<std::uint8_t> p{static_cast<std::uint8_t>(10 + v), static_cast<std::uint8_t>(100 + v),
                                static_cast<std::uint8_t>(200 + v)};
    if (depth == 32)
        p.push_back(static_cast<std::uint8_t>(40 + 70 * v));
    return p;
}

// Greedy run-length packets over the whole stored sequence, crossing row ends.
std::vector<std::uint8_t> RunLengthPackets(const std::string& order, int depth)
{
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < order.size();) {
        // Counts how many times order[i] repeats from position i. The six-letter orders keep every
        // run well under the 128 a packet can hold.
        std::size_t same = 1;
        while (i + same < order.size() && order[i + same] == order[i])
            ++same;
        if (same > 1) {
            // A run packet sets the high bit and stores count minus one, so "CC" gives 0x81
            // followed by one C pixel.
            out.push_back(static_cast<std::uint8_t>(0x80 | (same - 1)));
            const auto p = CornerPixel(order[i], depth);
            out.insert(out.end(), p.begin(), p.end());
        } else {
            // Header 0 is a raw packet of exactly one pixel.
            out.push_back(0);
            const auto p = CornerPixel(order[i], depth);
            out.insert(out.end(), p.begin(), p.end());
        }
        // Runs are taken greedily across row ends. In "CCBBAA", the pair BB spans the end of the
        // first stored row and the start of the second.
        i += same;
    }
    return out;
}

// Every corner, uncompressed and run-length, 24 and 32 bits, decodes to the
// same picture, checked against the bytes written out by hand.
TEST_P(TargaCorner, EveryKindGivesThePictureUpright)
{
    const CornerCase& c = GetParam();
    for (const int depth : {24, 32})
        for (const bool runLength : {false, true}) {
            FixtureBytes b;
            // Type 10 is run-length true colour and 2 is uncompressed.
            b.U8(0).U8(0).U8(runLength ? 10 : 2).U16(0).U16(0).U8(0).U16(0).U16(0).U16(3).U16(2);
            // 32-bit files also count 8 alpha bits in the descriptor, so the fourth byte is alpha.
            b.U8(depth).U8(c.descriptorBits | (depth == 32 ? 8 : 0));
            if (runLength) {
                b.Raw(RunLengthPackets(c.storedOrder, depth));
            } else {
                for (const char* p = c.storedOrder; *p; ++p)
                    b.Raw(CornerPixel(*p, depth));
            }
            TargaHeader header;
            ASSERT_TRUE(ParseTargaHeader(b.Bytes(), &header));
            ASSERT_TRUE(IsAcceptedTargaHeader(header));
            PageBuffer pixels;
            ASSERT_EQ(DecodeTargaPixels(b.Bytes(), header, &pixels), ImageFileOk);
            // Bottom row first: B C C, then A A B.
            const char* bottomUp = "BCCAAB";
            for (int i = 0; i < 6; ++i) {
                const auto want = CornerPixel(bottomUp[i], depth);
                // The buffer is contiguous bottom row first, so i 0 to 2 is the bottom row and 3
                // to 5 the top.
                const std::uint8_t* got = pixels.get() + i * 4;
                const std::string where = std::string(c.name) + " depth " + std::to_string(depth) +
                                          (runLength ? " rle" : " raw") + " pixel " + std::to_string(i);
                EXPECT_EQ(got[0], want[0]) << where;
                EXPECT_EQ(got[1], want[1]) << where;
                EXPECT_EQ(got[2], want[2]) << where;
                // The mask is 255 minus CornerPixel's alpha, for example 215 for A, and 0 at 24
                // bits.
                EXPECT_EQ(got[3], depth == 32 ? 255 - want[3] : 0) << where;
            }
        }
}

// Taking TopRight as an example, the top row read right to left gives B A A, then the bottom row
// gives C C B.
INSTANTIATE_TEST_SUITE_P(Corners, TargaCorner,
                         ::testing::Values(CornerCase{"BottomLeft", 0x00, "BCCAAB"},
                                           CornerCase{"BottomRight", 0x10, "CCBBAA"},
                                           CornerCase{"TopLeft", 0x20, "AABBCC"},
                                           CornerCase{"TopRight", 0x30, "BAACCB"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
