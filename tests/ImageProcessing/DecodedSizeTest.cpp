// The size a reader tells the place it decodes into: decoded reduced or
// turned upright, the allocator learns the picture's full size from the
// reader, for the JPEG and EFF readers alike.
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/OrientedPictures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Asks for a reduction and records what it is told.
class CRecordingAllocator : public CBufferPictureAllocator
{
public:
    explicit CRecordingAllocator(int reduction) : CBufferPictureAllocator(true), m_reduction(reduction) {}
    int Reduction(std::uint32_t fullWidth, std::uint32_t fullHeight) override
    {
        offered = SIZE{static_cast<int>(fullWidth), static_cast<int>(fullHeight)};
        return m_reduction;
    }
    using IPictureAllocator::Allocate;
    PictureView Allocate(const DecodedSize& size) override
    {
        told.push_back(size);
        return CBufferPictureAllocator::Allocate(size);
    }

    SIZE offered{0, 0};
    std::vector<DecodedSize> told;

private:
    int m_reduction;
};

constexpr int kWidth = 203, kHeight = 150;

// p.jpg and p.eff of noise, kWidth x kHeight.
void WritePictures(const FixtureFolder& folder)
{
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    std::uint32_t state = 7;
    for (auto& b : pixels)
        b = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 23);
    const std::vector<std::uint8_t> plane(std::size_t(kWidth) * kHeight, 200);
    ASSERT_EQ(CJpegFile().WriteBuffer(folder.Path("p.jpg"), pixels.data(), nullptr, kWidth, kHeight),
              ImageFileOk);
    ASSERT_EQ(CEFFFile().WriteBuffer(folder.Path("p.eff"), pixels.data(), plane.data(), kWidth, kHeight),
              ImageFileOk);
}

TEST(DecodedSizeTest, TheAllocatorIsToldTheFullSizeBesideTheSizeDecoded)
{
    FixtureFolder folder;
    ASSERT_NO_FATAL_FAILURE(WritePictures(folder));
    // Stored 48 x 32, turned a quarter by its Exif orientation: 32 x 48 upright.
    ASSERT_FALSE(FixtureOrientedQuadrantJpeg(folder.Path("turned.jpg"), 48, 32, 6).empty());
    const struct
    {
        const char* name;
        int reduction;
        DecodedSize expected;
    } cases[] = {
        {"p.jpg", 4, {51, 38, 203, 150}},   {"p.jpg", 1, {203, 150, 203, 150}},
        {"p.jpg", 3, {203, 150, 203, 150}}, // not offered: the full size
        {"p.eff", 8, {26, 19, 203, 150}},   {"p.eff", 2, {102, 75, 203, 150}},
        {"p.eff", 5, {203, 150, 203, 150}}, {"turned.jpg", 2, {16, 24, 32, 48}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " /" + std::to_string(c.reduction));
        const std::string path = folder.Path(c.name);
        std::unique_ptr<CImageFile> file = CreateImageFile(*ImageFileKindForBuffer(path));
        CRecordingAllocator allocator(c.reduction);
        SIZE refused{};
        ASSERT_EQ(file->ReadInto(path, allocator, nullptr, &refused), ImageFileOk);
        EXPECT_EQ(allocator.offered.cx, int(c.expected.fullWidth));
        EXPECT_EQ(allocator.offered.cy, int(c.expected.fullHeight));
        ASSERT_EQ(allocator.told.size(), 1u);
        EXPECT_EQ(allocator.told[0].width, c.expected.width);
        EXPECT_EQ(allocator.told[0].height, c.expected.height);
        EXPECT_EQ(allocator.told[0].fullWidth, c.expected.fullWidth);
        EXPECT_EQ(allocator.told[0].fullHeight, c.expected.fullHeight);
        EXPECT_EQ(allocator.fullWidth, c.expected.fullWidth);
    }
}

// The maximum holds for the full size of a picture decoded reduced, and its
// size is reported; a picture within it decodes reduced.
TEST(DecodedSizeTest, TheMaximumJudgesTheFullSizeOfAReducedDecode)
{
    FixtureFolder folder;
    ASSERT_NO_FATAL_FAILURE(WritePictures(folder));
    for (const char* name : {"p.jpg", "p.eff"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.Path(name);
        std::unique_ptr<CImageFile> file = CreateImageFile(*ImageFileKindForBuffer(path));
        {
            CRecordingAllocator allocator(8);
            const SIZE maximum{kWidth - 1, -1};
            SIZE refused{};
            EXPECT_EQ(file->ReadInto(path, allocator, &maximum, &refused), ImageFileCancelled);
            EXPECT_EQ(refused.cx, kWidth);
            EXPECT_EQ(refused.cy, kHeight);
            EXPECT_TRUE(allocator.told.empty());
        }
        {
            CRecordingAllocator allocator(8);
            const SIZE maximum{kWidth, kHeight};
            SIZE refused{};
            ASSERT_EQ(file->ReadInto(path, allocator, &maximum, &refused), ImageFileOk);
            ASSERT_EQ(allocator.told.size(), 1u);
            EXPECT_EQ(allocator.told[0].width, 26u);
        }
    }
}

} // namespace
