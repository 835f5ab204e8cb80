/*
 * Encodes RGB rows as baseline JPEG, or as EFF with a fourth plane component, from memory into
 * caller-supplied blocks. EncodeHeader builds the whole header (EFF prefix or start-of-image,
 * quantisation and Huffman tables, frame, restart interval, scan header) and records its
 * parameters. EncodeBatch then takes rows in bands one MCU tall and checks them against that
 * header. FillPlanes turns each band into level-shifted planes, McuBlocks cuts it into blocks, the
 * kernels in force code them, and a restart marker, or end-of-image after the last band, closes
 * it. m_bandCounter (0 when idle) and m_restartCounter carry the stream across calls, and a full
 * block rewinds them to the start of its batch.
 */
#include "Jpeg/JpegEncoder.h"

#include "Jpeg/JpegBitWriter.h"
#include "Jpeg/JpegDct.h"
#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegSegments.h"
#include "Jpeg/JpegTables.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Worst case of one MCU of ten blocks, every byte stuffed, with room to spare
// (also for the bit sink's eight-byte stores).
constexpr size_t kStagingSize = 8192;

void PrintMessage(const char* text)
{
    // Messages go to stdout and are flushed at once.
    std::printf("\n%s\n", text);
    std::fflush(stdout);
}

// Plausible parameters: anything else would write a header that no decoder reads.
bool CanEncode(const JpegEncodeParams& p)
{
    // Width and height must fit the 16-bit fields of the frame header, and only the RGB colour
    // kind is accepted.
    return p.width >= 1 && p.width <= 65535 && p.height >= 1 && p.height <= 65535 &&
           p.samplingMode <= static_cast<uint32_t>(JpegSampling::WideAndTallLuma) &&
           p.colourKind == kJpegColourKindRgb;
}

JpegSampling SamplingOf(const JpegEncodeParams& p)
{
    // Plain cast: both callers reach it only after CanEncode has limited samplingMode.
    return static_cast<JpegSampling>(p.samplingMode);
}

int ClampedQuality(const JpegEncodeParams& p)
{
    // Quality outside the range is pulled in: 0 becomes 1 and 150 becomes 100.
    return static_cast<int>(std::clamp<uint32_t>(p.quality, 1, 100));
}

bool SamePicture(const JpegEncodeParams& a, const JpegEncodeParams& b)
{
    // Quality is compared after clamping, so 0 and 1 count as the same picture. bitsPerPixel and
    // reserved are not compared.
    return a.width == b.width && a.height == b.height && a.samplingMode == b.samplingMode &&
           a.colourKind == b.colourKind && ClampedQuality(a) == ClampedQuality(b);
}

int McuWidth(JpegSampling sampling)
{
    // Luma MCU width is 16 for both subsampled modes and 8 for Full.
    return sampling == JpegSampling::Full ? 8 : 16;
}

int McuHeight(JpegSampling sampling)
{
    // Luma MCU height is 16 only when luma is subsampled 2x2.
    return sampling == JpegSampling::WideAndTallLuma ? 16 : 8;
}

void PutHuffmanTable(CJpegSegmentWriter& w, int tableClass, int slot,
                     const JpegTables::HuffmanDefinition& table)
{
    // Class 0 is DC and class 1 is AC, the JPEG convention. The slot is the table number the
    // components name.
    PutJpegHuffmanTable(w, tableClass, slot, table.bits, {table.values, std::size_t(table.valueCount)});
}

// The components as the header names them, identifiers counting from 0: Y,
// Cb, Cr and for EFF the plane, sampled as Y is and quantised by a table of
// its own; the chroma components take the second tables.
std::array<JpegComponentCoding, 4> ComponentCodings(JpegSampling sampling)
{
    // With WideAndTallLuma, Y and the plane get h = v = 2 and Cb and Cr stay 1x1. Quantisation
    // tables run 0, 1, 1, 2 and Huffman tables 0, 1, 1, 0, so the plane shares the luminance
    // codes.
    std::array<JpegComponentCoding, 4> codings;
    for (int c = 0; c < 4; ++c) {
        const bool chroma = c == 1 || c == 2;
        codings[c].id = c;
        codings[c].h = chroma ? 1 : McuWidth(sampling) / 8;
        codings[c].v = chroma ? 1 : McuHeight(sampling) / 8;
        codings[c].quantTable = c == 0 ? 0 : c == 3 ? 2 : 1;
        codings[c].dcTable = codings[c].acTable = chroma ? 1 : 0;
    }
    return codings;
}

