/*
 * Reads and writes Windows bitmap files for the image classes. Reading validates the headers into
 * BmpHeaders (ReadHeaders for 1-, 4-, 8- and 24-bit files, run-length ones included, ReadHeaders32
 * for plain 32-bit ones), loads the stored rows with ReadPixelBlock, which leaves them bottom row
 * first, and expands palette and run-length data to 32 bits in DecodeTo32. Failures are thrown as
 * int codes by Fail inside the Reading or Writing call of each public entry. Writing builds 54
 * header bytes and writes rows in pieces; CBmp32RowWriter writes a 32-bit file batch by batch at
 * computed offsets.
 */
#include "ImageProcessing/BMPFile.h"

#include "Core/ByteOrder.h"
#include "Core/ErrorCheck.h"
#include "Core/Path.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PixelConversion.h"
#include "Platform/SystemRefusal.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Sizes of the file header, the 40-byte information header and the 12-byte core header; in a
// written file the pixel rows therefore start at 54.
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kCoreHeaderSize = 12;
// Bytes asked for per read call and given per write call.
constexpr std::size_t kReadPiece = 10240;
constexpr std::size_t kWritePiece = 65536;

// Little-endian, as every field of a bitmap is stored.
void Put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

// The headers of a written file: no compression, rows bottom first. False
// when the file would pass 4 GiB.
bool MakeWrittenHeaders(std::uint8_t* header, int width, int height, int bitCount, std::uint64_t rowBytes)
{
    // The header must arrive zero-filled: compression, resolution and colour counts are left at
    // zero. Example: 2 by 2 pixels at 24 bits has rowBytes 16 and a file size of 70.
    const std::uint64_t fileSize = kFileHeaderSize + kInfoHeaderSize + rowBytes;
    if (fileSize > UINT32_MAX)
        return false;
    header[0] = 'B';
    header[1] = 'M';
    Put32(header + 2, static_cast<std::uint32_t>(fileSize));
    Put32(header + 10, kFileHeaderSize + kInfoHeaderSize);
    std::uint8_t* info = header + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(width));
    // A positive height marks rows stored bottom row first.
    Put32(info + 8, static_cast<std::uint32_t>(height));
    Put16(info + 12, 1);
    Put16(info + 14, static_cast<std::uint32_t>(bitCount));
    Put32(info + 20, static_cast<std::uint32_t>(rowBytes));
    return true;
}

[[noreturn]] void Fail(int code)
{
    // The int code travels up to the Reading or Writing call of the public entry; ReadScaled
    // catches it on the way to look at it.
    throw code;
}

std::uint64_t StoredStride(std::int64_t width, int bitCount)
{
    // Rows are padded to a multiple of 4 bytes: width 3 at 24 bits gives (72 + 31) / 32 * 4 = 12
    // bytes, width 5 at 1 bit gives 4.
    return (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(bitCount) + 31) / 32 * 4;
}

// The information headers in use besides the core one: the long OS/2 header
// whole (64) or cut after its first four fields (16), and the 40-byte header
// with its later extensions (52, 56, 108, 124). Any other size is damage.
bool IsKnownInfoHeaderSize(std::uint32_t size)
{
    switch (size) {
    case 16:
    case 40:
    case 52:
    case 56:
    case 64:
    case 108:
    case 124:
        return true;
    default:
        return false;
    }
}

} // namespace

static bool FileHoldsRows(const BmpHeaders& h, std::uint64_t length);

