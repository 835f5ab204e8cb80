// The codec reads a stream's header once, with its own marker reader, and
// chooses the decoder from it: the frame's kind and size, the marks of how
// its components are coded and its Exif segment, whatever the chunks the
// bytes come in.
#include "Jpeg/JpegStreamHeader.h"
#include "support/JpegReference.h"
#include "support/JpegTestSupport.h"
#include "support/PhotoJpeg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// In CMYK mode, each pixel's RGB goes into the first three of four channels, and the fourth keeps
// the 90 that assign filled everything with.
std::vector<std::uint8_t> ReferenceStream(uint32_t width, uint32_t height, bool cmyk, bool jfif)
{
    const auto rgb = JpegTestPhoto(width, height, 3);
    std::vector<std::uint8_t> samples(rgb);
    if (cmyk) {
        samples.assign(std::size_t(width) * height * 4, 90);
        for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
            std::copy_n(rgb.begin() + std::ptrdiff_t(3 * i), 3, samples.begin() + std::ptrdiff_t(4 * i));
    }
    JpegReferenceEncodeOptions options;
    options.cmyk = cmyk;
    options.jfif = jfif;
    std::vector<std::uint8_t> stream;
    EXPECT_TRUE(JpegReferenceEncode(samples.data(), width, height, options, stream));
    return stream;
}

// A segment inserted right after the start of image.
std::vector<std::uint8_t> WithSegmentFirst(std::vector<std::uint8_t> stream, std::uint8_t marker,
                                           const std::vector<std::uint8_t>& body)
{
    // The length counts itself plus the body, high byte first: a 13-byte body gives 15, written as
    // 0x00 0x0F.
    std::vector<std::uint8_t> segment = {0xFF, marker, std::uint8_t((body.size() + 2) >> 8),
                                         std::uint8_t(body.size() + 2)};
    segment.insert(segment.end(), body.begin(), body.end());
    // Offset 2 is just past the FF D8 start of image.
    stream.insert(stream.begin() + 2, segment.begin(), segment.end());
    return stream;
}

// Where the first scan's header ends.
std::size_t AfterScanHeader(const std::vector<std::uint8_t>& stream)
{
    // The search finds the first FF DA from offset 2 and skips its length-counted header. It
    // returns 0 when no scan marker exists, which callers assert against.
    for (std::size_t i = 2; i + 3 < stream.size(); ++i)
        if (stream[i] == 0xFF && stream[i + 1] == 0xDA)
            return i + 2 + (std::size_t(stream[i + 2]) << 8 | stream[i + 3]);
    return 0;
}

// Feeds the bytes `step` at a time, as a caller that reads more whenever
// the reader asks for it.
JpegFlow ReadInSteps(const std::vector<std::uint8_t>& stream, std::size_t step, JpegStreamHeader& header,
                     std::size_t& pos)
{
    pos = 0;
    // Each call gets the whole prefix read so far, not just the new chunk, with pos carried over,
    // so the reader must resume from pos. When all bytes are given, whatever the reader answers,
    // MoreData included, is returned.
    for (std::size_t have = std::min(step, stream.size());; have = std::min(have + step, stream.size())) {
        const JpegFlow flow = ReadJpegStreamHeader({stream.data(), have}, pos, header);
        if (flow != JpegFlow::MoreData || have == stream.size())
            return flow;
    }
}

} // namespace

