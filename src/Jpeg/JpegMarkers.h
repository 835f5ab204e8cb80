// The segments before a scan: read into the frame description the own
// decoder's later stages decode from, and written, in the same layouts, by
// the encoder and the lossless turn.
#pragma once

#include "Jpeg/JpegHuffmanTable.h"
#include "Jpeg/JpegSegments.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct JpegFrameComponent
{
    std::uint8_t id = 0;
    int h = 1, v = 1;
    int quantTable = 0;
    int dcTable = 0, acTable = 0;
    int hFactor = 1, vFactor = 1; // replication up to the largest sampling
};

struct JpegQuantTable
{
    bool present = false;
    std::array<std::uint16_t, 64> values{}; // natural order
};

// What the first APP0 segment is.
enum class JpegApp0Kind : std::uint8_t { None, Jfif, Vlmo, Other };

// The colour transform an Adobe APP14 segment names.
enum class JpegAdobeTransform : std::uint8_t {
    Absent,
    Plain, // components coded as they are: R, G, B or C, M, Y, K
    YCbCr,
    Ycck,
    Other,
};

// The segments that say how a stream's components are coded: the one
// reading of them for the own decoder and the choice of the decoder.
struct JpegColourMarks
{
    JpegApp0Kind firstApp0 = JpegApp0Kind::None;
    JpegAdobeTransform adobe = JpegAdobeTransform::Absent;

    // Takes note of an APP0 or APP14 segment; passes over any other.
    void Read(std::uint8_t marker, const std::uint8_t* body, std::size_t length);
    bool KeepsComponentsPlain() const { return adobe == JpegAdobeTransform::Plain; }
    // Three components coded as R, G, B rather than Y, Cb, Cr: a "VLMO"
    // stream, or an Adobe segment saying "no transform" without a JFIF
    // segment (which would mean YCbCr).
    bool ComponentsAreRgb(int componentCount) const
    {
        return firstApp0 == JpegApp0Kind::Vlmo ||
               (componentCount == 3 && firstApp0 != JpegApp0Kind::Jfif && KeepsComponentsPlain());
    }
};

struct JpegFrame
{
    JpegColourMarks colour;
    bool haveFrame = false;
    std::uint32_t width = 0, height = 0;
    int componentCount = 0;
    std::array<JpegFrameComponent, 4> components;
    int hMax = 1, vMax = 1;
    std::array<JpegQuantTable, 4> quant;
    std::array<JpegHuffmanTable, 4> dcTables, acTables;
    std::uint32_t restartInterval = 0;
    std::array<int, 4> scanOrder{}; // frame component of each scan component

    bool ComponentsAreRgb() const { return colour.ComponentsAreRgb(componentCount); }
};

// Reads the start of image at `pos`; Done once it has been passed.
JpegFlow ReadJpegStart(const std::uint8_t* data, std::size_t size, std::size_t& pos);
// Reads marker segments from `pos` into `frame` until a sequential scan of
// every component has been accepted (Done, with `pos` past its header); a
// segment cut by the end of the data is left for more (MoreData).
JpegFlow ReadJpegMarkers(JpegFrame& frame, const std::uint8_t* data, std::size_t size, std::size_t& pos);

// A component as the frame and the scan headers a writer writes name it.
struct JpegComponentCoding
{
    int id = 0;
    int h = 1, v = 1;
    int quantTable = 0;
    int dcTable = 0, acTable = 0;
};

// A JFIF segment of the given version and density, without a thumbnail.
void WriteJpegJfif(CJpegSegmentWriter& w, int major, int minor, int densityUnit, unsigned xDensity,
                   unsigned yDensity);
// An Adobe segment with the given colour transform.
void WriteJpegAdobe(CJpegSegmentWriter& w, int transform);
// One table into a quantisation segment already begun, in 16-bit entries
// where one needs them; true then.
bool PutJpegQuantTable(CJpegSegmentWriter& w, int slot, const std::array<std::uint16_t, 64>& natural);
// One table into a Huffman segment already begun: class 0 DC, 1 AC.
void PutJpegHuffmanTable(CJpegSegmentWriter& w, int tableClass, int slot,
                         std::span<const std::uint8_t, 16> bits, std::span<const std::uint8_t> values);
// The frame header of 8-bit samples; `marker` baseline, or extended where a
// table takes 16 bits.
void WriteJpegFrame(CJpegSegmentWriter& w, std::uint8_t marker, std::uint32_t width, std::uint32_t height,
                    std::span<const JpegComponentCoding> components);
void WriteJpegRestartInterval(CJpegSegmentWriter& w, std::uint32_t mcus);
// The header of one sequential scan of the components, in their order.
void WriteJpegScanHeader(CJpegSegmentWriter& w, std::span<const JpegComponentCoding> components);