void CBMPFile::ReadHeaders(const std::string& path, BmpHeaders* h, const SIZE* maximum, SIZE* size)
{
    if (!IsReadableFile(path))
        Fail(ImageFileMissing);
    if (!Open(path, OpenMode::Read))
        Fail(ImageFileOpenFailed);
    const std::uint64_t fileLength = GetLength();

    std::uint8_t fileHeader[kFileHeaderSize];
    if (ReadBytes(fileHeader, sizeof fileHeader) < sizeof fileHeader)
        Fail(ImageFileReadFailed);
    if (fileHeader[0] != 'B' || fileHeader[1] != 'M')
        Fail(ImageFileUnsupported);
    // The stored pixel offset is only judged once the palette's end is known.
    const std::uint32_t pixelOffsetField = Read32(fileHeader + 10, 0);

    // Zero-filled so that a short read of a short header leaves zeros in the fields it lacks.
    std::uint8_t info[kInfoHeaderSize] = {};
    const std::size_t got = ReadBytes(info, sizeof info);
    // Fewer than 12 bytes cannot hold even the core header.
    if (got < kCoreHeaderSize)
        Fail(ImageFileReadFailed);
    const std::uint32_t headerSize = Read32(info, 0);
    std::int64_t width = 0, height = 0;
    int planes = 0;
    std::uint32_t colorsUsed = 0;
    // The core header has 16-bit fields, no compression and no colour count, and its palette
    // entries are 3 bytes.
    const bool core = headerSize == kCoreHeaderSize;
    if (core) {
        width = Read16(info + 4, 0);
        height = Read16(info + 6, 0);
        planes = Read16(info + 8, 0);
        h->bitCount = Read16(info + 10, 0);
        h->compression = 0;
        colorsUsed = 0;
    } else {
        // The information header must lie inside the file.
        if (kFileHeaderSize + std::uint64_t{headerSize} > fileLength)
            Fail(ImageFileReadFailed);
        if (!IsKnownInfoHeaderSize(headerSize))
            Fail(ImageFileUnsupported);
        // A short OS/2 header leaves out the fields after the bit count: zero.
        if (headerSize < kInfoHeaderSize)
            std::memset(info + headerSize, 0, kInfoHeaderSize - headerSize);
        else if (got < kInfoHeaderSize)
            Fail(ImageFileReadFailed);
        // The 32-bit fields are signed; widening them to 64 bits lets the height be negated below
        // without overflow.
        width = static_cast<std::int32_t>(Read32(info + 4, 0));
        height = static_cast<std::int32_t>(Read32(info + 8, 0));
        planes = Read16(info + 12, 0);
        h->bitCount = Read16(info + 14, 0);
        h->compression = Read32(info + 16, 0);
        colorsUsed = Read32(info + 32, 0);
    }
    // The palette follows the information header directly.
    const std::uint64_t paletteStart = kFileHeaderSize + std::uint64_t{headerSize};

    // A negative height is a file stored top row first; its magnitude must fit.
    if (height == INT32_MIN)
        Fail(ImageFileUnsupported);
    h->topDown = height < 0;
    height = height < 0 ? -height : height;

    if (h->bitCount != 1 && h->bitCount != 4 && h->bitCount != 8 && h->bitCount != 24)
        Fail(ImageFileUnsupported);
    // A picture over the caller's maximum reports its size through size and ends the read with
    // ImageFileCancelled, which ReadScaled passes on to its caller as the picture's size.
    if (ExceedsMaximum(width, height, maximum)) {
        size->cx = static_cast<int>(std::clamp<std::int64_t>(width, INT32_MIN, INT32_MAX));
        size->cy = static_cast<int>(height);
        Fail(ImageFileCancelled);
    }
    // Compression 0 is uncompressed rows, 1 run-length 8-bit data and 2 run-length 4-bit data.
    if (planes != 1 || h->compression > 2)
        Fail(ImageFileUnsupported);
    // Run-length data only with its own depth, and only bottom-up.
    if ((h->compression == 1 && h->bitCount != 8) || (h->compression == 2 && h->bitCount != 4) ||
        (h->compression != 0 && h->topDown))
        Fail(ImageFileUnsupported);
    if (!IsUsablePictureSize(width, height))
        Fail(ImageFileUnsupported);
    h->width = static_cast<int>(width);
    h->height = static_cast<int>(height);
    h->stride = StoredStride(width, h->bitCount);

    h->palette.fill(0);
    h->paletteCount = 0;
    if (!Seek(paletteStart))
        Fail(ImageFileReadFailed);
    // Core palette entries are blue, green, red; the others carry a fourth byte.
    const std::size_t entry = core ? 3 : 4;
    std::uint64_t paletteEnd = paletteStart;
    bool paletteCut = false;
    if (h->bitCount <= 8) {
        const std::uint32_t full = 1u << h->bitCount;
        // A colour count of 0 means the full palette: 256 entries for 8 bits, 1024 bytes with
        // 4-byte entries.
        const std::uint32_t count = colorsUsed == 0 ? full : colorsUsed;
        if (count > full)
            Fail(ImageFileUnsupported);
        std::uint8_t raw[256 * 4] = {};
        // A short palette is only noted here: the offset check below may show that the palette
        // ends earlier.
        paletteCut = ReadBytes(raw, count * entry) < count * entry;
        // The reserved byte would become the pixels' mask value: a bitmap has none.
        for (std::uint32_t i = 0; i < count; ++i) {
            std::memcpy(&h->palette[i * 4], &raw[i * entry], 3);
            h->palette[i * 4 + 3] = 0;
        }
        h->paletteCount = static_cast<int>(count);
        paletteEnd += count * entry;
    }
    // The rows start where the file header says when that lies inside the file
    // and past the palette, so a gap before them is skipped. An offset into
    // the headers or the palette would decode them as pixels; such an offset
    // (mostly a writer that left the palette out of its sum) is not trusted
    // and the rows are read from where the palette ends, which is where every
    // writer puts them and where files without a usable offset are read from:
    // one rule for every offset that cannot be right, and the picture the
    // file holds rather than a refusal.
    h->pixelOffset =
        (pixelOffsetField >= paletteEnd && pixelOffsetField < fileLength) ? pixelOffsetField : paletteEnd;
    // Unless the palette is shorter than its header says: the offset falls on
    // an entry inside it, and the rows fit the file from there but not from
    // the palette's end. The palette then ends at the offset.
    if (h->bitCount <= 8 && h->compression == 0 && pixelOffsetField > paletteStart &&
        pixelOffsetField < paletteEnd && (pixelOffsetField - paletteStart) % entry == 0 &&
        (paletteCut || !FileHoldsRows(*h, fileLength))) {
        // Example: 8 bits, a 40-byte header, no colour count, so the palette runs from 54 to 1078.
        // An offset field of 118 falls on entry 16; if the rows fit from 118 but not from 1078,
        // the palette keeps 16 entries and the rows start at 118.
        BmpHeaders fromOffset = *h;
        fromOffset.pixelOffset = pixelOffsetField;
        if (FileHoldsRows(fromOffset, fileLength)) {
            const auto count = static_cast<int>((pixelOffsetField - paletteStart) / entry);
            std::fill(h->palette.begin() + count * 4, h->palette.end(), std::uint8_t{0});
            h->paletteCount = count;
            h->pixelOffset = pixelOffsetField;
            paletteCut = false;
        }
    }
    // Only a palette that is still cut after that check fails the read.
    if (paletteCut)
        Fail(ImageFileReadFailed);
}

