// Every reader and writer gives back what it took from the system: browsing
// a card of a thousand photos reads a thousand files, and a descriptor or a
// mapping kept by each read would end in every open failing. A few hundred
// reads and writes of every kind, good files and broken ones, leave the
// process's descriptors and mappings as they found them.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/support/FixtureBmp.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/FixtureTarga.h"
#include "ImageProcessing/support/FixtureTiff.h"
#include "ImageProcessing/support/JpegFileFixture.h"
#include "ImageTestSupport.h"
#include "Platform/PageAllocator.h"
#include "support/ProcessResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The number of rounds measured after the warm-up round; each round runs every operation once.
constexpr int kRounds = 20;

// One read or write, with its name for failure messages and the code it must return.
struct Operation
{
    std::string name;
    std::function<int()> run;
    int expected; // the operation's result code
};

std::vector<std::uint8_t> Truncated(std::vector<std::uint8_t> bytes)
{
    // Keeps the first half of the bytes, rounding down, so 7 bytes keep 3.
    bytes.resize(bytes.size() / 2);
    return bytes;
}

TEST(ResourcesGivenBack, ReadsAndWritesOfEveryKindKeepNoDescriptorOrMapping)
{
    FixtureFolder folder;
    CImage picture;
    ASSERT_TRUE(picture.Create(24, 16));
    // A gradient in which red grows by 10 per column and green by 15 per row; at 24 × 16 both stay
    // within a byte (230 and 225 at most).
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            imagetest::SetPixelAt(picture, x, y,
                                  static_cast<std::uint32_t>(x * 10 << 16 | y * 15 << 8 | 0x40));
    const std::string bmp = folder.Path("written.bmp"), fixtureBmp = folder.Path("fixture.bmp"),
                      jpg = folder.Path("written.jpg"), eff = folder.Path("written.eff"),
                      tif = folder.Path("fixture.tif"), tga = folder.Path("fixture.tga"),
                      exif = folder.Path("camera.jpg");
    ASSERT_EQ(picture.SaveAsBmp(bmp), 0);
    ASSERT_EQ(picture.SaveAsJpeg(jpg, 0, 90), 0);
    ASSERT_EQ(picture.SaveAsEff(eff, 0, 90), 0);
    WriteFixtureFile(fixtureBmp, FixtureBmp(FixtureBmpOptions{}));
    ASSERT_TRUE(WriteFixtureTiff(tif, FixtureTiffOptions{}));
    WriteFixtureFile(tga, FixtureTarga(FixtureTargaOptions{}));
    ExifFixture camera;
    camera.thumbnail = JpegFixtureSolid(JpegFixtureKind::Rgb, {200, 100, 50}, 16, 8);
    WriteFixtureFile(exif, ExifFixtureFile(camera));
    // Files that end early: each reader fails part-way, after its open.
    const std::string brokenBmp = folder.Path("broken.bmp"), brokenJpg = folder.Path("broken.jpg"),
                      brokenEff = folder.Path("broken.eff"), brokenTif = folder.Path("broken.tif"),
                      brokenTga = folder.Path("broken.tga");
    WriteFixtureFile(brokenBmp, Truncated(FixtureBmp(FixtureBmpOptions{})));
    WriteFixtureFile(brokenJpg, Truncated(JpegFixtureReadFile(jpg)));
    WriteFixtureFile(brokenEff, Truncated(JpegFixtureReadFile(eff)));
    WriteFixtureFile(brokenTif, Truncated(JpegFixtureReadFile(tif)));
    WriteFixtureFile(brokenTga, Truncated(FixtureTarga(FixtureTargaOptions{})));

    // One CImage receives every load, so each read replaces the previous picture.
    CImage read;
    auto load = [&](const std::string& path) { return read.LoadFile(path); };
    auto scaled = [&](const std::string& path) {
        SIZE size{};
        double scale = 0;
        return read.LoadFileScaled(path, 12, 12, &size, &scale, 0xFFFFFF, 0, nullptr);
    };
    auto buffer = [&](const std::string& path) {
        std::uint8_t* pixels = nullptr;
        std::uint8_t* plane = nullptr;
        SIZE size{};
        const int rc = LoadImageFileToBuffer(path, &pixels, &plane, &size, nullptr);
        PageFree(pixels);
        PageFree(plane);
        return rc;
    };
    std::vector<Operation> operations;
    for (const std::string& path : {fixtureBmp, jpg, eff, tif, tga}) {
        // path is captured by value because the initializer list being iterated ends with the
        // loop, while the operations run later.
        operations.push_back({"load " + path, [&, path] { return load(path); }, 0});
        // Targa files go only through the plain load.
        if (path != tga) {
            operations.push_back({"scaled load " + path, [&, path] { return scaled(path); }, 0});
            operations.push_back({"buffer load " + path, [&, path] { return buffer(path); }, 0});
        }
    }
    for (const std::string& path : {brokenBmp, brokenJpg, brokenEff, brokenTif, brokenTga}) {
        // Any failure code counts as 1, since a broken file only has to fail, not fail with a
        // particular code.
        operations.push_back({"broken load " + path, [&, path] { return load(path) != 0 ? 1 : 0; }, 1});
        if (path != brokenTga)
            operations.push_back(
                {"broken buffer load " + path, [&, path] { return buffer(path) != 0 ? 1 : 0; }, 1});
    }
    operations.push_back({"jpeg load", [&] { return read.LoadJpeg(jpg); }, 0});
    operations.push_back({"bmp with mask", [&] { return read.LoadBmpWithMask(bmp); }, 0});
    operations.push_back({"exif thumbnail", [&] { return read.LoadExifThumbnail(exif); }, 0});
    operations.push_back(
        {"eff without thumbnail", [&] { return read.LoadEffThumbnail(eff) != 0 ? 1 : 0; }, 1});
    operations.push_back({"bmp write", [&] { return picture.SaveAsBmp(bmp); }, 0});
    operations.push_back({"jpeg write", [&] { return picture.SaveAsJpeg(jpg, 2, 80); }, 0});
    operations.push_back({"eff write", [&] { return picture.SaveAsEff(eff, 1, 80); }, 0});
    // A write whose open fails must still give back everything it took.
    operations.push_back({"write into a missing folder",
                          [&] { return picture.SaveAsBmp(folder.Path("missing/written.bmp")) != 0 ? 1 : 0; },
                          1});

    // An ASSERT inside the lambda only returns from the lambda. HasFatalFailure in the loop below
    // is what stops further rounds.
    auto round = [&] {
        for (const Operation& operation : operations)
            ASSERT_EQ(operation.run(), operation.expected) << operation.name;
    };
    // The libraries' one-time caches are made in the first round.
    round();
    // The snapshot is taken only after the first round, so one-time allocations are not counted as
    // kept.
    const ProcessResources before = ProcessResources::Now();
    for (int i = 0; i < kRounds && !HasFatalFailure(); ++i)
        round();
    const ProcessResources after = ProcessResources::Now();
    SCOPED_TRACE("before " + before.Text() + "; after " + after.Text());
    // The counts must be equal, not merely close. kRounds times the number of operations have run,
    // so a single descriptor kept by any of them would show.
    EXPECT_EQ(after.descriptors, before.descriptors) << kRounds * operations.size() << " operations";
    // A mapping kept by each operation would add hundreds.
    EXPECT_EQ(after.fileMappings, before.fileMappings);
    EXPECT_EQ(after.fileMappedBytes, before.fileMappedBytes);
}

} // namespace
