#include "Jpeg/JpegUprightTurn.h"

#include "Jpeg/ExifOrientation.h"
#include "Jpeg/JpegBitWriter.h"
#include "Jpeg/JpegBlockTurn.h"
#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegSegments.h"
#include "Jpeg/JpegTurnBlock.h"
#include "Jpeg/JpegUprightMarkers.h"
#include "Platform/PageAllocator.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

// The photo's coefficients as the library reads them, with room to spare: a
// frame's largest picture (4095 x 4095, three full components) needs 100 MB.
constexpr std::size_t kTurnMemoryLimit = std::size_t{1} << 30;

// How the upright picture walks the stored blocks; nothing where it is the stored one.
std::optional<ZavJpegTurn> TurnFor(int orientation)
{
    if (KnownOrientation(orientation) == kUprightOrientation)
        return std::nullopt;
    const OrientationTurn turn = TurnOf(orientation);
    return ZavJpegTurn{turn.transpose, turn.flipColumns, turn.flipRows};
}

// Turned blocks are coded one band of MCU rows to a task, each band into its
// own bytes from the bit position where the previous one ends.
class CTurnedScan
{
public:
    CTurnedScan(const ZavJpegTurnPlan& plan, const ZavJpegTurn& turn)
        : m_plan(plan), m_turn(turn),
          m_pattern(MakeJpegBlockTurnPattern(turn.transpose != 0, turn.flipColumns != 0, turn.flipRows != 0))
    {
        if (plan.components == 1) {
            m_mcusAcross = plan.component[0].blocksWide;
            m_mcuRows = plan.component[0].blocksHigh;
            return;
        }
        int maxH = 1, maxV = 1;
        for (int ci = 0; ci < plan.components; ++ci) {
            maxH = std::max(maxH, plan.component[ci].hSamp);
            maxV = std::max(maxV, plan.component[ci].vSamp);
        }
        m_mcusAcross = (plan.width + 8 * maxH - 1) / (8 * maxH);
        m_mcuRows = (plan.height + 8 * maxV - 1) / (8 * maxV);
    }

    std::uint32_t McusAcross() const { return m_mcusAcross; }
    std::uint32_t McuRows() const { return m_mcuRows; }
    int Components() const { return m_plan.components; }
    const ZavJpegTurnComponent& Component(int ci) const { return m_plan.component[ci]; }

    // Blocks of component `ci` an MCU holds across and down.
    int Across(int ci) const { return m_plan.components == 1 ? 1 : m_plan.component[ci].hSamp; }
    int Down(int ci) const { return m_plan.components == 1 ? 1 : m_plan.component[ci].vSamp; }

    bool IsInPicture(int ci, std::uint32_t bx, std::uint32_t by) const
    {
        return bx < m_plan.component[ci].blocksWide && by < m_plan.component[ci].blocksHigh;
    }

    // The stored block the turned picture shows at block (bx, by) of component `ci`.
    const short* StoredBlock(int ci, std::uint32_t bx, std::uint32_t by) const
    {
        const ZavJpegTurnComponent& c = m_plan.component[ci];
        const std::uint32_t fromX = m_turn.flipColumns ? c.keptColumns - 1 - bx : bx;
        const std::uint32_t fromY = m_turn.flipRows ? c.keptRows - 1 - by : by;
        const std::uint32_t storedX = m_turn.transpose ? fromY : fromX;
        const std::uint32_t storedY = m_turn.transpose ? fromX : fromY;
        return c.storedRows[storedY] + std::size_t(64) * storedX;
    }

    // Whether the turned picture's block columns run down the stored rows.
    bool ColumnsAlongStoredRows() const { return m_turn.transpose != 0; }

    // A stored block as the turned picture holds it (JpegKernels::turnBlock).
    bool Turn(const short* in, std::int16_t* out, std::uint64_t* nonZero) const
    {
        return m_kernels.turnBlock(in, m_pattern, out, nonZero);
    }