void CBMPFile::ReadHeaders32(const std::string& path, BmpHeaders* h)
{
    if (!IsReadableFile(path))
        Fail(ImageFileMissing);
    if (!Open(path, OpenMode::Read))
        Fail(ImageFileOpenFailed);
    const std::uint64_t fileLength = GetLength();
    std::uint8_t header[kFileHeaderSize + kInfoHeaderSize];
    const std::size_t got = ReadBytes(header, sizeof header);
    // A file too short for the file header is a read failure; one with the wrong mark is
    // unsupported even when it is short.
    if (got < kFileHeaderSize)
        Fail(ImageFileReadFailed);
    if (header[0] != 'B' || header[1] != 'M')
        Fail(ImageFileUnsupported);
    if (got < sizeof header)
        Fail(ImageFileReadFailed);
    const std::uint8_t* info = header + kFileHeaderSize;
    std::int64_t height = static_cast<std::int32_t>(Read32(info + 8, 0));
    const std::int64_t width = static_cast<std::int32_t>(Read32(info + 4, 0));
    // Only the plain 40-byte header with 32 bits, one plane and no compression is read here.
    if (Read32(info, 0) != kInfoHeaderSize || Read16(info + 14, 0) != 32 || Read16(info + 12, 0) != 1 ||
        Read32(info + 16, 0) != 0)
        Fail(ImageFileUnsupported);
    if (height == INT32_MIN)
        Fail(ImageFileUnsupported);
    h->topDown = height < 0;
    height = height < 0 ? -height : height;
    if (!IsUsablePictureSize(width, height))
        Fail(ImageFileUnsupported);
    h->width = static_cast<int>(width);
    h->height = static_cast<int>(height);
    h->bitCount = 32;
    h->compression = 0;
    // 32-bit rows need no padding, so the stride is the width times 4.
    h->stride = std::uint64_t{static_cast<std::uint32_t>(width)} * 4;
    const std::uint32_t offsetField = Read32(header + 10, 0);
    // An offset outside the file or inside the 54 header bytes falls back to right after those
    // bytes.
    h->pixelOffset = (offsetField >= sizeof header && offsetField < fileLength) ? offsetField : sizeof header;
}

