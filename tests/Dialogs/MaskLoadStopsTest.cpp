// The transparency editor's picture load stopped at each of its polls in
// turn, at every turn of the picture and for widths that need row padding:
// each stop is reported as the failed read and leaves nothing loaded, and the
// first load that runs past its last poll is the whole picture.
#include "Dialogs/TransparencyMask.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/support/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Loaded
{
    int width, height, stride;
    std::vector<std::uint8_t> pixels, mask;
};

Loaded Copy(const CTransparencyMask& m)
{
    Loaded l{m.GetWidth(), m.GetHeight(), m.GetStride(), {}, {}};
    l.pixels.assign(m.GetPixels(), m.GetPixels() + std::size_t(m.GetWidth()) * m.GetHeight() * 4);
    l.mask.assign(m.GetMask(), m.GetMask() + std::size_t(m.GetStride()) * m.GetHeight());
    return l;
}

} // namespace

TEST(MaskLoadStops, AStopAtEachPollIsAFailedReadWithNothingLoaded)
{
    FixtureFolder folder;
    for (const int width : {5, 6, 8})
        for (int rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(::testing::Message() << "width " << width << " rotation " << rotation);
            std::vector<std::uint8_t> pixels(std::size_t(width) * 3 * 4);
            for (std::size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = static_cast<std::uint8_t>(i * 29 + 3);
            const std::string path = folder.Path("mask" + std::to_string(width) + ".bmp");
            ASSERT_EQ(CBMPFile().WriteRaw32(path, pixels.data(), width, 3), ImageFileOk);
            CTransparencyMask whole;
            try {
                whole.LoadFile(path, rotation);
            } catch (enumErrorID e) {
                FAIL() << "an unstopped load throws " << e;
            }
            ASSERT_TRUE(whole.IsLoaded());
            const Loaded expected = Copy(whole);

            CTransparencyMask mask;
            int stops = 0;
            for (long k = 1;; ++k) {
                ASSERT_LT(k, 100000) << "the load never ran past its polls";
                // Loaded before, so that a stop must also drop the earlier picture.
                try {
                    mask.LoadFile(path, rotation);
                } catch (enumErrorID e) {
                    FAIL() << "an unstopped load throws " << e << " after a stop at poll " << k - 1;
                }
                RequestCancelAtPoll(k);
                int thrown = 0; // the error id thrown; 0 for none
                try {
                    mask.LoadFile(path, rotation);
                } catch (enumErrorID e) {
                    thrown = e;
                }
                RequestCancelAtPoll(0);
                ResetCancel();
                if (thrown == 0) {
                    const Loaded got = Copy(mask);
                    EXPECT_EQ(got.width, expected.width);
                    EXPECT_EQ(got.height, expected.height);
                    EXPECT_EQ(got.pixels, expected.pixels);
                    EXPECT_EQ(got.mask, expected.mask);
                    break;
                }
                ++stops;
                ASSERT_EQ(thrown, 1) << "stopped at poll " << k;
                EXPECT_FALSE(mask.IsLoaded()) << k;
                EXPECT_EQ(mask.GetMask(), nullptr) << k;
                EXPECT_EQ(mask.GetUndoMask(), nullptr) << k;
                EXPECT_EQ(mask.GetWidth(), 0) << k;
                EXPECT_EQ(mask.GetHeight(), 0) << k;
            }
            // Reading and padding each poll at least once a row.
            EXPECT_GE(stops, 3);
        }
}
