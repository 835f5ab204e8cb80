/*
 * Reads JPEG streams into pictures and writes pictures as JPEG files for the image-file class. A
 * read first buffers the stream's header once through ReadStreamStart. ChooseJpegDecodePath then
 * picks the library, the own chunked decoder or refusal. The size is checked against the caller's
 * maximum and for plausibility. The picture is decoded straight into the caller's allocator or,
 * when an Exif orientation turns it, into a stored buffer that is then turned into that allocator.
 * Failures travel as thrown int result codes, and writes hand 32-bit pixels to EncodeInBatches.
 */
#include "ImageProcessing/JpegFile.h"

#include "Core/ErrorCheck.h"
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PictureOrientation.h"
#include "ImageProcessing/PixelConversion.h"
#include "Jpeg/JpegLibReader.h"
#include "Jpeg/JpegStreamHeader.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Lets a unique_ptr release the library handle through ZavJpegLibDestroy on every exit, including
// the thrown failures below.
struct LibDestroy
{
    void operator()(ZavJpegLib* lib) const noexcept { ZavJpegLibDestroy(lib); }
};
using LibPtr = std::unique_ptr<ZavJpegLib, LibDestroy>;

// Failures in this file leave by throwing their bare int result code; ReadJpegFileHeader catches
// it as int.
[[noreturn]] void Fail(int code)
{
    throw code;
}

// The CMYK rule of the editor: the first three inputs are ink amounts, the
// fourth is the inverted black; the channels come out reversed (B from the third).
inline void CmykToBgr(const std::uint8_t* c, std::uint8_t* out)
{
    constexpr double kInv255 = 0.00392156862745098;
    // k is 1 for a fourth byte of 255 and 0 for 0. With k = 0 every t is 1 and the pixel is black
    // (0, 0, 0). With k = 1, t is the ink over 255, so ink 0 gives 255 and ink 255 gives 0.
    const double k = c[3] * kInv255;
    for (int j = 0; j < 3; ++j) {
        double t = c[2 - j] * kInv255 * k + (1.0 - k);
        // In exact arithmetic t cannot exceed 1; the clamp keeps 1 - t from going negative through
        // rounding before the byte cast.
        if (t > 1.0)
            t = 1.0;
        out[j] = static_cast<std::uint8_t>((1.0 - t) * 255.0);
    }
    // The fourth output byte is always 0, giving (B, G, R, 0) pixels.
    out[3] = 0;
}

// The own decoder's rows of a four-component stream through the CMYK rule.
class CCmykRowSink : public IJpegRowSink
{
public:
    explicit CCmykRowSink(IPictureAllocator& allocator) : m_allocator(allocator) {}

    void OnSize(const DecodedSize& size, std::uint32_t components) override
    {
        // Only four-component streams are turned through the CMYK rule; any other count fails the
        // check before a picture is allocated.
        BoolCheck(components == 4, 0);
        // The view is kept for OnRows, which therefore relies on OnSize having come first.
        m_view = m_allocator.Allocate(size);
    }
    void OnRows(const std::uint8_t* rows, std::uint32_t firstRow, std::uint32_t count) override
    {
        for (std::uint32_t y = 0; y < count; ++y) {
            // Input rows are packed at width x 4 bytes, and firstRow + y is the picture row
            // counted from the top.
            const std::uint8_t* in = rows + std::size_t(y) * m_view.width * 4;
            std::uint8_t* out = m_view.PixelRow(firstRow + y);
            for (std::uint32_t x = 0; x < m_view.width; ++x)
                CmykToBgr(in + 4 * x, out + 4 * x);
        }
    }

private:
    IPictureAllocator& m_allocator;
    PictureView m_view;
};

// The stream's header as the codec reads it, once, and the bytes read for
// it, which the decoder then takes before the rest of the stream.
struct StreamStart
{
    std::uint64_t length = 0; // of the whole stream; 0 when it cannot be told
    JpegStreamHeader header;
    // Every byte read while looking for the end of the header, kept so the decoder can start from
    // the stream's first byte even though the FILE has moved on.
    std::vector<std::uint8_t> held;
};

