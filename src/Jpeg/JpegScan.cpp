/*
 * Derives every size the own decoder needs from a frame and a decode reduction. These are the MCUs
 * across and down, the reduced picture and MCU sizes, and for each component the size of its
 * transformed blocks, their replication and the layout of its row-of-MCUs sample plane.
 * PrepareJpegScan fills the scan once; OutputRowsOf then gives the picture rows each MCU row
 * yields.
 */
#include "Jpeg/JpegScan.h"

#include "Jpeg/JpegMarkers.h"
#include "Jpeg/PictureReduction.h"

#include <algorithm>

std::uint32_t JpegScan::OutputRowsOf(std::uint32_t mcuRow) const
{
    // The last MCU row may be cut short: with outHeight 100 and outMcuHeight 16, row 6 gives
    // min(16, 100 - 96) = 4 rows, and every earlier row gives 16.
    return std::min(outMcuHeight, outHeight - mcuRow * outMcuHeight);
}

bool PrepareJpegScan(const JpegFrame& frame, int reduction, JpegScan& scan)
{
    scan = JpegScan{};
    int blocks = 0;
    for (int c = 0; c < frame.componentCount; ++c) {
        const JpegFrameComponent& comp = frame.components[c];
        blocks += comp.h * comp.v;
        if (!frame.quant[comp.quantTable].present || !frame.dcTables[comp.dcTable].present ||
            !frame.acTables[comp.acTable].present)
            return false;
    }
    // `blocks` is the sum of h * v over the components; an MCU of more than ten blocks is refused,
    // the limit the JPEG standard sets.
    if (blocks > 10 || !IsDecodeReduction(reduction))
        return false;
    scan.kernels = &JpegKernelsInForce();
    scan.reduction = reduction;
    scan.componentCount = frame.componentCount;
    scan.order = frame.scanOrder;
    scan.blocksPerMcu = blocks;
    scan.restartInterval = frame.restartInterval;
    const std::uint32_t mcuWidth = 8 * frame.hMax, mcuHeight = 8 * frame.vMax;
    scan.mcusPerRow = (frame.width + mcuWidth - 1) / mcuWidth;
    scan.mcuRows = (frame.height + mcuHeight - 1) / mcuHeight;
    scan.outWidth = ReducedSide(frame.width, reduction);
    scan.outHeight = ReducedSide(frame.height, reduction);
    // With hMax 2 and reduction 4, mcuWidth is 16 and the MCU shows as 4 output samples across.
    scan.outMcuWidth = mcuWidth / reduction;
    scan.outMcuHeight = mcuHeight / reduction;
    const int size = 8 / reduction;
    for (int c = 0; c < frame.componentCount; ++c) {
        const JpegFrameComponent& from = frame.components[c];
        JpegScanComponent& comp = scan.components[c];
        comp.h = from.h;
        comp.v = from.v;
        comp.dc = &frame.dcTables[from.dcTable];
        comp.ac = &frame.acTables[from.acTable];
        for (int i = 0; i < 64; ++i)
            comp.quant[i] = frame.quant[from.quantTable].values[i];
        // A subsampled component is transformed larger, up to the full 8
        // samples, where that spares replicating it: its full-size samples
        // are already at the reduced picture's scale.
        auto grow = [size](int factor) {
            int g = 1;
            while (size * g * 2 <= 8 && factor % (g * 2) == 0)
                g *= 2;
            return g;
        };
        const int growH = grow(from.hFactor), growV = grow(from.vFactor);
        comp.blockWidth = size * growH;
        comp.blockHeight = size * growV;
        comp.hRep = from.hFactor / growH;
        comp.vRep = from.vFactor / growV;
        // A block shown as one sample is its mean, the DC term alone; a
        // larger reduced block is the means of the whole transform.
        comp.dcOnly = comp.blockWidth * comp.blockHeight == 1;
        // `stride` is the samples of one line across the whole row of MCUs; `planeSize` adds the v
        // block rows of the MCU.
        comp.stride = std::size_t(scan.mcusPerRow) * comp.h * comp.blockWidth;
        comp.planeSize = comp.stride * comp.v * comp.blockHeight;
    }
    return true;
}
