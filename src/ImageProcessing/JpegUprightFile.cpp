/*
 * Reads a JPEG file whole, hands its bytes to TurnJpegStreamUpright with the picture pool as its
 * workers, and writes a turned stream back into an existing file in place.
 */
#include "ImageProcessing/JpegUprightFile.h"

#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PicturePool.h"

#include <cstdint>
#include <vector>

namespace {

// Gives an empty vector on any failure, and also for files under 4 bytes or over 0xFFFFFFFF bytes,
// so callers test only for emptiness.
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

} // namespace

std::optional<TurnedJpeg> TurnJpegUpright(const std::string& source, int orientation)
{
    const std::vector<std::uint8_t> input = ReadWholeFile(source);
    if (input.empty())
        return std::nullopt;
    return TurnJpegStreamUpright(input, orientation, PictureWorkers());
}

// Open, WriteBytes and CommitWrite run in that order and stop at the first false.
bool WriteTurnedJpeg(const TurnedJpeg& turned, const std::string& target)
{
    CImageFile file;
    return file.Open(target, CImageFile::OpenMode::InPlace) &&
           file.WriteBytes(turned.bytes.data(), turned.bytes.size()) && file.CommitWrite();
}
