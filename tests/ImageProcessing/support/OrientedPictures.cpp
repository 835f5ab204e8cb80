/*
 * Describes each of the eight Exif orientations by the stored corners that land at the upright
 * top-left, top-right and bottom-left, and maps upright coordinates back to stored pixels from
 * those three corners alone. It also builds quadrant-coloured pictures and inserts a minimal Exif
 * APP1 segment recording an orientation directly after a stream's SOI. TurboJPEG supplies
 * reference lossless transforms, and CJpegFile writes pictures and reads them back as stored,
 * ignoring the recorded orientation.
 */
#include "ImageProcessing/support/OrientedPictures.h"

#include "ImageProcessing/JpegFile.h"
#include "Jpeg/support/PhotoJpeg.h"

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace {

using C = FixtureCorner;

// y = 0 is the top row: BottomRight in a 7 x 5 picture is (6, 4).
void CornerPoint(FixtureCorner c, int width, int height, int* x, int* y)
{
    *x = (c == C::TopRight || c == C::BottomRight) ? width - 1 : 0;
    *y = (c == C::BottomLeft || c == C::BottomRight) ? height - 1 : 0;
}

// Selects byte order per position: 0x1234 gives 12 34 when big and 34 12 otherwise.
void Put16(std::vector<std::uint8_t>& out, unsigned v, bool big)
{
    const std::uint8_t hi = static_cast<std::uint8_t>(v >> 8), lo = static_cast<std::uint8_t>(v);
    out.push_back(big ? hi : lo);
    out.push_back(big ? lo : hi);
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v, bool big)
{
    Put16(out, big ? v >> 16 : v & 0xFFFF, big);
    Put16(out, big ? v & 0xFFFF : v >> 16, big);
}

} // namespace

const std::vector<FixtureOrientation>& FixtureOrientations()
{
    // Entry 6 (RightTop), for example, shows stored BottomLeft at the upright top-left and stored
    // TopLeft at the upright top-right. The stored left column therefore becomes the upright top
    // row, read upwards.
    static const std::vector<FixtureOrientation> all = {
        {"TopLeft", 1, C::TopLeft, C::TopRight, C::BottomLeft},
        {"TopRight", 2, C::TopRight, C::TopLeft, C::BottomRight},
        {"BottomRight", 3, C::BottomRight, C::BottomLeft, C::TopRight},
        {"BottomLeft", 4, C::BottomLeft, C::BottomRight, C::TopLeft},
        {"LeftTop", 5, C::TopLeft, C::BottomLeft, C::TopRight},
        {"RightTop", 6, C::BottomLeft, C::TopLeft, C::BottomRight},
        {"RightBottom", 7, C::BottomRight, C::TopRight, C::BottomLeft},
        {"LeftBottom", 8, C::TopRight, C::BottomRight, C::TopLeft},
    };
    return all;
}

int FixtureUprightWidth(const FixtureOrientation& o, int width, int height)
{
    int x0, y0, x1, y1;
    // For orientation 6 on a 7 x 5 picture the corners are (0, 4) and (0, 0). Their y values
    // differ, so the upright width is the stored height, 5.
    CornerPoint(o.topLeft, width, height, &x0, &y0);
    CornerPoint(o.topRight, width, height, &x1, &y1);
    return y0 == y1 ? width : height; // the upright top edge runs along a stored row or a column
}

int FixtureUprightHeight(const FixtureOrientation& o, int width, int height)
{
    // The upright height is whichever stored dimension the upright width did not take.
    return FixtureUprightWidth(o, width, height) == width ? height : width;
}

void FixtureStoredPoint(const FixtureOrientation& o, int width, int height, int ux, int uy, int* x, int* y)
{
    const int uw = FixtureUprightWidth(o, width, height);
    const int uh = FixtureUprightHeight(o, width, height);
    int tlx, tly, trx, try_, blx, bly;
    CornerPoint(o.topLeft, width, height, &tlx, &tly);
    CornerPoint(o.topRight, width, height, &trx, &try_);
    CornerPoint(o.bottomLeft, width, height, &blx, &bly);
    // Moving right in the upright picture walks from its top-left corner to its
    // top-right one; moving down, to its bottom-left one.
    const auto step = [](int from, int to, int along, int length) {
        // (to - from) / (length - 1) is -1, 0 or 1, the direction along that stored axis. A length
        // of 1 returns 0 and so avoids dividing by zero.
        return length > 1 ? (to - from) / (length - 1) * along : 0;
    };
    *x = tlx + step(tlx, trx, ux, uw) + step(tlx, blx, uy, uh);
    *y = tly + step(tly, try_, ux, uw) + step(tly, bly, uy, uh);
}

std::uint32_t FixtureQuadrantColour(int width, int height, int x, int y)
{
    static const std::uint32_t colours[4] = {0xE01010, 0x10C020, 0x2030E0, 0xF0F0F0};
    // Index 0 is top-left, +1 for the right half and +2 for the bottom half. With width 7, columns
    // 0..2 are left and 3..6 are right.
    return colours[(x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2)];
}

