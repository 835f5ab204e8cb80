// Every public entry point of the image files answers a caller's missing
// out-parameter, a missing source or an unsupported depth with its documented
// code, whichever form the caller uses, and hands out nothing then.
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/TargaFile.h"
#include "ImageProcessing/TiffFile.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/FixtureTarga.h"
#include "ImageProcessing/support/FixtureTiff.h"
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

// A 6 by 4 picture is small enough to write in every format, and each 32-bit row is 24 bytes, a
// multiple of four, so its rows carry no padding.
constexpr int kW = 6, kH = 4;

// A bottom-up 32-bit picture whose fourth byte varies.
std::vector<std::uint8_t> Pixels()
{
    // Holds 6 × 4 × 4 = 96 bytes, stored four to a pixel.
    std::vector<std::uint8_t> bytes(std::size_t{kW} * kH * 4);
    // Each byte is i × 37 + 11 cut to eight bits. So bytes 0 and 1 are 11 and 48, byte 3 (the
    // first pixel's fourth byte) is 122, and byte 7 is 270 - 256 = 14.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

// One readable file of each class, written as that class's callers meet it.
struct Format
{
    // Names the format. It also gives the file's extension at the call site.
    const char* name;
    // Builds a fresh reader of the format, owned through the base class so every case calls the
    // same virtual entry points.
    std::function<std::unique_ptr<CImageFile>()> make;
    // Writes a readable 6 by 4 file of the format at the path it is given.
    std::function<void(const std::string&)> write;
    // Decides what the scaled-read cases expect: ImageFileCheckFailed when true,
    // ImageFileUnsupported when false.
    bool scaled; // the class has a scaled read of its own
};

std::vector<Format> Formats()
{
    // The buffer is shared so that each writer lambda, captured by value, keeps it alive after
    // Formats returns.
    const auto pixels = std::make_shared<std::vector<std::uint8_t>>(Pixels());
    return {
        {"bmp", [] { return std::make_unique<CBMPFile>(); },
         [pixels](const std::string& p) {
             // Written with no plane, so the file has pixels only.
             ASSERT_EQ(CBMPFile().WriteBuffer(p, pixels->data(), nullptr, kW, kH), 0);
         },
         true},
        {"jpg", [] { return std::make_unique<CJpegFile>(); },
         [pixels](const std::string& p) {
             ASSERT_EQ(CJpegFile().WriteBuffer(p, pixels->data(), nullptr, kW, kH), 0);
         },
         true},
        {"eff", [] { return std::make_unique<CEFFFile>(); },
         [pixels](const std::string& p) {
             ASSERT_EQ(CEFFFile().WriteBuffer(p, pixels->data(), nullptr, kW, kH), 0);
         },
         true},
        {"tif", [] { return std::make_unique<CTiffFile>(); },
         [](const std::string& p) {
             // The TIFF and Targa files come from fixture writers, not from the classes under
             // test, sized to match kW by kH.
             FixtureTiffOptions options;
             options.width = kW;
             options.height = kH;
             ASSERT_TRUE(WriteFixtureTiff(p, options));
         },
         true},
        {"tga", [] { return std::make_unique<CTargaFile>(); },
         [](const std::string& p) {
             FixtureTargaOptions options;
             options.width = kW;
             options.height = kH;
             WriteFixtureFile(p, FixtureTarga(options));
         },
         false},
    };
}

// For each format, the full forms must first succeed on the written file. Then each form with one
// out-parameter missing must answer its code and leave the slot it was handed still null.
TEST(EntryPointErrors, EveryReaderRefusesAMissingOutParameterInEveryFormAndHandsOutNothing)
{
    FixtureFolder folder;
    for (const Format& format : Formats()) {
        SCOPED_TRACE(format.name);
        // The extension is the format's name, so each reader meets a file with its own extension.
        const std::string path = folder.Path(std::string("picture.") + format.name);
        format.write(path);
        std::unique_ptr<CImageFile> file = format.make();

        // The whole forms, with everything given, read the picture.
        CImage image;
        ASSERT_EQ(file->Read(path, &image), ImageFileOk);
        std::uint8_t* pixels = nullptr;
        std::uint8_t* plane = nullptr;
        SIZE size{};
        // Asks for both pixels and plane. Both come from page allocation and are freed with
        // PageFree.
        ASSERT_EQ(file->ReadBuffer(path, &pixels, &plane, &size, nullptr), ImageFileOk);
        EXPECT_EQ(size.cx, kW);
        PageFree(pixels);
        PageFree(plane);
        // Without a plane wanted the picture alone comes back.
        pixels = nullptr;
        // A null plane pointer is allowed and is not one of the refused cases.
        ASSERT_EQ(file->ReadBuffer(path, &pixels, nullptr, &size, nullptr), ImageFileOk);
        EXPECT_NE(pixels, nullptr);
        PageFree(pixels);

        // The call gets a pointer slot it could write into, so the test can tell that nothing was
        // handed out on refusal.
        struct Case
        {
            const char* form;
            std::function<int(std::uint8_t** handedOut)> call;
            int result;
        };
        SIZE picture{};
        double scale = 0;
        // Classes without a scaled read of their own are expected to refuse every scaled case as
        // unsupported, not as a failed argument check.
        const int scaledMissing = format.scaled ? ImageFileCheckFailed : ImageFileUnsupported;
        const Case cases[] = {
            {"Read without a target", [&](std::uint8_t**) { return file->Read(path, nullptr); },
             ImageFileCheckFailed},
            {"ReadBuffer without a pixel pointer",
             [&](std::uint8_t** out) { return file->ReadBuffer(path, nullptr, out, &size, nullptr); },
             ImageFileCheckFailed},
            {"ReadBuffer without a size",
             [&](std::uint8_t** out) { return file->ReadBuffer(path, out, nullptr, nullptr, nullptr); },
             ImageFileCheckFailed},
            {"ReadScaled without a target",
             [&](std::uint8_t**) {
                 // Box 9 by 9 with no enlarging and no maximum, so the missing target is the only
                 // thing wrong.
                 return file->ReadScaled(path, nullptr, 9, 9, &picture, &scale, 0, 1, nullptr);
             },
             scaledMissing},
            {"ReadScaled without the picture size",
             [&](std::uint8_t**) {
                 CImage target;
                 return file->ReadScaled(path, &target, 9, 9, nullptr, &scale, 0, 1, nullptr);
             },
             scaledMissing},
            {"ReadScaled without the scale",
             [&](std::uint8_t**) {
                 CImage target;
                 // A different box, with enlarging allowed, to show the scale is still required
                 // when the picture may grow.
                 return file->ReadScaled(path, &target, 3, 3, &picture, nullptr, 0, 0, nullptr);
             },
             scaledMissing},
        };
        // Each case starts with a null slot. A non-null slot afterwards means memory was handed
        // out on a refused call.
        for (const Case& c : cases) {
            SCOPED_TRACE(c.form);
            std::uint8_t* out = nullptr;
            EXPECT_EQ(c.call(&out), c.result);
            EXPECT_EQ(out, nullptr);
        }
    }
}

// Each writer given no source, an empty image or no rows must answer its code and leave no file at
// the path, not even an empty one.
TEST(EntryPointErrors, EveryWriterRefusesAMissingSourceAndLeavesNoFile)
{
    FixtureFolder folder;
    const std::vector<std::uint8_t> pixels = Pixels();
    struct Case
    {
        const char* form;
        std::function<int(const std::string&)> call;
        int result;
    };
    // Never created, so it has no pixels. Write, WriteImage and the Save forms must treat it like
    // a missing source.
    CImage empty;
    // The TIFF and Targa cases pass real pixels: these classes do not write, so they return
    // ImageFileNoMemory even when the source is good.
    const Case cases[] = {
        {"bmp Write", [](const std::string& p) { return CBMPFile().Write(p, nullptr); },
         ImageFileUnsupported},
        {"bmp Write of an empty image", [&](const std::string& p) { return CBMPFile().Write(p, &empty); },
         ImageFileUnsupported},
        {"bmp WriteBuffer",
         [](const std::string& p) { return CBMPFile().WriteBuffer(p, nullptr, nullptr, kW, kH); },
         ImageFileUnsupported},
        {"bmp WriteRaw32", [](const std::string& p) { return CBMPFile().WriteRaw32(p, nullptr, kW, kH); },
         ImageFileUnsupported},
        {"bmp WriteRaw32 of no rows",
         [&](const std::string& p) { return CBMPFile().WriteRaw32(p, pixels.data(), kW, 0); },
         ImageFileUnsupported},
        {"bmp WriteWithMask", [](const std::string& p) { return CBMPFile().WriteWithMask(p, nullptr); },
         ImageFileUnsupported},
        {"jpg Write", [](const std::string& p) { return CJpegFile().Write(p, nullptr); },
         ImageFileUnsupported},
        {"jpg WriteImage of an empty image",
         [&](const std::string& p) { return CJpegFile().WriteImage(p, &empty, 0, 90); },
         ImageFileUnsupported},
        {"jpg WriteBuffer",
         [](const std::string& p) { return CJpegFile().WriteBuffer(p, nullptr, nullptr, kW, kH); },
         ImageFileUnsupported},
        {"eff Write", [](const std::string& p) { return CEFFFile().Write(p, nullptr); },
         ImageFileUnsupported},
        {"eff WriteBuffer",
         [](const std::string& p) { return CEFFFile().WriteBuffer(p, nullptr, nullptr, kW, kH); },
         ImageFileUnsupported},
        // The classes that only read keep the base's answer.
        {"tif Write",
         [&](const std::string& p) { return CTiffFile().WriteBuffer(p, pixels.data(), nullptr, kW, kH); },
         ImageFileNoMemory},
        {"tga Write",
         [&](const std::string& p) { return CTargaFile().WriteBuffer(p, pixels.data(), nullptr, kW, kH); },
         ImageFileNoMemory},
        {"SaveAsBmp of an empty image", [&](const std::string& p) { return empty.SaveAsBmp(p); },
         ImageFileUnsupported},
        {"SaveAsJpeg of an empty image", [&](const std::string& p) { return empty.SaveAsJpeg(p, 0, 90); },
         ImageFileUnsupported},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // Each case gets its own name, out1.bin, out2.bin and so on, so one case's file cannot be
        // mistaken for another's.
        const std::string path = folder.Path("out" + std::to_string(++n) + ".bin");
        EXPECT_EQ(c.call(path), c.result);
        // Checks that the file does not exist at all, so a refused write may not leave even an
        // empty file behind.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

// The bitmap's own read forms and LoadImageFileToBuffer must refuse each missing argument with
// ImageFileCheckFailed and hand out nothing.
TEST(EntryPointErrors, TheBitmapsOwnReadsRefuseEachMissingArgument)
{
    FixtureFolder folder;
    const std::string path = folder.Path("raw.bmp");
    const std::vector<std::uint8_t> pixels = Pixels();
    ASSERT_EQ(CBMPFile().WriteRaw32(path, pixels.data(), kW, kH), ImageFileOk);
    // All given: the rows as stored.
    std::uint8_t* raw = nullptr;
    SIZE size{};
    // ReadRaw32 gives back the 96 bytes exactly as WriteRaw32 stored them, fourth bytes included,
    // as the comparison below checks.
    ASSERT_EQ(CBMPFile().ReadRaw32(path, &raw, &size), ImageFileOk);
    EXPECT_EQ(size.cx, kW);
    EXPECT_EQ(size.cy, kH);
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(raw, raw + pixels.size()), pixels);
    PageFree(raw);

    // No result field here: every case below expects ImageFileCheckFailed.
    struct Case
    {
        const char* form;
        std::function<int(std::uint8_t**)> call;
    };
    // The ReadRaw32Rows case passes an empty row reader ({}), which counts as a missing argument.
    const Case cases[] = {
        {"ReadRaw32 without a size",
         [&](std::uint8_t** out) { return CBMPFile().ReadRaw32(path, out, nullptr); }},
        {"ReadRaw32 without a pixel pointer",
         [&](std::uint8_t**) { return CBMPFile().ReadRaw32(path, nullptr, &size); }},
        {"ReadWithMask without a target",
         [&](std::uint8_t**) { return CBMPFile().ReadWithMask(path, nullptr); }},
        {"ReadRaw32Rows without a reader",
         [&](std::uint8_t**) { return CBMPFile().ReadRaw32Rows(path, {}); }},
        {"LoadImageFileToBuffer without a pixel pointer",
         [&](std::uint8_t** out) { return LoadImageFileToBuffer(path, nullptr, out, &size, nullptr); }},
        {"LoadImageFileToBuffer without a size",
         [&](std::uint8_t** out) { return LoadImageFileToBuffer(path, out, nullptr, nullptr, nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        std::uint8_t* out = nullptr;
        EXPECT_EQ(c.call(&out), ImageFileCheckFailed);
        EXPECT_EQ(out, nullptr);
    }
}

// A 16-bit row holds 5-5-5 colours; the other depths a palette or the bytes.
TEST(EntryPointErrors, StretchesReadEachDepthAsItsOwnAndRefuseTheOthers)
{
    // Two pixels a row, two rows, rows padded to 4 bytes; the bottom row first.
    const std::uint16_t c555[4] = {0x7C00, 0x03E0, 0x001F, 0x4210}; // red, green, blue, mid grey
    // Each 5-5-5 value goes in as two bytes, low byte first. For example 0x7C00 becomes 0x00,
    // 0x7C. Two pixels of two bytes fill four bytes, so these rows need no padding.
    std::uint8_t rows16[8];
    for (int i = 0; i < 4; ++i) {
        rows16[2 * i] = static_cast<std::uint8_t>(c555[i] & 0xFF);
        rows16[2 * i + 1] = static_cast<std::uint8_t>(c555[i] >> 8);
    }
    // Each pixel's bytes come blue first: 1, 2, 3 reads back as 0x030201. Each 6-byte row is
    // padded with two zeros to 8 bytes.
    const std::uint8_t rows24[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // Read as 32-bit words, each value is already the 0xRRGGBB colour expected.
    const std::uint32_t rows32[4] = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    struct Case
    {
        int bpp;
        const void* bits;
        std::uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // The first stored row is the bottom one, so for 16 bits red and green end up at the bottom.
    // Grey's field of 16 is expected as 0x84 (16 << 3 | 16 >> 2 = 132), and blue's 31 as 0xFF.
    const Case cases[] = {
        {16, rows16, 0x0000FF, 0x848484, 0xFF0000, 0x00FF00},
        {24, rows24, 0x090807, 0x0C0B0A, 0x030201, 0x060504},
        {32, rows32, 0x778899, 0xAABBCC, 0x112233, 0x445566},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bpp);
        CImage image;
        ASSERT_TRUE(image.Create(4, 4));
        // Each source pixel fills two by two.
        ASSERT_EQ(image.StretchDIBitsFrom(0, 0, 4, 4, 0, 0, 2, 2, c.bpp, 2, 2, c.bits, SRCCOPY), 2);
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 1, 1)), c.topLeft);
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 2, 0)), c.topRight);
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 0, 3)), c.bottomLeft);
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 3, 2)), c.bottomRight);
        // The row setter takes the same depths.
        ASSERT_TRUE(image.Create(2, 2));
        EXPECT_EQ(image.SetBitsFromBuffer(0, 2, c.bpp, c.bits), 2);
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 0, 0)), c.topLeft);
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 1, 1)), c.bottomRight);
    }
    // Depths no picture has are refused and draw nothing.
    const std::uint8_t any[64] = {};
    // Depths 15 and 12 are refused as well, even though 16-bit rows hold 5-5-5 colour.
    for (int bpp : {0, 2, 12, 15, 48}) {
        SCOPED_TRACE(bpp);
        CImage image;
        ASSERT_TRUE(image.Create(4, 4));
        EXPECT_EQ(image.StretchDIBitsFrom(0, 0, 4, 4, 0, 0, 2, 2, bpp, 2, 2, any, SRCCOPY), 0);
        // A freshly created image reads white here, so a white pixel shows that the refused
        // stretch drew nothing.
        EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 1, 1)), 0xFFFFFFu);
        EXPECT_EQ(image.SetBitsFromBuffer(0, 2, bpp, any), 0);
    }
}

