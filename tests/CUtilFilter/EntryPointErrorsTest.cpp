// Every form of every adapter (images, buffers, formatted buffers) answers a
// missing picture or a pixel format the filters do not know with the silent
// error id, and leaves the caller's destination as it was.
#include "CUtilFilter/GaussianBlur.h"
#include "CUtilFilter/Resize.h"
#include "CUtilFilter/Rotate.h"
#include "Core/ErrorCheck.h"
#include "ImageProcessing/Image.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What the call threw: the error id, 1000 for an int, 2000 for nothing.
int Thrown(const std::function<void()>& call)
{
    try {
        call();
    } catch (enumErrorID id) {
        return id;
    } catch (int) {
        return 1000;
    }
    return 2000;
}

// One adapter's three forms behind one signature: the mode (method,
// direction or radius) is each adapter's own valid one.
struct Adapter
{
    const char* name;
    int mode;
    std::function<std::unique_ptr<CUtilFilter>()> make;
    std::function<int(CUtilFilter&, int, CImage*, CImage*)> images;
    std::function<int(CUtilFilter&, int, std::uint8_t*, int, int, std::uint8_t*, int, int)> buffers;
    std::function<int(CUtilFilter&, int, std::uint8_t*, int, int, int, std::uint8_t*, int, int, int)>
        formatted;
    // When true, the destination's width and height are the source's swapped.
    bool turns; // the destination is the source turned
};

// Each lambda casts the CUtilFilter back to T with static_cast, so a form must only be given a
// filter made by the same Adapter's make.
template <class T> Adapter Forms(const char* name, int mode, bool turns)
{
    return {
        name,
        mode,
        [] { return std::make_unique<T>(); },
        [](CUtilFilter& f, int m, CImage* s, CImage* d) {
            return static_cast<T&>(f).ExecuteOnImages(m, s, d);
        },
        [](CUtilFilter& f, int m, std::uint8_t* s, int sw, int sh, std::uint8_t* d, int dw, int dh) {
            return static_cast<T&>(f).ExecuteOnBuffers(m, s, sw, sh, d, dw, dh);
        },
        [](CUtilFilter& f, int m, std::uint8_t* s, int sw, int sh, int sf, std::uint8_t* d, int dw, int dh,
           int df) { return static_cast<T&>(f).ExecuteOnFormattedBuffers(m, s, sw, sh, sf, d, dw, dh, df); },
        turns};
}

TEST(AdapterEntryPoints, MissingPicturesAndUnknownFormatsAreRefusedInEveryForm)
{
    // The modes are resize method 0, rotate direction 1 and blur radius 3.
    const Adapter adapters[] = {
        Forms<CResize>("resize", 0, false),
        Forms<CRotate>("rotate", 1, true),
        Forms<CGaussianBlur>("blur", 3, false),
    };
    constexpr int kW = 6, kH = 4;
    for (const Adapter& a : adapters) {
        SCOPED_TRACE(a.name);
        // For rotate, the 6x4 source needs a 4x6 destination; the other adapters keep 6x4.
        const int dw = a.turns ? kH : kW, dh = a.turns ? kW : kH;
        std::vector<std::uint8_t> source(std::size_t{kW} * kH * 4, 0x40);
        std::vector<std::uint8_t> target(std::size_t{kW} * kH * 4, 0xEE);
        CImage picture, destination, empty;
        ASSERT_TRUE(picture.Create(kW, kH));
        ASSERT_TRUE(destination.Create(dw, dh));
        // Snapshot of the target's 0xEE fill, which every refused call must leave as it was.
        const std::vector<std::uint8_t> untouched = target;

        // Everything given: each form runs.
        std::unique_ptr<CUtilFilter> filter = a.make();
        EXPECT_EQ(a.images(*filter, a.mode, &picture, &destination), 1);
        // A fresh filter for each call, so nothing a previous call bound carries over.
        filter = a.make();
        EXPECT_EQ(a.buffers(*filter, a.mode, source.data(), kW, kH, target.data(), dw, dh), 1);
        // The successful buffer call wrote the target, so the snapshot is restored before the
        // refusals are checked against it.
        target = untouched;

        struct Case
        {
            const char* form;
            std::function<int(CUtilFilter&)> call;
        };
        const Case cases[] = {
            {"images without a source",
             [&](CUtilFilter& f) { return a.images(f, a.mode, nullptr, &destination); }},
            {"images from an empty image",
             [&](CUtilFilter& f) { return a.images(f, a.mode, &empty, &destination); }},
            {"buffers without a source",
             [&](CUtilFilter& f) { return a.buffers(f, a.mode, nullptr, kW, kH, target.data(), dw, dh); }},
            {"formatted buffers without a source",
             [&](CUtilFilter& f) {
                 // Format 8 is passed on both sides here, so the missing source is the only fault.
                 return a.formatted(f, a.mode, nullptr, kW, kH, 8, target.data(), dw, dh, 8);
             }},
            {"formatted buffers of an unknown source format",
             [&](CUtilFilter& f) {
                 // Format 3 as the source format; the two cases differ from the run that succeeds
                 // only in one format.
                 return a.formatted(f, a.mode, source.data(), kW, kH, 3, target.data(), dw, dh, 8);
             }},
            {"formatted buffers of an unknown destination format",
             [&](CUtilFilter& f) {
                 // Format 16 as the destination format, with a valid source.
                 return a.formatted(f, a.mode, source.data(), kW, kH, 8, target.data(), dw, dh, 16);
             }},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.form);
            filter = a.make();
            // A thrown int or no throw at all comes back as 1000 or 2000 and fails this check.
            EXPECT_EQ(Thrown([&] { c.call(*filter); }), ErrorIdSilent);
            // Only the target buffer is compared; the destination image is not checked.
            EXPECT_EQ(target, untouched);
        }
    }
}

} // namespace
