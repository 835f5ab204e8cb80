// The colour stage of the own decoder: rows of component samples into output
// rows of R, G, B (and the fourth component), replicating subsampled
// components up to the picture's scale. The conversion is chosen once a
// scan; writing is const, so that parts of the picture pool may write at once.
#pragma once

#include "Jpeg/JpegScan.h"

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
    // Output columns x0 .. x1 - 1 of one row from the rows of its components.
    using RowConversion = void (*)(const CJpegColourOutput& self, std::uint8_t* out,
                                   const std::uint8_t* const src[4], std::uint32_t x0, std::uint32_t x1);
    template <int N, int ChromaStep>
    static void FromYcc(const CJpegColourOutput&, std::uint8_t*, const std::uint8_t* const[4], std::uint32_t,
                        std::uint32_t);
    static void FromYccHalfVectors(const CJpegColourOutput& self, std::uint8_t* out,
                                   const std::uint8_t* const src[4], std::uint32_t x0, std::uint32_t x1);
    static void FromYccIndexed(const CJpegColourOutput& self, std::uint8_t* out,
                               const std::uint8_t* const src[4], std::uint32_t x0, std::uint32_t x1);
    static void AsCoded(const CJpegColourOutput& self, std::uint8_t* out, const std::uint8_t* const src[4],
                        std::uint32_t x0, std::uint32_t x1);

    const JpegScan* m_scan = nullptr;
    RowConversion m_convert = nullptr;
    std::array<std::vector<std::uint32_t>, 4> m_sampleIndex; // output column -> sample column
};
