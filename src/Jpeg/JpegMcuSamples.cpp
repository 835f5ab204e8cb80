/*
 * Lays out the sample planes of one row of MCUs in a single buffer, and decodes an MCU block by
 * block into them. Each block is entropy-decoded by DecodeJpegBlock, then turned into samples by
 * TransformAndClear at its place in its component's plane. TransformAndClear leaves the
 * coefficient block zeroed for the next block. TransformJpegBlock runs the same transform on
 * coefficients that were decoded elsewhere.
 */
#include "Jpeg/JpegMcuSamples.h"

#include "Jpeg/JpegDct.h"

#include <cstring>

void CJpegRowSamples::Allocate(const JpegScan& scan)
{
    std::size_t total = 0;
    for (int c = 0; c < scan.componentCount; ++c)
        total += scan.components[c].planeSize;
    // The planes sit back to back and start zeroed; entries for components beyond the scan's count
    // stay null. A further call replaces the buffer, so plane pointers taken earlier become
    // invalid.
    m_bytes.assign(total, 0);
    std::size_t offset = 0;
    m_planes.fill(nullptr);
    for (int c = 0; c < scan.componentCount; ++c) {
        m_planes[c] = m_bytes.data() + offset;
        offset += scan.components[c].planeSize;
    }
}

namespace {

// Inlined where an MCU is decoded, which calls it for every block.
inline void TransformAndClear(const JpegKernels& kernels, const JpegScanComponent& comp, std::int32_t* block,
                              unsigned nonZeroRows, std::uint8_t* at)
{
    const int stride = static_cast<int>(comp.stride);
    // Full 8×8 blocks go straight to the kernel; smaller block sizes go through InverseReduced.
    if (comp.blockWidth == 8 && comp.blockHeight == 8)
        kernels.inverse(block, nonZeroRows, at, stride);
    else
        JpegDct::InverseReduced(kernels.inverse, block, nonZeroRows, comp.blockWidth, comp.blockHeight, at,
                                stride);
    // A whole clear costs less than a mispredicted choice of rows.
    std::memset(block, 0, nonZeroRows == 1 ? 8 * sizeof(std::int32_t) : 64 * sizeof(std::int32_t));
}

} // namespace

void TransformJpegBlock(const JpegScan& scan, const JpegScanComponent& comp, std::int32_t* block,
                        unsigned nonZeroRows, std::uint8_t* at)
{
    TransformAndClear(*scan.kernels, comp, block, nonZeroRows, at);
}

bool DecodeJpegMcu(const JpegScan& scan, JpegBitReader& reader, std::array<std::int32_t, 4>& predictors,
                   const std::array<std::uint8_t*, 4>& samples, std::uint32_t mcu, std::int32_t* block)
{
    return scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int bx, int by, int) {
        unsigned nonZeroRows = 0;
        if (!DecodeJpegBlock(reader, comp, predictors[c], block, nonZeroRows)) {
            // A failed block is cleared in full because its row count is not reliable, which keeps
            // the block clear for the caller.
            std::memset(block, 0, 64 * sizeof(std::int32_t));
            return false;
        }
        // BlockAt gives the place of block (bx, by) of MCU `mcu` within the component's plane.
        TransformAndClear(*scan.kernels, comp, block, nonZeroRows, comp.BlockAt(samples[c], mcu, bx, by));
        return true;
    });
}
