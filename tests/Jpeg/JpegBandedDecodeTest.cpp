// A wide picture's rows of MCUs are transformed and converted in bands on the
// picture pool, several rows at a time, when it is decoded at full size, and
// rows that restart markers part are decoded whole on the pool at any size:
// the picture is the one a single thread makes MCU by MCU, whatever the
// sampling, restart markers, chunking and output block, and a faulty row ends
// the stream as it does there.
#include "Jpeg/JpegDecoder.h"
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
    CJpegDecoder decoder(JpegTestWorkers());
    decoder.SetReduction(reduction);
    std::vector<uint8_t> block(blockSize);
    Decoded result;
    size_t offset = 0;
    while (offset < stream.size()) {
        const auto length = static_cast<uint32_t>(std::min(chunk, stream.size() - offset));
        uint32_t written = 0, rowWidth = 0, rows = 0, width = 0, height = 0;
        result.status =
            JpegDecodeMemory(decoder, stream.data() + offset, length, block.data(),
                             static_cast<uint32_t>(block.size()), written, width, height, rowWidth, rows);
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

// Where the restart markers of the entropy-coded data stand.
std::vector<size_t> RestartMarkers(const std::vector<uint8_t>& stream)
{
    size_t scanStart = 0;
    JpegSegments(stream, &scanStart);
    std::vector<size_t> at;
    for (size_t i = scanStart; i + 1 < stream.size(); ++i)
        if (stream[i] == 0xFF && stream[i + 1] >= 0xD0 && stream[i + 1] <= 0xD7)
            at.push_back(i);
    return at;
}

// A pool of the tests' own, and no workers at all (one thread).
class JpegBandedDecodeTest : public ::testing::Test
{
protected:
    void TearDown() override { ResetJpegTestWorkers(); }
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
            SetJpegTestWorkers(0);
            const Decoded serial = DecodeInPieces(stream.bytes, reduction, 5000);
            ASSERT_EQ(serial.status, JpegDecodeComplete);
            ASSERT_EQ(serial.width, (kWidth + reduction - 1) / reduction);
            SetJpegTestWorkers(4);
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

// The rows go to the workers the decoder was handed, and nowhere else.
TEST_F(JpegBandedDecodeTest, RowsGoToTheWorkersTheDecoderIsGiven)
{
    constexpr uint32_t kWidth = 2048, kHeight = 64;
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 4);
    const auto stream = JpegEncodeOurs(rgb, nullptr, kWidth, kHeight, 0, 90, false).stream;
    JpegReferenceEncodeOptions options;
    options.restartInterval = kWidth / 16; // a marker before every row of 2 x 2 MCUs
    std::vector<uint8_t> restarts;
    ASSERT_TRUE(JpegReferenceEncode(rgb.data(), kWidth, kHeight, options, restarts));
    SetJpegTestWorkers(0);
    const std::vector<uint8_t>* streams[] = {&stream, &restarts};
    for (const std::vector<uint8_t>* bytes : streams) {
        const JpegOursDecodeResult serial = JpegDecodeOurs(*bytes, bytes->size(), 4u << 20);
        ASSERT_EQ(serial.status, JpegDecodeComplete);
        CRecordingJpegWorkers workers(3);
        const JpegOursDecodeResult spread = JpegDecodeOurs(*bytes, bytes->size(), 4u << 20, workers);
        ASSERT_EQ(spread.status, JpegDecodeComplete);
        EXPECT_EQ(spread.pixels, serial.pixels);
        EXPECT_GT(workers.calls, 0);
        EXPECT_GT(workers.parts, std::size_t(workers.calls)); // more than one part at a time
    }
}

TEST_F(JpegBandedDecodeTest, ACorruptMcuInABandedRowEndsTheStream)
{
    constexpr uint32_t kWidth = 2048, kHeight = 8;
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 2);
    auto stream = JpegEncodeOurs(rgb, nullptr, kWidth, kHeight, 0, 90, false).stream;
    SetJpegTestWorkers(4);
    ASSERT_EQ(DecodeInPieces(stream, 1, 5000).status, JpegDecodeComplete);
    // A marker inside the entropy-coded data, halfway through the first row.
    size_t scanStart = 0;
    JpegSegments(stream, &scanStart);
    const size_t at = scanStart + (stream.size() - scanStart) / 2;
    stream[at] = 0xFF;
    stream[at + 1] = 0xC4;
    EXPECT_EQ(DecodeInPieces(stream, 1, 5000).status, JpegDecodeError);
}

