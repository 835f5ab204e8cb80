#include "Core/VerticalFace.h"

#include "Platform/ShiftJis.h"

#include <optional>

namespace {
// The face field of the layout files: 32 bytes with the closing zero.
constexpr std::size_t kMaxFaceBytes = 31;
} // namespace

bool IsStorableFaceName(std::string_view face)
{
    const std::optional<std::string> sjis = Utf8ToShiftJis(face);
    return sjis && !sjis->empty() && sjis->size() <= kMaxFaceBytes;
}

bool IsVerticalFaceName(std::string_view face)
{
    return !face.empty() && face.front() == '@';
}

std::string PlainFaceName(std::string_view face)
{
    return std::string(IsVerticalFaceName(face) ? face.substr(1) : face);
}

std::string VerticalFaceName(std::string_view face)
{
    if (face.empty() || IsVerticalFaceName(face))
        return std::string(face);
    std::string vertical(1, '@');
    vertical.append(face);
    // A mark that pushed the name out of the field would have it cut into another face.
    return IsStorableFaceName(vertical) ? vertical : std::string(face);
}
