/*
 * Turns one 8 x 8 block of quantised DCT coefficients for the lossless rotation. An optional
 * transpose comes first, then the sign change of the coefficients the flips negate. It also
 * reports which zigzag positions are non-zero and whether every AC coefficient lies within ±1023.
 * A pattern is built once by MakeJpegBlockTurnPattern and then passed with each block; the SSE2
 * version does the plain version's steps on whole rows at once.
 */
#include "Jpeg/JpegTurnBlock.h"

#include "Jpeg/JpegTables.h"
#include "Jpeg/JpegTranspose.h"

#include <array>

#if defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace {

// Where each natural position of a block comes in zigzag order.
constexpr std::array<std::uint8_t, 64> kZigzagAt = [] {
    // This inverts kZigzag: since kZigzag[2] is 8 (row 1, column 0), kZigzagAt[8] is 2.
    std::array<std::uint8_t, 64> at{};
    for (std::size_t k = 0; k < 64; ++k)
        at[JpegTables::kZigzag[k]] = static_cast<std::uint8_t>(k);
    return at;
}();

} // namespace

JpegBlockTurnPattern MakeJpegBlockTurnPattern(bool transpose, bool flipColumns, bool flipRows)
{
    JpegBlockTurnPattern pattern;
    pattern.transpose = transpose;
    for (int v = 0; v < 8; ++v)
        for (int u = 0; u < 8; ++u) {
            const std::size_t i = std::size_t(v * 8 + u);
            // Output row v, column u takes input row u, column v; the sign below is indexed by the
            // output position, after the transpose.
            pattern.from[i] = static_cast<std::uint8_t>(transpose ? u * 8 + v : int(i));
            // Flipping the columns negates the coefficients of odd horizontal frequency, and
            // flipping the rows those of odd vertical frequency. Where both apply they cancel: u =
            // 1, v = 1 with both flips gives true != true, so no negation.
            const bool negated = (flipColumns && (u & 1)) != (flipRows && (v & 1));
            pattern.sign[i] = negated ? -1 : 1;
            // As a 0 or -1 mask, (x ^ m) - m is x for m = 0 and -x for m = -1, which the SSE2 path
            // uses.
            pattern.negate[i] = negated ? -1 : 0;
        }
    return pattern;
}

bool TurnJpegBlockPlain(const short* in, const JpegBlockTurnPattern& pattern, std::int16_t* out,
                        std::uint64_t* nonZero)
{
    unsigned outside = 0;
    std::uint64_t mask = 0;
    out[0] = in[0];
    for (std::size_t i = 1; i < 64; ++i) {
        const int v = in[pattern.from[i]] * pattern.sign[i];
        // Adding 1023 maps -1023..1023 onto 0..2046. So 1024 gives 2047, and -1024 wraps to a huge
        // unsigned value; both are caught by one compare.
        outside |= unsigned(v + 1023) > 2046u;
        mask |= std::uint64_t(v != 0) << kZigzagAt[i];
        out[i] = static_cast<std::int16_t>(v);
    }
    *nonZero = mask | std::uint64_t(in[0] != 0);
    return outside == 0;
}

#if defined(__x86_64__)

namespace {

// kZigzagBits[row][bits]: the zigzag positions of the coefficients of `row`
// whose bits are set in `bits`.
constexpr auto kZigzagBits = [] {
    // For example, row 0 with bits 0b11 marks zigzag positions 0 and 1; row 1 with bit 0 set marks
    // position 2, where natural index 8 falls.
    std::array<std::array<std::uint64_t, 256>, 8> table{};
    for (std::size_t row = 0; row < 8; ++row)
        for (std::size_t bits = 0; bits < 256; ++bits)
            for (std::size_t column = 0; column < 8; ++column)
                if (bits >> column & 1)
                    table[row][bits] |= std::uint64_t{1} << kZigzagAt[row * 8 + column];
    return table;
}();

} // namespace

bool TurnJpegBlockSse2(const short* in, const JpegBlockTurnPattern& pattern, std::int16_t* out,
                       std::uint64_t* nonZero)
{
    __m128i rows[8];
    for (int v = 0; v < 8; ++v)
        rows[v] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8 * v));
    if (pattern.transpose)
        JpegTranspose::TransposeRegisters(rows);
    const __m128i largest = _mm_set1_epi16(1023);
    const __m128i smallest = _mm_set1_epi16(-1023);
    __m128i outside = _mm_setzero_si128();
    std::uint64_t natural = 0;
    for (int v = 0; v < 8; ++v) {
        // `_mm_load_si128` is an aligned load, so each row of `pattern.negate` must start on 16
        // bytes.
        const __m128i negate = _mm_load_si128(reinterpret_cast<const __m128i*>(pattern.negate + 8 * v));
        rows[v] = _mm_sub_epi16(_mm_xor_si128(rows[v], negate), negate);
        outside = _mm_or_si128(
            outside, _mm_or_si128(_mm_cmpgt_epi16(rows[v], largest), _mm_cmplt_epi16(rows[v], smallest)));
        // The zero lane of `_mm_set_epi16` is its last argument, so only the DC's compare result
        // is dropped.
        if (v == 0) // but the DC, which is coded as a difference
            outside = _mm_and_si128(outside, _mm_set_epi16(-1, -1, -1, -1, -1, -1, -1, 0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8 * v), rows[v]);
    }
    for (int v = 0; v < 8; v += 2) {
        const __m128i zero = _mm_setzero_si128();
        // Saturating packs turn the -1/0 words of two rows into 16 bytes. Inverting the movemask
        // leaves one bit per non-zero coefficient, placed at bit 8 * v of the natural-order mask.
        const __m128i zeros =
            _mm_packs_epi16(_mm_cmpeq_epi16(rows[v], zero), _mm_cmpeq_epi16(rows[v + 1], zero));
        natural |= std::uint64_t(~_mm_movemask_epi8(zeros) & 0xFFFF) << (8 * v);
    }
    std::uint64_t mask = 0;
    for (std::size_t row = 0; row < 8; ++row)
        mask |= kZigzagBits[row][(natural >> (8 * row)) & 0xFF];
    *nonZero = mask;
    // Any lane left set in `outside` means some AC coefficient is beyond ±1023.
    return _mm_movemask_epi8(outside) == 0;
}

#else

bool TurnJpegBlockSse2(const short* in, const JpegBlockTurnPattern& pattern, std::int16_t* out,
                       std::uint64_t* nonZero)
{
    // Without x86-64 the SSE2 entry point runs the plain version.
    return TurnJpegBlockPlain(in, pattern, out, nonZero);
}

#endif
