#include "Jpeg/JpegRowStrategy.h"

#include <algorithm>

namespace {

// Output pixels a row must have before its bands go to the picture pool, and
// the rows of MCUs held for one pass of the pool.
constexpr uint32_t kBandedMinWidth = 1024;
constexpr uint32_t kHeldRows = 8;

} // namespace

std::unique_ptr<CJpegRowStrategy> ChooseJpegRowStrategy(const JpegScan& scan, const CJpegColourOutput& colour,
                                                        IJpegWorkers& workers)
{
    // Rows parted by restart markers go to the pool whole, at any size.
    if (scan.RowsAreRestartIntervals() && scan.mcuRows >= 2)
        return std::make_unique<CJpegRowsBetweenRestarts>(scan, colour, workers);
    // Bands of at least 8 MCUs, where a row is wide enough to be worth it.
    // Only at full size: a reduced decode's transforms cost too little beside
    // its serial entropy-coded data to pay for waking the pool.
    if (scan.reduction == 1 && scan.outWidth >= kBandedMinWidth) {
        const uint32_t bands = std::min(workers.WorkerCount() + 1, scan.mcusPerRow / 8);
        if (bands >= 2)
            return std::make_unique<CJpegRowsInBands>(scan, colour, workers, bands,
                                                      std::min(kHeldRows, scan.mcuRows));
    }
    return std::make_unique<CJpegRowsOneByOne>(scan, colour);
}
