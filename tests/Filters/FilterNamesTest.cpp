// A client listing the filters asks each for its information: every filter
// of the registry, asked directly with a block it takes, reports its own
// display name, as the library's table gives it.
#include "FilterTestSupport.h"
#include "Filters/FilterInfo.h"
#include "Filters/FilterRegistry.h"
#include "Filters/UCFilter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// One row per registry id: the short name the registry row must hold, the display name GetInfo
// must write, and the parameter block handed to GetInfo, where an empty block is passed as a null
// pointer.
struct NameCase
{
    int32_t id;
    const char* shortName;
    const char* displayName;
    std::vector<int32_t> block;
};

TEST(FilterNames, EveryFilterReportsItsDisplayName)
{
    std::vector<int32_t> affine(4, 0); // angle 0.0, bilinear
    std::vector<int32_t> memoryColour(13, 0);
    // Rows run in id order from 0 to 18, nineteen in all.
    const NameCase cases[] = {
        {0, "INVS", "Inverse FILTER", {}},
        {1, "MONO", "Monolize FILTER", {}},
        {2, "FLIP", "Flip FILTER", {0}},
        {3, "ROTATE", "Rotate FILTER", {90}},
        {4, "AFFINE", "Affine FILTER", affine},
        {5, "AUTO LEVEL", "Auto White Level FILTER", {}},
        {6, "RESIZE", "Resizing FILTER", {0, 0}},
        {7, "SCONTRAST", "S-Courve Contrast FILTER", {20, 60}},
        {8, "HUESAT", "HueSaturation FILTER", {10, 70, 40, 0}},
        {9, "CROP", "Crop FILTER", {}},
        {10, "USM", "Unsharp Mask FILTER", {10, 150, 2, 0}},
        {11, "KRS", "Krestel FILTER", std::vector<int32_t>(14, 0)},
        {12, "DSCNR", "DSC Noize Reduction", {1, 0}},
        {13, "SGAUSS", "Super Gaussian FILTER", {4, 0}},
        {14, "CMM", "CMM FILTER", {}},
        {15, "NEW MEM COLOR", "New Memory color FILTER", memoryColour},
        {16, "MERGE", "Merge FILTER", {}},
        {17, "BLUR MASK", "Blur Mask FILTER", {4, 0, 1, 128}},
        {18, "TEXTURE", "Txture FILTER", {}},
    };
    // Stops before any row is checked if the registry holds more or fewer filters than the table.
    ASSERT_EQ(std::size(cases), static_cast<size_t>(kFilterRegistrySize));
    Picture picture(16, 12);
    const ImageDescriptor source = picture.Describe();
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.displayName);
        // A null row ends the whole test, since ASSERT inside the loop returns from the test body.
        const FilterRegistryRow* row = GetRegistryRow(c.id);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->shortName, c.shortName);
        const std::unique_ptr<UCFilter> filter = CreateRegisteredFilter(c.id);
        ASSERT_NE(filter, nullptr);
        FilterInfo info;
        // The name buffer is filled with 'x' so that a name GetInfo leaves unwritten cannot equal
        // the expected text by chance.
        std::memset(info.name, 'x', sizeof(info.name));
        // The size is in bytes, four per word: {20, 60} gives 8, and an empty block gives 0 with a
        // null pointer.
        ASSERT_EQ(filter->GetInfo(&source, static_cast<int32_t>(c.block.size() * sizeof(int32_t)),
                                  c.block.empty() ? nullptr : c.block.data(), &info),
                  UCF_OK);
        EXPECT_STREQ(info.name, c.displayName);
    }
}

} // namespace
