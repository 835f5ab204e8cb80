// The segments of a photo turned upright: the Exif orientation becomes 1
// where the readers take it and the thumbnail goes; an XMP orientation
// becomes 1 in whatever form and under whatever prefix it is written, the
// packet otherwise kept; what describes pictures the stream no longer
// carries is dropped; everything else stays byte for byte, and nothing is
// read outside a segment.
#include "Jpeg/JpegUprightMarkers.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/PictureOrientation.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/JpegFileFixture.h"
#include "ImageProcessing/support/OrientedPictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace {

// A fatal check inside this void helper ends only the helper, so the calling test goes on and
// reports its own checks afterwards.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// The length field counts its own two bytes plus the payload, high byte first: a 9-byte payload
// such as "a comment" gives length 11, written as 0x00 0x0B.
std::vector<std::uint8_t> Segment(std::uint8_t marker, const std::string& payload)
{
    const std::size_t length = payload.size() + 2;
    std::vector<std::uint8_t> s = {0xFF, marker, static_cast<std::uint8_t>(length >> 8),
                                   static_cast<std::uint8_t>(length)};
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// `segments` put directly after the start of image of `jpeg`.
std::vector<std::uint8_t> With(const std::vector<std::uint8_t>& jpeg,
                               const std::vector<std::uint8_t>& segments)
{
    // Copies the two start-of-image bytes first so the inserted segments come before every segment
    // the fixture already has; `jpeg` must hold at least those two bytes.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), segments.begin(), segments.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The explicit length 29 keeps the zero byte that ends the 28-character XMP identifier, which the
// identifier needs and a plain C-string constructor would drop.
const std::string kXmpTag("http://ns.adobe.com/xap/1.0/\0", 29);

// Where the last Exif segment ends; 2 when there is none.
std::size_t ExifEnd(const std::vector<std::uint8_t>& jpeg)
{
    std::size_t end = 2;
    // Walks the segments from just after start of image and stops at the first scan, at a byte
    // that starts no marker, or at a segment running past the data.
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
        // The length is big-endian and includes its two length bytes, so the next segment starts
        // at `at + 2 + length`; an Exif segment of length 100 at offset 2 gives an end of 104.
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        if (jpeg[at + 1] == 0xE1 && length >= 8 &&
            std::equal(jpeg.begin() + static_cast<std::ptrdiff_t>(at + 4),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(at + 8), "Exif"))
            end = at + 2 + length;
        at += 2 + length;
    }
    return end;
}

// Whether byte `i` is one of an Exif segment's two length bytes.
bool IsExifLength(const std::vector<std::uint8_t>& jpeg, std::size_t i)
{
    // `at` is taken as the first length byte: the two bytes before it must be FF E1, and "Exif"
    // must follow the two length bytes, all inside the data.
    const auto lengthAt = [&](std::size_t at) {
        return at >= 2 && at + 6 <= jpeg.size() && jpeg[at - 2] == 0xFF && jpeg[at - 1] == 0xE1 &&
               std::equal(jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2),
                          jpeg.begin() + static_cast<std::ptrdiff_t>(at + 6), "Exif");
    };
    // Both length bytes are accepted because removing a thumbnail may change either one, and those
    // changes are not counted as changed content.
    return lengthAt(i) || (i > 0 && lengthAt(i - 1));
}

// The orientation of each Exif segment before the first scan.
std::vector<int> ExifOrientations(const std::vector<std::uint8_t>& jpeg)
{
    std::vector<int> orientations;
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (length < 2 || at + 2 + length > jpeg.size())
            break;
        // The payload excludes the marker and length bytes, so the "Exif" check and the
        // orientation read start at the identifier.
        const std::span<const std::uint8_t> payload(jpeg.data() + at + 4, length - 2);
        if (jpeg[at + 1] == 0xE1 && payload.size() >= 6 &&
            std::equal(payload.begin(), payload.begin() + 6, "Exif\0\0"))
            orientations.push_back(ExifSegmentOrientation(payload));
        at += 2 + length;
    }
    return orientations;
}

