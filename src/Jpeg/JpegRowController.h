// The own decoder's coefficient controller: it decodes the scan's rows of
// MCUs into coefficients and hands them to the one transform-and-colour pass,
// in one of three modes chosen once when the scan starts:
// - OneRow: each MCU transformed as soon as it is decoded, the row written
//   when it is whole (most pictures);
// - Bands: up to eight rows held as coefficients, then transformed and
//   written in bands of MCU columns on the picture pool (wide pictures at
//   full size);
// - Intervals: with a restart marker before every row, the rows whose data
//   the chunk holds whole decoded apart on the pool, each as in OneRow.
// Every mode writes through the call's output block, and before a call
// returns every whole row decoded is written: between calls the controller
// holds only a row begun and not finished.
#pragma once

#include "Jpeg/JpegColourOutput.h"
#include "Jpeg/JpegEntropy.h"
#include "Jpeg/JpegFlow.h"
#include "Jpeg/JpegOutputBlock.h"
#include "Jpeg/JpegScan.h"
#include "Jpeg/JpegWorkers.h"

#include <array>
#include <cstdint>
#include <vector>

enum class JpegRowMode : std::uint8_t { OneRow, Bands, Intervals };

// The mode for the scan, from the scan and how many workers there are.
JpegRowMode ChooseJpegRowMode(const JpegScan& scan, unsigned workers, std::uint32_t& bands);

class CJpegRowController
{
public:
    CJpegRowController(const JpegScan& scan, const CJpegColourOutput& colour, IJpegWorkers& workers);
    JpegRowMode Mode() const { return m_mode; }

    // Goes on from the cursor's place by one or more rows of MCUs (Progress),
    // or stops where the data runs out (MoreData), the block cannot take the
    // next row (BlockFull) or the data is refused; the reader then stands
    // where decoding goes on.
    JpegFlow DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block);
    // Before a call returns: writes the whole rows still held, which were
    // given room in this call's block; false (all still held) when they do
    // not fit.
    bool WriteHeld(CJpegOutputBlock& block);

private:
    static constexpr std::uint32_t kMostApart = 256;
    using RowStarts = std::array<const std::uint8_t*, kMostApart + 1>;

    // The samples of one row of MCUs, a plane a component.
    struct RowSamples
    {
        std::vector<std::uint8_t> bytes;
        std::array<std::uint8_t*, 4> planes{};
    };
    // Where one MCU's coefficients go: 64 a block, and each block's
    // coefficient rows that hold anything.
    struct McuCoefficients
    {
        std::int32_t* blocks;
        std::uint8_t* nonZero;
    };

    void Allocate(RowSamples& samples) const;
    McuCoefficients SlotMcu(std::uint32_t slot, std::uint32_t mcu);
    // The one decoding of an MCU into coefficients, and the one rule for
    // clearing them: blocks are clear before they are decoded into; an MCU
    // refused, or cut by the data's end and so decoded again later, is
    // cleared at once; the transform clears what it read.
    bool DecodeMcu(JpegBitReader& reader, std::array<std::int32_t, 4>& predictors, McuCoefficients mcu) const;
    void TransformMcu(McuCoefficients coefficients, const RowSamples& samples, std::uint32_t mcu) const;
    // The rest of the cursor's row, each MCU transformed as soon as decoded.
    JpegFlow DecodeRowToSamples(CJpegEntropyCursor& cursor, JpegBitReader& reader, const RowSamples& samples,
                                McuCoefficients scratch) const;

    JpegFlow DecodeOneRow(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block);
    JpegFlow DecodeIntoBand(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block);
    std::uint32_t HeldRows() const;

    // Rows whose data the chunk holds whole, decoded apart on the pool; a
    // row no other joins goes one by one.
    JpegFlow DecodeApart(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block);
    // The rows from `row` on whose data, from `start`, lies whole before
    // `end` and whose pixels take `room` picture rows at most: each row's
    // first byte, the one after its restart marker, into `starts`, and then
    // where the next row would start. Stops before the picture's last row.
    std::uint32_t FindRows(std::uint32_t row, const std::uint8_t* start, const std::uint8_t* end,
                           std::uint64_t room, RowStarts& starts) const;

    const JpegScan& m_scan;
    const CJpegColourOutput& m_colour;
    IJpegWorkers& m_workers;
    JpegRowMode m_mode;
    std::uint32_t m_bands = 1;
    std::uint32_t m_slots = 1;     // rows of coefficients held (Bands), or parts' MCUs (the others)
    std::uint32_t m_firstHeld = 0; // Bands: the first held row of MCUs
    std::uint32_t m_held = 0;      // Bands: whole rows held; the row being decoded follows them
    std::vector<std::int32_t> m_coefficients;
    std::int32_t* m_blocks = nullptr; // the first block, in m_coefficients
    std::vector<std::uint8_t> m_nonZero;
    std::vector<RowSamples> m_samples; // one for the serial rows (and every band), one for each part
};
