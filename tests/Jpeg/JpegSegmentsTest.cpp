// The marker grammar read and written once: fill bytes, markers without a
// length, lengths below their own two bytes, segments cut by the end of the
// data; and segments written with the length of what they hold.
#include "Jpeg/JpegSegments.h"

#include <gtest/gtest.h>

#include <vector>

// Each case reads from position 0 and checks the returned flow and where pos ends. Only Progress
// cases check the segment itself. For example, in "a segment" the length 5 counts its own two
// bytes, so 3 bytes remain in the payload, pos ends at 2 + 5 = 7, and the trailing 9 is left
// unread.
TEST(JpegSegments, ReadsEachFormOfMarker)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
        JpegFlow read;
        std::uint8_t marker;
        bool hasLength;
        std::size_t payload; // bytes the segment holds
        std::size_t end;     // where `pos` stands after a marker
    };
    // "a length of one" is an Error because a length must cover at least its own two bytes.
    // "stuffing" is an Error because FF 00 is not a marker. Cases that merely run out of bytes
    // return MoreData instead.
    const Case cases[] = {
        {"start of image", {0xFF, 0xD8, 0xFF}, JpegFlow::Progress, 0xD8, false, 0, 2},
        {"a restart", {0xFF, 0xD3}, JpegFlow::Progress, 0xD3, false, 0, 2},
        {"a temporary marker", {0xFF, 0x01}, JpegFlow::Progress, 0x01, false, 0, 2},
        {"a segment", {0xFF, 0xE1, 0, 5, 1, 2, 3, 9}, JpegFlow::Progress, 0xE1, true, 3, 7},
        {"fill bytes first", {0xFF, 0xFF, 0xFF, 0xDB, 0, 2}, JpegFlow::Progress, 0xDB, true, 0, 6},
        {"an empty data", {}, JpegFlow::MoreData, 0, false, 0, 0},
        {"only fill bytes", {0xFF, 0xFF}, JpegFlow::MoreData, 0, false, 0, 0},
        {"its length cut", {0xFF, 0xC4, 0}, JpegFlow::MoreData, 0, false, 0, 0},
        {"its body cut", {0xFF, 0xC4, 0, 9, 1}, JpegFlow::MoreData, 0, false, 0, 0},
        {"no marker", {0x12, 0xD8}, JpegFlow::Error, 0, false, 0, 0},
        {"stuffing", {0xFF, 0x00}, JpegFlow::Error, 0, false, 0, 0},
        {"a length of one", {0xFF, 0xE0, 0, 1, 0}, JpegFlow::Error, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::size_t pos = 0;
        JpegMarkerSegment segment;
        ASSERT_EQ(ReadJpegSegment(c.bytes, pos, segment), c.read);
        // On MoreData and Error, pos stays at 0, so a caller can retry from the same place once
        // more bytes arrive.
        EXPECT_EQ(pos, c.end);
        if (c.read != JpegFlow::Progress)
            continue;
        EXPECT_EQ(segment.marker, c.marker);
        EXPECT_EQ(segment.hasLength, c.hasLength);
        // begin is 0 even in "fill bytes first", where the marker itself sits at 2.
        EXPECT_EQ(segment.begin, 0u);
        EXPECT_EQ(segment.payload.size(), c.payload);
        if (c.payload) {
            // The payload points into the input rather than a copy, ending where pos stops.
            EXPECT_EQ(segment.payload.data(), c.bytes.data() + c.end - c.payload);
        }
    }
}

// A 0xFFFE-byte payload plus the two length bytes is 0x10000, too much for a 16-bit length, so End
// refuses it. The read-back below finds only SOI, the restart interval and the 0xFFFD-byte APP1,
// and ends exactly at out.size(), so no byte of the refused segment was kept.
TEST(JpegSegments, WrittenSegmentsReadBackAndOverlongOnesAreDropped)
{
    std::vector<std::uint8_t> out;
    CJpegSegmentWriter writer(out);
    writer.Marker(JpegMarker::kStartOfImage);
    writer.Begin(JpegMarker::kRestartInterval);
    writer.Word(0x1234);
    ASSERT_TRUE(writer.End());
    writer.Begin(JpegMarker::kApp1);
    writer.Bytes(std::vector<std::uint8_t>(0xFFFE, 7)); // one byte past what a length says
    EXPECT_FALSE(writer.End());
    writer.Begin(JpegMarker::kApp1);
    writer.Bytes(std::vector<std::uint8_t>(0xFFFD, 7));
    ASSERT_TRUE(writer.End());
    // The restart-interval segment's length of 4 covers the two length bytes and the two-byte
    // word.
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 8),
              (std::vector<std::uint8_t>{0xFF, 0xD8, 0xFF, 0xDD, 0, 4, 0x12, 0x34}));
    std::size_t pos = 0;
    JpegMarkerSegment segment;
    for (const std::size_t expected : {std::size_t{0}, std::size_t{2}, std::size_t{0xFFFD}}) {
        ASSERT_EQ(ReadJpegSegment(out, pos, segment), JpegFlow::Progress);
        EXPECT_EQ(segment.payload.size(), expected);
    }
    EXPECT_EQ(pos, out.size());
}
