// Decoding a picture reduced: the reductions the decoders offer, the side of
// a picture decoded so, and the size a reader tells the place it decodes
// into. The one home of these rules for the decoders, the readers and their
// allocators.
#pragma once

#include <cstdint>

// The reductions offered: 1 (full size) and each power of two up to this.
constexpr int kMostDecodeReduction = 8;

constexpr bool IsDecodeReduction(int reduction)
{
    return reduction >= 1 && reduction <= kMostDecodeReduction && (reduction & (reduction - 1)) == 0;
}

// What a decoder is asked for when `reduction` was chosen: that reduction
// where it is offered, else full size.
constexpr int OfferedReduction(int reduction)
{
    return IsDecodeReduction(reduction) ? reduction : 1;
}

// Each reduced pixel stands for `reduction` pixels a side; a part at the edge
// still makes one.
constexpr std::uint32_t ReducedSide(std::uint32_t side, int reduction)
{
    return static_cast<std::uint32_t>((std::uint64_t(side) + std::uint64_t(reduction) - 1) /
                                      std::uint64_t(reduction));
}

// The reduction that decodes a picture of the full size to the given one; 0
// when none does.
constexpr int ReductionBetween(std::uint32_t width, std::uint32_t height, std::uint32_t fullWidth,
                               std::uint32_t fullHeight)
{
    for (int reduction = 1; reduction <= kMostDecodeReduction; reduction *= 2)
        if (ReducedSide(fullWidth, reduction) == width && ReducedSide(fullHeight, reduction) == height)
            return reduction;
    return 0;
}

// The largest reduction offered that still decodes the picture at least
// `leastWidth` x `leastHeight`; 1 when none but full size does.
constexpr int LargestReductionKeeping(std::uint32_t width, std::uint32_t height, std::uint32_t leastWidth,
                                      std::uint32_t leastHeight)
{
    for (int reduction = kMostDecodeReduction; reduction > 1; reduction /= 2)
        if (ReducedSide(width, reduction) >= leastWidth && ReducedSide(height, reduction) >= leastHeight)
            return reduction;
    return 1;
}

// The rule of every picture shown smaller (the page, the picture views, the
// item list's small pictures, the browser's thumbnails): a part of
// `partWidth` x `partHeight` shown at `targetWidth` x `targetHeight` shows
// the picture reduced by this, each reduced pixel the mean of those it stands
// for, sampled as the stretch samples the full picture. Where a side shrinks
// the reduction is the largest that keeps at least the target's pixels, and
// at least 2: sampling the picture itself by less than half would show
// one-pixel detail as moire. 1 (nothing averaged) where neither side shrinks.
constexpr int ShownReduction(std::uint32_t partWidth, std::uint32_t partHeight, std::uint32_t targetWidth,
                             std::uint32_t targetHeight)
{
    if (targetWidth >= partWidth && targetHeight >= partHeight)
        return 1;
    const int keeping = LargestReductionKeeping(partWidth, partHeight, targetWidth, targetHeight);
    return keeping > 2 ? keeping : 2;
}

// The size a picture is decoded at, and its full size: the same unless the
// reader decoded it reduced.
struct DecodedSize
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t fullWidth = 0;
    std::uint32_t fullHeight = 0;

    static constexpr DecodedSize Full(std::uint32_t width, std::uint32_t height)
    {
        return DecodedSize{width, height, width, height};
    }
};
