#include "Jpeg/JpegRowController.h"

#include "Jpeg/JpegDct.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// Output pixels a row must have before its bands go to the picture pool, and
// the rows of MCUs held for one pass of the pool.
constexpr std::uint32_t kBandedMinWidth = 1024;
constexpr std::uint32_t kHeldRows = 8;

} // namespace

JpegRowMode ChooseJpegRowMode(const JpegScan& scan, unsigned workers, std::uint32_t& bands)
{
    bands = 1;
    // Rows parted by restart markers go to the pool whole, at any size.
    if (scan.RowsAreRestartIntervals() && scan.mcuRows >= 2)
        return JpegRowMode::Intervals;
    // Bands of at least 8 MCUs, where a row is wide enough to be worth it.
    // Only at full size: a reduced decode's transforms cost too little beside
    // its serial entropy-coded data to pay for waking the pool.
    if (scan.reduction == 1 && scan.outWidth >= kBandedMinWidth) {
        bands = std::min(workers + 1, scan.mcusPerRow / 8);
        if (bands >= 2)
            return JpegRowMode::Bands;
        bands = 1;
    }
    return JpegRowMode::OneRow;
}

CJpegRowController::CJpegRowController(const JpegScan& scan, const CJpegColourOutput& colour,
                                       IJpegWorkers& workers)
    : m_scan(scan), m_colour(colour), m_workers(workers),
      m_mode(ChooseJpegRowMode(scan, workers.WorkerCount(), m_bands))
{
    std::size_t blocks = 0;
    switch (m_mode) {
    case JpegRowMode::Bands:
        m_slots = std::min(kHeldRows, scan.mcuRows);
        blocks = std::size_t(m_slots) * scan.mcusPerRow * scan.blocksPerMcu;
        break;
    case JpegRowMode::Intervals:
        m_slots = std::min(kMostApart, workers.WorkerCount() + 1) + 1; // the serial rows' and each part's MCU
        blocks = std::size_t(m_slots) * scan.blocksPerMcu;
        break;
    case JpegRowMode::OneRow:
        blocks = scan.blocksPerMcu;
        break;
    }
    // Blocks on whole cache lines, as the transforms' vector loads want them.
    constexpr std::size_t kLine = 64 / sizeof(std::int32_t);
    m_coefficients.assign(blocks * 64 + kLine, 0);
    const auto misaligned = reinterpret_cast<std::uintptr_t>(m_coefficients.data()) % 64;
    m_blocks = m_coefficients.data() + (misaligned == 0 ? 0 : (64 - misaligned) / sizeof(std::int32_t));
    m_nonZero.assign(blocks, 0);
    m_samples.resize(1);
    Allocate(m_samples[0]);
}

void CJpegRowController::Allocate(RowSamples& samples) const
{
    std::size_t total = 0;
    for (int c = 0; c < m_scan.componentCount; ++c)
        total += m_scan.components[c].planeSize;
    samples.bytes.assign(total, 0);
    std::size_t offset = 0;
    samples.planes.fill(nullptr);
    for (int c = 0; c < m_scan.componentCount; ++c) {
        samples.planes[c] = samples.bytes.data() + offset;
        offset += m_scan.components[c].planeSize;
    }
}

CJpegRowController::McuCoefficients CJpegRowController::SlotMcu(std::uint32_t slot, std::uint32_t mcu)
{
    const std::uint32_t mcusPerSlot = m_mode == JpegRowMode::Bands ? m_scan.mcusPerRow : 1;
    const std::size_t first = (std::size_t(slot) * mcusPerSlot + mcu % mcusPerSlot) * m_scan.blocksPerMcu;
    return {m_blocks + first * 64, m_nonZero.data() + first};
}

bool CJpegRowController::DecodeMcu(JpegBitReader& reader, std::array<std::int32_t, 4>& predictors,
                                   McuCoefficients mcu) const
{
    const bool ok = m_scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int, int, int index) {
        unsigned nonZeroRows = 0;
        const bool decoded =
            DecodeJpegBlock(reader, comp, predictors[c], mcu.blocks + index * 64, nonZeroRows);
        mcu.nonZero[index] = static_cast<std::uint8_t>(nonZeroRows);
        return decoded;
    });
    if (reader.UsedPadding() || !ok)
        std::memset(mcu.blocks, 0, std::size_t(m_scan.blocksPerMcu) * 64 * sizeof(std::int32_t));
    return ok;
}

