// The editor's own baseline JPEG decoder, fed in chunks: marker segments and
// MCUs may straddle chunks (the chunk input joins them); pixel rows come back,
// whole rows of MCUs at a time, into the caller's output block. This is its
// phase machine over the stages (markers, scan description, entropy decoding,
// coefficient controller, colour output); all progress lives in one CJpegDecoder per
// stream, so that several streams can be decoded at once on different threads.
#pragma once

#include "Jpeg/JpegChunkInput.h"
#include "Jpeg/JpegColourOutput.h"
#include "Jpeg/JpegEntropy.h"
#include "Jpeg/JpegFlow.h"
#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegOutputBlock.h"
#include "Jpeg/JpegRowController.h"
#include "Jpeg/JpegScan.h"
#include "Jpeg/JpegWorkers.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

enum JpegDecodeStatus : int {
    JpegDecodeRows = 0,      // chunk used up, rows (or none) written
    JpegDecodeError = 1,     // refused; the decoder is idle again
    JpegDecodeMoreData = 2,  // chunk used up inside a segment or an MCU
    JpegDecodeBlockFull = 3, // call again with the same chunk
    JpegDecodeComplete = 4,  // the picture's last rows were written; idle again
};

class CJpegDecoder
{
public:
    // The workers a large picture's rows are spread over; they outlive the decoder.
    explicit CJpegDecoder(IJpegWorkers& workers);
    CJpegDecoder(const CJpegDecoder&) = delete;
    CJpegDecoder& operator=(const CJpegDecoder&) = delete;
    ~CJpegDecoder();

    // Width, height and rowWidth report the picture as decoded once its scan
    // has started. A block of 0 bytes asks only for them: the call stops with
    // JpegDecodeBlockFull once they are known, so that the block can be sized
    // by OutputBlockFor before any row is decoded.
    int Decode(const uint8_t* chunk, uint32_t chunkLength, uint8_t* out, uint32_t outSize, uint32_t& written,
               uint32_t& width, uint32_t& height, uint32_t& rowWidth, uint32_t& rowsWritten);
    void Reset();

    // Decodes reduced (see PictureReduction.h): each block is transformed
    // to the means of its samples at 8 / reduction samples a side (a subsampled component's
    // up to 8, as far as that spares replicating it; what is left is
    // replicated at the reduced size). A setting of the decoder, kept from
    // stream to stream; set it before a stream's first chunk.
    void SetReduction(int reduction);
    // The reduction chosen from the frame's full size once the frame is known;
    // one not offered refuses the stream.
    using ReductionChooser = std::function<int(std::uint32_t width, std::uint32_t height)>;
    void SetReduction(ReductionChooser chooser);
    // The frame's full size, once its header has been read.
    std::uint32_t FrameWidth() const { return m_frame.width; }
    std::uint32_t FrameHeight() const { return m_frame.height; }
    // Bytes of an output block that takes whole rows of MCUs of the current
    // scan, `pictureRows` picture rows at least (or the picture); 0 before its
    // scan has started.
    std::uint64_t OutputBlockFor(std::uint32_t pictureRows) const;

private:
    enum class Phase { Idle, StartOfImage, Markers, Scan };

    void StartStream();
    bool StartScan();
    JpegFlow Run(CJpegOutputBlock& block);
    JpegFlow DecodeScan(const uint8_t* data, size_t size, size_t& pos, CJpegOutputBlock& block);

    IJpegWorkers& m_workers;
    Phase m_phase = Phase::Idle;
    CJpegChunkInput m_input;

    ReductionChooser m_chooseReduction;
    JpegFrame m_frame;
    JpegScan m_scan;
    CJpegEntropyCursor m_cursor;
    CJpegColourOutput m_colour;
    std::unique_ptr<CJpegRowController> m_rows;
};

// The entry points over a decoder.
int JpegDecodeMemory(CJpegDecoder& decoder, const uint8_t* chunk, uint32_t chunkLength, uint8_t* out,
                     uint32_t outSize, uint32_t& written, uint32_t& width, uint32_t& height,
                     uint32_t& rowWidth, uint32_t& rowsWritten);
void JpegDecodeReset(CJpegDecoder& decoder);
