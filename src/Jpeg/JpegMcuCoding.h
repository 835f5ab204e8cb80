// The encoder's one step that runs other code at each processor level: an
// MCU's blocks transformed, quantised and Huffman-coded into the bit sink.
// The kernel table holds the version for its level (JpegKernels.h); the
// encoder calls only that.
#pragma once

#include "Jpeg/JpegAvx2.h"
#include "Jpeg/JpegBitWriter.h"

#include <array>
#include <cstdint>

// A quantisation table in the forms the plain and the vector code read.
struct JpegQuantiser
{
    std::array<std::uint32_t, 64> reciprocal{}; // natural order
    std::array<std::uint32_t, 64> half{};
    JpegAvx2::QuantTable vector{};
};
JpegQuantiser MakeJpegQuantiser(const std::array<std::uint8_t, 64>& divisors);

// The tables an MCU's blocks are coded with.
enum class JpegBlockTable : std::uint8_t { Luma, Chroma, Plane };

struct JpegMcuBlock
{
    const std::int16_t* samples = nullptr; // level-shifted
    int stride = 0;
    JpegBlockTable table = JpegBlockTable::Luma;
    int component = 0; // whose DC predictor
};

struct JpegMcuCoding
{
    const JpegQuantiser* quantisers = nullptr; // one for each JpegBlockTable
    // Luma and plane blocks take the first Huffman tables, chroma blocks the second.
    const JpegHuffmanCodes* dc[2] = {};
    const JpegHuffmanCodes* ac[2] = {};
};

// An MCU of at most ten blocks, in coding order.
void EncodeJpegMcuPlain(const JpegMcuCoding& coding, const JpegMcuBlock* blocks, int count, JpegBitSink& sink,
                        int predictors[4]);
void EncodeJpegMcuAvx2(const JpegMcuCoding& coding, const JpegMcuBlock* blocks, int count, JpegBitSink& sink,
                       int predictors[4]);
