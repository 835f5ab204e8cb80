// The canonical Huffman codes of a baseline stream's tables, which the
// encoder and the lossless turn code with and the decoder reads, and the
// decoder's table of them: the codes of a DHT segment's BITS/HUFFVAL with an
// 11-bit lookahead for the common codes, and for AC codes one that also holds
// the coefficient they announce.
#pragma once

#include <array>
#include <cstdint>

// The codes `counts[i]` gives the lengths i + 1: visit(length, code, k) for
// the k-th symbol, each length's codes counting on from the shorter ones'
// shifted left. False, having stopped, where a length holds more codes than
// it can.
template <class Visit> bool ForEachJpegHuffmanCode(const std::uint8_t counts[16], Visit&& visit)
{
    std::uint32_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i, ++k, ++code) {
            if (code >= (std::uint32_t(1) << length))
                return false;
            visit(length, code, k);
        }
        code <<= 1;
    }
    return true;
}

struct JpegHuffmanTable
{
    static constexpr int kLookaheadBits = 11;

    bool present = false;
    std::array<uint8_t, 256> values{};
    std::array<int32_t, 18> maxCode{}; // -1 for lengths without codes
    std::array<int32_t, 17> valuePointer{};
    std::array<int32_t, 17> minCode{};
    std::array<uint16_t, 1 << kLookaheadBits> lookahead{}; // (length << 8) | value, 0 when longer
    // Where a code of a coefficient and the coefficient's own bits fit the
    // lookahead together: (coefficient << 8) | (run << 4) | bits of both;
    // 0 for the others, and for end of block and runs of 16 zeros.
    std::array<int32_t, 1 << kLookaheadBits> coefficients{};

    // False when the counts do not describe a prefix code (the table stays absent).
    bool Build(const uint8_t counts[16], const uint8_t* symbols, int total);
};