    // Each component's DC prediction at the start of MCU row `my`: that of
    // the last block of the MCU before, where padding repeats the DC before it.
    void PredictorsAt(std::uint32_t my, int predictors[4]) const
    {
        std::fill(predictors, predictors + 4, 0);
        if (my == 0)
            return;
        const std::uint32_t mx = m_mcusAcross - 1;
        for (int ci = 0; ci < m_plan.components; ++ci)
            for (int yi = 0; yi < Down(ci); ++yi)
                for (int xi = 0; xi < Across(ci); ++xi) {
                    const std::uint32_t bx = mx * std::uint32_t(Across(ci)) + std::uint32_t(xi);
                    const std::uint32_t by = (my - 1) * std::uint32_t(Down(ci)) + std::uint32_t(yi);
                    if (IsInPicture(ci, bx, by))
                        predictors[ci] = StoredBlock(ci, bx, by)[0];
                }
    }

private:
    const ZavJpegTurnPlan& m_plan;
    ZavJpegTurn m_turn;
    JpegBlockTurnPattern m_pattern;
    const JpegKernels& m_kernels = JpegKernelsInForce();
    std::uint32_t m_mcusAcross = 0;
    std::uint32_t m_mcuRows = 0;
};

// Symbol counts of the two DC and the two AC tables, a pseudo-symbol's place after them.
using SymbolCounts = std::array<std::array<std::uint32_t, 257>, 4>;

int DcSlot(const ZavJpegTurnComponent& c)
{
    return c.dcTable;
}

int AcSlot(const ZavJpegTurnComponent& c)
{
    return 2 + c.acTable;
}

struct HuffmanTable
{
    std::array<std::uint8_t, 16> bits{}; // codes of 1 .. 16 bits
    std::vector<std::uint8_t> values;
};

// The code lengths Huffman's procedure gives the counted symbols, limited to
// 16 bits, with a pseudo-symbol that keeps every real code from being all
// ones; ties go as the common libraries break them, so that the tables and the
// stream are theirs. Nothing for counts so lopsided that a code would pass 32 bits.
std::optional<HuffmanTable> OptimalTable(const std::array<std::uint32_t, 257>& counts)
{
    constexpr int kLongest = 32;
    std::array<std::int64_t, 257> freq{};
    std::copy(counts.begin(), counts.end(), freq.begin());
    freq[256] = 1;
    std::array<int, 257> size{};
    std::array<int, 257> others;
    others.fill(-1);
    for (;;) {
        int c1 = -1, c2 = -1;
        std::int64_t v = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i <= 256; ++i)
            if (freq[i] && freq[i] <= v) {
                v = freq[i];
                c1 = i;
            }
        v = std::numeric_limits<std::int64_t>::max();
        for (int i = 0; i <= 256; ++i)
            if (freq[i] && freq[i] <= v && i != c1) {
                v = freq[i];
                c2 = i;
            }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        for (++size[c1]; others[c1] >= 0; ++size[c1])
            c1 = others[c1];
        others[c1] = c2;
        for (++size[c2]; others[c2] >= 0; ++size[c2])
            c2 = others[c2];
    }
    std::array<int, kLongest + 1> bits{};
    for (int i = 0; i <= 256; ++i) {
        if (size[i] > kLongest)
            return std::nullopt;
        if (size[i])
            ++bits[size[i]];
    }
    // Codes longer than 16 bits go: a pair of the longest becomes one code a
    // bit shorter and one below a shorter code that becomes a prefix.
    int i = kLongest;
    for (; i > 16; --i)
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            ++bits[i - 1];
            bits[j + 1] += 2;
            --bits[j];
        }
    while (bits[i] == 0)
        --i;
    --bits[i]; // the pseudo-symbol's code
    HuffmanTable table;
    for (int length = 1; length <= 16; ++length)
        table.bits[std::size_t(length - 1)] = static_cast<std::uint8_t>(bits[length]);
    for (int length = 1; length <= kLongest; ++length)
        for (int symbol = 0; symbol < 256; ++symbol)
            if (size[symbol] == length)
                table.values.push_back(static_cast<std::uint8_t>(symbol));
    return table;
}

