/*
 * Decodes a baseline JPEG stream handed over in chunks, keeping all progress in the decoder
 * between calls. Decode adds each chunk to m_input and lets Run step through the phases Idle,
 * StartOfImage, Markers and Scan. When the markers end, StartScan fixes the reduction and builds
 * m_scan, and the cursor, colour output and row controller are set up from it. Completion and
 * every refusal go through Reset back to Idle, so the next call opens a new stream.
 */
#include "Jpeg/JpegDecoder.h"

#include <algorithm>
#include <utility>

CJpegDecoder::CJpegDecoder(IJpegWorkers& workers) : m_workers(workers)
{
}

CJpegDecoder::~CJpegDecoder() = default;

// Drops buffered input, the row controller and the colour output. m_frame is cleared only by
// StartStream, so FrameWidth still reports the last frame after a Reset.
void CJpegDecoder::Reset()
{
    m_phase = Phase::Idle;
    m_input.Clear();
    m_rows.reset();
    m_colour.Release();
}

void CJpegDecoder::StartStream()
{
    // Reset comes first so that input left by an earlier stream is not read as part of this one.
    Reset();
    m_phase = Phase::StartOfImage;
    m_frame = JpegFrame{};
}

void CJpegDecoder::SetReduction(int reduction)
{
    // A fixed reduction is kept as a chooser that ignores the frame size.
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
    // Rounds up to whole MCU rows, from one up to the scan's count. With outMcuHeight 16 and
    // pictureRows 40: (40 + 15) / 16 = 3 MCU rows, so 48 rows of RowBytes each. With pictureRows 0
    // the result is still one MCU row.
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
    // An idle decoder, whether fresh or after Reset, takes this chunk as the start of a new
    // stream.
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

    CJpegOutputBlock block(out, outSize);
    const JpegFlow flow = Run(block);
    written = block.Written();
    rowsWritten = block.Rows();
    // Rows already placed in the block are still reported as none, through fail.
    if (flow == JpegFlow::Error)
        return fail();
    // The sizes are known only once the scan has started; before that they stay 0.
    if (m_phase == Phase::Scan) {
        width = m_scan.outWidth;
        height = m_scan.outHeight;
        rowWidth = static_cast<uint32_t>(m_scan.RowBytes());
    }
    switch (flow) {
    case JpegFlow::Done:
        Reset();
        return JpegDecodeComplete;
    // The caller must send the same chunk again; the input is suspended at the point reached.
    case JpegFlow::BlockFull:
        m_input.Suspend();
        return JpegDecodeBlockFull;
    default:
        // The input ran out while decoding: JpegDecodeRows if rows came out, JpegDecodeMoreData if
        // none did.
        m_input.Carry();
        return rowsWritten > 0 ? JpegDecodeRows : JpegDecodeMoreData;
    }
}

JpegFlow CJpegDecoder::Run(CJpegOutputBlock& block)
{
    const uint8_t* data = m_input.Data();
    const size_t size = m_input.Size();
    size_t& pos = m_input.Position();
    // A phase that finishes falls through to the next within this call, so one chunk may hold both
    // the header and the first rows.
    if (m_phase == Phase::StartOfImage) {
        if (const JpegFlow start = ReadJpegStart(data, size, pos); start != JpegFlow::Done)
            return start;
        m_phase = Phase::Markers;
    }
    if (m_phase == Phase::Markers) {
        if (const JpegFlow markers = ReadJpegMarkers(m_frame, data, size, pos); markers != JpegFlow::Done)
            return markers;
        if (!StartScan())
            return JpegFlow::Error;
        m_phase = Phase::Scan;
    }
    return DecodeScan(data, size, pos, block);
}

bool CJpegDecoder::StartScan()
{
    // Without a chooser the reduction is 1.
    const int reduction = m_chooseReduction ? m_chooseReduction(m_frame.width, m_frame.height) : 1;
    if (!PrepareJpegScan(m_frame, reduction, m_scan))
        return false;
    // m_scan must be filled before the cursor, the colour output and the row controller are
    // started from it.
    m_cursor.Start(m_scan);
    m_colour.Start(m_frame, m_scan);
    m_rows = std::make_unique<CJpegRowController>(m_scan, m_colour, m_workers);
    return true;
}

JpegFlow CJpegDecoder::DecodeScan(const uint8_t* data, size_t size, size_t& pos, CJpegOutputBlock& block)
{
    // A 0-byte block only asks for the frame. The phase is now Scan, so Decode reports the sizes.
    if (block.AsksOnlyForTheFrame())
        return JpegFlow::BlockFull;
    block.SetRowBytes(m_scan.RowBytes());
    // The block must hold one MCU row, or the whole picture when it is shorter: outMcuHeight 16
    // and outHeight 10 need 10 rows.
    if (!block.Takes(std::min(m_scan.outMcuHeight, m_scan.outHeight)))
        return JpegFlow::Error; // the block cannot take one MCU row
    JpegBitReader reader = m_cursor.ReaderAt(data + pos, data + size);
    JpegFlow flow = JpegFlow::Progress;
    while (flow == JpegFlow::Progress)
        flow = m_cursor.Row() < m_scan.mcuRows ? m_rows->DecodeRows(m_cursor, reader, block) : JpegFlow::Done;
    if (flow == JpegFlow::Error)
        return flow;
    // Rows held go into this call's block, which gave them room: a later
    // call may bring a smaller one.
    if (!m_rows->WriteHeld(block))
        flow = JpegFlow::BlockFull;
    // The reader's state and byte position are kept so that the next call resumes inside the scan.
    m_cursor.Keep(reader);
    pos = static_cast<size_t>(reader.p - data);
    return flow;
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
