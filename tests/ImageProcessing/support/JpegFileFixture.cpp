/*
 * Builds the JPEG test inputs. It encodes sample buffers with libjpeg in one of several
 * colour-space kinds, fills solid-colour pictures, reads files whole, and assembles camera-style
 * files byte by byte. Encode sets up a jpeg_compress_struct inside LibJpegEncode's callback, and
 * JpegFixtureEncode and JpegFixtureSolid wrap it. ExifFixtureFile writes a TIFF block through
 * Put16, Put32 and PutEntry in the chosen byte order, wraps it in an APP1 segment and appends a
 * main picture. EffFixtureWithThumbnail rebuilds an EFF header at fixed offsets and splices a
 * thumbnail segment in front of the rest of an existing EFF stream.
 */
#include "JpegFileFixture.h"

#include "Jpeg/support/LibJpegJump.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

namespace {

// in_color_space must be set before jpeg_set_defaults, because the defaults derive the JPEG colour
// space and component table from it. The jpeg_set_colorspace calls that follow then override that
// choice: YCCK for Ycck, and plain RGB for AdobeRgb.
void Encode(JpegFixtureKind kind, const std::uint8_t* samples, std::uint32_t width, std::uint32_t height,
            int quality, std::vector<std::uint8_t>& stream)
{
    LibJpegEncode(false, stream, [&](jpeg_compress_struct& info) {
        info.image_width = width;
        info.image_height = height;
        info.input_components = JpegFixtureComponents(kind);
        switch (kind) {
        case JpegFixtureKind::Grey:
            info.in_color_space = JCS_GRAYSCALE;
            break;
        case JpegFixtureKind::Rgb:
        case JpegFixtureKind::AdobeRgb:
            info.in_color_space = JCS_RGB;
            break;
        case JpegFixtureKind::Cmyk:
        case JpegFixtureKind::Ycck:
        case JpegFixtureKind::CmykNoAdobe:
            info.in_color_space = JCS_CMYK;
            break;
        case JpegFixtureKind::TwoComponent:
            info.in_color_space = JCS_UNKNOWN;
            break;
        }
        jpeg_set_defaults(&info);
        if (kind == JpegFixtureKind::Ycck)
            jpeg_set_colorspace(&info, JCS_YCCK);
        if (kind == JpegFixtureKind::CmykNoAdobe)
            info.write_Adobe_marker = FALSE;
        // Components R, G, B, an Adobe segment with transform 0 and no JFIF segment.
        if (kind == JpegFixtureKind::AdobeRgb)
            jpeg_set_colorspace(&info, JCS_RGB);
        // force_baseline TRUE keeps every quantisation value within 1..255, so the tables fit in
        // eight bits.
        jpeg_set_quality(&info, quality, TRUE);
        // Only Cmyk, Ycck and CmykNoAdobe reach four components. Components 0 and 3 get factor 2
        // and the others factor 1, so the middle two are halved both ways: a 16-pixel row keeps 8
        // samples of each.
        if (info.num_components == 4) {
            for (int c = 0; c < 4; ++c) {
                const int factor = (c == 0 || c == 3) ? 2 : 1;
                info.comp_info[c].h_samp_factor = factor;
                info.comp_info[c].v_samp_factor = factor;
            }
        }
        jpeg_start_compress(&info, TRUE);
        // The row stride is width times components: for example, 7 RGB pixels take 21 bytes.
        WriteLibJpegRows(info, samples, std::size_t(width) * info.input_components, height);
        jpeg_finish_compress(&info);
    });
}

// big puts the high byte first: 0x1234 becomes 12 34 when big is set and 34 12 otherwise.
void Put16(std::vector<std::uint8_t>& out, unsigned v, bool big)
{
    if (big) {
        out.push_back(static_cast<std::uint8_t>(v >> 8));
        out.push_back(static_cast<std::uint8_t>(v));
    } else {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    }
}

// The two 16-bit halves are emitted in the same order as the bytes within each half, which gives a
// full 32-bit value in either byte order.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v, bool big)
{
    if (big) {
        Put16(out, v >> 16, true);
        Put16(out, v & 0xFFFF, true);
    } else {
        Put16(out, v & 0xFFFF, false);
        Put16(out, v >> 16, false);
    }
}

// One 12-byte IFD entry. Its count is always written as 1, so value is stored inline rather than
// as an offset.
struct Entry
{
    unsigned tag, type;
    std::uint32_t value;
};

void PutEntry(std::vector<std::uint8_t>& out, const Entry& e, bool big)
{
    Put16(out, e.tag, big);
    Put16(out, e.type, big);
    Put32(out, 1, big);
    // A SHORT goes in the first two bytes of the four-byte field and only its low 16 bits are
    // kept.
    if (e.type == 3) { // SHORT: left-justified in the field
        Put16(out, e.value, big);
        Put16(out, 0, big);
    } else {
        Put32(out, e.value, big);
    }
}

} // namespace