inline int16_t ClampChroma(int v)
{
    // Clamps to -128..127, the range of level-shifted 8-bit samples.
    return static_cast<int16_t>(v < -128 ? -128 : v > 127 ? 127 : v);
}

} // namespace

// The staging buffer is allocated once and reused by every band.
CJpegEncoder::CJpegEncoder(const CEffClock& clock) : m_clock(clock), m_staging(kStagingSize)
{
}

int CJpegEncoder::EncodeHeader(const JpegEncodeParams& params, uint8_t* out, uint32_t outSize,
                               uint32_t& written, bool eff)
{
    written = 0;
    // The counters are set for a new stream before any check: band 1 is next and no restart marker
    // has been used.
    m_componentCount = eff ? 4 : 3;
    m_bandCounter = 1;
    m_restartCounter = 0;
    m_headerWritten = false;
    if (params.bitsPerPixel != 24) {
        PrintMessage("Data is not 24 bits per pixel.");
        return JpegEncodeRefused;
    }
    if (outSize < 1024) {
        PrintMessage("Output buffer should be more than 1024 bytes.");
        return JpegEncodeRefused;
    }
    if (out == nullptr || !CanEncode(params)) {
        // This refusal leaves the encoder idle.
        m_bandCounter = 0;
        return JpegEncodeRefused;
    }
    const int quality = ClampedQuality(params);
    const auto luminance = JpegTables::ScaleQuantTable(JpegTables::kLuminanceBase, quality);
    const auto chrominance = JpegTables::ScaleQuantTable(JpegTables::kChrominanceBase, quality);
    const int mcuWidth = McuWidth(SamplingOf(params));
    const int n = m_componentCount;

    // The whole header is built in memory first, so a block too small for it receives nothing.
    std::vector<uint8_t> h;
    h.reserve(800);
    CJpegSegmentWriter w(h);
    // EFF puts its own prefix in place of the start-of-image marker and passes it the clock's
    // current time.
    if (eff) {
        h.resize(EffFormat::kPrefixSize);
        EffFormat::WritePrefix(h.data(), m_clock.Now());
    } else {
        w.Marker(JpegMarker::kStartOfImage);
    }
    w.Begin(JpegMarker::kQuantTables);
    // Plain JPEG writes tables 0 and 1. EFF adds table 2, all ones, for the plane.
    for (int t = 0; t < (eff ? 3 : 2); ++t) {
        std::array<std::uint16_t, 64> natural;
        for (int i = 0; i < 64; ++i)
            natural[i] = t == 0 ? luminance[i] : t == 1 ? chrominance[i] : 1;
        PutJpegQuantTable(w, t, natural);
    }
    w.End();
    w.Begin(JpegMarker::kHuffmanTables);
    // Slot 0 holds the luminance codes and slot 1 the chrominance codes, matching the table
    // numbers ComponentCodings gives.
    PutHuffmanTable(w, 0, 0, JpegTables::kDcLuminance);
    PutHuffmanTable(w, 1, 0, JpegTables::kAcLuminance);
    PutHuffmanTable(w, 0, 1, JpegTables::kDcChrominance);
    PutHuffmanTable(w, 1, 1, JpegTables::kAcChrominance);
    w.End();
    const std::array<JpegComponentCoding, 4> components = ComponentCodings(SamplingOf(params));
    // Only the first n codings are written, so plain JPEG leaves out the plane. The restart
    // interval is one MCU row: width 100 with 16-wide MCUs gives (100 + 15) / 16 = 7 MCUs.
    WriteJpegFrame(w, JpegMarker::kStartOfFrame, params.width, params.height,
                   {components.data(), std::size_t(n)});
    // One restart interval per MCU row, also when there is only one row, so
    // that the interval always matches the markers the scan holds.
    WriteJpegRestartInterval(w, (params.width + mcuWidth - 1) / mcuWidth);
    WriteJpegScanHeader(w, {components.data(), std::size_t(n)});

    if (h.size() > outSize) {
        PrintMessage("Destination buffer is smaller than required size.");
        return JpegEncodeRefused;
    }
    std::memcpy(out, h.data(), h.size());
    written = static_cast<uint32_t>(h.size());
    m_headerWritten = true;
    // Kept so that a batch at band 1 can be checked against what the header promised.
    m_headerParams = params;
    return JpegEncodeMore;
}

