/*
 * Parses the marker segments before a baseline sequential scan into a JpegFrame, and writes the
 * same segment layouts through a CJpegSegmentWriter. ReadJpegStart must see a start-of-image
 * first. ReadJpegMarkers then takes segment after segment and hands each one that carries a length
 * to ReadSegment. ReadSegment dispatches to the frame, table, scan and restart readers, and notes
 * APP0 and APP14 segments in the frame's colour marks. A refused segment turns into Error, and an
 * accepted scan header ends the reading with Done. The Put functions add one table to a segment
 * the caller has already begun; the Write functions begin and end their own segment.
 */
#include "Jpeg/JpegMarkers.h"

#include "Core/ByteOrder.h"
#include "Jpeg/JpegTables.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A segment keeps its numbers big-endian.
std::uint32_t Read16(const std::uint8_t* p)
{
    // Qualified with :: because the one-argument Read16 in this namespace hides the global
    // overload, so an unqualified call would not find it.
    return ::Read16(p, 1);
}

// The explicit length keeps the terminating NUL in the tag, so an APP0 must carry "JFIF" followed
// by a zero byte to match; the Adobe tag below has no NUL.
constexpr std::string_view kJfifTag{"JFIF\0", 5};
constexpr std::string_view kVlmoTag{"VLMO\0", 5};
constexpr std::string_view kAdobeTag{"Adobe", 5};
// Adobe: its identifier, version, two flag words, then the colour transform.
constexpr std::size_t kAdobeTransformAt = 11;

// A table of a quantisation or Huffman segment starts with its kind (high
// half) and its slot (low half).
std::uint8_t TableByte(int kind, int slot)
{
    // For example, kind 1 and slot 2 give 0x12.
    return static_cast<std::uint8_t>(kind << 4 | slot);
}

// Accepts one frame per stream, with 8-bit precision and three or four components only, so a
// one-component frame is refused. With Y at 2×2 and Cb and Cr at 1×1, hMax and vMax are 2, and the
// chroma components get factors of 2.
bool ReadFrameHeader(JpegFrame& f, const std::uint8_t* body, std::size_t length)
{
    if (f.haveFrame || length < 6 || body[0] != 8)
        return false;
    const int count = body[5];
    // Each component takes three bytes after the six fixed ones, so a three-component frame must
    // be exactly 15 bytes long.
    if ((count != 3 && count != 4) || length != 6 + 3 * std::size_t(count))
        return false;
    f.height = Read16(body + 1);
    f.width = Read16(body + 3);
    if (f.width == 0 || f.height == 0)
        return false; // a height given later (DNL) is not supported
    f.componentCount = count;
    f.hMax = f.vMax = 1;
    for (int c = 0; c < count; ++c) {
        const std::uint8_t* p = body + 6 + 3 * c;
        JpegFrameComponent& comp = f.components[c];
        comp.id = p[0];
        comp.h = p[1] >> 4;
        comp.v = p[1] & 15;
        comp.quantTable = p[2];
        if (comp.h < 1 || comp.h > 4 || comp.v < 1 || comp.v > 4 || comp.quantTable > 3)
            return false;
        f.hMax = std::max(f.hMax, comp.h);
        f.vMax = std::max(f.vMax, comp.v);
    }
    // A second pass is needed because the factors depend on the maxima over every component;
    // factors of 2 and 3 together give a maximum of 3 that 2 does not divide, so the frame is
    // refused.
    for (int c = 0; c < count; ++c) {
        JpegFrameComponent& comp = f.components[c];
        if (f.hMax % comp.h != 0 || f.vMax % comp.v != 0)
            return false; // only whole replication factors
        comp.hFactor = f.hMax / comp.h;
        comp.vFactor = f.vMax / comp.v;
    }
    f.haveFrame = true;
    return true;
}

