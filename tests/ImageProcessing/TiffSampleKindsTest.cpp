// Grey samples of every depth, white-is-zero and signed ones, in every
// storage layout, and CIELab against the colour science itself: the pixels
// the TIFF reader gives, compared value by value with what the file means.
#include "ImageProcessing/TiffFile.h"

#include "ImageProcessing/support/FixtureFiles.h"

#include <tiffio.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Storage variants: BigEndianTiles writes tiles with big-endian byte order, Lzw compresses the one
// strip, ReversedBits stores each byte's bits in the opposite fill order, Strips cuts the rows
// into strips of two, and OneStrip keeps all rows in a single strip.
enum class Layout { OneStrip, Strips, Tiles, BigEndianTiles, Lzw, ReversedBits };

// One file to write: its depth, its photometric tag value, its sample format tag value and its
// storage layout.
struct GreyFile
{
    std::uint16_t bits;
    std::uint16_t photometric;
    std::uint16_t format;
    Layout layout;
};

constexpr std::uint32_t kWidth = 37; // past two tiles of 16, and rows that end inside a byte
// 21 rows leave a bottom tile row of 5 rows, and with strips of two a last strip of a single row.
constexpr std::uint32_t kHeight = 21;
constexpr std::uint32_t kTile = 16;

// The stored sample of pixel (x, y), y = 0 the top row: every value of the
// depth appears, differently along rows and columns.
unsigned StoredSample(const GreyFile& f, std::uint32_t x, std::uint32_t y)
{
    // `values` is 2^bits, so the result covers 0..values-1; for example, with 2 bits at (3, 2):
    // (15 + 6 + 6) % 4 = 3.
    const unsigned values = 1u << f.bits;
    return (x * 5 + y * 3 + x * y) % values;
}

void PutSample(std::vector<std::uint8_t>& row, std::uint32_t x, unsigned bits, unsigned value)
{
    // Samples are packed from the most significant bit down; with the depths used here (1, 2, 4
    // and 8), no sample crosses a byte.
    const std::uint32_t bit = x * bits;
    // The value is ORed in, so `row` must start zeroed; for example, with 2 bits and x = 5, the
    // bit offset is 10, the byte is 1 and the shift is 8 - 2 - 2 = 4.
    row[bit / 8] |= static_cast<std::uint8_t>(value << (8 - bits - bit % 8));
}

bool WriteGreyTiff(const std::string& path, const GreyFile& f)
{
    // "wb" writes a big-endian file and "wl" a little-endian one.
    TIFF* tif = TIFFOpen(path.c_str(), f.layout == Layout::BigEndianTiles ? "wb" : "wl");
    if (!tif)
        return false;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, kHeight);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, f.bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, f.photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, f.format);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    if (f.layout == Layout::Lzw) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // Only the 8-bit LZW files get the horizontal predictor; lower depths are LZW alone.
        if (f.bits == 8)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    if (f.layout == Layout::ReversedBits)
        TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
    bool ok = true;
    if (f.layout == Layout::Tiles || f.layout == Layout::BigEndianTiles) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
        // Bytes in one 16-pixel tile row: 2 at 1 bit, 4 at 2 bits, 8 at 4 bits, 16 at 8 bits.
        const std::size_t rowBytes = kTile * f.bits / 8;
        // Tiles start at ty 0 and 16 and at tx 0, 16 and 32, which makes six tiles; the right and
        // bottom ones are only partly inside the image.
        for (std::uint32_t ty = 0; ty < kHeight; ty += kTile)
            for (std::uint32_t tx = 0; tx < kWidth; tx += kTile) {
                // The tile starts zeroed, so its part outside the image stays 0.
                std::vector<std::uint8_t> tile(static_cast<std::size_t>(TIFFTileSize(tif)), 0);
                // Both bounds stop at the image edge: the bottom tiles hold rows 16..20 only, and
                // the right ones hold columns 32..36.
                for (std::uint32_t y = 0; y < kTile && ty + y < kHeight; ++y) {
                    std::vector<std::uint8_t> row(rowBytes, 0);
                    for (std::uint32_t x = 0; x < kTile && tx + x < kWidth; ++x)
                        PutSample(row, x, f.bits, StoredSample(f, tx + x, ty + y));
                    // Each tile row goes rowBytes after the previous one, so the tile's rows are
                    // packed with no padding.
                    std::copy(row.begin(), row.end(),
                              tile.begin() + static_cast<std::ptrdiff_t>(y * rowBytes));
                }
                // Once a write fails, the short-circuit skips every later TIFFWriteTile call, and
                // `ok` stays false.
                ok = ok && TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0) >= 0;
            }
    } else {
        // Strips gives 11 strips of 2 rows, the last holding row 20 alone; every other layout
        // keeps all 21 rows in one strip.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, f.layout == Layout::Strips ? 2u : kHeight);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            // A fresh zeroed row for each scanline, because PutSample ORs; at 1 bit, the 37
            // samples take 5 bytes.
            std::vector<std::uint8_t> row(static_cast<std::size_t>(TIFFScanlineSize(tif)), 0);
            for (std::uint32_t x = 0; x < kWidth; ++x)
                PutSample(row, x, f.bits, StoredSample(f, x, y));
            ok = ok && TIFFWriteScanline(tif, row.data(), y, 0) >= 0;
        }
    }
    // The file is closed even after a failed write; the return value reports only the writes.
    TIFFClose(tif);
    return ok;
}

