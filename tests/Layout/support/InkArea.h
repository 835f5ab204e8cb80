// Where the pixels of an area of an image differ from white, for tests that
// compare a character's ink with the same character drawn alone.
#pragma once

#include "ImageProcessing/Image.h"
#include "Layout/support/LayoutTestSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace layouttest {

struct Ink
{
    int width = 0;
    int height = 0;
    std::vector<bool> on;

    bool At(int x, int y) const { return on[static_cast<std::size_t>(y) * width + x]; }
    RECT Box() const
    {
        RECT box{width, height, 0, 0};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y))
                    box = RECT{std::min<int>(box.left, x), std::min<int>(box.top, y),
                               std::max<int>(box.right, x + 1), std::max<int>(box.bottom, y + 1)};
        return box.right > box.left ? box : RECT{};
    }
    int Count() const { return static_cast<int>(std::count(on.begin(), on.end(), true)); }
};

// The area's ink; outside the image counts as white.
inline Ink InkOf(const CImage& image, const RECT& area)
{
    constexpr std::uint32_t kWhiteRgb = 0xFFFFFF;
    Ink ink{area.right - area.left, area.bottom - area.top, {}};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            ink.on.push_back(x >= 0 && y >= 0 && x < image.GetWidth() && y < image.GetHeight() &&
                             RgbAt(image, x, y) != kWhiteRgb);
    return ink;
}

// The pixels where two inks of the same size disagree.
inline int Differing(const Ink& a, const Ink& b)
{
    int differ = 0;
    for (std::size_t i = 0; i < a.on.size(); ++i)
        differ += a.on[i] != b.on[i];
    return differ;
}

} // namespace layouttest
