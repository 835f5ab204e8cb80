// Photos as cameras and phones code them, written by libjpeg at test time with
// the sampling and coding asked for, and a JPEG stream's quantised blocks read
// back by libjpeg, so that a turn of the blocks can be checked block by block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PhotoCoding
{
    int hSamp = 2; // of the first component; the others 1 x 1
    int vSamp = 2;
    bool optimised = true; // Huffman tables made for the picture, or the standard ones
    bool progressive = false;
    int acScans =
        0; // progressive: each component's AC band split into this many scans, as hand-made scripts do
    bool grey = false;
    bool arithmetic = false;
    int restartRows = 0;
    int quality = 90;
};

// Smooth shapes, edges and fine noise from `seed`, coded as asked: a photo's
// detail, so that its size says what a coding costs.
std::vector<std::uint8_t> PhotoJpeg(int width, int height, const PhotoCoding& coding, std::uint32_t seed);

// `samples` (R, G, B a pixel, top row first) coded as asked; empty when libjpeg fails.
std::vector<std::uint8_t> EncodePhotoSamples(const std::uint8_t* samples, int width, int height,
                                             const PhotoCoding& coding);

struct PhotoBlocks
{
    struct Component
    {
        int hSamp = 0, vSamp = 0;
        int blocksWide = 0, blocksHigh = 0;     // the blocks the picture covers
        std::uint16_t quant[64] = {};           // natural order
        std::vector<std::int16_t> coefficients; // 64 a block, rows of blocks, natural order
        const std::int16_t* Block(int x, int y) const
        {
            return coefficients.data() + (std::size_t(y) * blocksWide + x) * 64;
        }
    };
    int width = 0, height = 0;
    bool baseline = false;        // one sequential Huffman scan of 8-bit tables (SOF0)
    bool standardHuffman = false; // its first DC table is the standard one
    std::vector<Component> components;
};

// Empty components when libjpeg cannot read the stream.
PhotoBlocks ReadPhotoBlocks(const std::vector<std::uint8_t>& jpeg);

// The stream's blocks and segments as libjpeg's own transcoding writes them:
// one baseline scan with Huffman tables made for the blocks, the segment
// libjpeg writes for the colour space first. Empty when libjpeg cannot.
std::vector<std::uint8_t> RecodePhotoOptimised(const std::vector<std::uint8_t>& jpeg);

// The stream's pixels as libjpeg decodes them without smoothing its colour
// planes: R, G, B a pixel, top row first. Empty when it cannot.
std::vector<std::uint8_t> DecodePhoto(const std::vector<std::uint8_t>& jpeg, int* width, int* height);

// A grey progressive stream of `scans` scans (2 or more), width x height: its
// DC, then all of its AC coefficients at full precision, that scan repeated
// until the count is reached. A repeat decodes to the same coefficients, so
// libjpeg takes every one without a warning, while each costs it the whole
// picture's blocks again. A flat picture makes every repeat a few end-of-band
// runs over all of its blocks. Empty when libjpeg fails.
std::vector<std::uint8_t> RepeatedScanJpeg(int width, int height, int scans, bool flat = false);
