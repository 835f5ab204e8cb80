// The codec's one reader and one writer of the marker grammar: fill bytes
// before a marker, markers that carry no length, and segments whose length
// counts itself. The decoder, the lossless turn and the Exif thumbnail read
// through the reader; the encoder and the lossless turn write through the writer.
#pragma once

#include "Jpeg/JpegFlow.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace JpegMarker {
constexpr std::uint8_t kStartOfFrame = 0xC0; // baseline
constexpr std::uint8_t kExtendedFrame = 0xC1;
constexpr std::uint8_t kHuffmanTables = 0xC4;
constexpr std::uint8_t kReservedFrame = 0xC8;
constexpr std::uint8_t kArithmeticConditioning = 0xCC;
constexpr std::uint8_t kLastFrame = 0xCF; // frames are 0xC0 to here, but for the three above
constexpr std::uint8_t kStartOfImage = 0xD8;
constexpr std::uint8_t kEndOfImage = 0xD9;
constexpr std::uint8_t kStartOfScan = 0xDA;
constexpr std::uint8_t kQuantTables = 0xDB;
constexpr std::uint8_t kRestartInterval = 0xDD;
constexpr std::uint8_t kApp0 = 0xE0;
constexpr std::uint8_t kApp1 = 0xE1;
constexpr std::uint8_t kApp2 = 0xE2;
constexpr std::uint8_t kApp14 = 0xEE;
} // namespace JpegMarker

// The kinds of frame a start-of-frame marker can begin.
enum class JpegFrameKind : std::uint8_t {
    Baseline,
    Extended,
    Progressive,
    Lossless,
    Hierarchical, // differential frames, with Huffman or arithmetic coding
    Arithmetic,   // sequential, progressive or lossless, arithmetic coded
};

// The kind of frame `marker` begins; false when it begins none.
constexpr bool JpegFrameKindOf(std::uint8_t marker, JpegFrameKind& kind)
{
    if (marker < JpegMarker::kStartOfFrame || marker > JpegMarker::kLastFrame ||
        marker == JpegMarker::kHuffmanTables || marker == JpegMarker::kReservedFrame ||
        marker == JpegMarker::kArithmeticConditioning)
        return false;
    // The low two bits name the process; the next two the differential
    // and the arithmetic frames.
    constexpr JpegFrameKind kProcesses[4] = {JpegFrameKind::Baseline, JpegFrameKind::Extended,
                                             JpegFrameKind::Progressive, JpegFrameKind::Lossless};
    kind = (marker & 4) != 0   ? JpegFrameKind::Hierarchical
           : (marker & 8) != 0 ? JpegFrameKind::Arithmetic
                               : kProcesses[marker & 3];
    return true;
}

constexpr bool IsJpegRestartMarker(std::uint8_t code)
{
    return code >= 0xD0 && code <= 0xD7;
}

// The restart marker that ends interval `n` (counted from 0): the eight
// codes in turn.
constexpr std::uint8_t JpegRestartMarker(unsigned n)
{
    return static_cast<std::uint8_t>(0xD0 + (n & 7));
}

// One marker as read: `begin` is where its fill bytes start, `payload` what
// its segment holds after the length (empty for a marker without a length).
struct JpegMarkerSegment
{
    std::uint8_t marker = 0;
    bool hasLength = false;
    std::size_t begin = 0;
    std::span<const std::uint8_t> payload;
};

// Reads the marker at `pos` (fill bytes first) and its segment: Progress
// with `pos` past it; MoreData, `pos` unchanged, where the data ends inside
// the marker or its segment; Error for no marker at `pos` or a length below
// its own two bytes.
JpegFlow ReadJpegSegment(std::span<const std::uint8_t> data, std::size_t& pos, JpegMarkerSegment& segment);

// Appends marker segments to a stream; each segment's length is that of what
// was put into it, written when it ends.
class CJpegSegmentWriter
{
public:
    explicit CJpegSegmentWriter(std::vector<std::uint8_t>& out) : m_out(out) {}

    // A marker without a length (start or end of image).
    void Marker(std::uint8_t marker);
    void Begin(std::uint8_t marker);
    void Byte(std::uint8_t value) { m_out.push_back(value); }
    void Word(unsigned value);
    void Bytes(std::span<const std::uint8_t> bytes) { m_out.insert(m_out.end(), bytes.begin(), bytes.end()); }
    // False when the segment holds more than a length can say (it is dropped then).
    bool End();

private:
    std::vector<std::uint8_t>& m_out;
    std::size_t m_lengthAt = 0;
};
