// jpeg-scan-budget: reading a 4000 x 4000 progressive JPEG of 500 scans, each
// after the first an end-of-band run over every block (a few bytes that ask
// for the whole picture's blocks again), against reading a real progressive
// photo of the same size that libjpeg codes here, both through the editor's
// JPEG reader. What a file may cost is bounded by the work it asks for, so
// the repeats should cost about one photo, read or refused.
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"
#include "Jpeg/support/PhotoJpeg.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 4000;
constexpr int kScans = 500;

// Removed when the program ends.
struct TemporaryFiles
{
    std::vector<std::string> paths;
    ~TemporaryFiles()
    {
        for (const std::string& path : paths)
            std::remove(path.c_str());
    }
};

std::string Written(const std::string& suffix, const std::vector<std::uint8_t>& bytes)
{
    static TemporaryFiles written;
    if (bytes.empty()) {
        std::fprintf(stderr, "jpeg-scan-budget: libjpeg could not code %s\n", suffix.c_str());
        std::abort();
    }
    const std::string path = BenchTempPath(suffix);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    written.paths.push_back(path);
    return path;
}

const std::string& RepeatedScans()
{
    static const std::string path = Written("-scans.jpg", RepeatedScanJpeg(kSide, kSide, kScans, true));
    return path;
}

const std::string& ProgressivePhoto()
{
    static const std::string path = [] {
        PhotoCoding coding;
        coding.progressive = true;
        return Written("-progressive.jpg", PhotoJpeg(kSide, kSide, coding, 7));
    }();
    return path;
}

// Whether the file is read or refused, the time to learn it is what counts.
void ScansOurs(benchmark::State& state)
{
    const std::string& path = RepeatedScans();
    int result = -1;
    for (auto _ : state) {
        CImage image;
        result = CJpegFile().Read(path, &image);
        benchmark::DoNotOptimize(image.GetBits());
    }
    state.SetLabel(std::string(result == 0 ? "read" : "refused") + ", " + std::to_string(kScans) +
                   " scans in " + std::to_string(std::filesystem::file_size(path)) + " bytes");
}

void PhotoReference(benchmark::State& state)
{
    const std::string& path = ProgressivePhoto();
    for (auto _ : state) {
        CImage image;
        if (CJpegFile().Read(path, &image) != 0 || image.GetWidth() != kSide)
            state.SkipWithError("photo not read");
        benchmark::DoNotOptimize(image.GetBits());
    }
}

} // namespace

BENCHMARK(ScansOurs)->Name("jpeg-scan-budget/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PhotoReference)
    ->Name("jpeg-scan-budget/progressive-photo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