// The stream's segments up to its scan's data, written as the common
// libraries write a picture's transcoding: the colour space's own segment,
// the source's segments, the quantisation tables in use, the frame (extended
// where a table needs 16 bits), the Huffman tables and the scan.
std::vector<std::uint8_t> TurnedHeader(const ZavJpegTurnPlan& plan, const HuffmanTable tables[4])
{
    std::vector<std::uint8_t> out;
    CJpegSegmentWriter w(out);
    w.Marker(JpegMarker::kStartOfImage);
    if (plan.writeJfif)
        WriteJpegJfif(w, plan.jfifMajor, plan.jfifMinor, plan.densityUnit, plan.xDensity, plan.yDensity);
    if (plan.writeAdobe)
        WriteJpegAdobe(w, plan.adobeTransform);
    for (unsigned m = 0; m < plan.markerCount; ++m) {
        const ZavJpegTurnMarker& marker = plan.markers[m];
        w.Begin(static_cast<std::uint8_t>(marker.marker));
        w.Bytes({marker.data, marker.length});
        w.End(); // the library read it from a segment: it fits one
    }
    bool extended = false;
    std::array<bool, 4> quantWritten{};
    for (int ci = 0; ci < plan.components; ++ci) {
        const int t = plan.component[ci].quantTable;
        if (quantWritten[std::size_t(t)])
            continue;
        quantWritten[std::size_t(t)] = true;
        std::array<std::uint16_t, 64> natural;
        std::copy(plan.quant[t], plan.quant[t] + 64, natural.begin());
        w.Begin(JpegMarker::kQuantTables);
        extended = PutJpegQuantTable(w, t, natural) || extended;
        w.End();
    }
    std::array<JpegComponentCoding, 4> components;
    for (int ci = 0; ci < plan.components; ++ci) {
        const ZavJpegTurnComponent& c = plan.component[ci];
        components[std::size_t(ci)] = {c.id, c.hSamp, c.vSamp, c.quantTable, c.dcTable, c.acTable};
    }
    const std::span<const JpegComponentCoding> coded(components.data(), std::size_t(plan.components));
    WriteJpegFrame(w, extended ? JpegMarker::kExtendedFrame : JpegMarker::kStartOfFrame, plan.width,
                   plan.height, coded);
    std::array<bool, 4> huffmanWritten{};
    for (int ci = 0; ci < plan.components; ++ci)
        for (const int slot : {DcSlot(plan.component[ci]), AcSlot(plan.component[ci])}) {
            if (huffmanWritten[std::size_t(slot)])
                continue;
            huffmanWritten[std::size_t(slot)] = true;
            const HuffmanTable& table = tables[slot];
            w.Begin(JpegMarker::kHuffmanTables);
            PutJpegHuffmanTable(w, slot < 2 ? 0 : 1, slot < 2 ? slot : slot - 2, table.bits, table.values);
            w.End();
        }
    WriteJpegScanHeader(w, coded);
    return out;
}

// One band of MCU rows: its blocks turned into its own memory, which the
// stored blocks are read into row by row; its symbols counted, then its bits coded.
struct Band
{
    std::uint32_t firstRow = 0;
    std::uint32_t endRow = 0;
    int predictors[4] = {0, 0, 0, 0};
    bool plausible = true;
    SymbolCounts counts{};
    // The band's blocks of each component, MCUs' padding included.
    std::int16_t* blocks = nullptr;
    std::uint64_t* nonZero = nullptr;
    std::size_t first[4] = {0, 0, 0, 0};    // each component's first block
    std::uint32_t across[4] = {0, 0, 0, 0}; // and its blocks a row
    int lead = 0; // bits of the byte the band starts in that the bands before it hold
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t length = 0; // whole bytes, stuffed
    std::uint8_t tail = 0;  // the bits after them, from the top
    int tailBits = 0;
};

// Lays out the band's blocks; returns how many it holds.
std::size_t PlaceBand(const CTurnedScan& scan, Band& band)
{
    std::size_t total = 0;
    for (int ci = 0; ci < scan.Components(); ++ci) {
        band.first[ci] = total;
        band.across[ci] = scan.McusAcross() * std::uint32_t(scan.Across(ci));
        total += std::size_t(band.across[ci]) * (band.endRow - band.firstRow) * std::uint32_t(scan.Down(ci));
    }
    return total;
}

