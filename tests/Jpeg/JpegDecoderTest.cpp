/*
 * Unit tests feed streams to CJpegDecoder in chunks and check the status of each call (1 refused,
 * 2 more data, 3 output block full, 4 complete, per the test names and constants), the pixels and
 * the sizes it reports. Streams come from libjpeg through LibjpegStream, from our encoder through
 * JpegEncodeOurs, or are edited by hand. JpegDecodeOurs drives a whole decode, and Decode wraps a
 * single JpegDecodeMemory call for tests that keep one decoder across calls. Those tests rely on
 * call order: a decoder holds its stream state between calls until it completes, refuses, or is
 * reset, and after status 3 it is handed the same chunk again to go on.
 */
#include "Jpeg/JpegDecoder.h"
#include "Jpeg/JpegEncoder.h"
#include "support/JpegReference.h"
#include "support/JpegStreamBytes.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

std::vector<uint8_t> LibjpegStream(uint32_t width, uint32_t height, int h, int v, int interval,
                                   int quality = 85)
{
    const auto rgb = JpegTestPhoto(width, height, 11);
    JpegReferenceEncodeOptions options;
    options.quality = quality;
    options.hSampling = h;
    options.vSampling = v;
    options.restartInterval = interval;
    std::vector<uint8_t> stream;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(JpegReferenceEncode(rgb.data(), width, height, options, stream));
    return stream;
}

// Noise at quality 100 in mode 2: MCUs of ten blocks far larger than 640 bytes.
std::vector<uint8_t> LargeMcuEffStream(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgb(size_t(width) * height * 3), plane(size_t(width) * height);
    // One linear congruential generator with seed 99 runs through both buffers, so the noise is
    // the same on every run. The shift keeps bits 23 and up, and the cast keeps the low 8 of
    // those.
    uint32_t state = 99;
    for (auto& b : rgb)
        b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 23);
    for (auto& b : plane)
        b = static_cast<uint8_t>((state = state * 1103515245u + 12345u) >> 23);
    // Mode 2, quality 100, with the plane as a fourth component.
    const auto r = JpegEncodeOurs(rgb, plane.data(), width, height, 2, 100, true);
    EXPECT_EQ(r.lastStatus, 2);
    return r.stream;
}

// One JpegDecodeMemory call into block. It returns the status and, if written is given, the number
// of bytes written; the other outputs are dropped.
int Decode(CJpegDecoder& decoder, const std::vector<uint8_t>& chunk, std::vector<uint8_t>& block,
           uint32_t* written = nullptr)
{
    uint32_t w = 0, width = 0, height = 0, rowWidth = 0, rows = 0;
    const int status =
        JpegDecodeMemory(decoder, chunk.data(), static_cast<uint32_t>(chunk.size()), block.data(),
                         static_cast<uint32_t>(block.size()), w, width, height, rowWidth, rows);
    if (written)
        *written = w;
    return status;
}

} // namespace

TEST(JpegDecoder, ChunkSizesDoNotChangeTheOutput)
{
    const std::vector<uint8_t> streams[] = {
        LibjpegStream(61, 43, 2, 2, 3),
        LibjpegStream(50, 20, 2, 1, 0),
        JpegEncodeOurs(JpegTestPhoto(70, 40), nullptr, 70, 40, 1, 90, false).stream,
        LargeMcuEffStream(48, 40),
    };
    size_t scanStart = 0;
    // scanStart receives the offset where the entropy-coded data begins.
    JpegSegments(streams[3], &scanStart);
    // 48x40 with 16-pixel MCUs rounds up to 3 columns and 3 rows.
    const size_t mcus = 3 * 3;
    // The average MCU must exceed 640 bytes, so the 640-byte chunk size really cuts through single
    // MCUs.
    ASSERT_GT((streams[3].size() - scanStart) / mcus, 640u);
    for (const auto& stream : streams) {
        const auto whole = JpegDecodeOurs(stream, stream.size());
        ASSERT_EQ(whole.status, 4);
        // Sizes range from single bytes, through 640 (below one MCU), up to 5000, against the
        // whole stream read at once.
        for (size_t chunk : {1, 7, 640, 4999, 5000}) {
            SCOPED_TRACE(chunk);
            const auto pieces = JpegDecodeOurs(stream, chunk);
            EXPECT_EQ(pieces.status, 4);
            EXPECT_EQ(pieces.pixels, whole.pixels);
        }
    }
}

