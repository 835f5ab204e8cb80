// A photo's stream turned upright in its blocks, its bands coded on the
// workers it is handed: the same stream whatever the workers, its size the
// upright one less the partial blocks brought to the top or left, and nothing
// for what cannot be turned without loss.
#include "Jpeg/JpegUprightTurn.h"
#include "support/JpegTestSupport.h"
#include "support/PhotoJpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(JpegUprightStream, TheSameStreamWhateverWorkersCodeIt)
{
    // 2 x 2 sampled: stored 200 x 120, whose last 8 rows are a partial MCU.
    const std::vector<std::uint8_t> photo = PhotoJpeg(200, 120, PhotoCoding{}, 5);
    CTaskPool none(0), four(4);
    CJpegPoolWorkers serial(none), pooled(four);
    CRecordingJpegWorkers recorded(3);
    const std::optional<TurnedJpeg> alone = TurnJpegStreamUpright(photo, 6, serial);
    const std::optional<TurnedJpeg> shared = TurnJpegStreamUpright(photo, 6, pooled);
    const std::optional<TurnedJpeg> counted = TurnJpegStreamUpright(photo, 6, recorded);
    ASSERT_TRUE(alone && shared && counted);
    EXPECT_EQ(shared->bytes, alone->bytes);
    EXPECT_EQ(counted->bytes, alone->bytes);
    // Counted, then coded, in bands on the workers handed in.
    EXPECT_EQ(recorded.calls, 2);
    EXPECT_GT(recorded.parts, 2u);
    // A quarter turn: the stored rows' partial MCU would come to the left.
    EXPECT_EQ(alone->width, 112u);
    EXPECT_EQ(alone->height, 200u);
    const PhotoBlocks blocks = ReadPhotoBlocks(alone->bytes);
    ASSERT_FALSE(blocks.components.empty());
    EXPECT_TRUE(blocks.baseline);
    EXPECT_EQ(blocks.width, 112);
    EXPECT_EQ(blocks.height, 200);
}

TEST(JpegUprightStream, RefusesWhatItCannotTurn)
{
    const std::vector<std::uint8_t> photo = PhotoJpeg(64, 48, PhotoCoding{}, 3);
    CRecordingJpegWorkers workers(2);
    ASSERT_TRUE(TurnJpegStreamUpright(photo, 3, workers).has_value());
    const std::string text = "not a picture at all";
    const struct
    {
        const char* name;
        std::vector<std::uint8_t> stream;
        int orientation;
    } cases[] = {
        {"upright already", photo, 1},
        {"no orientation", photo, 0},
        {"past the last orientation", photo, 9},
        {"three bytes", {photo.begin(), photo.begin() + 3}, 6},
        {"cut in its scan",
         {photo.begin(), photo.begin() + static_cast<std::ptrdiff_t>(photo.size() / 2)},
         6},
        {"not a JPEG", {text.begin(), text.end()}, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordingJpegWorkers idle(2);
        EXPECT_FALSE(TurnJpegStreamUpright(c.stream, c.orientation, idle).has_value());
        EXPECT_EQ(idle.calls, 0);
    }
}

} // namespace
