// Unsigned values stored in either byte order, as the file formats and the
// TIFF-structured blocks inside them keep them.
#pragma once

#include <cstdint>

inline std::uint16_t Read16(const std::uint8_t* bytes, int bigEndian)
{
    return bigEndian ? static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1])
                     : static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t Read32(const std::uint8_t* bytes, int bigEndian)
{
    const std::uint32_t b0 = bytes[0], b1 = bytes[1], b2 = bytes[2], b3 = bytes[3];
    return bigEndian ? (b0 << 24) | (b1 << 16) | (b2 << 8) | b3 : b0 | (b1 << 8) | (b2 << 16) | (b3 << 24);
}

inline void Write16(std::uint8_t* bytes, std::uint16_t value, int bigEndian)
{
    bytes[bigEndian ? 0 : 1] = static_cast<std::uint8_t>(value >> 8);
    bytes[bigEndian ? 1 : 0] = static_cast<std::uint8_t>(value);
}
