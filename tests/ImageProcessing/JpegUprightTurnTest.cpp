// A photo's JPEG made upright by turning its compressed blocks, for the sizes
// and codings phones and cameras write: the stored picture is the lossless
// transform of the original block for block (the partial edge blocks a turn
// would bring to the top or left trimmed, at most 15 pixels of that edge), in
// one baseline scan with its own Huffman tables, about the original's size,
// and records no orientation; and pictures read as stored keep their stored
// pixels whatever orientation they record.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegUprightFile.h"
#include "ImageProcessing/PicturePool.h"
#include "ImageProcessing/TiffFile.h"
#include "ImageProcessing/support/FixtureFiles.h"
#include "ImageProcessing/support/FixtureImage.h"
#include "ImageProcessing/support/FixtureTiff.h"
#include "ImageProcessing/support/JpegFileFixture.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Jpeg/support/PhotoJpeg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
}

// An XMP packet recording `orientation` as an attribute or as an element,
// beside a property whose value looks the same.
std::vector<std::uint8_t> XmpSegment(int orientation, bool asElement)
{
    const std::string value = std::to_string(orientation);
    std::string xml = "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
                      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
                      "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
                      " <rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"\n"
                      "   xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"" +
                      value + "\"";
    xml += asElement ? ">\n  <tiff:Orientation>" + value + "</tiff:Orientation>\n </rdf:Description>\n"
                     : "\n   tiff:Orientation = '" + value + "'/>\n";
    xml += "</rdf:RDF></x:xmpmeta>\n" + std::string(200, ' ') + "\n<?xpacket end=\"w\"?>";
    const std::string tag("http://ns.adobe.com/xap/1.0/\0", 29);
    const std::size_t length = 2 + tag.size() + xml.size();
    std::vector<std::uint8_t> segment = {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8),
                                         static_cast<std::uint8_t>(length)};
    segment.insert(segment.end(), tag.begin(), tag.end());
    segment.insert(segment.end(), xml.begin(), xml.end());
    return segment;
}

// A multi-picture index, as phones write one for pictures after the main one.
std::vector<std::uint8_t> MultiPictureSegment()
{
    return {0xFF, 0xE2, 0x00, 0x0E, 'M', 'P', 'F', 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0};
}

// A phone's file: its Exif segment (orientation, thumbnail), an XMP packet
// that says the same orientation and a multi-picture index, then the photo.
std::vector<std::uint8_t> PhoneFile(const std::vector<std::uint8_t>& photo, int orientation)
{
    ExifFixture exif;
    exif.orientation = orientation;
    exif.thumbnail = JpegFixtureSolid(JpegFixtureKind::Rgb, {200, 20, 20}, 16, 16);
    exif.main = photo;
    std::vector<std::uint8_t> file = ExifFixtureFile(exif);
    const std::size_t exifEnd = 4 + (std::size_t(file[4]) << 8 | file[5]);
    std::vector<std::uint8_t> more = XmpSegment(orientation, orientation % 2 == 1);
    const std::vector<std::uint8_t> index = MultiPictureSegment();
    more.insert(more.end(), index.begin(), index.end());
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(exifEnd), more.begin(), more.end());
    return file;
}

// The digits that follow each "tiff:Orientation" before the first scan.
std::string XmpOrientationValues(const std::vector<std::uint8_t>& jpeg)
{
    const std::string text(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(
                                                            std::min<std::size_t>(jpeg.size(), 1u << 17)));
    std::string values;
    const std::string name = "tiff:Orientation";
    for (std::size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
        if (at > 0 && text[at - 1] == '/')
            continue;
        const std::size_t digit = text.find_first_of("0123456789", at + name.size());
        if (digit != std::string::npos)
            values += text[digit];
    }
    return values;
}

// Where two streams first differ; npos when they are the same.
std::size_t FirstDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    const auto [inA, inB] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    return inA == a.end() && inB == b.end() ? std::string::npos : std::size_t(inA - a.begin());
}