// 0xC4, 0xC8 and 0xCC lie inside the frame range but are not frames: 0xC4 is DHT and 0xCC is DAC.
// Markers outside 0xC0 to 0xCF are never frames. kind is only compared when the marker is a frame.
TEST(JpegStreamHeader, FrameMarkersNameTheirKind)
{
    const struct
    {
        std::uint8_t marker;
        bool frame;
        JpegFrameKind kind;
    } cases[] = {
        {0xC0, true, JpegFrameKind::Baseline},
        {0xC1, true, JpegFrameKind::Extended},
        {0xC2, true, JpegFrameKind::Progressive},
        {0xC3, true, JpegFrameKind::Lossless},
        {0xC4, false, {}},
        {0xC5, true, JpegFrameKind::Hierarchical},
        {0xC6, true, JpegFrameKind::Hierarchical},
        {0xC7, true, JpegFrameKind::Hierarchical},
        {0xC8, false, {}},
        {0xC9, true, JpegFrameKind::Arithmetic},
        {0xCA, true, JpegFrameKind::Arithmetic},
        {0xCB, true, JpegFrameKind::Arithmetic},
        {0xCC, false, {}},
        {0xCD, true, JpegFrameKind::Hierarchical},
        {0xCE, true, JpegFrameKind::Hierarchical},
        {0xCF, true, JpegFrameKind::Hierarchical},
        {0xBF, false, {}},
        {0xD0, false, {}},
        {0xDA, false, {}},
        {0xE0, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.marker));
        JpegFrameKind kind = JpegFrameKind::Baseline;
        ASSERT_EQ(JpegFrameKindOf(c.marker, kind), c.frame);
        if (c.frame) {
            EXPECT_EQ(kind, c.kind);
        }
    }
}

