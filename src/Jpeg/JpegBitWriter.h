// Writing the entropy-coded data of a baseline JPEG scan: Huffman codes made
// from a table's BITS and HUFFVAL, a bit sink that stuffs every 0xFF byte, and
// the symbols of one block of quantised coefficients.
#pragma once

#include "Jpeg/JpegHuffmanTable.h"
#include "Jpeg/JpegTables.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

struct JpegHuffmanCodes
{
    // Each symbol's code shifted left by the number of extra bits it is
    // followed by (its low four bits), and the length of both together:
    // a coefficient's bits are then code[symbol] | extra.
    std::array<uint32_t, 256> code{};
    std::array<uint8_t, 256> length{};
};

// `counts[i]` symbols have codes of i + 1 bits; `symbols` lists them by length.
inline JpegHuffmanCodes MakeJpegHuffmanCodes(const uint8_t counts[16], const uint8_t* symbols)
{
    JpegHuffmanCodes codes;
    for (int symbol = 0; symbol < 256; ++symbol) // a symbol without a code: its extra bits alone
        codes.length[symbol] = static_cast<uint8_t>(symbol & 15);
    // The tables coded with are the standard ones and those made for a picture: prefix codes.
    ForEachJpegHuffmanCode(counts, [&](int length, uint32_t code, int k) {
        const int symbol = symbols[k];
        codes.code[symbol] = code << (symbol & 15);
        codes.length[symbol] = static_cast<uint8_t>(length + (symbol & 15));
    });
    return codes;
}

// Pending bits of the entropy-coded stream, right-aligned; bits above the
// pending ones are stale. Lives in registers while an MCU is coded.
struct JpegBitSink
{
    uint64_t buffer = 0;
    int free = 64; // 64 minus the pending bits
    uint8_t* out = nullptr;
};

// Bit i: the coefficient at zigzag position i is not 0.
inline uint64_t ZigzagNonZero(const int16_t* natural)
{
    uint64_t mask = 0;
    for (int i = 0; i < 64; ++i)
        mask |= uint64_t(natural[JpegTables::kZigzag[i]] != 0) << i;
    return mask;
}

namespace JpegBitWriting {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
constexpr uint64_t kLowBits = 0x0101010101010101ull;

// Never false for eight bytes that hold a 0xFF; rarely true otherwise.
inline bool MayHoldFF(uint64_t v)
{
    return (v & kHighBits & ~(v + kLowBits)) != 0;
}

inline void StoreBigEndian(uint8_t* out, uint64_t v)
{
    v = __builtin_bswap64(v);
    std::memcpy(out, &v, 8);
}

} // namespace JpegBitWriting

template <typename Sink> [[gnu::always_inline]] inline void EmitStuffed(Sink& s, uint8_t b)
{
    *s.out++ = b;
    if (b == 0xFF)
        *s.out++ = 0x00;
}

// The sinks below write up to eight bytes past what they keep: every buffer
// they write into has that room.

// A full buffer: its eight bytes at once unless one needs stuffing.
template <typename Sink> [[gnu::always_inline]] inline void FlushFull(Sink& s)
{
    const uint64_t b = s.buffer;
    if (!JpegBitWriting::MayHoldFF(b)) [[likely]] {
        JpegBitWriting::StoreBigEndian(s.out, b);
        s.out += 8;
        return;
    }
    for (int shift = 56; shift >= 0; shift -= 8)
        EmitStuffed(s, static_cast<uint8_t>(b >> shift));
}

// size is 1 to 32; bits holds nothing above it.
template <typename Sink> [[gnu::always_inline]] inline void PutBits(Sink& s, uint32_t bits, int size)
{
    s.free -= size;
    if (s.free >= 0) [[likely]] {
        s.buffer = (s.buffer << size) | bits;
        return;
    }
    const int spill = -s.free; // the low bits of `bits` that do not fit
    s.buffer = (s.buffer << (size - spill)) | (bits >> spill);
    FlushFull(s);
    s.buffer = bits; // its bits above the spilled ones are stale now
    s.free += 64;
}

// Before a marker: the pending bits (fewer than eight, as EmitWholeBytes
// leaves them) made a byte with one bits after them.
template <typename Sink> inline void PadWithOnes(Sink& s)
{
    const int pending = 64 - s.free;
    if (pending == 0)
        return;
    const int pad = 8 - pending;
    EmitStuffed(s, static_cast<uint8_t>((s.buffer << pad) | ((1u << pad) - 1)));
    s.free = 64;
}

// Emits the whole bytes among the pending bits, as after every MCU.
template <typename Sink> [[gnu::always_inline]] inline void EmitWholeBytes(Sink& s)
{
    const int bytes = (64 - s.free) >> 3;
    if (bytes == 0)
        return;
    // The bytes after the whole ones are the partial byte and zeros: never 0xFF.
    const uint64_t aligned = s.buffer << s.free;
    if (!JpegBitWriting::MayHoldFF(aligned)) [[likely]] {
        JpegBitWriting::StoreBigEndian(s.out, aligned);
        s.out += bytes;
    } else {
        for (int i = 0; i < bytes; ++i)
            EmitStuffed(s, static_cast<uint8_t>(aligned >> (56 - 8 * i)));
    }
    s.free += 8 * bytes;
}

// The symbols one block's quotients (natural order, with the mask of its
// non-zero ones in zigzag order) are coded with, in order: dc(category,
// extra bits) once, then ac(run * 16 + category, extra bits) for each
// coefficient, a run of sixteen zeros (0xF0) or the end of the block (0x00).
template <typename Dc, typename Ac>
[[gnu::always_inline]] inline void ForEachBlockSymbol(const int16_t* natural, uint64_t nonZero,
                                                      int& predictor, Dc&& dc, Ac&& ac)
{
    const int diff = natural[0] - predictor;
    predictor = natural[0];
    {
        const int sign = diff >> 31;
        const int category = std::bit_width(static_cast<uint32_t>((diff ^ sign) - sign));
        dc(category, static_cast<uint32_t>(diff + sign) & ((1u << category) - 1));
    }
    nonZero &= ~uint64_t(1);
    int last = 0;
    while (nonZero != 0) {
        const int k = std::countr_zero(nonZero);
        nonZero &= nonZero - 1;
        int run = k - last - 1;
        last = k;
        while (run > 15)
            [[unlikely]]
            {
                ac(0xF0, 0u);
                run -= 16;
            }
        const int v = natural[JpegTables::kZigzag[k]];
        const int sign = v >> 31;
        const int category = std::bit_width(static_cast<uint32_t>((v ^ sign) - sign));
        ac(run * 16 + category, static_cast<uint32_t>(v + sign) & ((1u << category) - 1));
    }
    if (last != 63)
        ac(0x00, 0u);
}

template <typename Sink, typename Codes>
[[gnu::always_inline]] inline void EncodeQuotients(Sink& s, const int16_t* natural, uint64_t nonZero,
                                                   const Codes& dc, const Codes& ac, int& predictor)
{
    ForEachBlockSymbol(
        natural, nonZero, predictor,
        [&](int symbol, uint32_t extra)
            __attribute__((always_inline)) { PutBits(s, dc.code[symbol] | extra, dc.length[symbol]); },
        [&](int symbol, uint32_t extra)
            __attribute__((always_inline)) { PutBits(s, ac.code[symbol] | extra, ac.length[symbol]); });
}
