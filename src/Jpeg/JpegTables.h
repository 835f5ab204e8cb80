// Constant tables of baseline JPEG shared by the encoder and the decoder:
// zigzag order, the typical quantisation and Huffman tables, quality scaling,
// and the fixed-point factors of the colour conversion both ways, which the
// portable and the vector code take alike.
#pragma once

#include <array>
#include <cstdint>

namespace JpegTables {

constexpr std::array<uint8_t, 64> MakeZigzag()
{
    std::array<uint8_t, 64> order{};
    int row = 0, col = 0;
    for (int i = 0; i < 64; ++i) {
        order[i] = static_cast<uint8_t>(row * 8 + col);
        if ((row + col) % 2 == 0) { // moving up and right
            if (col == 7)
                ++row;
            else if (row == 0)
                ++col;
            else {
                --row;
                ++col;
            }
        } else { // moving down and left
            if (row == 7)
                ++col;
            else if (col == 0)
                ++row;
            else {
                ++row;
                --col;
            }
        }
    }
    return order;
}

// kZigzag[i] is the natural (row-major) index of the i-th coefficient in zigzag
// order; known at compile time so that vector shuffles can be built from it.
inline constexpr std::array<uint8_t, 64> kZigzag = MakeZigzag();

extern const std::array<uint8_t, 64> kLuminanceBase;   // natural order
extern const std::array<uint8_t, 64> kChrominanceBase; // natural order

struct HuffmanDefinition
{
    std::array<uint8_t, 16> bits; // number of codes of length 1..16
    const uint8_t* values;
    int valueCount;
};

extern const HuffmanDefinition kDcLuminance;
extern const HuffmanDefinition kAcLuminance;
extern const HuffmanDefinition kDcChrominance;
extern const HuffmanDefinition kAcChrominance;

// Scales a base table to a quality (clamped to 1..100) the way the common
// libraries do, so that files from elsewhere and ours compare at equal quality.
std::array<uint8_t, 64> ScaleQuantTable(const std::array<uint8_t, 64>& base, int quality);

// R, G, B to Y, Cb, Cr (BT.601, full range), in 16-bit fixed point.
inline constexpr int32_t kYr = 19595, kYg = 38470, kYb = 7471;
inline constexpr int32_t kCbR = -11059, kCbG = -21709, kCbB = 32768;
inline constexpr int32_t kCrR = 32768, kCrG = -27439, kCrB = -5329;

// Y, Cb, Cr back to R, G, B: Y plus each chroma product shifted down (the
// floor), chroma centred on 0.
inline constexpr int32_t kRedFromCr = 359;
inline constexpr int kRedShift = 8;
inline constexpr int32_t kBlueFromCb = 7258;
inline constexpr int kBlueShift = 12;
inline constexpr int32_t kGreenFromCb = -2819, kGreenFromCr = -5850;
inline constexpr int kGreenShift = 13;

} // namespace JpegTables
