// A picture fitted into a box as CImage::SetFromRgbaBuffer fits it, made from
// the picture's rows as they come, top row first: only the rows and columns
// the nearest-pixel stretch samples are kept, so a decoder can hand its rows
// on and forget them. SetFromRgbaBuffer fits through it too. The stretch may
// sample the picture as a reduced decode shows it, each pixel the average of
// the ones it stands for, whatever size its rows come at.
#pragma once

#include "ImageProcessing/GdiTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CImage;

class CFittedPictureRows
{
public:
    // The picture's size and the box; throws an int result code (0 for a
    // failed check) as SetFromRgbaBuffer reports it. With a `reduction` the
    // rows come from the picture decoded reduced by it (each side divided and
    // rounded up) and the result keeps the full picture's geometry and scale.
    // With `part` the picture shown is that part of the one whose rows come:
    // `width` x `height` from (part.x, part.y) on, in full pixels. With a
    // larger `shownReduction` (1, 2, 4 or 8, a multiple of `reduction`, 0 for
    // `reduction`) the stretch samples the picture reduced by it, each of its
    // pixels the average of the rows' pixels it covers.
    void Start(int width, int height, const SIZE& box, COLORREF background, int noEnlarge, int reduction = 1,
               POINT part = POINT{0, 0}, int shownReduction = 0);
    // The same stretched to exactly `target`'s size, whatever its aspect.
    void StartStretched(int width, int height, const SIZE& target, int reduction, POINT part,
                        int shownReduction);
    // `count` rows of 4-byte pixels (B, G, R, alpha), `stride` bytes apart,
    // from picture row `firstRow` (counted from the top) on, following the
    // rows given before; rows of the reduced picture when it was reduced.
    void Rows(const std::uint8_t* rows, std::size_t stride, int firstRow, int count);
    // Makes the target with its mask (alpha becoming the mask); `scale`
    // receives the fitting factor when the picture was fitted. Throws an int
    // result code.
    void Finish(CImage& target, double* scale) const;
    // What Finish draws, once every row came: the pixels, bottom row first,
    // and their alpha, rows padded to 4 bytes (PlaneStride).
    const std::vector<std::uint32_t>& Pixels() const { return m_pixels; }
    const std::vector<std::uint8_t>& Plane() const { return m_plane; }
    std::size_t PlaneStride() const { return m_planeStride; }

private:
    // The samples of `keptWidth` x `keptHeight` shown pixels, from the maps of
    // the stretch that places them.
    void Sample(int keptWidth, int keptHeight, int targetWidth, int targetHeight, int reduction, POINT part,
                int shownReduction);
    // A row of the shown picture into the kept rows that sample it; its
    // pixels are `from`'s columns `cols`, or its first ones in order.
    void Keep(const std::uint8_t* from, int shownRow, const int* cols);
    // One row that comes, added to the sums of the shown row it lies in.
    void Average(const std::uint8_t* from, int row);

    int m_width = 0;
    int m_height = 0;
    SIZE m_box{};
    COLORREF m_background = 0;
    bool m_whole = false; // the picture kept at its own size
    bool m_boxed = false; // drawn into a box-sized image of the background
    int m_left = 0;       // where the picture lands in the target
    int m_top = 0;
    double m_scale = 0.0;
    std::vector<int> m_rows;             // the picture row each kept row samples
    std::vector<int> m_cols;             // the picture column each kept column samples
    bool m_colsInOrder = false;          // m_cols is one run of consecutive columns
    std::vector<std::size_t> m_order;    // kept rows by the picture row they sample
    std::size_t m_next = 0;              // the next of them to fill
    std::vector<std::uint32_t> m_pixels; // kept rows, bottom row first
    std::vector<std::uint8_t> m_plane;   // their alpha, rows padded to 4 bytes
    std::size_t m_planeStride = 0;
    int m_factor = 1;   // rows' pixels a side to a shown one
    int m_rowLimit = 0; // rows and columns that come and are averaged
    int m_colLimit = 0;
    std::vector<std::uint32_t> m_sums; // B, G, R, alpha of each kept column's shown pixel
    std::vector<std::uint8_t> m_shown; // one shown row's kept columns, 4 bytes a pixel
};

// `part` of a picture at hand (32-bit pixels, bottom row first; `plane`, when
// given, its mask, rows `planeStride` bytes apart and values `planeStep`
// bytes apart, taking the pixels' fourth bytes' place) shown at `target`'s
// size by the rule of every picture shown smaller (ShownReduction): each
// shown pixel is the one the stretch samples in the picture reduced, the mean
// of the pixels it stands for. `rows` holds the result. Throws an int result
// code.
void ShowPartReduced(CFittedPictureRows& rows, const std::uint8_t* pixels, const std::uint8_t* plane,
                     std::size_t planeStride, int width, int height, const RECT& part, const SIZE& target,
                     int planeStep = 1);
