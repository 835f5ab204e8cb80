/*
 * Parses one marker and its segment from a byte span, and appends marker segments to a byte vector
 * with each length patched in when the segment ends. The reader moves `pos` only on Progress, so a
 * caller can retry with more bytes. The writer needs Begin before a segment's Byte, Word and
 * Bytes, and End after them.
 */
#include "Jpeg/JpegSegments.h"

namespace {

// Markers that stand alone: the restarts, a temporary one, the start and end of image.
bool HasNoLength(std::uint8_t code)
{
    return IsJpegRestartMarker(code) || code == 0x01 || code == JpegMarker::kStartOfImage ||
           code == JpegMarker::kEndOfImage;
}

} // namespace

JpegFlow ReadJpegSegment(std::span<const std::uint8_t> data, std::size_t& pos, JpegMarkerSegment& segment)
{
    std::size_t at = pos;
    if (at >= data.size())
        return JpegFlow::MoreData;
    if (data[at] != 0xFF)
        return JpegFlow::Error;
    // Extra 0xFF bytes are passed over, but `begin` stays at the first of them.
    while (at + 1 < data.size() && data[at + 1] == 0xFF) // fill bytes before the marker
        ++at;
    if (at + 1 >= data.size())
        return JpegFlow::MoreData;
    const std::uint8_t code = data[at + 1];
    if (code == 0x00)
        return JpegFlow::Error; // stuffing, not a marker
    segment.marker = code;
    segment.begin = pos;
    if (HasNoLength(code)) {
        segment.hasLength = false;
        segment.payload = {};
        pos = at + 2;
        return JpegFlow::Progress;
    }
    // The two marker bytes and the two length bytes must all be present before the length can be
    // read.
    if (data.size() - at < 4)
        return JpegFlow::MoreData;
    const std::size_t length = std::size_t(data[at + 2]) << 8 | data[at + 3];
    if (length < 2)
        return JpegFlow::Error;
    // The length counts its own two bytes: a length of 2 gives an empty payload and leaves `pos`
    // four bytes past the marker's 0xFF.
    if (data.size() - at < 2 + length)
        return JpegFlow::MoreData;
    segment.hasLength = true;
    segment.payload = data.subspan(at + 4, length - 2);
    pos = at + 2 + length;
    return JpegFlow::Progress;
}

void CJpegSegmentWriter::Marker(std::uint8_t marker)
{
    m_out.insert(m_out.end(), {0xFF, marker});
}

void CJpegSegmentWriter::Begin(std::uint8_t marker)
{
    m_out.insert(m_out.end(), {0xFF, marker, 0, 0});
    m_lengthAt = m_out.size() - 2;
}

void CJpegSegmentWriter::Word(unsigned value)
{
    m_out.insert(m_out.end(), {static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value)});
}

bool CJpegSegmentWriter::End()
{
    // Counted from the length field itself, so Begin followed by one Word gives 4.
    const std::size_t length = m_out.size() - m_lengthAt;
    if (length > 0xFFFF) {
        // Removes the whole segment, its marker bytes included, since they sit just before the
        // length field.
        m_out.resize(m_lengthAt - 2);
        return false;
    }
    m_out[m_lengthAt] = static_cast<std::uint8_t>(length >> 8);
    m_out[m_lengthAt + 1] = static_cast<std::uint8_t>(length);
    return true;
}
