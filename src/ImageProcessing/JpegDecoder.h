// The editor's own baseline JPEG decoder, fed in chunks: marker segments and
// MCUs may straddle chunks; pixel rows come back one MCU row at a time into
// the caller's output block. All progress lives in one CJpegDecoder per stream,
// so that several streams can be decoded at once on different threads.
#pragma once

#include "ImageProcessing/JpegHuffmanTable.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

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
    CJpegDecoder();

    int Decode(const uint8_t* chunk, uint32_t chunkLength, uint8_t* out, uint32_t outSize, uint32_t& written,
               uint32_t& width, uint32_t& height, uint32_t& rowWidth, uint32_t& rowsWritten, int outputKind);
    void Reset();
    int Status() const { return m_status; }

    // Decodes reduced by 1, 2, 4 or 8, each side rounded up: each block's
    // low-frequency corner is transformed at 8 / reduction samples a side (a
    // subsampled component's up to 8, as far as that spares replicating it;
    // what is left is replicated at the reduced size). Width and height then
    // report the reduced picture. A setting of the decoder, kept from stream
    // to stream; set it before a stream's first chunk.
    void SetReduction(int reduction);
    // The reduction chosen from the frame's full size once the frame is known;
    // a value other than 1, 2, 4 or 8 refuses the stream.
    using ReductionChooser = std::function<int(std::uint32_t width, std::uint32_t height)>;
    void SetReduction(ReductionChooser chooser);
    // The frame's full size, once its header has been read.
    std::uint32_t FrameWidth() const { return m_width; }
    std::uint32_t FrameHeight() const { return m_height; }
    // Rows of MCUs of the last stream decoded apart, between restart markers.
    std::uint32_t RowsDecodedApart() const { return m_rowsApart; }

