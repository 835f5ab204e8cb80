/*
 * Runs the chunked decoding and batched encoding loops that the JPEG and EFF readers and writers
 * share. Decoding pulls bytes from an IJpegChunkSource into one chunk buffer and hands them to the
 * own decoder until it reports the picture's size. It then allocates an output block and passes
 * each decoded stretch of rows to an IJpegRowSink, checking that the decoder's counts add up.
 * Encoding writes the header, then one 32-row batch at a time from an IJpegBatchSource, into a
 * staged file committed only once the encoder reports done. Errors leave as thrown int result
 * codes.
 */
#include "ImageProcessing/JpegFileLoops.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PicturePool.h"
#include "ImageProcessing/PixelConversion.h"
#include "Jpeg/JpegDecoder.h"
#include "Platform/PageAllocator.h"
#include "Platform/RegularFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Chunks large enough to hold many rows of MCUs whole, which the decoder
// then decodes at once where restart markers part them; an output block of
// this many picture rows at least, so that such rows go to the pool together.
constexpr std::size_t kChunkSize = std::size_t(1) << 21;
constexpr std::uint32_t kBlockRows = 256;

// Throws the no-memory code instead of returning null.
PageBuffer AllocOrThrow(std::uint64_t size)
{
    PageBuffer block = AllocPageBuffer(size);
    if (!block)
        throw static_cast<int>(ImageFileNoMemory);
    return block;
}

// For the chunk and the output block, whose bytes are written before any is read.
PageBuffer AllocUnclearedOrThrow(std::uint64_t size)
{
    // A zero size, or one beyond size_t, yields null and so the same no-memory throw.
    PageBuffer block(size > 0 && size <= std::numeric_limits<std::size_t>::max()
                         ? static_cast<std::uint8_t*>(PageAllocUncleared(static_cast<std::size_t>(size)))
                         : nullptr);
    if (!block)
        throw static_cast<int>(ImageFileNoMemory);
    return block;
}

} // namespace

bool IsPlausiblePictureSize(std::uint64_t width, std::uint64_t height, std::uint64_t streamLength)
{
    // Allows 4096 pixels per byte plus 1024 bytes of slack. A stream of unknown length (0) still
    // admits 4096 x 1024 = 4,194,304 pixels, so 2048 x 2048 passes and 2049 x 2048 fails.
    return width * height <= kMaxPixelsPerStreamByte * (streamLength + 1024);
}

std::uint64_t StreamLength(std::FILE* stream)
{
    if (!stream)
        return 0;
    // Measured from the current position, not from the file start; the position is restored, so
    // later reads are unaffected.
    const long start = std::ftell(stream);
    if (start < 0 || std::fseek(stream, 0, SEEK_END) != 0)
        return 0;
    const long end = std::ftell(stream);
    std::fseek(stream, start, SEEK_SET);
    // A failed ftell or seek, or nothing after the position, gives 0.
    return end > start ? static_cast<std::uint64_t>(end - start) : 0;
}

std::size_t CStreamChunkSource::Next(std::uint8_t* buffer, std::size_t capacity)
{
    // Held bytes are served first. A call that drains them returns fewer than capacity rather than
    // topping up from the stream, so callers get a short chunk.
    if (!m_held.empty()) {
        const std::size_t n = std::min(capacity, m_held.size());
        std::memcpy(buffer, m_held.data(), n);
        m_held = m_held.subspan(n);
        return n;
    }
    // Without a stream, the source ends once the held bytes are gone.
    return m_stream ? std::fread(buffer, 1, capacity, m_stream) : 0;
}

std::size_t CMemoryChunkSource::Next(std::uint8_t* buffer, std::size_t capacity)
{
    // m_position never exceeds the span's size, so the subtraction cannot wrap, and later calls
    // return 0.
    const std::size_t n = std::min(capacity, m_bytes.size() - m_position);
    if (n > 0)
        std::memcpy(buffer, m_bytes.data() + m_position, n);
    m_position += n;
    return n;
}

