/*
 * Reads true-colour Targa files into the editor's packed 4-byte pixels. CTargaFile::Read and
 * ReadBuffer both start with ReadAccepted, which opens the file, parses and checks the 18-byte
 * header and reads no more pixel bytes than the picture can use. They then close the file and pass
 * the bytes to DecodeTargaPixels. The decoder pulls pixels one at a time from TargaPixelStream,
 * which expands run-length packets and returns null when the data runs out, and writes them bottom
 * row first and left pixel first. Inside the Reading callbacks, failures are thrown as int result
 * codes.
 */
#include "ImageProcessing/TargaFile.h"

#include "Core/ByteOrder.h"
#include "Core/ErrorCheck.h"
#include "ImageProcessing/PixelConversion.h"

namespace {

// Hands out the file's pixels one by one, expanding run-length packets, and
// never reads past the data it was given: null once the data is used up.
class TargaPixelStream
{
public:
    TargaPixelStream(std::span<const std::uint8_t> data, std::size_t bytesPerPixel, bool runLength)
        : m_data(data), m_bpp(bytesPerPixel), m_runLength(runLength)
    {
    }

    const std::uint8_t* Next()
    {
        // A new packet header is read only when the previous packet is used up. Its low seven bits
        // give a count of 1 to 128 pixels: 0x83 is a repeated run of 4, and 0x03 is four raw
        // pixels.
        if (m_runLength && m_left == 0) {
            if (m_pos >= m_data.size())
                return nullptr;
            const std::uint8_t packet = m_data[m_pos++];
            m_left = (packet & 0x7F) + 1;
            m_repeat = (packet & 0x80) != 0;
            // A repeated packet stores its pixel once, and m_value points at it for every pixel of
            // the run. A packet cut off before that pixel ends the stream.
            if (m_repeat && !(m_value = Take()))
                return nullptr;
        }
        if (m_runLength) {
            --m_left;
            if (m_repeat)
                return m_value;
        }
        // Uncompressed data and raw packets take a fresh pixel from the data on each call.
        return Take();
    }

private:
    const std::uint8_t* Take()
    {
        // Comparing the remaining bytes, instead of adding m_bpp to m_pos, keeps the check free of
        // overflow. A partial last pixel gives null.
        if (m_data.size() - m_pos < m_bpp)
            return nullptr;
        const std::uint8_t* p = m_data.data() + m_pos;
        m_pos += m_bpp;
        return p;
    }

    std::span<const std::uint8_t> m_data;
    std::size_t m_bpp;
    bool m_runLength;
    std::size_t m_pos = 0;
    // Pixels left in the current packet; 0 makes the next call read a new packet header.
    unsigned m_left = 0;
    bool m_repeat = false;
    const std::uint8_t* m_value = nullptr;
};

} // namespace

bool ParseTargaHeader(std::span<const std::uint8_t> file, TargaHeader* header)
{
    // Only the length is checked here; the field values are judged later by IsAcceptedTargaHeader.
    if (file.size() < kTargaHeaderSize)
        return false;
    const std::uint8_t* p = file.data();
    header->idLength = p[0];
    header->colorMapType = p[1];
    header->imageType = p[2];
    header->colorMapFirst = Read16(p + 3, 0);
    header->colorMapLength = Read16(p + 5, 0);
    header->colorMapBits = p[7];
    header->xOrigin = Read16(p + 8, 0);
    header->yOrigin = Read16(p + 10, 0);
    header->width = Read16(p + 12, 0);
    header->height = Read16(p + 14, 0);
    header->pixelDepth = p[16];
    header->descriptor = p[17];
    return true;
}

bool IsAcceptedTargaHeader(const TargaHeader& header)
{
    return header.idLength == 0 && header.colorMapType == 0 &&
           (header.imageType == 2 || header.imageType == 10) &&
           (header.pixelDepth == 24 || header.pixelDepth == 32);
}

