// The own decoder on a 4000 x 3000 EFF picture with its mask, decoded at full
// size and reduced by 2, 4 and 8, each against one-thread libjpeg-turbo
// decoding the same picture, stored as a 4:2:0 JPEG, at full size. The
// decoder takes the rows between the picture's restart markers apart on the
// picture pool; the full size and the quarter also on one thread.
#include "ImageProcessing/JpegFileLoops.h"
#include "ImageProcessing/PicturePool.h"
#include "ImageProcessing/PixelConversion.h"
#include "Jpeg/support/JpegReference.h"
#include "Jpeg/support/JpegTestSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kWidth = 4000;
constexpr uint32_t kHeight = 3000;

// Built on first call and kept for the program's life, so the picture is made outside any timed
// loop and both streams encode the same pixels.
const std::vector<uint8_t>& Photo()
{
    static const std::vector<uint8_t> photo = JpegTestPhoto(kWidth, kHeight, 4);
    return photo;
}

const std::vector<uint8_t>& EffStream()
{
    // The lambda runs once; an encode whose final status is not 2 ends the program with abort, so
    // no benchmark ever times a bad stream.
    static const std::vector<uint8_t> stream = [] {
        const auto plane = JpegTestPlane(kWidth, kHeight);
        auto result = JpegEncodeOurs(Photo(), plane.data(), kWidth, kHeight, 2, 92, true);
        if (result.lastStatus != 2)
            std::abort();
        return result.stream;
    }();
    return stream;
}

const std::vector<uint8_t>& JpegStream()
{
    // Encoded at quality 92 like the stream above, so both sides decode pictures written at the
    // same quality setting.
    static const std::vector<uint8_t> stream = [] {
        JpegReferenceEncodeOptions options;
        options.quality = 92;
        std::vector<uint8_t> s;
        if (!JpegReferenceEncode(Photo().data(), kWidth, kHeight, options, s))
            std::abort();
        return s;
    }();
    return stream;
}

// Rows into one picture buffer made once, as libjpeg-turbo's side fills one.
class CPictureSink : public IJpegRowSink
{
public:
    // On the first decode the buffer grows to the decoded size. Later decodes of the same size
    // keep that storage, so only the copying of rows is timed.
    void OnSize(const DecodedSize& size, uint32_t components) override
    {
        m_rowBytes = size_t(size.width) * components;
        m_pixels.resize(m_rowBytes * size.height);
    }
    void OnRows(const uint8_t* rows, uint32_t firstRow, uint32_t count) override
    {
        // Rows are placed by firstRow, so a band lands at its own offset whatever count the
        // decoder hands over. The products are taken in size_t because m_rowBytes is size_t.
        std::memcpy(m_pixels.data() + firstRow * m_rowBytes, rows, count * m_rowBytes);
    }
    const uint8_t* Data() const { return m_pixels.data(); }

private:
    size_t m_rowBytes = 0;
    std::vector<uint8_t> m_pixels;
};

// With oneThread the pool is set to zero workers before timing. ResetPicturePool runs after the
// loop on both the normal and the failing path, since a failure only breaks out of the loop.
void DecodeEff(benchmark::State& state, uint32_t reduction, bool oneThread)
{
    const auto& stream = EffStream();
    CPictureSink sink;
    if (oneThread)
        SetPicturePoolWorkers(0);
    // BenchMain's reporter reads this counter: the pool's workers plus the calling thread, or 1
    // when the pool was emptied.
    state.counters["threads"] = oneThread ? 1 : PicturePool().WorkerCount() + 1;
    for (auto _ : state) {
        ResetCancel();
        // A new source each iteration, so every decode reads the stream from its start.
        CMemoryChunkSource source(stream);
        try {
            // The callback ignores both of its arguments and returns the same reduction for every
            // call.
            DecodeInChunks(source, sink, [reduction](uint32_t, uint32_t) { return int(reduction); });
        } catch (int) {
            state.SkipWithError("decoding failed");
            break;
        }
        benchmark::DoNotOptimize(sink.Data());
    }
    ResetPicturePool();
}

// Always decodes at full size, so every pair below times the same reference work. The reduced runs
// therefore show what reducing saves against one full decode.
void DecodeReference(benchmark::State& state)
{
    const auto& stream = JpegStream();
    for (auto _ : state) {
        JpegReferenceImage image;
        if (!JpegReferenceDecode(stream.data(), stream.size(), true, image))
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(image.pixels.data());
    }
}

} // namespace

// Each pair registers its own copy of the reference, so BenchMain prints one line per name. Real
// time is used because the pool's workers do not count in the calling thread's processor time.
BENCHMARK_CAPTURE(DecodeEff, full, 1u, false)
    ->Name("eff-decode-full/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeReference)
    ->Name("eff-decode-full/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The same full decode with the pool emptied, so it runs on one thread as the reference does.
BENCHMARK_CAPTURE(DecodeEff, fullOneThread, 1u, true)
    ->Name("eff-decode-full-one-thread/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeReference)
    ->Name("eff-decode-full-one-thread/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DecodeEff, half, 2u, false)
    ->Name("eff-decode-half/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeReference)
    ->Name("eff-decode-half/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DecodeEff, quarter, 4u, false)
    ->Name("eff-decode-quarter/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeReference)
    ->Name("eff-decode-quarter/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DecodeEff, quarterOneThread, 4u, true)
    ->Name("eff-decode-quarter-one-thread/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeReference)
    ->Name("eff-decode-quarter-one-thread/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DecodeEff, eighth, 8u, false)
    ->Name("eff-decode-eighth/ours")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DecodeReference)
    ->Name("eff-decode-eighth/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