// Uncompressed rows must all be in the file before a block the size the header
// claims is allocated; only the last row's padding may be missing.
static bool FileHoldsRows(const BmpHeaders& h, std::uint64_t length)
{
    // With no rows there is nothing the file must hold.
    if (h.height <= 0)
        return true;
    const std::uint64_t lastRow =
        (static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.bitCount) + 7) / 8;
    // Example: width 10 at 8 bits, stride 12, height 5, rows at 1078: the last row is 10 bytes, so
    // 1078 + 12 * 4 + 10 = 1136 bytes are needed.
    const std::uint64_t need = h.pixelOffset + h.stride * static_cast<std::uint64_t>(h.height - 1) + lastRow;
    return length >= need;
}

PageBuffer CBMPFile::ReadPixelBlock(const BmpHeaders& h, std::uint64_t* blockSize)
{
    if (h.compression == 0 && !FileHoldsRows(h, GetLength()))
        Fail(ImageFileReadFailed);
    const std::uint64_t rowsSize = h.stride * static_cast<std::uint64_t>(h.height);
    std::uint64_t size = rowsSize;
    if (h.compression != 0) {
        // Run-length data is bounded by the file, and by what the most wasteful
        // encoding of the picture could need (two bytes a pixel, a row end each row).
        const std::uint64_t length = GetLength();
        // Bytes after the pixel offset, 0 when the offset lies past the end of the file.
        const std::uint64_t left = length > h.pixelOffset ? length - h.pixelOffset : 0;
        // Example: 100 by 50 pixels allows at most 2 * 5000 + 200 + 64 = 10264 bytes.
        const std::uint64_t useful =
            2 * static_cast<std::uint64_t>(h.width) * static_cast<std::uint64_t>(h.height) + 4 * h.height +
            64;
        size = std::min(left, useful);
        if (size == 0)
            Fail(ImageFileReadFailed);
    }
    // Checked before the allocation and between pieces, so a long read can end early.
    CanContinueOrThrow();
    PageBuffer block = AllocPageBuffer(size);
    if (!block)
        Fail(ImageFileNoMemory);
    if (!Seek(h.pixelOffset))
        Fail(ImageFileReadFailed);
    std::uint64_t done = 0;
    while (done < size) {
        CanContinueOrThrow();
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kReadPiece, size - done));
        const std::size_t got = ReadBytes(block.get() + done, want);
        done += got;
        // A short read ends the loop; for run-length data done then holds what the file had, and
        // only a read of nothing fails.
        if (got < want)
            break;
    }
    if (done == 0)
        Fail(ImageFileReadFailed);
    // Top-down rows are turned over here, so every block leaves bottom row first; only
    // uncompressed files get this far top-down.
    if (h.topDown && !FlipRowsVertical(block.get(), static_cast<int>(h.stride), h.height))
        Fail(ImageFileCancelled);
    *blockSize = h.compression != 0 ? done : size;
    return block;
}

void CBMPFile::ReadRows24Into(const BmpHeaders& h, CImage* target)
{
    NullCheck(target, 0);
    if (GetLength() <= h.pixelOffset || !FileHoldsRows(h, GetLength()) || !Seek(h.pixelOffset))
        Fail(ImageFileReadFailed); // pixel rows cut short
    CanContinueOrThrow();
    if (!target->Create(h.width, h.height))
        Fail(ImageFileDrawFailed);
    std::uint8_t* pixels = target->GetBits();
    NullCheck(pixels, 0);
    const std::size_t imageStride = static_cast<std::size_t>(target->GetRowBytes());
    const std::size_t fileStride = static_cast<std::size_t>(h.stride);
    // Whole rows per piece, about as much as one read piece holds.
    const int rowsPerPiece = static_cast<int>(std::max<std::size_t>(1, kReadPiece / fileStride));
    // One buffer reused for every piece.
    std::vector<std::uint8_t> piece(fileStride * rowsPerPiece);
    bool ended = false;
    for (int row = 0; row < h.height; row += rowsPerPiece) {
        CanContinueOrThrow();
        const int rows = std::min(rowsPerPiece, h.height - row);
        const std::size_t want = fileStride * rows;
        // Rows past the end of the file are black, as a short file's rows were.
        const std::size_t got = ended ? 0 : ReadBytes(piece.data(), want);
        if (got < want) {
            std::memset(piece.data() + got, 0, want - got);
            ended = true;
        }
        for (int r = 0; r < rows; ++r) {
            const int fileRow = row + r;
            // Target rows are indexed bottom row first like the file's; a top-down file's rows go
            // to the mirrored index.
            const int bottomUpRow = h.topDown ? h.height - 1 - fileRow : fileRow;
            const std::uint8_t* src = piece.data() + fileStride * r;
            auto* dst = reinterpret_cast<std::uint32_t*>(pixels + imageStride * bottomUpRow);
            // File pixels are blue, green, red; each becomes one 32-bit value with blue in the low
            // byte and the top byte 0.
            for (int x = 0; x < h.width; ++x, src += 3)
                dst[x] = std::uint32_t{src[0]} | std::uint32_t{src[1]} << 8 | std::uint32_t{src[2]} << 16;
        }
    }
}

