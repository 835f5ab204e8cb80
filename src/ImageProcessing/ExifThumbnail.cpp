// CJpegFile's Exif thumbnail reader and its decoding of JPEG streams held in
// memory.
#include "Core/ErrorCheck.h"
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PictureOrientation.h"
#include "ImageProcessing/PixelConversion.h"
#include "Jpeg/JpegSegments.h"
#include "Jpeg/TiffIfdReader.h"

#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace {

constexpr std::uint16_t kTagCompression = 0x0103;
constexpr std::uint16_t kTagImageWidth = 0x0100;
constexpr std::uint16_t kTagRowsPerStrip = 0x0116;
constexpr std::uint16_t kTagStripByteCounts = 0x0117;
constexpr std::uint16_t kTagStripOffsets = 0x0111;

// The Exif block: the TIFF-structured body of the segment.
class CExifBlock
{
public:
    explicit CExifBlock(std::span<const std::uint8_t> bytes) : m_bytes(bytes), m_reader(bytes) {}

    // The tag's first value in the block's byte order: 16 bits for SHORT, else
    // 32 bits. A missing tag or a value outside the block fails the check.
    std::uint32_t Value(std::uint16_t tag) const
    {
        std::uint16_t type = 0;
        std::uint32_t count = 0;
        const std::uint8_t* value = nullptr;
        BoolCheck(m_reader.FindTag(&type, &count, &value, tag), 0);
        const std::size_t size = type == CTiffIfdReader::kTypeShort ? 2 : 4;
        BoolCheck(count >= 1 && Inside(value, size), 0);
        return type == CTiffIfdReader::kTypeShort ? m_reader.Read16(value) : m_reader.Read32(value);
    }

    // The main picture's orientation, which its thumbnail shares: cameras store
    // both as the sensor saw them.
    int Orientation() const { return ExifOrientation(m_reader); }

    // The bytes at offset .. offset + length, which must lie inside the block.
    const std::uint8_t* Range(std::uint64_t offset, std::uint64_t length) const
    {
        BoolCheck(offset <= m_bytes.size() && length <= m_bytes.size() - offset, 0);
        return m_bytes.data() + offset;
    }

private:
    bool Inside(const std::uint8_t* p, std::size_t size) const
    {
        const std::uint8_t* begin = m_bytes.data();
        return p && p >= begin && size <= m_bytes.size() && std::size_t(p - begin) <= m_bytes.size() - size;
    }

    std::span<const std::uint8_t> m_bytes;
    CTiffIfdReader m_reader;
};

// Uncompressed RGB rows, top row first, into the image.
void ReadUncompressed(const CExifBlock& block, CImage* target)
{
    const std::uint32_t width = block.Value(kTagImageWidth);
    const std::uint32_t height = block.Value(kTagRowsPerStrip);
    const std::uint32_t byteCount = block.Value(kTagStripByteCounts);
    BoolCheck(IsUsablePictureSize(width, height), 0);
    BoolCheck(std::uint64_t(width) * height * 3 == byteCount, 0);
    const std::uint8_t* rgb = block.Range(block.Value(kTagStripOffsets), byteCount);
    CanContinueOrThrow();
    CImagePictureAllocator allocator(target, false);
    const PictureView view = allocator.Allocate(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* in = rgb + std::size_t(y) * width * 3;
        std::uint8_t* out = view.PixelRow(y);
        for (std::uint32_t x = 0; x < width; ++x) {
            out[4 * x] = in[3 * x + 2];
            out[4 * x + 1] = in[3 * x + 1];
            out[4 * x + 2] = in[3 * x];
            out[4 * x + 3] = 0;
        }
    }
    CanContinueOrThrow();
}

// The Exif block of the first Exif segment before the picture's scan. The
// segments are read a stretch at a time, and those passed are dropped, so
// that only the block is kept whole.
std::vector<std::uint8_t> ReadExifBlock(CImageFile& file)
{
    constexpr std::size_t kStretch = std::size_t{1} << 16;
    constexpr std::string_view kIdentifier{"Exif", 4}; // its two NULs are not checked
    std::vector<std::uint8_t> head;
    std::size_t pos = 0;
    for (bool started = false;;) {
        std::size_t next = pos;
        JpegMarkerSegment segment;
        switch (ReadJpegSegment(head, next, segment)) {
        case JpegFlow::MoreData: {
            head.erase(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(pos));
            pos = 0;
            const std::size_t had = head.size();
            head.resize(had + kStretch);
            head.resize(had + file.ReadBytes(head.data() + had, kStretch));
            if (head.size() == had)
                throw static_cast<int>(ImageFileUnsupported);
            continue;
        }
        case JpegFlow::Progress:
            break;
        default: // no marker here
            throw static_cast<int>(ImageFileUnsupported);
        }
        pos = next;
        if (!started) {
            if (segment.marker != JpegMarker::kStartOfImage)
                throw static_cast<int>(ImageFileUnsupported);
            started = true;
            continue;
        }
        if (segment.marker == JpegMarker::kStartOfScan || segment.marker == JpegMarker::kEndOfImage)
            throw static_cast<int>(ImageFileUnsupported);
        // The identifier and its two NULs; anything shorter holds no block.
        const std::span<const std::uint8_t> payload = segment.payload;
        if (segment.marker == JpegMarker::kApp1 && payload.size() >= kIdentifier.size() + 2 &&
            std::memcmp(payload.data(), kIdentifier.data(), kIdentifier.size()) == 0)
            return {payload.begin() + kIdentifier.size() + 2, payload.end()};
    }
}

} // namespace

int CJpegFile::ReadExifThumbnail(std::string path, CImage* target)
{
    ResetCancel();
    if (!IsReadableFile(path))
        return ImageFileMissing;
    return Reading([&] {
        NullCheck(target, 0);
        if (!Open(path, OpenMode::Read))
            throw static_cast<int>(ImageFileOpenFailed);
        const std::vector<std::uint8_t> bytes = ReadExifBlock(*this);
        const CExifBlock block(bytes);

        switch (block.Value(kTagCompression)) {
        case 1:
            ReadUncompressed(block, target);
            break;
        case 6: {
            const std::uint32_t length = block.Value(CTiffIfdReader::kThumbnailLengthTag);
            const std::uint8_t* stream =
                block.Range(block.Value(CTiffIfdReader::kThumbnailOffsetTag), length);
            BoolCheck(length > 0 && length <= 0x7FFFFFFF, 0);
            BoolCheck(DecodeMemory(stream, static_cast<int>(length), target), 0);
            break;
        }
        default:
            BoolCheck(false, 0);
        }
        CanContinueOrThrow();
        OrientImage(target, block.Orientation());
    });
}

int CJpegFile::DecodeMemory(const std::uint8_t* data, int length, CImage* target)
{
    ResetCancel();
    return DecodeMemoryInto(data, length, target, false, 3);
}
