/*
 * Decodes the scan one row of MCUs at a time into a single row of sample planes, then
 * colour-converts that row into the caller's output block. Room for the row's picture rows is
 * checked before any decoding, and the cursor moves to the next row only after the row has been
 * written.
 */
#include "Jpeg/JpegRowStrategy.h"

CJpegRowsOneByOne::CJpegRowsOneByOne(const JpegScan& scan, const CJpegColourOutput& colour)
    : m_scan(scan), m_colour(colour)
{
    m_samples.Allocate(scan);
}

JpegFlow CJpegRowsOneByOne::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                       CJpegOutputBlock& block)
{
    // Also a row taken up again in a later call: its block may be another.
    const std::uint32_t rows = m_scan.OutputRowsOf(cursor.Row());
    if (!block.Takes(rows))
        return JpegFlow::BlockFull;
    const std::array<std::uint8_t*, 4>& planes = m_samples.Planes();
    const JpegFlow flow = cursor.DecodeRow(
        reader, [&](JpegBitReader& r, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu) {
            return DecodeJpegMcu(m_scan, r, predictors, planes, mcu, m_block);
        });
    // On MoreData or an error NextRow is not called, so the next call asks for this same row
    // again.
    if (flow != JpegFlow::Progress)
        return flow;
    m_colour.WriteRows(block.Take(rows), rows, 0, m_scan.outWidth, planes);
    cursor.NextRow();
    return JpegFlow::Progress;
}
