#include "Jpeg/JpegEntropy.h"

#include "Jpeg/JpegTables.h"

#include <algorithm>
#include <cstring>

void JpegBitReader::Fill()
{
    // Whole bytes up to 64 bits from one load, where none of the eight is 0xFF.
    if (stop == JpegReaderStop::Reading && bits >= 0 && bits <= 56 && end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t inverted = ~word;
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            const int count = (64 - bits) / 8;
            acc |= (__builtin_bswap64(word) >> bits) & (~std::uint64_t(0) << (64 - bits - 8 * count));
            p += count;
            bits += 8 * count;
            return;
        }
    }
    while (bits <= 56) {
        if (stop != JpegReaderStop::Reading) {
            bits += 8; // zeros stand in for data not given (yet)
            zeros += 8;
            continue;
        }
        if (p >= end) {
            stop = JpegReaderStop::DataEnded;
            continue;
        }
        const std::uint8_t b = *p;
        if (b == 0xFF) {
            const JpegFFPair pair = JpegFFPairAt(p, end);
            if (pair != JpegFFPair::Stuffed) {
                stop = pair == JpegFFPair::Cut ? JpegReaderStop::DataEnded : JpegReaderStop::AtMarker;
                continue;
            }
            p += 2;
        } else {
            ++p;
        }
        acc |= std::uint64_t(b) << (56 - bits);
        bits += 8;
    }
}

namespace {

// The first marker in entropy-coded data from `p` on; null where the data
// ends before one is known.
const std::uint8_t* FindMarker(const std::uint8_t* p, const std::uint8_t* end)
{
    while (p < end) {
        const auto* f =
            static_cast<const std::uint8_t*>(std::memchr(p, 0xFF, static_cast<std::size_t>(end - p)));
        if (f == nullptr)
            return nullptr;
        switch (JpegFFPairAt(f, end)) {
        case JpegFFPair::Cut:
            return nullptr;
        case JpegFFPair::Marker:
            return f;
        case JpegFFPair::Stuffed:
            p = f + 2;
            break;
        }
    }
    return nullptr;
}

} // namespace

const std::uint8_t* NextJpegIntervalStart(const std::uint8_t* p, const std::uint8_t* end)
{
    const std::uint8_t* marker = FindMarker(p, end);
    return marker != nullptr && IsJpegRestartMarker(marker[1]) ? marker + 2 : nullptr;
}

namespace {

// The bits of a block's decoding in locals, which the stores into the block
// cannot alias; the reader itself is touched only to refill.
struct LocalBits
{
    std::uint64_t acc;
    int bits;
};

// Decodes one symbol; -1 for a code the table does not hold. The caller keeps
// at least 32 bits in the reader.
inline int DecodeSymbol(LocalBits& r, const JpegHuffmanTable& table)
{
    const std::uint16_t entry = table.lookahead[r.acc >> (64 - JpegHuffmanTable::kLookaheadBits)];
    if (entry != 0) {
        const int length = entry >> 8;
        r.acc <<= length;
        r.bits -= length;
        return entry & 0xFF;
    }
    for (int length = JpegHuffmanTable::kLookaheadBits + 1; length <= 16; ++length) {
        const std::int32_t code = static_cast<std::int32_t>(r.acc >> (64 - length));
        if (code <= table.maxCode[length]) {
            const std::int32_t index = table.valuePointer[length] + code - table.minCode[length];
            if (index < 0 || index > 255)
                return -1;
            r.acc <<= length;
            r.bits -= length;
            return table.values[index];
        }
    }
    return -1;
}

inline std::int32_t ReceiveExtend(LocalBits& r, int size)
{
    if (size == 0)
        return 0;
    const std::int32_t value = static_cast<std::int32_t>(r.acc >> (64 - size));
    r.acc <<= size;
    r.bits -= size;
    // Without a branch: the sign of a coefficient is a coin toss.
    const std::int32_t negative =
        static_cast<std::int32_t>((static_cast<std::uint32_t>(value) >> (size - 1)) & 1) - 1;
    return value + (negative & (static_cast<std::int32_t>(~std::uint32_t(0) << size) + 1));
}

inline std::int32_t Dequantise(std::int64_t value, std::int32_t q)
{
    const std::int64_t v = value * q;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(v, -(std::int64_t(1) << 30), std::int64_t(1) << 30));
}

