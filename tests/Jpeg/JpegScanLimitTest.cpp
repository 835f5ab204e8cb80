// Progressive JPEG streams that repeat a scan: the library reader and the
// block turn both stop at the scan that overdraws the budget of block visits,
// and refuse the stream as a damaged one.
#include "Jpeg/JpegScanLimit.h"
#include "Jpeg/JpegBlockTurn.h"
#include "Jpeg/JpegLibReader.h"
#include "support/PhotoJpeg.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr std::uint32_t kSide = 32;
// Every scan of the grey stream visits all of its blocks.
constexpr int kMostScans = ZAV_JPEG_VISITS_PER_BLOCK;

std::vector<std::uint8_t> WithScans(int scans)
{
    std::vector<std::uint8_t> stream = RepeatedScanJpeg(kSide, kSide, scans);
    EXPECT_FALSE(stream.empty());
    return stream;
}

struct FileClose
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct LibDestroy
{
    void operator()(ZavJpegLib* lib) const { ZavJpegLibDestroy(lib); }
};

} // namespace

// The library stops reading within a scan or so of the limit: the stream is
// left far from its end, not read to it.
TEST(JpegScanLimit, LibraryReaderStopsAtTheScanPastTheLimit)
{
    const std::vector<std::uint8_t> stream = WithScans(20000);
    const std::vector<std::uint8_t> two = WithScans(2);
    std::unique_ptr<std::FILE, FileClose> file(std::tmpfile());
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite(stream.data(), 1, stream.size(), file.get()), stream.size());
    std::rewind(file.get());
    std::unique_ptr<ZavJpegLib, LibDestroy> lib(ZavJpegLibCreate());
    ASSERT_TRUE(lib);
    ZavJpegLibInfo info{};
    ASSERT_EQ(ZavJpegLibReadHeader(lib.get(), file.get(), &info), 1);
    EXPECT_EQ(ZavJpegLibStart(lib.get(), ZAV_JPEG_OUT_GREY), 0);
    // Each repeat is a few dozen bytes; the library reads ahead in 4096-byte steps.
    const long scanBytes = static_cast<long>(stream.size() - two.size()) / (20000 - 2);
    EXPECT_LT(std::ftell(file.get()), (kMostScans + 2) * scanBytes + 2 * 4096L + long(two.size()));
}

// Turning a photo's blocks reads them all through the library as well.
TEST(JpegScanLimit, BlockTurnRefusesMoreScansThanTheLimit)
{
    for (const int scans : {kMostScans, kMostScans + 1, 20000}) {
        SCOPED_TRACE(scans);
        const std::vector<std::uint8_t> stream = WithScans(scans);
        ZavJpegTurnPlan plan{};
        ZavJpegTurnSource* source =
            ZavJpegTurnRead(stream.data(), stream.size(), ZavJpegTurn{1, 1, 0}, 64u << 20, &plan);
        EXPECT_EQ(source != nullptr, scans <= kMostScans);
        if (source) {
            EXPECT_EQ(plan.width, kSide);
        }
        ZavJpegTurnRelease(source);
    }
}
