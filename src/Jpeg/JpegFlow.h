// How a stage of the own decoder stands after a step: the one answer of the
// marker reader, the entropy cursor, the row controller and the decoder's
// phases, so that each passes on what the stage below said.
#pragma once

#include <cstdint>

enum class JpegFlow : std::uint8_t {
    Progress,  // went on: a segment, a row of MCUs; the next step may follow
    MoreData,  // the data ends inside a segment or an MCU; the place is kept for more
    BlockFull, // the output block takes no more; the same data goes on at the next call
    Done,      // the stage is over: the markers before the scan, or the picture's rows
    Error,     // refused
};
