// Packing the camera thumbnail: the three stored pictures and the values in an
// APP7 segment laid out as a small TIFF-like directory, the page picture's own
// stream after it.
#include "App/CtfFile.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "Jpeg/JpegEncoder.h"

#include <array>
#include <cstring>

namespace {

// Size of the scratch block that every encoder call fills; after each call only its first
// `written` bytes are appended to the stream.
constexpr std::uint32_t kOutputBlockSize = 512000;
// Each round of the size loop in Assemble lowers the quality by this step, so a start of 70 tries
// 60, 50, 40, 30, 20 and then 10 before giving up.
constexpr int kQualityStep = 10;
constexpr int kLowestQuality = 10;
// sizeof counts the terminating zero, so the identifier takes 18 bytes of the segment.
constexpr char kIdentifier[] = "DSC_ZAV_Thumbnail"; // written with its zero byte
// Worked out as 2 length bytes + 18 identifier bytes + kPicturesOffset (145) = 165; the JPEG
// segment length counts its own two bytes.
constexpr std::size_t kHeaderSize = 165;            // length field, identifier, directory and data
// Worked out as 8 bytes ('II', the 16-bit value, the 32-bit directory offset) + 2 for the count +
// 9 entries × 12 + 4 for the closing zero = 122, counted from `block` in Assemble.
constexpr std::uint32_t kDataOffset = 122;
// Worked out as 122 + 23 field bytes (1 portrait + 8 page rect + 3 colour + 8 frame rect + 3
// single bytes), the point where the first picture starts.
constexpr std::uint32_t kPicturesOffset = 145;
constexpr std::uint16_t kEntryType = 7;

// A picture as the encoder takes it: packed B, G, R, fourth byte, bottom row
// first. A mask's value lives in its red byte; it is stored as grey.
std::vector<std::uint8_t> PackedPixels(const CImage& image, bool mask)
{
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    const std::uint8_t* bits = image.GetBits();
    NullCheck(bits, 0);
    BoolCheck(image.GetBitsPerPixel() == 32, 0);
    const std::size_t rowBytes = static_cast<std::size_t>(image.GetRowBytes());
    // Packed rows have no padding (width × 4 bytes each), while source rows are stepped by
    // rowBytes, which can be larger.
    std::vector<std::uint8_t> packed(std::size_t(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* in = bits + rowBytes * y;
        std::uint8_t* out = packed.data() + std::size_t(width) * 4 * y;
        if (!mask) {
            std::memcpy(out, in, std::size_t(width) * 4);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            // Byte 2 is red in B, G, R order, so a mask pixel (10, 20, 200, 255) is packed as
            // (200, 200, 200, 0).
            const std::uint8_t value = in[4 * x + 2];
            out[4 * x] = out[4 * x + 1] = out[4 * x + 2] = value;
            out[4 * x + 3] = 0;
        }
    }
    return packed;
}

// One baseline JPEG stream of the picture (or of its mask) in plain JPEG mode.
std::vector<std::uint8_t> Encode(const CImage* image, bool mask, int quality)
{
    NullCheck(image, 0);
    BoolCheck(image->IsValid(), 0);
    const std::vector<std::uint8_t> pixels = PackedPixels(*image, mask);
    const JpegEncodeParams params = EncodeParams(image->GetWidth(), image->GetHeight(), 0, quality);
    CPixelBatchSource rows(pixels.data(), params.width, params.height, std::size_t(params.width) * 4);
    std::vector<std::uint8_t> block(kOutputBlockSize);
    std::vector<std::uint8_t> stream;
    CJpegEncoder encoder;
    std::uint32_t written = 0;
    // The first call's output is appended before any rows are fed in.
    BoolCheck(JpegEncodeMemory(encoder, params, block.data(), kOutputBlockSize, written) == 0, 0);
    stream.insert(stream.end(), block.begin(), block.begin() + written);
    int status = JpegEncodeMore;
    for (std::uint32_t row = 0; row < params.height; row += kJpegBatchRows) {
        const std::uint8_t* rgb = nullptr;
        const std::uint8_t* plane = nullptr;
        // The last batch is short when the height is not a multiple of kJpegBatchRows, and only
        // the rows that remain are asked for.
        rows.Batch(row, std::min(kJpegBatchRows, params.height - row), &rgb, &plane);
        status =
            JpegEncodePrepare(encoder, params, rgb, block.data(), kOutputBlockSize, written, kJpegBatchRows);
        BoolCheck(status == JpegEncodeMore || status == JpegEncodeDone, 0);
        stream.insert(stream.end(), block.begin(), block.begin() + written);
    }
    // Assemble depends on the stream being longer than its two-byte start marker, because it drops
    // those two bytes from the page stream.
    BoolCheck(status == JpegEncodeDone && stream.size() > 2, 0);
    return stream;
}

void Put8(std::vector<std::uint8_t>& out, std::uint8_t value)
{
    out.push_back(value);
}

// Little-endian, to match the 'II' byte order of the directory; Put16(0x0100) writes 00 01.
void Put16(std::vector<std::uint8_t>& out, std::uint16_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// Right and bottom are stored inclusive.
void PutRect(std::vector<std::uint8_t>& out, const RECT& r)
{
    // Each value is cut to 16 bits, so a rect (0, 0, 640, 480) is stored as 0, 0, 639, 479.
    Put16(out, static_cast<std::uint16_t>(r.left));
    Put16(out, static_cast<std::uint16_t>(r.top));
    Put16(out, static_cast<std::uint16_t>(r.right - 1));
    Put16(out, static_cast<std::uint16_t>(r.bottom - 1));
}

} // namespace

// Returns -1 when no quality of 10 or more brings the segment under kMaxSegmentLength, and 1 after
// filling `bytes` with the whole file.
int CCtfFile::Assemble(std::vector<std::uint8_t>& bytes) const
{
    // Only the stored pictures give way to the segment's 16-bit length: the page
    // mask first, then the close-up, then its mask.
    int quality = m_quality;
    std::vector<std::uint8_t> pageMask = Encode(m_page.GetMask(), true, quality);
    std::vector<std::uint8_t> closeUp = Encode(&m_closeUp, false, quality);
    std::vector<std::uint8_t> closeUpMask = Encode(m_closeUp.GetMask(), true, quality);
    // Counts the header and the three segment pictures only; the page stream comes after the
    // segment and is not limited by it.
    auto length = [&] { return kHeaderSize + pageMask.size() + closeUp.size() + closeUpMask.size(); };
    // Each round encodes again one picture at a time and checks after each, so pictures later in
    // the order keep the higher quality when an earlier one is enough; with 70 at the start, a
    // page mask at 60 that fits leaves both close-up streams at 70.
    while (length() > kMaxSegmentLength) {
        quality -= kQualityStep;
        if (quality < kLowestQuality)
            return -1;
        pageMask = Encode(m_page.GetMask(), true, quality);
        if (length() <= kMaxSegmentLength)
            break;
        closeUp = Encode(&m_closeUp, false, quality);
        if (length() <= kMaxSegmentLength)
            break;
        closeUpMask = Encode(m_closeUp.GetMask(), true, quality);
    }
    // The page is always encoded at the starting quality, because the segment length does not
    // limit it.
    const std::vector<std::uint8_t> page = Encode(&m_page, false, m_quality);

    const std::uint32_t sa = static_cast<std::uint32_t>(pageMask.size());
    const std::uint32_t sb = static_cast<std::uint32_t>(closeUp.size());
    // The loop leaves length() at most kMaxSegmentLength, so the cast only drops bits if that
    // limit is above 65535.
    const std::uint16_t segmentLength = static_cast<std::uint16_t>(length());
    bytes.clear();
    bytes.reserve(4 + length() + page.size());
    // FF D8 is the JPEG start of image and FF E7 the APP7 marker, whose length follows in
    // big-endian order as JPEG requires.
    bytes.insert(bytes.end(), {0xFF, 0xD8, 0xFF, 0xE7});
    Put8(bytes, static_cast<std::uint8_t>(segmentLength >> 8));
    Put8(bytes, static_cast<std::uint8_t>(segmentLength));
    bytes.insert(bytes.end(), kIdentifier, kIdentifier + sizeof(kIdentifier));

    const std::size_t block = bytes.size(); // offsets count from here
    bytes.insert(bytes.end(), {'I', 'I'});
    Put16(bytes, 0x0100);
    Put32(bytes, 8);
    const std::array<std::pair<std::uint16_t, std::uint32_t>, 9> entries{{
        {0x40, kDataOffset},
        {0x41, kDataOffset + 1},
        {0x42, kDataOffset + 9},
        {0x43, kDataOffset + 12},
        {0x44, kDataOffset + 21},
        {0x45, kDataOffset + 22},
        {0x50, kPicturesOffset},
        {0x51, kPicturesOffset + sa},
        {0x52, kPicturesOffset + sa + sb},
    }};
    Put16(bytes, static_cast<std::uint16_t>(entries.size()));
    // Each entry is 12 bytes: tag, type, a count of 1, and the offset of its value from `block`.
    for (const auto& [tag, offset] : entries) {
        Put16(bytes, tag);
        Put16(bytes, kEntryType);
        Put32(bytes, 1);
        Put32(bytes, offset);
    }
    Put32(bytes, 0);
    // A change to the number of entries or to their size moves the data, so kDataOffset and
    // kPicturesOffset must be changed with it.
    BoolCheck(bytes.size() - block == kDataOffset, 0);

    Put8(bytes, m_fields.portrait);
    PutRect(bytes, m_fields.pageRect);
    bytes.insert(bytes.end(), {0, 0, 0}); // paper colour
    PutRect(bytes, m_fields.frameRect);
    Put8(bytes, m_fields.photoInFront);
    Put8(bytes, m_fields.photoOrientation);
    Put8(bytes, m_fields.aspectClass);
    BoolCheck(bytes.size() - block == kPicturesOffset, 0);

    bytes.insert(bytes.end(), pageMask.begin(), pageMask.end());
    bytes.insert(bytes.end(), closeUp.begin(), closeUp.end());
    bytes.insert(bytes.end(), closeUpMask.begin(), closeUpMask.end());
    bytes.insert(bytes.end(), page.begin() + 2, page.end()); // its start-of-image is the file's
    return 1;
}