namespace {

void DecodeWith(CJpegDecoder& decoder, IJpegChunkSource& source, IJpegRowSink& sink)
{
    const std::uint64_t total = source.TotalLength();
    // The chunk shrinks to the whole stream when that is smaller: a 300,000-byte stream gets a
    // 300,000-byte chunk, while an unknown length (0) gets the full 2 MiB.
    const std::size_t chunkSize =
        total > 0 && total < kChunkSize ? static_cast<std::size_t>(total) : kChunkSize;
    PageBuffer chunk = AllocUnclearedOrThrow(chunkSize);
    std::size_t length = source.Next(chunk.get(), chunkSize);
    if (length == 0)
        throw static_cast<int>(ImageFileReadFailed);

    // The first calls, without a block, read up to the scan; the block is
    // then sized for the picture as it decodes.
    PageBuffer block;
    std::uint64_t blockSize = 0;
    JpegDecodeReset(decoder);
    bool sized = false;
    std::uint32_t pictureWidth = 0, pictureHeight = 0, components = 0, rowsDone = 0;
    for (;;) {
        CanContinueOrThrow();
        std::uint32_t written = 0, w = 0, h = 0, rowWidth = 0, rows = 0;
        // The first calls pass no block and size 0, so the decoder can only read headers and
        // report the size. BlockFull then triggers the allocation below, and the same input is
        // decoded again.
        const int status =
            JpegDecodeMemory(decoder, chunk.get(), static_cast<std::uint32_t>(length), block.get(),
                             static_cast<std::uint32_t>(blockSize), written, w, h, rowWidth, rows);
        if (status == JpegDecodeError)
            throw static_cast<int>(ImageFileReadFailed);
        if (!sized && w > 0 && h > 0) {
            // rowWidth must be a whole number of pixels: rowWidth 3000 for w 1000 gives 3
            // components.
            BoolCheck(rowWidth % w == 0, 0);
            components = rowWidth / w;
            BoolCheck(components == 3 || components == 4, 0);
            BoolCheck(IsUsablePictureSize(w, h), 0);
            // The frame's full size: a reduced picture costs the data of the whole one.
            BoolCheck(
                IsPlausiblePictureSize(decoder.FrameWidth(), decoder.FrameHeight(), source.TotalLength()), 0);
            pictureWidth = w;
            pictureHeight = h;
            sized = true;
            // The sink learns the size exactly once, before any OnRows.
            sink.OnSize(DecodedSize{w, h, decoder.FrameWidth(), decoder.FrameHeight()}, components);
        }
        if (written > 0 || rows > 0) {
            BoolCheck(sized, 0);
            // Each delivery must fill whole rows and stay within the picture's height; anything
            // else fails the check with 0.
            BoolCheck(std::uint64_t(rows) * pictureWidth * components == written, 0);
            BoolCheck(std::uint64_t(rowsDone) + rows <= pictureHeight, 0);
            sink.OnRows(block.get(), rowsDone, rows);
            rowsDone += rows;
        }
        switch (status) {
        case JpegDecodeComplete:
            // Completion with rows missing is a failed check, not success.
            BoolCheck(sized && rowsDone == pictureHeight, 0);
            return;
        case JpegDecodeBlockFull: // the same input goes on
            if (!block) {
                BoolCheck(sized, 0);
                // The decoder sizes the block for at least kBlockRows picture rows, and that size
                // must fit the decoder's 32-bit length.
                blockSize = decoder.OutputBlockFor(kBlockRows);
                BoolCheck(blockSize > 0 && blockSize <= std::numeric_limits<std::uint32_t>::max(), 0);
                block = AllocUnclearedOrThrow(blockSize);
            }
            break;
        default: // the chunk is used up
            // Any other status asks for more input; the next chunk overwrites the last one in
            // place.
            length = source.Next(chunk.get(), chunkSize);
            if (length == 0) // the stream ended before the picture did
                throw static_cast<int>(ImageFileReadFailed);
            break;
        }
    }
}

} // namespace

