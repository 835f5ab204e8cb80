// A JPEG photo that records an orientation, made upright without decoding it:
// its compressed blocks are turned as the orientation says, so the picture
// keeps its quality and about its size, and it then records no orientation.
#pragma once

#include "Jpeg/JpegWorkers.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The most pixels a turn trims off an edge.
constexpr std::uint32_t kMaxUprightTrim = 15;

struct TurnedJpeg
{
    std::vector<std::uint8_t> bytes;
    // The stored picture's size: the upright size less the partial edge
    // blocks the turn would have brought to the top or the left (fewer than
    // one MCU, kMaxUprightTrim pixels at most, off that edge). The upright
    // picture's bottom-right part is what remains.
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The JPEG stream turned by `orientation` (2 to 8): one baseline scan with
// Huffman tables made for it, whatever coding the stream used, its segments
// recording it upright (RecordJpegUpright); its blocks coded in bands on the
// workers. Nothing for orientation 1, a stream that is not a readable JPEG,
// or one damaged or cut short.
std::optional<TurnedJpeg> TurnJpegStreamUpright(std::span<const std::uint8_t> stream, int orientation,
                                                IJpegWorkers& workers);
