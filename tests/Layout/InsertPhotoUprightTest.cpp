// A phone's photo that records it was taken sideways enters a photo frame
// upright, and the layout stores it upright without a second encoding: the
// lossless turn of its compressed blocks, about the size of the original,
// with no orientation left to apply.
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/PreparedPicture.h"
#include "Layout/support/LayoutTestSupport.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <fstream>
#include <iterator>
#include <optional>

using namespace layouttest;

namespace {

// A phone's photo as a camera writes it, with the orientation segment.
std::vector<std::uint8_t> SidewaysPhoto(int width, int height, int orientation)
{
    return FixtureSidewaysPhoto(width, height, 99, orientation);
}

std::vector<std::uint8_t> Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The transform's quarter turn clockwise of the whole stream, as a reference.
std::vector<std::uint8_t> TurnedClockwise(const std::vector<std::uint8_t>& jpeg)
{
    return FixtureLosslessTransform(jpeg, TJXOP_ROT90);
}

void ExpectNearRgb(std::uint32_t got, std::uint32_t want)
{
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 16);
}

// Each quadrant of the display copy shows the stored quadrant a viewer shows
// there; `trimX` and `trimY` upright pixels off the left and top are not shown.
void ExpectShownAs(const FixtureOrientation& o, const CImage& shown, int width, int height, int trimX = 0,
                   int trimY = 0)
{
    const int uw = FixtureUprightWidth(o, width, height), uh = FixtureUprightHeight(o, width, height);
    for (const int ux : {shown.GetWidth() / 4, shown.GetWidth() * 3 / 4})
        for (const int uy : {shown.GetHeight() / 4, shown.GetHeight() * 3 / 4}) {
            int x = 0, y = 0;
            FixtureStoredPoint(o, width, height, trimX + ux * (uw - trimX) / shown.GetWidth(),
                               trimY + uy * (uh - trimY) / shown.GetHeight(), &x, &y);
            SCOPED_TRACE(std::to_string(ux) + "," + std::to_string(uy));
            ExpectNearRgb(RgbAt(shown, ux, uy), FixtureQuadrantColour(width, height, x, y));
        }
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

class InsertPhotoUprightTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        m_tmpDir.emplace(scratch.Path());
    }

    ScratchFolder scratch;
    FakeShell shell;

private:
    std::optional<ScopedTmpDir> m_tmpDir;
};

TEST_F(InsertPhotoUprightTest, APhoneTakenSidewaysPhotoIsStoredUprightByItsTurnedBlocks)
{
    const int width = 4032, height = 3024;
    const FixtureOrientation& turn = FixtureOrientations()[5];
    ASSERT_EQ(turn.value, 6);
    const std::vector<std::uint8_t> original = SidewaysPhoto(width, height, turn.value);
    const std::string photo = scratch / "IMG_0001.jpg";
    {
        std::ofstream out(photo, std::ios::binary);
        out.write(reinterpret_cast<const char*>(original.data()),
                  static_cast<std::streamsize>(original.size()));
    }

    CInsertImageFrameItem frame;
    ASSERT_EQ(frame.LoadImage(photo), ImageLoadOk);
    EXPECT_EQ(frame.GetPictureSize().cx, height);
    EXPECT_EQ(frame.GetPictureSize().cy, width);
    // Shown upright: each quadrant of the display copy is the one a viewer shows there.
    ASSERT_EQ(frame.GetImageBuffer1()->GetWidth(), 600);
    ASSERT_EQ(frame.GetImageBuffer1()->GetHeight(), 800);
    ExpectShownAs(turn, *frame.GetImageBuffer1(), width, height);

    // Stored upright, with no orientation left to apply ...
    const std::string working = frame.GetImageFileName2();
    EXPECT_EQ(JpegFileOrientation(working), 1);
    const std::vector<std::uint8_t> stored = Bytes(working);
    // ... about the size of the original, not encoded again ...
    EXPECT_LT(std::abs(double(stored.size()) - double(original.size())), 0.05 * double(original.size()))
        << stored.size() << " bytes from " << original.size();
    // ... and its picture is the lossless turn's, pixel for pixel.
    const std::vector<std::uint8_t> reference = TurnedClockwise(original);
    ASSERT_FALSE(reference.empty());
    const std::string referencePath = scratch / "reference.jpg";
    {
        std::ofstream out(referencePath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(reference.data()),
                  static_cast<std::streamsize>(reference.size()));
    }
    const FixtureDecoded got = FixtureDecodeAsStored(working);
    const FixtureDecoded want = FixtureDecodeAsStored(referencePath);
    ASSERT_EQ(got.size.cx, height);
    ASSERT_EQ(got.size.cy, width);
    ASSERT_EQ(want.size.cx, height);
    ASSERT_EQ(want.size.cy, width);
    EXPECT_TRUE(
        std::equal(got.pixels.get(), got.pixels.get() + std::size_t(height) * width * 4, want.pixels.get()));
}