bool HasSegment(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker, const std::string& tag)
{
    for (std::size_t at = 2; at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA;) {
        const std::size_t length = std::size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == marker && length >= 2 + tag.size() &&
            std::equal(tag.begin(), tag.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at + 4)))
            return true;
        at += 2 + length;
    }
    return false;
}

// How the upright picture runs over the stored one, from the corners a
// viewer shows: its x along the stored x or y, each axis forwards or back.
struct Walk
{
    bool transposed;
    bool xBack;
    bool yBack;
};

Walk WalkOf(const FixtureOrientation& o)
{
    int x0, y0, x1, y1, x2, y2;
    FixtureStoredPoint(o, 2, 2, 0, 0, &x0, &y0);
    FixtureStoredPoint(o, 2, 2, 1, 0, &x1, &y1);
    FixtureStoredPoint(o, 2, 2, 0, 1, &x2, &y2);
    const bool transposed = y1 != y0;
    return {transposed, transposed ? y1 < y0 : x1 < x0, transposed ? x2 < x0 : y2 < y0};
}

struct Photo
{
    const char* name;
    int width, height;
    PhotoCoding coding;
    // How much larger than the original the stored file may be. Made-to-measure
    // Huffman tables may also make it smaller, by up to what they save over
    // the standard ones (kSmallerBound).
    double largerBound;
};

constexpr double kSmallerBound = 0.10;

const Photo kPhotos[] = {
    {"Phone4000x3000", 4000, 3000, PhotoCoding{}, 0.05},
    {"Portrait3000x4000Progressive", 3000, 4000, PhotoCoding{.progressive = true}, 0.10},
    {"Phone4032x3024StandardTablesRestarts", 4032, 3024, PhotoCoding{.optimised = false, .restartRows = 1},
     0.05},
    // Arithmetic coding adapts to the picture as no Huffman table can: the
    // same blocks in one baseline scan take about 15 % more on this texture.
    {"Camera2000x1500Arithmetic", 2000, 1500, PhotoCoding{.optimised = false, .arithmetic = true}, 0.16},
    {"Odd1001x767Sampled2x1", 1001, 767, PhotoCoding{.hSamp = 2, .vSamp = 1}, 0.05},
    {"Small640x480Full", 640, 480, PhotoCoding{.hSamp = 1, .vSamp = 1}, 0.05},
};

// Each photo coded once, its blocks and pixels read once, for all its turns
// (which run one photo after another); only the photo at hand is kept.
struct CodedPhoto
{
    std::vector<std::uint8_t> stream;
    PhotoBlocks blocks;
    std::vector<std::uint8_t> pixels;
};

const CodedPhoto& Coded(std::size_t index)
{
    static std::size_t codedIndex = std::size(kPhotos);
    static CodedPhoto coded;
    if (codedIndex != index) {
        const Photo& p = kPhotos[index];
        coded = CodedPhoto{};
        coded.stream = PhotoJpeg(p.width, p.height, p.coding, static_cast<std::uint32_t>(7 + index));
        coded.blocks = ReadPhotoBlocks(coded.stream);
        int w = 0, h = 0;
        coded.pixels = DecodePhoto(coded.stream, &w, &h);
        codedIndex = index;
    }
    return coded;
}

