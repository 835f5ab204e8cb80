// The segments before a scan as the encoder and the lossless turn write them,
// read back as the decoder reads them: every field comes back where it was
// put, tables in natural order at either precision, whatever order the scan
// names the components in.
#include "Jpeg/JpegMarkers.h"
#include "Jpeg/JpegTables.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// Builds a natural-order table whose entries are first, first + step, and so on, so the largest is
// first + 63×step.
std::array<std::uint16_t, 64> Table(int first, int step)
{
    std::array<std::uint16_t, 64> natural{};
    for (int i = 0; i < 64; ++i)
        natural[i] = static_cast<std::uint16_t>(first + step * i);
    return natural;
}

// One buffer gets SOI, JFIF, Adobe, two quantisation tables, four Huffman tables, a frame, a
// restart interval and a scan header. ReadJpegStart and ReadJpegMarkers must both report Done with
// pos at the end, so the reader stops right after the scan header.
TEST(JpegMarkers, WhatTheWritersWriteReadsBack)
{
    // Table(1, 3) peaks at 190 and Table(200, 100) at 6500, so PutJpegQuantTable must return false
    // for the first and true for the second.
    const std::array<std::uint16_t, 64> narrow = Table(1, 3);   // up to 190: eight bits
    const std::array<std::uint16_t, 64> wide = Table(200, 100); // up to 6500: sixteen bits
    const std::array<JpegComponentCoding, 3> components = {
        JpegComponentCoding{5, 2, 1, 0, 0, 0},
        JpegComponentCoding{6, 1, 1, 1, 1, 1},
        JpegComponentCoding{9, 1, 1, 1, 1, 1},
    };
    std::vector<std::uint8_t> bytes;
    CJpegSegmentWriter w(bytes);
    w.Marker(JpegMarker::kStartOfImage);
    WriteJpegJfif(w, 1, 2, 1, 300, 300);
    WriteJpegAdobe(w, 0);
    w.Begin(JpegMarker::kQuantTables);
    EXPECT_FALSE(PutJpegQuantTable(w, 0, narrow));
    EXPECT_TRUE(PutJpegQuantTable(w, 1, wide));
    w.End();
    w.Begin(JpegMarker::kHuffmanTables);
    const JpegTables::HuffmanDefinition* tables[4] = {&JpegTables::kDcLuminance, &JpegTables::kAcLuminance,
                                                      &JpegTables::kDcChrominance,
                                                      &JpegTables::kAcChrominance};
    for (int t = 0; t < 4; ++t)
        PutJpegHuffmanTable(w, t % 2, t / 2, tables[t]->bits,
                            {tables[t]->values, std::size_t(tables[t]->valueCount)});
    w.End();
    WriteJpegFrame(w, JpegMarker::kStartOfFrame, 300, 200, components);
    WriteJpegRestartInterval(w, 19);
    // The scan names the components in order 2, 0, 1. The reader stores their indices into the
    // frame's components, which leaves the unused fourth slot 0.
    const std::array<JpegComponentCoding, 3> scanOrder = {components[2], components[0], components[1]};
    WriteJpegScanHeader(w, scanOrder);

    JpegFrame frame;
    std::size_t pos = 0;
    ASSERT_EQ(ReadJpegStart(bytes.data(), bytes.size(), pos), JpegFlow::Done);
    ASSERT_EQ(ReadJpegMarkers(frame, bytes.data(), bytes.size(), pos), JpegFlow::Done);
    EXPECT_EQ(pos, bytes.size());
    EXPECT_EQ(frame.colour.firstApp0, JpegApp0Kind::Jfif);
    EXPECT_EQ(frame.colour.adobe, JpegAdobeTransform::Plain);
    EXPECT_EQ(frame.width, 300u);
    EXPECT_EQ(frame.height, 200u);
    ASSERT_EQ(frame.componentCount, 3);
    // hMax comes from the first component's horizontal factor of 2.
    EXPECT_EQ(frame.hMax, 2);
    EXPECT_EQ(frame.vMax, 1);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(frame.components[c].id, components[c].id);
        EXPECT_EQ(frame.components[c].h, components[c].h);
        EXPECT_EQ(frame.components[c].v, components[c].v);
        EXPECT_EQ(frame.components[c].quantTable, components[c].quantTable);
        EXPECT_EQ(frame.components[c].dcTable, components[c].dcTable);
        EXPECT_EQ(frame.components[c].acTable, components[c].acTable);
    }
    EXPECT_EQ(frame.scanOrder, (std::array<int, 4>{2, 0, 1, 0}));
    EXPECT_EQ(frame.restartInterval, 19u);
    ASSERT_TRUE(frame.quant[0].present && frame.quant[1].present);
    EXPECT_EQ(frame.quant[0].values, narrow);
    EXPECT_EQ(frame.quant[1].values, wide);
    for (int t = 0; t < 2; ++t) {
        EXPECT_TRUE(frame.dcTables[t].present) << t;
        EXPECT_TRUE(frame.acTables[t].present) << t;
    }
}

} // namespace
