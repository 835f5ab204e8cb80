#include "Jpeg/JpegRowStrategy.h"

#include <algorithm>
#include <atomic>
#include <cstring>

CJpegRowsBetweenRestarts::CJpegRowsBetweenRestarts(const JpegScan& scan, const CJpegColourOutput& colour,
                                                   IJpegWorkers& workers)
    : m_scan(scan), m_colour(colour), m_workers(workers), m_single(scan, colour)
{
}

JpegRowsStep CJpegRowsBetweenRestarts::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                                  JpegOutputBlock& block)
{
    if (cursor.AtRowStart()) {
        switch (DecodeApart(cursor, reader, block)) {
        case Apart::Refused:
            return JpegRowsStep::Error;
        case Apart::Taken:
            return JpegRowsStep::Progress;
        case Apart::OneByOne:
            break;
        }
    }
    return m_single.DecodeRows(cursor, reader, block);
}

std::uint32_t CJpegRowsBetweenRestarts::FindRows(std::uint32_t row, const std::uint8_t* start,
                                                 const std::uint8_t* end, std::uint64_t room,
                                                 RowStarts& starts) const
{
    const std::uint64_t rowBytes = m_scan.RowBytes();
    std::uint32_t count = 0;
    starts[0] = start;
    for (const std::uint8_t* q = start; count < kMostRows && row + count + 1 < m_scan.mcuRows;) {
        const std::uint64_t bytes = m_scan.OutputRowsOf(row + count) * rowBytes;
        if (bytes > room)
            break;
        q = NextJpegIntervalStart(q, end);
        if (q == nullptr)
            break;
        room -= bytes;
        starts[++count] = q;
    }
    return count;
}

CJpegRowsBetweenRestarts::Apart CJpegRowsBetweenRestarts::DecodeApart(CJpegEntropyCursor& cursor,
                                                                      JpegBitReader& reader,
                                                                      JpegOutputBlock& block)
{
    // The picture's last row stays with the one-by-one decoding, which reads
    // what follows the scan.
    const std::uint32_t row = cursor.Row();
    if (row + 2 > m_scan.mcuRows)
        return Apart::OneByOne;
    const std::uint8_t* start = cursor.IntervalStart(reader);
    if (start == nullptr)
        return Apart::OneByOne;
    const std::uint8_t* end = reader.end;
    const std::uint64_t rowBytes = m_scan.RowBytes();
    RowStarts starts;
    const std::uint32_t count = FindRows(row, start, end, block.size - block.written, starts);
    if (count < 2)
        return Apart::OneByOne;

    const std::uint32_t parts = std::min<std::uint32_t>(count, m_workers.WorkerCount() + 1);
    if (m_parts.size() < parts) {
        m_parts.resize(parts);
        for (CJpegRowSamples& samples : m_parts)
            samples.Allocate(m_scan);
    }
    std::array<std::uint64_t, kMostRows + 1> firstByte;
    firstByte[0] = block.written;
    for (std::uint32_t i = 0; i < count; ++i)
        firstByte[i + 1] = firstByte[i] + m_scan.OutputRowsOf(row + i) * rowBytes;
    std::atomic<bool> refused{false};
    std::atomic<std::uint32_t> next{0}; // rows go to the parts as they come free
    m_workers.ForEach(parts, [&](std::size_t part) {
        const std::array<std::uint8_t*, 4>& planes = m_parts[part].Planes();
        alignas(32) std::int32_t coefficients[64];
        std::memset(coefficients, 0, sizeof coefficients);
        for (std::uint32_t i = next++; i < count && !refused.load(std::memory_order_relaxed); i = next++) {
            CJpegEntropyCursor interval = cursor.AtInterval(row + i);
            JpegBitReader r = interval.ReaderAt(starts[i], end);
            const auto step = interval.DecodeRow(
                r, [&](JpegBitReader& at, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu) {
                    return DecodeJpegMcu(m_scan, at, predictors, planes, mcu, coefficients);
                });
            if (step != CJpegEntropyCursor::RowStep::Done || !interval.EndsBefore(r, starts[i + 1])) {
                refused = true;
                break;
            }
            m_colour.WriteRows(block.out + firstByte[i], m_scan.OutputRowsOf(row + i), 0, m_scan.outWidth,
                               planes);
        }
    });
    if (refused)
        return Apart::Refused;
    block.Add(firstByte[count] - firstByte[0],
              static_cast<std::uint32_t>((firstByte[count] - firstByte[0]) / rowBytes));
    cursor.SkipRows(count, reader, starts[count]);
    return Apart::Taken;
}