// Every block of the stored picture is the original's block that the walk
// brings there, turned: its dequantised coefficients transposed where the
// axes are, and its odd frequencies along a reversed axis of opposite sign.
void ExpectTurnedBlocks(const PhotoBlocks& original, const PhotoBlocks& turned, const Walk& walk,
                        int keptAcross, int keptDown)
{
    ASSERT_EQ(turned.components.size(), original.components.size());
    int maxH = 0, maxV = 0;
    for (const auto& c : original.components) {
        maxH = std::max(maxH, c.hSamp);
        maxV = std::max(maxV, c.vSamp);
    }
    for (std::size_t ci = 0; ci < original.components.size(); ++ci) {
        SCOPED_TRACE("component " + std::to_string(ci));
        const PhotoBlocks::Component& s = original.components[ci];
        const PhotoBlocks::Component& t = turned.components[ci];
        ASSERT_EQ(t.hSamp, walk.transposed ? s.vSamp : s.hSamp);
        ASSERT_EQ(t.vSamp, walk.transposed ? s.hSamp : s.vSamp);
        // Stored blocks of the original's kept part along its x and y (whole
        // blocks wherever an axis is reversed).
        const int keptX = keptAcross * s.hSamp / (maxH * 8);
        const int keptY = keptDown * s.vSamp / (maxV * 8);
        const int alongX = walk.transposed ? keptY : keptX; // along the turned picture's x
        const int alongY = walk.transposed ? keptX : keptY;
        int mismatches = 0;
        for (int by = 0; by < t.blocksHigh; ++by)
            for (int bx = 0; bx < t.blocksWide; ++bx) {
                const int fromX = walk.xBack ? alongX - 1 - bx : bx;
                const int fromY = walk.yBack ? alongY - 1 - by : by;
                const int sx = walk.transposed ? fromY : fromX;
                const int sy = walk.transposed ? fromX : fromY;
                ASSERT_TRUE(sx >= 0 && sy >= 0 && sx < s.blocksWide && sy < s.blocksHigh) << bx << "," << by;
                const std::int16_t* in = s.Block(sx, sy);
                const std::int16_t* out = t.Block(bx, by);
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        const int k = walk.transposed ? u * 8 + v : v * 8 + u;
                        int want = in[k] * s.quant[k];
                        if (walk.xBack && (u & 1))
                            want = -want;
                        if (walk.yBack && (v & 1))
                            want = -want;
                        mismatches += out[v * 8 + u] * t.quant[v * 8 + u] != want;
                    }
            }
        EXPECT_EQ(mismatches, 0);
    }
}

using TurnCase = std::tuple<std::size_t, int>; // photo, orientation

class JpegUprightTurnPhotos : public ::testing::TestWithParam<TurnCase>
{
};

