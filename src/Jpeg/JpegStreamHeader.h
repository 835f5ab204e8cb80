// What the segments before a stream's first scan say, read once with the
// codec's own marker reader, and the decoder the codec gives the stream by
// its frame and how its components are coded: the library for grey, colour
// and plain four-component frames, the own decoder for colour-difference
// four-component ones.
#pragma once

#include "Jpeg/JpegFlow.h"
#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegSegments.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct JpegStreamHeader
{
    bool started = false; // the start of image has been read
    bool haveFrame = false;
    JpegFrameKind frameKind = JpegFrameKind::Baseline;
    std::uint32_t width = 0, height = 0;
    int componentCount = 0;
    JpegColourMarks colour;
    // The payload of the first APP1 segment that begins "Exif" and two NULs.
    std::vector<std::uint8_t> exif;
};

// Reads on from `pos` (0 and a fresh header at the stream's start) up to the
// first scan's header: Done then; MoreData where the data ends inside a
// segment, `pos` past the segments read, to be called again with the same
// bytes and more; Error for no start of image, no frame before the scan or
// a frame header too short. Bytes between segments are passed over, as the
// library does.
JpegFlow ReadJpegStreamHeader(std::span<const std::uint8_t> data, std::size_t& pos, JpegStreamHeader& header);

enum class JpegDecodePath : std::uint8_t {
    LibraryGrey,
    LibraryColour,
    LibraryPlainCmyk, // four components coded as they are
    Own,              // four components, the first three colour differences
    Refused,          // components the editor does not show
};

JpegDecodePath ChooseJpegDecodePath(const JpegStreamHeader& header);
