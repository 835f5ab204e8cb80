// The entropy-coded part of CJpegDecoder: MCUs, restart markers, colour output.
#include "ImageProcessing/JpegAvx2.h"
#include "ImageProcessing/JpegCpu.h"
#include "ImageProcessing/JpegDct.h"
#include "ImageProcessing/JpegDecoder.h"
#include "ImageProcessing/JpegTables.h"
#include "ImageProcessing/PicturePool.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Per-byte lookups for turning a chroma pair into colour offsets, indexed by the sample value (0
// to 255) with 128 as the centre. The two red and blue terms are already scaled to pixel units.
// The two green terms stay scaled by 8192 so that PutRgb can add them and shift once. For example,
// cr = 255 gives c = 127 and crRed = (359 * 127) >> 8 = 178.
struct ColourTables
{
    int32_t crRed[256];
    int32_t cbBlue[256];
    int32_t cbGreen[256];
    int32_t crGreen[256];
};

constexpr ColourTables MakeColourTables()
{
    ColourTables t{};
    for (int i = 0; i < 256; ++i) {
        const int c = i - 128;
        t.crRed[i] = (359 * c) >> 8;
        t.cbBlue[i] = (7258 * c) >> 12;
        t.cbGreen[i] = -2819 * c;
        t.crGreen[i] = -5850 * c;
    }
    return t;
}

// Built at compile time, so no per-picture setup is needed before converting.
constexpr ColourTables kColour = MakeColourTables();

inline uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Writes three bytes R, G, B at o. The green sum is shifted by 13 after the two terms are added,
// so it is rounded once rather than twice.
inline void PutRgb(uint8_t* o, int y, int cb, int cr)
{
    o[0] = Clamp255(y + kColour.crRed[cr]);
    o[1] = Clamp255(y + ((kColour.cbGreen[cb] + kColour.crGreen[cr]) >> 13));
    o[2] = Clamp255(y + kColour.cbBlue[cb]);
}

// Luminance at full resolution, both chroma planes replicated by ChromaStep;
// from pixel x on (even where ChromaStep is 2).
template <int N, int ChromaStep>
void ConvertRow(uint8_t* o, const uint8_t* y, const uint8_t* cb, const uint8_t* cr, uint32_t width,
                uint32_t x = 0)
{
    // Each pair of luma pixels shares one chroma sample, so the three chroma terms are looked up
    // once per pair. The x + 1 < width test keeps both pixels of a pair inside the row. For width
    // 5 from x = 0, the pairs are 0–1 and 2–3, and the loop below does x = 4 with chroma sample 2.
    if constexpr (ChromaStep == 2) {
        for (; x + 1 < width; x += 2) {
            const int b = cb[x >> 1], r = cr[x >> 1];
            const int red = kColour.crRed[r], green = (kColour.cbGreen[b] + kColour.crGreen[r]) >> 13,
                      blue = kColour.cbBlue[b];
            // With N = 4, the fourth byte of each pixel is left alone here and is filled by
            // WriteRows from the fourth component.
            uint8_t* p = o + x * N;
            p[0] = Clamp255(y[x] + red);
            p[1] = Clamp255(y[x] + green);
            p[2] = Clamp255(y[x] + blue);
            p[N] = Clamp255(y[x + 1] + red);
            p[N + 1] = Clamp255(y[x + 1] + green);
            p[N + 2] = Clamp255(y[x + 1] + blue);
        }
    }
    // Finishes what the paired loop left, or the whole row when ChromaStep is 1.
    for (; x < width; ++x)
        PutRgb(o + x * N, y[x], cb[x / ChromaStep], cr[x / ChromaStep]);
}

} // namespace

