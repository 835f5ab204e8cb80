// Masked drawing and nearest-pixel shrinking of a 4000 x 3000 picture against
// Qt doing the same work. The masked drawing shares its rows out to the
// picture pool's workers and the calling thread; QPainter draws on one thread.
// Its line names the vector path the blend took.
#include "Filters/CpuFeatures.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/PicturePool.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;

// A picture with a mask of soft edges, opaque and transparent areas: every
// path of the blend is taken.
struct MaskedPicture
{
    CImage source;
    CImage dest;
    QImage argb;
    QImage destQ;

    // Both pictures are filled from the same random stream with seed 7. Each CImage row goes to
    // Qt's mirrored scanline, kHeight - 1 - row.
    MaskedPicture()
    {
        source.Create(kWidth, kHeight);
        source.CreateMask();
        dest.Create(kWidth, kHeight);
        destQ = QImage(kWidth, kHeight, QImage::Format_RGB32);
        argb = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
        std::mt19937 random(7);
        auto* src = reinterpret_cast<std::uint32_t*>(source.GetBits());
        auto* mask = reinterpret_cast<std::uint32_t*>(source.GetMask()->GetBits());
        auto* dst = reinterpret_cast<std::uint32_t*>(dest.GetBits());
        for (int row = 0; row < kHeight; ++row) {
            auto* line = reinterpret_cast<std::uint32_t*>(argb.scanLine(kHeight - 1 - row));
            auto* destLine = reinterpret_cast<std::uint32_t*>(destQ.scanLine(kHeight - 1 - row));
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t i = static_cast<std::size_t>(row) * kWidth + x;
                const std::uint32_t colour = random() & 0xFFFFFF;
                // Bands 200 columns wide cycle through four kinds: mask 0, mask 255, and two bands
                // of a gradient. At x = 450, row 0, the mask is 3150 & 0xFF = 78.
                const int band = (x / 200) % 4;
                const unsigned m = band == 0 ? 0 : band == 1 ? 255 : (x * 7 + row) & 0xFF;
                src[i] = colour;
                // The mask byte is repeated into the three low bytes.
                mask[i] = m * 0x010101u;
                dst[i] = random() & 0xFFFFFF;
                // Qt's copy of the destination gets an opaque alpha byte, as Format_RGB32 expects.
                destLine[x] = dst[i] | 0xFF000000u;
                // Qt's alpha is 255 minus the mask, so mask 0 gives a fully opaque source pixel
                // and mask 255 a fully transparent one.
                const unsigned a = 255 - m;
                // Premultiplied: each channel is scaled by alpha. A channel of 200 at a = 177
                // gives 200 * 177 / 255 = 138.
                const unsigned r = ((colour >> 16) & 0xFF) * a / 255, g = ((colour >> 8) & 0xFF) * a / 255,
                               b = (colour & 0xFF) * a / 255;
                line[x] = (a << 24) | (r << 16) | (g << 8) | b;
            }
        }
    }
};

MaskedPicture& Masked()
{
    static MaskedPicture picture;
    return picture;
}

void BM_DrawMaskedOurs(benchmark::State& state)
{
    MaskedPicture& p = Masked();
    for (auto _ : state) {
        p.source.DrawMasked(&p.dest, 0, 0, kWidth, kHeight, 0, 0);
        benchmark::DoNotOptimize(p.dest.GetBits());
    }
    // Set after the loop: the pool's workers plus the calling thread, read by BenchMain's
    // reporter.
    state.counters["threads"] = PicturePool().WorkerCount() + 1;
    // The label names the vector level the blend used and the level the processor offers, so a
    // printed line shows when the two differ.
    state.SetLabel(std::string("blend path ") + FilterCpu::LevelName(FilterCpu::ActiveLevel()) +
                   " (processor offers " + FilterCpu::LevelName(FilterCpu::ProcessorLevel()) + ")");
}

void BM_DrawMaskedQPainter(benchmark::State& state)
{
    MaskedPicture& p = Masked();
    for (auto _ : state) {
        // A new painter each iteration. end() finishes the drawing before the result is touched.
        QPainter painter(&p.destQ);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(0, 0, p.argb);
        painter.end();
        benchmark::DoNotOptimize(p.destQ.bits());
    }
}

struct StretchInput
{
    std::vector<std::uint32_t> buffer;
    QImage picture;
    CImage target;

    // One random buffer is the source for ours and, row-mirrored, for Qt, so both sides shrink the
    // same pixels.
    StretchInput() : buffer(static_cast<std::size_t>(kWidth) * kHeight)
    {
        std::mt19937 random(11);
        for (auto& p : buffer)
            p = random() & 0xFFFFFF;
        picture = QImage(kWidth, kHeight, QImage::Format_RGB32);
        for (int row = 0; row < kHeight; ++row)
            std::memcpy(picture.scanLine(kHeight - 1 - row),
                        buffer.data() + static_cast<std::size_t>(row) * kWidth, kWidth * 4);
        // 1000 x 750 is a quarter of each side of the source.
        target.Create(1000, 750);
    }
};

StretchInput& Stretch()
{
    static StretchInput input;
    return input;
}

void BM_StretchOurs(benchmark::State& state)
{
    StretchInput& s = Stretch();
    for (auto _ : state) {
        // Ours writes into a target made once, while the Qt side returns a new picture each
        // iteration, so Qt's allocation is timed.
        s.target.StretchDIBitsFrom(0, 0, 1000, 750, 0, 0, kWidth, kHeight, 32, kWidth, kHeight,
                                   s.buffer.data(), SRCCOPY);
        benchmark::DoNotOptimize(s.target.GetBits());
    }
}

void BM_StretchQImage(benchmark::State& state)
{
    StretchInput& s = Stretch();
    for (auto _ : state) {
        // FastTransformation is Qt's nearest-pixel scaling, the same kind of shrink as ours.
        QImage scaled = s.picture.scaled(1000, 750, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.bits());
    }
}

} // namespace

BENCHMARK(BM_DrawMaskedOurs)->Name("drawmasked/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DrawMaskedQPainter)->Name("drawmasked/qpainter")->Unit(benchmark::kMillisecond)->UseRealTime();
// Unlike the drawing pair, the stretch pair is registered without UseRealTime.
BENCHMARK(BM_StretchOurs)->Name("stretch/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StretchQImage)->Name("stretch/qimage")->Unit(benchmark::kMillisecond);