// A photo whose partial edge blocks the turn would bring to the left is
// stored by its turned blocks less that edge: the frame's picture is the one
// stored, so that a range set on it fits the stored file.
TEST_F(InsertPhotoUprightTest, APhotoWithPartialEdgeBlocksKeepsItsTurnedBlocksLessThatEdge)
{
    const FixtureOrientation& turn = FixtureOrientations()[5];
    const std::vector<std::uint8_t> original = SidewaysPhoto(400, 300, turn.value); // 300 is 18 blocks and 12
    const std::string photo = scratch / "sideways.jpg";
    WriteFile(photo, original);
    CInsertImageFrameItem frame;
    ASSERT_EQ(frame.LoadImage(photo), ImageLoadOk);
    EXPECT_EQ(frame.GetPictureSize().cx, 288);
    EXPECT_EQ(frame.GetPictureSize().cy, 400);
    const std::string working = frame.GetImageFileName2();
    EXPECT_EQ(JpegFileOrientation(working), 1);
    // The lossless turn's picture, pixel for pixel.
    const std::string reference = scratch / "reference.jpg";
    WriteFile(reference, FixtureLosslessTransform(original, TJXOP_ROT90, TJXOPT_TRIM));
    const FixtureDecoded stored = FixtureDecodeAsStored(working);
    const FixtureDecoded want = FixtureDecodeAsStored(reference);
    ASSERT_EQ(stored.size.cx, 288);
    ASSERT_EQ(stored.size.cy, 400);
    ASSERT_EQ(want.size.cx, 288);
    EXPECT_TRUE(std::equal(stored.pixels.get(), stored.pixels.get() + 288 * 400 * 4, want.pixels.get()));
    // Shown as stored: the upright photo from 12 pixels in.
    ExpectShownAs(turn, *frame.GetImageBuffer1(), 400, 300, 12, 0);
    // The whole picture as a range: the cut of the stored photo is all of it.
    const RECT whole{0, 0, frame.GetPictureSize().cx, frame.GetPictureSize().cy};
    ASSERT_EQ(CropJpegFile(working, scratch / "cut.jpg", whole), 1);
    EXPECT_EQ(FixtureDecodeAsStored(scratch / "cut.jpg").size.cx, 288);
    // As a layout holding it reads it again.
    const std::string kept = scratch / "Image000.jpg";
    WriteFile(kept, Bytes(working));
    CInsertImageFrameItem again;
    ASSERT_EQ(again.LoadImage(kept, PictureReading::AsStored), ImageLoadOk);
    EXPECT_EQ(again.GetPictureSize().cx, 288);
    ExpectShownAs(turn, *again.GetImageBuffer1(), 400, 300, 12, 0);
}

// Where the trimmed picture would no longer meet a frame's minimum size, the
// upright pixels are encoded once, whole.
TEST_F(InsertPhotoUprightTest, APhotoTheTrimWouldMakeTooSmallIsEncodedOnceWhole)
{
    const FixtureOrientation& turn = FixtureOrientations()[5];
    const std::string photo = scratch / "narrow.jpg";
    WriteFile(photo, SidewaysPhoto(400, 172, turn.value)); // upright 172 wide, 160 once trimmed
    PictureRecipe recipe = CInsertImageFrameItem::Recipe();
    recipe.minWidth = 170;
    recipe.minHeight = 170;
    CPreparedPicture prepared = PreparePicture(recipe, photo);
    ASSERT_EQ(prepared.result, ImageLoadOk);
    EXPECT_EQ(prepared.size.cx, 172);
    EXPECT_EQ(prepared.size.cy, 400);
    const FixtureDecoded stored = FixtureDecodeAsStored(prepared.working.Path());
    EXPECT_EQ(stored.size.cx, 172);
    EXPECT_EQ(stored.size.cy, 400);
    EXPECT_EQ(JpegFileOrientation(prepared.working.Path()), 1);
    // The frame's own minimum, 160, takes the trimmed turn.
    CPreparedPicture turned = PreparePicture(CInsertImageFrameItem::Recipe(), photo);
    ASSERT_EQ(turned.result, ImageLoadOk);
    EXPECT_EQ(turned.size.cx, 160);
    EXPECT_EQ(FixtureDecodeAsStored(turned.working.Path()).size.cx, 160);
}

// A photo a layout holds is taken as the layout stores it: its pixels as
// stored and its file byte for byte, orientation and all.
TEST_F(InsertPhotoUprightTest, APhotoALayoutHoldsIsTakenAsStoredAndKeptAsItsFile)
{
    for (const FixtureOrientation& o : FixtureOrientations()) {
        SCOPED_TRACE(o.name);
        const std::vector<std::uint8_t> original = SidewaysPhoto(400, 300, o.value);
        const std::string photo = scratch / "Image000.jpg";
        {
            std::ofstream out(photo, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(original.data()),
                      static_cast<std::streamsize>(original.size()));
        }
        CInsertImageFrameItem frame;
        ASSERT_EQ(frame.LoadImage(photo, PictureReading::AsStored), ImageLoadOk);
        EXPECT_EQ(frame.GetPictureSize().cx, 400);
        EXPECT_EQ(frame.GetPictureSize().cy, 300);
        EXPECT_EQ(Bytes(frame.GetImageFileName2()), original);
        ExpectShownAs(FixtureOrientations()[0], *frame.GetImageBuffer1(), 400, 300);
    }
}

} // namespace