// The tables a segment defines one after another, each led by a byte of its
// kind (high half) and its slot (low half): `read(kind, slot, bytes, left)`
// answers how many bytes the table takes, 0 to refuse it.
template <class Read> bool ForEachTable(const std::uint8_t* body, std::size_t length, Read&& read)
{
    // The loop must end exactly at `length`; each reader checks its own table against `left`, so a
    // table that runs past the body is refused rather than overread.
    for (std::size_t p = 0; p < length;) {
        const int kind = body[p] >> 4, slot = body[p] & 15;
        ++p;
        // Slots above 3 are refused here, before the reader runs, so `slot` can index the
        // four-entry table arrays.
        if (slot > 3)
            return false;
        const std::size_t taken = read(kind, slot, body + p, length - p);
        if (taken == 0)
            return false;
        p += taken;
    }
    return true;
}

bool ReadHuffmanTables(JpegFrame& f, const std::uint8_t* body, std::size_t length)
{
    return ForEachTable(body, length, [&](int tableClass, int id, const std::uint8_t* p, std::size_t left) {
        // Class 0 is DC and class 1 is AC. After the sixteen code-length counts come `total`
        // values, so counts summing to 12 make the table take 28 bytes. More than 256 values, or a
        // table that Build refuses, refuses the segment.
        if (tableClass > 1 || left < 16)
            return std::size_t{0};
        std::uint8_t counts[16];
        std::memcpy(counts, p, 16);
        int total = 0;
        for (std::uint8_t c : counts)
            total += c;
        if (total > 256 || left - 16 < std::size_t(total))
            return std::size_t{0};
        JpegHuffmanTable& table = tableClass == 0 ? f.dcTables[id] : f.acTables[id];
        if (!table.Build(counts, p + 16, total))
            return std::size_t{0};
        return 16 + std::size_t(total);
    });
}

bool ReadQuantTables(JpegFrame& f, const std::uint8_t* body, std::size_t length)
{
    return ForEachTable(body, length, [&](int precision, int id, const std::uint8_t* p, std::size_t left) {
        // The high half is the precision: 0 means 64 single bytes, 1 means 64 big-endian words
        // (128 bytes). Entries arrive in zigzag order and are stored at the natural position
        // kZigzag gives.
        const std::size_t need = precision == 0 ? 64 : 128;
        if (precision > 1 || left < need)
            return std::size_t{0};
        JpegQuantTable& table = f.quant[id];
        for (int i = 0; i < 64; ++i)
            table.values[JpegTables::kZigzag[i]] =
                static_cast<std::uint16_t>(precision == 0 ? p[i] : Read16(p + 2 * i));
        table.present = true;
        return need;
    });
}

// Accepts only one interleaved scan that covers every frame component, so three components need a
// body of exactly 10 bytes.
bool ReadScanHeader(JpegFrame& f, const std::uint8_t* body, std::size_t length)
{
    if (!f.haveFrame || length < 1)
        return false;
    const int count = body[0];
    // One interleaved scan must carry every component of the frame.
    if (count != f.componentCount || length != 4 + 2 * std::size_t(count))
        return false;
    bool used[4] = {false, false, false, false};
    for (int s = 0; s < count; ++s) {
        const std::uint8_t id = body[1 + 2 * s];
        const int dc = body[2 + 2 * s] >> 4, ac = body[2 + 2 * s] & 15;
        // Each scan component is matched by id to a frame component not yet used, so two scan
        // entries can never claim the same component. scanOrder records which frame component each
        // scan position codes.
        int found = -1;
        for (int c = 0; c < f.componentCount; ++c)
            if (f.components[c].id == id && !used[c]) {
                found = c;
                break;
            }
        if (found < 0 || dc > 3 || ac > 3)
            return false;
        used[found] = true;
        f.components[found].dcTable = dc;
        f.components[found].acTable = ac;
        f.scanOrder[s] = found;
    }
    const std::uint8_t* tail = body + 1 + 2 * count;
    // The spectral range 0 to 63 and a zero approximation byte are what a sequential scan carries.
    return tail[0] == 0 && tail[1] == 63 && tail[2] == 0; // a sequential scan
}