struct ExifCase
{
    const char* name;
    std::vector<std::uint8_t> stream;
    std::size_t removed; // bytes the result is shorter by
    int changed;         // bytes changed in what stays (the orientation, the thumbnail link)
};

TEST(JpegUprightMarkers, ExifRecordsUprightAndLosesItsThumbnail)
{
    ExifFixture big;
    big.bigEndian = true;
    big.orientation = 6;
    big.thumbnail = JpegFixtureSolid(JpegFixtureKind::Rgb, {1, 2, 3}, 16, 16);
    ExifFixture little = big;
    little.bigEndian = false;
    little.orientation = 8;
    ExifFixture afterJfif = little;
    afterJfif.jfifFirst = true;
    ExifFixture otherIdentifier = little;
    otherIdentifier.identifier = "XMP";
    const std::vector<std::uint8_t> plain = JpegFixtureSolid(JpegFixtureKind::Rgb, {9, 9, 9}, 16, 16);
    std::vector<std::uint8_t> cut = ExifFixtureFile(little);
    cut.resize(30);
    std::vector<std::uint8_t> farDirectory = ExifFixtureFile(little);
    // With the Exif segment directly after start of image, this index is 2 (start of image) + 4
    // (marker and length) + 6 (identifier) + 5, the second byte of the TIFF header's
    // first-directory offset.
    farDirectory[2 + 4 + 6 + 5] = 0xF0; // the first directory far beyond the segment
    // The thumbnail's bytes not at the end of the block: unlinked, kept.
    std::vector<std::uint8_t> padded = ExifFixtureFile(little);
    const std::size_t length = std::size_t(padded[4]) << 8 | padded[5];
    // The segment begins at offset 2 and so ends at `4 + length`; the 16 zero bytes go there,
    // inside the segment, and the length bytes are then raised by 16 to match.
    padded.insert(padded.begin() + static_cast<std::ptrdiff_t>(4 + length), 16, 0);
    padded[4] = static_cast<std::uint8_t>((length + 16) >> 8);
    padded[5] = static_cast<std::uint8_t>(length + 16);
    // `little` is copied from `big` and keeps its thumbnail, so this one count is what the first
    // three cases are shorter by.
    const std::size_t thumbnail = big.thumbnail.size();
    // The expected change counts are taken from the code: 2 for an orientation and a thumbnail
    // link, 1 for an orientation alone, 2 for two segments' orientations, and 0 where nothing is
    // recognised as Exif.
    const ExifCase cases[] = {
        {"big-endian block", ExifFixtureFile(big), thumbnail, 2},
        {"little-endian block", ExifFixtureFile(little), thumbnail, 2},
        {"after a JFIF segment", ExifFixtureFile(afterJfif), thumbnail, 2},
        {"thumbnail not at the end", padded, 0, 2},
        {"another identifier", ExifFixtureFile(otherIdentifier), 0, 0},
        {"no Exif at all", plain, 0, 0},
        {"a cut segment", cut, 0, 0},
        {"a directory outside the segment", farDirectory, 0, 0},
        {"no thumbnail", FixtureWithExifOrientation(plain, 3, true), 0, 1},
        {"two Exif segments",
         With(plain,
              [] {
                  std::vector<std::uint8_t> two = FixtureExifOrientationSegment(6);
                  const std::vector<std::uint8_t> second = FixtureExifOrientationSegment(5, true);
                  two.insert(two.end(), second.begin(), second.end());
                  return two;
              }()),
         0, 2},
    };
    FixtureFolder folder;
    for (const ExifCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.stream;
        // The call reports success for every case here, including a cut file, a stray offset and
        // no Exif at all.
        EXPECT_TRUE(RecordJpegUpright(bytes));
        ASSERT_EQ(bytes.size() + c.removed, c.stream.size());
        // The thumbnail's bytes go from the end of its segment, whose length
        // says so; what follows the segments is unchanged.
        const std::size_t head = ExifEnd(bytes);
        EXPECT_TRUE(std::equal(bytes.begin() + static_cast<std::ptrdiff_t>(head), bytes.end(),
                               c.stream.begin() + static_cast<std::ptrdiff_t>(head + c.removed)));
        int changed = 0;
        // Bytes before the end sit at the same offsets in both streams, because only the trailing
        // thumbnail is removed; the length bytes are left out of the count.
        for (std::size_t i = 0; i < head; ++i)
            changed += bytes[i] != c.stream[i] && !IsExifLength(bytes, i);
        EXPECT_EQ(changed, c.changed);
        // In cases without an Exif segment the list is empty and nothing is checked.
        for (const int orientation : ExifOrientations(bytes))
            EXPECT_EQ(orientation, 1);
        WriteBytes(folder.Path("recorded.jpg"), bytes);
        CImage image;
        EXPECT_NE(CJpegFile().ReadExifThumbnail(folder.Path("recorded.jpg"), &image), ImageFileOk);
        // The 30-byte cut file is not a complete picture, so only the full-size fixtures are
        // expected to read.
        if (c.stream.size() > 100) {
            EXPECT_EQ(CJpegFile().Read(folder.Path("recorded.jpg"), &image), ImageFileOk);
        }
    }
    // Confirms that the two-segment fixture really starts at 6 and 5, so its two changed bytes are
    // two rewritten orientations.
    EXPECT_EQ(ExifOrientations(cases[9].stream), (std::vector<int>{6, 5}));
}

