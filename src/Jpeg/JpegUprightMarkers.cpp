/*
 * Rewrites the marker segments before the first scan of an in-memory JPEG so that they no longer
 * record a turn. RecordJpegUpright walks the segments with ReadJpegSegment and copies fill bytes
 * and length-less markers as they stand. It passes each payload to RecordSegmentUpright, which
 * edits or drops it, and rewrites what is kept through CJpegSegmentWriter. RecordsOrientation then
 * checks the edited payload to decide the result. Exif blocks are patched in place through a TIFF
 * directory reader, while XMP packets are scanned as text and their orientation values spliced to
 * "1".
 */
#include "Jpeg/JpegUprightMarkers.h"

#include "Core/ByteOrder.h"
#include "Jpeg/ExifOrientation.h"
#include "Jpeg/JpegSegments.h"
#include "Jpeg/TiffIfdReader.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

namespace {

using JpegMarker::kApp0;
using JpegMarker::kApp1;
using JpegMarker::kApp2;

// These identifiers carry their terminating NUL, so the explicit length keeps it in the view and
// Begins demands it in the payload too.
constexpr std::string_view kXmpTag{"http://ns.adobe.com/xap/1.0/\0", 29};
constexpr std::string_view kJfifExtensionTag{"JFXX\0", 5};
constexpr std::string_view kMultiPictureTag{"MPF\0", 4};
// Compared against attribute values, which carry no NUL.
constexpr std::string_view kTiffNamespace = "http://ns.adobe.com/tiff/1.0/";

bool Begins(std::span<const std::uint8_t> payload, std::string_view tag)
{
    return payload.size() >= tag.size() && std::memcmp(payload.data(), tag.data(), tag.size()) == 0;
}

// A number of the thumbnail's directory, SHORT or LONG; 0 when missing.
std::uint32_t ThumbnailNumber(const CTiffIfdReader& reader, std::uint16_t tag, std::uint32_t directory)
{
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    const std::uint8_t* value = nullptr;
    if (!reader.FindInIfd(&type, &count, &value, tag, directory, 0) || count < 1)
        return 0;
    if (type == CTiffIfdReader::kTypeShort)
        return reader.Read16(value);
    return type == CTiffIfdReader::kTypeLong ? reader.Read32(value) : 0;
}

// The Exif payload ("Exif", two NULs, the block) recording orientation 1 where
// ExifOrientation reads it, its thumbnail unlinked and, where its bytes end
// the block, cut off.
void RecordExifUpright(std::vector<std::uint8_t>& payload)
{
    // Reader offsets are relative to the TIFF block, so the Exif identifier is skipped first.
    const std::span<std::uint8_t> block = std::span<std::uint8_t>(payload).subspan(kExifIdentifierSize);
    const CTiffIfdReader reader(block);
    if (!reader.IsValid())
        return;
    if (const std::uint8_t* value = ExifOrientationValue(reader))
        Write16(block.data() + (value - block.data()), kUprightOrientation, reader.IsBigEndian());

    const std::uint64_t link = reader.NextDirectoryField(reader.FirstDirectory());
    if (link == 0)
        return;
    // The four bytes at the link hold the offset of the next directory, which is taken as the
    // thumbnail's.
    const std::uint32_t thumbnailDirectory = reader.Read32(&block[link]);
    std::uint64_t cut = block.size();
    if (thumbnailDirectory != 0) {
        const std::uint64_t offset =
            ThumbnailNumber(reader, CTiffIfdReader::kThumbnailOffsetTag, thumbnailDirectory);
        const std::uint64_t length =
            ThumbnailNumber(reader, CTiffIfdReader::kThumbnailLengthTag, thumbnailDirectory);
        // Only bytes nothing else can lie behind: the thumbnail's own, ending
        // the block, after the directories that lead to it.
        if (length > 0 && offset > link + 4 && offset > thumbnailDirectory && offset + length == block.size())
            cut = offset;
    }
    // Zeroing the link unlinks the directory whether or not its bytes were cut.
    std::memset(&block[link], 0, 4);
    payload.resize(kExifIdentifierSize + cut);
}

// Bytes of 0x80 and above count, so multibyte UTF-8 names stay whole; TiffPrefixes stops at ':'
// itself.
bool IsNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':' || static_cast<unsigned char>(c) >= 0x80;
}

std::size_t SkipSpace(std::string_view text, std::size_t at)
{
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n'))
        ++at;
    return at;
}

