// Each filter stopped at each of its progress reports in turn, in place and
// into a destination: the run answers "cancelled", reports nothing after the
// refused report, ends its apply, and a separate source stays as it was.
#include "FilterTestSupport.h"
#include "Filters/FilterRegistry.h"

#include <gtest/gtest.h>

#include <vector>

TEST(ProgressStops, EachFilterStoppedAtEachReportInTurn)
{
    const int32_t contrast[2] = {0, 10};
    const int32_t hue[4] = {0, 30, 0, 0};
    const double level[2] = {1, 1};
    const int32_t sharpen[4] = {3, 150, 2, 0};
    // Thirteen words, nine of them set from the fourth word on; the case passes all 52 bytes as
    // the block size.
    std::vector<int32_t> memoryColour(13, 0);
    const int32_t colour[] = {25, 30, -20, 300, 60, 10, 90, 5, 100};
    std::copy(std::begin(colour), std::end(colour), memoryColour.begin() + 4);
    const FilterRunCase cases[] = {
        {"invert", UCF_ID_INVS, nullptr, 0},
        {"mono", UCF_ID_MONO, nullptr, 0},
        {"contrast", UCF_ID_SCONTRAST, contrast, 8},
        {"hue", UCF_ID_HUESAT, hue, 16},
        {"level", UCF_ID_AUTOLEVEL, level, 16},
        {"sharpen", UCF_ID_USM, sharpen, 16},
        {"memory colour", UCF_ID_NEWMEMC, memoryColour.data(), int32_t(memoryColour.size() * 4)},
    };
    for (const auto& c : cases)
        for (const bool separate : {false, true}) {
            SCOPED_TRACE(::testing::Message() << c.name << (separate ? " into a destination" : " in place"));
            Picture source(5, 6);
            source.Randomise(7);
            // Every run works on a copy, so source stays the same starting picture for each
            // stopped run.
            Picture whole = source;
            Picture wholeOut(5, 6);
            EventRecorder all;
            ASSERT_EQ(RunFilter(c.id, whole, separate ? &wholeOut : nullptr, c.block, c.size, &all), UCF_OK);
            // The uncancelled run counts the progress reports, and each of those reports is then
            // refused in turn.
            const int32_t reports = all.Count(FE_PROGRESS);
            ASSERT_GE(reports, 1);
            for (int32_t k = 1; k <= reports; ++k) {
                Picture p = source;
                Picture out(5, 6);
                EventRecorder stopper;
                stopper.refuseEvent = FE_PROGRESS;
                // The recorder accepts k - 1 reports and refuses the next one: for k = 1 the very
                // first report stops the run.
                stopper.refuseAfter = k - 1;
                EXPECT_EQ(RunFilter(c.id, p, separate ? &out : nullptr, c.block, c.size, &stopper),
                          UCF_ERR_CANCELLED)
                    << "stopped at report " << k;
                // The refused report is counted as well, so a count of exactly k means no report
                // came after it.
                EXPECT_EQ(stopper.Count(FE_PROGRESS), k) << k;
                ASSERT_FALSE(stopper.events.empty());
                // A cancelled run still closes its apply pass, since the apply end is the last
                // event recorded.
                EXPECT_EQ(stopper.events.back(), FE_APPLY_END) << k;
                // Only a separate source has to stay unchanged; a run stopped in place may leave
                // part of the picture changed.
                if (separate) {
                    EXPECT_TRUE(p.SameRows(source)) << k;
                }
            }
        }
}