std::vector<std::uint8_t> XmpSegmentOf(const std::string& xml)
{
    return Segment(0xE1, kXmpTag + xml);
}

struct XmpCase
{
    const char* name;
    std::string packet;
    // The segment is dropped only when the orientation is no plain number; cut packets, empty
    // elements and packets with no orientation are kept unchanged.
    std::string upright; // the packet recording upright; empty: the segment is dropped
};

TEST(JpegUprightMarkers, XmpOrientationBecomesUprightInEveryForm)
{
    const std::string rdf = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                            "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">";
    const std::string end = "</rdf:RDF></x:xmpmeta>";
    const std::string tiff = "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
    const XmpCase cases[] = {
        {"attribute", rdf + "<rdf:Description " + tiff + " tiff:Orientation=\"6\"/>" + end,
         rdf + "<rdf:Description " + tiff + " tiff:Orientation=\"1\"/>" + end},
        {"attribute spaced, single quotes",
         rdf + "<rdf:Description " + tiff + "\n tiff:Orientation = ' 8 '/>" + end,
         rdf + "<rdf:Description " + tiff + "\n tiff:Orientation = ' 1 '/>" + end},
        {"element", rdf + "<rdf:Description " + tiff + "><tiff:Orientation>\n 5\n</tiff:Orientation>" + end,
         rdf + "<rdf:Description " + tiff + "><tiff:Orientation>\n 1\n</tiff:Orientation>" + end},
        {"another prefix",
         rdf +
             "<rdf:Description xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Orientation=\"3\" "
             "u:Orientation=\"3\"/>" +
             end,
         rdf +
             "<rdf:Description xmlns:t=\"http://ns.adobe.com/tiff/1.0/\" t:Orientation=\"1\" "
             "u:Orientation=\"3\"/>" +
             end},
        {"two values and look-alikes",
         rdf + "<rdf:Description " + tiff +
             " tiff:Orientation=\"7\" tiff:OrientationX=\"7\" "
             "xtiff:Orientation=\"7\"/><rdf:Description><tiff:Orientation>2</tiff:Orientation>" +
             end,
         rdf + "<rdf:Description " + tiff +
             " tiff:Orientation=\"1\" tiff:OrientationX=\"7\" "
             "xtiff:Orientation=\"7\"/><rdf:Description><tiff:Orientation>1</tiff:Orientation>" +
             end},
        {"already upright", rdf + "<rdf:Description tiff:Orientation=\"1\"/>" + end,
         rdf + "<rdf:Description tiff:Orientation=\"1\"/>" + end},
        {"none", rdf + "<rdf:Description tiff:Make=\"6\"/>" + end,
         rdf + "<rdf:Description tiff:Make=\"6\"/>" + end},
        {"no plain number", rdf + "<rdf:Description tiff:Orientation=\"six\"/>" + end, ""},
        {"an empty element", rdf + "<tiff:Orientation/>" + end, rdf + "<tiff:Orientation/>" + end},
        // Cut short anywhere: nothing is read beyond the packet.
        {"cut in the value", rdf + "<rdf:Description tiff:Orientation=\"6",
         rdf + "<rdf:Description tiff:Orientation=\"6"},
        {"cut in the element", rdf + "<tiff:Orientation>6", rdf + "<tiff:Orientation>6"},
        {"cut after the name", "<r tiff:Orientation", "<r tiff:Orientation"},
        {"cut in a binding", "<r xmlns:t=\"http://ns.adobe.com/tiff/1.0/",
         "<r xmlns:t=\"http://ns.adobe.com/tiff/1.0/"},
    };
    const std::vector<std::uint8_t> plain = JpegFixtureSolid(JpegFixtureKind::Rgb, {9, 9, 9}, 16, 16);
    for (const XmpCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string packet = c.packet;
        // The return value tells whether the packet is kept; when it is false the packet must also
        // be left untouched.
        EXPECT_EQ(RecordXmpUpright(packet), !c.upright.empty());
        EXPECT_EQ(packet, c.upright.empty() ? c.packet : c.upright);

        // In a stream, only the packet changes, or the segment goes.
        const std::vector<std::uint8_t> other = Segment(0xE1, "http://other/\0" + c.packet);
        std::vector<std::uint8_t> bytes = With(plain, [&] {
            std::vector<std::uint8_t> s = XmpSegmentOf(c.packet);
            s.insert(s.end(), other.begin(), other.end());
            return s;
        }());
        // The stream call succeeds even when it drops the XMP segment.
        EXPECT_TRUE(RecordJpegUpright(bytes));
        std::vector<std::uint8_t> want = plain;
        if (!c.upright.empty()) {
            std::vector<std::uint8_t> s = XmpSegmentOf(c.upright);
            s.insert(s.end(), other.begin(), other.end());
            want = With(plain, s);
        } else {
            want = With(plain, other);
        }
        EXPECT_EQ(bytes, want);
    }
}

