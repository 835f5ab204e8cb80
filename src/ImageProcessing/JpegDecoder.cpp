/*
 * Turns a JPEG byte stream, fed in chunks, into output rows through a small state machine. Decode
 * picks the input: a resumed chunk, the carry of unread bytes joined with the new chunk, or the
 * chunk alone. Run then steps through the start-of-image check, the marker walk and the scan.
 * WalkMarkers cuts the stream into segments and hands each to Dispatch, whose readers fill the
 * frame, table and scan state. The scan header triggers PrepareScan, which sizes every
 * per-component buffer and chooses between row-by-row and banded work; Reset ends any stream, and
 * the next Decode begins a fresh one.
 */
#include "ImageProcessing/JpegDecoder.h"

#include "ImageProcessing/JpegTables.h"
#include "ImageProcessing/PicturePool.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// Big-endian 16-bit value, as JPEG stores lengths and sizes: bytes 0x01 0x2C give 300.
uint32_t Read16(const uint8_t* p)
{
    return (uint32_t(p[0]) << 8) | p[1];
}

// Output pixels a row must have before its bands go to the picture pool, and
// the rows of MCUs held for one pass of the pool.
constexpr uint32_t kBandedMinWidth = 1024;
constexpr uint32_t kHeldRows = 8;

// The eight restart markers, RST0 to RST7.
bool IsRestart(uint8_t code)
{
    return code >= 0xD0 && code <= 0xD7;
}

} // namespace

CJpegDecoder::CJpegDecoder() = default;

// Returns the decoder to idle and empties the carry and every per-scan buffer. Header state is
// left for StartStream to clear, and the reduction chooser is kept.
void CJpegDecoder::Reset()
{
    m_phase = Phase::Idle;
    m_status = JpegDecodeComplete;
    m_resumePending = false;
    m_carry.clear();
    m_carry.shrink_to_fit();
    for (Component& c : m_components) {
        c.samples = {};
        c.sampleIndex = {};
    }
    m_rowCoefficients = {};
    m_rowNonZero = {};
    m_batchSamples = {};
    m_bands = m_slots = m_heldRows = 0;
}

// Begins a new stream by clearing everything read from earlier headers, so frame data and tables
// never carry over from one stream to the next; the SOI marker is expected first.
void CJpegDecoder::StartStream()
{
    Reset();
    m_phase = Phase::StartOfImage;
    m_app0Kind = 1;
    m_app0Count = 0;
    m_jfif = false;
    m_adobeTransform = -1;
    m_haveFrame = false;
    m_width = m_height = 0;
    m_componentCount = 0;
    m_hMax = m_vMax = 1;
    for (QuantTable& q : m_quant)
        q.present = false;
    for (JpegHuffmanTable& t : m_dcTables)
        t.present = false;
    for (JpegHuffmanTable& t : m_acTables)
        t.present = false;
    m_restartInterval = 0;
    m_scanReady = false;
    m_mcuRow = m_mcuInRow = 0;
    m_rowsApart = 0;
    m_acc = 0;
    m_bits = 0;
    m_predictors.fill(0);
}

void CJpegDecoder::SetReduction(int reduction)
{
    // A fixed reduction becomes a chooser that ignores the frame size.
    SetReduction([reduction](std::uint32_t, std::uint32_t) { return reduction; });
}

void CJpegDecoder::SetReduction(ReductionChooser chooser)
{
    m_chooseReduction = std::move(chooser);
}