// Keeps acc filled from the top, most significant bit first, with `bits` valid bits. A stuffed
// 0xFF 0x00 yields one 0xFF data byte. stop becomes 1 when input runs out (or ends on a lone 0xFF)
// and 2 at a marker. After either, zero bits are appended and counted in `zeros`, so bits - zeros
// is the real data.
void CJpegDecoder::BitReader::Fill()
{
    // Whole bytes up to 64 bits from one load, where none of the eight is 0xFF.
    if (stop == 0 && bits >= 0 && bits <= 56 && end - p >= 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const uint64_t inverted = ~word;
        // Tests whether any byte of the inverted word is zero, which means whether any loaded byte
        // is 0xFF. Only then can stuffing or a marker be present, so the fast path is taken only
        // without it.
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            // Number of whole bytes that fit below the valid bits. For example, bits = 20 gives
            // count = 5, so 40 bits are added and bits becomes 60. The mask clears the low 4 bits,
            // where part of a sixth byte would sit. On a little-endian host, the byte swap puts
            // the first loaded byte at the top.
            const int count = (64 - bits) / 8;
            acc |= (__builtin_bswap64(word) >> bits) & (~uint64_t(0) << (64 - bits - 8 * count));
            p += count;
            bits += 8 * count;
            return;
        }
    }
    while (bits <= 56) {
        if (stop != 0) {
            bits += 8; // zeros stand in for data not given (yet)
            zeros += 8;
            continue;
        }
        // Input exhausted: from here on, the loop pads with zeros.
        if (p >= end) {
            stop = 1;
            continue;
        }
        const uint8_t b = *p;
        if (b == 0xFF) {
            // A 0xFF as the last byte cannot yet be told apart from stuffing or a marker, so it is
            // treated like the end of input and waits for more.
            if (end - p < 2) {
                stop = 1;
                continue;
            }
            // A marker: p stays on its 0xFF, so callers can read the marker code at p[1].
            if (p[1] != 0) {
                stop = 2;
                continue;
            }
            p += 2;
        } else {
            ++p;
        }
        // The new byte goes just below the bits already held.
        acc |= uint64_t(b) << (56 - bits);
        bits += 8;
    }
}

namespace {

// Decodes one symbol; -1 for a code the table does not hold. The caller keeps
// at least 32 bits in the reader.
template <typename Reader> inline int DecodeSymbol(Reader& r, const JpegHuffmanTable& table)
{
    // A lookahead entry holds the code length in its high byte and the symbol in its low byte.
    // Zero means the code is longer than the lookahead, so the search below tries each longer
    // length in turn.
    const uint16_t entry = table.lookahead[r.acc >> (64 - JpegHuffmanTable::kLookaheadBits)];
    if (entry != 0) {
        const int length = entry >> 8;
        r.acc <<= length;
        r.bits -= length;
        return entry & 0xFF;
    }
    for (int length = JpegHuffmanTable::kLookaheadBits + 1; length <= 16; ++length) {
        const int32_t code = static_cast<int32_t>(r.acc >> (64 - length));
        // Canonical codes: the first length whose maxCode is not below the leading bits is the
        // code's length. The bound on index keeps a damaged table from reading outside values.
        if (code <= table.maxCode[length]) {
            const int32_t index = table.valuePointer[length] + code - table.minCode[length];
            if (index < 0 || index > 255)
                return -1;
            r.acc <<= length;
            r.bits -= length;
            return table.values[index];
        }
    }
    return -1;
}

// Takes `size` raw bits. A leading 0 bit marks a negative value, which is shifted down by 2^size -
// 1. For size 3 and bits 010 (2), negative is all ones and the added term is -8 + 1 = -7, giving
// -5. Bits 110 (6) stay 6.
template <typename Reader> inline int32_t ReceiveExtend(Reader& r, int size)
{
    if (size == 0)
        return 0;
    const int32_t value = static_cast<int32_t>(r.acc >> (64 - size));
    r.acc <<= size;
    r.bits -= size;
    // Without a branch: the sign of a coefficient is a coin toss.
    const int32_t negative = static_cast<int32_t>((static_cast<uint32_t>(value) >> (size - 1)) & 1) - 1;
    return value + (negative & (static_cast<int32_t>(~uint32_t(0) << size) + 1));
}

// The product is formed in 64 bits and clamped to ±2^30, so damaged input cannot overflow int32.
// For example, 32767 * 65535 becomes 1073741824.
inline int32_t Dequantise(int64_t value, int32_t q)
{
    const int64_t v = value * q;
    return static_cast<int32_t>(std::clamp<int64_t>(v, -(int64_t(1) << 30), int64_t(1) << 30));
}

} // namespace

