// The caller hands the decoder an output block on every call, and may hand a
// different size each time: whatever the sampling and however the rows are
// decoded (one by one, in bands, between restart markers), the rows come out
// as one call with a block for the whole picture gives them, and no call
// writes a byte past the block it was given.
#include "Jpeg/JpegDecoder.h"
#include "support/JpegReference.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 1040; // wide enough for bands
constexpr uint32_t kHeight = 200;
constexpr size_t kGuard = 64;
constexpr uint8_t kGuardByte = 0xA5;

struct Stream
{
    std::string name;
    std::vector<uint8_t> bytes;
    uint32_t mcuWidth = 8, mcuHeight = 8; // in pixels
    int components = 3;
};

std::vector<Stream> Streams(int restartRows)
{
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 17);
    const auto plane = JpegTestPlane(kWidth, kHeight);
    std::vector<uint8_t> cmyk(size_t(kWidth) * kHeight * 4);
    for (size_t i = 0; i < size_t(kWidth) * kHeight; ++i) {
        std::copy_n(rgb.begin() + std::ptrdiff_t(3 * i), 3, cmyk.begin() + std::ptrdiff_t(4 * i));
        cmyk[4 * i + 3] = plane[i];
    }
    std::vector<Stream> streams;
    const struct
    {
        int h, v;
        bool cmyk;
    } samplings[] = {{1, 1, false}, {2, 1, false}, {1, 2, false}, {2, 2, false},
                     {4, 1, false}, {1, 1, true},  {2, 2, true}};
    for (const auto& s : samplings) {
        JpegReferenceEncodeOptions options;
        options.hSampling = s.h;
        options.vSampling = s.v;
        options.cmyk = s.cmyk;
        const uint32_t mcusPerRow = (kWidth + 8 * s.h - 1) / (8 * s.h);
        options.restartInterval = int(mcusPerRow) * restartRows;
        Stream stream{std::string(s.cmyk ? "cmyk " : "jpeg ") + std::to_string(s.h) + "x" +
                          std::to_string(s.v),
                      {},
                      uint32_t(8 * s.h),
                      uint32_t(8 * s.v),
                      s.cmyk ? 4 : 3};
        EXPECT_TRUE(
            JpegReferenceEncode(s.cmyk ? cmyk.data() : rgb.data(), kWidth, kHeight, options, stream.bytes));
        streams.push_back(std::move(stream));
    }
    // Our own writer parts every row by a restart marker, and EFF carries a
    // fourth component at the luminance's sampling.
    if (restartRows == 1)
        for (const uint32_t mode : {0u, 1u, 2u}) {
            const uint32_t side = mode == 0 ? 8 : 16;
            streams.push_back({"eff mode " + std::to_string(mode),
                               JpegEncodeOurs(rgb, plane.data(), kWidth, kHeight, mode, 90, true).stream,
                               side, mode == 2 ? 16u : 8u, 4});
        }
    return streams;
}

struct Pieces
{
    int status = -1;
    std::vector<uint8_t> pixels;
    bool guardsKept = true;
    int calls = 0;
};

// Each call takes a fresh block of the size `blockSize(call)` answers, with
// guard bytes behind it; the chunks are those `chunkSize(call)` answers.
template <class BlockSize, class ChunkSize>
Pieces DecodeWithChangingBlocks(const std::vector<uint8_t>& stream, IJpegWorkers& workers,
                                BlockSize&& blockSize, ChunkSize&& chunkSize)
{
    CJpegDecoder decoder(workers);
    Pieces result;
    size_t offset = 0;
    size_t length = std::min(chunkSize(0), stream.size());
    while (result.calls < 100000) {
        const size_t size = blockSize(result.calls);
        std::vector<uint8_t> block(size + kGuard, kGuardByte);
        uint32_t written = 0, width = 0, height = 0, rowWidth = 0, rows = 0;
        result.status =
            JpegDecodeMemory(decoder, stream.data() + offset, static_cast<uint32_t>(length), block.data(),
                             static_cast<uint32_t>(size), written, width, height, rowWidth, rows);
        ++result.calls;
        if (!std::all_of(block.begin() + std::ptrdiff_t(size), block.end(),
                         [](uint8_t b) { return b == kGuardByte; }))
            result.guardsKept = false;
        EXPECT_LE(written, size);
        result.pixels.insert(result.pixels.end(), block.begin(),
                             block.begin() + std::min<size_t>(written, size));
        if (result.status == JpegDecodeComplete || result.status == JpegDecodeError)
            break;
        if (result.status == JpegDecodeBlockFull)
            continue;
        offset += length;
        if (offset >= stream.size())
            break;
        length = std::min(chunkSize(result.calls), stream.size() - offset);
    }
    return result;
}

