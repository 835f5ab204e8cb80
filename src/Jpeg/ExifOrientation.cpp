#include "Jpeg/ExifOrientation.h"

#include "Jpeg/TiffIfdReader.h"

#include <cstring>
#include <utility>

int KnownOrientation(int value)
{
    return value >= 1 && value <= 8 ? value : kUprightOrientation;
}

OrientationTurn TurnOf(int orientation)
{
    switch (orientation) {
    case 2: // mirrored left to right
        return {false, true, false};
    case 3: // upside down
        return {false, true, true};
    case 4: // mirrored top to bottom
        return {false, false, true};
    case 5: // the stored rows are the upright columns, the first on the left
        return {true, false, false};
    case 6: // the first stored row on the right: a quarter turn clockwise shows it
        return {true, true, false};
    case 7:
        return {true, true, true};
    case 8: // the first stored row on the left, read upwards: a quarter turn anticlockwise
        return {true, false, true};
    default:
        return {};
    }
}

bool OrientationSwapsSides(int orientation)
{
    return TurnOf(orientation).transpose;
}

void UprightSize(int orientation, std::uint32_t width, std::uint32_t height, std::uint32_t* uprightWidth,
                 std::uint32_t* uprightHeight)
{
    if (OrientationSwapsSides(orientation))
        std::swap(width, height);
    *uprightWidth = width;
    *uprightHeight = height;
}

bool IsExifPayload(std::span<const std::uint8_t> payload)
{
    static constexpr std::uint8_t kExif[kExifIdentifierSize] = {'E', 'x', 'i', 'f', 0, 0};
    return payload.size() >= sizeof kExif && std::memcmp(payload.data(), kExif, sizeof kExif) == 0;
}

const std::uint8_t* ExifOrientationValue(const CTiffIfdReader& block)
{
    if (!block.IsValid())
        return nullptr;
    std::uint16_t type = 0;
    std::uint32_t count = 0;
    const std::uint8_t* value = nullptr;
    // The main picture's own directory only: the thumbnail's directory further
    // down the chain may say something else.
    if (!block.FindInIfd(&type, &count, &value, CTiffIfdReader::kOrientationTag, block.FirstDirectory(), 0) ||
        type != CTiffIfdReader::kTypeShort || count < 1)
        return nullptr;
    return value;
}

int ExifOrientation(const CTiffIfdReader& block)
{
    const std::uint8_t* value = ExifOrientationValue(block);
    return value ? KnownOrientation(block.Read16(value)) : kUprightOrientation;
}

int ExifSegmentOrientation(std::span<const std::uint8_t> payload)
{
    if (!IsExifPayload(payload))
        return kUprightOrientation;
    return ExifOrientation(CTiffIfdReader(payload.subspan(kExifIdentifierSize)));
}
