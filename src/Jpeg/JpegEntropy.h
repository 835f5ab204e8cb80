// The entropy-decoding stage of the own decoder: where markers stand in the
// entropy-coded data, one bit reader over that data, the Huffman decoding of a
// block's coefficients, and the cursor that walks the MCUs of a row or of a
// restart interval decoded apart, takes the restart markers and keeps its
// place between chunks.
#pragma once

#include "Jpeg/JpegFlow.h"
#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegScan.h"

#include <array>
#include <cstddef>
#include <cstdint>

// Entropy-coded data stores an 0xFF data byte as 0xFF 0x00; an 0xFF followed
// by any other byte begins a marker. What the pair at `p`, an 0xFF, is: cut by
// the end of the data, a stuffed data byte, or a marker.
enum class JpegFFPair { Cut, Stuffed, Marker };
inline JpegFFPair JpegFFPairAt(const std::uint8_t* p, const std::uint8_t* end)
{
    if (end - p < 2)
        return JpegFFPair::Cut;
    return p[1] == 0 ? JpegFFPair::Stuffed : JpegFFPair::Marker;
}

// Where the restart interval after the one whose entropy-coded data starts at
// `p` begins: past the restart marker that ends it; null where the data ends
// before one is known or another marker stands there.
const std::uint8_t* NextJpegIntervalStart(const std::uint8_t* p, const std::uint8_t* end);

// Why a bit reader appends zeros rather than data.
enum class JpegReaderStop : std::uint8_t {
    Reading,   // data still comes
    DataEnded, // the data given (so far) ran out
    AtMarker,  // a marker stands at p
};

struct JpegBitReader
{
    const std::uint8_t* p;
    const std::uint8_t* end;
    std::uint64_t acc; // valid bits left-aligned
    int bits;
    int zeros; // zero bits appended past the data, at the low end of the valid bits
    JpegReaderStop stop;

    // At least 57 bits, zeros standing in where the data ends or a marker stands.
    void Fill();
    bool UsedPadding() const { return bits < zeros; }
    // Before a unit the data may have cut: the zeros go, and the data is looked at again.
    void StartUnit()
    {
        bits -= zeros;
        zeros = 0;
        stop = JpegReaderStop::Reading;
    }
    // Nothing but padding before a restart marker at p.
    bool AtRestart() const
    {
        return bits - zeros < 8 && end - p >= 2 && p[0] == 0xFF && IsJpegRestartMarker(p[1]);
    }
    // Reads on from `from` with nothing held.
    void ResyncAt(const std::uint8_t* from)
    {
        p = from;
        acc = 0;
        bits = zeros = 0;
        stop = JpegReaderStop::Reading;
    }
};

// Decodes a block's coefficients, dequantised, in natural order into `block`
// (which must be clear), and which of its coefficient rows hold anything into
// `nonZeroRows`. A component shown one sample a block keeps only its DC term. False
// for a code the tables do not hold or a run past the block.
bool DecodeJpegBlock(JpegBitReader& reader, const JpegScanComponent& component, std::int32_t& predictor,
                     std::int32_t* block, unsigned& nonZeroRows);