// Expects `block` to be all zeros on entry, because only nonzero positions are written. Callers
// clear it after each transform. When Corner is set, comp.corner is a mask by natural index:
// coefficients outside it still have their bits consumed but are not stored. nonZeroRows gets one
// bit per 8-coefficient row that holds a value, with bit 0 always set for DC.
template <bool Corner>
bool CJpegDecoder::DecodeBlock(BitReader& r, Component& comp, int32_t& predictor, int32_t* block,
                               unsigned& nonZeroRows)
{
    // The bits in locals, which the stores into the block cannot alias; the
    // reader itself is touched only to refill.
    struct
    {
        uint64_t acc;
        int bits;
    } b{r.acc, r.bits};
    // At most 31 bits are taken before the next refill: a code of up to 16 bits and then up to 15
    // extra bits. A floor of 32 bits therefore always suffices.
    auto refill = [&] {
        if (b.bits < 32) {
            r.acc = b.acc;
            r.bits = b.bits;
            r.Fill();
            b.acc = r.acc;
            b.bits = r.bits;
        }
    };
    // Hands the locals back to the reader, on both success and failure, so its position matches
    // what was consumed.
    auto finish = [&](bool ok, unsigned rows) {
        r.acc = b.acc;
        r.bits = b.bits;
        nonZeroRows = rows;
        return ok;
    };
    refill();
    const int dcSize = DecodeSymbol(b, m_dcTables[comp.dcTable]);
    if (dcSize < 0 || dcSize > 15)
        return finish(false, 0);
    const int32_t diff = ReceiveExtend(b, dcSize);
    // The sum is done in uint32, so a run of large DC differences wraps instead of overflowing a
    // signed int.
    predictor = static_cast<int32_t>(static_cast<uint32_t>(predictor) + static_cast<uint32_t>(diff));
    block[0] = Dequantise(predictor, comp.quant[0]);
    unsigned rows = 1;
    const JpegHuffmanTable& ac = m_acTables[comp.acTable];
    for (int k = 1; k < 64;) {
        refill();
        const int symbol = DecodeSymbol(b, ac);
        if (symbol < 0)
            return finish(false, rows);
        const int run = symbol >> 4, size = symbol & 15;
        // A zero size ends the block, except for run 15, which stands for sixteen zero
        // coefficients.
        if (size == 0) {
            if (run != 15)
                break; // end of block
            k += 16;
            continue;
        }
        k += run;
        // A run that passes the last coefficient is refused.
        if (k > 63)
            return finish(false, rows);
        // Maps the position in scan order to the row-major index within the 8x8 block.
        const int natural = JpegTables::kZigzag[k];
        if constexpr (Corner) {
            if (((comp.corner >> natural) & 1) == 0) {
                b.acc <<= size;
                b.bits -= size;
                ++k;
                continue;
            }
        }
        block[natural] = Dequantise(ReceiveExtend(b, size), comp.quant[natural]);
        // Marks the row of the coefficient. For example, natural index 17 lies in row 2 and sets
        // bit 4.
        rows |= 1u << (natural >> 3);
        ++k;
    }
    return finish(true, rows);
}

// A mask with every bit set keeps all 64 coefficients, so that case uses the instantiation without
// the per-coefficient test.
bool CJpegDecoder::DecodeBlockOf(BitReader& r, Component& comp, int32_t& predictor, int32_t* block,
                                 unsigned& nonZeroRows)
{
    return comp.corner == ~uint64_t(0) ? DecodeBlock<false>(r, comp, predictor, block, nonZeroRows)
                                       : DecodeBlock<true>(r, comp, predictor, block, nonZeroRows);
}

// Decodes each component's h by v blocks in scan order into that component's sample rows. Each
// block is transformed at its place in the row, with column offset mcu * h * blockWidth. The
// shared `block` is cleared after each transform, keeping DecodeBlock's precondition for the next
// one.
bool CJpegDecoder::DecodeMcu(BitReader& r, std::array<int32_t, 4>& predictors, uint8_t* const samples[4],
                             uint32_t mcu, int32_t* block)
{
    bool ok = true;
    for (int s = 0; s < m_componentCount && ok; ++s) {
        const int c = m_scanOrder[s];
        Component& comp = m_components[c];
        const int bw = comp.blockWidth, bh = comp.blockHeight;
        uint8_t* base = samples[c] + size_t(mcu) * comp.h * bw;
        for (int by = 0; by < comp.v && ok; ++by)
            for (int bx = 0; bx < comp.h && ok; ++bx) {
                unsigned nonZeroRows = 0;
                ok = DecodeBlockOf(r, comp, predictors[c], block, nonZeroRows);
                uint8_t* at = base + by * bh * comp.stride + bx * bw;
                // A failed block may have values anywhere, so 0xFF forces the full clear below.
                if (!ok)
                    nonZeroRows = 0xFF;
                else if (bw == 8 && bh == 8)
                    JpegDct::Inverse(block, nonZeroRows, at, static_cast<int>(comp.stride));
                else
                    JpegDct::InverseReduced(block, bw, bh, at, static_cast<int>(comp.stride));
                // A whole clear costs less than a mispredicted choice of rows.
                std::memset(block, 0, nonZeroRows == 1 ? 8 * sizeof(int32_t) : 64 * sizeof(int32_t));
            }
    }
    return ok;
}

