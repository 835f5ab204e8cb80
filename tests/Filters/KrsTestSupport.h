// The automatic photo correction's tests share a photo-like picture and the
// facade that analyses it, hands the result out and takes one back.
#pragma once

#include "FilterTestSupport.h"
#include "Filters/FilterRegistry.h"
#include "Filters/KrsResult.h"

#include <array>
#include <memory>
#include <random>
#include <vector>

// Smooth colour ramps with a little noise: many levels, like a photo.
inline Picture PhotoLike(int32_t w, int32_t h, int32_t format = 8, int32_t bpp = 4)
{
    // The fixed seed gives every call the same noise, so two pictures of one size and format are
    // identical.
    Picture p(w, h, format, bpp);
    std::mt19937 rng(5);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint8_t* px = p.At(x, y);
            // Levels stay within a byte: for x below w red reaches at most 20 + 209 = 229, green
            // at most 229 and blue at most 179, and the noise adds at most 8.
            const int32_t r = 20 + x * 210 / w, g = 30 + y * 200 / h, b = 60 + (x + y) * 120 / (w + h);
            const int32_t rgb[3] = {r + static_cast<int32_t>(rng() % 9), g + static_cast<int32_t>(rng() % 9),
                                    b + static_cast<int32_t>(rng() % 9)};
            // Format 2 stores red in byte 0 and blue in byte 2; every other format stores them the
            // other way round.
            const int32_t index[3] = {format == 2 ? 0 : 2, 1, format == 2 ? 2 : 0};
            for (int32_t c = 0; c < 3; ++c)
                px[index[c]] = static_cast<uint8_t>(rgb[c]);
            if (bpp == 4)
                px[3] = 0x33;
        }
    return p;
}

struct Krs
{
    ImageDescriptor source;
    // Fourteen words, the 56 bytes that the constructor passes by default as the block size.
    std::array<int32_t, 14> block{};
    std::unique_ptr<UtilFilter> facade;

    explicit Krs(Picture& p, Picture* destination = nullptr, int32_t blockBytes = 56)
    {
        source = p.Describe();
        ImageDescriptor d = destination ? destination->Describe() : ImageDescriptor{};
        facade = std::make_unique<UtilFilter>(&source, destination ? &d : nullptr, UCF_ID_KRS, blockBytes,
                                              block.data());
    }
    // pair[0] comes back as the result's byte count and pair[1] as its address; the bytes are
    // copied only when the call succeeds and out is given.
    int32_t Result(std::vector<uint8_t>* out)
    {
        int64_t pair[2] = {};
        const int32_t rc = facade->GetAnalysisResult(pair);
        if (rc == UCF_OK && out)
            out->assign(reinterpret_cast<const uint8_t*>(pair[1]),
                        reinterpret_cast<const uint8_t*>(pair[1]) + pair[0]);
        return rc;
    }
    int32_t Store(std::vector<uint8_t>& result, int64_t size = krs::kResultBytes)
    {
        // Uses the same size-then-address layout that Result reads, with the vector's storage as
        // the address.
        int64_t pair[2] = {size, static_cast<int64_t>(reinterpret_cast<intptr_t>(result.data()))};
        return facade->SetAnalysisResult(pair);
    }
};