bool TurnBand(const CTurnedScan& scan, Band& band)
{
    bool plausible = true;
    for (int ci = 0; ci < scan.Components(); ++ci) {
        const std::uint32_t rows = (band.endRow - band.firstRow) * std::uint32_t(scan.Down(ci));
        const std::uint32_t top = band.firstRow * std::uint32_t(scan.Down(ci));
        const auto turnOne = [&](std::uint32_t x, std::uint32_t y) {
            if (!scan.IsInPicture(ci, x, top + y))
                return;
            const std::size_t at = band.first[ci] + std::size_t(y) * band.across[ci] + x;
            plausible =
                scan.Turn(scan.StoredBlock(ci, x, top + y), band.blocks + at * 64, &band.nonZero[at]) &&
                plausible;
        };
        // Along the stored rows, which lie far apart.
        if (scan.ColumnsAlongStoredRows()) {
            for (std::uint32_t x = 0; x < band.across[ci]; ++x)
                for (std::uint32_t y = 0; y < rows; ++y)
                    turnOne(x, y);
        } else {
            for (std::uint32_t y = 0; y < rows; ++y)
                for (std::uint32_t x = 0; x < band.across[ci]; ++x)
                    turnOne(x, y);
        }
    }
    return plausible;
}

// Calls block(component, coefficients, non-zero mask) for every block of the
// band in coding order, the padding of an MCU a block of no detail with the
// DC of the block before it.
template <typename Block> void ForEachBandBlock(const CTurnedScan& scan, const Band& band, Block&& block)
{
    alignas(32) std::int16_t padding[64] = {};
    for (std::uint32_t my = band.firstRow; my < band.endRow; ++my)
        for (std::uint32_t mx = 0; mx < scan.McusAcross(); ++mx) {
            for (int ci = 0; ci < scan.Components(); ++ci) {
                const int across = scan.Across(ci), down = scan.Down(ci);
                const std::int16_t* previous = nullptr;
                for (int yi = 0; yi < down; ++yi)
                    for (int xi = 0; xi < across; ++xi) {
                        const std::uint32_t x = mx * std::uint32_t(across) + std::uint32_t(xi);
                        const std::uint32_t y =
                            (my - band.firstRow) * std::uint32_t(down) + std::uint32_t(yi);
                        if (!scan.IsInPicture(ci, x, my * std::uint32_t(down) + std::uint32_t(yi))) {
                            padding[0] = previous[0];
                            block(ci, padding, std::uint64_t{0});
                            continue;
                        }
                        const std::size_t at = band.first[ci] + std::size_t(y) * band.across[ci] + x;
                        previous = band.blocks + at * 64;
                        block(ci, previous, band.nonZero[at]);
                    }
            }
            block(-1, nullptr, std::uint64_t{0}); // the MCU's end
        }
}

void CountBand(const CTurnedScan& scan, Band& band)
{
    band.plausible = TurnBand(scan, band);
    if (!band.plausible)
        return;
    int predictors[4];
    std::copy(band.predictors, band.predictors + 4, predictors);
    ForEachBandBlock(scan, band, [&](int ci, const std::int16_t* block, std::uint64_t nonZero) {
        if (ci < 0)
            return;
        const ZavJpegTurnComponent& c = scan.Component(ci);
        std::array<std::uint32_t, 257>& dc = band.counts[std::size_t(DcSlot(c))];
        std::array<std::uint32_t, 257>& ac = band.counts[std::size_t(AcSlot(c))];
        ForEachBlockSymbol(
            block, nonZero, predictors[ci],
            [&](int category, std::uint32_t) {
                band.plausible = band.plausible && category <= 11;
                ++dc[std::size_t(std::min(category, 16))];
            },
            [&](int symbol, std::uint32_t) { ++ac[std::size_t(symbol)]; });
    });
}