private:
    enum class Phase { Idle, StartOfImage, Markers, Scan };
    enum class Step { NeedMore, Full, Done, Error };

    struct Component
    {
        uint8_t id = 0;
        int h = 1, v = 1;
        int quantTable = 0;
        int dcTable = 0, acTable = 0;
        int hFactor = 1, vFactor = 1;        // replication up to the largest sampling
        int blockWidth = 8, blockHeight = 8; // samples of each transformed block
        int hRep = 1, vRep = 1;              // replication of those samples in the output
        uint64_t corner = ~uint64_t(0);      // bit n: natural position n is transformed
        size_t stride = 0;
        std::vector<uint8_t> samples;      // one MCU row of this component
        std::vector<uint32_t> sampleIndex; // picture column -> sample column
        std::array<int32_t, 64> quant{};   // natural order
    };

    struct QuantTable
    {
        bool present = false;
        std::array<uint16_t, 64> values{}; // natural order
    };

    struct BitReader
    {
        const uint8_t* p;
        const uint8_t* end;
        uint64_t acc; // valid bits left-aligned
        int bits;
        int zeros; // zero bits appended past the data, at the low end of the valid bits
        int stop;  // 0 reading, 1 data ran out, 2 a marker stands at p

        void Fill();
        bool UsedPadding() const { return bits < zeros; }
    };

    void StartStream();
    Step Run(const uint8_t* data, size_t size, size_t& pos, uint8_t* out, uint32_t outSize, uint32_t& written,
             uint32_t& rowsWritten);
    Step WalkMarkers(const uint8_t* data, size_t size, size_t& pos);
    bool Dispatch(uint8_t marker, const uint8_t* body, size_t length);
    bool ReadFrame(const uint8_t* body, size_t length);
    bool ReadHuffmanTables(const uint8_t* body, size_t length);
    bool ReadQuantTables(const uint8_t* body, size_t length);
    bool ReadScan(const uint8_t* body, size_t length);
    bool PrepareScan();

    Step DecodeScan(const uint8_t* data, size_t size, size_t& pos, uint8_t* out, uint32_t outSize,
                    uint32_t& written, uint32_t& rowsWritten);
    // With Corner, only the coefficients the component's reduced transform
    // reads are kept; the others are read past.
    template <bool Corner>
    bool DecodeBlock(BitReader& reader, Component& component, int32_t& predictor, int32_t* block,
                     unsigned& nonZeroRows);
    bool DecodeBlockOf(BitReader& reader, Component& component, int32_t& predictor, int32_t* block,
                       unsigned& nonZeroRows);
    // MCU `mcu` of a row, transformed into the components' samples of that
    // row (one pointer a component, laid out as Component::samples).
    bool DecodeMcu(BitReader& reader, std::array<int32_t, 4>& predictors, uint8_t* const samples[4],
                   uint32_t mcu, int32_t* block);
    // With a restart marker before every row of MCUs, the rows from m_mcuRow
    // on whose data the chunk holds whole, each decoded apart on the picture
    // pool, as far as the output block takes them; the reader then stands at
    // the last one's closing marker. Rows it took, or -1 for a refused
    // stream; 0 where the rows go on one by one.
    int DecodeRowBatch(const uint8_t* data, size_t size, BitReader& reader, uint8_t* out, uint32_t outSize,
                       uint32_t& written, uint32_t& rowsWritten);
    // Output columns x0 .. x1 - 1 of the MCU row's first `rows` picture rows.
    void WriteRows(uint8_t* out, uint32_t rows, uint32_t x0, uint32_t x1) const;
    void WriteRows(uint8_t* out, uint32_t rows, uint32_t x0, uint32_t x1,
                   const uint8_t* const samples[4]) const;
    // Transforms the held coefficients of MCUs first .. end - 1 of held row
    // `slot` into the components' samples, and clears them.
    void TransformColumns(uint32_t slot, uint32_t first, uint32_t end);
    // Picture rows of the MCU row.
    uint32_t OutputRowsOf(uint32_t mcuRow) const;
    // Output bytes of the held rows.
    uint64_t HeldBytes() const;
    // The held rows, band by band on the picture pool, into `out`.
    void WriteHeldRows(uint8_t* out);
    bool ComponentsAreRgb() const;

    Phase m_phase = Phase::Idle;
    int m_status = JpegDecodeComplete;
    std::vector<uint8_t> m_carry; // unread bytes of earlier chunks

    bool m_resumePending = false; // after status 3 the same input goes on
    bool m_resumeInCarry = false;
    size_t m_resumePos = 0;
    size_t m_resumeLength = 0;

    int m_app0Kind = 1;
    int m_app0Count = 0;
    bool m_jfif = false;       // the first APP0 is JFIF
    int m_adobeTransform = -1; // from an Adobe APP14 segment; -1 none
    bool m_haveFrame = false;
    uint32_t m_width = 0, m_height = 0;
    ReductionChooser m_chooseReduction;
    int m_reduction = 1;
    uint32_t m_outWidth = 0, m_outHeight = 0, m_outMcuHeight = 0;
    int m_componentCount = 0;
    std::array<Component, 4> m_components;
    int m_hMax = 1, m_vMax = 1;
    std::array<QuantTable, 4> m_quant;
    std::array<JpegHuffmanTable, 4> m_dcTables, m_acTables;
    uint32_t m_restartInterval = 0;

    bool m_scanReady = false;
    std::array<int, 4> m_scanOrder{};
    uint32_t m_mcusPerRow = 0, m_mcuRows = 0, m_mcuWidth = 0, m_mcuHeight = 0;
    uint32_t m_mcuRow = 0, m_mcuInRow = 0;
    uint32_t m_outMcuWidth = 0;
    // A wide picture decoded at full size has its rows of MCUs transformed
    // and converted in bands of MCU columns on the picture pool, several rows
    // at a time, once their entropy-coded data, which only runs serially, has
    // been decoded into these; 0 bands: one by one. Held rows are those
    // before m_mcuRow; they are written out when the slots are full, the
    // output block could not take another row, or the picture ends.
    uint32_t m_bands = 0;
    uint32_t m_slots = 0;
    uint32_t m_heldRows = 0;
    int m_blocksPerMcu = 0;
    std::vector<int32_t> m_rowCoefficients; // 64 a block, in MCU order, slot after slot
    std::vector<uint8_t> m_rowNonZero;      // per block: its coefficient rows that hold anything
    uint32_t m_rowsApart = 0;
    std::vector<uint8_t> m_batchSamples; // a row of samples for each part of a batch of rows
    uint64_t m_acc = 0;
    int m_bits = 0;
    std::array<int32_t, 4> m_predictors{};
};

// The entry points over a decoder.
int JpegDecodeMemory(CJpegDecoder& decoder, const uint8_t* chunk, uint32_t chunkLength, uint8_t* out,
                     uint32_t outSize, uint32_t& written, uint32_t& width, uint32_t& height,
                     uint32_t& rowWidth, uint32_t& rowsWritten, int outputKind);
void JpegDecodeReset(CJpegDecoder& decoder);
