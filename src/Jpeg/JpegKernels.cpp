/*
 * Picks one of three constant function tables (scalar, SSE2, AVX2) by the lower of a requested
 * level and the processor's level. Plain fills every slot with the portable transforms and pixel
 * stubs that cover nothing, so callers do all pixels themselves. Avx2 starts from Plain and
 * replaces the transforms, the MCU encoder and the pixel kernels, keeping the SSE2 block turn.
 */
#include "Jpeg/JpegKernels.h"

#include "Jpeg/JpegAvx2.h"
#include "Jpeg/JpegDct.h"
#include "Jpeg/JpegMcuCoding.h"
#include "Jpeg/JpegTurnBlock.h"

namespace {

using FilterCpu::Level;

// Each stub returns 0 leading pixels, so the caller handles the whole row.
std::uint32_t NoBgra(const std::uint8_t*, std::uint32_t, std::uint8_t*)
{
    return 0;
}

std::uint32_t NoFourthBytes(const std::uint8_t*, std::uint32_t, std::uint8_t*)
{
    return 0;
}

std::uint32_t NoLuma(const std::uint8_t*, std::uint32_t, std::int16_t*)
{
    return 0;
}

std::uint32_t NoChroma(const std::uint8_t*, std::uint32_t, std::int16_t*, std::int16_t*)
{
    return 0;
}

std::uint32_t NoChromaPairs(const std::uint8_t*, const std::uint8_t*, std::uint32_t, std::int16_t*,
                            std::int16_t*)
{
    return 0;
}

std::uint32_t NoRgbFromYcc(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::uint32_t,
                           std::uint8_t*)
{
    return 0;
}

// Without vectors a pair is just two single transforms in turn.
void ForwardPairPortable(const std::int16_t* samplesA, int strideA, const std::int16_t* samplesB, int strideB,
                         std::int32_t coefficientsA[64], std::int32_t coefficientsB[64])
{
    JpegDct::ForwardPortable(samplesA, strideA, coefficientsA);
    JpegDct::ForwardPortable(samplesB, strideB, coefficientsB);
}

// Blocks with only their first row, often just the DC, cost little without vectors.
void InverseAvx2(const std::int32_t coefficients[64], unsigned nonZeroRows, std::uint8_t* out, int stride)
{
    // Bit n of nonZeroRows marks coefficient row n, so masking bit 0 asks whether any later row
    // holds something. For example, 1 goes to the portable path and 0b101 goes to AVX2.
    if ((nonZeroRows & ~1u) != 0)
        JpegAvx2::Inverse(coefficients, out, stride);
    else
        JpegDct::InversePortable(coefficients, nonZeroRows, out, stride);
}

constexpr JpegKernels Plain(Level level, bool (*turnBlock)(const short*, const JpegBlockTurnPattern&,
                                                           std::int16_t*, std::uint64_t*))
{
    JpegKernels k;
    k.level = level;
    k.forward = JpegDct::ForwardPortable;
    k.forwardPair = ForwardPairPortable;
    k.inverse = JpegDct::InversePortable;
    k.encodeMcu = EncodeJpegMcuPlain;
    k.rgbFromBgra = NoBgra;
    k.everyFourthByte = NoFourthBytes;
    k.lumaRow = NoLuma;
    k.chromaRow = NoChroma;
    k.chromaPairs = NoChromaPairs;
    k.rgbFromYccHalf = NoRgbFromYcc;
    k.turnBlock = turnBlock;
    return k;
}

constexpr JpegKernels Avx2()
{
    // The AVX2 table keeps the SSE2 block turn, since no AVX2 turn exists here.
    JpegKernels k = Plain(Level::Avx2, TurnJpegBlockSse2);
    k.forward = JpegAvx2::Forward;
    k.forwardPair = JpegAvx2::ForwardPair;
    k.inverse = InverseAvx2;
    k.encodeMcu = EncodeJpegMcuAvx2;
    k.rgbFromBgra = JpegAvx2::RgbFromBgra;
    k.everyFourthByte = JpegAvx2::EveryFourthByte;
    k.lumaRow = JpegAvx2::LumaRow;
    k.chromaRow = JpegAvx2::ChromaRow;
    k.chromaPairs = JpegAvx2::ChromaPairs;
    k.rgbFromYccHalf = JpegAvx2::RgbFromYccHalf;
    return k;
}

constexpr JpegKernels kScalar = Plain(Level::Scalar, TurnJpegBlockPlain);
constexpr JpegKernels kSse2 = Plain(Level::Sse2, TurnJpegBlockSse2);
constexpr JpegKernels kAvx2 = Avx2();

} // namespace

const JpegKernels& JpegKernelsFor(Level level)
{
    const Level processor = FilterCpu::ProcessorLevel();
    // The request is capped by what the processor offers, so asking for AVX2 on an SSE2 processor
    // yields the SSE2 table.
    const Level usable = level < processor ? level : processor;
    // The AVX2 kernels use the bit instructions too; the widest level has no kernels of its own.
    if (usable >= Level::Avx2 && FilterCpu::ProcessorHasBitInstructions())
        return kAvx2;
    if (usable >= Level::Sse2)
        return kSse2;
    return kScalar;
}

const JpegKernels& JpegKernelsInForce()
{
    // The level in force is whatever FilterCpu reports as active at this call.
    return JpegKernelsFor(FilterCpu::ActiveLevel());
}
