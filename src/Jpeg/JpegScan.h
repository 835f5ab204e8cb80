// The scan description of the own decoder: from the frame and the reduction,
// the size of every MCU, block and row of samples, in the picture and in the
// output, fixed when the scan starts.
#pragma once

#include "Jpeg/JpegHuffmanTable.h"
#include "Jpeg/JpegKernels.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct JpegFrame;

struct JpegScanComponent
{
    int h = 1, v = 1;                    // blocks of the component in an MCU
    int blockWidth = 8, blockHeight = 8; // samples of each transformed block
    int hRep = 1, vRep = 1;              // replication of those samples in the output
    bool dcOnly = false;                 // shown one sample a block: its AC terms are read past
    std::size_t stride = 0;              // samples of a row of MCUs a line
    std::size_t planeSize = 0;           // samples of a row of MCUs
    const JpegHuffmanTable* dc = nullptr;
    const JpegHuffmanTable* ac = nullptr;
    std::array<std::int32_t, 64> quant{}; // natural order

    // Where block (bx, by) of MCU `mcu` goes in a row of this component's samples.
    std::uint8_t* BlockAt(std::uint8_t* plane, std::uint32_t mcu, int bx, int by) const
    {
        return plane + std::size_t(mcu) * h * blockWidth + std::size_t(by) * blockHeight * stride +
               std::size_t(bx) * blockWidth;
    }
};

struct JpegScan
{
    const JpegKernels* kernels = nullptr; // the processor's code for the picture
    int reduction = 1;
    int componentCount = 0;
    std::array<JpegScanComponent, 4> components; // in frame order
    std::array<int, 4> order{};                  // frame component of each scan component
    int blocksPerMcu = 0;
    std::uint32_t restartInterval = 0;
    std::uint32_t mcusPerRow = 0, mcuRows = 0;
    std::uint32_t outWidth = 0, outHeight = 0; // the picture as decoded
    std::uint32_t outMcuWidth = 0, outMcuHeight = 0;

    // Each row of MCUs is one restart interval: it starts with zeroed
    // predictors and no bits carried from the row before.
    bool RowsAreRestartIntervals() const { return restartInterval != 0 && restartInterval == mcusPerRow; }
    // Picture rows of the row of MCUs.
    std::uint32_t OutputRowsOf(std::uint32_t mcuRow) const;
    std::uint64_t RowBytes() const { return std::uint64_t(outWidth) * componentCount; }

    // The blocks of an MCU in the order they are coded: `visit(c, component,
    // bx, by, index)` for block (bx, by) of frame component c, the MCU's
    // `index`th block; stops at the first visit that answers false.
    template <class Visit> bool ForEachBlock(Visit&& visit) const
    {
        int index = 0;
        for (int s = 0; s < componentCount; ++s) {
            const int c = order[s];
            const JpegScanComponent& comp = components[c];
            for (int by = 0; by < comp.v; ++by)
                for (int bx = 0; bx < comp.h; ++bx, ++index)
                    if (!visit(c, comp, bx, by, index))
                        return false;
        }
        return true;
    }
};

// The scan of `frame` decoded reduced by `reduction`; false where the frame's
// tables or MCU size cannot be decoded, or the reduction is not one offered.
bool PrepareJpegScan(const JpegFrame& frame, int reduction, JpegScan& scan);
