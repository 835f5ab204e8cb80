// A feathered polygon of the transparency editor: 40 vertices spanning about
// 3000 x 2000, blurred by 50 and merged into a 4000 x 3000 mask, against
// OpenCV on one thread filling the polygon into an 8-bit working area,
// blurring it with the same kernel and taking the maximum into the mask.
#include "OpenCvBlurKernel.h"

#include "Dialogs/TransparencyShapeMakers.h"
#include "Dialogs/TransparencyShapes.h"
#include "ImageProcessing/BitmapInfo.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace {

// The mask is 4000 x 3000 and kBlur is both the blur size and the margin added on every side of
// the shape's bounds, so the blurred edge stays inside the working area.
constexpr int kMaskWidth = 4000;
constexpr int kMaskHeight = 3000;
constexpr int kBlur = 50;
constexpr int kVertices = 40;

// A star-like outline of 40 vertices in (500, 500)-(3500, 2500).
std::vector<POINT> Outline()
{
    std::vector<POINT> points;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < kVertices; ++i) {
        // Even vertices lie on an ellipse of radii 1500 x 1000 about (2000, 1500) and odd ones at
        // 0.7 of it, which makes the points: i = 0 gives (3500, 1500), i = 10 gives (2000, 2500)
        // and i = 1 is pulled inward.
        const double angle = 2 * pi * i / kVertices;
        const double reach = i % 2 ? 0.7 : 1.0;
        points.push_back(POINT{static_cast<int>(std::lround(2000 + 1500 * reach * std::cos(angle))),
                               static_cast<int>(std::lround(1500 + 1000 * reach * std::sin(angle)))});
    }
    return points;
}

// Needs at least one point, since it seeds from points[0]; right and bottom are the largest
// coordinates themselves, not one past them, so the Outline gives (500, 500)-(3500, 2500).
RECT Bounds(const std::vector<POINT>& points)
{
    RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const POINT& p : points) {
        r.left = std::min(r.left, p.x);
        r.top = std::min(r.top, p.y);
        r.right = std::max(r.right, p.x);
        r.bottom = std::max(r.bottom, p.y);
    }
    return r;
}

void PolygonOurs(benchmark::State& state)
{
    const std::vector<POINT> points = Outline();
    const RECT shape = Bounds(points);
    // The working area is the bounds plus kBlur on each side: 3000 + 100 by 2000 + 100, that is
    // 3100 x 2100.
    const ShapeCoverageArea area{shape.right - shape.left + 2 * kBlur, shape.bottom - shape.top + 2 * kBlur,
                                 kBlur};
    // Mask rows are laid out with the aligned stride, which MergeCoverage takes separately from
    // the width.
    const int stride = AlignRowBytes(kMaskWidth);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * kMaskHeight, 0);
    for (auto _ : state) {
        // Coverage is built anew inside the timed loop, matching the OpenCV case, which allocates
        // its working area on each iteration.
        PageBuffer coverage = MakePolygonCoverage(points, shape, area, 255, nullptr);
        // The area's origin is (450, 450), so it spans x 450..3549 and y 450..2549, inside the
        // mask.
        MergeCoverage(mask.data(), kMaskWidth, kMaskHeight, stride, coverage.get(), area.width, area.height,
                      shape.left - kBlur, shape.top - kBlur, 0);
        benchmark::DoNotOptimize(mask.data());
    }
}

void PolygonOpenCv(benchmark::State& state)
{
    cv::setNumThreads(1); // ours runs on one thread here
    // Reports the thread count OpenCV actually uses, so the result shows that the single-thread
    // setting took.
    state.counters["threads"] = cv::getNumThreads();
    const std::vector<POINT> points = Outline();
    const RECT shape = Bounds(points);
    const int W = shape.right - shape.left + 2 * kBlur;
    const int H = shape.bottom - shape.top + 2 * kBlur;
    std::vector<cv::Point> local;
    for (const POINT& p : points)
        local.emplace_back(p.x - shape.left + kBlur, p.y - shape.top + kBlur);
    const cv::Mat kernel = BlurKernel(kBlur);
    cv::Mat mask(kMaskHeight, kMaskWidth, CV_8UC1, cv::Scalar(0));
    for (auto _ : state) {
        // Zeroed afresh each iteration, because fillPoly writes only inside the polygon and the
        // blur overwrites work in place.
        cv::Mat work(H, W, CV_8UC1, cv::Scalar(0));
        const cv::Point* outline = local.data();
        const int count = static_cast<int>(local.size());
        cv::fillPoly(work, &outline, &count, 1, cv::Scalar(255), cv::LINE_8);
        // Depth -1 keeps 8 bits and anchor (-1, -1) centres the kernel; the same kernel runs along
        // rows and columns, with edge pixels replicated outward.
        cv::sepFilter2D(work, work, -1, kernel, kernel, cv::Point(-1, -1), 0, cv::BORDER_REPLICATE);
        // A view that shares the mask's pixels, Rect(450, 450, 3100, 2100), so writing to target
        // writes into the mask.
        cv::Mat target = mask(cv::Rect(shape.left - kBlur, shape.top - kBlur, W, H));
        cv::max(target, work, target);
        benchmark::DoNotOptimize(mask.data);
    }
}

} // namespace

BENCHMARK(PolygonOurs)->Name("transparency-polygon/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PolygonOpenCv)->Name("transparency-polygon/opencv")->Unit(benchmark::kMillisecond);