// Returns 0 when it does not apply, -1 when a row is refused, and otherwise the number of MCU rows
// decoded. Since each row is its own restart interval, rows are found by their markers and decoded
// in parallel on the picture pool, each into its own set of sample planes.
int CJpegDecoder::DecodeRowBatch(const uint8_t* data, size_t size, BitReader& r, uint8_t* out,
                                 uint32_t outSize, uint32_t& written, uint32_t& rowsWritten)
{
    // Each row is one restart interval, so it starts with zeroed predictors
    // and no bits carried from the row before. The picture's last row stays
    // with the one-by-one decoding, which reads what follows the scan.
    if (m_restartInterval != m_mcusPerRow || m_mcuRows < 2 || m_mcuRow + 2 > m_mcuRows)
        return 0;
    const uint8_t* end = data + size;
    const uint8_t* start;
    // On the first row, nothing may be buffered in the reader, so r.p is exactly where the row's
    // data begins.
    if (m_mcuRow == 0) {
        if (r.bits != 0)
            return 0;
        start = r.p;
    } else {
        // The row before left at most its padding bits, then its marker.
        if (r.bits - r.zeros >= 8 || end - r.p < 2 || r.p[0] != 0xFF || r.p[1] < 0xD0 || r.p[1] > 0xD7)
            return 0;
        start = r.p + 2;
    }
    const uint64_t rowBytes = uint64_t(m_outWidth) * m_componentCount;
    // Room left in `out` after any held rows, which must be written ahead of the batch.
    uint64_t room = outSize - written - HeldBytes();
    // The rows' data, each up to the restart marker after it.
    constexpr uint32_t kMostRows = 256;
    std::array<const uint8_t*, kMostRows + 1> starts;
    uint32_t count = 0;
    starts[0] = start;
    // Stops at 256 rows, before the picture's last row, or when output room runs out. It looks for
    // each row's closing marker.
    for (const uint8_t* q = start; count < kMostRows && m_mcuRow + count + 1 < m_mcuRows;) {
        const uint64_t bytes = OutputRowsOf(m_mcuRow + count) * rowBytes;
        if (bytes > room)
            break;
        // Stuffed 0xFF 0x00 pairs are stepped over, and any marker other than a restart marker
        // ends the search.
        const auto* f = static_cast<const uint8_t*>(std::memchr(q, 0xFF, static_cast<size_t>(end - q)));
        if (f == nullptr || end - f < 2)
            break;
        if (f[1] == 0x00) {
            q = f + 2;
            continue;
        }
        if (f[1] < 0xD0 || f[1] > 0xD7)
            break;
        room -= bytes;
        // The next row's data begins after the marker, so row i's data ends two bytes before
        // starts[i + 1].
        starts[++count] = f + 2;
        q = f + 2;
    }
    // With fewer than two rows found, the one-by-one path decodes them instead.
    if (count < 2)
        return 0;
    // Held rows are written first, so the output keeps the picture's row order.
    if (m_heldRows > 0) {
        const uint64_t held = HeldBytes();
        WriteHeldRows(out + written);
        written += static_cast<uint32_t>(held);
        rowsWritten += static_cast<uint32_t>(held / rowBytes);
        m_heldRows = 0;
    }

    // Size of one full set of component planes. Each part gets its own set at part * rowSamples in
    // m_batchSamples.
    size_t rowSamples = 0;
    std::array<size_t, 4> offsets{};
    for (int c = 0; c < m_componentCount; ++c) {
        offsets[c] = rowSamples;
        rowSamples += m_components[c].samples.size();
    }
    // No more parts than rows. m_batchSamples only ever grows.
    const uint32_t parts = std::min<uint32_t>(count, PicturePool().WorkerCount() + 1);
    if (m_batchSamples.size() < rowSamples * parts)
        m_batchSamples.assign(rowSamples * parts, 0);
    // Running output offsets per row. For example, 16 output lines per row, 100 pixels and 3
    // components give a step of 4800 bytes, so parts can write their rows anywhere without
    // overlap.
    std::array<uint64_t, kMostRows + 1> firstByte;
    firstByte[0] = written;
    for (uint32_t i = 0; i < count; ++i)
        firstByte[i + 1] = firstByte[i] + OutputRowsOf(m_mcuRow + i) * rowBytes;
    std::atomic<bool> refused{false};
    std::atomic<uint32_t> next{0}; // rows go to the parts as they come free
    ForEachOnPicturePool(parts, [&](size_t part) {
        uint8_t* base = m_batchSamples.data() + part * rowSamples;
        uint8_t* const samples[4] = {base + offsets[0], base + offsets[1], base + offsets[2],
                                     base + offsets[3]};
        alignas(32) int32_t block[64];
        std::memset(block, 0, sizeof block);
        // The atomic counter gives each row to exactly one part. Once any part refuses, the others
        // stop taking rows.
        for (uint32_t i = next++; i < count && !refused.load(std::memory_order_relaxed); i = next++) {
            // Each row starts byte-aligned with an empty reader and zeroed predictors, as after a
            // restart marker.
            BitReader reader{starts[i], end, 0, 0, 0, 0};
            std::array<int32_t, 4> predictors{};
            bool ok = true;
            for (uint32_t mcu = 0; mcu < m_mcusPerRow && ok; ++mcu) {
                // Any padding bit used means the row ran out of data before its MCUs did, and the
                // row is refused.
                reader.bits -= reader.zeros;
                reader.zeros = 0;
                reader.stop = 0;
                ok = DecodeMcu(reader, predictors, samples, mcu, block) && !reader.UsedPadding();
            }
            // Nothing but padding may stand between the row's data and its marker.
            if (ok) {
                // After the last MCU, the reader must be on the expected marker with fewer than 8
                // real bits left.
                reader.Fill();
                ok = reader.bits - reader.zeros < 8 && reader.stop == 2 && reader.p == starts[i + 1] - 2;
            }
            if (!ok) {
                refused = true;
                break;
            }
            WriteRows(out + firstByte[i], OutputRowsOf(m_mcuRow + i), 0, m_outWidth, samples);
        }
    });
    if (refused)
        return -1;
    // The reader is put on the marker after the last batched row, and predictors are zeroed. The
    // next MCU then goes through the restart handling in DecodeScan.
    written = static_cast<uint32_t>(firstByte[count]);
    rowsWritten += static_cast<uint32_t>((firstByte[count] - firstByte[0]) / rowBytes);
    m_mcuRow += count;
    m_rowsApart += count;
    r = BitReader{starts[count] - 2, end, 0, 0, 0, 0};
    m_predictors.fill(0);
    return static_cast<int>(count);
}