void DecodeInChunks(IJpegChunkSource& source, IJpegRowSink& sink)
{
    // Each call builds its own decoder on PictureWorkers() and decodes at full size.
    CJpegDecoder decoder(PictureWorkers());
    DecodeWith(decoder, source, sink);
}

void DecodeInChunks(IJpegChunkSource& source, IJpegRowSink& sink,
                    const std::function<int(std::uint32_t width, std::uint32_t height)>& chooseReduction)
{
    CJpegDecoder decoder(PictureWorkers());
    // Set before the first decode call, so the decoder can consult it once the frame is read.
    decoder.SetReduction(chooseReduction);
    DecodeWith(decoder, source, sink);
}

std::uint64_t JpegEncoderBlockSize(std::uint32_t width, bool eff)
{
    // A coded 8 x 8 block never needs more than about 6.4 bytes a sample, byte
    // stuffing included; 8 a sample for every component of the padded batch,
    // plus restart markers, end of image and slack.
    const std::uint64_t padded = (std::uint64_t(width) + 15) / 16 * 16;
    const std::uint64_t components = eff ? 4 : 3;
    // The width is padded to a multiple of 16. Width 1000 gives 1008 x 32 x 3 x 8 + 4096 = 778,240
    // bytes (1,036,288 for EFF); width 100 gives 90,112, raised to the 400,000 floor.
    return std::max<std::uint64_t>(400000, padded * kJpegBatchRows * components * 8 + 4096);
}

int EncodeInBatches(CImageFile& file, const std::string& path, CJpegEncoder& encoder,
                    const JpegEncodeParams& params, bool eff, IJpegBatchSource& source)
{
    const std::uint64_t blockSize = JpegEncoderBlockSize(params.width, eff);
    // The encoder takes a 32-bit block size, so a larger block is refused before the file is
    // opened.
    BoolCheck(blockSize <= 0xFFFFFFFFu, 0);
    if (!file.Open(path, CImageFile::OpenMode::CreateReadWrite))
        throw static_cast<int>(ImageFileMissing);
    // Closing before the commit drops the staged stream; the target stays as it was.
    struct Dropper
    {
        CImageFile& file;
        // Closes the file on every exit, after the commit as well as on every throw.
        ~Dropper() { file.Close(); }
    } dropper{file};

    PageBuffer block = AllocPageBuffer(blockSize);
    if (!block)
        throw static_cast<int>(ImageFileReadFailed); // the writers' "no buffer"
    const auto size = static_cast<std::uint32_t>(blockSize);
    std::uint32_t written = 0;
    // The header goes out in its own block before any pixels.
    const int header = eff ? EffEncodeMemory(encoder, params, block.get(), size, written)
                           : JpegEncodeMemory(encoder, params, block.get(), size, written);
    if (header != 0)
        throw static_cast<int>(ImageFileUnsupported);
    if (!file.WriteBytes(block.get(), written))
        throw static_cast<int>(ImageFileOpenFailed);

    int status = JpegEncodeMore;
    // Batches go top to bottom: a height of 70 asks for rows 0, 32 and 64 with counts 32, 32 and
    // 6.
    for (std::uint32_t row = 0; row < params.height; row += kJpegBatchRows) {
        CanContinueOrThrow();
        const std::uint8_t* rgb = nullptr;
        const std::uint8_t* plane = nullptr;
        source.Batch(row, std::min(kJpegBatchRows, params.height - row), &rgb, &plane);
        status =
            eff ? EffEncodePrepare(encoder, params, rgb, block.get(), size, written, kJpegBatchRows, plane)
                : JpegEncodePrepare(encoder, params, rgb, block.get(), size, written, kJpegBatchRows);
        if (status != JpegEncodeMore && status != JpegEncodeDone)
            throw static_cast<int>(ImageFileUnsupported); // refused, or the block overflowed
        if (!file.WriteBytes(block.get(), written))
            throw static_cast<int>(ImageFileOpenFailed);
    }
    // The last batch must end the stream; a loop that stops at More, or a height of 0 that never
    // enters the loop, is refused.
    if (status != JpegEncodeDone)
        throw static_cast<int>(ImageFileUnsupported);
    // Only here does the staged stream replace the target file.
    if (!file.CommitWrite())
        throw static_cast<int>(ImageFileOpenFailed);
    return ImageFileOk;
}