TEST(JpegDecoder, FullOutputBlockGives3AndTheSameChunkGoesOn)
{
    const auto stream = LibjpegStream(40, 70, 2, 2, 0);
    const auto reference = JpegDecodeOurs(stream);
    ASSERT_EQ(reference.status, 4);
    // Room for exactly one MCU row of 16 rows.
    const auto small = JpegDecodeOurs(stream, 5000, 16 * 40 * 3);
    EXPECT_EQ(small.status, 4);
    EXPECT_EQ(small.pixels, reference.pixels);
    EXPECT_GE(small.calls, 5);
    // Output block smaller than one MCU row: refused.
    EXPECT_EQ(JpegDecodeOurs(stream, 5000, 16 * 40 * 3 - 1).status, 1);
}

TEST(JpegDecoder, WideStreamThatNoBlockRowFitsIsRefused)
{
    // One MCU row here is 16 * 10000 * 3 = 480000 bytes, more than the 307200-byte block, so no
    // row can ever be handed out.
    const auto stream = LibjpegStream(10000, 16, 2, 2, 0, 50);
    const auto result = JpegDecodeOurs(stream, 5000, 307200);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.pixels.empty());
}

TEST(JpegDecoder, OnePixelGivesThreeOrFourBytes)
{
    const std::vector<uint8_t> pixel = {10, 200, 60};
    const uint8_t alpha = 255;
    for (bool eff : {false, true}) {
        // 1x1 in mode 2. With eff set, the alpha byte becomes a fourth output byte.
        const auto encoded = JpegEncodeOurs(pixel, &alpha, 1, 1, 2, 90, eff);
        const auto decoded = JpegDecodeOurs(encoded.stream);
        ASSERT_EQ(decoded.status, 4);
        ASSERT_EQ(decoded.pixels.size(), eff ? 4u : 3u);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(decoded.pixels[c], pixel[c], 4);
        if (eff) {
            EXPECT_EQ(decoded.pixels[3], 255);
        }
    }
}

TEST(JpegDecoder, TransparencySurvivesAnEffRoundTrip)
{
    const uint32_t width = 57, height = 41;
    const auto rgb = JpegTestPhoto(width, height);
    const auto plane = JpegTestPlane(width, height);
    for (uint32_t mode = 0; mode <= 2; ++mode) {
        const auto encoded = JpegEncodeOurs(rgb, plane.data(), width, height, mode, 90, true);
        ASSERT_EQ(encoded.lastStatus, 2);
        const auto decoded = JpegDecodeOurs(encoded.stream);
        ASSERT_EQ(decoded.status, 4);
        EXPECT_EQ(decoded.rowWidth, width * 4);
        ASSERT_EQ(decoded.pixels.size(), size_t(width) * height * 4);
        int worst = 0;
        for (size_t i = 0; i < plane.size(); ++i)
            worst = std::max(worst, std::abs(int(decoded.pixels[i * 4 + 3]) - plane[i]));
        EXPECT_LE(worst, 1) << "mode " << mode;
        // The source has 3 bytes per pixel and the output 4, hence strides 3 and 4.
        EXPECT_GT(JpegPsnr(rgb.data(), decoded.pixels.data(), plane.size(), 3, 4), 30);
    }
}

TEST(JpegDecoder, RestartMarkersMayComeInAnyOrder)
{
    auto stream = JpegEncodeOurs(JpegTestPhoto(32, 64), nullptr, 32, 64, 2, 90, false).stream;
    const auto reference = JpegDecodeOurs(stream);
    ASSERT_EQ(reference.status, 4);
    size_t start = 0;
    JpegSegments(stream, &start);
    // Markers are renumbered 0xD5, 0xD4 and downward in stream order, so none follows the usual
    // D0, D1 sequence. The pixels must still match the unedited stream.
    uint8_t next = 0xD5;
    for (size_t p = start; p + 1 < stream.size(); ++p)
        if (stream[p] == 0xFF && stream[p + 1] >= 0xD0 && stream[p + 1] <= 0xD7)
            stream[p + 1] = next--;
    const auto shuffled = JpegDecodeOurs(stream);
    EXPECT_EQ(shuffled.status, 4);
    EXPECT_EQ(shuffled.pixels, reference.pixels);
}