int CJpegDecoder::Decode(const uint8_t* chunk, uint32_t chunkLength, uint8_t* out, uint32_t outSize,
                         uint32_t& written, uint32_t& width, uint32_t& height, uint32_t& rowWidth,
                         uint32_t& rowsWritten, int outputKind)
{
    // Outputs are zeroed first, so every early return, a refusal included, reports nothing
    // written.
    written = 0;
    rowsWritten = 0;
    width = height = rowWidth = 0;
    // The first call after Reset, after a finished stream or after a refusal starts a new stream
    // with this chunk.
    if (m_phase == Phase::Idle)
        StartStream();
    auto fail = [&] {
        written = 0; // rows of a refused stream are not handed out
        rowsWritten = 0;
        Reset();
        m_status = JpegDecodeError;
        return JpegDecodeError;
    };
    // Only the colour output is offered; the coded-component form has no caller.
    if (outputKind != 0 || (chunk == nullptr && chunkLength > 0) || (out == nullptr && outSize > 0))
        return fail();

    // The input for this call. After status 3 it is the same bytes as before, read from the saved
    // position. With a carry it is the carry with the chunk appended, read from its start.
    // Otherwise it is the chunk itself.
    const uint8_t* data;
    size_t size, pos;
    if (m_resumePending) {
        m_resumePending = false;
        if (m_resumeInCarry) {
            data = m_carry.data();
            size = m_carry.size();
        } else {
            if (chunkLength != m_resumeLength)
                return fail(); // not the chunk that filled the block
            data = chunk;
            size = chunkLength;
        }
        pos = m_resumePos;
    } else if (!m_carry.empty()) {
        // Appending keeps a segment or MCU that straddled chunks contiguous: 3 carried bytes plus
        // a 100-byte chunk give 103 bytes, read from 0.
        m_carry.insert(m_carry.end(), chunk, chunk + chunkLength);
        data = m_carry.data();
        size = m_carry.size();
        pos = 0;
    } else {
        data = chunk;
        size = chunkLength;
        pos = 0;
    }

    // Run moves pos past everything it consumed, so pos is where the next call must go on.
    const Step step = Run(data, size, pos, out, outSize, written, rowsWritten);
    if (step == Step::Error)
        return fail();
    // The size is reported on every call once the scan header is accepted, even when no rows came
    // out. rowWidth is bytes per output row at one byte per component, e.g. 3 * 250 = 750.
    if (m_scanReady) {
        width = m_outWidth;
        height = m_outHeight;
        rowWidth = m_outWidth * m_componentCount;
    }
    switch (step) {
    case Step::Done:
        Reset();
        m_status = JpegDecodeComplete;
        return m_status;
    case Step::Full:
        // The output block is full, so the position is kept, along with whether it lies in the
        // carry or in the caller's chunk. A chunk is not copied here and must be passed again; its
        // length serves as a check.
        m_resumePending = true;
        m_resumeInCarry = !m_carry.empty() && data == m_carry.data();
        m_resumePos = pos;
        m_resumeLength = size;
        m_status = JpegDecodeBlockFull;
        return m_status;
    default:
        // The data is used up, and the unread bytes must survive to the next call. If they already
        // sit in the carry, its consumed front is dropped; otherwise the chunk's unread tail is
        // copied into the carry.
        if (!m_carry.empty() && data == m_carry.data())
            m_carry.erase(m_carry.begin(), m_carry.begin() + static_cast<std::ptrdiff_t>(pos));
        else
            m_carry.assign(data + pos, data + size);
        // Status 0 if any rows were written, otherwise status 2.
        m_status = rowsWritten > 0 ? JpegDecodeRows : JpegDecodeMoreData;
        return m_status;
    }
}

CJpegDecoder::Step CJpegDecoder::Run(const uint8_t* data, size_t size, size_t& pos, uint8_t* out,
                                     uint32_t outSize, uint32_t& written, uint32_t& rowsWritten)
{
    // Phases fall through within one call, so a chunk holding the headers and the start of the
    // scan goes straight on to decoding.
    if (m_phase == Phase::StartOfImage) {
        // With one byte left, a lone 0xFF may begin the SOI and waits for more; any other byte is
        // refused.
        if (size - pos < 2)
            return size - pos == 1 && data[pos] != 0xFF ? Step::Error : Step::NeedMore;
        if (data[pos] != 0xFF || data[pos + 1] != 0xD8)
            return Step::Error;
        pos += 2;
        m_phase = Phase::Markers;
    }
    if (m_phase == Phase::Markers) {
        const Step step = WalkMarkers(data, size, pos);
        if (step != Step::Done)
            return step;
        m_phase = Phase::Scan;
    }
    return DecodeScan(data, size, pos, out, outSize, written, rowsWritten);
}

// Returns Done once a scan header has been accepted.
CJpegDecoder::Step CJpegDecoder::WalkMarkers(const uint8_t* data, size_t size, size_t& pos)
{
    for (;;) {
        if (size - pos < 2)
            return size - pos == 1 && data[pos] != 0xFF ? Step::Error : Step::NeedMore;
        if (data[pos] != 0xFF)
            return Step::Error;
        const uint8_t code = data[pos + 1];
        if (code == 0xFF) { // fill byte before a marker
            ++pos;
            continue;
        }
        if (IsRestart(code) || code == 0x01) { // markers without a length
            pos += 2;
            continue;
        }
        if (code == 0xD8 || code == 0xD9 || code == 0x00)
            return Step::Error; // a second SOI, or the end before any scan
        // A marker with a length needs its two length bytes before anything else is known.
        if (size - pos < 4)
            return Step::NeedMore;
        // The length counts its own two bytes but not the marker: length 17 means a 15-byte body
        // and 19 bytes to step over.
        const size_t length = Read16(data + pos + 2);
        if (length < 2)
            return Step::Error;
        // A segment is read only when whole. Until then pos stays on its marker, so the segment is
        // parsed again from the start once more bytes arrive.
        if (size - pos < 2 + length)
            return Step::NeedMore;
        if (!Dispatch(code, data + pos + 4, length - 2))
            return Step::Error;
        pos += 2 + length;
        // Stopping at the scan header leaves pos on the first byte of entropy-coded data.
        if (code == 0xDA)
            return Step::Done;
    }
}