// With DcOnly, the AC coefficients are read past.
template <bool DcOnly>
bool DecodeBlock(JpegBitReader& r, const JpegScanComponent& comp, std::int32_t& predictor,
                 std::int32_t* block, unsigned& nonZeroRows)
{
    LocalBits b{r.acc, r.bits};
    auto refill = [&] {
        if (b.bits < 32) {
            r.acc = b.acc;
            r.bits = b.bits;
            r.Fill();
            b.acc = r.acc;
            b.bits = r.bits;
        }
    };
    auto finish = [&](bool ok, unsigned rows) {
        r.acc = b.acc;
        r.bits = b.bits;
        nonZeroRows = rows;
        return ok;
    };
    refill();
    const int dcSize = DecodeSymbol(b, *comp.dc);
    if (dcSize < 0 || dcSize > 15)
        return finish(false, 0);
    const std::int32_t diff = ReceiveExtend(b, dcSize);
    predictor =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(predictor) + static_cast<std::uint32_t>(diff));
    block[0] = Dequantise(predictor, comp.quant[0]);
    unsigned rows = 1;
    const JpegHuffmanTable& ac = *comp.ac;
    for (int k = 1; k < 64;) {
        refill();
        // Most coefficients come whole from the lookahead: small enough that
        // no product with a quantiser needs clamping.
        const std::int32_t fast = ac.coefficients[b.acc >> (64 - JpegHuffmanTable::kLookaheadBits)];
        if (fast != 0) {
            const int bits = fast & 15;
            b.acc <<= bits;
            b.bits -= bits;
            k += (fast >> 4) & 15;
            if (k > 63)
                return finish(false, rows);
            const int natural = JpegTables::kZigzag[k++];
            if constexpr (DcOnly)
                continue;
            block[natural] = (fast >> 8) * comp.quant[natural];
            rows |= 1u << (natural >> 3);
            continue;
        }
        const int symbol = DecodeSymbol(b, ac);
        if (symbol < 0)
            return finish(false, rows);
        const int run = symbol >> 4, size = symbol & 15;
        if (size == 0) {
            if (run != 15)
                break; // end of block
            k += 16;
            continue;
        }
        k += run;
        if (k > 63)
            return finish(false, rows);
        const int natural = JpegTables::kZigzag[k];
        if constexpr (DcOnly) {
            b.acc <<= size;
            b.bits -= size;
            ++k;
            continue;
        }
        block[natural] = Dequantise(ReceiveExtend(b, size), comp.quant[natural]);
        rows |= 1u << (natural >> 3);
        ++k;
    }
    return finish(true, rows);
}

} // namespace

bool DecodeJpegBlock(JpegBitReader& reader, const JpegScanComponent& component, std::int32_t& predictor,
                     std::int32_t* block, unsigned& nonZeroRows)
{
    return component.dcOnly ? DecodeBlock<true>(reader, component, predictor, block, nonZeroRows)
                            : DecodeBlock<false>(reader, component, predictor, block, nonZeroRows);
}

void CJpegEntropyCursor::Start(const JpegScan& scan)
{
    m_mcusPerRow = scan.mcusPerRow;
    m_restartInterval = scan.restartInterval;
    m_rowsAreIntervals = scan.RowsAreRestartIntervals();
    // A frame of one MCU row was written with an interval of 1 and no markers
    // inside the row: there the markers are optional.
    m_restartsRequired = scan.mcuRows > 1;
    m_mcuRow = m_mcuInRow = 0;
    m_toRestart = scan.restartInterval;
    m_acc = 0;
    m_bits = 0;
    m_predictors.fill(0);
}

// The markers' sequence is not checked.
JpegFlow CJpegEntropyCursor::TakeRestart(JpegBitReader& r)
{
    r.Fill();
    if (r.AtRestart()) {
        r.ResyncAt(r.p + 2);
        m_predictors.fill(0);
        return JpegFlow::Progress;
    }
    return r.bits - r.zeros < 8 && r.stop == JpegReaderStop::DataEnded ? JpegFlow::MoreData : JpegFlow::Error;
}