TEST(JpegDecoder, MissingRestartMarkerIsRefused)
{
    // Our stream has markers after each row only; an interval of 1 asks for more.
    auto stream = JpegEncodeOurs(JpegTestPhoto(48, 32), nullptr, 48, 32, 2, 90, false).stream;
    // These asserts check that offsets 579 and 580 hold the interval value 3 before it is edited.
    // 48 pixels at 16 per MCU make 3 MCUs, one per row. With the value set to 1, a marker becomes
    // due after each MCU, and the row's inner MCUs lack one.
    ASSERT_EQ(stream[579], 0x00);
    ASSERT_EQ(stream[580], 0x03);
    stream[580] = 0x01;
    EXPECT_EQ(JpegDecodeOurs(stream).status, 1);
}

TEST(JpegDecoder, OneRowFrameReadsWithOrWithoutMarkersInside)
{
    // Files written earlier: interval 1, several MCUs and no markers in the row.
    auto ours = JpegEncodeOurs(JpegTestPhoto(100, 8), nullptr, 100, 8, 0, 90, false).stream;
    const auto reference = JpegDecodeOurs(ours);
    ASSERT_EQ(reference.status, 4);
    // The same offset as in MissingRestartMarkerIsRefused is set to 1. The frame is one MCU row of
    // 13 MCUs (100 / 8 rounded up), and no markers are added, yet the decode must succeed
    // unchanged.
    ours[580] = 0x01;
    const auto old = JpegDecodeOurs(ours);
    EXPECT_EQ(old.status, 4);
    EXPECT_EQ(old.pixels, reference.pixels);
    // Other encoders put a marker after every MCU.
    const auto stream = LibjpegStream(100, 8, 1, 1, 1);
    EXPECT_EQ(JpegDecodeOurs(stream).status, 4);
}

TEST(JpegDecoder, SplitApp0DecodesLikeWhole)
{
    const auto stream = LibjpegStream(20, 20, 2, 2, 0);
    // Byte 3 is APP0's code, so the 3-byte first chunk ends between that marker's 0xFF and its
    // code.
    ASSERT_EQ(stream[3], 0xE0);
    const auto whole = JpegDecodeOurs(stream, stream.size());
    CJpegDecoder decoder(JpegTestWorkers());
    std::vector<uint8_t> block(307200), pixels;
    const std::vector<uint8_t> first(stream.begin(), stream.begin() + 3);
    const std::vector<uint8_t> rest(stream.begin() + 3, stream.end());
    EXPECT_EQ(Decode(decoder, first, block), 2);
    uint32_t written = 0;
    EXPECT_EQ(Decode(decoder, rest, block, &written), 4);
    pixels.assign(block.begin(), block.begin() + written);
    EXPECT_EQ(pixels, whole.pixels);
}

TEST(JpegDecoder, FirstChunkWithoutStartOfImageIsRefusedAndLeavesTheDecoderIdle)
{
    CJpegDecoder decoder(JpegTestWorkers());
    std::vector<uint8_t> block(307200);
    // A chunk that starts with end-of-image is refused. So is the next chunk, because the decoder
    // is still waiting for start-of-image.
    EXPECT_EQ(Decode(decoder, {0xFF, 0xD9, 0x00}, block), 1);
    EXPECT_EQ(Decode(decoder, {0x00}, block), 1);
    const auto stream = LibjpegStream(16, 16, 1, 1, 0);
    uint32_t written = 0;
    // A full stream afterwards decodes normally, showing that the refusals left no state behind.
    EXPECT_EQ(Decode(decoder, stream, block, &written), 4);
    EXPECT_EQ(written, 16u * 16 * 3);
}

TEST(JpegDecoder, ResetEndsTheStreamInProgress)
{
    const auto stream = LibjpegStream(16, 16, 1, 1, 0);
    CJpegDecoder decoder(JpegTestWorkers());
    std::vector<uint8_t> block(307200);
    // 100 bytes leave the stream unfinished (status 2), and the reset drops it. The full stream
    // that follows then starts from its own start-of-image.
    EXPECT_EQ(Decode(decoder, std::vector<uint8_t>(stream.begin(), stream.begin() + 100), block), 2);
    JpegDecodeReset(decoder);
    uint32_t written = 0;
    EXPECT_EQ(Decode(decoder, stream, block, &written), 4);
    EXPECT_EQ(written, 16u * 16 * 3);
}

