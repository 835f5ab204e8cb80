/*
 * Builds a decoding table from a DHT segment's code-length counts and symbols. The canonical codes
 * from ForEachJpegHuffmanCode fill the per-length minCode, maxCode and valuePointer used for long
 * codes, and every code of up to 11 bits fills all lookahead slots that begin with it. A second
 * pass turns AC lookahead entries whose code and extra bits fit 11 bits together into ready
 * coefficients.
 */
#include "Jpeg/JpegHuffmanTable.h"

#include <cstring>

bool JpegHuffmanTable::Build(const uint8_t counts[16], const uint8_t* symbols, int total)
{
    // Cleared first, so every early false leaves the table absent.
    present = false;
    if (total < 0 || total > 256)
        return false;
    int sum = 0;
    for (int i = 0; i < 16; ++i)
        sum += counts[i];
    if (sum != total)
        return false;
    values.fill(0);
    std::memcpy(values.data(), symbols, total);
    lookahead.fill(0);
    maxCode.fill(-1); // lengths without codes
    const bool prefix = ForEachJpegHuffmanCode(counts, [&](int length, std::uint32_t unsignedCode, int k) {
        const int32_t code = static_cast<int32_t>(unsignedCode);
        if (maxCode[length] < 0) {
            valuePointer[length] = k;
            minCode[length] = code;
        }
        maxCode[length] = code;
        if (length <= kLookaheadBits) {
            const int shift = kLookaheadBits - length;
            // Example: length 3, code 0b101 gives shift 8 and first 1280, filling slots 1280 to
            // 1535.
            const int first = code << shift;
            for (int j = 0; j < (1 << shift); ++j)
                lookahead[first + j] = static_cast<uint16_t>((length << 8) | values[k]);
        }
    });
    if (!prefix)
        return false;
    maxCode[17] = 0x7FFFFFFF;
    for (int i = 0; i < (1 << kLookaheadBits); ++i) {
        const int length = lookahead[i] >> 8, symbol = lookahead[i] & 0xFF;
        const int run = symbol >> 4, size = symbol & 15;
        coefficients[i] = 0;
        // End of block and runs of 16 (size 0), codes longer than the lookahead, and codes whose
        // extra bits do not fit all stay 0.
        if (length == 0 || size == 0 || length + size > kLookaheadBits)
            continue;
        int32_t value = (i >> (kLookaheadBits - length - size)) & ((1 << size) - 1);
        // Example: size 2, bits 01 give 1, below 2, so 1 + 1 - 4 = -2.
        if (value < (1 << (size - 1))) // the negative half of the size's range
            value += 1 - (1 << size);
        coefficients[i] =
            static_cast<int32_t>(static_cast<uint32_t>(value) << 8) | (run << 4) | (length + size);
    }
    present = true;
    return true;
}