// Any refusal ends the stream, except a foreign APP0, which is passed over.
bool ReadSegment(JpegFrame& f, std::uint8_t marker, const std::uint8_t* body, std::size_t length)
{
    switch (marker) {
    case JpegMarker::kStartOfFrame:
        return ReadFrameHeader(f, body, length);
    case JpegMarker::kHuffmanTables:
        return ReadHuffmanTables(f, body, length);
    case JpegMarker::kQuantTables:
        return ReadQuantTables(f, body, length);
    case JpegMarker::kStartOfScan:
        return ReadScanHeader(f, body, length);
    case JpegMarker::kRestartInterval:
        // Only the first two bytes are read; any longer body is still accepted.
        if (length < 2)
            return false;
        f.restartInterval = Read16(body);
        return true;
    case JpegMarker::kApp0:
    case JpegMarker::kApp14:
        f.colour.Read(marker, body, length);
        return true;
    // This segment belongs to arithmetic coding, so it refuses the stream.
    case JpegMarker::kArithmeticConditioning:
        return false;
    default: {
        JpegFrameKind kind;
        // A marker that JpegFrameKindOf recognises as a frame reaching this point is one other
        // than the baseline frame handled above, and it refuses the stream; any other unlisted
        // segment is passed over.
        return !JpegFrameKindOf(marker, kind); // frames other than baseline
    }
    }
}

} // namespace

void JpegColourMarks::Read(std::uint8_t marker, const std::uint8_t* body, std::size_t length)
{
    // Only the first APP0 is classified; a later one finds firstApp0 already set and is ignored. A
    // first APP0 with neither tag becomes Other.
    if (marker == JpegMarker::kApp0 && firstApp0 == JpegApp0Kind::None) {
        firstApp0 = JpegApp0Kind::Other;
        if (length >= kJfifTag.size() && std::memcmp(body, kJfifTag.data(), kJfifTag.size()) == 0)
            firstApp0 = JpegApp0Kind::Jfif;
        else if (length >= kVlmoTag.size() && std::memcmp(body, kVlmoTag.data(), kVlmoTag.size()) == 0)
            firstApp0 = JpegApp0Kind::Vlmo;
    } else if (marker == JpegMarker::kApp14 && length > kAdobeTransformAt &&
               std::memcmp(body, kAdobeTag.data(), kAdobeTag.size()) == 0) {
        constexpr JpegAdobeTransform kTransforms[3] = {JpegAdobeTransform::Plain, JpegAdobeTransform::YCbCr,
                                                       JpegAdobeTransform::Ycck};
        const std::uint8_t value = body[kAdobeTransformAt];
        adobe = value < 3 ? kTransforms[value] : JpegAdobeTransform::Other;
    }
}

JpegFlow ReadJpegStart(const std::uint8_t* data, std::size_t size, std::size_t& pos)
{
    JpegMarkerSegment segment;
    // A flow other than Progress from the segment reader is passed on unchanged, so a stream cut
    // short here reports what ReadJpegSegment reported.
    if (const JpegFlow read = ReadJpegSegment({data, size}, pos, segment); read != JpegFlow::Progress)
        return read;
    return segment.marker == JpegMarker::kStartOfImage ? JpegFlow::Done : JpegFlow::Error;
}

JpegFlow ReadJpegMarkers(JpegFrame& frame, const std::uint8_t* data, std::size_t size, std::size_t& pos)
{
    for (;;) {
        JpegMarkerSegment segment;
        if (const JpegFlow read = ReadJpegSegment({data, size}, pos, segment); read != JpegFlow::Progress)
            return read;
        // Stand-alone markers other than a start or end of image are skipped; a start means a
        // second start, and an end means no scan came first.
        if (!segment.hasLength) {
            if (segment.marker == JpegMarker::kStartOfImage || segment.marker == JpegMarker::kEndOfImage)
                return JpegFlow::Error; // a second start, or the end before any scan
            continue;
        }
        if (!ReadSegment(frame, segment.marker, segment.payload.data(), segment.payload.size()))
            return JpegFlow::Error;
        if (segment.marker == JpegMarker::kStartOfScan)
            return JpegFlow::Done;
    }
}

