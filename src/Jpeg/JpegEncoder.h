// The editor's own baseline JPEG encoder, memory to memory: a header call
// (plain JPEG or EFF), then batches of rows into a caller's output block.
// All progress lives in one CJpegEncoder per stream, so that several streams
// can be encoded at once on different threads.
#pragma once

#include "Jpeg/EffFormat.h"
#include "Jpeg/JpegBitWriter.h"
#include "Jpeg/JpegKernels.h"
#include "Jpeg/JpegMcuCoding.h"

#include <array>
#include <cstdint>
#include <vector>

// Filled by the caller, read by every entry point.
struct JpegEncodeParams
{
    uint32_t reserved = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitsPerPixel = 24;
    uint32_t colourKind = 1;   // 1: rows hold R, G, B, coded as Y, Cb, Cr
    uint32_t samplingMode = 0; // 0: 1x1, 1: luminance 2x1, 2: luminance 2x2
    uint32_t quality = 90;     // 1..100
};

// The sampling modes of the parameters, as the encoder names them.
enum class JpegSampling : uint8_t {
    Full = 0,           // every component 1x1
    WideLuma = 1,       // luminance 2x1
    WideAndTallLuma = 2 // luminance 2x2
};
// The colour kind of the parameters the encoder takes: rows of R, G, B,
// coded as Y, Cb, Cr.
constexpr uint32_t kJpegColourKindRgb = 1;

// Results of the batch calls.
enum JpegEncodeStatus : int {
    JpegEncodeMore = 0,
    JpegEncodeRefused = 1,
    JpegEncodeDone = 2,
    JpegEncodeBlockFull = 3,
};

class CJpegEncoder
{
public:
    explicit CJpegEncoder(const CEffClock& clock = DefaultEffClock());

    int EncodeHeader(const JpegEncodeParams& params, uint8_t* out, uint32_t outSize, uint32_t& written,
                     bool eff);
    int EncodeBatch(const JpegEncodeParams& params, const uint8_t* rows, const uint8_t* plane, uint8_t* out,
                    uint32_t outSize, uint32_t& written, uint32_t rowCount, bool eff);

private:
    void Initialise(const JpegEncodeParams& params);
    void FillPlanes(const uint8_t* rows, const uint8_t* plane, uint32_t rowsLeft);
    int EncodeBand(const uint8_t* rows, const uint8_t* plane, uint8_t* out, uint32_t outSize,
                   uint32_t& written, uint32_t startBand, uint8_t startRestart);
    // The blocks of one MCU in coding order.
    int McuBlocks(uint32_t mx, JpegMcuBlock blocks[10]) const;

    const CEffClock& m_clock;
    int m_componentCount = 3;
    uint32_t m_bandCounter = 0; // 0 idle, else the next band, counted from 1
    uint8_t m_restartCounter = 0;
    bool m_headerWritten = false;
    JpegEncodeParams m_headerParams;

    // Taken at the first band.
    JpegEncodeParams m_params;
    const JpegKernels* m_kernels = &JpegKernelsInForce();
    int m_mcuWidth = 8;
    int m_mcuHeight = 8;
    uint32_t m_paddedWidth = 0;
    uint32_t m_mcusPerRow = 0;
    uint32_t m_mcuRows = 0;
    int m_chromaStep = 1; // columns per chroma sample
    int m_chromaRowStep = 1;

    // Quantisation by multiplication, a table for each JpegBlockTable.
    JpegQuantiser m_quantisers[3]{};
    JpegHuffmanCodes m_dcLuminance, m_acLuminance, m_dcChrominance, m_acChrominance;
    JpegMcuCoding m_coding;

    // One band of level-shifted samples per component.
    std::vector<int16_t> m_planeY, m_planeCb, m_planeCr, m_planeA;
    std::vector<uint16_t> m_pairSums; // two rows added, for 2x2 chroma
    uint32_t m_chromaWidth = 0;

    // One MCU's bytes when the output block may be too small for it.
    std::vector<uint8_t> m_staging;
};

// The entry points over an encoder.
int JpegEncodeMemory(CJpegEncoder& encoder, const JpegEncodeParams& params, uint8_t* out, uint32_t outSize,
                     uint32_t& written);
int EffEncodeMemory(CJpegEncoder& encoder, const JpegEncodeParams& params, uint8_t* out, uint32_t outSize,
                    uint32_t& written);
int JpegEncodePrepare(CJpegEncoder& encoder, const JpegEncodeParams& params, const uint8_t* rows,
                      uint8_t* out, uint32_t outSize, uint32_t& written, uint32_t rowCount);
int EffEncodePrepare(CJpegEncoder& encoder, const JpegEncodeParams& params, const uint8_t* rows, uint8_t* out,
                     uint32_t outSize, uint32_t& written, uint32_t rowCount, const uint8_t* plane);