TEST_P(JpegUprightTurnPhotos, StoredUprightAsTheLosslessTransformOfItsBlocks)
{
    const Photo& photo = kPhotos[std::get<0>(GetParam())];
    const FixtureOrientation& o = FixtureOrientations()[std::size_t(std::get<1>(GetParam()) - 1)];
    const CodedPhoto& coded = Coded(std::get<0>(GetParam()));
    ASSERT_FALSE(coded.stream.empty());
    ASSERT_FALSE(coded.blocks.components.empty());
    const std::vector<std::uint8_t> original = PhoneFile(coded.stream, o.value);
    FixtureFolder folder;
    const std::string source = folder.Path("photo.jpg");
    WriteBytes(source, original);

    const std::optional<TurnedJpeg> turned = TurnJpegUpright(source, o.value);
    ASSERT_TRUE(turned.has_value());

    // Upright, less the partial MCU that would come to the top or left.
    const Walk walk = WalkOf(o);
    const int mcuAcross = 8 * photo.coding.hSamp, mcuDown = 8 * photo.coding.vSamp;
    const int trimX = walk.xBack ? (walk.transposed ? photo.height % mcuDown : photo.width % mcuAcross) : 0;
    const int trimY = walk.yBack ? (walk.transposed ? photo.width % mcuAcross : photo.height % mcuDown) : 0;
    EXPECT_LE(trimX, 15);
    EXPECT_LE(trimY, 15);
    const int uprightWidth = FixtureUprightWidth(o, photo.width, photo.height);
    const int uprightHeight = FixtureUprightHeight(o, photo.width, photo.height);
    ASSERT_EQ(int(turned->width), uprightWidth - trimX);
    ASSERT_EQ(int(turned->height), uprightHeight - trimY);

    // One baseline scan with its own tables, about the original's size.
    const PhotoBlocks blocks = ReadPhotoBlocks(turned->bytes);
    ASSERT_EQ(blocks.width, int(turned->width));
    ASSERT_EQ(blocks.height, int(turned->height));
    EXPECT_TRUE(blocks.baseline);
    EXPECT_FALSE(blocks.standardHuffman);
    // Byte for byte what libjpeg's transcoding writes for these blocks: its
    // tables made for them, its segments, its coding.
    EXPECT_EQ(FirstDifference(turned->bytes, RecodePhotoOptimised(turned->bytes)), std::string::npos);
    const double share = double(turned->bytes.size()) / double(original.size()) - 1.0;
    EXPECT_LE(share, photo.largerBound) << turned->bytes.size() << " bytes from " << original.size();
    EXPECT_GE(share, -kSmallerBound) << turned->bytes.size() << " bytes from " << original.size();

    // Nothing left that would turn it again.
    const std::string target = folder.Path("upright.jpg");
    WriteBytes(target, turned->bytes);
    EXPECT_EQ(JpegFileOrientation(target), 1);
    CImage thumbnail;
    EXPECT_NE(CJpegFile().ReadExifThumbnail(target, &thumbnail), ImageFileOk)
        << "the thumbnail still shows the picture as it was stored";
    EXPECT_EQ(XmpOrientationValues(turned->bytes), "1");
    EXPECT_FALSE(HasSegment(turned->bytes, 0xE2, std::string("MPF\0", 4)));

    // Every block the lossless transform's; no block trimmed but the edge's.
    const int keptAcross = photo.width - (walk.transposed ? trimY : trimX);
    const int keptDown = photo.height - (walk.transposed ? trimX : trimY);
    ExpectTurnedBlocks(coded.blocks, blocks, walk, keptAcross, keptDown);

    // Decoded, it is the original as a viewer shows it, from the trimmed
    // edges on. Not to the last bit: the inverse transform rounds between its
    // column and row passes, and a turned block meets them in another order
    // or with another sign.
    int width = 0, height = 0;
    const std::vector<std::uint8_t> pixels = DecodePhoto(turned->bytes, &width, &height);
    ASSERT_EQ(pixels.size(), std::size_t(width) * height * 3);
    int ox = 0, oy = 0, rx = 0, ry = 0, dx = 0, dy = 0;
    FixtureStoredPoint(o, photo.width, photo.height, trimX, trimY, &ox, &oy);
    FixtureStoredPoint(o, photo.width, photo.height, trimX + 1, trimY, &rx, &ry);
    FixtureStoredPoint(o, photo.width, photo.height, trimX, trimY + 1, &dx, &dy);
    const std::ptrdiff_t right = (std::ptrdiff_t(ry - oy) * photo.width + (rx - ox)) * 3;
    const std::ptrdiff_t down = (std::ptrdiff_t(dy - oy) * photo.width + (dx - ox)) * 3;
    const std::uint8_t* start = coded.pixels.data() + (std::size_t(oy) * photo.width + ox) * 3;
    int largest = 0;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = start + y * down;
        const std::uint8_t* out = pixels.data() + std::size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, in += right, out += 3)
            for (int c = 0; c < 3; ++c)
                largest = std::max(largest, std::abs(int(out[c]) - int(in[c])));
    }
    EXPECT_LE(largest, 3);
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegUprightTurnPhotos,
                         ::testing::Combine(::testing::Range<std::size_t>(0, std::size(kPhotos)),
                                            ::testing::Range(2, 9)),
                         [](const auto& info) {
                             return std::string(kPhotos[std::get<0>(info.param)].name) + "_" +
                                    FixtureOrientations()[std::size_t(std::get<1>(info.param) - 1)].name;
                         });