// Every kind not listed (Cmyk, Ycck, CmykNoAdobe) has four components.
int JpegFixtureComponents(JpegFixtureKind kind)
{
    switch (kind) {
    case JpegFixtureKind::Grey:
        return 1;
    case JpegFixtureKind::Rgb:
    case JpegFixtureKind::AdobeRgb:
        return 3;
    case JpegFixtureKind::TwoComponent:
        return 2;
    default:
        return 4;
    }
}

std::vector<std::uint8_t> JpegFixtureEncode(JpegFixtureKind kind, const std::uint8_t* samples,
                                            std::uint32_t width, std::uint32_t height, int quality)
{
    std::vector<std::uint8_t> stream;
    Encode(kind, samples, width, height, quality, stream);
    return stream;
}

std::vector<std::uint8_t> JpegFixtureSolid(JpegFixtureKind kind, std::vector<std::uint8_t> sample,
                                           std::uint32_t width, std::uint32_t height)
{
    std::vector<std::uint8_t> samples;
    samples.reserve(std::size_t(width) * height * sample.size());
    // Repeats sample once per pixel, so sample.size() must equal the kind's component count. A 16
    // x 16 picture with a 3-byte sample gives 768 bytes, encoded at the default quality 95.
    for (std::size_t i = 0; i < std::size_t(width) * height; ++i)
        samples.insert(samples.end(), sample.begin(), sample.end());
    return JpegFixtureEncode(kind, samples.data(), width, height);
}

std::vector<std::uint8_t> JpegFixtureReadFile(const std::string& path)
{
    // A file that cannot be opened yields an empty vector, because the unopened buffer reports end
    // of file straight away.
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::uint8_t> ExifFixtureFile(const ExifFixture& f)
{
    const bool big = f.bigEndian;
    // The TIFF block: header, IFD0 with one entry, IFD1 with the thumbnail
    // fields, then the thumbnail data.
    std::vector<std::uint8_t> block;
    block.push_back(big ? 'M' : 'I');
    block.push_back(big ? 'M' : 'I');
    Put16(block, 42, big);
    Put32(block, 8, big);
    // IFD0: Orientation only.
    Put16(block, 1, big);
    PutEntry(block, {0x0112, 3, static_cast<std::uint32_t>(f.orientation)}, big);
    // 8 header bytes + 2 for the entry count + 12 for the one entry + 4 for the next-IFD offset =
    // 26. All offsets count from the 'II' or 'MM' bytes.
    const std::uint32_t ifd1 = 8 + 2 + 12 + 4;
    Put32(block, ifd1, big);

    std::vector<Entry> entries;
    if (f.withCompressionTag)
        entries.push_back({0x0103, 3, static_cast<std::uint32_t>(f.compression)});
    // The count is fixed before the strip or interchange entries are appended, because dataOffset
    // depends on it. With compression 6 and the tag present: 3 entries, dataOffset = 26 + 2 + 36 +
    // 4 = 68.
    const std::uint32_t entryCount =
        static_cast<std::uint32_t>(entries.size()) + (f.compression == 1 ? 4 : 2);
    const std::uint32_t dataOffset = ifd1 + 2 + 12 * entryCount + 4;
    if (f.compression == 1) {
        entries.push_back({0x0100, 4, f.width});
        entries.push_back({0x0111, 4, dataOffset});
        // Height is written as a SHORT, so only its low 16 bits reach the file.
        entries.push_back({0x0116, 3, f.height});
        entries.push_back({0x0117, 4, f.stripByteCounts});
    } else {
        entries.push_back({0x0201, 4, dataOffset});
        entries.push_back({0x0202, 4, static_cast<std::uint32_t>(f.thumbnail.size())});
    }
    Put16(block, entryCount, big);
    for (const Entry& e : entries)
        PutEntry(block, e, big);
    // A zero next-IFD offset ends the chain after IFD1, and the thumbnail bytes follow at
    // dataOffset.
    Put32(block, 0, big);
    block.insert(block.end(), f.thumbnail.begin(), f.thumbnail.end());

    // The start of the image, then the JFIF segment where it comes first.
    const std::uint8_t start[] = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F',
                                  0,    1,    1,    0,    0,    1,    0,   1,   0,   0};
    // With jfifFirst all 20 bytes are copied: SOI plus an APP0 whose length field, 16, counts its
    // own 16 bytes. Otherwise only the SOI is copied.
    std::vector<std::uint8_t> file(std::begin(start), f.jfifFirst ? std::end(start) : std::begin(start) + 2);
    // The APP1 length counts its two length bytes, the six identifier bytes and the TIFF block.
    const std::size_t length = 2 + 6 + block.size();
    file.push_back(0xFF);
    file.push_back(0xE1);
    Put16(file, static_cast<unsigned>(length), true);
    file.insert(file.end(), f.identifier.begin(), f.identifier.end());
    // Pads the identifier with zeros to six bytes, so "Exif" becomes "Exif\0\0".
    file.resize(file.size() + (6 - f.identifier.size()), 0);
    file.insert(file.end(), block.begin(), block.end());
    // A small main picture after the segment, as cameras write it.
    const std::vector<std::uint8_t> main =
        f.main.empty() ? JpegFixtureSolid(JpegFixtureKind::Rgb, {10, 20, 30}, 16, 16) : f.main;
    // Skips the main stream's first two bytes, its SOI, because the file already starts with one.
    file.insert(file.end(), main.begin() + 2, main.end());
    return file;
}

