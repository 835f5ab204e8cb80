// The reductions a decode offers and the side of a picture decoded reduced:
// the one home of both for the decoder, the readers and their allocators.
#pragma once

#include <cstdint>

constexpr bool IsJpegReduction(int reduction)
{
    return reduction == 1 || reduction == 2 || reduction == 4 || reduction == 8;
}

// Each reduced pixel stands for `reduction` pixels a side; a part at the edge
// still makes one.
constexpr std::uint32_t ReducedSide(std::uint32_t side, int reduction)
{
    return static_cast<std::uint32_t>((std::uint64_t(side) + std::uint64_t(reduction) - 1) /
                                      std::uint64_t(reduction));
}