// Any refusal ends the stream, except a foreign APP0, which is passed over.
bool CJpegDecoder::Dispatch(uint8_t marker, const uint8_t* body, size_t length)
{
    switch (marker) {
    case 0xC0:
        return ReadFrame(body, length);
    case 0xC4:
        return ReadHuffmanTables(body, length);
    case 0xDB:
        return ReadQuantTables(body, length);
    case 0xDA:
        return ReadScan(body, length);
    case 0xDD:
        if (length < 2)
            return false;
        // The restart interval, in MCUs, from the DRI body.
        m_restartInterval = Read16(body);
        return true;
    case 0xE0:
        // Only the first APP0 sets the kind. Each literal's five bytes include its terminating
        // zero, so the identifier must be zero-terminated in the segment.
        if (m_app0Count++ == 0 && length >= 5) {
            if (std::memcmp(body, "JFIF", 5) == 0) {
                m_app0Kind = 1;
                m_jfif = true;
            } else if (std::memcmp(body, "VLMO", 5) == 0)
                m_app0Kind = 2;
        }
        return true;
    case 0xEE:
        // Adobe: identifier, version, two flag words, then the colour transform.
        if (length >= 12 && std::memcmp(body, "Adobe", 5) == 0)
            m_adobeTransform = body[11];
        return true;
    case 0xC1:
    case 0xC2:
    case 0xC3:
    case 0xC5:
    case 0xC6:
    case 0xC7:
    case 0xC9:
    case 0xCA:
    case 0xCB:
    case 0xCC:
    case 0xCD:
    case 0xCE:
    case 0xCF:
        return false; // frames other than baseline, arithmetic coding
    default:
        return true;
    }
}

bool CJpegDecoder::ReadFrame(const uint8_t* body, size_t length)
{
    // Only one frame with 8-bit samples is taken. Its body holds precision, height, width and
    // component count, then three bytes per component.
    if (m_haveFrame || length < 6 || body[0] != 8)
        return false;
    const int count = body[5];
    // The length must match exactly: 3 components need 6 + 9 = 15 bytes.
    if ((count != 3 && count != 4) || length != 6 + 3 * size_t(count))
        return false;
    m_height = Read16(body + 1);
    m_width = Read16(body + 3);
    if (m_width == 0 || m_height == 0)
        return false; // a height given later (DNL) is not supported
    m_componentCount = count;
    m_hMax = m_vMax = 1;
    for (int c = 0; c < count; ++c) {
        const uint8_t* p = body + 6 + 3 * c;
        Component& comp = m_components[c];
        comp.id = p[0];
        // The sampling factors share one byte, horizontal in the high nibble.
        comp.h = p[1] >> 4;
        comp.v = p[1] & 15;
        comp.quantTable = p[2];
        if (comp.h < 1 || comp.h > 4 || comp.v < 1 || comp.v > 4 || comp.quantTable > 3)
            return false;
        m_hMax = std::max(m_hMax, comp.h);
        m_vMax = std::max(m_vMax, comp.v);
    }
    for (int c = 0; c < count; ++c) {
        Component& comp = m_components[c];
        // For example, luma 2x2 with chroma 1x1 gives chroma hFactor 2. Sampling 3 beside 2 gives
        // a maximum of 3, which 2 does not divide, so that frame is refused.
        if (m_hMax % comp.h != 0 || m_vMax % comp.v != 0)
            return false; // only whole replication factors
        comp.hFactor = m_hMax / comp.h;
        comp.vFactor = m_vMax / comp.v;
    }
    m_haveFrame = true;
    return true;
}

