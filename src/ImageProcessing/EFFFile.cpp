/*
 * Reads and writes EFF files through the shared JPEG code, and parses their APP5 header and
 * thumbnail segments by hand. Every picture read goes through DecodeEffStream, which puts
 * CMaximumAllocator in front of the caller's allocator and decodes through a row sink that
 * requires four components, the fourth filling the mask. The reads run inside GuardedFileRead, and
 * the writes feed a CPixelBatchSource over the pixels and mask to EncodeInBatches. ReadThumbnail
 * needs ReadEffHeader first: the header's segment length and thumbnail count show where the
 * thumbnail segments begin and how many there are.
 */
#include "ImageProcessing/EFFFile.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PixelConversion.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr char kThumbnailTag[8] = {'E', 'F', 'F', 'T', 'H', 'U', 'M', 0};
constexpr char kExtensionTag[8] = {'E', 'F', 'F', 'E', 'X', 'H', 'E', 0};
constexpr std::uint16_t kApp5 = 0xFFE5;
// Marker, length, tag, two bytes, width and height.
constexpr std::size_t kThumbnailFieldsSize = 18;

// Sequential reads bounded by the bytes given.
class CByteCursor
{
public:
    explicit CByteCursor(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Take(void* out, std::size_t count)
    {
        // pos never exceeds the size, so this subtraction cannot wrap, and pos + count is never
        // formed. A failed Take consumes nothing.
        if (count > m_bytes.size() - m_pos)
            return false;
        std::memcpy(out, m_bytes.data() + m_pos, count);
        m_pos += count;
        return true;
    }
    bool Byte(std::uint8_t& out) { return Take(&out, 1); }
    bool BigEndian16(std::uint16_t& out)
    {
        std::uint8_t b[2];
        if (!Take(b, 2))
            return false;
        // Bytes 0x01, 0x2C give 300.
        out = static_cast<std::uint16_t>((b[0] << 8) | b[1]);
        return true;
    }
    // A NUL-terminated text kept up to 127 bytes; false when no NUL comes.
    bool Text(char (&out)[128])
    {
        // Text writes no NUL of its own: out[127], and anything past the kept bytes, keep what out
        // held before, which in ParseEffHeader is the record's zero initialisation. Running out of
        // bytes leaves the cursor at the end.
        std::size_t kept = 0;
        while (m_pos < m_bytes.size()) {
            const char c = static_cast<char>(m_bytes[m_pos++]);
            if (c == 0)
                return true;
            // Bytes past the 127th are consumed but dropped, so the cursor still ends just after
            // the NUL.
            if (kept < sizeof out - 1)
                out[kept++] = c;
        }
        return false;
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// The one decode of an EFF stream (positioned at its start) into what the
// allocator makes, reduced as it asks; the maximum refuses the picture by its
// full size before anything is decoded, its size going to `size`.
void DecodeEffStream(std::FILE* stream, IPictureAllocator& allocator, const SIZE* maximum, SIZE* size)
{
    // The sink allocates through `limited`, so the maximum is checked on every path before the
    // inner allocator makes anything.
    CMaximumAllocator limited(allocator, maximum, size);
    CStreamChunkSource source(stream);
    CPictureRowSink sink(limited, 4);
    // The decoder passes the full size here when it offers a reduction.
    // CMaximumAllocator::Reduction judges the maximum at this point, so an oversized picture is
    // refused before any row is decoded.
    DecodeInChunks(source, sink, [&](std::uint32_t width, std::uint32_t height) {
        return OfferedReduction(limited.Reduction(width, height));
    });
}

} // namespace

int CEFFFile::Read(std::string path, CImage* target)
{
    // Clears any earlier cancel request so that it does not stop this read.
    ResetCancel();
    return GuardedFileRead(
        path, target, [&] { NullCheck(target, 0); },
        [&](std::FILE* stream) {
            // With the mask requested, the fourth component is written beside the pixels.
            CImagePictureAllocator allocator(target, true);
            DecodeEffStream(stream, allocator, nullptr, nullptr);
        });
}

int CEFFFile::ReadScaled(std::string path, CImage* target, int boxWidth, int boxHeight, SIZE* pictureSize,
                         double* scale, COLORREF background, int noEnlarge, const SIZE* maximum)
{
    ResetCancel();
    return GuardedFileRead(
        path, target, [&] { CheckScaledRead(target, pictureSize, scale); },
        [&](std::FILE* stream) {
            // The plane is kept so that the mask reaches Place. The box decides the reduction the
            // decoder is asked for.
            CBoxedPictureBuffers buffers(true, boxWidth, boxHeight, noEnlarge);
            // When the maximum refuses the picture, pictureSize receives its size. Because the
            // buffers hold no pixels yet, scale is set to 1.0 before the code is rethrown.
            DecodeForScaling([&] { DecodeEffStream(stream, buffers, maximum, pictureSize); }, buffers, scale);
            // The picture is placed where the full picture would go, even when it was decoded
            // reduced.
            buffers.Place(target, pictureSize, scale, background);
        });
}

int CEFFFile::ReadBuffer(std::string path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                         const SIZE* maximum)
{
    ResetCancel();
    return ReadFileToBuffers(path, pixels, plane, size,
                             [&](std::FILE* stream, CBufferPictureAllocator& buffers) {
                                 // A picture refused by the maximum still reports its size through
                                 // `size`.
                                 DecodeEffStream(stream, buffers, maximum, size);
                             });
}

int CEFFFile::ReadInto(std::string path, IPictureAllocator& allocator, const SIZE* maximum, SIZE* size)
{
    ResetCancel();
    // With no target, a failure leaves nothing to release, and there are no checks to run.
    return GuardedFileRead(
        path, nullptr, [] {}, [&](std::FILE* stream) { DecodeEffStream(stream, allocator, maximum, size); });
}

int CEFFFile::Write(std::string path, CImage* source)
{
    return WriteImage(std::move(path), source, 0, 90);
}

int CEFFFile::WriteBuffer(std::string path, const std::uint8_t* pixels, const std::uint8_t* plane, int width,
                          int height)
{
    return WriteBufferEx(std::move(path), pixels, plane, width, height, 0, 90);
}

int CEFFFile::WriteImage(std::string path, CImage* source, int samplingMode, int quality)
{
    ResetCancel();
    return Writing([&] {
        const JpegEncodeParams params = EncodeParams(source, samplingMode, quality);
        const CImage* mask = source->HasMask() ? source->GetMask() : nullptr;
        const std::uint8_t* maskBits = mask ? mask->GetBits() : nullptr;
        // A mask without bits, or of a size other than the image's, fails the check before the
        // encoder is made, so no encoding starts.
        if (mask)
            BoolCheck(maskBits && mask->GetWidth() == source->GetWidth() &&
                          mask->GetHeight() == source->GetHeight(),
                      0);
        // The mask is read at byte 2 of each 4-byte mask pixel, using the mask's own row step. For
        // example, x = 3 is read at offset 14 of its row.
        CPixelBatchSource rows(source->GetBits(), params.width, params.height,
                               static_cast<std::size_t>(source->GetRowBytes()),
                               maskBits ? maskBits + 2 : nullptr, 4,
                               maskBits ? static_cast<std::size_t>(mask->GetRowBytes()) : 0, true);
        CJpegEncoder encoder(m_clock);
        EncodeInBatches(*this, path, encoder, params, true, rows);
    });
}

int CEFFFile::WriteRows(std::string path, int width, int height, IJpegBatchSource& rows, int samplingMode,
                        int quality)
{
    ResetCancel();
    return Writing([&] {
        const JpegEncodeParams params = EncodeParams(width, height, samplingMode, quality);
        CJpegEncoder encoder(m_clock);
        EncodeInBatches(*this, path, encoder, params, true, rows);
    });
}

int CEFFFile::WriteBufferEx(std::string path, const std::uint8_t* pixels, const std::uint8_t* plane,
                            int width, int height, int samplingMode, int quality)
{
    ResetCancel();
    return Writing([&] {
        NullCheck(pixels, 0);
        const JpegEncodeParams params = EncodeParams(width, height, samplingMode, quality);
        // For width 100, pixel rows are 400 bytes apart and plane rows are 100 bytes apart, one
        // byte per mask value.
        CPixelBatchSource rows(pixels, params.width, params.height, std::size_t(width) * 4, plane, 1,
                               std::size_t(width), true);
        CJpegEncoder encoder(m_clock);
        EncodeInBatches(*this, path, encoder, params, true, rows);
    });
}

int CEFFFile::ParseEffHeader(std::span<const std::uint8_t> bytes, EffHeaderRecord* record)
{
    if (!record)
        return 0;
    *record = EffHeaderRecord{};
    // The fields are filled into a local copy, so any refusal leaves the record zeroed. The
    // caller's record receives the whole copy only at the end.
    EffHeaderRecord r;
    CByteCursor head(bytes);
    std::uint8_t start[4];
    // The file must open with SOI followed immediately by APP5.
    if (!head.Take(start, 4) || start[0] != 0xFF || start[1] != 0xD8 || start[2] != 0xFF || start[3] != 0xE5)
        return 0;
    r.marker = kApp5;
    // The length counts its own two bytes. The segment therefore ends at 4 + length, so a length
    // of 300 needs 304 bytes.
    if (!head.BigEndian16(r.segmentLength) || r.segmentLength < 2 || bytes.size() < 4u + r.segmentLength)
        return 0;
    // Every field must lie inside the header segment.
    CByteCursor in(bytes.subspan(6, r.segmentLength - 2u));
    // The cursor is bounded to the segment, and && stops at the first field that does not fit. A
    // field, or a text's NUL, that falls outside the segment refuses the header.
    const bool ok = in.Take(r.tag, 8) && std::memcmp(r.tag, EffFormat::kHeaderTag, 8) == 0 &&
                    in.Take(r.headerText, 52) && in.Byte(r.byte66) && in.Byte(r.byte67) &&
                    in.BigEndian16(r.value68) && in.BigEndian16(r.value70) && in.BigEndian16(r.value72) &&
                    in.Take(r.date, 8) && in.Take(r.time, 8) && in.Text(r.text[0]) && in.Text(r.text[1]) &&
                    in.Text(r.text[2]) && in.Text(r.text[3]) && in.Text(r.text[4]) &&
                    in.BigEndian16(r.thumbnailCount);
    if (!ok)
        return 0;
    // This keeps the header text at no more than 51 characters plus a NUL.
    r.headerText[51] = 0;
    // The extension block is read only when thumbnails are declared.
    if (r.thumbnailCount != 0) {
        const bool extension =
            in.Take(r.extensionTag, 8) && std::memcmp(r.extensionTag, kExtensionTag, 8) == 0 &&
            in.Byte(r.extensionByte0) && in.Byte(r.extensionByte1) && in.BigEndian16(r.extensionValue0) &&
            in.Byte(r.extensionByte2) && in.Byte(r.extensionByte3) && in.BigEndian16(r.extensionValue1);
        if (!extension)
            return 0;
    }
    *record = r;
    return 1;
}

int CEFFFile::ReadEffHeader(std::string path, EffHeaderRecord* record)
{
    if (!record)
        return 0;
    *record = EffHeaderRecord{};
    if (!Open(path, OpenMode::Read))
        return 0;
    // The header segment is at most 4 + 65535 bytes.
    std::uint8_t head[6];
    std::size_t got = ReadBytes(head, sizeof head);
    int result = 0;
    if (got == sizeof head) {
        // For length bytes 0x01, 0x2C this gives 304.
        const std::size_t total = 4 + ((std::size_t(head[4]) << 8) | head[5]);
        // The buffer always has room for the 6 bytes already read, even when a length below 2
        // makes the total smaller. ParseEffHeader then refuses such a header.
        PageBuffer bytes = AllocPageBuffer(std::max<std::size_t>(total, sizeof head));
        if (bytes) {
            std::memcpy(bytes.get(), head, sizeof head);
            if (total > sizeof head)
                got += ReadBytes(bytes.get() + sizeof head, total - sizeof head);
            result = ParseEffHeader(std::span<const std::uint8_t>(bytes.get(), got), record);
        }
    }
    Close();
    return result;
}

int CEFFFile::ReadThumbnail(std::string path, int number, CImage* target, EffThumbnailInfo* info)
{
    ResetCancel();
    const int result = Reading([&] {
        NullCheck(target, 0);
        BoolCheck(IsReadableFile(path), 0);
        EffHeaderRecord header;
        // ReadEffHeader opens and closes the file itself, which is why the file is opened again
        // below.
        BoolCheck(ReadEffHeader(path, &header), 0);
        if (number < 0 || number >= header.thumbnailCount)
            throw static_cast<int>(ImageFileUnsupported);
        if (!Open(path, OpenMode::Read))
            throw static_cast<int>(ImageFileOpenFailed);
        // The position after SOI (2), the marker (2) and the header segment, whose length includes
        // its own length bytes. The thumbnail segments follow immediately.
        std::uint64_t position = 4u + header.segmentLength;
        EffThumbnailInfo fields;
        // Each segment up to `number` must be an APP5 with the thumbnail tag. Any other segment
        // ends the read as unsupported, even when the header declared more thumbnails.
        for (int i = 0;; ++i) {
            std::uint8_t raw[kThumbnailFieldsSize];
            if (!Seek(position) || ReadBytes(raw, sizeof raw) != sizeof raw)
                throw static_cast<int>(ImageFileUnsupported);
            fields.marker = static_cast<std::uint16_t>((raw[0] << 8) | raw[1]);
            fields.segmentLength = static_cast<std::uint16_t>((raw[2] << 8) | raw[3]);
            std::memcpy(fields.tag, raw + 4, 8);
            if (fields.marker != kApp5 || std::memcmp(fields.tag, kThumbnailTag, 8) != 0)
                throw static_cast<int>(ImageFileUnsupported);
            if (i == number) {
                fields.byte0 = raw[12];
                fields.byte1 = raw[13];
                fields.width = static_cast<std::uint16_t>((raw[14] << 8) | raw[15]);
                fields.height = static_cast<std::uint16_t>((raw[16] << 8) | raw[17]);
                break;
            }
            // With a header length of 300, thumbnail 0 is at 304. If its length is 1000, thumbnail
            // 1 is at 1306.
            position += 2u + fields.segmentLength;
        }
        // The fields after the marker take 16 bytes of the segment's length: the length (2), tag
        // (8), two bytes, width and height. A segment of 16 or less therefore holds no stream.
        BoolCheck(fields.width > 0 && fields.height > 0 && fields.segmentLength > 16, 0);
        // The buffer is sized by the segment, so no stream can run past it.
        const std::uint32_t streamLength = fields.segmentLength - 16u;
        PageBuffer stream = AllocPageBuffer(streamLength);
        if (!stream)
            throw static_cast<int>(ImageFileNoMemory);
        // The last 18-byte read left the file at the start of the stream, so no seek is needed
        // here.
        if (ReadBytes(stream.get(), streamLength) != streamLength)
            throw static_cast<int>(ImageFileReadFailed);
        BoolCheck(DecodeWithHeader(stream.get(), static_cast<int>(streamLength), target), 0);
        // The info is given only for a thumbnail that was decoded.
        if (info)
            *info = fields;
    });
    // The target is released after a failure so that no half-decoded thumbnail remains.
    if (result != ImageFileOk && target)
        target->Release();
    return result;
}

int CEFFFile::DecodeWithHeader(const std::uint8_t* data, int length, CImage* target)
{
    // Four components are required, and the fourth fills the mask.
    return DecodeMemoryInto(data, length, target, true, 4);
}