// What a sample means: from black (0, or the largest value when white is
// zero) to white; signed 8-bit ones too, as their stored bytes, as libtiff's
// RGBA reading and other viewers show them.
int ExpectedGrey(const GreyFile& f, unsigned stored)
{
    // For example, 2 bits gives largest = 3; for signed 8-bit samples the stored byte counts as
    // 0..255.
    const int largest = (1 << f.bits) - 1;
    // Only the white-is-zero photometric inverts the sample; the sample format plays no part here.
    const int level = f.photometric == PHOTOMETRIC_MINISWHITE ? largest - static_cast<int>(stored)
                                                              : static_cast<int>(stored);
    // The integer division truncates; for example, 2-bit white-is-zero with stored 1 gives level
    // 2, then 2 * 255 / 3 = 170.
    return level * 255 / largest;
}

// `f` written to `path` and read back as the program reads it: 4 bytes a
// pixel, bottom row first. Fails fatally when either step fails or the size
// read is not the size written, before anyone looks at the pixels.
void WriteAndReadGrey(const std::string& path, const GreyFile& f, PageBuffer* pixels)
{
    // These ASSERTs return only from this function, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to stop there too.
    ASSERT_TRUE(WriteGreyTiff(path, f));
    int width = 0, height = 0;
    ASSERT_EQ(ReadTiffPixels(path, -1, -1, &width, &height, pixels), ImageFileOk);
    // The size is checked before the pixels are indexed with kWidth and kHeight.
    ASSERT_EQ(width, static_cast<int>(kWidth));
    ASSERT_EQ(height, static_cast<int>(kHeight));
}

struct GreyCase
{
    // Used as the test's name by the instantiation's name lambda.
    const char* name;
    GreyFile file;
};

class TiffGreySamples : public ::testing::TestWithParam<GreyCase>
{
};

TEST_P(TiffGreySamples, ReadAsTheFileMeansThem)
{
    const GreyFile& f = GetParam().file;
    FixtureFolder folder;
    PageBuffer pixels;
    ASSERT_NO_FATAL_FAILURE(WriteAndReadGrey(folder.Path("g.tif"), f, &pixels));
    for (std::uint32_t y = 0; y < kHeight; ++y)
        for (std::uint32_t x = 0; x < kWidth; ++x) {
            // The buffer holds the bottom row first, so file row y is buffer row kHeight-1-y; for
            // example, y = 0 is at byte offset (20 * 37 + x) * 4.
            const std::uint8_t* p = pixels.get() + (std::size_t(kHeight - 1 - y) * kWidth + x) * 4;
            const unsigned stored = StoredSample(f, x, y);
            const int want = ExpectedGrey(f, stored);
            // Grey fills the three colour bytes alike, and the fourth byte must be 0.
            ASSERT_EQ(p[0], want) << x << "," << y << " stored " << stored;
            ASSERT_EQ(p[1], want) << x << "," << y;
            ASSERT_EQ(p[2], want) << x << "," << y;
            ASSERT_EQ(p[3], 0) << x << "," << y;
        }
}

