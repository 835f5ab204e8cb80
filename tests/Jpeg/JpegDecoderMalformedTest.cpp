// Hand-built streams: every malformed piece ends the stream with status 1
// (or waits for more data), never touching memory outside the decoder's own.
#include "Jpeg/JpegDecoder.h"
#include "support/JpegStreamBytes.h"
#include "support/JpegTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// A quantization table payload whose first byte selects 8-bit entries and table 0. All 64 entries
// are 1, so coefficients are used unscaled.
std::vector<uint8_t> Flat()
{
    std::vector<uint8_t> table(65, 1);
    table[0] = 0x00; // 8-bit entries, table 0
    return table;
}

// Default pieces of a valid 8x8 baseline stream; each case below breaks exactly one of them.
struct StreamParts
{
    std::vector<uint8_t> dqt = Flat();
    // DC table 0 holds one code of length 1, with value 0 (difference size 0).
    std::vector<uint8_t> dhtDc = {0x00, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    // AC table 0 (class nibble 1) holds one 1-bit code whose value 0x00 ends the block.
    std::vector<uint8_t> dhtAc = {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00};
    // Precision 8, height 8 and width 8, then three components with ids 1 to 3, each sampled 1x1
    // with quantization table 0. Index 5 is the component count, index 7 the first component's
    // sampling byte and index 8 its table.
    std::vector<uint8_t> sof = {8, 0, 8, 0, 8, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0};
    // Three components with DC and AC table 0, then spectral range 0 to 63 and approximation 0.
    // Indices 1, 3 and 5 hold ids, indices 2 and 4 hold table bytes (DC in the high nibble, AC in
    // the low), and index 8 holds the range end.
    std::vector<uint8_t> sos = {3, 1, 0x00, 2, 0x00, 3, 0x00, 0, 63, 0};
    uint8_t sofMarker = 0xC0;
    // Each block takes the 1-bit DC code 0 and the 1-bit end-of-block code 0. So 0x03 is six zero
    // bits for three blocks followed by two padding ones.
    std::vector<uint8_t> scan = {0x03}; // three blocks of DC 0 and EOB, padded with ones
    bool sofFirst = false;
};

// Writes start-of-image, the quantization table, the two Huffman tables, the frame, the scan
// header, the raw scan bytes and end-of-image. Cases change contents, never this order.
std::vector<uint8_t> Build(const StreamParts& p)
{
    std::vector<uint8_t> s = {0xFF, 0xD8};
    JpegAppendSegment(s, 0xDB, p.dqt);
    JpegAppendSegment(s, 0xC4, p.dhtDc);
    JpegAppendSegment(s, 0xC4, p.dhtAc);
    JpegAppendSegment(s, p.sofMarker, p.sof);
    JpegAppendSegment(s, 0xDA, p.sos);
    s.insert(s.end(), p.scan.begin(), p.scan.end());
    s.insert(s.end(), {0xFF, 0xD9});
    return s;
}

} // namespace

TEST(JpegDecoderMalformed, TheHandBuiltStreamIsValid)
{
    const auto result = JpegDecodeOurs(Build({}));
    ASSERT_EQ(result.status, 4);
    // With every DC at 0, all samples sit at the level shift 128. Y, Cb, Cr of 128 then give 128
    // in every output byte.
    EXPECT_EQ(result.pixels, std::vector<uint8_t>(8 * 8 * 3, 128));
}