std::vector<std::uint8_t> FixtureExifOrientationSegment(int orientation, bool big)
{
    std::vector<std::uint8_t> block;
    block.push_back(big ? 'M' : 'I');
    block.push_back(big ? 'M' : 'I');
    Put16(block, 42, big);
    Put32(block, 8, big);
    // Header 8 bytes + count 2 + one entry 12 + next offset 4 = 26 bytes. IFD0 sits at offset 8,
    // right after the header.
    Put16(block, 1, big); // one entry: Orientation, SHORT, count 1, left-justified
    Put16(block, 0x0112, big);
    Put16(block, 3, big);
    Put32(block, 1, big);
    Put16(block, static_cast<unsigned>(orientation), big);
    Put16(block, 0, big);
    // A zero next-IFD offset means no further directory.
    Put32(block, 0, big);
    std::vector<std::uint8_t> segment = {0xFF, 0xE1};
    // 2 length bytes + 6 identifier bytes + the 26-byte block = 34.
    Put16(segment, static_cast<unsigned>(2 + 6 + block.size()), true);
    for (char c : {'E', 'x', 'i', 'f', '\0', '\0'})
        segment.push_back(static_cast<std::uint8_t>(c));
    segment.insert(segment.end(), block.begin(), block.end());
    return segment;
}

std::vector<std::uint8_t> FixtureWithExifOrientation(const std::vector<std::uint8_t>& jpeg, int orientation,
                                                     bool bigEndian)
{
    // jpeg must hold at least its two SOI bytes. The segment goes between the SOI and everything
    // that followed it.
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    const std::vector<std::uint8_t> segment = FixtureExifOrientationSegment(orientation, bigEndian);
    out.insert(out.end(), segment.begin(), segment.end());
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::vector<std::uint8_t> FixtureOrientedQuadrantJpeg(const std::string& path, int width, int height,
                                                      int orientation)
{
    // The encoder takes 4-byte pixels (blue, green, red, unused) bottom row first.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t rgb = FixtureQuadrantColour(width, height, x, y);
            // Stored row height - 1 - y puts the top picture row last. Byte 3 of each pixel stays
            // zero from the vector's initialisation.
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(height - 1 - y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(rgb);
            p[1] = static_cast<std::uint8_t>(rgb >> 8);
            p[2] = static_cast<std::uint8_t>(rgb >> 16);
        }
    // A nonzero return from WriteBuffer is failure, which yields the empty result.
    if (CJpegFile().WriteBuffer(path, pixels.data(), nullptr, width, height) != 0)
        return {};
    // Reads back what the encoder wrote, then rewrites the same path with the segment inserted.
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> plain((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (plain.size() < 2)
        return {};
    std::vector<std::uint8_t> oriented = FixtureWithExifOrientation(plain, orientation);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(oriented.data()), static_cast<std::streamsize>(oriented.size()));
    // Returns empty if the rewrite's stream failed.
    return out ? oriented : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> FixtureSidewaysPhoto(int width, int height, std::uint32_t seed, int orientation)
{
    std::vector<std::uint8_t> samples(std::size_t(width) * height * 3);
    std::uint8_t* p = samples.data();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A linear congruential step. Its top four bits minus 8 give noise in -8..7 per pixel,
            // shared by all three channels.
            seed = seed * 1664525u + 1013904223u;
            const int noise = static_cast<int>(seed >> 28) - 8;
            const std::uint32_t rgb = FixtureQuadrantColour(width, height, x, y);
            // The shift 16 - 8c takes red, green and blue in turn. The clamp keeps each sum within
            // 0..255.
            for (int c = 0; c < 3; ++c)
                *p++ = static_cast<std::uint8_t>(
                    std::clamp(static_cast<int>((rgb >> (16 - 8 * c)) & 0xFF) + noise, 0, 255));
        }
    const std::vector<std::uint8_t> jpeg = EncodePhotoSamples(samples.data(), width, height, PhotoCoding{});
    // A failed encode is recorded but does not stop the test; the empty stream is returned as it
    // is.
    EXPECT_FALSE(jpeg.empty());
    return jpeg.empty() ? jpeg : FixtureWithExifOrientation(jpeg, orientation);
}

std::vector<std::uint8_t> FixtureLosslessTransform(const std::vector<std::uint8_t>& jpeg, int op, int options)
{
    tjhandle handle = tjInitTransform();
    tjtransform transform{};
    transform.op = op;
    transform.options = options;
    unsigned char* out = nullptr;
    unsigned long size = 0;
    std::vector<std::uint8_t> result;
    // Asks for one transform with flags 0. On any failure result stays empty, and the output
    // buffer and the handle are released either way.
    if (tjTransform(handle, jpeg.data(), jpeg.size(), 1, &out, &size, &transform, 0) == 0)
        result.assign(out, out + size);
    tjFree(out);
    tjDestroy(handle);
    return result;
}

FixtureDecoded FixtureDecodeAsStored(const std::string& path)
{
    FixtureDecoded d;
    std::uint8_t* raw = nullptr;
    CJpegFile reader;
    // AsStored keeps the reader from applying the file's recorded orientation.
    reader.SetPictureReading(PictureReading::AsStored);
    EXPECT_EQ(reader.ReadBuffer(path, &raw, nullptr, &d.size, nullptr), ImageFileOk) << path;
    // The raw buffer's ownership passes to d.pixels. A failed read is reported by the EXPECT, and
    // d is still returned.
    d.pixels.reset(raw);
    return d;
}