constexpr std::uint16_t kWhiteIsZero = PHOTOMETRIC_MINISWHITE;
constexpr std::uint16_t kBlackIsZero = PHOTOMETRIC_MINISBLACK;
constexpr std::uint16_t kUnsigned = SAMPLEFORMAT_UINT;
constexpr std::uint16_t kSigned = SAMPLEFORMAT_INT;

// 22 cases: 1-bit, 2-bit and 4-bit white-is-zero in all six layouts, 8-bit white-is-zero, two
// black-is-zero files, and signed 8-bit in five layouts plus one white-is-zero.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TiffGreySamples,
    ::testing::Values(
        GreyCase{"WhiteIsZero1", {1, kWhiteIsZero, kUnsigned, Layout::OneStrip}},
        GreyCase{"WhiteIsZero2", {2, kWhiteIsZero, kUnsigned, Layout::OneStrip}},
        GreyCase{"WhiteIsZero2Strips", {2, kWhiteIsZero, kUnsigned, Layout::Strips}},
        GreyCase{"WhiteIsZero2Tiles", {2, kWhiteIsZero, kUnsigned, Layout::Tiles}},
        GreyCase{"WhiteIsZero2BigEndian", {2, kWhiteIsZero, kUnsigned, Layout::BigEndianTiles}},
        GreyCase{"WhiteIsZero2Lzw", {2, kWhiteIsZero, kUnsigned, Layout::Lzw}},
        GreyCase{"WhiteIsZero2ReversedBits", {2, kWhiteIsZero, kUnsigned, Layout::ReversedBits}},
        GreyCase{"WhiteIsZero4", {4, kWhiteIsZero, kUnsigned, Layout::OneStrip}},
        GreyCase{"WhiteIsZero4Strips", {4, kWhiteIsZero, kUnsigned, Layout::Strips}},
        GreyCase{"WhiteIsZero4Tiles", {4, kWhiteIsZero, kUnsigned, Layout::Tiles}},
        GreyCase{"WhiteIsZero4BigEndian", {4, kWhiteIsZero, kUnsigned, Layout::BigEndianTiles}},
        GreyCase{"WhiteIsZero4Lzw", {4, kWhiteIsZero, kUnsigned, Layout::Lzw}},
        GreyCase{"WhiteIsZero4ReversedBits", {4, kWhiteIsZero, kUnsigned, Layout::ReversedBits}},
        GreyCase{"WhiteIsZero8", {8, kWhiteIsZero, kUnsigned, Layout::OneStrip}},
        GreyCase{"BlackIsZero2", {2, kBlackIsZero, kUnsigned, Layout::OneStrip}},
        GreyCase{"BlackIsZero4ReversedBits", {4, kBlackIsZero, kUnsigned, Layout::ReversedBits}},
        GreyCase{"Signed8", {8, kBlackIsZero, kSigned, Layout::OneStrip}},
        GreyCase{"Signed8Strips", {8, kBlackIsZero, kSigned, Layout::Strips}},
        GreyCase{"Signed8Tiles", {8, kBlackIsZero, kSigned, Layout::Tiles}},
        GreyCase{"Signed8BigEndian", {8, kBlackIsZero, kSigned, Layout::BigEndianTiles}},
        GreyCase{"Signed8LzwPredictor", {8, kBlackIsZero, kSigned, Layout::Lzw}},
        GreyCase{"Signed8WhiteIsZero", {8, kWhiteIsZero, kSigned, Layout::OneStrip}}),
    [](const auto& info) { return std::string(info.param.name); });