void CJpegEncoder::Initialise(const JpegEncodeParams& params)
{
    // Runs at the first band of each stream. Kernels, quantisers and Huffman codes are set up
    // first, then the band geometry. For width 100 in WideAndTallLuma: 7 MCUs per row, padded
    // width 112, chroma width 56, a Y plane of 112 x 16, and Cb and Cr planes of 56 x 8.
    m_params = params;
    m_kernels = &JpegKernelsInForce();
    const int quality = ClampedQuality(params);
    const std::array<uint8_t, 64> tables[3] = {
        JpegTables::ScaleQuantTable(JpegTables::kLuminanceBase, quality),
        JpegTables::ScaleQuantTable(JpegTables::kChrominanceBase, quality),
        JpegTables::ScaleQuantTable(JpegTables::kLuminanceBase, 100)};
    for (int t = 0; t < 3; ++t)
        m_quantisers[t] = MakeJpegQuantiser(tables[t]);
    const auto build = [](const JpegTables::HuffmanDefinition& table) {
        return MakeJpegHuffmanCodes(table.bits.data(), table.values);
    };
    m_dcLuminance = build(JpegTables::kDcLuminance);
    m_acLuminance = build(JpegTables::kAcLuminance);
    m_dcChrominance = build(JpegTables::kDcChrominance);
    m_acChrominance = build(JpegTables::kAcChrominance);
    // m_coding points at the tables just built in this encoder.
    m_coding.quantisers = m_quantisers;
    m_coding.dc[0] = &m_dcLuminance;
    m_coding.ac[0] = &m_acLuminance;
    m_coding.dc[1] = &m_dcChrominance;
    m_coding.ac[1] = &m_acChrominance;

    m_restartCounter = 0;
    m_mcuWidth = McuWidth(SamplingOf(params));
    m_mcuHeight = McuHeight(SamplingOf(params));
    m_mcusPerRow = (params.width + m_mcuWidth - 1) / m_mcuWidth;
    m_mcuRows = (params.height + m_mcuHeight - 1) / m_mcuHeight;
    m_paddedWidth = m_mcusPerRow * m_mcuWidth;
    m_chromaStep = m_mcuWidth / 8;
    m_chromaRowStep = m_mcuHeight / 8;
    m_chromaWidth = m_mcusPerRow * 8;
    m_planeY.assign(size_t(m_paddedWidth) * m_mcuHeight, 0);
    m_planeCb.assign(size_t(m_chromaWidth) * 8, 0);
    m_planeCr.assign(size_t(m_chromaWidth) * 8, 0);
    // The plane buffer is empty for three components. The pair sums, three rows of width entries,
    // exist only for 2x2 chroma.
    m_planeA.assign(m_componentCount == 4 ? size_t(m_paddedWidth) * m_mcuHeight : 0, 0);
    m_pairSums.assign(m_chromaRowStep == 2 ? size_t(params.width) * 3 : 0, 0);
}

