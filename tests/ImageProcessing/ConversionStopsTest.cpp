// Every pixel conversion that polls the continue flag, stopped at each of its
// polls in turn: it gives null, keeps its source whole and unreleased (the
// address sanitizer sees a release or a leak), and the first run past its
// last poll gives what an unstopped run gives. Work on the caller's pixels
// answers false, and a plane it was to make is not made.
#include "ImageProcessing/PixelConversion.h"
#include "Platform/PageAllocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Byte i is (i * 37 + 11) mod 256, so 0, 1, 2 give 11, 48, 85. Since 37 is odd, each run of 256
// consecutive bytes holds every value once, and a conversion that swaps or drops a byte changes
// the result.
std::vector<std::uint8_t> Pattern(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

// The conversions take their source as page-allocated memory they may release. The block is a
// fresh copy for each run, so a stopped run can be checked against the pattern and then freed
// here.
std::uint8_t* Block(const std::vector<std::uint8_t>& bytes)
{
    auto* block = static_cast<std::uint8_t*>(PageAlloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    return block;
}

struct Conversion
{
    const char* name;
    std::vector<std::uint8_t> source;
    // Runs it with freeSource set; the result's size in bytes.
    std::function<std::uint8_t*(std::uint8_t*)> run;
    std::size_t resultSize;
};

std::vector<std::uint8_t> Palette()
{
    // Holds 256 entries of 4 bytes. The 16-entry conversions read only its first 64 bytes.
    return Pattern(256 * 4);
}

// Rows of run-length data, each a run of the row's width, then the end.
std::vector<std::uint8_t> Runs(int width, int height, std::uint8_t value)
{
    std::vector<std::uint8_t> rle;
    for (int y = 0; y < height; ++y)
        rle.insert(rle.end(), {static_cast<std::uint8_t>(width), value, 0, 0});
    rle.insert(rle.end(), {0, 1});
    return rle;
}

} // namespace

TEST(ConversionStops, EachPollStopsWithTheSourceKeptAndNothingMade)
{
    // It is static so that the capture-less rle lambdas can still name it.
    static const std::vector<std::uint8_t> palette = Palette();
    const int w = 5, h = 3;
    // Bitmap rows are padded to 4-byte multiples. At w = 5, 24-bit gives (120 + 31) / 32 = 4
    // words, so 16 bytes a row and 48 in all. 8-bit gives 8 bytes a row and 24 in all, and 4-bit
    // gives 4 bytes a row and 12 in all.
    const std::size_t bmp24 = std::size_t(((w * 24 + 31) / 32) * 4) * h;
    const std::size_t bmp8 = std::size_t(((w * 8 + 31) / 32) * 4) * h;
    const std::size_t bmp4 = std::size_t(((w * 4 + 31) / 32) * 4) * h;
    const std::vector<Conversion> conversions = {
        {"align plane rows", Pattern(w * h), [](std::uint8_t* s) { return AlignPlaneRows(s, w, h, 1); },
         8 * h},
        {"align rows copy", Pattern(7 * h), [](std::uint8_t* s) { return AlignRowsCopy(s, w, 7, h, 1); },
         std::size_t(w) * h},
        {"32 to 24", Pattern(4 * w * h), [](std::uint8_t* s) { return Convert32To24(s, 4 * w, h, 1); },
         std::size_t(3) * w * h},
        {"swap rgb copy", Pattern(4 * w * h), [](std::uint8_t* s) { return SwapRgbCopy(s, 4 * w, h, 1); },
         std::size_t(3) * w * h},
        {"swap rgb copy ex", Pattern(4 * w * h),
         [](std::uint8_t* s) { return SwapRgbCopyEx(s, 4 * w, h, 1); }, std::size_t(3) * w * h},
        {"24 to 32", Pattern(3 * w * h), [](std::uint8_t* s) { return Convert24To32(s, 3 * w, h, 1); },
         std::size_t(4) * w * h},
        {"24 to 32 swapped", Pattern(3 * w * h),
         [](std::uint8_t* s) { return Convert24To32Swapped(s, 3 * w, h, 1); }, std::size_t(4) * w * h},
        {"cmyk to 32", Pattern(4 * w * h), [](std::uint8_t* s) { return ConvertCmykTo32(s, 4 * w, h, 1); },
         std::size_t(4) * w * h},
        {"bmp 24", Pattern(bmp24), [=](std::uint8_t* s) { return ConvertBmp24To32(s, bmp24, w, h, 1); },
         std::size_t(4) * w * h},
        {"bmp 8", Pattern(bmp8),
         [=](std::uint8_t* s) { return ConvertBmp8To32(s, bmp8, palette.data(), 256, w, h, 1); },
         std::size_t(4) * w * h},
        {"bmp 4", Pattern(bmp4),
         [=](std::uint8_t* s) { return ConvertBmp4To32(s, bmp4, palette.data(), 16, w, h, 1); },
         std::size_t(4) * w * h},
        {"rle 8", Runs(w, h, 7),
         [](std::uint8_t* s) { return DecodeBmpRle8(s, Runs(w, h, 7).size(), palette.data(), 256, w, h, 1); },
         std::size_t(4) * w * h},
        {"rle 4", Runs(w, h, 0x35),
         [](std::uint8_t* s) {
             return DecodeBmpRle4(s, Runs(w, h, 0x35).size(), palette.data(), 16, w, h, 1);
         },
         std::size_t(4) * w * h},
    };
    for (const Conversion& c : conversions) {
        SCOPED_TRACE(c.name);
        ResetCancel();
        // This reference run has the cancel state reset, so it runs past every poll. Its bytes are
        // the result that the first unstopped run in the loop must match.
        std::uint8_t* unstopped = c.run(Block(c.source));
        ASSERT_NE(unstopped, nullptr);
        const std::vector<std::uint8_t> expected(unstopped, unstopped + c.resultSize);
        PageFree(unstopped);
        int stops = 0;
        // Poll k is asked to stop the run. Once k is past the conversion's last poll, nothing
        // stops it and the loop ends. The bound of 100000 ends a conversion that never stops
        // finishing.
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 100000);
            std::uint8_t* source = Block(c.source);
            RequestCancelAtPoll(k);
            std::uint8_t* result = c.run(source);
            // The countdown is disarmed before CanContinue is read, so stopped tells only whether
            // poll k was reached during this run.
            RequestCancelAtPoll(0);
            const bool stopped = !CanContinue();
            ResetCancel();
            if (!stopped) {
                ASSERT_NE(result, nullptr) << k;
                EXPECT_EQ(std::vector<std::uint8_t>(result, result + c.resultSize), expected) << k;
                PageFree(result);
                break;
            }
            ++stops;
            EXPECT_EQ(result, nullptr) << "stopped at poll " << k;
            // A stopped run must leave its source unchanged and unreleased. Otherwise this
            // compare, or the PageFree below, touches freed memory, which the sanitizer reports.
            EXPECT_EQ(std::memcmp(source, c.source.data(), c.source.size()), 0) << k;
            PageFree(source);
            PageFree(result);
        }
        // Holds only if at least poll 1 was reached, so a conversion that never polls fails here.
        EXPECT_GE(stops, 1) << "it never polls";
    }
}