bool CJpegDecoder::ReadHuffmanTables(const uint8_t* body, size_t length)
{
    size_t p = 0;
    while (p < length) {
        // Several tables may share one segment. Each starts with a class/id byte and 16
        // code-length counts, followed by that many symbols.
        const int tableClass = body[p] >> 4, id = body[p] & 15;
        ++p;
        if (tableClass > 1 || id > 3 || length - p < 16)
            return false;
        uint8_t counts[16];
        std::memcpy(counts, body + p, 16);
        p += 16;
        int total = 0;
        for (uint8_t c : counts)
            total += c;
        // A table holds at most 256 symbols, and all of them must lie inside the segment.
        if (total > 256 || length - p < size_t(total))
            return false;
        JpegHuffmanTable& table = tableClass == 0 ? m_dcTables[id] : m_acTables[id];
        if (!table.Build(counts, body + p, total))
            return false;
        p += total;
    }
    return true;
}

bool CJpegDecoder::ReadQuantTables(const uint8_t* body, size_t length)
{
    size_t p = 0;
    while (p < length) {
        // Precision 0 gives 64 one-byte values; precision 1 gives 128 bytes of big-endian 16-bit
        // values. Both arrive in zigzag order and are put back into natural order here.
        const int precision = body[p] >> 4, id = body[p] & 15;
        ++p;
        const size_t need = precision == 0 ? 64 : 128;
        if (precision > 1 || id > 3 || length - p < need)
            return false;
        QuantTable& table = m_quant[id];
        for (int i = 0; i < 64; ++i)
            table.values[JpegTables::kZigzag[i]] =
                static_cast<uint16_t>(precision == 0 ? body[p + i] : Read16(body + p + 2 * i));
        table.present = true;
        p += need;
    }
    return true;
}

bool CJpegDecoder::ReadScan(const uint8_t* body, size_t length)
{
    if (!m_haveFrame || length < 1)
        return false;
    const int count = body[0];
    // One interleaved scan must carry every component of the frame.
    if (count != m_componentCount || length != 4 + 2 * size_t(count))
        return false;
    // Marks frame components already claimed, so a scan naming the same id twice is refused.
    bool used[4] = {false, false, false, false};
    for (int s = 0; s < count; ++s) {
        const uint8_t id = body[1 + 2 * s];
        const int dc = body[2 + 2 * s] >> 4, ac = body[2 + 2 * s] & 15;
        int found = -1;
        for (int c = 0; c < m_componentCount; ++c)
            if (m_components[c].id == id && !used[c]) {
                found = c;
                break;
            }
        if (found < 0 || dc > 3 || ac > 3)
            return false;
        used[found] = true;
        Component& comp = m_components[found];
        comp.dcTable = dc;
        comp.acTable = ac;
        m_scanOrder[s] = found;
    }
    // The last three bytes must be spectral start 0, spectral end 63 and both approximation
    // nibbles 0.
    const uint8_t* tail = body + 1 + 2 * count;
    if (tail[0] != 0 || tail[1] != 63 || tail[2] != 0)
        return false; // not a sequential scan
    return PrepareScan();
}

