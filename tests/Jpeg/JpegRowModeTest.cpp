// The own decoder's coefficient controller, its mode chosen once for a scan:
// rows between restart markers go to the workers whole; wide pictures at full
// size go in bands where there are workers; everything else one row at a time.
#include "Jpeg/JpegRowController.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = JpegRowMode;

TEST(JpegRowModeTest, IsChosenByTheScanOnce)
{
    const struct
    {
        const char* name;
        std::uint32_t mcusPerRow, mcuRows, restartInterval, outWidth;
        int reduction;
        unsigned workers;
        Kind expected;
        std::uint32_t bands;
    } cases[] = {
        {"a marker before every row", 250, 188, 250, 4000, 1, 4, Kind::Intervals, 1},
        {"... also reduced and on one thread", 250, 188, 250, 500, 8, 0, Kind::Intervals, 1},
        {"... but a single row", 250, 1, 250, 4000, 1, 4, Kind::Bands, 5},
        {"markers two rows apart", 250, 188, 500, 4000, 1, 4, Kind::Bands, 5},
        {"wide at full size", 250, 188, 0, 4000, 1, 4, Kind::Bands, 5},
        {"... on one thread", 250, 188, 0, 4000, 1, 0, Kind::OneRow, 1},
        {"... reduced", 250, 188, 0, 2000, 2, 4, Kind::OneRow, 1},
        {"narrow", 63, 188, 0, 1000, 1, 4, Kind::OneRow, 1},
        {"too few MCUs for two bands", 15, 188, 0, 1920, 1, 4, Kind::OneRow, 1},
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
        std::uint32_t bands = 0;
        EXPECT_EQ(ChooseJpegRowMode(scan, c.workers, bands), c.expected);
        EXPECT_EQ(bands, c.bands);
    }
}

} // namespace
