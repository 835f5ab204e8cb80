// Our codec against libjpeg in both directions.
#include "Jpeg/JpegDecoder.h"
#include "support/JpegReference.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Returns the largest absolute difference between bytes at the same index. A size mismatch returns
// 1000, which is above every tolerance used here (1 to 3), so a wrong size always fails.
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    if (a.size() != b.size())
        return 1000;
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i)
        worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
    return worst;
}

struct Size
{
    uint32_t width, height;
};

// Sizes include 1x1, and widths or heights that are no multiple of 8 or 16 (17x17, 61x43), so the
// last MCUs are only partly covered by the picture.
const Size kSizes[] = {{100, 8}, {100, 16}, {1, 1}, {17, 17}, {61, 43}, {128, 96}};

} // namespace

TEST(JpegDecoderDifferential, OurStreamsDecodeInLibjpegLikeInOurDecoder)
{
    for (uint32_t mode = 0; mode <= 2; ++mode)
        for (const Size s : kSizes) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " " << s.width << "x" << s.height);
            const auto rgb = JpegTestPhoto(s.width, s.height, mode + 1);
            // Our encoder writes each picture at quality 90 in modes 0 to 2. Our decoder must read
            // the stream at its true size and give bytes within 2 of libjpeg's reading of the same
            // stream.
            const auto encoded = JpegEncodeOurs(rgb, nullptr, s.width, s.height, mode, 90, false);
            ASSERT_EQ(encoded.lastStatus, 2);
            const auto ours = JpegDecodeOurs(encoded.stream);
            ASSERT_EQ(ours.status, 4);
            EXPECT_EQ(ours.width, s.width);
            EXPECT_EQ(ours.height, s.height);
            JpegReferenceImage reference;
            ASSERT_TRUE(JpegReferenceDecode(encoded.stream.data(), encoded.stream.size(), false, reference));
            EXPECT_LE(MaxDifference(ours.pixels, reference.pixels), 2);
        }
}

TEST(JpegDecoderDifferential, OurStreamsLoseAtMost2DbAgainstLibjpegsOwn)
{
    // Per mode, these are the horizontal and vertical sampling options handed to libjpeg, so
    // libjpeg's own stream is made with the sampling this test pairs with that mode: 1x1 for mode
    // 0, 2x1 for mode 1, 2x2 for mode 2.
    const int lumaH[] = {1, 2, 2}, lumaV[] = {1, 1, 2};
    for (uint32_t mode = 0; mode <= 2; ++mode)
        for (const Size s : {Size{100, 8}, Size{100, 16}, Size{61, 43}, Size{256, 192}})
            for (int quality : {50, 90, 100}) {
                SCOPED_TRACE(testing::Message()
                             << "mode " << mode << " " << s.width << "x" << s.height << " q" << quality);
                const auto rgb = JpegTestPhoto(s.width, s.height, 7);
                const auto encoded = JpegEncodeOurs(rgb, nullptr, s.width, s.height, mode, quality, false);
                ASSERT_EQ(encoded.lastStatus, 2);
                JpegReferenceImage fromOurs, fromTheirs;
                // Both streams are read by libjpeg, so any gap in PSNR comes from the encoders
                // alone.
                ASSERT_TRUE(
                    JpegReferenceDecode(encoded.stream.data(), encoded.stream.size(), true, fromOurs));
                JpegReferenceEncodeOptions options;
                options.quality = quality;
                options.hSampling = lumaH[mode];
                options.vSampling = lumaV[mode];
                std::vector<uint8_t> theirs;
                ASSERT_TRUE(JpegReferenceEncode(rgb.data(), s.width, s.height, options, theirs));
                ASSERT_TRUE(JpegReferenceDecode(theirs.data(), theirs.size(), true, fromTheirs));
                const size_t pixels = size_t(s.width) * s.height;
                // Our stream may score up to 2 dB below libjpeg's stream at the same quality. For
                // example, 38.5 dB passes against 40 dB, but 37.9 dB fails. The two trailing 3s
                // are the bytes per pixel of the source and of the decoded buffer.
                EXPECT_GE(JpegPsnr(rgb.data(), fromOurs.pixels.data(), pixels, 3, 3) + 2.0,
                          JpegPsnr(rgb.data(), fromTheirs.pixels.data(), pixels, 3, 3));
            }
}