bool CJpegDecoder::PrepareScan()
{
    // Blocks per MCU, summed over the components: 4:2:0 with three components gives 4 + 1 + 1 = 6.
    // More than 10 is refused.
    int blocks = 0;
    for (int c = 0; c < m_componentCount; ++c) {
        Component& comp = m_components[c];
        blocks += comp.h * comp.v;
        if (!m_quant[comp.quantTable].present || !m_dcTables[comp.dcTable].present ||
            !m_acTables[comp.acTable].present)
            return false;
        // Each component keeps its own int32 copy of its table, in natural order.
        for (int i = 0; i < 64; ++i)
            comp.quant[i] = m_quant[comp.quantTable].values[i];
    }
    if (blocks > 10)
        return false;
    // Without a chooser, the picture is decoded at full size.
    m_reduction = m_chooseReduction ? m_chooseReduction(m_width, m_height) : 1;
    if (m_reduction != 1 && m_reduction != 2 && m_reduction != 4 && m_reduction != 8)
        return false;
    // Samples a side of a block transformed at this reduction: 8, 4, 2 or 1.
    const int size = 8 / m_reduction;
    m_mcuWidth = 8 * m_hMax;
    m_mcuHeight = 8 * m_vMax;
    // MCU counts round up, so partial MCUs at the right and bottom edges are decoded whole: width
    // 1000 with 16-pixel MCUs gives 63.
    m_mcusPerRow = (m_width + m_mcuWidth - 1) / m_mcuWidth;
    m_mcuRows = (m_height + m_mcuHeight - 1) / m_mcuHeight;
    // Output sides also round up: width 1000 at reduction 8 gives 125, and 1001 gives 126.
    m_outWidth = (m_width + m_reduction - 1) / m_reduction;
    m_outHeight = (m_height + m_reduction - 1) / m_reduction;
    m_outMcuHeight = m_mcuHeight / m_reduction;
    for (int c = 0; c < m_componentCount; ++c) {
        Component& comp = m_components[c];
        // A subsampled component is transformed larger, up to the full 8
        // samples, where that spares replicating it: its full-size samples
        // are already at the reduced picture's scale.
        auto grow = [size](int factor) {
            int g = 1;
            while (size * g * 2 <= 8 && factor % (g * 2) == 0)
                g *= 2;
            return g;
        };
        // grow doubles the block side while it stays within 8 samples and still divides the
        // replication factor. At reduction 2 (size 4), factor 2 gives g = 2: 8-sample blocks and
        // hRep 1. At full size, factor 2 gives g = 1 and hRep 2. At reduction 8 it gives 2-sample
        // blocks.
        const int growH = grow(comp.hFactor), growV = grow(comp.vFactor);
        comp.blockWidth = size * growH;
        comp.blockHeight = size * growV;
        comp.hRep = comp.hFactor / growH;
        comp.vRep = comp.vFactor / growV;
        comp.corner = 0;
        // Bit n is set for natural positions inside the top-left blockWidth x blockHeight corner;
        // a 2 x 2 corner sets bits 0, 1, 8 and 9.
        for (int n = 0; n < 64; ++n)
            if ((n & 7) < comp.blockWidth && (n >> 3) < comp.blockHeight)
                comp.corner |= uint64_t(1) << n;
        // One buffer row spans every MCU's h blocks of blockWidth samples. The buffer holds v
        // blocks' worth of blockHeight such rows.
        comp.stride = size_t(m_mcusPerRow) * comp.h * comp.blockWidth;
        comp.samples.assign(comp.stride * comp.v * comp.blockHeight, 0);
        comp.sampleIndex.resize(m_outWidth);
        // Maps output column to sample column: with hRep 2, columns 0 and 1 both read sample 0.
        for (uint32_t x = 0; x < m_outWidth; ++x)
            comp.sampleIndex[x] = x / comp.hRep;
    }
    m_outMcuWidth = m_mcuWidth / m_reduction;
    m_blocksPerMcu = blocks;
    // Bands of at least 8 MCUs, where a row is wide enough to be worth it;
    // several rows a time, so that the pool is woken seldom. Only at full
    // size: a reduced decode's transforms cost too little beside its serial
    // entropy-coded data to pay for waking the pool. (Rows parted by restart
    // markers go to the pool whole, at any size, and need no bands.)
    const bool banded = m_reduction == 1 && m_outWidth >= kBandedMinWidth;
    // The worker count is asked for only when banding could apply.
    const uint32_t workers = banded ? PicturePool().WorkerCount() : 0;
    // Workers plus one, but no band narrower than 8 MCUs. 128 MCUs across with 3 workers give 4
    // bands; 12 MCUs give 1, and fewer than 2 bands turn banding off.
    m_bands = std::min(workers + 1, m_mcusPerRow / 8);
    m_heldRows = 0;
    if (m_bands < 2) {
        m_bands = m_slots = 0;
    } else {
        // Up to 8 MCU rows are held, fewer for a shorter picture. Their coefficients take slots x
        // MCUs per row x blocks x 64 values, with one nonzero-row mask per block.
        m_slots = std::min(kHeldRows, m_mcuRows);
        m_rowCoefficients.assign(size_t(m_slots) * m_mcusPerRow * blocks * 64, 0);
        m_rowNonZero.assign(size_t(m_slots) * m_mcusPerRow * blocks, 0);
    }
    // Entropy decoding starts fresh: MCU position, bit buffer and every component's DC predictor.
    m_mcuRow = m_mcuInRow = 0;
    m_acc = 0;
    m_bits = 0;
    m_predictors.fill(0);
    m_scanReady = true;
    return true;
}

// Free-function forms of Decode and Reset over a given decoder.
int JpegDecodeMemory(CJpegDecoder& decoder, const uint8_t* chunk, uint32_t chunkLength, uint8_t* out,
                     uint32_t outSize, uint32_t& written, uint32_t& width, uint32_t& height,
                     uint32_t& rowWidth, uint32_t& rowsWritten, int outputKind)
{
    return decoder.Decode(chunk, chunkLength, out, outSize, written, width, height, rowWidth, rowsWritten,
                          outputKind);
}

void JpegDecodeReset(CJpegDecoder& decoder)
{
    decoder.Reset();
}
