// The codec's processor-specific code in one table per instruction-set level,
// each built once per process. Which table a picture uses follows FilterCpu's
// cap (ZAV_CPU_CAP or a test's), asked once when the picture starts; the
// codec never asks the processor itself, per block or per row.
#pragma once

#include "Filters/CpuFeatures.h"

#include <cstdint>

struct JpegBitSink;
struct JpegMcuBlock;
struct JpegMcuCoding;

// The lossless turn of one block: where each coefficient of the turned block
// comes from and whether its sign changes, in the forms the plain and the
// vector code read.
struct JpegBlockTurnPattern
{
    bool transpose = false;
    std::uint8_t from[64] = {}; // natural order
    std::int8_t sign[64] = {};
    alignas(16) std::int16_t negate[64] = {}; // -1 where the sign changes
};

// Code that runs only under a table whose level is AVX2 or wider.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define JPEG_AVX2_TARGET __attribute__((target("avx2,bmi,bmi2,lzcnt")))
#else
#define JPEG_AVX2_TARGET
#endif

struct JpegKernels
{
    FilterCpu::Level level = FilterCpu::Level::Scalar;

    // JpegDct's transforms.
    void (*forward)(const std::int16_t* samples, int stride, std::int32_t coefficients[64]) = nullptr;
    void (*forwardPair)(const std::int16_t* samplesA, int strideA, const std::int16_t* samplesB, int strideB,
                        std::int32_t coefficientsA[64], std::int32_t coefficientsB[64]) = nullptr;
    void (*inverse)(const std::int32_t coefficients[64], unsigned nonZeroRows, std::uint8_t* out,
                    int stride) = nullptr;

    // The encoder's MCU: its blocks transformed, quantised and coded (JpegMcuCoding.h).
    void (*encodeMcu)(const JpegMcuCoding& coding, const JpegMcuBlock* blocks, int count, JpegBitSink& sink,
                      int predictors[4]) = nullptr;

    // Kernels of leading pixels: each returns how many leading pixels it has
    // covered (none at a level without them), the caller does the rest.
    std::uint32_t (*rgbFromBgra)(const std::uint8_t* bgra, std::uint32_t width, std::uint8_t* rgb) = nullptr;
    std::uint32_t (*everyFourthByte)(const std::uint8_t* bytes, std::uint32_t count,
                                     std::uint8_t* out) = nullptr;
    std::uint32_t (*lumaRow)(const std::uint8_t* row, std::uint32_t width, std::int16_t* luma) = nullptr;
    std::uint32_t (*chromaRow)(const std::uint8_t* row, std::uint32_t width, std::int16_t* cb,
                               std::int16_t* cr) = nullptr;
    std::uint32_t (*chromaPairs)(const std::uint8_t* rowA, const std::uint8_t* rowB, std::uint32_t width,
                                 std::int16_t* cb, std::int16_t* cr) = nullptr;
    std::uint32_t (*rgbFromYccHalf)(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                                    std::uint32_t width, std::uint8_t* rgb) = nullptr;

    // A stored block as the turned picture holds it, with the mask of its
    // non-zero coefficients in zigzag order; false when a coefficient lies
    // outside what a baseline scan of 8-bit samples codes.
    bool (*turnBlock)(const short* in, const JpegBlockTurnPattern& pattern, std::int16_t* out,
                      std::uint64_t* nonZero) = nullptr;
};

// The table of the widest level the processor offers within the cap.
const JpegKernels& JpegKernelsInForce();
// The table of `level` narrowed to what the processor offers (tests).
const JpegKernels& JpegKernelsFor(FilterCpu::Level level);