class JpegChangingBlockTest : public ::testing::TestWithParam<int>
{
};

} // namespace

// The rows held for bands or decoded apart between restart markers go into
// the block of the call that writes them, however that block's size changed
// since the call that decoded them.
TEST_P(JpegChangingBlockTest, EveryCallWritesWithinItsOwnBlock)
{
    const int restartRows = GetParam();
    for (const Stream& stream : Streams(restartRows)) {
        const size_t rowBytes = size_t(kWidth) * stream.components;
        const size_t whole = rowBytes * kHeight;
        const size_t oneRow = rowBytes * stream.mcuHeight; // the smallest block a row of MCUs allows
        CRecordingJpegWorkers single(0);
        const Pieces reference = DecodeWithChangingBlocks(
            stream.bytes, single, [&](int) { return whole; }, [&](int) { return stream.bytes.size(); });
        ASSERT_EQ(reference.status, JpegDecodeComplete) << stream.name;
        ASSERT_EQ(reference.pixels.size(), whole) << stream.name;

        // No restart markers: one by one on a single thread, bands with
        // workers; a marker before every row: rows decoded apart.
        for (const unsigned workerCount : {0u, 3u}) {
            SCOPED_TRACE(stream.name + ", restart rows " + std::to_string(restartRows) + ", workers " +
                         std::to_string(workerCount));
            // The failure seen in the field: a large block while the first
            // 40 % of the stream goes in, then a far smaller one.
            {
                CRecordingJpegWorkers workers(workerCount);
                const Pieces pieces = DecodeWithChangingBlocks(
                    stream.bytes, workers, [&](int call) { return call == 0 ? whole : 2 * oneRow; },
                    [&](int call) { return call == 0 ? stream.bytes.size() * 2 / 5 : stream.bytes.size(); });
                EXPECT_EQ(pieces.status, JpegDecodeComplete);
                EXPECT_TRUE(pieces.guardsKept);
                EXPECT_EQ(pieces.pixels, reference.pixels);
                if (workerCount > 0) {
                    EXPECT_GT(workers.calls, 0); // the rows did go to the workers
                }
            }
            // Seeded runs of blocks that shrink and grow from call to call,
            // down to the smallest a row allows, over chunks that cut rows.
            for (const unsigned seed : {1u, 2u, 3u}) {
                std::printf("changing blocks: %s, seed %u\n", stream.name.c_str(), seed);
                std::mt19937 random(seed);
                const size_t sizes[] = {oneRow,         oneRow + rowBytes, 2 * oneRow + oneRow / 2,
                                        3 * oneRow - 1, 8 * oneRow,        whole};
                const size_t chunks[] = {13, 997, stream.bytes.size() / 7 + 1, stream.bytes.size() * 2 / 5};
                CRecordingJpegWorkers workers(workerCount);
                const Pieces pieces = DecodeWithChangingBlocks(
                    stream.bytes, workers, [&](int) { return sizes[random() % std::size(sizes)]; },
                    [&](int call) {
                        return call == 0 ? stream.bytes.size() * 2 / 5 : chunks[random() % std::size(chunks)];
                    });
                EXPECT_EQ(pieces.status, JpegDecodeComplete) << seed;
                EXPECT_TRUE(pieces.guardsKept) << seed;
                EXPECT_EQ(pieces.pixels, reference.pixels) << seed;
            }
        }
    }
}

// A block smaller than one row of MCUs is refused at any call, and nothing
// is written into it.
TEST_P(JpegChangingBlockTest, ABlockTooSmallForARowIsRefusedAtAnyCall)
{
    const int restartRows = GetParam();
    const Stream stream = Streams(restartRows)[3]; // 2 x 2
    const size_t rowBytes = size_t(kWidth) * stream.components;
    const size_t oneRow = rowBytes * stream.mcuHeight;
    for (const int refusedAt : {0, 1, 3}) {
        SCOPED_TRACE(refusedAt);
        CRecordingJpegWorkers workers(3);
        const Pieces pieces = DecodeWithChangingBlocks(
            stream.bytes, workers, [&](int call) { return call == refusedAt ? oneRow - 1 : 3 * oneRow; },
            [&](int) { return stream.bytes.size() / 5; });
        EXPECT_EQ(pieces.status, JpegDecodeError);
        EXPECT_EQ(pieces.calls, refusedAt + 1);
        EXPECT_TRUE(pieces.guardsKept);
    }
}

INSTANTIATE_TEST_SUITE_P(Restarts, JpegChangingBlockTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("NoMarkers")
                                                    : std::string("MarkerEveryRow");
                         });
