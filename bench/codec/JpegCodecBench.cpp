// Our codec against libjpeg-turbo on a 4000 x 3000 photographic picture:
// encoding at quality 90 with 2x2 luminance sampling, and decoding a stream
// that libjpeg-turbo wrote in 4:2:0 with a restart interval.
#include "Jpeg/JpegEncoder.h"
#include "Jpeg/support/JpegReference.h"
#include "Jpeg/support/JpegTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

// Made once on first use. Both encoders read these pixels, and the reference stream is encoded
// from them.
const std::vector<uint8_t>& Picture()
{
    static const std::vector<uint8_t> picture = JpegTestPhoto(kWidth, kHeight, 3);
    return picture;
}

const std::vector<uint8_t>& ReferenceStream()
{
    static const std::vector<uint8_t> stream = [] {
        JpegReferenceEncodeOptions options;
        options.quality = 90;
        // One restart interval per row of 16 x 16 blocks, the block size 4:2:0 gives: (4000 + 15)
        // / 16 = 250, so every band of 16 rows ends with a restart marker.
        options.restartInterval = (kWidth + 15) / 16;
        std::vector<uint8_t> s;
        if (!JpegReferenceEncode(Picture().data(), kWidth, kHeight, options, s))
            std::abort();
        return s;
    }();
    return stream;
}

// Both encoders write into one buffer allocated once, so that only encoding is timed.
constexpr size_t kOutCapacity = size_t(kWidth) * kHeight * 3;

std::vector<uint8_t>& OutBuffer()
{
    // 36,000,000 bytes, three per pixel, allocated and written on the first call, before any timed
    // loop.
    static std::vector<uint8_t> buffer(kOutCapacity, 1);
    return buffer;
}

void EncodeOurs(benchmark::State& state)
{
    const auto& picture = Picture();
    uint8_t* out = OutBuffer().data();
    // Static, so one clock serves every iteration and every encoder built from it.
    static const JpegFixedClock clock({2001, 3, 9, 14, 5, 7});
    JpegEncodeParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.samplingMode = 2;
    params.quality = 90;
    for (auto _ : state) {
        // A fresh encoder each iteration, so no state carries over from one encode to the next.
        CJpegEncoder encoder(clock);
        uint32_t written = 0;
        size_t total = 0;
        // The first call writes the start of the stream. Each band then appends after the bytes
        // already written, with the capacity shrunk by the same total.
        int status = JpegEncodeMemory(encoder, params, out, uint32_t(kOutCapacity), written);
        total += written;
        // 3000 rows in bands of 32 make 94 calls, the last starting at row 2976. The loop leaves
        // early once status is no longer 0.
        for (uint32_t row = 0; status == 0 && row < kHeight; row += 32) {
            status = JpegEncodePrepare(encoder, params, picture.data() + size_t(row) * kWidth * 3,
                                       out + total, uint32_t(kOutCapacity - total), written, 32);
            total += written;
        }
        // Only a final status of 2 is taken as a finished encode; any other marks the run as
        // failed.
        if (status != 2)
            state.SkipWithError("encoding failed");
        // Reading the last written byte keeps the encode from being optimised away.
        benchmark::DoNotOptimize(out[total - 1]);
    }
}

void EncodeReference(benchmark::State& state)
{
    const auto& picture = Picture();
    uint8_t* out = OutBuffer().data();
    JpegReferenceEncodeOptions options;
    options.quality = 90;
    for (auto _ : state) {
        size_t written = 0;
        if (!JpegReferenceEncodeInto(picture.data(), kWidth, kHeight, options, out, kOutCapacity, written))
            state.SkipWithError("encoding failed");
        benchmark::DoNotOptimize(out[written - 1]);
    }
}

// One thread, as the reference runs: no workers join in.
void DecodeOurs(benchmark::State& state)
{
    const auto& stream = ReferenceStream();
    // Zero workers for the whole loop; ResetJpegTestWorkers runs after it.
    SetJpegTestWorkers(0);
    for (auto _ : state) {
        const auto result = JpegDecodeOurs(stream, 5000, 307200);
        if (result.status != 4)
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(result.pixels.data());
    }
    ResetJpegTestWorkers();
}

void DecodeReference(benchmark::State& state)
{
    const auto& stream = ReferenceStream();
    for (auto _ : state) {
        JpegReferenceImage image;
        if (!JpegReferenceDecode(stream.data(), stream.size(), true, image))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

} // namespace

// Real time, the time BenchMain prints.
BENCHMARK(EncodeOurs)->Name("jpeg-encode/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeReference)->Name("jpeg-encode/libjpeg-turbo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeOurs)->Name("jpeg-decode/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DecodeReference)->Name("jpeg-decode/libjpeg-turbo")->Unit(benchmark::kMillisecond)->UseRealTime();