// Resumable: its progress lives in pos, m_acc, m_bits, m_mcuRow, m_mcuInRow and m_predictors. It
// returns Full when `out` cannot take the next MCU row, NeedMore when the input ends inside an
// MCU, Error on bad data, and Done after the last row.
CJpegDecoder::Step CJpegDecoder::DecodeScan(const uint8_t* data, size_t size, size_t& pos, uint8_t* out,
                                            uint32_t outSize, uint32_t& written, uint32_t& rowsWritten)
{
    const uint64_t rowBytes = uint64_t(m_outWidth) * m_componentCount;
    // `out` must hold at least one MCU row, or the whole picture if that is shorter.
    if (uint64_t(outSize) < std::min(m_outMcuHeight, m_outHeight) * rowBytes)
        return Step::Error; // the block cannot take one MCU row
    // Picks up the bits left buffered by the previous call.
    BitReader r{data + pos, data + size, m_acc, m_bits, 0, 0};
    std::array<int32_t, 4> snapshotPredictors;
    alignas(32) int32_t block[64];
    std::memset(block, 0, sizeof block);
    // A frame of one MCU row was written with an interval of 1 and no markers
    // inside the row: there the markers are optional.
    const bool restartsRequired = m_mcuRows > 1;

    auto writeHeld = [&] {
        const uint64_t bytes = HeldBytes();
        WriteHeldRows(out + written);
        written += static_cast<uint32_t>(bytes);
        rowsWritten += static_cast<uint32_t>(bytes / rowBytes);
        m_heldRows = 0;
    };
    while (m_mcuRow < m_mcuRows) {
        const uint32_t rows = OutputRowsOf(m_mcuRow);
        // Held rows are flushed when every slot is used, or when they and this row would not fit
        // together.
        if (m_mcuInRow == 0 && m_heldRows > 0 &&
            (m_heldRows == m_slots || written + HeldBytes() + rows * rowBytes > outSize))
            writeHeld();
        if (m_mcuInRow == 0 && written + HeldBytes() + rows * rowBytes > outSize) {
            pos = static_cast<size_t>(r.p - data);
            m_acc = r.acc;
            // Padding zeros are dropped from the count, so they are not read as data when decoding
            // resumes.
            m_bits = r.bits - r.zeros;
            return Step::Full;
        }
        if (m_mcuInRow == 0) {
            // Tried only at a row's start. A positive result has already advanced m_mcuRow, so the
            // loop rechecks room for the following row.
            const int batch = DecodeRowBatch(data, size, r, out, outSize, written, rowsWritten);
            if (batch < 0)
                return Step::Error;
            if (batch > 0)
                continue;
        }
        for (; m_mcuInRow < m_mcusPerRow; ++m_mcuInRow) {
            // Take the snapshot from which an MCU cut by the chunk's end restarts.
            r.bits -= r.zeros;
            r.zeros = 0;
            r.stop = 0;
            const uint8_t* snapshotP = r.p;
            const uint64_t snapshotAcc = r.acc;
            const int snapshotBits = r.bits;
            snapshotPredictors = m_predictors;
            // Rewinds to the MCU's first byte and predictors, so the cut MCU is decoded whole once
            // more input arrives.
            auto suspend = [&] {
                pos = static_cast<size_t>(snapshotP - data);
                m_acc = snapshotAcc;
                m_bits = snapshotBits;
                m_predictors = snapshotPredictors;
                return Step::NeedMore;
            };

            const uint64_t index = uint64_t(m_mcuRow) * m_mcusPerRow + m_mcuInRow;
            // The index counts MCUs over the whole picture. With an interval of 4, a marker is
            // expected before MCUs 4, 8, 12 and so on.
            if (m_restartInterval != 0 && index > 0 && index % m_restartInterval == 0) {
                r.Fill();
                const int real = r.bits - r.zeros;
                // The input ended before the marker could be seen, so decoding waits for more.
                if (real < 8 && r.stop == 1)
                    return suspend();
                if (real < 8 && r.stop == 2 && r.p[1] >= 0xD0 && r.p[1] <= 0xD7) {
                    r.p += 2; // the markers' sequence is not checked
                    r.acc = 0;
                    r.bits = 0;
                    r.zeros = 0;
                    r.stop = 0;
                    m_predictors.fill(0);
                } else if (restartsRequired) {
                    return Step::Error;
                }
            }

            bool ok = true;
            if (m_bands > 0) {
                // Only the coefficients now; the rows' bands transform them.
                const size_t firstBlock = (size_t(m_heldRows) * m_mcusPerRow + m_mcuInRow) * m_blocksPerMcu;
                int32_t* coefficients = m_rowCoefficients.data() + firstBlock * 64;
                int index = 0;
                for (int s = 0; s < m_componentCount && ok; ++s) {
                    const int c = m_scanOrder[s];
                    Component& comp = m_components[c];
                    for (int b = 0; b < comp.h * comp.v && ok; ++b, ++index) {
                        unsigned nonZeroRows = 0;
                        ok = DecodeBlockOf(r, comp, m_predictors[c], coefficients + index * 64, nonZeroRows);
                        m_rowNonZero[firstBlock + index] = static_cast<uint8_t>(nonZeroRows);
                    }
                }
                if (r.UsedPadding() || !ok) // decoded again from the snapshot, or not at all
                    std::memset(coefficients, 0, size_t(m_blocksPerMcu) * 64 * sizeof(int32_t));
            }
            if (m_bands == 0) {
                uint8_t* const samples[4] = {m_components[0].samples.data(), m_components[1].samples.data(),
                                             m_components[2].samples.data(), m_components[3].samples.data()};
                ok = DecodeMcu(r, m_predictors, samples, m_mcuInRow, block);
            }
            // Padding used at a marker means a marker sits inside an MCU. Without a marker, the
            // input simply ran out.
            if (r.UsedPadding()) {
                if (r.stop == 2)
                    return Step::Error; // a marker inside the entropy-coded data
                return suspend();
            }
            if (!ok)
                return Step::Error;
        }
        // In band mode, the row stays as coefficients until writeHeld transforms and writes it.
        if (m_bands > 0) {
            ++m_heldRows;
        } else {
            WriteRows(out + written, rows, 0, m_outWidth);
            written += static_cast<uint32_t>(rows * rowBytes);
            rowsWritten += rows;
        }
        m_mcuInRow = 0;
        ++m_mcuRow;
    }
    if (m_heldRows > 0)
        writeHeld();
    // At Done, p may rest on the 0xFF of the marker that follows the scan.
    pos = static_cast<size_t>(r.p - data);
    return Step::Done;
}