CPixelBatchSource::CPixelBatchSource(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     std::size_t rowStride, const std::uint8_t* mask, std::uint32_t maskStep,
                                     std::size_t maskStride, bool withPlane)
    : m_pixels(pixels), m_width(width), m_height(height), m_stride(rowStride), m_mask(mask),
      m_maskStep(maskStep), m_maskStride(maskStride), m_withPlane(withPlane)
{
    // One batch of packed RGB rows, reused by every Batch call.
    m_rows = AllocOrThrow(std::uint64_t(width) * 3 * kJpegBatchRows);
    if (withPlane)
        m_plane = AllocOrThrow(std::uint64_t(width) * kJpegBatchRows); // zero: opaque
}

void CPixelBatchSource::Batch(std::uint32_t firstRow, std::uint32_t count, const std::uint8_t** rgb,
                              const std::uint8_t** plane)
{
    for (std::uint32_t y = 0; y < count; ++y) {
        // Source rows are bottom-up and batch rows top-down: with height 100, firstRow 32 and y 0,
        // stored row 67 is read.
        const std::size_t stored = m_height - 1 - (firstRow + y);
        const std::uint8_t* in = m_pixels + stored * m_stride;
        std::uint8_t* out = m_rows.get() + std::size_t(y) * m_width * 3;
        // The kernel converts a prefix of the row and returns how many pixels it did; the loop
        // finishes the rest, swapping B and R out of each 4-byte pixel.
        const std::uint32_t done = m_kernels.rgbFromBgra(in, m_width, out);
        for (std::uint32_t x = done; x < m_width; ++x) {
            out[3 * x] = in[4 * x + 2];
            out[3 * x + 1] = in[4 * x + 1];
            out[3 * x + 2] = in[4 * x];
        }
        // Without a mask the plane is never written, so every batch hands out the same cleared
        // rows.
        if (m_withPlane && m_mask) {
            const std::uint8_t* mask = m_mask + stored * m_maskStride;
            std::uint8_t* outPlane = m_plane.get() + std::size_t(y) * m_width;
            // Only a 4-byte step has a kernel; other steps start the scalar loop at 0.
            const std::uint32_t done =
                m_maskStep == 4 ? m_kernels.everyFourthByte(mask, m_width, outPlane) : 0;
            for (std::uint32_t x = done; x < m_width; ++x)
                outPlane[x] = mask[std::size_t(x) * m_maskStep];
        }
    }
    *rgb = m_rows.get();
    *plane = m_withPlane ? m_plane.get() : nullptr;
}

int OpenForReading(const std::string& path, StreamPtr& stream)
{
    // A path that is not a readable file is reported as missing without trying to open it.
    if (!CImageFile::IsReadableFile(path))
        return ImageFileMissing;
    stream.reset(OpenRegularFileStream(path));
    return stream ? ImageFileOk : ImageFileOpenFailed;
}

int ReaderCode(int code)
{
    return code == 0 ? ImageFileCheckFailed : code;
}

JpegEncodeParams EncodeParams(int width, int height, int samplingMode, int quality)
{
    BoolCheck(width > 0 && height > 0 && width <= 0xFFFF && height <= 0xFFFF, 0);
    JpegEncodeParams params;
    params.width = static_cast<std::uint32_t>(width);
    params.height = static_cast<std::uint32_t>(height);
    params.samplingMode = static_cast<std::uint32_t>(samplingMode);
    params.quality = static_cast<std::uint32_t>(quality);
    return params;
}

JpegEncodeParams EncodeParams(const CImage* source, int samplingMode, int quality)
{
    // Rejects a null or invalid image, missing bits and any depth other than 32 bits per pixel
    // before the size is checked.
    BoolCheck(source && source->IsValid() && source->GetBits() && source->GetBitsPerPixel() == 32, 0);
    return EncodeParams(source->GetWidth(), source->GetHeight(), samplingMode, quality);
}