// SetBitsRows must answer 0 and leave the white image untouched when the header gives zero width,
// negative width, zero rows, or compression other than BI_RGB. Each case is tried at 8, 24 and 32
// bits.
TEST(EntryPointErrors, TheRowSetterRefusesABufferWithoutPixelsOrRowsAndCopiesNothing)
{
    const std::uint8_t any[64] = {};
    struct Case
    {
        const char* name;
        std::int32_t width;
        std::int32_t height;
        std::uint32_t compression;
    } cases[] = {
        {"no width", 0, 2, BI_RGB},
        {"a negative width", -2, 2, BI_RGB},
        {"no rows", 2, 0, BI_RGB},
        {"compressed", 2, 2, 1},
    };
    for (const Case& c : cases)
        for (int bpp : {8, 24, 32}) {
            SCOPED_TRACE(testing::Message() << c.name << ", " << bpp << " bits");
            CImage image;
            ASSERT_TRUE(image.Create(2, 2));
            BITMAPINFO info;
            info.bmiHeader.biWidth = c.width;
            info.bmiHeader.biHeight = c.height;
            info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bpp);
            info.bmiHeader.biCompression = c.compression;
            // Asks for rows 0 and 1 of the image from a zeroed buffer. Any copy at all would turn
            // a white pixel black.
            EXPECT_EQ(image.SetBitsRows(0, 2, &info, any), 0);
            EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 0, 0)), 0xFFFFFFu);
            EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 1, 1)), 0xFFFFFFu);
        }
    // The same header with a width copies its rows.
    CImage image;
    ASSERT_TRUE(image.Create(2, 2));
    BITMAPINFO info;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 32;
    // With a width of 2, the two rows are copied. Because the source bytes are zero, pixel (0,0)
    // turns from white to black.
    EXPECT_EQ(image.SetBitsRows(0, 2, &info, any), 2);
    EXPECT_EQ(imagetest::Rgb(imagetest::PixelAt(image, 0, 0)), 0u);
}

