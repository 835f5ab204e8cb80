// A picture drawn into a rectangle as the editor shows pictures: shown
// smaller, through the rule of every picture shown smaller (ShowPartReduced:
// each pixel the mean of those it stands for, so that fine detail shows as
// its average, not as moire); at its size or larger, the nearest-pixel
// stretch as before.
#pragma once

#include "ImageProcessing/GdiTypes.h"
#include "ImageProcessing/Image.h"

#include <cstdint>
#include <vector>

// The averaged pictures a drawer keeps from one drawing to the next, so that
// a page drawn again at the same zoom (a scroll, a drag) averages nothing
// again. Each is known by the pixels' identity (CImage::GetPixelsSerial) and
// what was drawn of them; pixels written in place need Forget.
class CShownPictures
{
public:
    void Forget() { m_kept.clear(); }

private:
    friend int DrawPictureShown(const CImage&, bool, CImage*, int, int, int, int, const RECT&,
                                CShownPictures*);
    struct Kept
    {
        std::uint64_t pixels = 0;
        std::uint64_t mask = 0; // 0: drawn without the mask
        RECT part{};
        SIZE size{};
        CImage shown;
    };
    // One drawer draws a picture at a few sizes in turn (the page, the item
    // list's small picture), so a few are kept, the oldest given up first.
    static constexpr std::size_t kKept = 3;
    std::vector<Kept> m_kept;
};

// `part` of `picture` stretched to (x, y, width, height) of `dest`; `masked`
// draws through the picture's mask (DrawMaskedRect) where it has one, else
// the pixels are copied (StretchBltTo). Negative extents are not taken.
// `kept` may be null. Returns what the drawing call returns (0: nothing drawn).
int DrawPictureShown(const CImage& picture, bool masked, CImage* dest, int x, int y, int width, int height,
                     const RECT& part, CShownPictures* kept = nullptr);