void EncodeBand(const CTurnedScan& scan, const JpegHuffmanCodes codes[4], std::size_t capacity, Band& band)
{
    band.bytes.reset(new (std::nothrow) std::uint8_t[capacity]);
    if (band.bytes) {
        int predictors[4];
        std::copy(band.predictors, band.predictors + 4, predictors);
        JpegBitSink sink;
        sink.out = band.bytes.get();
        sink.free = 64 - band.lead; // zero bits where the band before ends
        ForEachBandBlock(scan, band, [&](int ci, const std::int16_t* block, std::uint64_t nonZero) {
            if (ci < 0) {
                EmitWholeBytes(sink);
                return;
            }
            const ZavJpegTurnComponent& c = scan.Component(ci);
            EncodeQuotients(sink, block, nonZero, codes[DcSlot(c)], codes[AcSlot(c)], predictors[ci]);
        });
        band.length = static_cast<std::size_t>(sink.out - band.bytes.get());
        band.tailBits = 64 - sink.free;
        band.tail = band.tailBits ? static_cast<std::uint8_t>(sink.buffer << (8 - band.tailBits)) : 0;
    }
}

// The bands' bytes one after another into `out`, the bytes two bands share
// joined, the last one padded with ones, then the end of the picture.
void JoinBands(const std::vector<Band>& bands, std::vector<std::uint8_t>& out)
{
    // Each band's bytes, its first one perhaps stuffed; the last bits, stuffed,
    // and the end of the picture.
    std::size_t total = out.size() + 8;
    for (const Band& band : bands)
        total += band.length + 2;
    const std::size_t start = out.size();
    out.resize(total);
    JpegBitSink sink;
    sink.out = out.data() + start;
    std::uint8_t carry = 0;
    int carryBits = 0;
    for (const Band& band : bands) {
        if (band.length == 0) {
            carry |= band.tail;
        } else {
            std::size_t from = 0;
            if (band.lead != 0) // its first byte, begun by the band before, was never stuffed
                EmitStuffed(sink, static_cast<std::uint8_t>(band.bytes[from++] | carry));
            std::memcpy(sink.out, band.bytes.get() + from, band.length - from);
            sink.out += band.length - from;
        }
        if (band.length != 0)
            carry = band.tail;
        carryBits = band.tailBits;
    }
    sink.buffer = std::uint64_t(carry) >> (8 - carryBits);
    sink.free = 64 - carryBits;
    PadWithOnes(sink);
    *sink.out++ = 0xFF;
    *sink.out++ = JpegMarker::kEndOfImage;
    out.resize(static_cast<std::size_t>(sink.out - out.data()));
}

struct PageRelease
{
    void operator()(void* block) const noexcept { PageFree(block); }
};

struct ReleaseSource
{
    void operator()(ZavJpegTurnSource* source) const noexcept { ZavJpegTurnRelease(source); }
};