// Standard (BT.601 full-range) conversion in 16-bit fixed point with rounding;
// chroma of a subsampled group is the group's mean, so that colours come back
// true and fine coloured detail does not alias.
namespace {

using JpegTables::kCbB;
using JpegTables::kCbG;
using JpegTables::kCbR;
using JpegTables::kCrB;
using JpegTables::kCrG;
using JpegTables::kCrR;
using JpegTables::kYb;
using JpegTables::kYg;
using JpegTables::kYr;

inline int16_t Chroma(int32_t weighted, int shift)
{
    // Divides by 2^16 for the fixed point and by 2^shift for the group size, rounding to nearest
    // with exact halves going down. Shift 2 averages a 2x2 group.
    return ClampChroma((weighted + (1 << (15 + shift)) - 1) >> (16 + shift));
}

// One row of chroma samples, each the mean of its Step x RowStep group.
template <int Step, int RowStep>
void ChromaRow(const uint8_t* src, const uint8_t* below, uint32_t width, uint32_t chromaWidth, int16_t* cb,
               int16_t* cr, uint32_t first = 0)
{
    // shift is log2 of the group size: 0 for 1x1, 1 for 2x1, 2 for 2x2.
    constexpr int shift = (Step == 2 ? 1 : 0) + (RowStep == 2 ? 1 : 0);
    auto group = [&](uint32_t cx, uint32_t x0, uint32_t x1) {
        x0 *= 3;
        x1 *= 3;
        int32_t red = src[x0], green = src[x0 + 1], blue = src[x0 + 2];
        if constexpr (Step == 2) {
            red += src[x1];
            green += src[x1 + 1];
            blue += src[x1 + 2];
        }
        if constexpr (RowStep == 2) {
            red += below[x0] + below[x1];
            green += below[x0 + 1] + below[x1 + 1];
            blue += below[x0 + 2] + below[x1 + 2];
        }
        cb[cx] = Chroma(kCbR * red + kCbG * green + kCbB * blue, shift);
        cr[cx] = Chroma(kCrR * red + kCrG * green + kCrB * blue, shift);
    };
    // Columns before first are already written by a kernel. Whole groups inside the width come
    // next, then groups that clamp to the last column. With width 101 and Step 2, groups 0 to 49
    // cover columns 0 to 99, and group 50 and every later one up to chromaWidth read column 100
    // twice.
    const uint32_t inside = width / Step;
    for (uint32_t cx = first; cx < inside; ++cx)
        group(cx, cx * Step, cx * Step + Step - 1);
    // Columns past the picture repeat its last column.
    for (uint32_t cx = inside; cx < chromaWidth; ++cx)
        group(cx, std::min<uint32_t>(cx * Step, width - 1),
              std::min<uint32_t>(cx * Step + Step - 1, width - 1));
}

// 2x2 groups: the two rows are added into planes first; both loops vectorise.
void ChromaRowPairs(const uint8_t* __restrict src, const uint8_t* __restrict below, uint16_t* __restrict sums,
                    uint32_t width, uint32_t chromaWidth, int16_t* __restrict cb, int16_t* __restrict cr,
                    uint32_t first)
{
    // sums holds three runs of width entries for red, green and blue. Each entry adds two rows, so
    // it is at most 510 and fits 16 bits.
    uint16_t* __restrict red = sums;
    uint16_t* __restrict green = sums + width;
    uint16_t* __restrict blue = sums + 2 * size_t(width);
    // Starts at pixel 2 * first, skipping the columns the kernel has already done.
    for (uint32_t x = 2 * first; x < width; ++x) {
        red[x] = static_cast<uint16_t>(src[3 * x] + below[3 * x]);
        green[x] = static_cast<uint16_t>(src[3 * x + 1] + below[3 * x + 1]);
        blue[x] = static_cast<uint16_t>(src[3 * x + 2] + below[3 * x + 2]);
    }
    const uint32_t inside = width / 2;
    for (uint32_t cx = first; cx < inside; ++cx) {
        const int32_t r = red[2 * cx] + red[2 * cx + 1], g = green[2 * cx] + green[2 * cx + 1],
                      b = blue[2 * cx] + blue[2 * cx + 1];
        cb[cx] = Chroma(kCbR * r + kCbG * g + kCbB * b, 2);
        cr[cx] = Chroma(kCrR * r + kCrG * g + kCrB * b, 2);
    }
    // Columns past the picture repeat its last column.
    for (uint32_t cx = inside; cx < chromaWidth; ++cx) {
        const uint32_t x0 = std::min<uint32_t>(2 * cx, width - 1),
                       x1 = std::min<uint32_t>(2 * cx + 1, width - 1);
        const int32_t r = red[x0] + red[x1], g = green[x0] + green[x1], b = blue[x0] + blue[x1];
        cb[cx] = Chroma(kCbR * r + kCbG * g + kCbB * b, 2);
        cr[cx] = Chroma(kCrR * r + kCrG * g + kCrB * b, 2);
    }
}

} // namespace

