/*
 * Decodes several rows of MCUs at once on the worker pool when a restart marker begins every row.
 * It finds the rows whose entropy-coded data lies whole in the reader's buffer and whose pixels
 * fit the block, then takes their room in the block in one piece. Each pool part pulls rows from a
 * shared counter, decodes each with its own cursor and reader, and writes it at a precomputed
 * offset. When fewer than two such rows exist or the block refuses, the rows go to the one-by-one
 * strategy, which also finishes any row resumed mid-way and the picture's last row.
 */
#include "Jpeg/JpegRowStrategy.h"

#include <algorithm>
#include <atomic>
#include <cstring>

CJpegRowsBetweenRestarts::CJpegRowsBetweenRestarts(const JpegScan& scan, const CJpegColourOutput& colour,
                                                   IJpegWorkers& workers)
    : m_scan(scan), m_colour(colour), m_workers(workers), m_single(scan, colour)
{
}

JpegFlow CJpegRowsBetweenRestarts::DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                              CJpegOutputBlock& block)
{
    // Only at a row's start can the rows ahead be split at their restart markers; a row begun in
    // an earlier call is finished by the one-by-one decoding.
    if (cursor.AtRowStart()) {
        switch (DecodeApart(cursor, reader, block)) {
        case Apart::Refused:
            return JpegFlow::Error;
        case Apart::Taken:
            return JpegFlow::Progress;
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
    std::uint32_t count = 0;
    starts[0] = start;
    // The condition keeps the last row out and caps the count so starts never overflows: with 10
    // rows of MCUs from row 7, it stops at count 2 (rows 7 and 8), leaving row 9.
    for (const std::uint8_t* q = start; count < kMostRows && row + count + 1 < m_scan.mcuRows;) {
        const std::uint32_t rows = m_scan.OutputRowsOf(row + count);
        if (rows > room)
            break;
        // A row counts only once the start of the interval after it is found before end, so a null
        // result leaves the row uncounted and room is debited only for counted rows.
        q = NextJpegIntervalStart(q, end);
        if (q == nullptr)
            break;
        room -= rows;
        starts[++count] = q;
    }
    return count;
}

CJpegRowsBetweenRestarts::Apart CJpegRowsBetweenRestarts::DecodeApart(CJpegEntropyCursor& cursor,
                                                                      JpegBitReader& reader,
                                                                      CJpegOutputBlock& block)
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
    const std::uint32_t count = FindRows(row, start, end, block.RoomRows(), starts);
    // A single row gains nothing from the pool, so two is the least worth parting.
    if (count < 2)
        return Apart::OneByOne;
    // firstByte[i] is row i's offset in the taken output: with rowBytes 4000 and rows of 16, 16
    // and 8 output rows, the offsets are 0, 64000, 128000 and 160000, the last being the whole
    // size.
    std::array<std::uint64_t, kMostRows + 1> firstByte;
    firstByte[0] = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        firstByte[i + 1] = firstByte[i] + m_scan.OutputRowsOf(row + i) * rowBytes;
    // A refused row refuses the stream, and with it what this call wrote.
    std::uint8_t* out = block.Take(firstByte[count] / rowBytes);
    // Nothing has been decoded yet, so falling back here leaves the cursor and reader as they were
    // for the one-by-one path.
    if (out == nullptr)
        return Apart::OneByOne;

    // One part more than the worker count, and never more parts than rows.
    const std::uint32_t parts = std::min<std::uint32_t>(count, m_workers.WorkerCount() + 1);
    // When the list grows, every row of samples in it is allocated again for this scan.
    if (m_parts.size() < parts) {
        m_parts.resize(parts);
        for (CJpegRowSamples& samples : m_parts)
            samples.Allocate(m_scan);
    }
    std::atomic<bool> refused{false};
    std::atomic<std::uint32_t> next{0}; // rows go to the parts as they come free
    m_workers.ForEach(parts, [&](std::size_t part) {
        const std::array<std::uint8_t*, 4>& planes = m_parts[part].Planes();
        // Each part has its own coefficient block, cleared once before any MCU is decoded into it
        // and reused for every MCU of the rows this part takes.
        alignas(32) std::int32_t coefficients[64];
        std::memset(coefficients, 0, sizeof coefficients);
        // The shared counter hands out rows as parts come free; a refusal seen by any part keeps
        // the others from starting further rows.
        for (std::uint32_t i = next++; i < count && !refused.load(std::memory_order_relaxed); i = next++) {
            // Each row gets its own cursor and its own reader from its recorded start, so the
            // parts share no decoding state.
            CJpegEntropyCursor interval = cursor.AtInterval(row + i);
            JpegBitReader r = interval.ReaderAt(starts[i], end);
            const JpegFlow flow = interval.DecodeRow(
                r, [&](JpegBitReader& at, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu) {
                    return DecodeJpegMcu(m_scan, at, predictors, planes, mcu, coefficients);
                });
            // A row must decode fully and end before the next row's recorded start; otherwise its
            // data disagrees with the markers found and the whole batch is refused.
            if (flow != JpegFlow::Progress || !interval.EndsBefore(r, starts[i + 1])) {
                refused = true;
                break;
            }
            // Every row is written at its own offset, so the order in which the parts finish does
            // not matter.
            m_colour.WriteRows(out + firstByte[i], m_scan.OutputRowsOf(row + i), 0, m_scan.outWidth, planes);
        }
    });
    if (refused)
        return Apart::Refused;
    // The cursor and reader jump past every decoded row to starts[count], where the next row's
    // data begins.
    cursor.SkipRows(count, reader, starts[count]);
    return Apart::Taken;
}