// The last MCU row may be shorter than the rest. With 100 output lines and 16 per MCU row, row 6
// gives min(16, 4) = 4.
uint32_t CJpegDecoder::OutputRowsOf(uint32_t mcuRow) const
{
    return std::min(m_outMcuHeight, m_outHeight - mcuRow * m_outMcuHeight);
}

// The held rows are the m_heldRows MCU rows just before m_mcuRow.
uint64_t CJpegDecoder::HeldBytes() const
{
    uint64_t rows = 0;
    for (uint32_t row = m_mcuRow - m_heldRows; row < m_mcuRow; ++row)
        rows += OutputRowsOf(row);
    return rows * m_outWidth * m_componentCount;
}

// Band b takes MCU columns from b * M / B up to (b + 1) * M / B. For 10 MCUs and 3 bands, that
// gives 0–3, 3–6 and 6–10. Pixel bounds are clipped to m_outWidth. A band writes each held row
// before transforming the next one into the same sample planes.
void CJpegDecoder::WriteHeldRows(uint8_t* out)
{
    const size_t rowBytes = size_t(m_outWidth) * m_componentCount;
    // Each band goes through the held rows in turn, so that one row of
    // samples serves them all: the bands' columns do not overlap.
    ForEachOnPicturePool(m_bands, [&](size_t band) {
        const uint32_t first = static_cast<uint32_t>(band * m_mcusPerRow / m_bands);
        const uint32_t end = static_cast<uint32_t>((band + 1) * m_mcusPerRow / m_bands);
        const uint32_t x0 = std::min(m_outWidth, first * m_outMcuWidth);
        const uint32_t x1 = std::min(m_outWidth, end * m_outMcuWidth);
        uint8_t* o = out;
        for (uint32_t slot = 0; slot < m_heldRows; ++slot) {
            const uint32_t rows = OutputRowsOf(m_mcuRow - m_heldRows + slot);
            TransformColumns(slot, first, end);
            WriteRows(o, rows, x0, x1);
            o += rows * rowBytes;
        }
    });
}

