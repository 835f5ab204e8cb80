// The colour stage of the own decoder: rows of component samples into output
// rows of R, G, B (and the fourth component), replicating subsampled
// components up to the picture's scale. Set up once a scan; writing is const,
// so that parts of the picture pool may write at once.
#pragma once

#include "ImageProcessing/JpegScan.h"

#include <array>
#include <cstdint>
#include <vector>

struct JpegFrame;

class CJpegColourOutput
{
public:
    void Start(const JpegFrame& frame, const JpegScan& scan);
    void Release();
    // Output columns x0 .. x1 - 1 of the first `rows` picture rows of a row of
    // MCUs whose samples are `samples`; x0 is where an MCU starts.
    void WriteRows(std::uint8_t* out, std::uint32_t rows, std::uint32_t x0, std::uint32_t x1,
                   const std::array<std::uint8_t*, 4>& samples) const;

private:
    const JpegScan* m_scan = nullptr;
    // Y, Cb, Cr rather than the components as coded.
    bool m_colour = true;
    std::array<std::vector<std::uint32_t>, 4> m_sampleIndex; // output column -> sample column
};
