/*
 * Holds rows of MCUs as coefficients, decoded serially from the entropy-coded data, in slots used
 * round-robin by row number. When the slots are full, or the block could not take another row
 * beside them, it transforms and writes every held row in one pass on the pool. In that pass each
 * band takes a range of MCU columns and walks through every held row. DecodeRows decodes at most
 * one row per call into the slot after the held rows, and WriteHeld empties the slots. Because a
 * slot follows from the row number, a row begun but not finished keeps its slot across a flush.
 */
#include "Jpeg/JpegRowStrategy.h"

#include <algorithm>
#include <cstring>

CJpegRowsInBands::CJpegRowsInBands(const JpegScan& scan, const CJpegColourOutput& colour,
                                   IJpegWorkers& workers, std::uint32_t bands, std::uint32_t slots)
    : m_scan(scan), m_colour(colour), m_workers(workers), m_bands(bands), m_slots(slots)
{
    // One slot is a row of MCUs: with 8 slots, 200 MCUs a row and 6 blocks an MCU, that is 9600
    // blocks and 614400 coefficients.
    const std::size_t blocks = std::size_t(slots) * scan.mcusPerRow * scan.blocksPerMcu;
    m_coefficients.assign(blocks * 64, 0);
    m_nonZero.assign(blocks, 0);
    m_samples.Allocate(scan);
}

JpegFlow CJpegRowsInBands::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                      CJpegOutputBlock& block)
{
    // A row is decoded only where the block takes it beside the rows held,
    // so that they all go into this call's block; a row taken up again in a
    // later call is checked against that call's block.
    const std::uint32_t rows = m_scan.OutputRowsOf(cursor.Row());
    // At a row's start the held rows are flushed first when every slot is full or the block cannot
    // take them with the next row; if that flush does not fit, BlockFull keeps them for a later
    // call.
    if (cursor.AtRowStart() && (m_held == m_slots || !block.Takes(HeldRows() + rows)) && !WriteHeld(block))
        return JpegFlow::BlockFull;
    // After a flush HeldRows is zero, so this checks the new row alone; it also catches a row
    // resumed mid-way in a call whose block is smaller.
    if (!block.Takes(HeldRows() + rows))
        return JpegFlow::BlockFull;
    // An empty set of held rows begins at the cursor's row.
    if (m_held == 0)
        m_firstHeld = cursor.Row();
    const JpegFlow flow =
        cursor.DecodeRow(reader, [&](JpegBitReader& r, std::array<std::int32_t, 4>& predictors,
                                     std::uint32_t mcu) { return DecodeMcu(r, predictors, mcu); });
    // m_held is left alone, so a row cut short goes on decoding into the same slot after the held
    // rows when it is taken up again.
    if (flow != JpegFlow::Progress)
        return flow;
    ++m_held;
    cursor.NextRow();
    return JpegFlow::Progress;
}

// Only the coefficients now; the bands transform them.
bool CJpegRowsInBands::DecodeMcu(JpegBitReader& r, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu)
{
    // The slot is the row being decoded, the one after the held rows, modulo the slot count: with
    // 8 slots, first held row 13 and 3 held, row 16 goes to slot 0.
    const std::size_t firstBlock =
        (std::size_t(SlotOf(m_firstHeld + m_held)) * m_scan.mcusPerRow + mcu) * m_scan.blocksPerMcu;
    std::int32_t* coefficients = m_coefficients.data() + firstBlock * 64;
    const bool ok = m_scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int, int, int index) {
        unsigned nonZeroRows = 0;
        const bool decoded = DecodeJpegBlock(r, comp, predictors[c], coefficients + index * 64, nonZeroRows);
        // Kept per block so the transform knows which of the block's coefficient rows hold
        // anything.
        m_nonZero[firstBlock + index] = static_cast<std::uint8_t>(nonZeroRows);
        return decoded;
    });
    if (r.UsedPadding() || !ok) // decoded again from the snapshot, or not at all
        std::memset(coefficients, 0, std::size_t(m_scan.blocksPerMcu) * 64 * sizeof(std::int32_t));
    return ok;
}

std::uint32_t CJpegRowsInBands::HeldRows() const
{
    // Summed row by row because OutputRowsOf is taken for each row of MCUs separately.
    std::uint32_t rows = 0;
    for (std::uint32_t row = m_firstHeld; row < m_firstHeld + m_held; ++row)
        rows += m_scan.OutputRowsOf(row);
    return rows;
}

bool CJpegRowsInBands::WriteHeld(CJpegOutputBlock& block)
{
    if (m_held == 0)
        return true;
    const std::size_t rowBytes = static_cast<std::size_t>(m_scan.RowBytes());
    // All held rows are taken in one piece; when the block refuses, nothing changes and they stay
    // held.
    std::uint8_t* out = block.Take(HeldRows());
    if (out == nullptr)
        return false;
    const std::array<std::uint8_t*, 4>& planes = m_samples.Planes();
    m_workers.ForEach(m_bands, [&](std::size_t band) {
        // Bands split the MCU columns by integer division: 200 MCUs in 3 bands give columns 0–66,
        // 66–133 and 133–200.
        const std::uint32_t first = static_cast<std::uint32_t>(band * m_scan.mcusPerRow / m_bands);
        const std::uint32_t end = static_cast<std::uint32_t>((band + 1) * m_scan.mcusPerRow / m_bands);
        // Pixel columns are clamped to the output width, since the last MCU may reach past the
        // picture's edge.
        const std::uint32_t x0 = std::min(m_scan.outWidth, first * m_scan.outMcuWidth);
        const std::uint32_t x1 = std::min(m_scan.outWidth, end * m_scan.outMcuWidth);
        std::uint8_t* o = out;
        // Each band transforms its columns of one held row into the shared samples and writes them
        // before the next row overwrites them.
        for (std::uint32_t slot = 0; slot < m_held; ++slot) {
            const std::uint32_t rows = m_scan.OutputRowsOf(m_firstHeld + slot);
            TransformColumns(SlotOf(m_firstHeld + slot), first, end);
            m_colour.WriteRows(o, rows, x0, x1, planes);
            o += rows * rowBytes;
        }
    });
    // A row begun after them keeps its slot.
    m_firstHeld += m_held;
    m_held = 0;
    return true;
}

void CJpegRowsInBands::TransformColumns(std::uint32_t slot, std::uint32_t first, std::uint32_t end)
{
    const std::array<std::uint8_t*, 4>& planes = m_samples.Planes();
    for (std::uint32_t mcu = first; mcu < end; ++mcu) {
        // Same layout as DecodeMcu: slot, then MCU within the row, then block within the MCU.
        const std::size_t firstBlock = (std::size_t(slot) * m_scan.mcusPerRow + mcu) * m_scan.blocksPerMcu;
        m_scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int bx, int by, int index) {
            const std::size_t at = firstBlock + std::size_t(index);
            TransformJpegBlock(m_scan, comp, m_coefficients.data() + at * 64, m_nonZero[at],
                               comp.BlockAt(planes[c], mcu, bx, by));
            return true;
        });
    }
}
