// The own decoder's row strategy, chosen once for a scan: rows between
// restart markers go to the workers whole; wide pictures at full size go in
// bands where there are workers; everything else one row at a time.
#include "Jpeg/JpegRowStrategy.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

enum class Kind { OneByOne, InBands, BetweenRestarts };

Kind KindOf(const CJpegRowStrategy& strategy)
{
    if (dynamic_cast<const CJpegRowsBetweenRestarts*>(&strategy))
        return Kind::BetweenRestarts;
    if (dynamic_cast<const CJpegRowsInBands*>(&strategy))
        return Kind::InBands;
    EXPECT_NE(dynamic_cast<const CJpegRowsOneByOne*>(&strategy), nullptr);
    return Kind::OneByOne;
}

TEST(JpegRowStrategyTest, IsChosenByTheScanOnce)
{
    const struct
    {
        const char* name;
        std::uint32_t mcusPerRow, mcuRows, restartInterval, outWidth;
        int reduction;
        unsigned workers;
        Kind expected;
    } cases[] = {
        {"a marker before every row", 250, 188, 250, 4000, 1, 4, Kind::BetweenRestarts},
        {"... also reduced and on one thread", 250, 188, 250, 500, 8, 0, Kind::BetweenRestarts},
        {"... but a single row", 250, 1, 250, 4000, 1, 4, Kind::InBands},
        {"markers two rows apart", 250, 188, 500, 4000, 1, 4, Kind::InBands},
        {"wide at full size", 250, 188, 0, 4000, 1, 4, Kind::InBands},
        {"... on one thread", 250, 188, 0, 4000, 1, 0, Kind::OneByOne},
        {"... reduced", 250, 188, 0, 2000, 2, 4, Kind::OneByOne},
        {"narrow", 63, 188, 0, 1000, 1, 4, Kind::OneByOne},
        {"too few MCUs for two bands", 15, 188, 0, 1920, 1, 4, Kind::OneByOne},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JpegScan scan;
        scan.componentCount = 3;
        scan.mcusPerRow = c.mcusPerRow;
        scan.mcuRows = c.mcuRows;
        scan.restartInterval = c.restartInterval;
        scan.outWidth = c.outWidth;
        scan.outHeight = 16 * c.mcuRows / c.reduction;
        scan.outMcuWidth = 16 / c.reduction;
        scan.outMcuHeight = 16 / c.reduction;
        scan.reduction = c.reduction;
        const CJpegColourOutput colour;
        CRecordingJpegWorkers workers(c.workers);
        EXPECT_EQ(KindOf(*ChooseJpegRowStrategy(scan, colour, workers)), c.expected);
        EXPECT_EQ(workers.calls, 0); // chosen, nothing decoded yet
    }
}

} // namespace