// Pictures of one component turn by single blocks; four-component ones keep
// their Adobe segment, written once.
TEST(JpegUprightTurn, GreyAndCmykPhotosTurnBlockForBlock)
{
    struct Case
    {
        const char* name;
        JpegFixtureKind kind;
        int orientation;
        int storedWidth, storedHeight; // 50 x 30 stored
    };
    const Case cases[] = {
        {"grey, a quarter turn", JpegFixtureKind::Grey, 6, 24, 50}, // 30 is 3 blocks of 8 and 6
        {"grey, mirrored", JpegFixtureKind::Grey, 2, 48, 30},
        {"CMYK, upside down", JpegFixtureKind::Cmyk, 3, 48, 16}, // MCUs of 16
        {"CMYK, transposed", JpegFixtureKind::Cmyk, 5, 30, 50},
    };
    FixtureFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int components = JpegFixtureComponents(c.kind);
        std::vector<std::uint8_t> samples(std::size_t(50) * 30 * components);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<std::uint8_t>((i * 37 + i / 150 * 11) & 0xFF);
        const std::vector<std::uint8_t> photo = JpegFixtureEncode(c.kind, samples.data(), 50, 30, 90);
        const std::vector<std::uint8_t> original = FixtureWithExifOrientation(photo, c.orientation);
        WriteBytes(folder.Path("photo.jpg"), original);
        const std::optional<TurnedJpeg> turned = TurnJpegUpright(folder.Path("photo.jpg"), c.orientation);
        ASSERT_TRUE(turned.has_value());
        EXPECT_EQ(int(turned->width), c.storedWidth);
        EXPECT_EQ(int(turned->height), c.storedHeight);
        const PhotoBlocks blocks = ReadPhotoBlocks(turned->bytes);
        EXPECT_EQ(FirstDifference(turned->bytes, RecodePhotoOptimised(turned->bytes)), std::string::npos);
        const FixtureOrientation& o = FixtureOrientations()[std::size_t(c.orientation - 1)];
        const Walk walk = WalkOf(o);
        const int keptAcross = walk.transposed ? c.storedHeight : c.storedWidth;
        const int keptDown = walk.transposed ? c.storedWidth : c.storedHeight;
        ExpectTurnedBlocks(ReadPhotoBlocks(original), blocks, walk, keptAcross, keptDown);
        const std::string adobe = "Adobe";
        std::size_t adobeSegments = 0;
        for (auto at = std::search(turned->bytes.begin(), turned->bytes.end(), adobe.begin(), adobe.end());
             at != turned->bytes.end();
             at = std::search(at + 1, turned->bytes.end(), adobe.begin(), adobe.end()))
            ++adobeSegments;
        EXPECT_EQ(adobeSegments, c.kind == JpegFixtureKind::Cmyk ? 1u : 0u);
        // The editor reads it back (a CMYK one through its own decoder).
        WriteBytes(folder.Path("upright.jpg"), turned->bytes);
        CImage image;
        ASSERT_EQ(CJpegFile().Read(folder.Path("upright.jpg"), &image), ImageFileOk);
        EXPECT_EQ(image.GetWidth(), c.storedWidth);
        EXPECT_EQ(image.GetHeight(), c.storedHeight);
    }
}

// The blocks are coded a band of MCU rows to a task: bands of a few bits,
// most of them within one byte, join into the scan one coder would write,
// whatever the number of workers.
TEST(JpegUprightTurn, BandsOfAFewBitsJoinIntoOneScan)
{
    // 200 x 8 stored, a column of 25 single blocks upright: flat stretches
    // (three bits a block) between steps of brightness.
    std::vector<std::uint8_t> samples(200 * 8);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(100 + (i % 200) / 24 * 17);
    const std::vector<std::uint8_t> photo =
        JpegFixtureEncode(JpegFixtureKind::Grey, samples.data(), 200, 8, 90);
    FixtureFolder folder;
    const std::string path = folder.Path("photo.jpg");
    WriteBytes(path, FixtureWithExifOrientation(photo, 6));
    const PhotoBlocks original = ReadPhotoBlocks(FixtureWithExifOrientation(photo, 6));
    std::vector<std::uint8_t> first;
    for (const unsigned workers : {0u, 2u, 7u}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        SetPicturePoolWorkers(workers);
        const std::optional<TurnedJpeg> turned = TurnJpegUpright(path, 6);
        ASSERT_TRUE(turned.has_value());
        EXPECT_EQ(turned->width, 8u);
        EXPECT_EQ(turned->height, 200u);
        EXPECT_EQ(FirstDifference(turned->bytes, RecodePhotoOptimised(turned->bytes)), std::string::npos);
        ExpectTurnedBlocks(original, ReadPhotoBlocks(turned->bytes), WalkOf(FixtureOrientations()[5]), 200,
                           8);
        if (first.empty())
            first = turned->bytes;
        EXPECT_EQ(FirstDifference(turned->bytes, first), std::string::npos);
    }
    ResetPicturePool();
}