// The turned picture's blocks in one baseline scan with tables made for them,
// after its header; nothing when a block cannot be coded so.
std::optional<std::vector<std::uint8_t>> EncodeTurned(const ZavJpegTurnPlan& plan, const ZavJpegTurn& turn,
                                                      IJpegWorkers& workers)
{
    const CTurnedScan scan(plan, turn);
    const std::uint32_t rows = scan.McuRows();
    if (rows == 0 || scan.McusAcross() == 0)
        return std::nullopt;
    const std::uint32_t bandCount = std::min<std::uint32_t>(rows, 4 * (workers.WorkerCount() + 1));
    std::vector<Band> bands(bandCount);
    std::vector<std::size_t> firstBlock(bandCount + 1);
    for (std::uint32_t b = 0; b < bandCount; ++b) {
        bands[b].firstRow = std::uint32_t(std::uint64_t(rows) * b / bandCount);
        bands[b].endRow = std::uint32_t(std::uint64_t(rows) * (b + 1) / bandCount);
        scan.PredictorsAt(bands[b].firstRow, bands[b].predictors);
        firstBlock[b + 1] = firstBlock[b] + PlaceBand(scan, bands[b]);
    }
    // One block for all bands, as large as the coefficients: the allocator
    // keeps it for the next photo, whose turn so meets no fresh pages.
    const std::size_t blockCount = firstBlock[bandCount];
    const std::unique_ptr<void, PageRelease> turnedBlocks(
        PageAllocUncleared(blockCount * (64 * sizeof(std::int16_t) + sizeof(std::uint64_t))));
    if (!turnedBlocks)
        return std::nullopt;
    for (std::uint32_t b = 0; b < bandCount; ++b) {
        bands[b].blocks = static_cast<std::int16_t*>(turnedBlocks.get()) + firstBlock[b] * 64;
        bands[b].nonZero = reinterpret_cast<std::uint64_t*>(static_cast<std::int16_t*>(turnedBlocks.get()) +
                                                            blockCount * 64) +
                           firstBlock[b];
    }
    workers.ForEach(bandCount, [&](std::size_t b) { CountBand(scan, bands[b]); });
    SymbolCounts counts{};
    for (const Band& band : bands) {
        if (!band.plausible)
            return std::nullopt;
        for (std::size_t t = 0; t < counts.size(); ++t)
            for (std::size_t s = 0; s < 257; ++s)
                counts[t][s] += band.counts[t][s];
    }
    HuffmanTable tables[4];
    JpegHuffmanCodes codes[4];
    for (int t = 0; t < 4; ++t)
        if (std::any_of(counts[std::size_t(t)].begin(), counts[std::size_t(t)].end(),
                        [](std::uint32_t n) { return n != 0; })) {
            std::optional<HuffmanTable> table = OptimalTable(counts[std::size_t(t)]);
            if (!table)
                return std::nullopt;
            tables[t] = std::move(*table);
            codes[t] = MakeJpegHuffmanCodes(tables[t].bits.data(), tables[t].values.data());
        }
    // Where each band starts within its first byte: the bits before it, known from the counts.
    std::uint64_t bitsBefore = 0;
    std::vector<std::size_t> capacity(bandCount);
    for (std::uint32_t b = 0; b < bandCount; ++b) {
        std::uint64_t bits = 0;
        for (std::size_t t = 0; t < 4; ++t)
            for (std::size_t s = 0; s < 256; ++s)
                bits += std::uint64_t(bands[b].counts[t][s]) * codes[t].length[s];
        bands[b].lead = static_cast<int>(bitsBefore % 8);
        // Every byte stuffed at worst, and room for the sink's wide stores.
        capacity[b] = std::size_t((bands[b].lead + bits + 7) / 8 * 2 + 16);
        bitsBefore += bits;
    }
    workers.ForEach(bandCount, [&](std::size_t b) { EncodeBand(scan, codes, capacity[b], bands[b]); });
    if (std::any_of(bands.begin(), bands.end(), [](const Band& band) { return !band.bytes; }))
        return std::nullopt;
    std::vector<std::uint8_t> stream = TurnedHeader(plan, tables);
    // The segments came across as they were: their orientation would turn
    // the picture a second time.
    if (!RecordJpegUpright(stream))
        return std::nullopt;
    JoinBands(bands, stream);
    return stream;
}

static_assert(kMaxUprightTrim == ZAV_JPEG_MAX_TRIM);

} // namespace

std::optional<TurnedJpeg> TurnJpegStreamUpright(std::span<const std::uint8_t> input, int orientation,
                                                IJpegWorkers& workers)
{
    const std::optional<ZavJpegTurn> turn = TurnFor(orientation);
    if (!turn || input.size() < 4)
        return std::nullopt;
    ZavJpegTurnPlan plan{};
    const std::unique_ptr<ZavJpegTurnSource, ReleaseSource> blocks(
        ZavJpegTurnRead(input.data(), input.size(), *turn, kTurnMemoryLimit, &plan));
    if (!blocks)
        return std::nullopt;
    std::optional<std::vector<std::uint8_t>> stream = EncodeTurned(plan, *turn, workers);
    if (!stream)
        return std::nullopt;
    TurnedJpeg turned;
    turned.bytes = std::move(*stream);
    turned.width = plan.width;
    turned.height = plan.height;
    return turned;
}