// Where the scan stands between calls: the MCU to decode next, the bits the
// reader held and the DC predictors.
class CJpegEntropyCursor
{
public:
    void Start(const JpegScan& scan);
    JpegBitReader ReaderAt(const std::uint8_t* p, const std::uint8_t* end) const
    {
        return JpegBitReader{p, end, m_acc, m_bits, 0, JpegReaderStop::Reading};
    }
    void Keep(const JpegBitReader& reader)
    {
        m_acc = reader.acc;
        m_bits = reader.bits - reader.zeros;
    }
    std::uint32_t Row() const { return m_mcuRow; }
    bool AtRowStart() const { return m_mcuInRow == 0; }
    void NextRow()
    {
        m_mcuInRow = 0;
        ++m_mcuRow;
    }
    // Where the data of the row about to be decoded begins, when rows are
    // restart intervals and the reader stands at the row's start with
    // nothing held; null otherwise.
    const std::uint8_t* IntervalStart(const JpegBitReader& reader) const
    {
        if (!m_rowsAreIntervals || !AtRowStart())
            return nullptr;
        if (m_mcuRow == 0)
            return reader.bits == 0 ? reader.p : nullptr;
        return reader.AtRestart() ? reader.p + kRestartMarkerBytes : nullptr;
    }
    // A cursor at the start of row `row`, a restart interval decoded apart
    // from this cursor's place.
    CJpegEntropyCursor AtInterval(std::uint32_t row) const
    {
        CJpegEntropyCursor at = *this;
        at.m_mcuRow = row;
        at.m_mcuInRow = 0;
        at.m_toRestart = m_restartInterval;
        at.m_acc = 0;
        at.m_bits = 0;
        at.m_predictors.fill(0);
        return at;
    }
    // After an interval decoded apart: true when nothing but padding stands
    // between its data and the restart marker before `next`, the next
    // interval's start.
    bool EndsBefore(JpegBitReader& r, const std::uint8_t* next)
    {
        return TakeRestart(r) == JpegFlow::Progress && r.p == next;
    }
    // `count` rows, each one restart interval, were decoded elsewhere; the
    // reader goes on at the restart marker before `next`, the next
    // interval's start.
    void SkipRows(std::uint32_t count, JpegBitReader& reader, const std::uint8_t* next)
    {
        m_mcuRow += count;
        m_toRestart = 0;
        m_predictors.fill(0);
        reader.ResyncAt(next - kRestartMarkerBytes);
    }

    // Decodes the rest of the current row of MCUs, `decode(reader, predictors,
    // mcu)` decoding each (Progress once the row is whole); on MoreData the
    // reader and the predictors stand where the MCU the data cut began.
    template <class DecodeMcu> JpegFlow DecodeRow(JpegBitReader& r, DecodeMcu&& decode);

private:
    static constexpr std::size_t kRestartMarkerBytes = 2;
    // Past the restart marker at the reader (Progress); MoreData where the
    // data ends before it, Error where none stands there.
    JpegFlow TakeRestart(JpegBitReader& r);

    std::uint32_t m_mcusPerRow = 0;
    std::uint32_t m_restartInterval = 0;
    bool m_rowsAreIntervals = false;
    bool m_restartsRequired = true;
    std::uint32_t m_mcuRow = 0, m_mcuInRow = 0;
    std::uint32_t m_toRestart = 0; // MCUs before the next restart marker
    std::uint64_t m_acc = 0;
    int m_bits = 0;
    std::array<std::int32_t, 4> m_predictors{};
};

template <class DecodeMcu> JpegFlow CJpegEntropyCursor::DecodeRow(JpegBitReader& r, DecodeMcu&& decode)
{
    for (; m_mcuInRow < m_mcusPerRow; ++m_mcuInRow) {
        r.StartUnit();
        const JpegBitReader snapshot = r;
        const std::array<std::int32_t, 4> predictors = m_predictors;
        const std::uint32_t toRestart = m_toRestart;
        auto suspend = [&] {
            r = snapshot;
            m_predictors = predictors;
            m_toRestart = toRestart;
            return JpegFlow::MoreData;
        };
        if (m_restartInterval != 0 && m_toRestart == 0) {
            const JpegFlow restart = TakeRestart(r);
            if (restart == JpegFlow::MoreData)
                return suspend();
            if (restart == JpegFlow::Error && m_restartsRequired)
                return JpegFlow::Error;
            m_toRestart = m_restartInterval;
        }
        const bool ok = decode(r, m_predictors, m_mcuInRow);
        if (r.UsedPadding())
            return r.stop == JpegReaderStop::AtMarker ? JpegFlow::Error : suspend(); // or the data's end
        if (!ok)
            return JpegFlow::Error;
        --m_toRestart;
    }
    return JpegFlow::Progress;
}
