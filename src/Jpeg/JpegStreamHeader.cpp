/*
 * Walks the segments from the start of image to the first start of scan. It keeps the frame's kind
 * and size and the first Exif APP1 payload, and hands every other segment to the colour marks.
 * `pos` moves only past whole segments or skipped bytes, so after MoreData the call can be
 * repeated with the same bytes and more. ChooseJpegDecodePath then picks a decoder from the
 * component count and those colour marks.
 */
#include "Jpeg/JpegStreamHeader.h"

#include "Core/ByteOrder.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// The explicit length keeps both NUL bytes in the tag, which the literal alone would cut at the
// first NUL.
constexpr std::string_view kExifTag{"Exif\0\0", 6};

// The frame header's precision, height, width and component count.
constexpr std::size_t kFrameHeaderBytes = 6;

bool ReadFrame(JpegStreamHeader& header, JpegFrameKind kind, std::span<const std::uint8_t> body)
{
    // A second frame header, or one shorter than six bytes, ends the read with Error.
    if (header.haveFrame || body.size() < kFrameHeaderBytes)
        return false;
    header.haveFrame = true;
    header.frameKind = kind;
    // Byte 0 is the sample precision and is not kept; height and width follow as two-byte values.
    header.height = Read16(body.data() + 1, 1);
    header.width = Read16(body.data() + 3, 1);
    header.componentCount = body[5];
    return true;
}

} // namespace

JpegFlow ReadJpegStreamHeader(std::span<const std::uint8_t> data, std::size_t& pos, JpegStreamHeader& header)
{
    for (;;) {
        std::size_t next = pos;
        JpegMarkerSegment segment;
        const JpegFlow read = ReadJpegSegment(data, next, segment);
        if (read == JpegFlow::MoreData)
            return read;
        if (read == JpegFlow::Error) {
            // Before the start of image nothing is skipped: any byte that is not a marker is an
            // Error.
            if (!header.started)
                return read;
            // Stray bytes before a marker: on to the next 0xFF.
            const auto* from = data.data() + pos + 1;
            const auto* ff = static_cast<const std::uint8_t*>(
                std::memchr(from, 0xFF, static_cast<std::size_t>(data.data() + data.size() - from)));
            pos = ff != nullptr ? static_cast<std::size_t>(ff - data.data()) : data.size();
            // With no 0xFF left, every remaining byte is passed over and more data is needed.
            if (ff == nullptr)
                return JpegFlow::MoreData;
            continue;
        }
        pos = next;
        if (!header.started) {
            if (segment.marker != JpegMarker::kStartOfImage)
                return JpegFlow::Error;
            header.started = true;
            continue;
        }
        JpegFrameKind kind;
        if (JpegFrameKindOf(segment.marker, kind)) {
            if (!ReadFrame(header, kind, segment.payload))
                return JpegFlow::Error;
        } else if (segment.marker == JpegMarker::kStartOfScan) {
            // Done leaves `pos` just past the scan header's segment; a scan before any frame is an
            // Error.
            return header.haveFrame ? JpegFlow::Done : JpegFlow::Error;
        } else if (segment.marker == JpegMarker::kEndOfImage || segment.marker == JpegMarker::kStartOfImage) {
            return JpegFlow::Error;
        } else if (segment.marker == JpegMarker::kApp1) {
            // Only the first APP1 that begins with the tag is kept; later ones fall through
            // unread.
            if (header.exif.empty() && segment.payload.size() >= kExifTag.size() &&
                std::memcmp(segment.payload.data(), kExifTag.data(), kExifTag.size()) == 0)
                header.exif.assign(segment.payload.begin(), segment.payload.end());
        } else {
            header.colour.Read(segment.marker, segment.payload.data(), segment.payload.size());
        }
    }
}

JpegDecodePath ChooseJpegDecodePath(const JpegStreamHeader& header)
{
    switch (header.componentCount) {
    case 1:
        return JpegDecodePath::LibraryGrey;
    case 3:
        return JpegDecodePath::LibraryColour;
    case 4:
        // The own decoder takes the first three for colour differences.
        return header.colour.KeepsComponentsPlain() ? JpegDecodePath::LibraryPlainCmyk : JpegDecodePath::Own;
    // Two components, or any count outside 1, 3 and 4, is refused.
    default:
        return JpegDecodePath::Refused;
    }
}