TEST(JpegDecoderDifferential, EffStreamsDecodeInLibjpegLikeInOurDecoder)
{
    // libjpeg takes four unmarked components as they are coded: convert its
    // Y, Cb, Cr with our own rule and compare all four channels.
    for (uint32_t mode = 0; mode <= 2; ++mode)
        for (const Size s : {Size{100, 16}, Size{33, 19}}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << " " << s.width << "x" << s.height);
            const auto rgb = JpegTestPhoto(s.width, s.height);
            const auto plane = JpegTestPlane(s.width, s.height);
            // With a plane and the last flag set, the stream carries four components, which the
            // check on reference.components confirms.
            const auto encoded = JpegEncodeOurs(rgb, plane.data(), s.width, s.height, mode, 90, true);
            ASSERT_EQ(encoded.lastStatus, 2);
            const auto ours = JpegDecodeOurs(encoded.stream);
            ASSERT_EQ(ours.status, 4);
            JpegReferenceImage reference;
            ASSERT_TRUE(JpegReferenceDecode(encoded.stream.data(), encoded.stream.size(), false, reference));
            ASSERT_EQ(reference.components, 4);
            ASSERT_EQ(ours.pixels.size(), reference.pixels.size());
            std::vector<uint8_t> converted(reference.pixels.size());
            for (size_t i = 0; i < converted.size(); i += 4) {
                // Cb and Cr are centred on zero before the fixed-point conversion.
                const int y = reference.pixels[i], cb = reference.pixels[i + 1] - 128,
                          cr = reference.pixels[i + 2] - 128;
                // R = Y + 1.402 Cr with 8 fractional bits (359/256). For y = 100 and cr = 10:
                // (25600 + 3590) >> 8 = 114. Sums outside 0..255 are clamped, not wrapped.
                converted[i] = static_cast<uint8_t>(std::clamp((256 * y + 359 * cr) >> 8, 0, 255));
                converted[i + 1] =
                    static_cast<uint8_t>(std::clamp((8192 * y - 2819 * cb - 5850 * cr) >> 13, 0, 255));
                // B = Y + 1.772 Cb with 12 fractional bits (7258/4096).
                converted[i + 2] = static_cast<uint8_t>(std::clamp((4096 * y + 7258 * cb) >> 12, 0, 255));
                // The fourth channel is copied as coded.
                converted[i + 3] = reference.pixels[i + 3];
            }
            EXPECT_LE(MaxDifference(ours.pixels, converted), 2);
        }
}

TEST(JpegDecoderDifferential, LibjpegStreamsDecodeLikeInLibjpeg)
{
    struct Sampling
    {
        int h, v;
    };
    const uint32_t width = 61, height = 43;
    const auto rgb = JpegTestPhoto(width, height, 5);
    for (const Sampling sampling : {Sampling{1, 1}, Sampling{2, 1}, Sampling{2, 2}}) {
        // MCU columns per row, rounded up. At 61 pixels wide this gives 8 columns of 8 pixels at h
        // = 1, and 4 columns of 16 at h = 2. An interval of mcusPerRow therefore restarts once per
        // MCU row.
        const int mcusPerRow = (width + 8 * sampling.h - 1) / (8 * sampling.h);
        // An interval of 0 writes no restart markers. Neither 1 nor 3 divides 8 or 4 MCUs per row,
        // so with these intervals markers fall inside rows and intervals run across row ends.
        for (int interval : {0, 1, 3, mcusPerRow}) {
            SCOPED_TRACE(testing::Message() << sampling.h << "x" << sampling.v << " interval " << interval);
            JpegReferenceEncodeOptions options;
            options.quality = 85;
            options.hSampling = sampling.h;
            options.vSampling = sampling.v;
            options.restartInterval = interval;
            std::vector<uint8_t> stream;
            ASSERT_TRUE(JpegReferenceEncode(rgb.data(), width, height, options, stream));
            const auto ours = JpegDecodeOurs(stream);
            ASSERT_EQ(ours.status, 4);
            JpegReferenceImage reference;
            ASSERT_TRUE(JpegReferenceDecode(stream.data(), stream.size(), false, reference));
            EXPECT_LE(MaxDifference(ours.pixels, reference.pixels), 3);
        }
    }
}

TEST(JpegDecoderDifferential, FourComponentStreamsOfLibjpegDecode)
{
    const uint32_t width = 40, height = 24;
    // At 33 rows (24 * 4 / 3 + 1), three bytes per pixel give 40 * 33 * 3 = 3960 bytes. That is
    // enough to cut down to the 3840 bytes that 24 rows of four-byte pixels need.
    auto cmyk = JpegTestPhoto(width, height * 4 / 3 + 1);
    cmyk.resize(size_t(width) * height * 4);
    // h is used as both the horizontal and the vertical sampling option, so the stream is tried at
    // 1x1 and at 2x2.
    for (int h : {1, 2}) {
        JpegReferenceEncodeOptions options;
        options.cmyk = true;
        options.hSampling = h;
        options.vSampling = h;
        options.jfif = false;
        std::vector<uint8_t> stream;
        ASSERT_TRUE(JpegReferenceEncode(cmyk.data(), width, height, options, stream));
        const auto ours = JpegDecodeOurs(stream);
        ASSERT_EQ(ours.status, 4);
        EXPECT_EQ(ours.rowWidth, width * 4);
        EXPECT_EQ(ours.pixels.size(), size_t(width) * height * 4);
        // The fourth component comes through as coded.
        JpegReferenceImage reference;
        ASSERT_TRUE(JpegReferenceDecode(stream.data(), stream.size(), false, reference));
        int worst = 0;
        // Only bytes 3, 7, 11 and so on are compared, so the first three channels go unchecked
        // here.
        for (size_t i = 3; i < ours.pixels.size(); i += 4)
            worst = std::max(worst, std::abs(int(ours.pixels[i]) - reference.pixels[i]));
        EXPECT_LE(worst, 1);
    }
}

