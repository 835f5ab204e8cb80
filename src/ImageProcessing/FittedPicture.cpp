/*
 * Builds a picture fitted or stretched to a target size from rows handed in top row first, keeping
 * only the rows and columns the nearest-pixel stretch samples. Start or StartStretched fixes the
 * geometry, and through Sample fixes the sampled row and column of every kept pixel and the order
 * those rows fill in. Rows passes each incoming row to Keep, or to Average when the samples come
 * from a picture more reduced than the rows. Finish draws the kept pixels into a CImage and their
 * alpha into its mask. Rows must come in order with no sampled row skipped, or Finish's check
 * throws.
 */
#include "ImageProcessing/FittedPicture.h"

#include "Core/ErrorCheck.h"
#include "Core/Geometry.h"
#include "ImageProcessing/BitmapInfo.h"
#include "ImageProcessing/DecodedPicture.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/ImageFile.h"
#include "ImageProcessing/PixelConversion.h"
#include "ImageProcessing/StretchEngine.h"
#include "Jpeg/PictureReduction.h"

#include <algorithm>
#include <cstring>

namespace {

// The destination's samples of a map that must cover it whole.
std::vector<int> Covering(const StretchAxis& map, int first, int count)
{
    // Throws 0 through BoolCheck unless the map starts at `first`, has exactly `count` samples and
    // none is negative, so every destination pixel of the span has a source; the samples are
    // returned unchanged.
    BoolCheck(map.first == first && map.source.size() == std::size_t(count), 0);
    for (const int s : map.source)
        BoolCheck(s >= 0, 0);
    return map.source;
}

} // namespace

void CFittedPictureRows::Start(int width, int height, const SIZE& box, COLORREF background, int noEnlarge,
                               int reduction, POINT part, int shownReduction)
{
    BoolCheck(IsUsablePictureSize(width, height), 0);
    BoolCheck(box.cx >= 1 && box.cy >= 1, 0);
    m_width = width;
    m_height = height;
    m_box = box;
    m_background = background;
    int keptWidth = width;
    int keptHeight = height;
    // Kept whole only when enlarging is barred and the picture already fits: 300x200 in a 400x400
    // box with noEnlarge stays 300x200, while 500x200 is fitted.
    m_whole = noEnlarge && width <= box.cx && height <= box.cy;
    m_boxed = false;
    m_left = m_top = 0;
    if (!m_whole) {
        double scale = 0.0;
        // CalcAspectFitRect gives where the aspect-kept picture lands in the box and the scale it
        // took; an empty result throws 0.
        const Rect fitted = CalcAspectFitRect(width, height, box.cx, box.cy, true, &scale);
        BoolCheck(!fitted.IsEmpty(), 0);
        m_scale = scale;
        // With enlarging allowed the result is a box-sized image of the background with the
        // picture at the fitted offset; with enlarging barred but the picture too large, the
        // result is just the fitted size and the offset stays 0.
        m_boxed = !noEnlarge;
        if (m_boxed) {
            m_left = fitted.left;
            m_top = fitted.top;
        }
        keptWidth = fitted.Width();
        keptHeight = fitted.Height();
    }
    // Stretching the samples one to one onto the destination gives what
    // stretching the whole picture gives.
    Sample(keptWidth, keptHeight, m_boxed ? box.cx : keptWidth, m_boxed ? box.cy : keptHeight, reduction,
           part, shownReduction);
}

void CFittedPictureRows::StartStretched(int width, int height, const SIZE& target, int reduction, POINT part,
                                        int shownReduction)
{
    BoolCheck(IsUsablePictureSize(width, height), 0);
    BoolCheck(target.cx >= 1 && target.cy >= 1, 0);
    m_width = width;
    m_height = height;
    m_box = target;
    m_background = 0;
    m_whole = false;
    m_boxed = false;
    m_left = m_top = 0;
    // Only the horizontal factor is reported, since the two sides may be stretched differently.
    m_scale = static_cast<double>(target.cx) / width;
    Sample(target.cx, target.cy, target.cx, target.cy, reduction, part, shownReduction);
}