// Throws 6 for a stream that does not begin with a start of image, 8 for a
// header the codec cannot read.
StreamStart ReadStreamStart(std::FILE* stream)
{
    // The header is read in 64 KiB stretches appended to held; a header spanning 150,000 bytes
    // takes three reads.
    constexpr std::size_t kStretch = std::size_t{1} << 16;
    StreamStart start;
    start.length = StreamLength(stream);
    std::size_t pos = 0;
    for (;;) {
        const std::size_t had = start.held.size();
        start.held.resize(had + kStretch);
        // The second resize trims the stretch to what fread delivered, so held never carries
        // unread bytes.
        start.held.resize(had + std::fread(start.held.data() + had, 1, kStretch, stream));
        // The start-of-image test runs only on the first stretch; a file shorter than two bytes
        // fails here too.
        if (had == 0 &&
            (start.held.size() < 2 || start.held[0] != 0xFF || start.held[1] != JpegMarker::kStartOfImage))
            Fail(ImageFileUnsupported);
        const JpegFlow flow = ReadJpegStreamHeader(start.held, pos, start.header);
        if (flow == JpegFlow::Done)
            return start;
        // A stretch that adds no bytes means the file ended before the header did; any flow other
        // than Done or MoreData is a header the codec cannot read.
        if (flow != JpegFlow::MoreData || start.held.size() == had)
            Fail(ImageFileCheckFailed);
    }
}

// The library path: grey or colour rows (or plain CMYK) into the picture,
// reduced by `reduction`.
void ReadWithLibrary(const StreamStart& start, JpegDecodePath path, std::FILE* stream, int reduction,
                     IPictureAllocator& allocator)
{
    LibPtr owner(ZavJpegLibCreate());
    if (!owner)
        Fail(ImageFileNoMemory);
    ZavJpegLib* lib = owner.get();
    ZavJpegLibInfo info{};
    // The library is fed the held bytes first and then the rest of the FILE, since those bytes are
    // gone from the stream.
    if (!ZavJpegLibReadHeaderAfter(lib, start.held.data(), start.held.size(), stream, &info))
        Fail(ImageFileCheckFailed);
    const bool grey = path == JpegDecodePath::LibraryGrey;
    const bool cmyk = path == JpegDecodePath::LibraryPlainCmyk;
    ZavJpegLibSetReduction(lib, static_cast<unsigned>(reduction));
    // Paths other than grey and plain CMYK are read as BGR.
    if (!ZavJpegLibStart(lib, grey ? ZAV_JPEG_OUT_GREY : cmyk ? ZAV_JPEG_OUT_CMYK : ZAV_JPEG_OUT_BGR))
        Fail(ImageFileCheckFailed);
    unsigned width = 0, height = 0;
    ZavJpegLibOutputSize(lib, &width, &height);
    if (width == 0 || height == 0)
        Fail(ImageFileCheckFailed);
    // The allocator gets both the reduced output size and the stored full size from the header.
    const PictureView view = allocator.Allocate(DecodedSize{width, height, info.width, info.height});
    const std::uint32_t bytes = grey ? 1 : cmyk ? 4 : 3;
    const unsigned batch = ZavJpegLibRowBatch(lib);
    // One scratch buffer holds a batch of rows, width x bytes each; rows[i] points at the i-th of
    // them.
    std::vector<std::uint8_t> buffer(std::size_t(width) * bytes * batch);
    std::vector<unsigned char*> rows(batch);
    for (unsigned i = 0; i < batch; ++i)
        rows[i] = buffer.data() + std::size_t(i) * width * bytes;
    std::uint32_t y = 0;
    while (y < height) {
        CanContinueOrThrow();
        unsigned got = 0;
        // A read that yields no rows counts as failure, so the loop cannot spin without progress.
        if (!ZavJpegLibReadRows(lib, rows.data(), batch, &got) || got == 0)
            Fail(ImageFileCheckFailed);
        // y < height drops any rows the library delivers past the picture's height.
        for (unsigned r = 0; r < got && y < height; ++r, ++y) {
            const std::uint8_t* in = rows[r];
            std::uint8_t* out = view.PixelRow(y);
            if (grey) {
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint32_t v = in[x];
                    // v is copied into the three low bytes: v = 0x80 gives 0x00808080, which on a
                    // little-endian machine lands as 80 80 80 00, that is B, G, R, 0.
                    const std::uint32_t px = v | (v << 8) | (v << 16);
                    std::memcpy(out + 4 * x, &px, 4);
                }
            } else if (cmyk) {
                // Plain CMYK keeps the inverted inks of its writers; the rule
                // wants the first three as ink amounts.
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint8_t c[4] = {static_cast<std::uint8_t>(255 - in[4 * x]),
                                               static_cast<std::uint8_t>(255 - in[4 * x + 1]),
                                               static_cast<std::uint8_t>(255 - in[4 * x + 2]), in[4 * x + 3]};
                    CmykToBgr(c, out + 4 * x);
                }
            } else {
                for (std::uint32_t x = 0; x < width; ++x) {
                    // The library's BGR order is kept byte for byte; only a zero fourth byte is
                    // added.
                    out[4 * x] = in[3 * x];
                    out[4 * x + 1] = in[3 * x + 1];
                    out[4 * x + 2] = in[3 * x + 2];
                    out[4 * x + 3] = 0;
                }
            }
        }
    }
    if (ZavJpegLibHitEnd(lib)) // the library padded a truncated file
        Fail(ImageFileReadFailed);
    ZavJpegLibFinish(lib);
}