TEST(JpegDecoder, TwoStreamsAtOnceOnTwoThreads)
{
    const auto a = JpegTestPhoto(160, 120, 1), b = JpegTestPhoto(120, 160, 2);
    const auto planeA = JpegTestPlane(160, 120);
    const auto expectedA = JpegEncodeOurs(a, planeA.data(), 160, 120, 2, 90, true);
    const auto expectedB = JpegEncodeOurs(b, nullptr, 120, 160, 0, 75, false);
    const auto pixelsA = JpegDecodeOurs(expectedA.stream, 7), pixelsB = JpegDecodeOurs(expectedB.stream, 13);
    bool sameA = true, sameB = true;
    // Each thread encodes and decodes its own picture 20 times, with chunk sizes 7 and 13. Outputs
    // must match byte for byte those made on the main thread. sameA and sameB are each written by
    // one thread only, and read after join.
    std::thread first([&] {
        for (int i = 0; i < 20; ++i) {
            const auto e = JpegEncodeOurs(a, planeA.data(), 160, 120, 2, 90, true);
            sameA =
                sameA && e.stream == expectedA.stream && JpegDecodeOurs(e.stream, 7).pixels == pixelsA.pixels;
        }
    });
    std::thread second([&] {
        for (int i = 0; i < 20; ++i) {
            const auto e = JpegEncodeOurs(b, nullptr, 120, 160, 0, 75, false);
            sameB = sameB && e.stream == expectedB.stream &&
                    JpegDecodeOurs(e.stream, 13).pixels == pixelsB.pixels;
        }
    });
    first.join();
    second.join();
    EXPECT_TRUE(sameA);
    EXPECT_TRUE(sameB);
}

// An RGB stream as RGB writers mark it (components R, G, B, an Adobe segment
// with transform 0, no JFIF) is not converted from YCbCr: red stays red, also
// when the chunk boundary splits the Adobe segment.
TEST(JpegDecoder, AdobeRgbStreamKeepsItsColours)
{
    const struct
    {
        uint8_t r, g, b;
    } colours[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {40, 120, 200}};
    for (const auto& colour : colours) {
        std::vector<uint8_t> rgb;
        for (int i = 0; i < 64; ++i)
            rgb.insert(rgb.end(), {colour.r, colour.g, colour.b});
        std::vector<uint8_t> stream;
        ASSERT_TRUE(JpegReferenceEncodeRgbComponents(rgb.data(), 8, 8, 95, stream, true));
        // A 7-byte chunk makes call boundaries fall inside the Adobe segment.
        for (size_t chunk : {size_t(5000), size_t(7)}) {
            SCOPED_TRACE(testing::Message() << int(colour.r) << "," << int(colour.g) << "," << int(colour.b)
                                            << " chunk " << chunk);
            const auto ours = JpegDecodeOurs(stream, chunk);
            ASSERT_EQ(ours.status, 4);
            ASSERT_EQ(ours.pixels.size(), 8u * 8 * 3);
            for (size_t i = 0; i < ours.pixels.size(); i += 3) {
                ASSERT_NEAR(ours.pixels[i], colour.r, 1) << i / 3;
                ASSERT_NEAR(ours.pixels[i + 1], colour.g, 1) << i / 3;
                ASSERT_NEAR(ours.pixels[i + 2], colour.b, 1) << i / 3;
            }
        }
    }
}