TEST(JpegDecoderDifferential, StreamsMarkedAsRgbGiveTheirComponentsAsCoded)
{
    const uint32_t width = 30, height = 20;
    const auto rgb = JpegTestPhoto(width, height);
    std::vector<uint8_t> coded;
    ASSERT_TRUE(JpegReferenceEncodeRgbComponents(rgb.data(), width, height, 95, coded));
    JpegReferenceImage reference;
    ASSERT_TRUE(JpegReferenceDecode(coded.data(), coded.size(), false, reference));
    // The same stream with a "VLMO" APP0 in front of its tables.
    std::vector<uint8_t> marked = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x07, 'V', 'L', 'M', 'O', 0x00};
    // Skipping the first two bytes of coded drops its start-of-image marker, since marked already
    // begins with one.
    marked.insert(marked.end(), coded.begin() + 2, coded.end());
    const auto ours = JpegDecodeOurs(marked);
    ASSERT_EQ(ours.status, 4);
    EXPECT_LE(MaxDifference(ours.pixels, reference.pixels), 1);
}

namespace {

// Offset of the first segment with this marker code, or 0.
size_t FindSegment(const std::vector<uint8_t>& stream, uint8_t code)
{
    // Walks the chain of marker segments from just after start-of-image. Each step jumps over the
    // two marker bytes plus the big-endian length, which counts its own two bytes. The walk stops
    // at the first position not holding 0xFF, or when fewer than four bytes remain.
    for (size_t p = 2; p + 4 <= stream.size() && stream[p] == 0xFF;
         p += 2 + ((size_t(stream[p + 2]) << 8) | stream[p + 3]))
        if (stream[p + 1] == code)
            return p;
    // 0 cannot be the offset of a real segment, because the walk starts at offset 2.
    return 0;
}

} // namespace

// For three components the Adobe segment's transform decides as in libjpeg:
// 0 means R, G, B unless a JFIF segment says YCbCr; 1 means YCbCr.
TEST(JpegDecoderDifferential, AdobeTransformDecidesWhetherColoursAreConverted)
{
    const uint32_t width = 30, height = 20;
    const auto rgb = JpegTestPhoto(width, height, 5);
    std::vector<uint8_t> plain;
    // The asserts below confirm that this stream has an Adobe segment with transform 0 and no JFIF
    // segment, before any case relies on that.
    ASSERT_TRUE(JpegReferenceEncodeRgbComponents(rgb.data(), width, height, 95, plain, true));
    const size_t adobe = FindSegment(plain, 0xEE);
    ASSERT_NE(adobe, 0u);
    ASSERT_EQ(FindSegment(plain, 0xE0), 0u); // no JFIF segment
    // adobe + 4 skips the marker and the length. Payload byte 11 follows "Adobe", the version and
    // two flag words, and holds the colour transform.
    ASSERT_EQ(plain[adobe + 4 + 11], 0);

    std::vector<uint8_t> transform1 = plain;
    transform1[adobe + 4 + 11] = 1;
    // A minimal JFIF APP0 of length 16. It takes the place of plain's start-of-image marker, so it
    // comes before the Adobe segment.
    std::vector<uint8_t> jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J',  'F',  'I',  'F',
                                 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00};
    jfif.insert(jfif.end(), plain.begin() + 2, plain.end());

    const struct
    {
        const char* name;
        // Held by reference; the three vectors it refers to live until the end of the test.
        const std::vector<uint8_t>& stream;
        bool rgb;
    } cases[] = {
        {"transform 0", plain, true}, {"transform 1", transform1, false}, {"JFIF first", jfif, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegReferenceImage reference;
        ASSERT_TRUE(JpegReferenceDecode(c.stream.data(), c.stream.size(), false, reference));
        const auto ours = JpegDecodeOurs(c.stream);
        ASSERT_EQ(ours.status, 4);
        // In all three cases our choice of conversion must match libjpeg's within 1.
        EXPECT_LE(MaxDifference(ours.pixels, reference.pixels), 1);
        // Only the unconverted reading gives the picture back.
        const double psnr = JpegPsnr(ours.pixels.data(), rgb.data(), size_t(width) * height, 3, 3);
        if (c.rgb)
            EXPECT_GT(psnr, 35.0);
        else
            EXPECT_LT(psnr, 20.0);
    }
}
