// Where the own decoder's entropy decoding meets its transform: an MCU's
// blocks decoded and transformed, or a block's coefficients transformed, into
// their places in a row of samples; and the buffers of such a row.
#pragma once

#include "Jpeg/JpegEntropy.h"
#include "Jpeg/JpegScan.h"

#include <array>
#include <cstdint>
#include <vector>

// The samples of one row of MCUs, a plane a component.
class CJpegRowSamples
{
public:
    void Allocate(const JpegScan& scan);
    const std::array<std::uint8_t*, 4>& Planes() const { return m_planes; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::array<std::uint8_t*, 4> m_planes{};
};

// Transforms the block into its samples at `at` and clears it for the next.
void TransformJpegBlock(const JpegScan& scan, const JpegScanComponent& component, std::int32_t* block,
                        unsigned nonZeroRows, std::uint8_t* at);

// Decodes MCU `mcu` of a row and transforms it into `samples`; `block` is clear
// before and after.
bool DecodeJpegMcu(const JpegScan& scan, JpegBitReader& reader, std::array<std::int32_t, 4>& predictors,
                   const std::array<std::uint8_t*, 4>& samples, std::uint32_t mcu, std::int32_t* block);