// The quoted value starting at `at` (on its quote) as [begin, end); npos when
// there is none.
std::pair<std::size_t, std::size_t> QuotedValue(std::string_view text, std::size_t at)
{
    if (at >= text.size() || (text[at] != '"' && text[at] != '\''))
        return {std::string_view::npos, 0};
    // Only the same quote character closes the value, as in XML attributes.
    const std::size_t end = text.find(text[at], at + 1);
    if (end == std::string_view::npos)
        return {std::string_view::npos, 0};
    return {at + 1, end};
}

// Every prefix the packet binds to the TIFF namespace, and the usual one.
std::vector<std::string> TiffPrefixes(std::string_view xml)
{
    // "tiff" is searched even when the packet never binds it.
    std::vector<std::string> prefixes{"tiff"};
    constexpr std::string_view kBinding = "xmlns:";
    // `at` is moved past each name before the next find, so the search always advances.
    for (std::size_t at = xml.find(kBinding); at != std::string_view::npos; at = xml.find(kBinding, at)) {
        std::size_t p = at + kBinding.size();
        while (p < xml.size() && IsNameChar(xml[p]) && xml[p] != ':')
            ++p;
        const std::string_view name = xml.substr(at + kBinding.size(), p - at - kBinding.size());
        at = p;
        p = SkipSpace(xml, p);
        if (p >= xml.size() || xml[p] != '=')
            continue;
        const auto [begin, end] = QuotedValue(xml, SkipSpace(xml, p + 1));
        if (begin == std::string_view::npos)
            continue;
        // Duplicates are skipped because scanning one prefix twice would report each value twice,
        // and RecordXmpUpright would then fail on the overlap.
        if (!name.empty() && xml.substr(begin, end - begin) == kTiffNamespace &&
            std::find(prefixes.begin(), prefixes.end(), name) == prefixes.end())
            prefixes.emplace_back(name);
        at = end;
    }
    return prefixes;
}

// Where each orientation value stands: an attribute's quoted text or an
// element's text, as [begin, end).
std::vector<std::pair<std::size_t, std::size_t>> OrientationValues(std::string_view xml)
{
    std::vector<std::pair<std::size_t, std::size_t>> values;
    for (const std::string& prefix : TiffPrefixes(xml)) {
        const std::string name = prefix + ":Orientation";
        for (std::size_t at = xml.find(name); at != std::string_view::npos; at = xml.find(name, at)) {
            const std::size_t after = at + name.size();
            const char before = at > 0 ? xml[at - 1] : ' ';
            // Rejects matches inside a longer name, such as "xtiff:Orientation" or
            // "tiff:OrientationX", and closing tags.
            if (IsNameChar(before) || before == '/' || (after < xml.size() && IsNameChar(xml[after]))) {
                at = after;
                continue;
            }
            // Element form: the value is the text between '>' and the next '<'.
            if (before == '<') {
                const std::size_t close = xml.find('>', after);
                if (close == std::string_view::npos)
                    break;
                at = close + 1;
                if (xml[close - 1] == '/') // an empty element holds no value
                    continue;
                const std::size_t next = xml.find('<', close + 1);
                if (next == std::string_view::npos)
                    break;
                values.emplace_back(close + 1, next);
                at = next;
                continue;
            }
            // Attribute form: optional spaces, '=', spaces, then a quoted value.
            const std::size_t equals = SkipSpace(xml, after);
            at = after;
            if (equals >= xml.size() || xml[equals] != '=')
                continue;
            const auto [begin, end] = QuotedValue(xml, SkipSpace(xml, equals + 1));
            if (begin == std::string_view::npos)
                continue;
            values.emplace_back(begin, end);
            at = end;
        }
    }
    return values;
}

// The number a value holds, its spaces aside, as [begin, end); npos when it
// is no plain number.
std::pair<std::size_t, std::size_t> PlainNumber(std::string_view xml,
                                                std::pair<std::size_t, std::size_t> value)
{
    // Example: " 6 " gives the single '6'; "", "6a" or "-6" give npos, since only digits pass.
    std::size_t begin = SkipSpace(xml, value.first);
    std::size_t end = value.second;
    while (end > begin &&
           (xml[end - 1] == ' ' || xml[end - 1] == '\t' || xml[end - 1] == '\r' || xml[end - 1] == '\n'))
        --end;
    if (begin == end)
        return {std::string_view::npos, 0};
    for (std::size_t i = begin; i < end; ++i)
        if (xml[i] < '0' || xml[i] > '9')
            return {std::string_view::npos, 0};
    return {begin, end};
}

// What to do with one segment before the first scan.
enum class SegmentFate { Keep, Drop };