PageBuffer CBMPFile::DecodeTo32(const BmpHeaders& h, PageBuffer block, std::uint64_t blockSize)
{
    const std::size_t size = static_cast<std::size_t>(blockSize);
    std::uint8_t* src = block.get();
    const std::uint8_t* pal = h.palette.data();
    const int n = h.paletteCount;
    std::uint8_t* out = nullptr;
    switch (h.bitCount) {
    case 1:
        out = ConvertBmp1To32(src, size, pal, n, h.width, h.height, 0);
        break;
    case 4:
        out = h.compression == 2 ? DecodeBmpRle4(src, size, pal, n, h.width, h.height, 0)
                                 : ConvertBmp4To32(src, size, pal, n, h.width, h.height, 0);
        break;
    case 8:
        out = h.compression == 1 ? DecodeBmpRle8(src, size, pal, n, h.width, h.height, 0)
                                 : ConvertBmp8To32(src, size, pal, n, h.width, h.height, 0);
        break;
    default:
        out = ConvertBmp24To32(src, size, h.width, h.height, 0);
        break;
    }
    if (!out) {
        CanContinueOrThrow(); // a stop request ended the conversion
        Fail(ImageFileNoMemory);
    }
    return PageBuffer(out);
}

int CBMPFile::Read(std::string path, CImage* target)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(target, 0);
        BmpHeaders h;
        ReadHeaders(path, &h, nullptr, nullptr);
        std::uint64_t blockSize = 0;
        // 24-bit files go row by row straight into the target, with no block of the whole file.
        if (h.bitCount == 24) {
            ReadRows24Into(h, target);
            return;
        }
        PageBuffer block = ReadPixelBlock(h, &blockSize);
        PageBuffer pixels = DecodeTo32(h, std::move(block), blockSize);
        PlaceWhole(target, pixels.get(), 32, h.width, h.height);
    });
}

int CBMPFile::ReadScaled(std::string path, CImage* target, int boxWidth, int boxHeight, SIZE* pictureSize,
                         double* scale, COLORREF background, int noEnlarge, const SIZE* maximum)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(target, 0);
        NullCheck(pictureSize, 0);
        NullCheck(scale, 0);
        BmpHeaders h;
        SIZE size;
        try {
            ReadHeaders(path, &h, maximum, &size);
        } catch (int code) {
            // Only for the size-limit cancel has ReadHeaders filled size, so only then does the
            // caller learn the picture's size and a scale of 1 before the code is passed on.
            if (code == ImageFileCancelled) {
                *pictureSize = size;
                *scale = 1.0;
            }
            throw;
        }
        *pictureSize = {h.width, h.height};
        *scale = 1.0;
        std::uint64_t blockSize = 0;
        PageBuffer block = ReadPixelBlock(h, &blockSize);
        // The stored 24-bit block goes to placement undecoded; the other depths are expanded to 32
        // bits first.
        if (h.bitCount == 24) {
            PlaceScaled(target, block.get(), 24, h.width, h.height, boxWidth, boxHeight, scale, background,
                        noEnlarge);
            return;
        }
        PageBuffer pixels = DecodeTo32(h, std::move(block), blockSize);
        PlaceScaled(target, pixels.get(), 32, h.width, h.height, boxWidth, boxHeight, scale, background,
                    noEnlarge);
    });
}