// The turned stream goes into the working copy its caller made, and nowhere
// else: not into a file that is not there, nor through a link.
TEST(JpegUprightTurn, WritesIntoTheFileItIsGivenOnly)
{
    FixtureFolder folder;
    WriteBytes(folder.Path("photo.jpg"), PhoneFile(PhotoJpeg(64, 48, PhotoCoding{}, 3), 6));
    const std::optional<TurnedJpeg> turned = TurnJpegUpright(folder.Path("photo.jpg"), 6);
    ASSERT_TRUE(turned.has_value());
    const auto contents = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
    };

    const std::string working = folder.Path("working");
    WriteBytes(working, std::vector<std::uint8_t>(turned->bytes.size() + 100, 0x55)); // a longer one before
    ASSERT_TRUE(WriteTurnedJpeg(*turned, working));
    EXPECT_EQ(FirstDifference(contents(working), turned->bytes), std::string::npos);

    EXPECT_FALSE(WriteTurnedJpeg(*turned, folder.Path("missing")));
    EXPECT_FALSE(std::filesystem::exists(folder.Path("missing")));

    const std::vector<std::uint8_t> other = {1, 2, 3};
    WriteBytes(folder.Path("other"), other);
    std::filesystem::create_symlink(folder.Path("other"), folder.Path("link"));
    EXPECT_FALSE(WriteTurnedJpeg(*turned, folder.Path("link")));
    EXPECT_EQ(contents(folder.Path("other")), other);
}

TEST(JpegUprightTurn, RefusesWhatItCannotTurnWithoutLoss)
{
    FixtureFolder folder;
    const std::vector<std::uint8_t> photo = PhotoJpeg(64, 48, PhotoCoding{}, 3);
    const std::vector<std::uint8_t> file = PhoneFile(photo, 6);
    WriteBytes(folder.Path("photo.jpg"), file);
    EXPECT_TRUE(TurnJpegUpright(folder.Path("photo.jpg"), 6).has_value());
    // Nothing to turn.
    EXPECT_FALSE(TurnJpegUpright(folder.Path("photo.jpg"), 1).has_value());
    EXPECT_FALSE(TurnJpegUpright(folder.Path("photo.jpg"), 9).has_value());
    // Cut short or damaged: the missing blocks would be stored as made up.
    WriteBytes(folder.Path("cut.jpg"), std::vector<std::uint8_t>(file.begin(), file.end() - 300));
    EXPECT_FALSE(TurnJpegUpright(folder.Path("cut.jpg"), 6).has_value());
    // A picture narrower than the partial MCU the turn would trim.
    WriteBytes(folder.Path("narrow.jpg"), PhoneFile(PhotoJpeg(12, 48, PhotoCoding{}, 3), 2));
    EXPECT_FALSE(TurnJpegUpright(folder.Path("narrow.jpg"), 2).has_value());
    EXPECT_TRUE(TurnJpegUpright(folder.Path("narrow.jpg"), 4).has_value());
    // Sampled 4 x 1, its MCU 32 pixels wide: a trim of 20 is more than an edge's blocks.
    WriteBytes(folder.Path("coarse.jpg"),
               PhoneFile(PhotoJpeg(84, 48, PhotoCoding{.hSamp = 4, .vSamp = 1}, 3), 2));
    EXPECT_FALSE(TurnJpegUpright(folder.Path("coarse.jpg"), 2).has_value());
    WriteBytes(folder.Path("other.jpg"), {0xFF, 0xD8, 0xFF, 0xD9, 0, 0});
    EXPECT_FALSE(TurnJpegUpright(folder.Path("other.jpg"), 6).has_value());
    EXPECT_FALSE(TurnJpegUpright(folder.Path("missing.jpg"), 6).has_value());
}