// A block of no bytes asks for the frame alone: the call stops once the
// scan has started, reporting the picture as decoded, and the same chunk then
// goes on into a block sized for it, giving the picture a decode with a block
// from the start gives.
TEST(JpegDecoder, ABlockOfNoBytesAsksForTheFrameBeforeAnyRow)
{
    const auto stream = LibjpegStream(203, 150, 2, 2, 0);
    const auto expected = JpegDecodeOurs(stream, stream.size());
    ASSERT_EQ(expected.status, JpegDecodeComplete);
    for (const int reduction : {1, 4}) {
        SCOPED_TRACE(reduction);
        CJpegDecoder decoder(JpegTestWorkers());
        // With reduction 4, the reported size is 203 x 150 divided by 4 and rounded up, giving 51
        // x 38.
        decoder.SetReduction(reduction);
        uint32_t written = 1, width = 0, height = 0, rowWidth = 0, rows = 1;
        // Cut before the scan starts: nothing to report yet.
        EXPECT_EQ(decoder.Decode(stream.data(), 20, nullptr, 0, written, width, height, rowWidth, rows),
                  JpegDecodeMoreData);
        EXPECT_EQ(width, 0u);
        // Before the frame header has been read there is no row size, so OutputBlockFor gives 0.
        EXPECT_EQ(decoder.OutputBlockFor(16), 0u);
        const uint8_t* rest = stream.data() + 20;
        const auto restLength = static_cast<uint32_t>(stream.size() - 20);
        // The rest of the stream is passed with no block. The call stops at the scan with status 3
        // and reports the frame without writing anything.
        ASSERT_EQ(decoder.Decode(rest, restLength, nullptr, 0, written, width, height, rowWidth, rows),
                  JpegDecodeBlockFull);
        EXPECT_EQ(written, 0u);
        EXPECT_EQ(rows, 0u);
        EXPECT_EQ(width, (203u + reduction - 1) / reduction);
        EXPECT_EQ(height, (150u + reduction - 1) / reduction);
        EXPECT_EQ(rowWidth, width * 3);
        // FrameWidth stays at the coded 203 whatever the reduction.
        EXPECT_EQ(decoder.FrameWidth(), 203u);
        // Whole rows of MCUs (16 picture rows each at full size), at least as many as asked.
        const uint64_t blockSize = decoder.OutputBlockFor(20);
        const uint32_t mcuHeight = 16 / reduction;
        // 20 rows round up to whole MCU rows. At reduction 1: 2 * 16 = 32 rows * 609 bytes =
        // 19488. At reduction 4: 5 * 4 = 20 rows * 153 bytes = 3060.
        EXPECT_EQ(blockSize, uint64_t((20 + mcuHeight - 1) / mcuHeight) * mcuHeight * rowWidth);
        std::vector<uint8_t> block(blockSize), pixels;
        int status = JpegDecodeBlockFull;
        // The same rest pointer and length go in on every call, and the decoder carries on from
        // where it stopped. The cap of 100 calls keeps a decoder that never completes from looping
        // forever.
        for (int calls = 0; status == JpegDecodeBlockFull && calls < 100; ++calls) {
            status = decoder.Decode(rest, restLength, block.data(), static_cast<uint32_t>(block.size()),
                                    written, width, height, rowWidth, rows);
            pixels.insert(pixels.end(), block.begin(), block.begin() + written);
        }
        ASSERT_EQ(status, JpegDecodeComplete);
        if (reduction == 1)
            EXPECT_EQ(pixels, expected.pixels);
        else
            EXPECT_EQ(pixels.size(), size_t(rowWidth) * height);
    }
}

// The decoder reads a frame's one scan and is done at its last MCU: scans
// repeated after it are never read, however many there are.
TEST(JpegDecoder, ScansAfterTheFirstAreNeverRead)
{
    const auto plain = LibjpegStream(16, 16, 2, 2, 0);
    const uint8_t sos[2] = {0xFF, 0xDA};
    const auto scan = std::search(plain.begin(), plain.end(), sos, sos + 2);
    ASSERT_NE(scan, plain.end());
    ASSERT_TRUE(plain.size() > 2 && plain[plain.size() - 2] == 0xFF && plain.back() == 0xD9);
    const auto eoi = plain.end() - 2;
    std::vector<uint8_t> repeated(plain.begin(), eoi);
    // 20000 copies of the scan header and data are inserted before end-of-image.
    for (int i = 0; i < 20000; ++i)
        repeated.insert(repeated.end(), scan, eoi);
    repeated.insert(repeated.end(), eoi, plain.end());

    const auto whole = JpegDecodeOurs(plain, 5000);
    const auto result = JpegDecodeOurs(repeated, 5000);
    ASSERT_EQ(whole.status, 4);
    ASSERT_EQ(result.status, 4);
    EXPECT_EQ(result.pixels, whole.pixels);
    // If the copies were read, 5000-byte chunks would need many more calls. So the decoder must be
    // done within one call of the plain stream's count.
    EXPECT_LE(result.calls, whole.calls + 1) << "chunks of " << repeated.size() << " bytes";
}