int CBMPFile::ReadBuffer(std::string path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                         const SIZE* maximum)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(pixels, 0);
        NullCheck(size, 0);
        BmpHeaders h;
        ReadHeaders(path, &h, maximum, size);
        *size = {h.width, h.height};
        std::uint64_t blockSize = 0;
        PageBuffer block = ReadPixelBlock(h, &blockSize);
        CanContinueOrThrow();
        PageBuffer out = DecodeTo32(h, std::move(block), blockSize);
        PageBuffer maskPlane;
        // Both buffers pass to the caller only once both exist, so a failure before that frees
        // them here.
        if (plane) {
            // A bitmap carries no mask: every value opaque.
            maskPlane = AllocPageBuffer(std::uint64_t{static_cast<std::uint32_t>(h.width)} * h.height);
            if (!maskPlane)
                Fail(ImageFileNoMemory);
        }
        *pixels = out.release();
        if (plane)
            *plane = maskPlane.release();
    });
}

int CBMPFile::ReadRaw32(std::string path, std::uint8_t** pixels, SIZE* size)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(pixels, 0);
        NullCheck(size, 0);
        BmpHeaders h;
        // The stored 32-bit rows are handed out as they are, turned bottom row first if the file
        // was top-down, with no conversion.
        ReadHeaders32(path, &h);
        std::uint64_t blockSize = 0;
        PageBuffer block = ReadPixelBlock(h, &blockSize);
        *size = {h.width, h.height};
        *pixels = block.release();
    });
}

namespace {

// One batch of stored rows at a time, placed bottom row first as the pixel
// source expects a whole picture's rows.
class CStoredRowBatches final : public IJpegBatchSource
{
public:
    // The block holds kJpegBatchRows stored rows. m_h is a reference, so the headers must outlive
    // this object, as h does in ReadRaw32Rows.
    CStoredRowBatches(CImageFile& file, const BmpHeaders& h)
        : m_file(file), m_h(h), m_block(Block(h)),
          m_rows(m_block.get(), static_cast<std::uint32_t>(h.width), kJpegBatchRows, h.stride,
                 m_block.get() + 3, 4, h.stride, true)
    {
    }
    void Batch(std::uint32_t firstRow, std::uint32_t count, const std::uint8_t** rgb,
               const std::uint8_t** plane) override
    {
        const auto height = static_cast<std::uint32_t>(m_h.height);
        // A batch must lie inside the picture and fit the block.
        if (count == 0 || count > kJpegBatchRows || firstRow > height || count > height - firstRow)
            Fail(ImageFileReadFailed);
        // Picture row firstRow + y belongs in block row kJpegBatchRows - 1 - y.
        std::uint8_t* last = m_block.get() + std::size_t(kJpegBatchRows - 1) * m_h.stride;
        if (m_h.topDown) {
            // A top-down file stores picture rows in order, so each is read alone into its
            // mirrored block row.
            for (std::uint32_t y = 0; y < count; ++y)
                ReadRows(firstRow + y, 1, last - std::size_t(y) * m_h.stride);
        } else {
            // A bottom-up file stores the batch as one stretch, last picture row first, so one
            // read fills the block's last count rows. Example: height 100, firstRow 0, count 2
            // reads stored rows 98 and 99, and row 99, picture row 0, lands in the block's last
            // row.
            ReadRows(height - firstRow - count, count, last - std::size_t(count - 1) * m_h.stride);
        }
        m_rows.Batch(0, count, rgb, plane);
    }

private:
    static PageBuffer Block(const BmpHeaders& h)
    {
        // Room for one full batch of stored rows.
        PageBuffer block = AllocPageBuffer(h.stride * kJpegBatchRows);
        if (!block)
            Fail(ImageFileNoMemory);
        return block;
    }
    void ReadRows(std::uint32_t stored, std::uint32_t count, std::uint8_t* to)
    {
        const std::size_t want = static_cast<std::size_t>(m_h.stride * count);
        // Every read seeks first, since batches need not follow the file's order; any short read
        // fails.
        if (!m_file.Seek(m_h.pixelOffset + m_h.stride * stored) || m_file.ReadBytes(to, want) != want)
            Fail(ImageFileReadFailed);
    }

    CImageFile& m_file;
    const BmpHeaders& m_h;
    PageBuffer m_block;
    CPixelBatchSource m_rows;
};

} // namespace