// Signed 8-bit grey, pixel for pixel as libtiff's own RGBA reading gives it.
TEST(TiffSignedGrey, ReadAsLibtiffReadsIt)
{
    // Two black-is-zero files and one white-is-zero file, in three different layouts.
    const GreyFile files[] = {{8, kBlackIsZero, kSigned, Layout::OneStrip},
                              {8, kBlackIsZero, kSigned, Layout::Tiles},
                              {8, kWhiteIsZero, kSigned, Layout::Lzw}};
    for (const GreyFile& f : files) {
        SCOPED_TRACE(f.photometric);
        // Each file gets its own folder, so one pass leaves nothing for the next.
        FixtureFolder folder;
        const std::string path = folder.Path("g.tif");
        PageBuffer pixels;
        ASSERT_NO_FATAL_FAILURE(WriteAndReadGrey(path, f, &pixels));
        // One packed 32-bit RGBA value per pixel, which TIFFGetR, TIFFGetG and TIFFGetB take
        // apart.
        std::vector<std::uint32_t> raster(std::size_t(kWidth) * kHeight);
        TIFF* tif = TIFFOpen(path.c_str(), "r");
        ASSERT_NE(tif, nullptr);
        // ORIENTATION_TOPLEFT puts file row y at raster row y, unlike the program's bottom-up
        // buffer.
        const int read =
            TIFFReadRGBAImageOriented(tif, kWidth, kHeight, raster.data(), ORIENTATION_TOPLEFT, 0);
        TIFFClose(tif);
        // A successful TIFFReadRGBAImageOriented returns 1.
        ASSERT_EQ(read, 1);
        for (std::uint32_t y = 0; y < kHeight; ++y)
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                const std::uint8_t* p = pixels.get() + (std::size_t(kHeight - 1 - y) * kWidth + x) * 4;
                const std::uint32_t want = raster[std::size_t(y) * kWidth + x];
                // In the program's buffer, byte 2 is red, byte 1 green and byte 0 blue.
                ASSERT_EQ(p[2], TIFFGetR(want)) << x << "," << y;
                ASSERT_EQ(p[1], TIFFGetG(want)) << x << "," << y;
                ASSERT_EQ(p[0], TIFFGetB(want)) << x << "," << y;
            }
    }
}

// CIELab by the CIE's formulas in double precision, the file's white adapted
// to sRGB's D65 by Bradford's transform, and sRGB's primaries and curve.
struct Xyz
{
    // Tristimulus values, scaled so that the white's Y is 1.
    double x, y, z;
};

// Inverts the CIE's f function per channel, then scales by the white; for example, L = 0 gives fy
// = 16/116 = 4/29, which is below delta, so Y = 0.
Xyz LabToXyz(double l, double a, double b, const Xyz& white)
{
    auto inverse = [](double t) {
        constexpr double delta = 6.0 / 29.0;
        // Above 6/29 the inverse is the cube; below it, the straight segment joins it there.
        return t > delta ? t * t * t : 3 * delta * delta * (t - 4.0 / 29.0);
    };
    const double fy = (l + 16) / 116;
    return {white.x * inverse(fy + a / 500), white.y * inverse(fy), white.z * inverse(fy - b / 200)};
}

using Matrix = std::array<std::array<double, 3>, 3>;

// Adjugate over determinant: the cyclic indices give the cofactor of m[j][i], signs included,
// which transposes it into r[i][j].
Matrix Inverse(const Matrix& m)
{
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Matrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const int a = (j + 1) % 3, b = (j + 2) % 3, c = (i + 1) % 3, d = (i + 2) % 3;
            r[i][j] = (m[a][c] * m[b][d] - m[a][d] * m[b][c]) / det;
        }
    return r;
}

// Matrix times column vector.
std::array<double, 3> Apply(const Matrix& m, const std::array<double, 3>& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2],
            m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

int SrgbLevel(double linear)
{
    // Colours outside the gamut are clamped to black or full before encoding.
    const double v = std::clamp(linear, 0.0, 1.0);
    // For example, linear 0.18 encodes to about 0.461, and then to level 118.
    const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return static_cast<int>(std::lround(encoded * 255));
}

std::array<int, 3> LabToSrgb(double l, double a, double b, const Xyz& white)
{
    // Bradford's cone-response matrix.
    static const Matrix bradford = {
        {{0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}}};
    // XYZ, D65-relative, to linear sRGB.
    static const Matrix xyzToSrgb = {{{3.2404542, -1.5371385, -0.4985314},
                                      {-0.9692660, 1.8760108, 0.0415560},
                                      {0.0556434, -0.2040259, 1.0572252}}};
    const Xyz xyz = LabToXyz(l, a, b, white);
    const auto source = Apply(bradford, {white.x, white.y, white.z});
    const auto target = Apply(bradford, {0.95047, 1.0, 1.08883});
    auto cone = Apply(bradford, {xyz.x, xyz.y, xyz.z});
    for (int i = 0; i < 3; ++i)
        cone[i] *= target[i] / source[i];
    // Back from cone space to XYZ, then to linear sRGB.
    const auto linear = Apply(xyzToSrgb, Apply(Inverse(bradford), cone));
    return {SrgbLevel(linear[0]), SrgbLevel(linear[1]), SrgbLevel(linear[2])};
}