TEST_F(JpegBandedDecodeTest, RowsBetweenRestartMarkersDecodedApartGiveTheMcuByMcuPicture)
{
    constexpr uint32_t kWidth = 1000, kHeight = 120;
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 5);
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
    streams.push_back({"jpeg mode 1", JpegEncodeOurs(rgb, nullptr, kWidth, kHeight, 1, 90, false).stream});
    const int mcusPerRow = int((kWidth + 15) / 16);
    for (const int interval : {0, mcusPerRow, 2 * mcusPerRow, mcusPerRow / 2}) {
        JpegReferenceEncodeOptions options;
        options.hSampling = 2;
        options.vSampling = 2;
        options.restartInterval = interval;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(JpegReferenceEncode(rgb.data(), kWidth, kHeight, options, bytes));
        streams.push_back({"jpeg 2x2 restart " + std::to_string(interval), bytes});
    }
    for (const Stream& stream : streams)
        for (const int reduction : {1, 2, 4, 8}) {
            SCOPED_TRACE(stream.name + " /" + std::to_string(reduction));
            // Chunks far shorter than a row never hold one whole: MCU by MCU.
            SetJpegTestWorkers(0);
            const Decoded serial = DecodeInPieces(stream.bytes, reduction, 61, 307200);
            ASSERT_EQ(serial.status, JpegDecodeComplete);
            ASSERT_EQ(serial.width, (kWidth + reduction - 1) / reduction);
            ASSERT_EQ(serial.height, (kHeight + reduction - 1) / reduction);
            // The whole stream at once, and chunks that cut rows; a block
            // that takes a few rows of MCUs, and one that takes them all.
            for (const unsigned workers : {0u, 4u})
                for (const size_t chunk : {stream.bytes.size(), stream.bytes.size() / 3 + 1})
                    for (const size_t blockSize : {size_t(2 * 16 * 4 * kWidth), size_t(4) << 20}) {
                        SetJpegTestWorkers(workers);
                        const Decoded batched = DecodeInPieces(stream.bytes, reduction, chunk, blockSize);
                        ASSERT_EQ(batched.status, JpegDecodeComplete)
                            << workers << " " << chunk << " " << blockSize;
                        EXPECT_EQ(batched.pixels, serial.pixels)
                            << workers << " " << chunk << " " << blockSize;
                    }
        }
}

TEST_F(JpegBandedDecodeTest, AFaultyRowAmongThoseDecodedApartEndsTheStream)
{
    constexpr uint32_t kWidth = 1000, kHeight = 96;
    const auto rgb = JpegTestPhoto(kWidth, kHeight, 6);
    const auto plane = JpegTestPlane(kWidth, kHeight);
    const auto good = JpegEncodeOurs(rgb, plane.data(), kWidth, kHeight, 2, 90, true).stream;
    const std::vector<size_t> markers = RestartMarkers(good);
    ASSERT_EQ(markers.size(), (kHeight + 15) / 16 - 1);
    // A place inside the third row not right after a 0xFF byte, so that a
    // change there keeps the bytes before it as they were.
    auto inside = [&](size_t from) {
        size_t at = from;
        while (good[at - 1] == 0xFF || good[at] == 0xFF)
            ++at;
        return at;
    };
    const size_t third = markers[1] + 2, thirdEnd = markers[2];
    struct Fault
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Fault> faults;
    {
        auto bytes = good; // data the row does not read before its marker
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(thirdEnd), {0x12, 0x34});
        faults.push_back({"bytes after the row", bytes});
    }
    {
        auto bytes = good; // the row's last bytes lost
        const size_t at = inside(thirdEnd - 40);
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                    bytes.begin() + static_cast<std::ptrdiff_t>(thirdEnd));
        faults.push_back({"row cut short", bytes});
    }
    {
        auto bytes = good; // a restart marker halfway through the row
        const size_t at = inside((third + thirdEnd) / 2);
        bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), {0xFF, 0xD5});
        faults.push_back({"marker inside the row", bytes});
    }
    {
        auto bytes = good; // another marker where the restart stands
        bytes[thirdEnd + 1] = 0xC4;
        faults.push_back({"no restart marker", bytes});
    }
    {
        auto bytes = good; // no marker at all between two rows
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(thirdEnd),
                    bytes.begin() + static_cast<std::ptrdiff_t>(thirdEnd) + 2);
        faults.push_back({"marker dropped", bytes});
    }
    SetJpegTestWorkers(4);
    ASSERT_EQ(DecodeInPieces(good, 4, good.size(), size_t(4) << 20).status, JpegDecodeComplete);
    for (const Fault& fault : faults)
        for (const int reduction : {1, 4}) {
            SCOPED_TRACE(fault.name + " /" + std::to_string(reduction));
            SetJpegTestWorkers(0);
            EXPECT_EQ(DecodeInPieces(fault.bytes, reduction, 61).status, JpegDecodeError);
            for (const unsigned workers : {0u, 4u}) {
                SetJpegTestWorkers(workers);
                EXPECT_EQ(DecodeInPieces(fault.bytes, reduction, fault.bytes.size(), size_t(4) << 20).status,
                          JpegDecodeError)
                    << workers;
            }
        }
}