int CBMPFile::ReadRaw32Rows(std::string path, const RowsUser& use)
{
    ResetCancel();
    int used = ImageFileOk;
    const int read = Reading([&] {
        BoolCheck(static_cast<bool>(use), 0);
        BmpHeaders h;
        ReadHeaders32(path, &h);
        // The rows are read on demand later, so the file's length is checked before the user
        // starts.
        if (!FileHoldsRows(h, GetLength()))
            Fail(ImageFileReadFailed);
        CStoredRowBatches rows(*this, h);
        used = use(h.width, h.height, rows);
    });
    // A read failure wins over the user's own result.
    return read != ImageFileOk ? read : used;
}

int CBMPFile::ReadWithMask(std::string path, CImage* target)
{
    ResetCancel();
    return Reading([&] {
        NullCheck(target, 0);
        BmpHeaders h;
        ReadHeaders32(path, &h);
        std::uint64_t blockSize = 0;
        PageBuffer block = ReadPixelBlock(h, &blockSize);
        PlaceWhole(target, block.get(), 32, h.width, h.height);
        CanContinueOrThrow();
        // The rows are 32-bit and unpadded, so width * 4 is their stride.
        PageBuffer maskPlane(ExtractAlphaPlane(block.get(), h.width * 4, h.height));
        if (!maskPlane)
            Fail(ImageFileNoMemory);
        CanContinueOrThrow();
        if (!target->CreateMask())
            Fail(ImageFileDrawFailed);
        CanContinueOrThrow();
        target->SetMaskPlane(maskPlane.get());
    });
}

void CBMPFile::WriteFile(const std::string& path, int width, int height, int bitCount,
                         const std::uint8_t* rows, std::uint64_t rowBytes)
{
    // Zero-filled, as MakeWrittenHeaders expects.
    std::uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {};
    if (!MakeWrittenHeaders(header, width, height, bitCount, rowBytes))
        Fail(ImageFileUnsupported);
    if (!Open(path, OpenMode::CreateReadWrite))
        Fail(ImageFileMissing);
    if (!WriteBytes(header, sizeof header))
        Fail(ImageFileReadFailed);
    // rowBytes must be the padded stride times the height, rows bottom first, as the header
    // states.
    for (std::uint64_t done = 0; done < rowBytes;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(kWritePiece, rowBytes - done));
        if (!WriteBytes(rows + done, piece))
            Fail(ImageFileReadFailed);
        done += piece;
    }
    if (!CommitWrite())
        Fail(ImageFileReadFailed);
}

int CBMPFile::WriteBuffer(std::string path, const std::uint8_t* pixels, const std::uint8_t*, int width,
                          int height)
{
    ResetCancel();
    return Writing([&] {
        NullCheck(pixels, 0);
        BoolCheck(IsUsablePictureSize(width, height), 0);
        // The conversion reads its source only.
        PageBuffer packed(Convert32To24(const_cast<std::uint8_t*>(pixels), width * 4, height, 0));
        if (!packed)
            Fail(ImageFileReadFailed);
        // WriteFile takes the result as rows of StoredStride(width, 24) bytes: width 5 puts 15
        // bytes of pixels in a 16-byte row.
        PageBuffer rows(AlignPlaneRows(packed.get(), width * 3, height, 1));
        if (!rows)
            Fail(ImageFileReadFailed);
        packed.release(); // freed by the alignment
        const std::uint64_t stride = StoredStride(width, 24);
        WriteFile(path, width, height, 24, rows.get(), stride * static_cast<std::uint64_t>(height));
    });
}

void CBMPFile::WriteImageRows(const std::string& path, CImage* source, int bitCount,
                              std::uint8_t* (CImage::*packRows)() const)
{
    NullCheck(source, 0);
    BoolCheck(source->IsValid(), 0);
    const int width = source->GetWidth();
    const int height = source->GetHeight();
    // packRows returns a new buffer, which rows then owns and frees.
    PageBuffer rows((source->*packRows)());
    if (!rows)
        Fail(ImageFileReadFailed);
    WriteFile(path, width, height, bitCount, rows.get(),
              StoredStride(width, bitCount) * static_cast<std::uint64_t>(height));
}

int CBMPFile::Write(std::string path, CImage* source)
{
    ResetCancel();
    return Writing([&] { WriteImageRows(path, source, 24, &CImage::GetBits24); });
}

int CBMPFile::WriteRaw32(std::string path, const std::uint8_t* pixels, int width, int height)
{
    ResetCancel();
    return Writing([&] {
        NullCheck(pixels, 0);
        BoolCheck(width > 0 && height > 0, 0);
        BoolCheck(IsUsablePictureSize(width, height), 0);
        // 32-bit rows need no padding, so the size is width * 4 * height; the rows must already be
        // bottom first.
        WriteFile(path, width, height, 32, pixels,
                  std::uint64_t{static_cast<std::uint32_t>(width)} * 4 * height);
    });
}