struct LabCase
{
    const char* name;
    std::vector<float> whitePoint; // chromaticity x, y; none: the tag is left out
    Xyz white;                     // the white those mean, Y = 1
};

class TiffLab : public ::testing::TestWithParam<LabCase>
{
};

// Lightness, a and b over their whole 8-bit ranges, out of sRGB's gamut too.
TEST_P(TiffLab, AgreesWithTheColourScience)
{
    const LabCase& c = GetParam();
    // 9 lightnesses times 9 a values times 9 b values make 729 pixels, all in one row.
    const int lightness[] = {0, 5, 20, 50, 90, 128, 200, 240, 255};
    // -128 and 127 are the ends of the signed byte range.
    const int chroma[] = {-128, -90, -40, -10, 0, 7, 30, 75, 127};
    std::vector<std::uint8_t> samples;
    for (const int l : lightness)
        for (const int a : chroma)
            for (const int b : chroma) {
                // L is stored as an unsigned byte, and a and b as two's-complement bytes, so -128
                // is stored as 0x80.
                samples.push_back(static_cast<std::uint8_t>(l));
                samples.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(a)));
                samples.push_back(static_cast<std::uint8_t>(static_cast<std::int8_t>(b)));
            }
    const auto width = static_cast<std::uint32_t>(samples.size() / 3);
    FixtureFolder folder;
    const std::string path = folder.Path("lab.tif");
    // "w" writes in the machine's own byte order.
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_CIELAB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    // The white point tag is written only when a chromaticity pair is given.
    if (c.whitePoint.size() == 2)
        TIFFSetField(tif, TIFFTAG_WHITEPOINT, c.whitePoint.data());
    const bool written = TIFFWriteScanline(tif, samples.data(), 0, 0) >= 0;
    TIFFClose(tif);
    ASSERT_TRUE(written);

    int w = 0, h = 0;
    PageBuffer pixels;
    ASSERT_EQ(ReadTiffPixels(path, -1, -1, &w, &h, &pixels), ImageFileOk);
    ASSERT_EQ(w, static_cast<int>(width));
    for (std::uint32_t x = 0; x < width; ++x) {
        // The L byte maps 0..255 onto 0..100; for example, 128 gives about 50.2.
        const double l = samples[x * 3] * 100.0 / 255.0;
        const double a = static_cast<std::int8_t>(samples[x * 3 + 1]);
        const double b = static_cast<std::int8_t>(samples[x * 3 + 2]);
        const auto want = LabToSrgb(l, a, b, c.white);
        // The image is a single row, so no row flip is needed.
        const std::uint8_t* p = pixels.get() + x * 4;
        const std::string where = std::string(c.name) + " L " + std::to_string(samples[x * 3]) + " a " +
                                  std::to_string(a) + " b " + std::to_string(b);
        // One level of rounding is allowed; byte 2 is red and byte 0 blue.
        ASSERT_NEAR(p[2], want[0], 1) << where;
        ASSERT_NEAR(p[1], want[1], 1) << where;
        ASSERT_NEAR(p[0], want[2], 1) << where;
        ASSERT_EQ(p[3], 0) << where;
    }
}

// A file without a white point is D50's, as the TIFF library takes it.
INSTANTIATE_TEST_SUITE_P(
    WhitePoints, TiffLab,
    ::testing::Values(LabCase{"D50Unstated", {}, {0.96425, 1.0, 0.82468}},
                      LabCase{"D65", {0.3127f, 0.3290f}, {0.3127 / 0.3290, 1.0, 0.3583 / 0.3290}},
                      LabCase{
                          "IlluminantA", {0.44757f, 0.40745f}, {0.44757 / 0.40745, 1.0, 0.14498 / 0.40745}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