TEST(JpegStreamHeader, IsTheSameWhateverTheChunks)
{
    // The expected header.exif is this whole segment body, identifier included.
    const std::vector<std::uint8_t> exif = {'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 1, 2, 3};
    PhotoCoding progressive;
    progressive.progressive = true;
    progressive.grey = true;
    // "a foreign APP1" inserts the Exif segment first and then the foreign one ahead of it, so the
    // reader must pass over an APP1 without the Exif identifier and still take the later one.
    const struct
    {
        std::string name;
        std::vector<std::uint8_t> stream;
        JpegFrameKind kind;
        int components;
        JpegApp0Kind app0;
        JpegAdobeTransform adobe;
        bool exif;
    } cases[] = {
        {"colour, JFIF", ReferenceStream(40, 24, false, true), JpegFrameKind::Baseline, 3, JpegApp0Kind::Jfif,
         JpegAdobeTransform::Absent, false},
        {"cmyk, Adobe", ReferenceStream(40, 24, true, false), JpegFrameKind::Baseline, 4, JpegApp0Kind::None,
         JpegAdobeTransform::Plain, false},
        {"Exif first", WithSegmentFirst(ReferenceStream(40, 24, false, true), 0xE1, exif),
         JpegFrameKind::Baseline, 3, JpegApp0Kind::Jfif, JpegAdobeTransform::Absent, true},
        {"a foreign APP1 before the Exif one",
         WithSegmentFirst(WithSegmentFirst(ReferenceStream(40, 24, false, false), 0xE1, exif), 0xE1,
                          {'h', 't', 't', 'p', 0}),
         JpegFrameKind::Baseline, 3, JpegApp0Kind::None, JpegAdobeTransform::Absent, true},
        {"VLMO", WithSegmentFirst(ReferenceStream(40, 24, false, false), 0xE0, {'V', 'L', 'M', 'O', 0}),
         JpegFrameKind::Baseline, 3, JpegApp0Kind::Vlmo, JpegAdobeTransform::Absent, false},
        {"progressive grey", PhotoJpeg(40, 24, progressive, 5), JpegFrameKind::Progressive, 1,
         JpegApp0Kind::Jfif, JpegAdobeTransform::Absent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t end = AfterScanHeader(c.stream);
        ASSERT_GT(end, 0u);
        // Steps of 1 and 7 split markers and lengths across calls, 200 splits segments, and the
        // full size reads in one call. Every step must give the same header.
        for (const std::size_t step : {std::size_t(1), std::size_t(7), std::size_t(200), c.stream.size()}) {
            SCOPED_TRACE(step);
            JpegStreamHeader header;
            std::size_t pos = 0;
            ASSERT_EQ(ReadInSteps(c.stream, step, header, pos), JpegFlow::Done);
            EXPECT_EQ(pos, end); // the scan's data follows
            EXPECT_EQ(header.frameKind, c.kind);
            EXPECT_EQ(header.width, 40u);
            EXPECT_EQ(header.height, 24u);
            EXPECT_EQ(header.componentCount, c.components);
            EXPECT_EQ(header.colour.firstApp0, c.app0);
            EXPECT_EQ(header.colour.adobe, c.adobe);
            EXPECT_EQ(header.exif, c.exif ? exif : std::vector<std::uint8_t>{});
        }
    }
}

// As the library does, bytes between segments are passed over; a stream
// that does not start with a start of image, or that reaches its scan or
// its end before a frame, is refused.
TEST(JpegStreamHeader, StrayBytesArePassedOverAndAStreamWithoutAFrameRefused)
{
    const std::vector<std::uint8_t> good = ReferenceStream(16, 16, false, true);
    std::vector<std::uint8_t> stray = good;
    // The APP0 starts at 2, its length sits at 4 and 5 and counts itself, so a length of 16 puts
    // its end at 20.
    const std::size_t afterApp0 = 2 + 2 + (std::size_t(good[4]) << 8 | good[5]);
    // The stray run includes FF 00, which ReadJpegSegment alone refuses as stuffing. The header
    // reader must pass over it between segments.
    stray.insert(stray.begin() + std::ptrdiff_t(afterApp0), {0x00, 0x12, 0xFF, 0x00, 0x34});
    for (const std::size_t step : {std::size_t(1), stray.size()}) {
        JpegStreamHeader header;
        std::size_t pos = 0;
        ASSERT_EQ(ReadInSteps(stray, step, header, pos), JpegFlow::Done) << step;
        EXPECT_EQ(header.width, 16u);
    }

    // Four refusals: no start of image, a scan before any frame, the end of image before any
    // frame, and a frame segment whose length of 5 leaves only three body bytes, too few for a
    // frame header. Each is fed one byte at a time, so the reader must reach Error rather than
    // stall on MoreData.
    const std::vector<std::uint8_t> noStart(good.begin() + 2, good.end());
    const std::vector<std::uint8_t> scanFirst = {0xFF, 0xD8, 0xFF, 0xDA, 0, 8, 1, 1, 0, 0, 63, 0};
    const std::vector<std::uint8_t> endFirst = {0xFF, 0xD8, 0xFF, 0xD9};
    const std::vector<std::uint8_t> shortFrame = {0xFF, 0xD8, 0xFF, 0xC0, 0, 5, 8, 0, 16};
    for (const auto* bytes : {&noStart, &scanFirst, &endFirst, &shortFrame}) {
        JpegStreamHeader header;
        std::size_t pos = 0;
        EXPECT_EQ(ReadInSteps(*bytes, 1, header, pos), JpegFlow::Error);
    }
}

// One component goes to the library as grey, and three to the library as colour whatever the Adobe
// mark. Four go to the library only when the Adobe segment says Plain, and to the own decoder
// otherwise. Two or zero components are refused.
TEST(JpegStreamHeader, TheDecoderIsChosenByComponentsAndTheirColourTransform)
{
    const struct
    {
        int components;
        JpegAdobeTransform adobe;
        JpegDecodePath path;
    } cases[] = {
        {1, JpegAdobeTransform::Absent, JpegDecodePath::LibraryGrey},
        {3, JpegAdobeTransform::Absent, JpegDecodePath::LibraryColour},
        {3, JpegAdobeTransform::Plain, JpegDecodePath::LibraryColour},
        {4, JpegAdobeTransform::Plain, JpegDecodePath::LibraryPlainCmyk},
        {4, JpegAdobeTransform::Ycck, JpegDecodePath::Own},
        {4, JpegAdobeTransform::Absent, JpegDecodePath::Own},
        {4, JpegAdobeTransform::Other, JpegDecodePath::Own},
        {2, JpegAdobeTransform::Absent, JpegDecodePath::Refused},
        {0, JpegAdobeTransform::Absent, JpegDecodePath::Refused},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.components) + " " + std::to_string(int(c.adobe)));
        JpegStreamHeader header;
        // Only haveFrame, the component count and the Adobe transform are set, so they alone
        // decide the path in these cases.
        header.haveFrame = true;
        header.componentCount = c.components;
        header.colour.adobe = c.adobe;
        EXPECT_EQ(ChooseJpegDecodePath(header), c.path);
    }
}