// A picture a layout holds is read as it is stored, whatever it records.
TEST(PictureReadingAsStored, JpegAndTiffKeepTheirStoredPixels)
{
    struct Read
    {
        int result = -1;
        SIZE size{};
        PageBuffer pixels;
    };
    const auto readAs = [](const std::string& path, PictureReading reading) {
        Read r;
        std::uint8_t* pixels = nullptr;
        r.result = LoadImageFileToBuffer(path, &pixels, nullptr, &r.size, nullptr, reading);
        r.pixels.reset(pixels);
        return r;
    };
    const auto same = [](const Read& a, const Read& b) {
        return a.size.cx == b.size.cx && a.size.cy == b.size.cy && a.pixels && b.pixels &&
               std::equal(a.pixels.get(), a.pixels.get() + std::size_t(a.size.cx) * a.size.cy * 4,
                          b.pixels.get());
    };
    FixtureFolder folder;
    const int width = 48, height = 32;
    const std::string plainJpeg = folder.Path("plain.jpg");
    ASSERT_FALSE(FixtureOrientedQuadrantJpeg(plainJpeg, width, height, 1).empty());
    const Read plain = readAs(plainJpeg, PictureReading::Upright);
    FixtureTiffOptions tiff;
    tiff.width = width;
    tiff.height = height;
    const std::string plainTiff = folder.Path("plain.tif");
    ASSERT_TRUE(WriteFixtureTiff(plainTiff, tiff));
    const Read plainStoredTiff = readAs(plainTiff, PictureReading::Upright);
    for (const FixtureOrientation& o : FixtureOrientations()) {
        SCOPED_TRACE(o.name);
        const std::string jpeg = folder.Path("turned.jpg");
        ASSERT_FALSE(FixtureOrientedQuadrantJpeg(jpeg, width, height, o.value).empty());
        EXPECT_TRUE(same(readAs(jpeg, PictureReading::AsStored), plain));
        const Read upright = readAs(jpeg, PictureReading::Upright);
        EXPECT_EQ(upright.size.cx, FixtureUprightWidth(o, width, height));

        tiff.orientation = o.value;
        const std::string turnedTiff = folder.Path("turned.tif");
        ASSERT_TRUE(WriteFixtureTiff(turnedTiff, tiff));
        EXPECT_TRUE(same(readAs(turnedTiff, PictureReading::AsStored), plainStoredTiff));

        // The cut of a range counts the stored pixels too.
        const RECT range{0, 0, width / 2, height / 2};
        ASSERT_EQ(CropJpegFile(jpeg, folder.Path("cut.jpg"), range), 1);
        const Read cutRead = readAs(folder.Path("cut.jpg"), PictureReading::AsStored);
        ASSERT_EQ(cutRead.size.cx, width / 2);
        ASSERT_EQ(cutRead.size.cy, height / 2);
        const FixturePixel corner = FixtureBufferPixel(cutRead.pixels.get(), width / 2, height / 2, 2, 2);
        const std::uint32_t want = FixtureQuadrantColour(width, height, 0, 0);
        EXPECT_NEAR(corner.r, int(want >> 16), 16);
        EXPECT_NEAR(corner.g, int((want >> 8) & 0xFF), 16);
        EXPECT_NEAR(corner.b, int(want & 0xFF), 16);
    }
}

} // namespace