// Decodes the picture as the file stores it into what the allocator makes,
// reduced by `reduction` where the library decodes it; the own decoder takes
// four components at full size.
void DecodeAsStored(const StreamStart& start, JpegDecodePath path, int reduction, std::FILE* stream,
                    IPictureAllocator& allocator)
{
    switch (path) {
    case JpegDecodePath::Own: {
        // The own decoder gets the header bytes already read, then the stream, and the length
        // measured before reading; `reduction` does not reach it.
        CStreamChunkSource source(start.held, stream, start.length);
        CCmykRowSink sink(allocator);
        DecodeInChunks(source, sink);
        return;
    }
    // A refused stream fails with the same code as an unreadable header.
    case JpegDecodePath::Refused:
        Fail(ImageFileCheckFailed);
    default:
        ReadWithLibrary(start, path, stream, reduction, allocator);
    }
}

// Reads a JPEG stream (positioned at its start) into what the allocator
// makes, upright by its Exif orientation unless read as stored. With a
// maximum, a picture larger as read ends with 7 and that size in `size`.
void ReadJpegStream(std::FILE* stream, IPictureAllocator& allocator, const SIZE* maximum, SIZE* size,
                    PictureReading reading)
{
    const StreamStart start = ReadStreamStart(stream);
    const JpegStreamHeader& info = start.header;
    const JpegDecodePath path = ChooseJpegDecodePath(info);
    // Exif orientation applies only when the segment exists and the reading is Upright; otherwise
    // the picture is taken as stored.
    const int orientation = !info.exif.empty() && reading == PictureReading::Upright
                                ? ExifSegmentOrientation(info.exif)
                                : kUprightOrientation;
    std::uint32_t uprightWidth = 0, uprightHeight = 0;
    // The maximum is tested on the size as shown after orientation, which is also the size
    // reported through `size`.
    UprightSize(orientation, info.width, info.height, &uprightWidth, &uprightHeight);
    if (ExceedsMaximum(maximum, uprightWidth, uprightHeight)) {
        if (size)
            *size = SIZE{static_cast<int>(uprightWidth), static_cast<int>(uprightHeight)};
        Fail(ImageFileCancelled);
    }
    // These checks use the stored size and run after the maximum test, so an oversized picture
    // reports its size even when its header would fail them.
    BoolCheck(IsUsablePictureSize(info.width, info.height), 0);
    BoolCheck(IsPlausiblePictureSize(info.width, info.height, start.length), 0);
    // The allocator judges the reduction on the picture as it is shown.
    const bool library = path != JpegDecodePath::Own && path != JpegDecodePath::Refused;
    // Only the library decodes reduced; the own decoder and the refused path keep 1.
    int reduction = library ? OfferedReduction(allocator.Reduction(uprightWidth, uprightHeight)) : 1;
    // A reduced pixel stands for the pixels from a multiple of the reduction
    // on as stored; turned, that grid stays put in the upright picture only
    // when it divides the stored sides.
    while (orientation != kUprightOrientation && (info.width % reduction || info.height % reduction))
        reduction /= 2;
    // Unturned pictures decode straight into the caller's allocator with no copy.
    if (orientation == kUprightOrientation) {
        DecodeAsStored(start, path, reduction, stream, allocator);
        return;
    }
    // Turned pictures are first decoded as stored into a buffer of this function's own.
    CBufferPictureAllocator stored(false);
    DecodeAsStored(start, path, reduction, stream, stored);
    CanContinueOrThrow();
    DecodedSize upright;
    // Both the reduced and the full size are turned, so the allocator sees the picture as shown.
    UprightSize(orientation, stored.width, stored.height, &upright.width, &upright.height);
    UprightSize(orientation, stored.fullWidth, stored.fullHeight, &upright.fullWidth, &upright.fullHeight);
    // The stored buffer is described with a row stride of width x 4 bytes, and OrientPixels writes
    // it turned into the caller's allocation.
    OrientPixels(
        BottomUpPixels(stored.pixels.get(), stored.width, stored.height, std::size_t{stored.width} * 4),
        orientation, allocator.Allocate(upright));
}

} // namespace