std::vector<std::uint8_t> EffFixtureWithThumbnail(const std::vector<std::uint8_t>& main,
                                                  const std::vector<std::uint8_t>& thumbnail, int width,
                                                  int height, const std::string& longText)
{
    // Keeps bytes 0..89 of main's 97-byte prefix and rebuilds bytes 90..96, the five texts and the
    // thumbnail count, around longText.
    std::vector<std::uint8_t> header(main.begin(), main.begin() + 90);
    for (int i = 0; i < 5; ++i) {
        if (i == 1)
            header.insert(header.end(), longText.begin(), longText.end());
        // Each of the five texts ends with a NUL; only the second carries longText, and the others
        // stay empty.
        header.push_back(0);
    }
    header.push_back(0);
    header.push_back(1); // one thumbnail
    const char extension[] = "EFFEXHE";
    // Eight bytes: the seven letters and the array's terminating NUL.
    header.insert(header.end(), extension, extension + 8);
    header.resize(header.size() + 8, 0);
    // Matches the prefix convention, where 97 bytes carry the length 0x5D = 93: the size less
    // four. With an empty longText the header is 90 + 5 + 2 + 8 + 8 = 113 bytes, so the length is
    // 109.
    const std::size_t length = header.size() - 4;
    header[4] = static_cast<std::uint8_t>(length >> 8);
    header[5] = static_cast<std::uint8_t>(length);
    // Counts the two length bytes, eight tag bytes and six size bytes (16 in all) plus the
    // thumbnail data, but not the marker.
    const std::size_t segment = 16 + thumbnail.size();
    const char tag[] = "EFFTHUM";
    std::vector<std::uint8_t> thumb = {0xFF, 0xE5, static_cast<std::uint8_t>(segment >> 8),
                                       static_cast<std::uint8_t>(segment)};
    // Room for all of it up front: GCC 12 warns of a bound in the growth it
    // cannot see past otherwise.
    thumb.reserve(4 + 8 + 6 + thumbnail.size());
    thumb.insert(thumb.end(), tag, tag + 8);
    // Two zero bytes, then width and height as 16-bit big-endian values.
    thumb.insert(thumb.end(), {0, 0, static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(width),
                               static_cast<std::uint8_t>(height >> 8), static_cast<std::uint8_t>(height)});
    thumb.insert(thumb.end(), thumbnail.begin(), thumbnail.end());
    std::vector<std::uint8_t> file = header;
    file.insert(file.end(), thumb.begin(), thumb.end());
    // Resumes main right after its 97-byte prefix, so its remaining segments and scan follow the
    // thumbnail segment.
    file.insert(file.end(), main.begin() + 97, main.end());
    return file;
}
