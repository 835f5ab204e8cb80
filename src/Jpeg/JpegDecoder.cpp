#include "Jpeg/JpegDecoder.h"

#include <algorithm>
#include <utility>

CJpegDecoder::CJpegDecoder(IJpegWorkers& workers) : m_workers(workers)
{
}

CJpegDecoder::~CJpegDecoder() = default;

void CJpegDecoder::Reset()
{
    m_phase = Phase::Idle;
    m_input.Clear();
    m_rows.reset();
    m_colour.Release();
}

void CJpegDecoder::StartStream()
{
    Reset();
    m_phase = Phase::StartOfImage;
    m_frame = JpegFrame{};
}

void CJpegDecoder::SetReduction(int reduction)
{
    SetReduction([reduction](std::uint32_t, std::uint32_t) { return reduction; });
}

void CJpegDecoder::SetReduction(ReductionChooser chooser)
{
    m_chooseReduction = std::move(chooser);
}

std::uint64_t CJpegDecoder::OutputBlockFor(std::uint32_t pictureRows) const
{
    if (m_phase != Phase::Scan)
        return 0;
    const std::uint32_t mcuRows =
        std::clamp((pictureRows + m_scan.outMcuHeight - 1) / m_scan.outMcuHeight, 1u, m_scan.mcuRows);
    return std::uint64_t(mcuRows) * m_scan.outMcuHeight * m_scan.RowBytes();
}

int CJpegDecoder::Decode(const uint8_t* chunk, uint32_t chunkLength, uint8_t* out, uint32_t outSize,
                         uint32_t& written, uint32_t& width, uint32_t& height, uint32_t& rowWidth,
                         uint32_t& rowsWritten)
{
    written = 0;
    rowsWritten = 0;
    width = height = rowWidth = 0;
    if (m_phase == Phase::Idle)
        StartStream();
    auto fail = [&] {
        written = 0; // rows of a refused stream are not handed out
        rowsWritten = 0;
        Reset();
        return JpegDecodeError;
    };
    if ((chunk == nullptr && chunkLength > 0) || (out == nullptr && outSize > 0))
        return fail();
    if (!m_input.Take(chunk, chunkLength))
        return fail(); // not the chunk that filled the block

    JpegOutputBlock block{out, outSize, 0, 0};
    const Step step = Run(block);
    written = block.written;
    rowsWritten = block.rows;
    if (step == Step::Error)
        return fail();
    if (m_phase == Phase::Scan) {
        width = m_scan.outWidth;
        height = m_scan.outHeight;
        rowWidth = static_cast<uint32_t>(m_scan.RowBytes());
    }
    switch (step) {
    case Step::Done:
        Reset();
        return JpegDecodeComplete;
    case Step::Full:
        m_input.Suspend();
        return JpegDecodeBlockFull;
    default:
        m_input.Carry();
        return rowsWritten > 0 ? JpegDecodeRows : JpegDecodeMoreData;
    }
}

CJpegDecoder::Step CJpegDecoder::Run(JpegOutputBlock& block)
{
    const uint8_t* data = m_input.Data();
    const size_t size = m_input.Size();
    size_t& pos = m_input.Position();
    auto step = [](JpegMarkerStep s) { return s == JpegMarkerStep::NeedMore ? Step::NeedMore : Step::Error; };
    if (m_phase == Phase::StartOfImage) {
        const JpegMarkerStep start = ReadJpegStart(data, size, pos);
        if (start != JpegMarkerStep::Scan)
            return step(start);
        m_phase = Phase::Markers;
    }
    if (m_phase == Phase::Markers) {
        const JpegMarkerStep markers = ReadJpegMarkers(m_frame, data, size, pos);
        if (markers != JpegMarkerStep::Scan)
            return step(markers);
        if (!StartScan())
            return Step::Error;
        m_phase = Phase::Scan;
    }
    return DecodeScan(data, size, pos, block);
}

bool CJpegDecoder::StartScan()
{
    const int reduction = m_chooseReduction ? m_chooseReduction(m_frame.width, m_frame.height) : 1;
    if (!PrepareJpegScan(m_frame, reduction, m_scan))
        return false;
    m_cursor.Start(m_scan);
    m_colour.Start(m_frame, m_scan);
    m_rows = ChooseJpegRowStrategy(m_scan, m_colour, m_workers);
    return true;
}

CJpegDecoder::Step CJpegDecoder::DecodeScan(const uint8_t* data, size_t size, size_t& pos,
                                            JpegOutputBlock& block)
{
    if (block.size == 0)
        return Step::Full; // only the frame was asked for
    if (!block.Takes(std::min(m_scan.outMcuHeight, m_scan.outHeight) * m_scan.RowBytes()))
        return Step::Error; // the block cannot take one MCU row
    JpegBitReader reader = m_cursor.ReaderAt(data + pos, data + size);
    Step step = Step::Done;
    while (step == Step::Done && m_cursor.Row() < m_scan.mcuRows) {
        switch (m_rows->DecodeRows(m_cursor, reader, block)) {
        case JpegRowsStep::Progress:
            break;
        case JpegRowsStep::NeedMore:
            step = Step::NeedMore;
            break;
        case JpegRowsStep::Full:
            step = Step::Full;
            break;
        case JpegRowsStep::Error:
            return Step::Error;
        }
    }
    if (step == Step::Done)
        m_rows->Finish(block);
    m_cursor.Keep(reader);
    pos = static_cast<size_t>(reader.p - data);
    return step;
}

int JpegDecodeMemory(CJpegDecoder& decoder, const uint8_t* chunk, uint32_t chunkLength, uint8_t* out,
                     uint32_t outSize, uint32_t& written, uint32_t& width, uint32_t& height,
                     uint32_t& rowWidth, uint32_t& rowsWritten)
{
    return decoder.Decode(chunk, chunkLength, out, outSize, written, width, height, rowWidth, rowsWritten);
}

void JpegDecodeReset(CJpegDecoder& decoder)
{
    decoder.Reset();
}
