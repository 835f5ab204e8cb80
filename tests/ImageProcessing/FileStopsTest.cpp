// Each image-file read and write stopped at each of its polls in turn: a read
// answers "cancelled" and hands out no buffer, a write answers "cancelled"
// and leaves the folder exactly as it was (an earlier file whole, no staged
// copy); the first run past the last poll is the unstopped result.
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/TargaFile.h"
#include "ImageProcessing/TiffFile.h"
#include "ImageProcessing/support/FixtureBmp.h"
#include "ImageProcessing/support/FixtureTarga.h"
#include "ImageProcessing/support/FixtureTiff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Holds one `ReadBuffer` result, with the buffers copied out so they can be freed at once. `code`
// starts at -1, a value distinct from any code the test expects, so a run that never assigned it
// fails the checks.
struct Read
{
    int code = -1;
    SIZE size{};
    std::vector<std::uint8_t> pixels, plane;
    bool handedOut = false;
};

// Reads with a null last argument, copies each returned buffer at its `PageSize` length, and then
// passes both pointers to `PageFree`, whether or not they were set.
Read ReadWith(CImageFile& file, const std::string& path)
{
    std::uint8_t* pixels = nullptr;
    std::uint8_t* plane = nullptr;
    Read r;
    r.code = file.ReadBuffer(path, &pixels, &plane, &r.size, nullptr);
    // This must be taken before the frees below. A stopped read that returned any buffer, even one
    // freed right away, counts as handing it out.
    r.handedOut = pixels != nullptr || plane != nullptr;
    if (pixels)
        r.pixels.assign(pixels, pixels + PageSize(pixels));
    if (plane)
        r.plane.assign(plane, plane + PageSize(plane));
    PageFree(pixels);
    PageFree(plane);
    return r;
}

// Maps each entry's file name to its full bytes. Comparing two such maps catches an added, removed
// or changed file; for example, a staged copy left beside the picture appears as an extra key.
std::map<std::string, std::vector<char>> FolderBytes(const std::string& folder)
{
    std::map<std::string, std::vector<char>> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] =
            std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// Runs `run` stopped at its first, second, ... poll until it runs past its
// last; `check(k, stopped)` judges each run. The number of stopped runs.
int StopAtEachPoll(const std::function<void()>& run, const std::function<void(long, bool)>& check)
{
    // Run k is stopped at its k-th poll. The bound of 200000 only ends a run that never gets past
    // its polls.
    for (long k = 1; k < 200000; ++k) {
        RequestCancelAtPoll(k);
        run();
        // The stop is disarmed and read after the run. `ResetCancel` clears it before the check,
        // so the next run starts unstopped.
        RequestCancelAtPoll(0);
        const bool stopped = !CanContinue();
        ResetCancel();
        check(k, stopped);
        // The first unstopped run ends the loop, and k - 1 runs were stopped before it. A reader
        // that polls 5 times is stopped on runs 1 to 5, runs through on run 6, and returns 5. A
        // fatal failure also ends the loop, with the count so far.
        if (!stopped || ::testing::Test::HasFatalFailure())
            return static_cast<int>(k - 1);
    }
    ADD_FAILURE() << "never ran past its polls";
    return 0;
}

} // namespace