// The remaining read and buffer forms, each with something missing. Some refuse with
// ImageFileCheckFailed, others with 0. None may hand out memory through out or change the source
// copy work.
TEST(EntryPointErrors, TheOtherReadersAndBuffersRefuseWhatIsMissing)
{
    FixtureFolder folder;
    const std::vector<std::uint8_t> pixels = Pixels();
    const std::string eff = folder.Path("picture.eff");
    const std::string jpg = folder.Path("picture.jpg");
    ASSERT_EQ(CEFFFile().WriteBuffer(eff, pixels.data(), nullptr, kW, kH), ImageFileOk);
    ASSERT_EQ(CJpegFile().WriteBuffer(jpg, pixels.data(), nullptr, kW, kH), ImageFileOk);
    // A copy of the pixels that CropBuffer reads from; after each case it must still equal the
    // original.
    std::vector<std::uint8_t> work = pixels;
    std::uint8_t* out = nullptr;
    EffThumbnailInfo info{};
    double scale = 0;
    struct Case
    {
        const char* form;
        std::function<int()> call;
        int result;
    };
    // ReadEffHeader, DecodeWithHeader, DecodeMemory and CropBuffer refuse with 0, not
    // ImageFileCheckFailed. DecodeMemory answers 1 when it succeeds, as the Exif thumbnail tests
    // show.
    const Case cases[] = {
        {"EFF ReadThumbnail without a target",
         [&] { return CEFFFile().ReadThumbnail(eff, 0, nullptr, &info); }, ImageFileCheckFailed},
        {"EFF ReadEffHeader without a record", [&] { return CEFFFile().ReadEffHeader(eff, nullptr); }, 0},
        {"EFF DecodeWithHeader without bytes",
         [&] {
             CImage image;
             return CEFFFile().DecodeWithHeader(nullptr, 16, &image);
         },
         0},
        {"JPEG ReadExifThumbnail without a target",
         [&] { return CJpegFile().ReadExifThumbnail(jpg, nullptr); }, ImageFileCheckFailed},
        {"JPEG ReadStream without a stream",
         [&] {
             CImage image;
             return CJpegFile().ReadStream(nullptr, &image);
         },
         ImageFileCheckFailed},
        {"JPEG DecodeMemory without a target",
         [&] { return CJpegFile().DecodeMemory(pixels.data(), 16, nullptr); }, 0},
        {"SetFromRgbaBuffer without a buffer",
         [&] {
             CImage image;
             return image.SetFromRgbaBuffer(nullptr, kW, kH, nullptr, &scale, 0, 0);
         },
         ImageFileCheckFailed},
        {"SetFromRgbaBuffer of no rows",
         [&] {
             CImage image;
             return image.SetFromRgbaBuffer(pixels.data(), kW, 0, nullptr, &scale, 0, 0);
         },
         ImageFileCheckFailed},
        {"CropBuffer without an out pointer",
         [&] { return int(CropBuffer(nullptr, nullptr, 0, 0, 2, 2, work.data(), nullptr, kW, kH, 0)); }, 0},
        {"CropBuffer of a plane it was not given",
         [&] { return int(CropBuffer(&out, &out, 0, 0, 2, 2, work.data(), nullptr, kW, kH, 0)); }, 0},
        {"CropBuffer of an empty range",
         [&] { return int(CropBuffer(&out, nullptr, 2, 0, 2, 2, work.data(), nullptr, kW, kH, 0)); }, 0},
    };
    // out and work are shared across the cases, so one case writing through them would show up in
    // its own checks and in those of the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        EXPECT_EQ(c.call(), c.result);
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(work, pixels);
    }
}

} // namespace
