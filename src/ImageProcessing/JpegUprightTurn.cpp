#include "ImageProcessing/JpegUprightTurn.h"

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/JpegBlockTurn.h"
#include "ImageProcessing/JpegUprightMarkers.h"

#include <cstdlib>
#include <memory>

namespace {

// Coefficients of the photo and of its turn, with room to spare: a frame's
// largest picture (4095 x 4095, three full components) needs 200 MB.
constexpr std::size_t kTurnMemoryLimit = std::size_t{1} << 30;

// How the upright picture walks the stored blocks for each orientation.
std::optional<ZavJpegTurn> TurnFor(int orientation)
{
    switch (orientation) {
    case 2: // mirrored left to right
        return ZavJpegTurn{0, 1, 0};
    case 3: // upside down
        return ZavJpegTurn{0, 1, 1};
    case 4: // mirrored top to bottom
        return ZavJpegTurn{0, 0, 1};
    case 5: // the stored rows are the upright columns
        return ZavJpegTurn{1, 0, 0};
    case 6: // a quarter turn clockwise shows it
        return ZavJpegTurn{1, 1, 0};
    case 7:
        return ZavJpegTurn{1, 1, 1};
    case 8: // a quarter turn anticlockwise shows it
        return ZavJpegTurn{1, 0, 1};
    default:
        return std::nullopt;
    }
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    CImageFile file;
    if (!file.Open(path, CImageFile::OpenMode::Read))
        return {};
    const std::uint64_t length = file.GetLength();
    if (length < 4 || length > 0xFFFFFFFFu)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (file.ReadBytes(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return bytes;
}

struct MallocFree
{
    void operator()(unsigned char* p) const noexcept { std::free(p); }
};

static_assert(kMaxUprightTrim == ZAV_JPEG_MAX_TRIM);

} // namespace

std::optional<TurnedJpeg> TurnJpegUpright(const std::string& source, int orientation)
{
    const std::optional<ZavJpegTurn> turn = TurnFor(orientation);
    if (!turn)
        return std::nullopt;
    const std::vector<std::uint8_t> input = ReadWholeFile(source);
    if (input.empty())
        return std::nullopt;
    ZavJpegTurned out{};
    if (!ZavJpegTurnBlocks(input.data(), input.size(), *turn, kTurnMemoryLimit, &out))
        return std::nullopt;
    const std::unique_ptr<unsigned char, MallocFree> owned(out.bytes);
    TurnedJpeg turned;
    turned.bytes.assign(out.bytes, out.bytes + out.length);
    turned.width = out.width;
    turned.height = out.height;
    // The segments came across as they were: their orientation would turn
    // the picture a second time.
    if (!RecordJpegUpright(turned.bytes))
        return std::nullopt;
    return turned;
}

bool WriteTurnedJpeg(const TurnedJpeg& turned, const std::string& target)
{
    CImageFile file;
    return file.Open(target, CImageFile::OpenMode::CreateReadWrite) &&
           file.WriteBytes(turned.bytes.data(), turned.bytes.size()) && file.CommitWrite();
}
