// A frame's picture prepared a batch of rows at a time gives what the whole
// picture gave: the same display copy, the same working copy byte for byte
// and the same results; a refused picture changes nothing of the frame.
#include "Layout/PreparedPicture.h"
#include "Core/TempFolders.h"
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/CarriedPicture.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/PictureBatch.h"
#include "Layout/WorkingFile.h"
#include "Layout/support/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

using namespace layouttest;

namespace {

std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::uint8_t> Bytes(const CImage& image)
{
    const std::uint8_t* bits = image.GetBits();
    return std::vector<std::uint8_t>(bits, bits + std::size_t(image.GetRowBytes()) * image.GetHeight());
}

// A smooth picture with a mask of every value, bottom row first.
std::vector<std::uint8_t> Picture(int width, int height)
{
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x * 255 / width);
            p[1] = static_cast<std::uint8_t>(y * 255 / height);
            p[2] = static_cast<std::uint8_t>((x + y) & 0xFF);
            p[3] = static_cast<std::uint8_t>((x / 7 + y / 5) & 0xFF);
        }
    return pixels;
}

class PreparedPictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        m_tmpDir.emplace(scratch.Path());
    }

    // The picture in the file format of `name`, the mask in EFF files.
    std::string Write(const std::string& name, int width, int height)
    {
        const std::string path = scratch / name;
        const std::vector<std::uint8_t> pixels = Picture(width, height);
        std::vector<std::uint8_t> plane(std::size_t(width) * height);
        for (std::size_t i = 0; i < plane.size(); ++i)
            plane[i] = pixels[i * 4 + 3];
        const auto kind = ImageFileKindForBuffer(path);
        if (kind == ImageFileKind::Eff)
            EXPECT_EQ(CEFFFile().WriteBuffer(path, pixels.data(), plane.data(), width, height), 0);
        else if (kind == ImageFileKind::Jpeg)
            EXPECT_EQ(CJpegFile().WriteBuffer(path, pixels.data(), nullptr, width, height), 0);
        else
            EXPECT_EQ(CBMPFile().WriteBuffer(path, pixels.data(), nullptr, width, height), 0);
        return path;
    }

    ScratchFolder scratch;
    FakeShell shell;

private:
    std::optional<ScopedTmpDir> m_tmpDir;
};

// What loading the whole picture made: its pixels read at once, fitted into
// the display copy and written whole.
struct WholePicture
{
    CImage display;
    double scale = 1.0;
    std::vector<char> working;
};

WholePicture LoadWhole(const std::string& path, bool background, const std::string& scratchFile)
{
    WholePicture whole;
    std::uint8_t* raw = nullptr;
    SIZE size{};
    EXPECT_EQ(LoadImageFileToBuffer(path, &raw, nullptr, &size, nullptr), ImageFileOk);
    const PageBuffer pixels(raw);
    const SIZE box{800, 800};
    whole.display.SetFromRgbaBuffer(pixels.get(), size.cx, size.cy, &box, &whole.scale, 0xFFFFFF, 1);
    if (background)
        EXPECT_EQ(CBMPFile().WriteRaw32(scratchFile, pixels.get(), size.cx, size.cy), 0);
    else if (ImageFileKindForBuffer(path) == ImageFileKind::Jpeg)
        std::filesystem::copy_file(path, scratchFile, std::filesystem::copy_options::overwrite_existing);
    else
        EXPECT_EQ(CJpegFile().WriteBuffer(scratchFile, pixels.get(), nullptr, size.cx, size.cy), 0);
    whole.working = FileBytes(scratchFile);
    return whole;
}