int DecodeTargaPixels(std::span<const std::uint8_t> file, const TargaHeader& header, PageBuffer* pixels)
{
    const int width = header.width;
    const int height = header.height;
    if (!IsUsablePictureSize(width, height) || file.size() < kTargaHeaderSize)
        return ImageFileUnsupported;
    // 24 bits gives 3 bytes per pixel and 32 gives 4; only the 4-byte case carries alpha.
    const std::size_t bpp = header.pixelDepth / 8;
    const bool hasAlpha = bpp == 4;
    // Descriptor bit 5 marks rows stored top first and bit 4 marks pixels stored right first. Both
    // only change where each stored pixel lands, so the output order stays fixed.
    const bool topFirst = (header.descriptor & 0x20) != 0;
    const bool rightFirst = (header.descriptor & 0x10) != 0;

    // The width is widened to 64 bits before multiplying, so even 65535 × 65535 × 4 bytes cannot
    // overflow.
    PageBuffer out = AllocPageBuffer(std::uint64_t{static_cast<std::uint32_t>(width)} * height * 4);
    if (!out)
        return ImageFileNoMemory;
    TargaPixelStream stream(file.subspan(kTargaHeaderSize), bpp, header.imageType == 10);
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    bool anyAlpha = false;
    for (int row = 0; row < height; ++row) {
        // A top-first file maps stored row 0 to output row height - 1; with height 3, stored rows
        // 0, 1 and 2 land in rows 2, 1 and 0.
        std::uint8_t* dst = out.get() + stride * static_cast<std::size_t>(topFirst ? height - 1 - row : row);
        const std::ptrdiff_t step = rightFirst ? -4 : 4;
        // Right-first rows start at the row's last pixel (stride - 4) and step back 4 bytes at a
        // time.
        if (rightFirst)
            dst += stride - 4;
        for (int x = 0; x < width; ++x, dst += step) {
            const std::uint8_t* src = stream.Next();
            // Data that ends before width × height pixels fails the whole decode, and the partly
            // filled buffer is dropped.
            if (!src)
                return ImageFileReadFailed;
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // Alpha is inverted: alpha 255 (opaque) gives mask 0, and alpha 0 gives mask 255.
            dst[3] = hasAlpha ? static_cast<std::uint8_t>(255 - src[3]) : 0;
            anyAlpha = anyAlpha || (hasAlpha && src[3] != 0);
        }
    }
    // The fourth byte is alpha even where the descriptor counts no alpha bits,
    // as writers leave them out; but such a file whose fourth bytes are all 0
    // only padded its pixels, and is opaque.
    if (hasAlpha && !anyAlpha && (header.descriptor & 0x0F) == 0) {
        // Every mask byte is set back to 0, undoing the 255s written for the all-zero fourth
        // bytes.
        std::uint8_t* p = out.get();
        for (std::size_t i = 0; i < stride * static_cast<std::size_t>(height); i += 4)
            p[i + 3] = 0;
    }
    *pixels = std::move(out);
    return ImageFileOk;
}

std::vector<std::uint8_t> CTargaFile::ReadAccepted(const std::string& path, TargaHeader* header)
{
    if (!IsReadableFile(path))
        throw static_cast<int>(ImageFileMissing);
    if (!Open(path, OpenMode::Read))
        throw static_cast<int>(ImageFileOpenFailed);
    std::vector<std::uint8_t> file(kTargaHeaderSize);
    if (ReadBytes(file.data(), file.size()) < file.size())
        throw static_cast<int>(ImageFileReadFailed);
    // The result needs no check, as the buffer holds exactly kTargaHeaderSize bytes.
    ParseTargaHeader(file, header);
    if (!IsAcceptedTargaHeader(*header))
        throw static_cast<int>(ImageFileUnsupported);
    if (!IsUsablePictureSize(header->width, header->height))
        throw static_cast<int>(ImageFileUnsupported);
    // No more than the most a picture of this size can use: run-length data
    // takes at most one packet byte besides each pixel.
    const std::uint64_t bpp = header->pixelDepth / 8;
    // For example, 100 × 50 at 32 bits allows 100 × 50 × 5 = 25000 bytes.
    const std::uint64_t useful = std::uint64_t{header->width} * header->height * (bpp + 1);
    const std::uint64_t length = GetLength();
    // The guard keeps the subtraction from wrapping if the reported length is below the header
    // size.
    const std::uint64_t left = length > kTargaHeaderSize ? length - kTargaHeaderSize : 0;
    const std::size_t want = static_cast<std::size_t>(left < useful ? left : useful);
    file.resize(kTargaHeaderSize + want);
    // The buffer shrinks to the bytes actually read. A short read leaves less data, which the
    // decoder reports as ImageFileReadFailed.
    file.resize(kTargaHeaderSize + ReadBytes(file.data() + kTargaHeaderSize, want));
    return file;
}

int CTargaFile::Read(std::string path, CImage* target)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(target, 0);
        TargaHeader header;
        const std::vector<std::uint8_t> file = ReadAccepted(path, &header);
        // Decoding works only on the bytes in memory, so the file can be closed first.
        Close();
        PageBuffer pixels;
        if (const int code = DecodeTargaPixels(file, header, &pixels); code != ImageFileOk)
            throw code;
        PlaceWhole(target, pixels.get(), 32, header.width, header.height);
    });
}

int CTargaFile::ReadBuffer(std::string path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                           const SIZE* maximum)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(pixels, 0);
        NullCheck(size, 0);
        TargaHeader header;
        const std::vector<std::uint8_t> file = ReadAccepted(path, &header);
        Close();
        // An oversized picture reports its size and ImageFileCancelled before any decoding.
        if (ExceedsMaximum(header.width, header.height, maximum)) {
            *size = {header.width, header.height};
            throw static_cast<int>(ImageFileCancelled);
        }
        PageBuffer out;
        if (const int code = DecodeTargaPixels(file, header, &out); code != ImageFileOk)
            throw code;
        PageBuffer maskPlane;
        if (plane) {
            // Both buffers go to the caller only after every allocation has succeeded, so any
            // failure leaves *pixels and *plane untouched.
            maskPlane.reset(ExtractAlphaPlane(out.get(), header.width * 4, header.height));
            if (!maskPlane)
                throw static_cast<int>(ImageFileNoMemory);
        }
        *size = {header.width, header.height};
        *pixels = out.release();
        if (plane)
            *plane = maskPlane.release();
    });
}