// Walks blocks in the order DecodeScan stored them. Each block is cleared after its transform, so
// the buffer is all zeros for the next decode into it.
void CJpegDecoder::TransformColumns(uint32_t slot, uint32_t first, uint32_t end)
{
    for (uint32_t mcu = first; mcu < end; ++mcu) {
        size_t index = (size_t(slot) * m_mcusPerRow + mcu) * m_blocksPerMcu;
        for (int s = 0; s < m_componentCount; ++s) {
            Component& comp = m_components[m_scanOrder[s]];
            const int bw = comp.blockWidth, bh = comp.blockHeight;
            uint8_t* base = comp.samples.data() + size_t(mcu) * comp.h * bw;
            for (int by = 0; by < comp.v; ++by)
                for (int bx = 0; bx < comp.h; ++bx, ++index) {
                    int32_t* block = m_rowCoefficients.data() + index * 64;
                    const unsigned nonZeroRows = m_rowNonZero[index];
                    uint8_t* at = base + by * bh * comp.stride + bx * bw;
                    if (bw == 8 && bh == 8)
                        JpegDct::Inverse(block, nonZeroRows, at, static_cast<int>(comp.stride));
                    else
                        JpegDct::InverseReduced(block, bw, bh, at, static_cast<int>(comp.stride));
                    std::memset(block, 0, nonZeroRows == 1 ? 8 * sizeof(int32_t) : 64 * sizeof(int32_t));
                }
        }
    }
}

