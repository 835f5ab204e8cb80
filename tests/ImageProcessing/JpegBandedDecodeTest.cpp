// A wide picture's rows of MCUs are transformed and converted in bands on the
// picture pool, several rows at a time, when it is decoded at full size: the
// picture is the one a single thread makes, whatever the sampling, restart
// markers, chunking and output block.
#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/PicturePool.h"
#include "support/JpegReference.h"
#include "support/JpegStreamBytes.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Decoded
{
    int status = -1;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
};

Decoded DecodeInPieces(const std::vector<uint8_t>& stream, int reduction, size_t chunk,
                       size_t blockSize = 307200)
{
    CJpegDecoder decoder;
    decoder.SetReduction(reduction);
    std::vector<uint8_t> block(blockSize);
    Decoded result;
    size_t offset = 0;
    while (offset < stream.size()) {
        const auto length = static_cast<uint32_t>(std::min(chunk, stream.size() - offset));
        uint32_t written = 0, rowWidth = 0, rows = 0, width = 0, height = 0;
        result.status =
            JpegDecodeMemory(decoder, stream.data() + offset, length, block.data(),
                             static_cast<uint32_t>(block.size()), written, width, height, rowWidth, rows, 0);
        if (width > 0) {
            result.width = width;
            result.height = height;
        }
        result.pixels.insert(result.pixels.end(), block.begin(), block.begin() + written);
        if (result.status == JpegDecodeComplete || result.status == JpegDecodeError)
            break;
        if (result.status != JpegDecodeBlockFull)
            offset += length;
    }
    return result;
}

// The pool as the program has it, and no workers at all (one thread).
class JpegBandedDecodeTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetPicturePool(); }
};

} // namespace

TEST_F(JpegBandedDecodeTest, BandsGiveTheOneThreadPicture)
{
    constexpr uint32_t kWidth = 2100, kHeight = 150; // more rows of MCUs than are held at once
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 9);
    const auto plane = JpegTestPlane(kWidth, kHeight);
    struct Stream
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Stream> streams;
    for (const uint32_t mode : {0u, 1u, 2u})
        streams.push_back({"eff mode " + std::to_string(mode),
                           JpegEncodeOurs(rgb, plane.data(), kWidth, kHeight, mode, 90, true).stream});
    for (const auto& [h, v] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{2, 2}})
        for (const int interval : {0, int((kWidth + 8 * h - 1) / (8 * h))}) {
            JpegReferenceEncodeOptions options;
            options.hSampling = h;
            options.vSampling = v;
            options.restartInterval = interval;
            std::vector<uint8_t> bytes;
            ASSERT_TRUE(JpegReferenceEncode(rgb.data(), kWidth, kHeight, options, bytes));
            streams.push_back({"jpeg " + std::to_string(h) + "x" + std::to_string(v) + " restart " +
                                   std::to_string(interval),
                               bytes});
        }
    // Reduced decodes stay on one thread; they must not be disturbed by the pool.
    for (const Stream& stream : streams)
        for (const int reduction : {1, 2}) {
            SCOPED_TRACE(stream.name + " /" + std::to_string(reduction));
            SetPicturePoolWorkers(0);
            const Decoded serial = DecodeInPieces(stream.bytes, reduction, 5000);
            ASSERT_EQ(serial.status, JpegDecodeComplete);
            ASSERT_EQ(serial.width, (kWidth + reduction - 1) / reduction);
            SetPicturePoolWorkers(4);
            // Chunks that end inside MCUs make the decoder take MCUs up again;
            // the small block holds three rows of MCUs, the large one all.
            for (const size_t chunk : {size_t(5000), size_t(61)})
                for (const size_t blockSize : {size_t(307200), size_t(4) << 20}) {
                    const Decoded banded = DecodeInPieces(stream.bytes, reduction, chunk, blockSize);
                    ASSERT_EQ(banded.status, JpegDecodeComplete) << chunk << " " << blockSize;
                    EXPECT_EQ(banded.pixels, serial.pixels) << chunk << " " << blockSize;
                }
        }
}

TEST_F(JpegBandedDecodeTest, ACorruptMcuInABandedRowEndsTheStream)
{
    constexpr uint32_t kWidth = 2048, kHeight = 8;
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 2);
    auto stream = JpegEncodeOurs(rgb, nullptr, kWidth, kHeight, 0, 90, false).stream;
    SetPicturePoolWorkers(4);
    ASSERT_EQ(DecodeInPieces(stream, 1, 5000).status, JpegDecodeComplete);
    // A marker inside the entropy-coded data, halfway through the first row.
    size_t scanStart = 0;
    JpegSegments(stream, &scanStart);
    const size_t at = scanStart + (stream.size() - scanStart) / 2;
    stream[at] = 0xFF;
    stream[at + 1] = 0xC4;
    EXPECT_EQ(DecodeInPieces(stream, 1, 5000).status, JpegDecodeError);
}