// Edits the payload in place; Drop removes the whole segment from the output.
SegmentFate RecordSegmentUpright(std::uint8_t marker, std::vector<std::uint8_t>& payload)
{
    if (marker == kApp1 && IsExifPayload(payload)) {
        RecordExifUpright(payload);
        return SegmentFate::Keep;
    }
    if (marker == kApp1 && Begins(payload, kXmpTag)) {
        // The packet is copied out as text; if its values cannot be rewritten, the segment is
        // dropped.
        std::string packet(payload.begin() + kXmpTag.size(), payload.end());
        if (!RecordXmpUpright(packet))
            return SegmentFate::Drop;
        // Keeps the identifier and replaces everything after it with the rewritten packet.
        payload.resize(kXmpTag.size());
        payload.insert(payload.end(), packet.begin(), packet.end());
        return SegmentFate::Keep;
    }
    if ((marker == kApp0 && Begins(payload, kJfifExtensionTag)) ||
        (marker == kApp2 && Begins(payload, kMultiPictureTag)))
        return SegmentFate::Drop;
    return SegmentFate::Keep;
}

// Run on the payload after editing. For XMP, any value that is not exactly "1" counts, so "01" or
// "abc" still report an orientation.
bool RecordsOrientation(std::uint8_t marker, std::span<const std::uint8_t> payload)
{
    if (marker == kApp1 && IsExifPayload(payload))
        return ExifSegmentOrientation(payload) != kUprightOrientation;
    if (marker == kApp1 && Begins(payload, kXmpTag)) {
        const std::string_view xml(reinterpret_cast<const char*>(payload.data()) + kXmpTag.size(),
                                   payload.size() - kXmpTag.size());
        for (const auto& value : OrientationValues(xml)) {
            const auto [begin, end] = PlainNumber(xml, value);
            if (begin == std::string_view::npos || xml.substr(begin, end - begin) != "1")
                return true;
        }
    }
    return false;
}

} // namespace

bool RecordXmpUpright(std::string& packet)
{
    // All values are checked before any text is built, so a false result leaves the packet
    // untouched.
    std::vector<std::pair<std::size_t, std::size_t>> numbers;
    for (const auto& value : OrientationValues(packet)) {
        const auto number = PlainNumber(packet, value);
        if (number.first == std::string_view::npos)
            return false;
        numbers.push_back(number);
    }
    // Values come out grouped by prefix, not by position, so they must be sorted before splicing.
    std::sort(numbers.begin(), numbers.end());
    std::string upright;
    upright.reserve(packet.size());
    std::size_t from = 0;
    for (const auto& [begin, end] : numbers) {
        if (begin < from) // values that overlap are no packet's
            return false;
        // Example: for `a="6"` with the value at [3,4), this appends `a="`, then '1', and the
        // final append adds the closing quote.
        upright.append(packet, from, begin - from);
        upright += '1';
        from = end;
    }
    upright.append(packet, from, std::string::npos);
    packet = std::move(upright);
    return true;
}

bool RecordJpegUpright(std::vector<std::uint8_t>& jpeg)
{
    // A stream that does not begin with SOI is left as it is and counts as upright.
    if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != JpegMarker::kStartOfImage)
        return true;
    // Output starts with the SOI bytes; the remaining segments are rebuilt after it.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.reserve(jpeg.size());
    CJpegSegmentWriter writer(out);
    bool upright = true;
    std::size_t at = 2;
    for (;;) {
        std::size_t next = at;
        JpegMarkerSegment segment;
        // ReadJpegSegment moves `next` past the segment; a failed read stops the walk, and the
        // rest is copied as is.
        if (ReadJpegSegment(jpeg, next, segment) != JpegFlow::Progress ||
            segment.marker == JpegMarker::kStartOfScan || segment.marker == JpegMarker::kEndOfImage)
            break;
        // Fill bytes before the marker stay as they were.
        const std::size_t markerAt = next - (segment.hasLength ? 4 + segment.payload.size() : 2);
        // A segment with a length spans two marker bytes, two length bytes and its payload, which
        // places markerAt.
        out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                   jpeg.begin() + static_cast<std::ptrdiff_t>(markerAt));
        at = next;
        if (!segment.hasLength) {
            writer.Marker(segment.marker);
            continue;
        }
        std::vector<std::uint8_t> payload(segment.payload.begin(), segment.payload.end());
        if (RecordSegmentUpright(segment.marker, payload) == SegmentFate::Drop)
            continue;
        // Only orientation that survives editing makes the stream non-upright.
        upright = upright && !RecordsOrientation(segment.marker, payload);
        writer.Begin(segment.marker);
        writer.Bytes(payload);
        writer.End(); // never longer than it was
    }
    // Copies everything from the scan or end marker, or from where reading stopped, unchanged.
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    jpeg = std::move(out);
    return upright;
}
