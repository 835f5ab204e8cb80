// Resize, blur and quarter turn of an A4 page at 360 dpi, ours against OpenCV,
// both on one thread and on the same pixels; the blur mask against our blur.
#include "OpenCvBlurKernel.h"

#include "Filters/FilterRegistry.h"
#include "Filters/UtilFilter.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <random>
#include <vector>

namespace {

// A4 at 360 dpi: 297 mm / 25.4 x 360 gives 4209, and 210 mm gives 2976, both rounded down.
constexpr int kPageWidth = 4209;
constexpr int kPageHeight = 2976;
constexpr int kCardWidth = 2097;
constexpr int kCardHeight = 1417;

cv::Mat RandomPage(int type)
{
    cv::Mat page(kPageHeight, kPageWidth, type);
    // The fixed seed gives every run, and both sides, the same pixels.
    cv::RNG rng(12345);
    // Smooth content with noise, closer to a photo than pure noise.
    cv::Mat small(kPageHeight / 16, kPageWidth / 16, type);
    rng.fill(small, cv::RNG::UNIFORM, 0, 256);
    cv::resize(small, page, page.size(), 0, 0, cv::INTER_LINEAR);
    cv::Mat noise(page.size(), type);
    // Noise from 0 to 15 is added on top. The 8-bit addition saturates, so bright pixels stop at
    // 255.
    rng.fill(noise, cv::RNG::UNIFORM, 0, 16);
    page += noise;
    return page;
}

// Built once on first call. Filters that change their source in place work on a clone of it.
const cv::Mat& Page32()
{
    static const cv::Mat page = RandomPage(CV_8UC4);
    return page;
}

const cv::Mat& Page24()
{
    static const cv::Mat page = RandomPage(CV_8UC3);
    return page;
}

ImageDescriptor Describe(const cv::Mat& m, int format)
{
    ImageDescriptor d;
    // Region and rectangle cover the whole matrix, so the filter sees the full page.
    d.width = d.regionWidth = d.rectRight = m.cols;
    d.height = d.regionHeight = d.rectBottom = m.rows;
    // The row length comes from the matrix step, so padded rows are still addressed correctly.
    d.rowBytes = static_cast<int32_t>(m.step[0]);
    d.pixels = const_cast<uint8_t*>(m.data);
    d.format = format;
    return d;
}

// A filter is built each iteration, so its construction is timed along with the work.
void RunOurs(benchmark::State& state, const cv::Mat& src, cv::Mat& dst, int format, int id, const void* block,
             int size)
{
    ImageDescriptor s = Describe(src, format);
    ImageDescriptor d = Describe(dst, format);
    for (auto _ : state) {
        UtilFilter filter(&s, dst.empty() ? nullptr : &d, id, size, block);
        // A nonzero result from construction is taken as is, and Execute is not called. Either
        // nonzero result ends the run.
        const int32_t rc = filter.GetLastResult() ? filter.GetLastResult() : filter.Execute(nullptr, 3, 0);
        if (rc != 0) {
            state.SkipWithError("filter failed");
            break;
        }
        benchmark::DoNotOptimize(dst.data);
    }
}

void ResizeOurs(benchmark::State& state, int mode)
{
    cv::Mat dst(kCardHeight, kCardWidth, CV_8UC4, cv::Scalar::all(0));
    // Eight bytes, the mode then zero, passed together with their size.
    const int32_t block[2] = {mode, 0};
    RunOurs(state, Page32(), dst, 8, UCF_ID_RESIZE, block, sizeof(block));
}

void ResizeOpenCv(benchmark::State& state, int interpolation)
{
    // This setting is process-wide in OpenCV, so every later OpenCV benchmark also runs on one
    // thread. The counter then reports 1 to BenchMain.
    cv::setNumThreads(1); // ours runs on one thread here
    state.counters["threads"] = cv::getNumThreads();
    const cv::Mat& src = Page32();
    cv::Mat dst(kCardHeight, kCardWidth, CV_8UC4);
    for (auto _ : state) {
        cv::resize(src, dst, dst.size(), 0, 0, interpolation);
        benchmark::DoNotOptimize(dst.data);
    }
}

void GaussOurs(benchmark::State& state, int radius)
{
    // The blur works in place, so each iteration blurs the previous output, as GaussOpenCv does
    // with its own clone.
    cv::Mat page = Page24().clone();
    cv::Mat none;
    const int32_t block[2] = {radius, 0};
    ImageDescriptor s = Describe(page, 4);
    for (auto _ : state) {
        UtilFilter filter(&s, nullptr, UCF_ID_SGAUSS, sizeof(block), block);
        if (filter.GetLastResult() || filter.Execute(nullptr, 3, 0)) {
            state.SkipWithError("filter failed");
            break;
        }
        benchmark::DoNotOptimize(page.data);
    }
}

void GaussOpenCv(benchmark::State& state, int radius)
{
    cv::setNumThreads(1); // ours runs on one thread here
    state.counters["threads"] = cv::getNumThreads();
    cv::Mat page = Page24().clone();
    // One kernel serves both directions. Pixels past the edge repeat the border pixels.
    const cv::Mat kernel = BlurKernel(radius);
    for (auto _ : state) {
        cv::sepFilter2D(page, page, -1, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(page.data);
    }
}

// The blur mask with a grey mask: the blur plus one mixing pass per row.
void BlurMaskOurs(benchmark::State& state, int radius)
{
    cv::Mat page = Page24().clone();
    cv::Mat mask(page.size(), CV_8UC1);
    // Seed 7 gives a grey mask of random values from 0 to 255 over every pixel.
    cv::RNG(7).fill(mask, cv::RNG::UNIFORM, 0, 256);
    const int32_t block[4] = {radius, 0, 0, 100};
    ImageDescriptor s = Describe(page, 4);
    ImageDescriptor m = Describe(mask, 1);
    for (auto _ : state) {
        UtilFilter filter(&s, nullptr, UCF_ID_BLURMASK, sizeof(block), block);
        // The checks short-circuit: once a step returns nonzero, the later steps are skipped and
        // the run fails.
        if (filter.GetLastResult() || filter.SetSecondImage(sizeof(m), &m) || filter.Execute(nullptr, 3, 0)) {
            state.SkipWithError("filter failed");
            break;
        }
        benchmark::DoNotOptimize(page.data);
    }
}

void RotateOurs(benchmark::State& state)
{
    // Rows and columns are swapped: a quarter turn makes the page 2976 wide and 4209 tall.
    cv::Mat dst(kPageWidth, kPageHeight, CV_8UC4, cv::Scalar::all(0));
    const int32_t mode = 0;
    RunOurs(state, Page32(), dst, 8, UCF_ID_ROTATE, &mode, sizeof(mode));
}

void RotateOpenCv(benchmark::State& state)
{
    cv::setNumThreads(1); // ours runs on one thread here
    state.counters["threads"] = cv::getNumThreads();
    cv::Mat dst(kPageWidth, kPageHeight, CV_8UC4);
    for (auto _ : state) {
        cv::rotate(Page32(), dst, cv::ROTATE_90_CLOCKWISE);
        benchmark::DoNotOptimize(dst.data);
    }
}

void Register()
{
    // Each of our resize modes is paired with the OpenCV interpolation it is compared with: 0 with
    // linear, 1 with cubic, 2 with area.
    const struct
    {
        const char* name;
        int mode;
        int interpolation;
    } resizes[] = {{"resize-mode0", 0, cv::INTER_LINEAR},
                   {"resize-mode1", 1, cv::INTER_CUBIC},
                   {"resize-mode2", 2, cv::INTER_AREA}};
    for (const auto& r : resizes) {
        // Copied out so the lambdas capture plain values that outlive the loop variable.
        const int mode = r.mode, interpolation = r.interpolation;
        // The name ends in "/ours" or "/opencv", so BenchMain pairs the two runs. The temporary
        // string only has to live through the call, which stores its own copy.
        benchmark::RegisterBenchmark((std::string(r.name) + "/ours").c_str(), [mode](benchmark::State& s) {
            ResizeOurs(s, mode);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string(r.name) + "/opencv").c_str(), [interpolation](
                                                                                    benchmark::State& s) {
            ResizeOpenCv(s, interpolation);
        })->Unit(benchmark::kMillisecond);
    }
    // Three radii, each registered as a gauss-rN pair.
    for (int radius : {2, 10, 100}) {
        const std::string name = "gauss-r" + std::to_string(radius);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), [radius](benchmark::State& s) {
            GaussOurs(s, radius);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((name + "/opencv").c_str(), [radius](benchmark::State& s) {
            GaussOpenCv(s, radius);
        })->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("blurmask-r100/ours", [](benchmark::State& s) {
        BlurMaskOurs(s, 100);
    })->Unit(benchmark::kMillisecond);
    // Paired with our own blur at the same radius, so the ratio is the extra cost of mixing
    // through the mask.
    benchmark::RegisterBenchmark("blurmask-r100/sgauss", [](benchmark::State& s) {
        GaussOurs(s, 100);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rotate/ours", RotateOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rotate/opencv", RotateOpenCv)->Unit(benchmark::kMillisecond);
}

// The initialiser calls Register during static initialisation, before main hands control to the
// benchmark library.
const bool kRegistered = (Register(), true);

} // namespace