TEST(JpegUprightMarkers, SegmentsOfPicturesNotCarriedAreDropped)
{
    const std::vector<std::uint8_t> plain = JpegFixtureSolid(JpegFixtureKind::Rgb, {9, 9, 9}, 16, 16);
    const std::vector<std::uint8_t> kept = [] {
        // An ICC profile segment and a comment are expected to survive, in their original order.
        std::vector<std::uint8_t> s = Segment(0xE2, std::string("ICC_PROFILE\0\1\1", 14) + "profile");
        const std::vector<std::uint8_t> comment = Segment(0xFE, "a comment");
        s.insert(s.end(), comment.begin(), comment.end());
        return s;
    }();
    // The JFXX thumbnail extension and the Multi-Picture Format index both describe pictures the
    // stream does not carry, and both are expected to go.
    std::vector<std::uint8_t> segments = Segment(0xE0, std::string("JFXX\0\x10", 6) + "thumbnail");
    const std::vector<std::uint8_t> index = Segment(0xE2, std::string("MPF\0II*\0", 8));
    segments.insert(segments.end(), index.begin(), index.end());
    segments.insert(segments.end(), kept.begin(), kept.end());
    std::vector<std::uint8_t> bytes = With(plain, segments);
    EXPECT_TRUE(RecordJpegUpright(bytes));
    // The kept segments are expected directly after start of image, with nothing between them,
    // which shows the dropped segments leave no trace.
    EXPECT_EQ(bytes, With(plain, kept));
}

} // namespace
