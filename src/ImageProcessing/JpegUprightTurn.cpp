#include "ImageProcessing/JpegUprightTurn.h"

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PictureOrientation.h"

#include <turbojpeg.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace {

struct TransformerClose
{
    void operator()(void* handle) const noexcept { tjDestroy(handle); }
};
struct TurboFree
{
    void operator()(unsigned char* buffer) const noexcept { tjFree(buffer); }
};

// The block operation that shows the stored picture as the orientation asks.
int TurnFor(int orientation)
{
    switch (orientation) {
    case 2:
        return TJXOP_HFLIP;
    case 3:
        return TJXOP_ROT180;
    case 4:
        return TJXOP_VFLIP;
    case 5:
        return TJXOP_TRANSPOSE;
    case 6:
        return TJXOP_ROT90;
    case 7:
        return TJXOP_TRANSVERSE;
    case 8:
        return TJXOP_ROT270;
    default:
        return TJXOP_NONE;
    }
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    CImageFile file;
    if (!file.Open(path, CImageFile::OpenMode::Read))
        return {};
    const std::uint64_t length = file.GetLength();
    // The transform takes its input's length as an unsigned long.
    if (length < 4 || length > 0xFFFFFFFFu)
        return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
    if (file.ReadBytes(bytes.data(), bytes.size()) != bytes.size())
        return {};
    return bytes;
}

bool WriteWholeFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    CImageFile file;
    return file.Open(path, CImageFile::OpenMode::CreateReadWrite) &&
           file.WriteBytes(bytes.data(), bytes.size()) && file.CommitWrite();
}

} // namespace

bool WriteJpegUpright(const std::string& source, const std::string& target, int orientation)
{
    const int op = TurnFor(orientation);
    if (op == TJXOP_NONE)
        return false;
    const std::vector<std::uint8_t> input = ReadWholeFile(source);
    if (input.empty())
        return false;
    const std::unique_ptr<void, TransformerClose> transformer(tjInitTransform());
    if (!transformer)
        return false;
    tjtransform turn{};
    turn.op = op;
    // Partial edge blocks that the turn would bring to the top or the left
    // cannot stay: the transform refuses rather than dropping them, so that
    // the stored picture keeps exactly the size the frame was given.
    turn.options = TJXOPT_PERFECT;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    const int result = tjTransform(transformer.get(), input.data(), static_cast<unsigned long>(input.size()),
                                   1, &output, &outputSize, &turn, 0);
    const std::unique_ptr<unsigned char, TurboFree> turned(output);
    if (result != 0 || !turned || outputSize == 0)
        return false;
    const std::span<std::uint8_t> bytes(turned.get(), outputSize);
    // The markers came across as they were: their orientation would turn the
    // picture a second time.
    if (!RecordJpegUpright(bytes))
        return false;
    return WriteWholeFile(target, bytes);
}