TEST(JpegDecoderMalformed, EveryBrokenPieceIsRefused)
{
    struct Case
    {
        const char* name;
        std::function<void(StreamParts&)> breakIt;
    };
    // Count byte 3 claims three 1-bit codes where only two can exist. 0x20 and 0x14 select Huffman
    // class 2 and table 4. In the quantization byte, 0x20 means precision 2. Sampling 0x01 has a
    // horizontal factor of 0. 0x31 with 0x21 gives a luma factor of 3, which chroma's 2 does not
    // divide.
    const Case cases[] = {
        {"huffman counts overfull", [](StreamParts& p) { p.dhtDc[1] = 3; }},
        {"huffman class 2", [](StreamParts& p) { p.dhtDc[0] = 0x20; }},
        {"huffman table 4", [](StreamParts& p) { p.dhtAc[0] = 0x14; }},
        {"huffman values missing", [](StreamParts& p) { p.dhtAc.pop_back(); }},
        {"quant precision 2", [](StreamParts& p) { p.dqt[0] = 0x20; }},
        {"quant table 4", [](StreamParts& p) { p.dqt[0] = 0x04; }},
        {"quant table short", [](StreamParts& p) { p.dqt.resize(30); }},
        {"zero sampling factor", [](StreamParts& p) { p.sof[7] = 0x01; }},
        {"sampling factor 5", [](StreamParts& p) { p.sof[7] = 0x51; }},
        {"uneven sampling", [](StreamParts& p) { p.sof[7] = 0x31, p.sof[10] = 0x21; }},
        {"two components", [](StreamParts& p) { p.sof[5] = 2, p.sof.resize(12); }},
        {"component count and length differ", [](StreamParts& p) { p.sof[5] = 4; }},
        {"precision 12", [](StreamParts& p) { p.sof[0] = 12; }},
        {"width 0", [](StreamParts& p) { p.sof[3] = 0, p.sof[4] = 0; }},
        {"quant table of component 5", [](StreamParts& p) { p.sof[8] = 5; }},
        {"progressive frame", [](StreamParts& p) { p.sofMarker = 0xC2; }},
        {"arithmetic frame", [](StreamParts& p) { p.sofMarker = 0xC9; }},
        {"more than ten blocks",
         [](StreamParts& p) {
             // Three 2x2 components and one 1x1 component need 4 + 4 + 4 + 1 = 13 blocks per MCU.
             p.sof = {8, 0, 8, 0, 8, 4, 1, 0x22, 0, 2, 0x22, 0, 3, 0x22, 0, 4, 0x11, 0};
             p.sos = {4, 1, 0, 2, 0, 3, 0, 4, 0, 0, 63, 0};
         }},
        {"scan lacks a component", [](StreamParts& p) { p.sos = {2, 1, 0x00, 2, 0x00, 0, 63, 0}; }},
        {"scan names an unknown component", [](StreamParts& p) { p.sos[5] = 9; }},
        {"scan names a component twice", [](StreamParts& p) { p.sos[3] = 1; }},
        {"scan uses a missing AC table", [](StreamParts& p) { p.sos[2] = 0x01; }},
        {"scan uses a missing DC table", [](StreamParts& p) { p.sos[4] = 0x20; }},
        {"scan is progressive", [](StreamParts& p) { p.sos[8] = 5; }},
        {"code not in the table",
         [](StreamParts& p) {
             // 0x40 begins with bit 0, the DC code for size 0. The next bit is 1, and no code
             // starts with 1, since each table holds only the 1-bit code 0.
             p.scan = {0x40, 0x00};
         }},
        {"coefficient past 63",
         [](StreamParts& p) {
             // Every AC symbol moves 16 places, the run of 15 plus the coefficient itself. After
             // the first DC, coefficients land at 16, 32 and 48, and the fourth would land at 64.
             p.dhtAc.back() = 0xF5; // run 15, size 5 is the only code
             // Zero bytes make every code bit and every 5-bit value zero.
             p.scan.assign(16, 0x00);
         }},
        {"marker inside the scan",
         [](StreamParts& p) {
             // End-of-image comes before any block is decoded, and Build appends a second one
             // after it.
             p.scan = {0xFF, 0xD9};
         }},
        {"restart marker where none is due",
         [](StreamParts& p) {
             // The stream has no restart interval segment, so no RST0 is due.
             p.scan = {0xFF, 0xD0, 0x03};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StreamParts parts;
        c.breakIt(parts);
        const auto stream = Build(parts);
        // Each case is fed byte by byte and then in one 5000-byte chunk, so refusal cannot hinge
        // on where a chunk ends.
        for (size_t chunk : {size_t(1), size_t(5000)}) {
            const auto result = JpegDecodeOurs(stream, chunk);
            EXPECT_EQ(result.status, 1) << chunk;
            EXPECT_TRUE(result.pixels.empty());
        }
    }
}

TEST(JpegDecoderMalformed, BrokenMarkerStructureIsRefused)
{
    const std::vector<uint8_t> cases[] = {
        {0xFF, 0xD8, 0x12, 0x34},             // no marker where one must stand
        {0xFF, 0xD8, 0xFF, 0xD9},             // the end before any scan
        {0xFF, 0xD8, 0xFF, 0xD8},             // a second start
        {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x01}, // a length below 2
        {0xFF, 0xD8, 0xFF, 0xDA, 0x00, 0x02}, // a scan without a frame
        {0xFF, 0xD8, 0xFF, 0xDD, 0x00, 0x02}, // a restart interval without its value
    };
    for (const auto& stream : cases)
        EXPECT_EQ(JpegDecodeOurs(stream).status, 1);
}

TEST(JpegDecoderMalformed, SegmentLongerThanTheDataWaitsForMore)
{
    // The length 0xFFFF promises far more than the four bytes that follow. The decoder has to wait
    // for more (status 2) rather than refuse.
    std::vector<uint8_t> stream = {0xFF, 0xD8, 0xFF, 0xDB, 0xFF, 0xFF, 0x00, 1, 2, 3};
    const auto result = JpegDecodeOurs(stream, 3);
    EXPECT_EQ(result.status, 2);
    EXPECT_TRUE(result.pixels.empty());
    // A scan cut short waits too, and gives no rows it has not finished.
    auto valid = Build({});
    // Cutting three bytes removes end-of-image and the last scan byte, so the blocks cannot be
    // finished.
    valid.resize(valid.size() - 3);
    EXPECT_EQ(JpegDecodeOurs(valid, 1).status, 2);
}

TEST(JpegDecoderMalformed, ForeignApp0AndUnknownSegmentsArePassedOver)
{
    auto stream = Build({});
    // An APP0 of length 6 with a payload of unknown letters, an empty APP9, and a fill byte 0xFF
    // before a marker 0xFF 0xD0 that has no length. All of them come ahead of the quantization
    // table.
    const std::vector<uint8_t> extra = {0xFF, 0xE0, 0x00, 0x06, 'A',  'B',  'C', 'D',
                                        0xFF, 0xE9, 0x00, 0x02, 0xFF, 0xFF, 0xD0};
    stream.insert(stream.begin() + 2, extra.begin(), extra.end());
    // Two-byte chunks split these pieces across calls.
    const auto result = JpegDecodeOurs(stream, 2);
    EXPECT_EQ(result.status, 4);
    EXPECT_EQ(result.pixels, std::vector<uint8_t>(8 * 8 * 3, 128));
}

TEST(JpegDecoderMalformed, RowsOfARefusedCallAreNotHandedOut)
{
    auto stream = JpegEncodeOurs(JpegTestPhoto(16, 40), nullptr, 16, 40, 0, 90, false).stream;
    stream[stream.size() - 4] = 0xFF; // a marker inside the last MCU row
    stream[stream.size() - 3] = 0x01;
    CJpegDecoder decoder(JpegTestWorkers());
    // A direct JpegDecodeMemory call is used so that written and rows can be read back.
    std::vector<uint8_t> block(307200);
    // Preset to 99 so the test can tell that a refusing call sets them to 0, rather than leaving
    // them as they were.
    uint32_t written = 99, width, height, rowWidth, rows = 99;
    EXPECT_EQ(JpegDecodeMemory(decoder, stream.data(), static_cast<uint32_t>(stream.size()), block.data(),
                               307200, written, width, height, rowWidth, rows),
              1);
    // Rows that were finished before the bad marker in this same call are not reported.
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(rows, 0u);
}
