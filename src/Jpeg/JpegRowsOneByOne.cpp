#include "Jpeg/JpegRowStrategy.h"

CJpegRowsOneByOne::CJpegRowsOneByOne(const JpegScan& scan, const CJpegColourOutput& colour)
    : m_scan(scan), m_colour(colour)
{
    m_samples.Allocate(scan);
}

JpegRowsStep CJpegRowsOneByOne::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                           JpegOutputBlock& block)
{
    const std::uint32_t rows = m_scan.OutputRowsOf(cursor.Row());
    const std::uint64_t bytes = rows * m_scan.RowBytes();
    if (cursor.AtRowStart() && !block.Takes(bytes))
        return JpegRowsStep::Full;
    const std::array<std::uint8_t*, 4>& planes = m_samples.Planes();
    const auto step = cursor.DecodeRow(
        reader, [&](JpegBitReader& r, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu) {
            return DecodeJpegMcu(m_scan, r, predictors, planes, mcu, m_block);
        });
    if (step != CJpegEntropyCursor::RowStep::Done)
        return step == CJpegEntropyCursor::RowStep::NeedMore ? JpegRowsStep::NeedMore : JpegRowsStep::Error;
    m_colour.WriteRows(block.Next(), rows, 0, m_scan.outWidth, planes);
    block.Add(bytes, rows);
    cursor.NextRow();
    return JpegRowsStep::Progress;
}