TEST_F(PreparedPictureTest, AStreamedPictureMakesTheDisplayAndWorkingCopiesTheWholeOneMade)
{
    struct Case
    {
        const char* name;
        int width, height;
        bool background;
        bool carried;
    } cases[] = {
        {"frame.eff", 1203, 901, true, true},    {"small.eff", 500, 300, true, true},
        {"frame.jpg", 900, 1210, true, false},   {"frame.bmp", 810, 400, true, false},
        {"photo.jpg", 1300, 700, false, false},  {"photo.bmp", 640, 480, false, false},
        {"photo.eff", 1000, 1000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Write(c.name, c.width, c.height);
        const WholePicture whole = LoadWhole(path, c.background, scratch / "whole.tmp");
        std::unique_ptr<CImageFrameItem> frame;
        if (c.background)
            frame = std::make_unique<CBackgroundImageFrameItem>();
        else
            frame = std::make_unique<CInsertImageFrameItem>();
        ASSERT_EQ(frame->LoadImage(path), ImageLoadOk);
        EXPECT_EQ(frame->GetPictureSize().cx, c.width);
        EXPECT_EQ(frame->GetPictureSize().cy, c.height);
        EXPECT_EQ(frame->GetImageScale(), whole.scale);
        EXPECT_TRUE(Bytes(*frame->GetImageBuffer1()) == Bytes(whole.display));
        ASSERT_TRUE(frame->GetImageBuffer1()->HasMask());
        EXPECT_TRUE(Bytes(*frame->GetImageBuffer1()->GetMask()) == Bytes(*whole.display.GetMask()));
        EXPECT_TRUE(FileBytes(frame->GetImageFileName2()) == whole.working);
        EXPECT_EQ(frame->GetCarriedPicture().IsSet(), c.carried);
    }
}

// Smooth waves (bottom row first) whose period grows with the reduction the
// display copy of a photo of that size decodes at, so that the nearest-pixel
// fit of the whole picture and of the reduced decode compare, while a reduced
// pixel taken one off would shift the picture by a whole block.
std::vector<std::uint8_t> Waves(int width, int height, double period)
{
    const double t = 2 * 3.14159265358979 / period;
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(128 + 100 * std::sin(t * x));
            p[1] = static_cast<std::uint8_t>(128 + 100 * std::cos(t * y));
            p[2] = static_cast<std::uint8_t>(128 + 90 * std::sin(t * (x + 2 * y) / 2));
            p[3] = 0;
        }
    return pixels;
}

double Psnr(const CImage& a, const CImage& b)
{
    double sum = 0;
    std::size_t count = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c) {
                const double d = double(a.GetBits()[std::size_t(y) * a.GetRowBytes() + 4 * x + c]) -
                                 b.GetBits()[std::size_t(y) * b.GetRowBytes() + 4 * x + c];
                sum += d * d;
                ++count;
            }
    return sum == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * double(count) / sum);
}

