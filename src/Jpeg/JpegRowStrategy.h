// How the own decoder turns the scan's rows of MCUs into output rows, chosen
// once when the scan starts: one row at a time (most pictures), rows held
// for bands of MCU columns on the picture pool (wide pictures at full size),
// or whole restart intervals decoded apart on the pool (a restart marker
// before every row). Each owns its buffers; all give the same pixels.
#pragma once

#include "Jpeg/JpegColourOutput.h"
#include "Jpeg/JpegEntropy.h"
#include "Jpeg/JpegFlow.h"
#include "Jpeg/JpegMcuSamples.h"
#include "Jpeg/JpegOutputBlock.h"
#include "Jpeg/JpegScan.h"
#include "Jpeg/JpegWorkers.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CJpegRowStrategy
{
public:
    virtual ~CJpegRowStrategy() = default;
    // Goes on from the cursor's place by one or more rows of MCUs (Progress),
    // or stops where the data runs out (MoreData), the block cannot take the
    // next row (BlockFull) or the data is refused; the reader then stands
    // where decoding goes on. Rows go into the block only through its Take.
    virtual JpegFlow DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader,
                                CJpegOutputBlock& block) = 0;
    // Before a call returns: writes the whole rows still held, which were
    // given room in this call's block; false (all still held) when they
    // do not fit. Only a row begun and not finished is held between calls.
    virtual bool WriteHeld(CJpegOutputBlock& block)
    {
        (void)block;
        return true;
    }
};

// The strategy for the scan: chosen here, once, from the scan and how many
// workers there are.
std::unique_ptr<CJpegRowStrategy> ChooseJpegRowStrategy(const JpegScan& scan, const CJpegColourOutput& colour,
                                                        IJpegWorkers& workers);

// Each row decoded MCU by MCU into a row of samples, then written.
class CJpegRowsOneByOne : public CJpegRowStrategy
{
public:
    CJpegRowsOneByOne(const JpegScan& scan, const CJpegColourOutput& colour);
    JpegFlow DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block) override;

private:
    const JpegScan& m_scan;
    const CJpegColourOutput& m_colour;
    CJpegRowSamples m_samples;
    alignas(32) std::int32_t m_block[64] = {};
};

// The entropy-coded data of several rows decoded serially and held as
// coefficients, then transformed and written in bands of MCU columns on the
// picture pool, each band through the held rows in turn.
class CJpegRowsInBands : public CJpegRowStrategy
{
public:
    CJpegRowsInBands(const JpegScan& scan, const CJpegColourOutput& colour, IJpegWorkers& workers,
                     std::uint32_t bands, std::uint32_t slots);
    JpegFlow DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block) override;
    bool WriteHeld(CJpegOutputBlock& block) override;

private:
    bool DecodeMcu(JpegBitReader& reader, std::array<std::int32_t, 4>& predictors, std::uint32_t mcu);
    std::uint32_t HeldRows() const;
    std::uint32_t SlotOf(std::uint32_t mcuRow) const { return mcuRow % m_slots; }
    void TransformColumns(std::uint32_t slot, std::uint32_t first, std::uint32_t end);

    const JpegScan& m_scan;
    const CJpegColourOutput& m_colour;
    IJpegWorkers& m_workers;
    std::uint32_t m_bands;
    std::uint32_t m_slots;
    std::uint32_t m_firstHeld = 0;            // the first held row of MCUs
    std::uint32_t m_held = 0;                 // whole rows of MCUs held; the row being decoded follows them
    std::vector<std::int32_t> m_coefficients; // 64 a block, in MCU order, a slot a row of MCUs in turn
    std::vector<std::uint8_t> m_nonZero;      // per block: its coefficient rows that hold anything
    CJpegRowSamples m_samples;                // one row serves every band: their columns do not overlap
};

// With a restart marker before every row, the rows whose data the chunk holds
// whole, as many as the block takes, each decoded apart on the picture pool,
// entropy-coded data included; a row it cannot take so goes one by one.
class CJpegRowsBetweenRestarts : public CJpegRowStrategy
{
public:
    CJpegRowsBetweenRestarts(const JpegScan& scan, const CJpegColourOutput& colour, IJpegWorkers& workers);
    JpegFlow DecodeRows(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block) override;

private:
    static constexpr std::uint32_t kMostRows = 256;
    using RowStarts = std::array<const std::uint8_t*, kMostRows + 1>;

    enum class Apart { OneByOne, Taken, Refused };
    Apart DecodeApart(CJpegEntropyCursor& cursor, JpegBitReader& reader, CJpegOutputBlock& block);
    // The rows from `row` on whose data, from `start`, lies whole before
    // `end` and whose pixels take `room` picture rows at most: each row's first
    // byte, the one after its restart marker, into `starts`, and then where
    // the next row would start. Stops before the picture's last row.
    std::uint32_t FindRows(std::uint32_t row, const std::uint8_t* start, const std::uint8_t* end,
                           std::uint64_t room, RowStarts& starts) const;

    const JpegScan& m_scan;
    const CJpegColourOutput& m_colour;
    IJpegWorkers& m_workers;
    CJpegRowsOneByOne m_single;
    std::vector<CJpegRowSamples> m_parts; // a row of samples for each part of the pool
};