void CJpegRowController::TransformMcu(McuCoefficients coefficients, const RowSamples& samples,
                                      std::uint32_t mcu) const
{
    const JpegKernels& kernels = *m_scan.kernels;
    m_scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int bx, int by, int index) {
        std::int32_t* block = coefficients.blocks + index * 64;
        const unsigned nonZeroRows = coefficients.nonZero[index];
        std::uint8_t* at = comp.BlockAt(samples.planes[c], mcu, bx, by);
        const int stride = static_cast<int>(comp.stride);
        if (comp.blockWidth == 8 && comp.blockHeight == 8)
            kernels.inverse(block, nonZeroRows, at, stride);
        else
            JpegDct::InverseReduced(kernels.inverse, block, nonZeroRows, comp.blockWidth, comp.blockHeight,
                                    at, stride);
        // A whole clear costs less than a mispredicted choice of rows.
        std::memset(block, 0, nonZeroRows == 1 ? 8 * sizeof(std::int32_t) : 64 * sizeof(std::int32_t));
        return true;
    });
}

JpegFlow CJpegRowController::DecodeRowToSamples(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                                const RowSamples& samples, McuCoefficients scratch) const
{
    return cursor.DecodeRow(
        reader, [&](JpegBitReader& r, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu) {
            if (!DecodeMcu(r, predictors, scratch))
                return false;
            if (!r.UsedPadding()) // else decoded again from the snapshot, once the data is there
                TransformMcu(scratch, samples, mcu);
            return true;
        });
}

JpegFlow CJpegRowController::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                        CJpegOutputBlock& block)
{
    switch (m_mode) {
    case JpegRowMode::Bands:
        return DecodeIntoBand(cursor, reader, block);
    case JpegRowMode::Intervals:
        if (cursor.AtRowStart())
            return DecodeApart(cursor, reader, block);
        break;
    case JpegRowMode::OneRow:
        break;
    }
    return DecodeOneRow(cursor, reader, block);
}

JpegFlow CJpegRowController::DecodeOneRow(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                          CJpegOutputBlock& block)
{
    // Also a row taken up again in a later call: its block may be another.
    const std::uint32_t rows = m_scan.OutputRowsOf(cursor.Row());
    if (!block.Takes(rows))
        return JpegFlow::BlockFull;
    const JpegFlow flow = DecodeRowToSamples(cursor, reader, m_samples[0], SlotMcu(0, 0));
    if (flow != JpegFlow::Progress)
        return flow;
    m_colour.WriteRows(block.Take(rows), rows, 0, m_scan.outWidth, m_samples[0].planes);
    cursor.NextRow();
    return JpegFlow::Progress;
}

std::uint32_t CJpegRowController::HeldRows() const
{
    std::uint32_t rows = 0;
    for (std::uint32_t row = m_firstHeld; row < m_firstHeld + m_held; ++row)
        rows += m_scan.OutputRowsOf(row);
    return rows;
}

JpegFlow CJpegRowController::DecodeIntoBand(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                            CJpegOutputBlock& block)
{
    // A row is decoded only where the block takes it beside the rows held,
    // so that they all go into this call's block; a row taken up again in a
    // later call is checked against that call's block.
    const std::uint32_t rows = m_scan.OutputRowsOf(cursor.Row());
    if (cursor.AtRowStart() && (m_held == m_slots || !block.Takes(HeldRows() + rows)) && !WriteHeld(block))
        return JpegFlow::BlockFull;
    if (!block.Takes(HeldRows() + rows))
        return JpegFlow::BlockFull;
    if (m_held == 0)
        m_firstHeld = cursor.Row();
    // Slots go round: a row begun keeps its slot while those before it are written.
    const std::uint32_t slot = (m_firstHeld + m_held) % m_slots;
    const JpegFlow flow = cursor.DecodeRow(
        reader, [&](JpegBitReader& r, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu) {
            return DecodeMcu(r, predictors, SlotMcu(slot, mcu));
        });
    if (flow != JpegFlow::Progress)
        return flow;
    ++m_held;
    cursor.NextRow();
    return JpegFlow::Progress;
}