void CFittedPictureRows::Sample(int keptWidth, int keptHeight, int targetWidth, int targetHeight,
                                int reduction, POINT part, int shownReduction)
{
    BoolCheck(part.x >= 0 && part.y >= 0, 0);
    // 0 means the stretch samples the rows at the decode's own reduction.
    if (shownReduction == 0)
        shownReduction = reduction;
    BoolCheck(IsDecodeReduction(reduction) && IsDecodeReduction(shownReduction) &&
                  shownReduction % reduction == 0,
              0);
    const int width = m_width;
    const int height = m_height;
    m_next = 0;
    if (m_whole) {
        m_rows.resize(std::size_t(height));
        m_cols.resize(std::size_t(width));
        for (int i = 0; i < height; ++i)
            m_rows[std::size_t(i)] = i;
        for (int i = 0; i < width; ++i)
            m_cols[std::size_t(i)] = i;
    } else {
        // Both maps are limited to the kept span starting at m_left or m_top; Covering throws
        // unless each yields exactly that span's samples.
        m_cols = Covering(TiledColumnMap(m_left, keptWidth, 0, width, width, targetWidth), m_left, keptWidth);
        m_rows = Covering(TiledRowMap(m_top, keptHeight, 0, height, targetHeight), m_top, keptHeight);
        for (int& row : m_rows)
            row = height - 1 - row; // counted from the top
    }
    // A picture kept at its size is never shown reduced.
    BoolCheck(!m_whole || shownReduction == 1, 0);
    // A reduced pixel stands for the reduction x reduction pixels it was
    // decoded from; the order of the samples stays as it was.
    for (int& row : m_rows)
        row = (row + part.y) / shownReduction;
    for (int& col : m_cols)
        col = (col + part.x) / shownReduction;
    // When the sampled columns form one run, such as 7, 8, 9, Rows can copy each row as one block
    // from column 7.
    m_colsInOrder = !m_cols.empty() && m_cols[0] >= 0;
    for (std::size_t i = 1; i < m_cols.size() && m_colsInOrder; ++i)
        m_colsInOrder = m_cols[i] == m_cols[0] + int(i);
    // m_factor is how many incoming rows and columns a side each shown pixel averages: rows
    // reduced by 2 and shown reduced by 8 give 4.
    m_factor = shownReduction / reduction;
    // The limits are the incoming picture's reduced size, so averaging stops inside its last,
    // possibly partial, block.
    m_rowLimit = static_cast<int>(ReducedSide(static_cast<std::uint32_t>(part.y + height), reduction));
    m_colLimit = static_cast<int>(ReducedSide(static_cast<std::uint32_t>(part.x + width), reduction));
    // m_order lists kept rows by the shown row they sample; the stable sort keeps kept rows that
    // sample the same row, as when enlarging, in their own order so that Keep fills all of them
    // when that row comes.
    m_order.resize(m_rows.size());
    for (std::size_t i = 0; i < m_order.size(); ++i)
        m_order[i] = i;
    std::stable_sort(m_order.begin(), m_order.end(),
                     [this](std::size_t a, std::size_t b) { return m_rows[a] < m_rows[b]; });
    // The alpha plane has one byte a pixel, its rows padded by AlignRowBytes to match the 8-bit
    // buffer StretchGrayFrom reads in Finish.
    m_planeStride = static_cast<std::size_t>(AlignRowBytes(keptWidth));
    try {
        m_pixels.assign(std::size_t(keptWidth) * keptHeight, 0);
        m_plane.assign(m_planeStride * keptHeight, 0);
        // Sums and the averaged row are needed only when each shown pixel covers more than one
        // incoming pixel.
        m_sums.assign(m_factor > 1 ? std::size_t(keptWidth) * 4 : 0, 0);
        m_shown.assign(m_factor > 1 ? std::size_t(keptWidth) * 4 : 0, 0);
    } catch (const std::bad_alloc&) {
        // An allocation failure is reported as the int code ImageFileReadFailed, like the other
        // failures thrown here.
        throw static_cast<int>(ImageFileReadFailed);
    }
}