int CBMPFile::WriteWithMask(std::string path, CImage* source)
{
    ResetCancel();
    return Writing([&] { WriteImageRows(path, source, 32, &CImage::GetBitsWithMaskAlpha); });
}

CBmp32RowWriter::~CBmp32RowWriter()
{
    // A writer that was never closed still gives up its descriptor.
    if (m_fd >= 0)
        ::close(m_fd);
}

bool CBmp32RowWriter::Open(const std::string& path, int width, int height)
{
    // One file at a time: a writer that is already open refuses another Open.
    if (m_fd >= 0 || width <= 0 || height <= 0 || !IsUsablePictureSize(width, height))
        return false;
    const std::uint64_t rowBytes = std::uint64_t{static_cast<std::uint32_t>(width)} * 4 * height;
    std::uint8_t header[kFileHeaderSize + kInfoHeaderSize] = {};
    if (!MakeWrittenHeaders(header, width, height, 32, rowBytes))
        return false;
    m_path = path;
    // Without O_CREAT the file must already exist; O_NOFOLLOW refuses a path whose last part is a
    // symbolic link, and O_TRUNC drops old contents.
    m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (m_fd < 0)
        return Refused(errno);
    m_width = width;
    m_height = height;
    m_written = 0;
    // The header goes at offset 0; rows follow at 54 and beyond, each written at an explicit
    // offset.
    m_ok = WriteAt(header, sizeof header, 0);
    return m_ok;
}

bool CBmp32RowWriter::WriteAt(const std::uint8_t* bytes, std::size_t count, std::uint64_t offset)
{
    while (count > 0) {
        // pwrite writes at the given offset without moving a file position; a partial write
        // carries on from where it stopped.
        const ssize_t put = ::pwrite(m_fd, bytes, count, static_cast<off_t>(offset));
        if (put < 0 && errno == EINTR)
            continue;
        // A write of zero bytes is taken as a full volume.
        if (put <= 0)
            return Refused(put < 0 ? errno : ENOSPC);
        bytes += put;
        count -= static_cast<std::size_t>(put);
        offset += static_cast<std::uint64_t>(put);
    }
    return true;
}

bool CBmp32RowWriter::Rows(const std::uint8_t* rows, int firstRow, int count)
{
    // Batches must come top first and in order: firstRow must equal the rows written so far. Any
    // failure clears m_ok, and every later call then fails.
    if (!m_ok || m_fd < 0 || firstRow != m_written || count < 0 || count > m_height - firstRow) {
        m_ok = false;
        return false;
    }
    // Rows given top first lie bottom first in the file: a batch is one
    // stretch of the file, its rows in reverse.
    const std::size_t rowBytes = std::size_t(m_width) * 4;
    m_reversed.resize(rowBytes * std::size_t(count));
    for (int r = 0; r < count; ++r)
        std::memcpy(m_reversed.data() + rowBytes * std::size_t(count - 1 - r),
                    rows + rowBytes * std::size_t(r), rowBytes);
    // Example: height 100, batch of rows 0 to 9: storedFirst is 90, so the batch goes at 54 + 90 *
    // rowBytes, picture row 9 first.
    const std::uint64_t storedFirst = std::uint64_t(m_height - firstRow - count);
    m_ok = WriteAt(m_reversed.data(), m_reversed.size(),
                   kFileHeaderSize + kInfoHeaderSize + storedFirst * rowBytes);
    // The next batch's firstRow must equal this count.
    m_written += count;
    return m_ok;
}

// A working copy the temporary folder's volume refused: the open that wanted
// it can say where and why, not blame the picture.
bool CBmp32RowWriter::Refused(int error)
{
    NoteSystemRefusal(GetFolderFromPath(m_path), error);
    return false;
}

bool CBmp32RowWriter::Close()
{
    // True only when every row was written without failure and the descriptor closed; a failed
    // close is recorded through Refused, and the descriptor is given up either way.
    const bool whole = m_ok && m_fd >= 0 && m_written == m_height;
    const bool closed = m_fd >= 0 && (::close(m_fd) == 0 || Refused(errno));
    m_fd = -1;
    m_ok = false;
    return whole && closed;
}
