// A client that feeds strips by hand may hand each in a buffer of its own:
// a strip read from a file into a fresh block, the last one freed or reused
// by then. Every filter that takes client strips gives, from such strips,
// the pixels of one whole run; a filter that kept reading from where the
// previous strip ended would read another buffer's bytes.
#include "FilterTestSupport.h"
#include "Filters/FilterRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

namespace {

struct StripCase
{
    const char* name;
    int32_t id;
    std::vector<int32_t> block;
    int32_t format;
    int32_t bytesPerPixel;
};

std::vector<StripCase> Cases()
{
    std::vector<int32_t> memoryColour(13, 0);
    const int32_t colour[] = {25, 30, -20, 300, 60, 10, 90, 5, 100};
    std::copy(std::begin(colour), std::end(colour), memoryColour.begin() + 4);
    return {
        {"noise reduction level 1", UCF_ID_DSCNR, {1, 0}, 8, 4},
        {"noise reduction level 2 RGB", UCF_ID_DSCNR, {2, 0}, 4, 3},
        {"noise reduction level 3 grey", UCF_ID_DSCNR, {3, 0}, 1, 1},
        {"blur radius 4", UCF_ID_SGAUSS, {4, 0}, 8, 4},
        {"blur radius 9 RGB", UCF_ID_SGAUSS, {9, 0}, 4, 3},
        {"sharpening radius 10", UCF_ID_USM, {10, 150, 2, 0}, 8, 4},
        {"sharpening radius 22 thinned", UCF_ID_USM, {22, 90, 1, 1}, 4, 3},
        {"contrast", UCF_ID_SCONTRAST, {20, 60}, 8, 4},
        {"hue and saturation", UCF_ID_HUESAT, {10, 70, 40, 0}, 8, 4},
        {"memory colour", UCF_ID_NEWMEMC, memoryColour, 8, 4},
    };
}

// Each strip copied into a buffer of its own, and each strip's output
// written to one of its own and copied out; a strip's source buffer is
// overwritten once it has been handed in, as a client reusing it would.
int32_t RunFromSeparateBuffers(const StripCase& c, Picture& src, Picture& dst, int32_t lines)
{
    ImageDescriptor s = src.Describe();
    ImageDescriptor d = dst.Describe();
    UtilFilter filter(&s, &d, c.id, static_cast<int32_t>(c.block.size() * sizeof(int32_t)), c.block.data());
    if (filter.GetLastResult())
        return filter.GetLastResult();
    int32_t overlap = -1, total = 0;
    if (int32_t rc = filter.BeginApply(&overlap, &total))
        return rc;
    std::list<std::vector<uint8_t>> buffers; // kept to the end, so that nothing is reused by chance
    int32_t sourceRow = 0, outputRow = 0;
    while (outputRow < total) {
        int32_t out = std::min(lines, total - outputRow);
        const int32_t in = std::min(outputRow == 0 ? out + std::max(overlap, 0) : out, total - sourceRow);
        if (sourceRow + in == total)
            out = total - outputRow;
        std::vector<uint8_t>& input = buffers.emplace_back(src.At(0, sourceRow), src.At(0, sourceRow + in));
        std::vector<uint8_t>& output = buffers.emplace_back(static_cast<size_t>(dst.rowBytes) * out, 0x5A);
        for (int32_t row = 0; row < out; ++row)
            std::copy(dst.At(0, outputRow + row), dst.At(0, outputRow + row + 1),
                      output.begin() + static_cast<std::ptrdiff_t>(row) * dst.rowBytes);
        ImageDescriptor a = s, b = d;
        a.pixels = input.data();
        a.regionHeight = in;
        b.pixels = output.data();
        b.regionHeight = out;
        if (int32_t rc = filter.ApplyStrip(&a, &b, nullptr))
            return rc;
        std::fill(input.begin(), input.end(), 0xA5);
        std::copy(output.begin(), output.end(), dst.At(0, outputRow));
        sourceRow += in;
        outputRow += out;
    }
    return filter.EndApply();
}

TEST(SeparateStripBuffers, EveryClientStripFilterGivesTheWholeRunsPixels)
{
    for (const StripCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Picture src(21, 26, c.format, c.bytesPerPixel);
        src.Randomise(91);
        Picture whole(21, 26, c.format, c.bytesPerPixel);
        whole.Fill(0x5A);
        ASSERT_EQ(RunFilter(c.id, src, &whole, c.block.data(), static_cast<int32_t>(c.block.size() * 4)),
                  UCF_OK);
        EXPECT_FALSE(whole.SameRows(src)) << "the filter changes the picture";
        for (int32_t lines : {1, 3, 8, 25}) {
            SCOPED_TRACE("lines " + std::to_string(lines));
            Picture fed(21, 26, c.format, c.bytesPerPixel);
            fed.Fill(0x5A);
            ASSERT_EQ(RunFromSeparateBuffers(c, src, fed, lines), UCF_OK);
            EXPECT_TRUE(fed.SameRows(whole));
        }
    }
}

} // namespace