int CJpegFile::ReadStream(std::FILE* stream, CImage* target)
{
    ResetCancel();
    return GuardedRead(target, [&]() -> int {
        NullCheck(stream, 0);
        NullCheck(target, 0);
        // The target is emptied before decoding, so a failed read leaves it released rather than
        // holding an older picture.
        target->Release();
        CImagePictureAllocator allocator(target, false);
        ReadJpegStream(stream, allocator, nullptr, nullptr, GetPictureReading());
        return ImageFileOk;
    });
}

int CJpegFile::Read(std::string path, CImage* target)
{
    ResetCancel();
    // The target is released before the file is opened, so it is empty even when opening fails.
    if (target)
        target->Release();
    StreamPtr stream;
    if (const int opened = OpenForReading(path, stream); opened != ImageFileOk)
        return opened;
    // ReadStream releases it again and decodes; the StreamPtr closes the file on return.
    return ReadStream(stream.get(), target);
}

int CJpegFile::ReadScaled(std::string path, CImage* target, int boxWidth, int boxHeight, SIZE* pictureSize,
                          double* scale, COLORREF background, int noEnlarge, const SIZE* maximum)
{
    ResetCancel();
    return GuardedFileRead(
        path, target,
        [&] {
            // The first lambda checks the outputs and empties the target; the second decodes into
            // box-sized buffers and then places the result with the background and scale.
            CheckScaledRead(target, pictureSize, scale);
            target->Release();
        },
        [&](std::FILE* stream) {
            CBoxedPictureBuffers allocator(false, boxWidth, boxHeight, noEnlarge);
            DecodeForScaling(
                [&] { ReadJpegStream(stream, allocator, maximum, pictureSize, GetPictureReading()); },
                allocator, scale);
            allocator.Place(target, pictureSize, scale, background);
        });
}

int CJpegFile::ReadBuffer(std::string path, std::uint8_t** pixels, std::uint8_t** plane, SIZE* size,
                          const SIZE* maximum)
{
    ResetCancel();
    return ReadFileToBuffers(path, pixels, plane, size,
                             [&](std::FILE* stream, CBufferPictureAllocator& buffers) {
                                 // size doubles as the output for an oversized picture's shown
                                 // size.
                                 ReadJpegStream(stream, buffers, maximum, size, GetPictureReading());
                             });
}

int CJpegFile::ReadInto(std::string path, IPictureAllocator& allocator, const SIZE* maximum, SIZE* size)
{
    ResetCancel();
    return GuardedFileRead(
        path, nullptr, [] {},
        [&](std::FILE* stream) { ReadJpegStream(stream, allocator, maximum, size, GetPictureReading()); });
}