void CFittedPictureRows::Rows(const std::uint8_t* rows, std::size_t stride, int firstRow, int count)
{
    for (int r = 0; r < count; ++r) {
        const std::uint8_t* from = rows + stride * std::size_t(r);
        // With no extra reduction the incoming row is itself the shown row: a run of consecutive
        // columns is passed from its first column with no column list, otherwise Keep picks the
        // columns through m_cols.
        if (m_factor == 1 && m_colsInOrder)
            Keep(from + std::size_t(m_cols[0]) * 4, firstRow + r, nullptr);
        else if (m_factor == 1)
            Keep(from, firstRow + r, m_cols.data());
        else
            Average(from, firstRow + r);
    }
}

void CFittedPictureRows::Keep(const std::uint8_t* from, int shownRow, const int* cols)
{
    const std::size_t kept = m_cols.size();
    const std::size_t keptRows = m_rows.size();
    // Fills every kept row, in m_order, that samples shownRow; a row no pending kept row samples,
    // or one that comes out of order, leaves m_next where it is.
    for (; m_next < keptRows && m_rows[m_order[m_next]] == shownRow; ++m_next) {
        // m_order indexes kept rows from the top, while m_pixels and m_plane store them bottom row
        // first.
        const std::size_t stored = keptRows - 1 - m_order[m_next];
        std::uint32_t* to = m_pixels.data() + stored * kept;
        std::uint8_t* alpha = m_plane.data() + stored * m_planeStride;
        if (!cols) {
            // A row kept whole is one block, copied at once.
            std::memcpy(to, from, kept * 4);
            // The alpha byte also goes into the plane, which becomes the mask in Finish.
            for (std::size_t i = 0; i < kept; ++i)
                alpha[i] = from[i * 4 + 3];
            continue;
        }
        for (std::size_t i = 0; i < kept; ++i) {
            const std::uint8_t* pixel = from + std::size_t(cols[i]) * 4;
            std::memcpy(&to[i], pixel, 4);
            alpha[i] = pixel[3];
        }
    }
}

void CFittedPictureRows::Average(const std::uint8_t* from, int row)
{
    const int shownRow = row / m_factor;
    // Rows past the reduced picture's end, rows after every kept row is filled, and rows of a
    // shown row that no pending kept row samples are not summed.
    if (row >= m_rowLimit || m_next >= m_rows.size() || m_rows[m_order[m_next]] != shownRow)
        return;
    const std::size_t kept = m_cols.size();
    // The first incoming row of a shown row starts its sums afresh, so rows must begin at a block
    // boundary.
    if (row % m_factor == 0)
        std::fill(m_sums.begin(), m_sums.end(), 0u);
    for (std::size_t i = 0; i < kept; ++i) {
        // Each kept column covers m_factor incoming columns from m_cols[i] * m_factor, cut at
        // m_colLimit at the right edge.
        const int first = m_cols[i] * m_factor;
        const int end = std::min(first + m_factor, m_colLimit);
        std::uint32_t* sum = &m_sums[i * 4];
        for (const std::uint8_t* pixel = from + std::size_t(first) * 4; pixel < from + std::size_t(end) * 4;
             pixel += 4) {
            sum[0] += pixel[0];
            sum[1] += pixel[1];
            sum[2] += pixel[2];
            sum[3] += pixel[3];
        }
    }
    // Only a block's last row, or the picture's last row for a partial block, completes the shown
    // row.
    if (row % m_factor != m_factor - 1 && row != m_rowLimit - 1)
        return;
    // The shown row is whole: its pixels are the rounded means of what they cover.
    const std::uint32_t rowsIn = std::uint32_t(row % m_factor + 1);
    for (std::size_t i = 0; i < kept; ++i) {
        const int first = m_cols[i] * m_factor;
        // Example: m_factor 4 with a full block gives n = 16, so a sum of 1000 becomes (1000 + 8)
        // / 16 = 63; at the bottom-right corner with 2 rows and 3 columns left, n is 6.
        const std::uint32_t n = rowsIn * std::uint32_t(std::min(first + m_factor, m_colLimit) - first);
        for (std::size_t c = 0; c < 4; ++c)
            m_shown[i * 4 + c] = static_cast<std::uint8_t>((m_sums[i * 4 + c] + n / 2) / n);
    }
    // m_shown already holds the kept columns in order, so it is kept without a column list.
    Keep(m_shown.data(), shownRow, nullptr);
}