void CJpegEncoder::FillPlanes(const uint8_t* rows, const uint8_t* plane, uint32_t rowsLeft)
{
    const uint32_t width = m_params.width;
    // rowsLeft limits the band to the picture. With height 100 and 16-row MCUs, band 7 has 100 -
    // 96 = 4 rows, so lastRow is 3 and rows 4 to 15 repeat row 3.
    const uint32_t lastRow = std::min<uint32_t>(rowsLeft, m_mcuHeight) - 1;
    const size_t rowBytes = size_t(width) * 3;
    for (int r = 0; r < m_mcuHeight; ++r) {
        // Rows past the picture repeat its last row; they are never read.
        const uint8_t* src = rows + std::min<uint32_t>(r, lastRow) * rowBytes;
        int16_t* y = m_planeY.data() + size_t(r) * m_paddedWidth;
        // The kernel converts the start of the row and returns how many pixels it did. The scalar
        // loop finishes the rest in the same fixed point, rounding with 32768 and shifting down by
        // 128.
        const uint32_t done = m_kernels->lumaRow(src, width, y);
        const uint8_t* p = src + 3 * size_t(done);
        for (uint32_t x = done; x < width; ++x, p += 3)
            y[x] = static_cast<int16_t>(((kYr * p[0] + kYg * p[1] + kYb * p[2] + 32768) >> 16) - 128);
        // Columns up to the MCU boundary repeat the last picture column.
        for (uint32_t x = width; x < m_paddedWidth; ++x)
            y[x] = y[width - 1];
        // One chroma row comes from each chromaRowStep luma rows: with 2x2, luma rows 0, 2, ...,
        // 14 give chroma rows 0 to 7. The row below is clamped like src, and when no row below is
        // used it is src itself.
        if (r % m_chromaRowStep == 0) {
            int16_t* cb = m_planeCb.data() + size_t(r / m_chromaRowStep) * m_chromaWidth;
            int16_t* cr = m_planeCr.data() + size_t(r / m_chromaRowStep) * m_chromaWidth;
            const uint8_t* below =
                m_chromaRowStep == 2 ? rows + std::min<uint32_t>(r + 1, lastRow) * rowBytes : src;
            // For 1x1 and 2x2 a kernel does the first part of the row and the scalar code finishes
            // it. The 2x2 kernel's count is halved to give chroma columns.
            if (m_chromaStep == 1)
                ChromaRow<1, 1>(src, below, width, m_chromaWidth, cb, cr,
                                m_kernels->chromaRow(src, width, cb, cr));
            else if (m_chromaRowStep == 1)
                ChromaRow<2, 1>(src, below, width, m_chromaWidth, cb, cr);
            else
                ChromaRowPairs(src, below, m_pairSums.data(), width, m_chromaWidth, cb, cr,
                               m_kernels->chromaPairs(src, below, width, cb, cr) / 2);
        }
        if (m_componentCount == 4) {
            // The plane has one byte per pixel and is level-shifted and padded the way Y is.
            const uint8_t* srcA = plane + size_t(std::min<uint32_t>(r, lastRow)) * width;
            int16_t* a = m_planeA.data() + size_t(r) * m_paddedWidth;
            for (uint32_t x = 0; x < width; ++x)
                a[x] = static_cast<int16_t>(srcA[x] - 128);
            for (uint32_t x = width; x < m_paddedWidth; ++x)
                a[x] = a[width - 1];
        }
    }
}

namespace {

// Rounds half away from zero; reciprocal and half in natural order.
} // namespace

