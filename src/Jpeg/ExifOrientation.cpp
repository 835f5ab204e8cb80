#include "Jpeg/ExifOrientation.h"

#include "Jpeg/TiffIfdReader.h"

#include <cstring>
#include <utility>

namespace {

constexpr std::uint16_t kTagOrientation = 0x0112;
constexpr std::uint16_t kTypeShort = 3;

} // namespace

int KnownOrientation(int value)
{
    return value >= 1 && value <= 8 ? value : kUprightOrientation;
}

bool OrientationSwapsSides(int orientation)
{
    return orientation >= 5 && orientation <= 8;
}

void UprightSize(int orientation, std::uint32_t width, std::uint32_t height, std::uint32_t* uprightWidth,
                 std::uint32_t* uprightHeight)
{
    if (OrientationSwapsSides(orientation))
        std::swap(width, height);
    *uprightWidth = width;
    *uprightHeight = height;
}

int ExifOrientation(const CTiffIfdReader& block)
{
    if (!block.IsValid())
        return kUprightOrientation;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    const std::uint8_t* value = nullptr;
    // The main picture's own directory only: the thumbnail's directory further
    // down the chain may say something else.
    if (!block.FindInIfd(&type, &count, &value, kTagOrientation, block.FirstDirectory(), 0) ||
        type != kTypeShort || count < 1)
        return kUprightOrientation;
    return KnownOrientation(block.Read16(value));
}

int ExifSegmentOrientation(std::span<const std::uint8_t> payload)
{
    static constexpr std::uint8_t kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
    if (payload.size() < sizeof kExif || std::memcmp(payload.data(), kExif, sizeof kExif) != 0)
        return kUprightOrientation;
    return ExifOrientation(CTiffIfdReader(payload.subspan(sizeof kExif)));
}
