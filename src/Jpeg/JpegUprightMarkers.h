// The segments of a JPEG photo that has just been turned upright: whatever
// still describes the picture as it was stored would turn it a second time.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Makes a JPEG stream held in memory record its picture as upright. Before
// its first scan: every Exif block records orientation 1 where the readers
// take it and loses its thumbnail (still the picture as stored: unlinked, and
// its bytes cut off where they end the block); an XMP packet's orientation
// becomes 1 (the packet otherwise kept byte for byte, or dropped where its
// orientation is no plain number); a JFIF extension thumbnail and a
// multi-picture index, whose pictures the turned stream does not carry, are
// dropped. Every other byte stays. True when the stream then records no
// orientation to apply.
bool RecordJpegUpright(std::vector<std::uint8_t>& jpeg);

// An XMP packet's text with every tiff:Orientation value (under whatever
// prefix names that namespace) made 1. False, the text unchanged, when a value
// is no plain number.
bool RecordXmpUpright(std::string& packet);