int CJpegEncoder::McuBlocks(uint32_t mx, JpegMcuBlock blocks[10]) const
{
    // Blocks go Y in raster order within the MCU, then Cb, then Cr, then the plane laid out like
    // Y. That is at most 4 + 2 + 4 = 10 blocks for EFF in 2x2, and 3 for plain Full.
    const int lumaAcross = m_mcuWidth / 8, lumaDown = m_mcuHeight / 8;
    const int stride = static_cast<int>(m_paddedWidth);
    const int chromaStride = static_cast<int>(m_chromaWidth);
    int count = 0;
    const int16_t* y = m_planeY.data() + size_t(mx) * m_mcuWidth;
    for (int by = 0; by < lumaDown; ++by)
        for (int bx = 0; bx < lumaAcross; ++bx)
            blocks[count++] = {y + by * 8 * stride + bx * 8, stride, JpegBlockTable::Luma, 0};
    // Chroma MCUs are always 8 samples wide, hence mx * 8.
    blocks[count++] = {m_planeCb.data() + mx * 8, chromaStride, JpegBlockTable::Chroma, 1};
    blocks[count++] = {m_planeCr.data() + mx * 8, chromaStride, JpegBlockTable::Chroma, 2};
    if (m_componentCount == 4) {
        const int16_t* a = m_planeA.data() + size_t(mx) * m_mcuWidth;
        for (int by = 0; by < lumaDown; ++by)
            for (int bx = 0; bx < lumaAcross; ++bx)
                blocks[count++] = {a + by * 8 * stride + bx * 8, stride, JpegBlockTable::Plane, 3};
    }
    return count;
}

int CJpegEncoder::EncodeBand(const uint8_t* rows, const uint8_t* plane, uint8_t* out, uint32_t outSize,
                             uint32_t& written, uint32_t startBand, uint8_t startRestart)
{
    // Bands count from 1, so band 1 starts at picture row 0.
    const uint32_t rowsLeft = m_params.height - (m_bandCounter - 1) * m_mcuHeight;
    FillPlanes(rows, plane, rowsLeft);
    // A full block rewinds both counters to where the batch began.
    auto refuseBlock = [&] {
        m_bandCounter = startBand;
        m_restartCounter = startRestart;
        return JpegEncodeBlockFull;
    };

    JpegBitSink sink;
    // DC predictors start at zero in every band, since each band follows the header or a restart
    // marker.
    int predictors[4] = {0, 0, 0, 0};
    for (uint32_t mx = 0; mx < m_mcusPerRow; ++mx) {
        // Straight into the output block when even the largest MCU fits there.
        const int64_t space = int64_t(outSize) - written;
        // An MCU is written straight into the block while more than kStagingSize bytes remain.
        // Otherwise it is staged and copied only if at least one byte would still be free after
        // it.
        const bool direct = space > int64_t(kStagingSize);
        uint8_t* start = direct ? out + written : m_staging.data();
        sink.out = start;
        JpegMcuBlock blocks[10];
        // The sink keeps its pending bits from one MCU to the next; only its out pointer moves
        // between the block and the staging buffer.
        m_kernels->encodeMcu(m_coding, blocks, McuBlocks(mx, blocks), sink, predictors);
        EmitWholeBytes(sink);
        const auto length = static_cast<size_t>(sink.out - start);
        if (!direct) {
            if (space - int64_t(length) <= 0)
                return refuseBlock();
            std::memcpy(out + written, start, length);
        }
        written += static_cast<uint32_t>(length);
    }

    uint8_t* start = m_staging.data();
    sink.out = start;
    // The last partial byte is filled with 1-bits before the marker, as JPEG requires.
    PadWithOnes(sink);
    const bool last = m_bandCounter >= m_mcuRows;
    *sink.out++ = 0xFF;
    *sink.out++ = last ? JpegMarker::kEndOfImage : JpegRestartMarker(m_restartCounter);
    const auto length = static_cast<size_t>(sink.out - start);
    const int64_t space = int64_t(outSize) - written;
    // End-of-image may fill the block exactly, but a restart marker must leave at least one byte
    // free.
    if (last ? space < int64_t(length) : space <= int64_t(length))
        return refuseBlock();
    std::memcpy(out + written, start, length);
    written += static_cast<uint32_t>(length);
    // Back to idle, so the next batch starts a new stream.
    if (last) {
        m_bandCounter = 0;
        m_headerWritten = false;
        return JpegEncodeDone;
    }
    ++m_restartCounter;
    ++m_bandCounter;
    return JpegEncodeMore;
}