TEST(ConversionStops, InPlaceWorkStoppedAtEachPollAnswersFalse)
{
    const int w = 4, h = 3;
    const std::vector<std::pair<const char*, std::function<bool(std::uint8_t*)>>> steps = {
        {"alpha plane",
         [](std::uint8_t* p) {
             std::uint8_t* plane = ExtractAlphaPlane(p, 4 * w, h);
             PageFree(plane);
             // Only the pointer value is compared after the free, and it says whether a plane was
             // made.
             return plane != nullptr;
         }},
        {"alpha and swap",
         [](std::uint8_t* p) {
             std::uint8_t* plane = nullptr;
             const bool done = ExtractAlphaAndSwap(p, 4 * w, h, &plane);
             // A stopped extraction must answer false and leave the plane null. A finished one
             // must answer true with a plane.
             EXPECT_EQ(done, plane != nullptr);
             PageFree(plane);
             return done;
         }},
        {"swap red blue", [](std::uint8_t* p) { return SwapRedBlue(p, 3 * w, h); }},
        {"flip rows", [](std::uint8_t* p) { return FlipRowsVertical(p, 4 * w, h); }},
        {"cmyk to rgb",
         [](std::uint8_t* p) {
             // The input is 4 * w * h = 48 CMYK bytes, which is 12 pixels and needs 36 RGB bytes.
             std::uint8_t rgb[3 * w * h];
             return CmykToRgb(p, rgb, 4 * w * h);
         }},
    };
    for (const auto& [name, run] : steps) {
        SCOPED_TRACE(name);
        int stops = 0;
        for (long k = 1;; ++k) {
            ASSERT_LT(k, 100000);
            // A fresh 48-byte pattern for each k. It is big enough for every step, including the
            // 3-byte rows of swap red blue.
            std::vector<std::uint8_t> pixels = Pattern(4 * w * h);
            RequestCancelAtPoll(k);
            const bool done = run(pixels.data());
            RequestCancelAtPoll(0);
            const bool stopped = !CanContinue();
            ResetCancel();
            if (!stopped) {
                EXPECT_TRUE(done) << k;
                break;
            }
            ++stops;
            EXPECT_FALSE(done) << "stopped at poll " << k;
        }
        EXPECT_GE(stops, 1) << "it never polls";
    }
}