TEST_F(PreparedPictureTest, APhotoKeptAsItsFileShowsItsDisplayFromAReducedDecode)
{
    struct Case
    {
        int width, height;
        int reduction; // of the display copy's decode
    } cases[] = {{1700, 1300, 2}, {3300, 2500, 4}, {1203, 1601, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string path = scratch / "photo.jpg";
        const std::vector<std::uint8_t> pixels = Waves(c.width, c.height, 80.0 * c.reduction);
        ASSERT_EQ(CJpegFile().WriteBuffer(path, pixels.data(), nullptr, c.width, c.height), 0);
        const WholePicture whole = LoadWhole(path, false, scratch / "whole.tmp");
        CInsertImageFrameItem frame;
        ASSERT_EQ(frame.LoadImage(path), ImageLoadOk);
        // What the frame reports and keeps is the whole picture's.
        EXPECT_EQ(frame.GetPictureSize().cx, c.width);
        EXPECT_EQ(frame.GetPictureSize().cy, c.height);
        EXPECT_EQ(frame.GetImageScale(), whole.scale);
        EXPECT_TRUE(FileBytes(frame.GetImageFileName2()) == whole.working);
        const CImage& display = *frame.GetImageBuffer1();
        ASSERT_EQ(display.GetWidth(), whole.display.GetWidth());
        ASSERT_EQ(display.GetHeight(), whole.display.GetHeight());
        ASSERT_TRUE(display.HasMask());
        EXPECT_TRUE(Bytes(*display.GetMask()) == Bytes(*whole.display.GetMask()));
        EXPECT_GE(Psnr(display, whole.display), 40.0);
        // Nearest-pixel samples of the whole picture would match it exactly.
        EXPECT_FALSE(Bytes(display) == Bytes(whole.display));
    }
}

// The files of the temporary image folder, where working copies lie.
std::vector<std::vector<char>> WorkingFiles()
{
    std::vector<std::vector<char>> files;
    const std::string folder = GetTempImageFolder(false);
    if (!folder.empty() && std::filesystem::is_directory(folder))
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            files.push_back(FileBytes(entry.path().string()));
    return files;
}

// A stored frame picture opens from a reduced decode, its working copy only a
// copy of its file; the bitmap is made on first use, byte for byte the one an
// open wrote at once, even once the stored file is gone or a copy of the
// frame asks for it, and the file's bytes stay carried throughout.
TEST_F(PreparedPictureTest, AStoredFramePictureOpensReducedAndMakesItsBitmapOnFirstUse)
{
    struct Case
    {
        int width, height;
        int reduction; // of the display copy's decode
        bool sourceGone;
        bool fromCopy;
    } cases[] = {
        {1700, 1300, 2, false, false},
        {3300, 2500, 4, true, false},
        {1203, 1601, 2, false, true},
        {1000, 700, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        const std::string path = scratch / "Image001.eff";
        std::vector<std::uint8_t> pixels = Waves(c.width, c.height, 80.0 * c.reduction);
        std::vector<std::uint8_t> plane(std::size_t(c.width) * c.height);
        for (std::size_t i = 0; i < plane.size(); ++i) // a mask of every level, smooth as the picture
            pixels[i * 4 + 3] = plane[i] = pixels[i * 4 + 1];
        ASSERT_EQ(CEFFFile().WriteBuffer(path, pixels.data(), plane.data(), c.width, c.height), 0);
        const std::vector<char> stored = FileBytes(path);
        const WholePicture whole = LoadWhole(path, true, scratch / "whole.tmp");

        CBackgroundImageFrameItem opened;
        ASSERT_EQ(opened.LoadImage(path), ImageLoadOk);
        EXPECT_EQ(opened.GetPictureSize().cx, c.width);
        EXPECT_EQ(opened.GetPictureSize().cy, c.height);
        EXPECT_EQ(opened.GetImageScale(), whole.scale);
        const CImage& display = *opened.GetImageBuffer1();
        ASSERT_EQ(display.GetWidth(), whole.display.GetWidth());
        ASSERT_EQ(display.GetHeight(), whole.display.GetHeight());
        EXPECT_GE(Psnr(display, whole.display), 40.0);
        ASSERT_TRUE(display.HasMask());
        EXPECT_GE(Psnr(*display.GetMask(), *whole.display.GetMask()), 40.0);
        // Nearest-pixel samples of the whole picture match it exactly.
        EXPECT_EQ(Bytes(display) == Bytes(whole.display), c.reduction == 1);
        // No bitmap yet: the one working copy is the file itself.
        EXPECT_TRUE(WorkingFiles() == std::vector<std::vector<char>>{stored});
        ASSERT_TRUE(opened.GetCarriedPicture().IsSet());

        if (c.sourceGone) {
            // Carried no more, but the picture shown is still the one made.
            ASSERT_TRUE(std::filesystem::remove(path));
        }
        CBackgroundImageFrameItem copy;
        if (c.fromCopy)
            copy.CopyFrom(opened);
        CBackgroundImageFrameItem& user = c.fromCopy ? copy : opened;
        const std::string working = user.GetImageFileName2();
        ASSERT_FALSE(working.empty());
        EXPECT_TRUE(FileBytes(working) == whole.working);
        EXPECT_EQ(user.GetImageFileName2(), working) << "made once";
        const auto carried = user.TakeCarriedPicture();
        EXPECT_EQ(carried.has_value(), !c.sourceGone);
        if (carried) {
            EXPECT_TRUE(*carried == stored);
        }
        if (!c.fromCopy) {
            // The stored copy made way for the bitmap.
            EXPECT_TRUE(WorkingFiles() == std::vector<std::vector<char>>{whole.working});
        }
    }
}

// A photo that records a turn is kept by its turned blocks, which may drop
// the partial edge blocks the turn brings to the left or top; its display is
// then made from a reduced decode of the part kept, as the whole upright
// picture's part would show.
TEST_F(PreparedPictureTest, ATurnedPhotoShowsThePartItKeepsFromAReducedDecode)
{
    const int width = 1700, height = 1300; // neither a whole number of 16-pixel blocks
    const std::vector<std::uint8_t> pixels = Waves(width, height, 80.0 * 2);
    const std::string plain = scratch / "plain.jpg";
    ASSERT_EQ(CJpegFile().WriteBuffer(plain, pixels.data(), nullptr, width, height), 0);
    std::vector<std::uint8_t> stream;
    {
        std::ifstream in(plain, std::ios::binary);
        stream.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const FixtureOrientation& o : FixtureOrientations()) {
        if (o.value == 1)
            continue;
        SCOPED_TRACE(o.name);
        const std::string path = scratch / "turned.jpg";
        const std::vector<std::uint8_t> turned = FixtureWithExifOrientation(stream, o.value);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(turned.data()), std::streamsize(turned.size()));
        CInsertImageFrameItem frame;
        ASSERT_EQ(frame.LoadImage(path), ImageLoadOk);
        // The part the working copy keeps: the upright picture less its left and top edge.
        const int uw = FixtureUprightWidth(o, width, height), uh = FixtureUprightHeight(o, width, height);
        const SIZE kept = frame.GetPictureSize();
        ASSERT_EQ(FixtureDecodeAsStored(frame.GetImageFileName2()).size.cx, kept.cx);
        ASSERT_GE(kept.cx, uw - 15);
        ASSERT_GE(kept.cy, uh - 15);
        std::uint8_t* raw = nullptr;
        SIZE size{};
        ASSERT_EQ(LoadImageFileToBuffer(path, &raw, nullptr, &size, nullptr), ImageFileOk);
        const PageBuffer upright(raw);
        ASSERT_EQ(size.cx, uw);
        std::vector<std::uint8_t> part(std::size_t(kept.cx) * kept.cy * 4);
        for (int y = 0; y < kept.cy; ++y) // bottom rows first in both
            std::memcpy(&part[std::size_t(y) * kept.cx * 4],
                        upright.get() + (std::size_t(y) * uw + std::size_t(uw - kept.cx)) * 4,
                        std::size_t(kept.cx) * 4);
        CImage want;
        double scale = 0;
        const SIZE box{800, 800};
        ASSERT_EQ(want.SetFromRgbaBuffer(part.data(), kept.cx, kept.cy, &box, &scale, 0xFFFFFF, 1), 0);
        const CImage& display = *frame.GetImageBuffer1();
        EXPECT_EQ(frame.GetImageScale(), scale);
        ASSERT_EQ(display.GetWidth(), want.GetWidth());
        ASSERT_EQ(display.GetHeight(), want.GetHeight());
        EXPECT_GE(Psnr(display, want), 40.0);
    }
}

TEST_F(PreparedPictureTest, ARefusedPictureLeavesTheFrameAndItsWorkingCopyAsTheyWere)
{
    CBackgroundImageFrameItem frame;
    const std::string good = Write("good.eff", 400, 300);
    ASSERT_EQ(frame.LoadImage(good), ImageLoadOk);
    const std::string working = frame.GetImageFileName2();
    const std::vector<char> workingBytes = FileBytes(working);
    const std::vector<std::uint8_t> display = Bytes(*frame.GetImageBuffer1());
    struct Case
    {
        const char* name;
        std::string path;
        int result;
    } cases[] = {
        {"not a picture", scratch.Write("broken.eff", "not a picture"), ImageLoadUnreadable},
        {"cut short",
         scratch.Write("short.jpg", std::string(FileBytes(Write("whole.jpg", 400, 300)).data(), 600)),
         ImageLoadUnreadable},
        {"missing", scratch / "missing.eff", ImageLoadUnreadable},
        {"too small", Write("small.eff", 159, 300), ImageLoadTooSmall},
        {"too large", Write("large.jpg", 4096, 200), ImageLoadTooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(frame.TakePreparedPicture(c.path, PreparePicture(frame.GetPictureRecipe(), c.path)),
                  c.result);
        EXPECT_EQ(frame.GetImageFileName(), good);
        EXPECT_EQ(frame.GetImageFileName2(), working);
        EXPECT_TRUE(FileBytes(working) == workingBytes);
        EXPECT_TRUE(Bytes(*frame.GetImageBuffer1()) == display);
        EXPECT_TRUE(frame.GetCarriedPicture().IsSet());
    }
    // A refused picture leaves no working copy behind.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.Path()))
        files += entry.path().filename().string().rfind("zvd", 0) == 0 ? 1 : 0;
    EXPECT_EQ(files, 1u);
}

TEST_F(PreparedPictureTest, ABitmapWorkingCopyThatCannotBeWrittenIsAFailureAndItsFileGoes)
{
    const std::vector<std::uint8_t> pixels = Picture(8, 6);
    struct Case
    {
        const char* name;
        const std::uint8_t* pixels;
        int width;
        int height;
    } cases[] = {
        {"no pixels", nullptr, 8, 6},
        {"no width", pixels.data(), 0, 6},
        {"no rows", pixels.data(), 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWorkingFile working;
        CCarriedPicture carried;
        EXPECT_FALSE(WriteWorkingCopy(PictureRecipe{}, scratch / "a.bmp", c.pixels, c.width, c.height,
                                      working, carried));
        EXPECT_EQ(working.Path(), "");
        EXPECT_FALSE(carried.IsSet());
    }
    // The same pixels whole make the copy.
    CWorkingFile working;
    CCarriedPicture carried;
    ASSERT_TRUE(WriteWorkingCopy(PictureRecipe{}, scratch / "a.bmp", pixels.data(), 8, 6, working, carried));
    EXPECT_EQ(FileBytes(working.Path()).size(), 54u + 8u * 6u * 4u);
}

TEST_F(PreparedPictureTest, ABatchHandsEachFrameItsOwnPictureInStoredOrder)
{
    const std::string a = Write("a.eff", 300, 200);
    const std::string b = Write("b.jpg", 200, 300);
    // Queued as an opening layout queues them: read as stored, as the frames
    // ask for them (a recipe that asks otherwise finds nothing queued).
    CPictureBatch batch;
    batch.Add(AsStored(CBackgroundImageFrameItem::Recipe()), a);
    batch.Add(AsStored(CInsertImageFrameItem::Recipe()), b);
    batch.Add(AsStored(CBackgroundImageFrameItem::Recipe()), b);
    batch.Add(AsStored(CBackgroundImageFrameItem::Recipe()), a);
    const CPictureBatchScope scope(batch);
    // The first queued picture of `a` was not loaded after all: the frame
    // takes the next one of its kind, and the one before it is dropped.
    CBackgroundImageFrameItem first;
    ASSERT_EQ(LoadFramePicture(first, b), ImageLoadOk);
    EXPECT_EQ(first.GetPictureSize().cx, 200);
    CBackgroundImageFrameItem second;
    ASSERT_EQ(LoadFramePicture(second, a), ImageLoadOk);
    EXPECT_EQ(second.GetPictureSize().cx, 300);
    // Nothing queued for it: loaded there and then.
    CInsertImageFrameItem photo;
    ASSERT_EQ(LoadFramePicture(photo, b), ImageLoadOk);
    EXPECT_EQ(photo.GetPictureSize().cy, 300);
}

} // namespace