TEST(FileStops, EachReadStoppedAtEachPollHandsOutNothing)
{
    FixtureFolder folder;
    // `make` gives a fresh reader for each run, so nothing carries from one stopped run to the
    // next.
    struct Case
    {
        const char* name;
        // Also answered for a stop, besides "cancelled".
        int stoppedCode;
        std::function<std::unique_ptr<CImageFile>()> make;
        std::function<void(const std::string&)> write;
    };
    // Each width leaves BMP rows short of a four-byte boundary: 24 bits x 7 is 21 bytes padded to
    // 24, 8 bits x 6 is 6 bytes padded to 8, and 4 bits x 5 is 3 bytes padded to 4.
    const auto bmp = [](int bits, int width) {
        return [=](const std::string& path) {
            FixtureBmpOptions o;
            o.bits = bits;
            o.width = width;
            WriteFixtureFile(path, FixtureBmp(o));
        };
    };
    const auto targa = [](int depth, bool runLength) {
        return [=](const std::string& path) {
            FixtureTargaOptions o;
            o.depth = depth;
            o.runLength = runLength;
            WriteFixtureFile(path, FixtureTarga(o));
        };
    };
    const auto tiff = [](int samples) {
        return [=](const std::string& path) {
            FixtureTiffOptions o;
            o.samples = samples;
            ASSERT_TRUE(WriteFixtureTiff(path, o));
        };
    };
    const auto bmpFile = [] { return std::unique_ptr<CImageFile>(new CBMPFile); };
    const auto targaFile = [] { return std::unique_ptr<CImageFile>(new CTargaFile); };
    const auto tiffFile = [] { return std::unique_ptr<CImageFile>(new CTiffFile); };
    const Case cases[] = {
        {"bmp 24", ImageFileCancelled, bmpFile, bmp(24, 7)},
        {"bmp 8", ImageFileCancelled, bmpFile, bmp(8, 6)},
        {"bmp 4", ImageFileCancelled, bmpFile, bmp(4, 5)},
        // These two tell a stop in a row conversion from a short memory by nothing.
        {"targa 24", ImageFileNoMemory, targaFile, targa(24, false)},
        {"targa 32 runs", ImageFileNoMemory, targaFile, targa(32, true)},
        {"tiff rgb", ImageFileNoMemory, tiffFile, tiff(3)},
        {"tiff rgba", ImageFileNoMemory, tiffFile, tiff(4)},
        {"eff", ImageFileCancelled, [] { return std::unique_ptr<CImageFile>(new CEFFFile); },
         [](const std::string& path) {
             // The EFF fixture is written by `CEFFFile` itself: 6 x 4 pixels at 4 bytes each, so
             // 96 bytes of 0x80, plus a 24-byte plane of 0xC0.
             std::vector<std::uint8_t> pixels(6 * 4 * 4, 0x80), plane(6 * 4, 0xC0);
             ASSERT_EQ(CEFFFile().WriteBuffer(path, pixels.data(), plane.data(), 6, 4), ImageFileOk);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.Path(std::string("picture-") + c.name);
        c.write(path);
        // No stop may be left armed, so the reference read below runs through to its end.
        ResetCancel();
        const Read unstopped = ReadWith(*c.make(), path);
        // Every unstopped run in the loop must equal this reference, byte for byte.
        ASSERT_EQ(unstopped.code, ImageFileOk);
        Read got;
        // `got` is overwritten on each run, and the check that follows judges that run alone.
        const int stops =
            StopAtEachPoll([&] { got = ReadWith(*c.make(), path); },
                           [&](long k, bool stopped) {
                               if (!stopped) {
                                   EXPECT_EQ(got.code, ImageFileOk) << k;
                                   EXPECT_EQ(got.pixels, unstopped.pixels) << k;
                                   EXPECT_EQ(got.plane, unstopped.plane) << k;
                                   return;
                               }
                               // A stopped read may answer "cancelled" or the case's other code,
                               // but it must never hand out a buffer.
                               EXPECT_TRUE(got.code == ImageFileCancelled || got.code == c.stoppedCode)
                                   << got.code << " stopped at poll " << k;
                               EXPECT_FALSE(got.handedOut) << k;
                           });
        // At least one stop proves that the reader polls at all.
        EXPECT_GE(stops, 1) << "it never polls";
    }
}

TEST(FileStops, EachWriteStoppedAtEachPollLeavesTheFolderAsItWas)
{
    // Each pixel takes 4 bytes, so there are 96 pixel bytes. The i * 7 and i * 11 patterns wrap
    // mod 256, so neighbouring bytes differ.
    const int w = 6, h = 4;
    std::vector<std::uint8_t> pixels(w * h * 4), plane(w * h);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>(i * 7);
    for (std::size_t i = 0; i < plane.size(); ++i)
        plane[i] = static_cast<std::uint8_t>(i * 11);
    const struct
    {
        const char* name;
        // A stopped row conversion is one of the writer's failed buffer steps.
        int stoppedCode;
        std::function<int(const std::string&)> write;
    } cases[] = {
        {"bmp", ImageFileReadFailed,
         [&](const std::string& path) {
             return CBMPFile().WriteBuffer(path, pixels.data(), plane.data(), w, h);
         }},
        {"eff", ImageFileCancelled,
         [&](const std::string& path) {
             return CEFFFile().WriteBuffer(path, pixels.data(), plane.data(), w, h);
         }},
    };
    // Each writer runs twice: once into an empty folder, and once over an earlier 3-byte file that
    // must survive each stop whole.
    for (const auto& c : cases)
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (earlier ? " over an earlier file" : " new"));
            // A fresh folder per case keeps the earlier cases' files out of the comparison.
            FixtureFolder folder;
            // The picture sits alone in its own `out` folder, so `FolderBytes` sees only the
            // picture and anything staged beside it.
            const std::string dir = folder.Path("out");
            std::filesystem::create_directory(dir);
            const std::string path = dir + "/picture";
            if (earlier)
                WriteFixtureFile(path, {1, 2, 3});
            // The snapshot is empty for a new file, or holds the one 3-byte file when `earlier` is
            // set.
            const auto before = FolderBytes(dir);
            int code = -1;
            const int stops = StopAtEachPoll([&] { code = c.write(path); },
                                             [&](long k, bool stopped) {
                                                 if (!stopped) {
                                                     EXPECT_EQ(code, ImageFileOk) << k;
                                                     return;
                                                 }
                                                 EXPECT_EQ(code, c.stoppedCode) << "stopped at poll " << k;
                                                 // After a stop, the folder must match the snapshot
                                                 // in both names and bytes.
                                                 EXPECT_EQ(FolderBytes(dir), before) << k;
                                             });
            EXPECT_GE(stops, 1) << "it never polls";
            // After the final run, which nothing stops, exactly one file remains: the written
            // picture, with no staged copy.
            EXPECT_EQ(FolderBytes(dir).size(), 1u);
        }
}