int CJpegFile::Write(std::string path, CImage* source)
{
    return WriteImage(std::move(path), source, 0, 100);
}

int CJpegFile::WriteBuffer(std::string path, const std::uint8_t* pixels, const std::uint8_t* plane, int width,
                           int height)
{
    return WriteBufferEx(std::move(path), pixels, plane, width, height, 0, 100);
}

int CJpegFile::WriteImage(std::string path, CImage* source, int samplingMode, int quality)
{
    ResetCancel();
    return Writing([&] {
        const JpegEncodeParams params = EncodeParams(source, samplingMode, quality);
        // Rows are taken from the image's bits at its own row stride, which may exceed width x 4.
        CPixelBatchSource rows(source->GetBits(), params.width, params.height,
                               static_cast<std::size_t>(source->GetRowBytes()));
        CJpegEncoder encoder;
        EncodeInBatches(*this, path, encoder, params, false, rows);
    });
}

int CJpegFile::WriteBufferEx(std::string path, const std::uint8_t* pixels, const std::uint8_t*, int width,
                             int height, int samplingMode, int quality)
{
    ResetCancel();
    return Writing([&] {
        NullCheck(pixels, 0);
        const JpegEncodeParams params = EncodeParams(width, height, samplingMode, quality);
        // Buffer rows are taken as packed at width x 4 bytes; the plane parameter is unnamed and
        // never read.
        CPixelBatchSource rows(pixels, params.width, params.height, std::size_t(width) * 4);
        CJpegEncoder encoder;
        // false selects the plain JPEG encoder rather than the EFF one.
        EncodeInBatches(*this, path, encoder, params, false, rows);
    });
}

bool ReadJpegFileHeader(const std::string& path, JpegFileHeader* header)
{
    StreamPtr stream;
    if (!header || OpenForReading(path, stream) != ImageFileOk)
        return false;
    try {
        // Only the header is read and no pixels are decoded; any thrown int code becomes false.
        const StreamStart start = ReadStreamStart(stream.get());
        header->width = start.header.width;
        header->height = start.header.height;
        // The orientation is reported whatever the reading setting, since nothing is turned here.
        header->orientation =
            start.header.exif.empty() ? kUprightOrientation : ExifSegmentOrientation(start.header.exif);
        return true;
    } catch (int) {
        return false;
    }
}

int JpegFileOrientation(const std::string& path)
{
    JpegFileHeader header;
    return ReadJpegFileHeader(path, &header) ? header.orientation : kUprightOrientation;
}

int CropJpegFile(const std::string& source, const std::string& target, const RECT& range)
{
    CJpegFile file;
    // A layout's range counts the pixels as its picture stores them.
    file.SetPictureReading(PictureReading::AsStored);
    std::uint8_t* pixels = nullptr;
    SIZE size;
    // Reading as stored gives pixels in the same coordinates as the range; any read failure
    // returns 0.
    if (file.ReadBuffer(source, &pixels, nullptr, &size, nullptr) != ImageFileOk)
        return 0;
    // whole and cut own the buffers and free them on every return.
    PageBuffer whole(pixels);
    PageBuffer cut;
    // A range equal to the whole picture skips cropping and writes the read pixels back.
    const bool all = range.left == 0 && range.top == 0 && range.right == size.cx && range.bottom == size.cy;
    const bool empty = range.right <= range.left || range.bottom <= range.top;
    if (!empty && !all) {
        // A range outside the picture gives 0 before anything is written.
        if (range.left < 0 || range.top < 0 || range.right > size.cx || range.bottom > size.cy)
            return 0;
        std::uint8_t* out = nullptr;
        if (!CropBuffer(&out, nullptr, range.left, range.top, range.right, range.bottom, whole.get(), nullptr,
                        size.cx, size.cy, 0) ||
            !out)
            return 0;
        cut.reset(out);
    }
    // The written width and height come from the range, which matches cut, or whole when the range
    // covers it.
    const std::uint8_t* written = cut ? cut.get() : whole.get();
    return file.WriteBuffer(target, written, nullptr, range.right - range.left, range.bottom - range.top) ==
                   ImageFileOk
               ? 1
               : 0;
}