void CFittedPictureRows::Finish(CImage& target, double* scale) const
{
    // Throws 0 unless every kept row has been filled, m_next having reached the end.
    BoolCheck(m_next == m_rows.size() && !m_rows.empty(), 0);
    const int width = static_cast<int>(m_cols.size());
    const int height = static_cast<int>(m_rows.size());
    // A picture kept at its size is copied directly, its bottom-first rows matching the bitmap's;
    // no scale is reported for it.
    if (m_whole) {
        if (!target.CreateBlack(width, height)) // every pixel is written next
            throw static_cast<int>(ImageFileDrawFailed);
        if (target.SetBitsFromBuffer(0, height, 32, m_pixels.data()) < 1)
            throw static_cast<int>(ImageFileDrawFailed);
    } else {
        if (scale)
            *scale = m_scale;
        if (!m_boxed) {
            if (!target.Create(width, height))
                throw static_cast<int>(ImageFileDrawFailed);
        } else {
            // A boxed target is first filled with the background, then the fitted picture is drawn
            // one to one at m_left, m_top.
            if (!target.Create(m_box.cx, m_box.cy, m_background))
                throw static_cast<int>(ImageFileDrawFailed);
        }
        if (target.StretchDIBitsFrom(m_left, m_top, width, height, 0, 0, width, height, 32, width, height,
                                     m_pixels.data(), SRCCOPY) < 1)
            throw static_cast<int>(ImageFileDrawFailed);
    }
    CanContinueOrThrow();
    if (!target.CreateMask())
        throw static_cast<int>(ImageFileDrawFailed);
    CanContinueOrThrow();
    // The alpha plane is drawn as grey into the mask at the same place the pixels went.
    if (target.GetMask()->StretchGrayFrom(m_left, m_top, width, height, 0, 0, width, height, width, height,
                                          m_plane.data(), SRCCOPY) < 1)
        throw static_cast<int>(ImageFileDrawFailed);
}

void ShowPartReduced(CFittedPictureRows& rows, const std::uint8_t* pixels, const std::uint8_t* plane,
                     std::size_t planeStride, int width, int height, const RECT& part, const SIZE& target,
                     int planeStep)
{
    BoolCheck(pixels != nullptr && part.left >= 0 && part.top >= 0 && part.right <= width &&
                  part.bottom <= height && part.right > part.left && part.bottom > part.top &&
                  planeStep >= 1 && target.cx >= 1 && target.cy >= 1,
              0);
    const int partWidth = part.right - part.left;
    const int partHeight = part.bottom - part.top;
    // ShownReduction picks the reduction for showing the part at the target's size; the rows come
    // at full size, with reduction 1, and are averaged by it.
    const int reduction = ShownReduction(std::uint32_t(partWidth), std::uint32_t(partHeight),
                                         std::uint32_t(target.cx), std::uint32_t(target.cy));
    rows.StartStretched(partWidth, partHeight, target, 1, POINT{part.left, part.top}, reduction);
    const std::size_t rowBytes = std::size_t(width) * 4;
    // masked holds one row whose alpha is replaced by the plane's values; only the columns from
    // `first` to part.right are written, and only those are read by Average.
    std::vector<std::uint8_t> masked(plane ? rowBytes : 0);
    const int first = part.left / reduction * reduction; // the part's left block's first column
    // The reduced pixels lie on the whole picture's grid: rows come from the
    // first of the part's top block on.
    for (int y = part.top / reduction * reduction; y < part.bottom; ++y) {
        // Pixels are stored bottom row first, so row y from the top is stored at height - 1 - y.
        const std::size_t stored = std::size_t(height - 1 - y);
        const std::uint8_t* row = pixels + stored * rowBytes;
        if (plane) {
            std::memcpy(masked.data() + std::size_t(first) * 4, row + std::size_t(first) * 4,
                        std::size_t(part.right - first) * 4);
            const std::uint8_t* m = plane + stored * planeStride;
            for (int x = first; x < part.right; ++x)
                masked[std::size_t(x) * 4 + 3] = m[std::size_t(x) * std::size_t(planeStep)];
            row = masked.data();
        }
        rows.Rows(row, rowBytes, y, 1);
    }
}
