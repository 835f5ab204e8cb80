/*
 * Encodes one MCU: each block is forward-transformed, quantised with the JpegQuantiser of its
 * table, and Huffman-coded by CodeBlocks. The portable path transforms and quantises each block
 * through JpegDct and QuantiseNatural. The AVX2 path does both for two blocks at a time through
 * JpegAvx2::ForwardQuantisePair. Both share the same coding step, and `predictors` carries each
 * component's DC prediction from one call to the next. MakeJpegQuantiser builds both the scalar
 * and the vector table from one divisor table.
 */
#include "Jpeg/JpegMcuCoding.h"

#include "Jpeg/JpegDct.h"
#include "Jpeg/JpegKernels.h"

namespace {

// Exact for every dividend below 2048 (a true coefficient of 8-bit samples is
// at most 1024 in magnitude, plus half the divisor) with 32-bit products.
constexpr int kReciprocalShift = 19;

// Rounds the quotient half away from zero by multiplying with a reciprocal: with v = -100 and
// divisor 16, half is 8 and the reciprocal is 32768, so (108 × 32768) >> 19 = 6, and the sign
// makes it -6.
void QuantiseNatural(const std::int32_t* coefficients, const JpegQuantiser& q, std::int16_t* out)
{
    for (int i = 0; i < 64; ++i) {
        const std::int32_t v = coefficients[i];
        const std::uint32_t magnitude = static_cast<std::uint32_t>(v < 0 ? -v : v);
        const std::int32_t quotient =
            static_cast<std::int32_t>(((magnitude + q.half[i]) * q.reciprocal[i]) >> kReciprocalShift);
        out[i] = static_cast<std::int16_t>(v < 0 ? -quotient : quotient);
    }
}

// The coding of the quantised blocks, the same at every level; inlined into
// each level's function, so that the AVX2 one codes with the bit instructions.
[[gnu::always_inline]] inline void CodeBlocks(const JpegMcuCoding& coding, const JpegMcuBlock* blocks,
                                              int count, const std::int16_t (*quotients)[64],
                                              const std::uint64_t* nonZero, JpegBitSink& sink,
                                              int predictors[4])
{
    JpegBitSink s = sink;
    for (int i = 0; i < count; ++i) {
        // Luma and plane blocks use Huffman tables 0; chroma blocks use tables 1.
        const int huffman = blocks[i].table == JpegBlockTable::Chroma ? 1 : 0;
        EncodeQuotients(s, quotients[i], nonZero[i], *coding.dc[huffman], *coding.ac[huffman],
                        predictors[blocks[i].component]);
    }
    sink = s;
}

const JpegQuantiser& QuantiserOf(const JpegMcuCoding& coding, const JpegMcuBlock& block)
{
    // Indexed by the block's table kind: Luma 0, Chroma 1, Plane 2.
    return coding.quantisers[static_cast<int>(block.table)];
}

} // namespace

JpegQuantiser MakeJpegQuantiser(const std::array<std::uint8_t, 64>& divisors)
{
    JpegQuantiser q;
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t d = divisors[i];
        // The reciprocal is rounded up, as ceil(2^19 / d): 32768 for a divisor of 16, and 174763
        // for a divisor of 3.
        q.reciprocal[i] = ((1u << kReciprocalShift) + d - 1) / d;
        q.half[i] = d / 2;
    }
    JpegAvx2::MakeQuantTable(divisors.data(), q.vector);
    return q;
}

void EncodeJpegMcuPlain(const JpegMcuCoding& coding, const JpegMcuBlock* blocks, int count, JpegBitSink& sink,
                        int predictors[4])
{
    // Ten entries are enough because an MCU has at most ten blocks.
    std::int16_t quotients[10][64];
    std::uint64_t nonZero[10];
    for (int i = 0; i < count; ++i) {
        std::int32_t coefficients[64];
        JpegDct::ForwardPortable(blocks[i].samples, blocks[i].stride, coefficients);
        QuantiseNatural(coefficients, QuantiserOf(coding, blocks[i]), quotients[i]);
        nonZero[i] = ZigzagNonZero(quotients[i]);
    }
    CodeBlocks(coding, blocks, count, quotients, nonZero, sink, predictors);
}

JPEG_AVX2_TARGET void EncodeJpegMcuAvx2(const JpegMcuCoding& coding, const JpegMcuBlock* blocks, int count,
                                        JpegBitSink& sink, int predictors[4])
{
    // Transformed and quantised in pairs; an odd last block is paired with itself.
    alignas(32) std::int16_t quotients[10][64];
    std::uint64_t nonZero[10];
    for (int i = 0; i < count; i += 2) {
        const JpegMcuBlock& a = blocks[i];
        // With three blocks, the second pair is block 2 with itself; its copy fills quotients[3]
        // and nonZero[3], which CodeBlocks never reads.
        const JpegMcuBlock& b = blocks[i + 1 < count ? i + 1 : i];
        JpegAvx2::ForwardQuantisePair(a.samples, a.stride, b.samples, b.stride, QuantiserOf(coding, a).vector,
                                      QuantiserOf(coding, b).vector, quotients[i], quotients[i + 1],
                                      nonZero + i);
    }
    CodeBlocks(coding, blocks, count, quotients, nonZero, sink, predictors);
}