int CJpegEncoder::EncodeBatch(const JpegEncodeParams& params, const uint8_t* rows, const uint8_t* plane,
                              uint8_t* out, uint32_t outSize, uint32_t& written, uint32_t rowCount, bool eff)
{
    written = 0;
    // Rows come in multiples of 16, the tallest MCU, so bands of 8 or 16 rows divide them evenly.
    // 0 rows encode nothing and return JpegEncodeMore.
    if (rowCount % 16 != 0)
        return JpegEncodeRefused;
    if (params.bitsPerPixel != 24) {
        PrintMessage("Data is not 24 bits per pixel.");
        return JpegEncodeRefused;
    }
    if (!CanEncode(params) || rows == nullptr || out == nullptr || (eff && plane == nullptr))
        return JpegEncodeRefused;
    if (m_bandCounter == 0) {
        // An idle encoder takes this batch as the start of a stream, whether or not a header was
        // written.
        m_bandCounter = 1;
        m_headerWritten = false;
        m_componentCount = eff ? 4 : 3;
    } else if ((m_componentCount == 4) != eff) {
        return JpegEncodeRefused; // the header promised another component count
    } else if (m_bandCounter == 1 ? m_headerWritten && !SamePicture(params, m_headerParams)
                                  : !SamePicture(params, m_params)) {
        return JpegEncodeRefused; // a stream cannot change its picture half-way
    }
    const uint32_t bandRows = McuHeight(SamplingOf(params));
    // 32 rows make 2 bands in WideAndTallLuma and 4 in Full.
    const uint32_t bands = rowCount / bandRows;
    const uint32_t startBand = m_bandCounter;
    const uint8_t startRestart = m_restartCounter;
    int result = JpegEncodeMore;
    for (uint32_t b = 0; b < bands; ++b) {
        if (m_bandCounter == 1)
            Initialise(params);
        // Each RGB row takes width * 3 bytes and each plane row takes width bytes.
        const uint8_t* bandRowsStart = rows + size_t(b) * bandRows * params.width * 3;
        const uint8_t* bandPlane = eff ? plane + size_t(b) * bandRows * params.width : nullptr;
        // Each band writes after the previous one in the same block. A full block rewinds the
        // counters to startBand and startRestart.
        result = EncodeBand(bandRowsStart, bandPlane, out, outSize, written, startBand, startRestart);
        // Stops at a full block or at the picture's end; bands after the end are not encoded.
        if (result != JpegEncodeMore)
            break;
    }
    return result;
}

int JpegEncodeMemory(CJpegEncoder& encoder, const JpegEncodeParams& params, uint8_t* out, uint32_t outSize,
                     uint32_t& written)
{
    // Writes only the plain JPEG header; its rows follow through JpegEncodePrepare.
    return encoder.EncodeHeader(params, out, outSize, written, false);
}

int EffEncodeMemory(CJpegEncoder& encoder, const JpegEncodeParams& params, uint8_t* out, uint32_t outSize,
                    uint32_t& written)
{
    // Writes only the EFF header, with four components; its rows follow through EffEncodePrepare.
    return encoder.EncodeHeader(params, out, outSize, written, true);
}

int JpegEncodePrepare(CJpegEncoder& encoder, const JpegEncodeParams& params, const uint8_t* rows,
                      uint8_t* out, uint32_t outSize, uint32_t& written, uint32_t rowCount)
{
    // Plain JPEG has no plane.
    return encoder.EncodeBatch(params, rows, nullptr, out, outSize, written, rowCount, false);
}

int EffEncodePrepare(CJpegEncoder& encoder, const JpegEncodeParams& params, const uint8_t* rows, uint8_t* out,
                     uint32_t outSize, uint32_t& written, uint32_t rowCount, const uint8_t* plane)
{
    return encoder.EncodeBatch(params, rows, plane, out, outSize, written, rowCount, true);
}