// Three components coded as R, G, B: a "VLMO" stream, or an Adobe segment
// saying "no transform" without a JFIF segment (which would mean YCbCr).
bool CJpegDecoder::ComponentsAreRgb() const
{
    return m_app0Kind == 2 || (m_componentCount == 3 && !m_jfif && m_adobeTransform == 0);
}

void CJpegDecoder::WriteRows(uint8_t* out, uint32_t rows, uint32_t x0, uint32_t x1) const
{
    const uint8_t* const samples[4] = {m_components[0].samples.data(), m_components[1].samples.data(),
                                       m_components[2].samples.data(), m_components[3].samples.data()};
    WriteRows(out, rows, x0, x1, samples);
}

// Each output pixel has n bytes. Output line y takes source line y / vRep of each component.
// Full-resolution luma with equal chroma steps of 1 or 2 uses ConvertRow. Other layouts look up
// each column through sampleIndex, and the fourth component is copied raw into byte 3.
JPEG_VECTOR_CLONES void CJpegDecoder::WriteRows(uint8_t* out, uint32_t rows, uint32_t x0, uint32_t x1,
                                                const uint8_t* const samples[4]) const
{
    const int n = m_componentCount;
    const uint32_t width = m_outWidth;
    const size_t rowBytes = size_t(width) * n;
    const Component& c0 = m_components[0];
    const Component& c1 = m_components[1];
    const Component& c2 = m_components[2];
    const bool colour = !ComponentsAreRgb();
    const bool fullLuma = c0.hRep == 1;
    // 0 when the two chroma planes differ, which sends the row to the per-column lookup path.
    const int chromaStep = c1.hRep == c2.hRep ? c1.hRep : 0;
    // Where available, the vector routine converts a first run of a 3-byte row with halved chroma.
    // Its result, a pixel count, is added to x0, so ConvertRow finishes from there.
    const bool vectors = JpegAvx2::Available();
    for (uint32_t y = 0; y < rows; ++y) {
        uint8_t* o = out + y * rowBytes;
        const uint8_t* src[4] = {nullptr, nullptr, nullptr, nullptr};
        for (int c = 0; c < n; ++c)
            src[c] = samples[c] + (y / m_components[c].vRep) * m_components[c].stride;
        if (colour && fullLuma && chromaStep == 1) {
            n == 4 ? ConvertRow<4, 1>(o, src[0], src[1], src[2], x1, x0)
                   : ConvertRow<3, 1>(o, src[0], src[1], src[2], x1, x0);
        } else if (colour && fullLuma && chromaStep == 2) {
            // x0 is even: bands start at MCU boundaries, which are two columns apart at least.
            if (n == 4)
                ConvertRow<4, 2>(o, src[0], src[1], src[2], x1, x0);
            else
                ConvertRow<3, 2>(o, src[0], src[1], src[2], x1,
                                 x0 + (vectors
                                           ? JpegAvx2::RgbFromYccHalf(src[0] + x0, src[1] + x0 / 2,
                                                                      src[2] + x0 / 2, x1 - x0, o + 3 * x0)
                                           : 0));
        } else if (colour) {
            // sampleIndex maps output column x to the sample column in that component's line.
            const uint32_t* i0 = c0.sampleIndex.data();
            const uint32_t* i1 = c1.sampleIndex.data();
            const uint32_t* i2 = c2.sampleIndex.data();
            for (uint32_t x = x0; x < x1; ++x)
                PutRgb(o + x * n, src[0][i0[x]], src[1][i1[x]], src[2][i2[x]]);
        } else { // the components as coded (streams that carry R, G, B)
            // Components are copied as coded into the first three bytes of each pixel.
            for (int c = 0; c < 3; ++c) {
                const uint32_t* index = m_components[c].sampleIndex.data();
                for (uint32_t x = x0; x < x1; ++x)
                    o[x * n + c] = src[c][index[x]];
            }
        }
        if (n == 4) {
            const uint32_t* index = m_components[3].sampleIndex.data();
            for (uint32_t x = x0; x < x1; ++x)
                o[x * 4 + 3] = src[3][index[x]];
        }
    }
}
