#include "Jpeg/JpegRowStrategy.h"

#include <algorithm>
#include <cstring>

CJpegRowsInBands::CJpegRowsInBands(const JpegScan& scan, const CJpegColourOutput& colour,
                                   IJpegWorkers& workers, std::uint32_t bands, std::uint32_t slots)
    : m_scan(scan), m_colour(colour), m_workers(workers), m_bands(bands), m_slots(slots)
{
    const std::size_t blocks = std::size_t(slots) * scan.mcusPerRow * scan.blocksPerMcu;
    m_coefficients.assign(blocks * 64, 0);
    m_nonZero.assign(blocks, 0);
    m_samples.Allocate(scan);
}

JpegRowsStep CJpegRowsInBands::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                          JpegOutputBlock& block)
{
    if (cursor.AtRowStart()) {
        const std::uint64_t bytes = m_scan.OutputRowsOf(cursor.Row()) * m_scan.RowBytes();
        if (m_held > 0 && (m_held == m_slots || !block.Takes(HeldBytes() + bytes)))
            WriteHeld(block);
        if (!block.Takes(HeldBytes() + bytes))
            return JpegRowsStep::Full;
        if (m_held == 0)
            m_firstHeld = cursor.Row();
    }
    const auto step =
        cursor.DecodeRow(reader, [&](JpegBitReader& r, std::array<std::int32_t, 4>& predictors,
                                     std::uint32_t mcu) { return DecodeMcu(r, predictors, mcu); });
    if (step != CJpegEntropyCursor::RowStep::Done)
        return step == CJpegEntropyCursor::RowStep::NeedMore ? JpegRowsStep::NeedMore : JpegRowsStep::Error;
    ++m_held;
    cursor.NextRow();
    return JpegRowsStep::Progress;
}

void CJpegRowsInBands::Finish(JpegOutputBlock& block)
{
    if (m_held > 0)
        WriteHeld(block);
}

// Only the coefficients now; the bands transform them.
bool CJpegRowsInBands::DecodeMcu(JpegBitReader& r, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu)
{
    const std::size_t firstBlock = (std::size_t(m_held) * m_scan.mcusPerRow + mcu) * m_scan.blocksPerMcu;
    std::int32_t* coefficients = m_coefficients.data() + firstBlock * 64;
    const bool ok = m_scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int, int, int index) {
        unsigned nonZeroRows = 0;
        const bool decoded = DecodeJpegBlock(r, comp, predictors[c], coefficients + index * 64, nonZeroRows);
        m_nonZero[firstBlock + index] = static_cast<std::uint8_t>(nonZeroRows);
        return decoded;
    });
    if (r.UsedPadding() || !ok) // decoded again from the snapshot, or not at all
        std::memset(coefficients, 0, std::size_t(m_scan.blocksPerMcu) * 64 * sizeof(std::int32_t));
    return ok;
}

std::uint64_t CJpegRowsInBands::HeldBytes() const
{
    std::uint64_t rows = 0;
    for (std::uint32_t row = m_firstHeld; row < m_firstHeld + m_held; ++row)
        rows += m_scan.OutputRowsOf(row);
    return rows * m_scan.RowBytes();
}

void CJpegRowsInBands::WriteHeld(JpegOutputBlock& block)
{
    const std::size_t rowBytes = static_cast<std::size_t>(m_scan.RowBytes());
    const std::uint64_t bytes = HeldBytes();
    std::uint8_t* out = block.Next();
    const std::array<std::uint8_t*, 4>& planes = m_samples.Planes();
    m_workers.ForEach(m_bands, [&](std::size_t band) {
        const std::uint32_t first = static_cast<std::uint32_t>(band * m_scan.mcusPerRow / m_bands);
        const std::uint32_t end = static_cast<std::uint32_t>((band + 1) * m_scan.mcusPerRow / m_bands);
        const std::uint32_t x0 = std::min(m_scan.outWidth, first * m_scan.outMcuWidth);
        const std::uint32_t x1 = std::min(m_scan.outWidth, end * m_scan.outMcuWidth);
        std::uint8_t* o = out;
        for (std::uint32_t slot = 0; slot < m_held; ++slot) {
            const std::uint32_t rows = m_scan.OutputRowsOf(m_firstHeld + slot);
            TransformColumns(slot, first, end);
            m_colour.WriteRows(o, rows, x0, x1, planes);
            o += rows * rowBytes;
        }
    });
    block.Add(bytes, static_cast<std::uint32_t>(bytes / rowBytes));
    m_firstHeld += m_held;
    m_held = 0;
}

void CJpegRowsInBands::TransformColumns(std::uint32_t slot, std::uint32_t first, std::uint32_t end)
{
    const std::array<std::uint8_t*, 4>& planes = m_samples.Planes();
    for (std::uint32_t mcu = first; mcu < end; ++mcu) {
        const std::size_t firstBlock = (std::size_t(slot) * m_scan.mcusPerRow + mcu) * m_scan.blocksPerMcu;
        m_scan.ForEachBlock([&](int c, const JpegScanComponent& comp, int bx, int by, int index) {
            const std::size_t at = firstBlock + std::size_t(index);
            TransformJpegBlock(m_scan, comp, m_coefficients.data() + at * 64, m_nonZero[at],
                               comp.BlockAt(planes[c], mcu, bx, by));
            return true;
        });
    }
}