void WriteJpegJfif(CJpegSegmentWriter& w, int major, int minor, int densityUnit, unsigned xDensity,
                   unsigned yDensity)
{
    w.Begin(JpegMarker::kApp0);
    w.Bytes({reinterpret_cast<const std::uint8_t*>(kJfifTag.data()), kJfifTag.size()});
    w.Byte(static_cast<std::uint8_t>(major));
    w.Byte(static_cast<std::uint8_t>(minor));
    w.Byte(static_cast<std::uint8_t>(densityUnit));
    w.Word(xDensity);
    w.Word(yDensity);
    // Two zero bytes give a thumbnail of width and height 0.
    w.Bytes(std::array<std::uint8_t, 2>{0, 0}); // no thumbnail
    w.End();
}

void WriteJpegAdobe(CJpegSegmentWriter& w, int transform)
{
    w.Begin(JpegMarker::kApp14);
    w.Bytes({reinterpret_cast<const std::uint8_t*>(kAdobeTag.data()), kAdobeTag.size()});
    // The identifier (5 bytes), version and two flag words put the transform byte at offset 11,
    // which is where JpegColourMarks::Read looks for it.
    w.Word(100); // the version
    w.Word(0);   // the flags
    w.Word(0);
    w.Byte(static_cast<std::uint8_t>(transform));
    w.End();
}

bool PutJpegQuantTable(CJpegSegmentWriter& w, int slot, const std::array<std::uint16_t, 64>& natural)
{
    // Any entry above 255 forces the whole table to 16-bit precision (kind 1). The returned flag
    // tells the caller that the frame marker must allow 16-bit tables.
    const bool wide = std::any_of(natural.begin(), natural.end(), [](std::uint16_t v) { return v > 255; });
    w.Byte(TableByte(wide ? 1 : 0, slot));
    // kZigzag gives the natural position of each zigzag index, so the entries go out in zigzag
    // order, the reverse of what ReadQuantTables does.
    for (const std::uint8_t at : JpegTables::kZigzag) {
        if (wide)
            w.Word(natural[at]);
        else
            w.Byte(static_cast<std::uint8_t>(natural[at]));
    }
    return wide;
}

void PutJpegHuffmanTable(CJpegSegmentWriter& w, int tableClass, int slot,
                         std::span<const std::uint8_t, 16> bits, std::span<const std::uint8_t> values)
{
    w.Byte(TableByte(tableClass, slot));
    w.Bytes(bits);
    w.Bytes(values);
}

void WriteJpegFrame(CJpegSegmentWriter& w, std::uint8_t marker, std::uint32_t width, std::uint32_t height,
                    std::span<const JpegComponentCoding> components)
{
    w.Begin(marker);
    w.Byte(8);
    // Height comes before width, matching the offsets ReadFrameHeader reads.
    w.Word(height);
    w.Word(width);
    w.Byte(static_cast<std::uint8_t>(components.size()));
    for (const JpegComponentCoding& c : components) {
        w.Byte(static_cast<std::uint8_t>(c.id));
        // Factors 2 and 2 pack to 0x22.
        w.Byte(static_cast<std::uint8_t>(c.h << 4 | c.v));
        w.Byte(static_cast<std::uint8_t>(c.quantTable));
    }
    w.End();
}

void WriteJpegRestartInterval(CJpegSegmentWriter& w, std::uint32_t mcus)
{
    w.Begin(JpegMarker::kRestartInterval);
    w.Word(mcus);
    w.End();
}

void WriteJpegScanHeader(CJpegSegmentWriter& w, std::span<const JpegComponentCoding> components)
{
    w.Begin(JpegMarker::kStartOfScan);
    w.Byte(static_cast<std::uint8_t>(components.size()));
    for (const JpegComponentCoding& c : components) {
        w.Byte(static_cast<std::uint8_t>(c.id));
        w.Byte(TableByte(c.dcTable, c.acTable));
    }
    // These are the same three bytes ReadScanHeader requires.
    w.Bytes(std::array<std::uint8_t, 3>{0, 63, 0}); // the whole band, no approximation
    w.End();
}