bool CJpegRowController::WriteHeld(CJpegOutputBlock& block)
{
    if (m_held == 0)
        return true;
    const std::size_t rowBytes = static_cast<std::size_t>(m_scan.RowBytes());
    std::uint8_t* out = block.Take(HeldRows());
    if (out == nullptr)
        return false;
    const RowSamples& samples = m_samples[0]; // one row serves every band: their columns do not overlap
    m_workers.ForEach(m_bands, [&](std::size_t band) {
        const std::uint32_t first = static_cast<std::uint32_t>(band * m_scan.mcusPerRow / m_bands);
        const std::uint32_t end = static_cast<std::uint32_t>((band + 1) * m_scan.mcusPerRow / m_bands);
        const std::uint32_t x0 = std::min(m_scan.outWidth, first * m_scan.outMcuWidth);
        const std::uint32_t x1 = std::min(m_scan.outWidth, end * m_scan.outMcuWidth);
        std::uint8_t* o = out;
        for (std::uint32_t i = 0; i < m_held; ++i) {
            const std::uint32_t row = m_firstHeld + i;
            for (std::uint32_t mcu = first; mcu < end; ++mcu)
                TransformMcu(SlotMcu(row % m_slots, mcu), samples, mcu);
            const std::uint32_t rows = m_scan.OutputRowsOf(row);
            m_colour.WriteRows(o, rows, x0, x1, samples.planes);
            o += rows * rowBytes;
        }
    });
    m_firstHeld += m_held;
    m_held = 0;
    return true;
}

std::uint32_t CJpegRowController::FindRows(std::uint32_t row, const std::uint8_t* start,
                                           const std::uint8_t* end, std::uint64_t room,
                                           RowStarts& starts) const
{
    std::uint32_t count = 0;
    starts[0] = start;
    for (const std::uint8_t* q = start; count < kMostApart && row + count + 1 < m_scan.mcuRows;) {
        const std::uint32_t rows = m_scan.OutputRowsOf(row + count);
        if (rows > room)
            break;
        q = NextJpegIntervalStart(q, end);
        if (q == nullptr)
            break;
        room -= rows;
        starts[++count] = q;
    }
    return count;
}

JpegFlow CJpegRowController::DecodeApart(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                         CJpegOutputBlock& block)
{
    // The picture's last row stays with the one-by-one decoding, which reads
    // what follows the scan; so does a row that no other row joins.
    const std::uint32_t row = cursor.Row();
    if (row + 2 > m_scan.mcuRows)
        return DecodeOneRow(cursor, reader, block);
    const std::uint8_t* start = cursor.IntervalStart(reader);
    if (start == nullptr)
        return DecodeOneRow(cursor, reader, block);
    const std::uint8_t* end = reader.end;
    const std::uint64_t rowBytes = m_scan.RowBytes();
    RowStarts starts;
    const std::uint32_t count = FindRows(row, start, end, block.RoomRows(), starts);
    if (count < 2)
        return DecodeOneRow(cursor, reader, block);
    std::array<std::uint64_t, kMostApart + 1> firstByte;
    firstByte[0] = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        firstByte[i + 1] = firstByte[i] + m_scan.OutputRowsOf(row + i) * rowBytes;
    // A refused row refuses the stream, and with it what this call wrote.
    std::uint8_t* out = block.Take(firstByte[count] / rowBytes);
    if (out == nullptr)
        return DecodeOneRow(cursor, reader, block);

    const std::uint32_t parts = std::min<std::uint32_t>(count, m_slots - 1);
    if (m_samples.size() < parts + 1) {
        m_samples.resize(parts + 1);
        for (RowSamples& samples : m_samples)
            if (samples.bytes.empty())
                Allocate(samples);
    }
    std::atomic<bool> refused{false};
    std::atomic<std::uint32_t> next{0}; // rows go to the parts as they come free
    m_workers.ForEach(parts, [&](std::size_t part) {
        const RowSamples& samples = m_samples[part + 1];
        const McuCoefficients scratch = SlotMcu(static_cast<std::uint32_t>(part + 1), 0);
        for (std::uint32_t i = next++; i < count && !refused.load(std::memory_order_relaxed); i = next++) {
            CJpegEntropyCursor interval = cursor.AtInterval(row + i);
            JpegBitReader r = interval.ReaderAt(starts[i], end);
            if (DecodeRowToSamples(interval, r, samples, scratch) != JpegFlow::Progress ||
                !interval.EndsBefore(r, starts[i + 1])) {
                refused = true;
                break;
            }
            m_colour.WriteRows(out + firstByte[i], m_scan.OutputRowsOf(row + i), 0, m_scan.outWidth,
                               samples.planes);
        }
    });
    if (refused)
        return JpegFlow::Error;
    cursor.SkipRows(count, reader, starts[count]);
    return JpegFlow::Progress;
}
