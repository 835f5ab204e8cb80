// The orientation a picture file records (tag 0x0112 of a JPEG's Exif block,
// a TIFF's Orientation, both 1 to 8): what each value means, and where a
// JPEG's Exif block keeps it. The pixel readers and the lossless turn both
// take their turns from here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

class CTiffIfdReader;

// The stored first row is the top and its first pixel the left: nothing to do.
constexpr int kUprightOrientation = 1;

// The value itself for 1 to 8; anything else counts as upright.
int KnownOrientation(int value);

// What an orientation asks of the stored picture to show it upright: with
// `transpose` the upright columns run down the stored rows; `flipColumns`
// and `flipRows` then reverse the upright x and y.
struct OrientationTurn
{
    bool transpose = false;
    bool flipColumns = false;
    bool flipRows = false;
};
// The turn of 1 to 8; none for anything else.
OrientationTurn TurnOf(int orientation);

// 5 to 8 stand the picture on its side: the upright width is the stored height.
bool OrientationSwapsSides(int orientation);
// The upright size of a picture stored `width` x `height`.
void UprightSize(int orientation, std::uint32_t width, std::uint32_t height, std::uint32_t* uprightWidth,
                 std::uint32_t* uprightHeight);

// An APP1 payload that is Exif begins so, its block (TIFF-structured) after.
constexpr std::size_t kExifIdentifierSize = 6; // "Exif" and two NULs
bool IsExifPayload(std::span<const std::uint8_t> payload);

// Where an Exif block records the main picture's orientation: the value of
// tag 0x0112, a SHORT, in the first directory; null where there is none.
const std::uint8_t* ExifOrientationValue(const CTiffIfdReader& block);
// Orientation of the main picture in an Exif block, upright when it is
// missing, malformed or out of range.
int ExifOrientation(const CTiffIfdReader& block);
// The same for the APP1 payload as it follows the marker; upright for a
// payload that is not Exif.
int ExifSegmentOrientation(std::span<const std::uint8_t> payload);
