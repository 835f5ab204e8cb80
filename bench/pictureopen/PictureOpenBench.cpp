// Pages of one or two pictures and the placing of one photo, made here from
// photos as phones make them (4000 x 3000, 4:2:0, quality 92, noisy, several
// MB), each against libjpeg-turbo decoding the same sources at full size on
// one thread:
// - open-one: opening a saved page whose one picture is a frame picture with
//   its transparency mask (an EFF file), against decoding its source photo;
// - open-postcard: a page of that frame picture and a photo in a photo frame,
//   against decoding both source photos;
// - place-one: a photo put into an empty photo frame, against decoding it;
//   place-one-turned the same photo recording that it stands turned (Exif
//   orientation 6, as phones mark a photo taken upright), which the frame
//   keeps turned upright in its blocks.
#include "App/DocumentFileKinds.h"
#include "App/support/DocumentFakes.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/PicturePool.h"
#include "Jpeg/support/JpegReference.h"
#include "Jpeg/support/JpegTestSupport.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include "BenchSupport.h"
#include "DocumentBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kA4 = 3;

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "picture open bench: %s\n", what);
    std::abort();
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The stream with an Exif segment recording `orientation` after its start of
// image, as a phone writes it (little-endian, one directory entry).
std::vector<std::uint8_t> WithOrientation(const std::vector<std::uint8_t>& jpeg, int orientation)
{
    const std::uint8_t segment[] = {0xFF,
                                    0xE1,
                                    0x00,
                                    0x22,
                                    'E',
                                    'x',
                                    'i',
                                    'f',
                                    0,
                                    0,
                                    'I',
                                    'I',
                                    42,
                                    0,
                                    8,
                                    0,
                                    0,
                                    0,
                                    1,
                                    0,
                                    0x12,
                                    0x01,
                                    3,
                                    0,
                                    1,
                                    0,
                                    0,
                                    0,
                                    static_cast<std::uint8_t>(orientation),
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0,
                                    0};
    std::vector<std::uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    out.insert(out.end(), std::begin(segment), std::end(segment));
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

// The two source photos, the frame picture made from the first with a mask,
// and the second photo marked as turned, written once per process.
struct Pictures
{
    fs::path folder;
    std::vector<std::vector<std::uint8_t>> photoBytes;
    std::vector<std::string> photos;
    std::string frame;
    std::string turned;
};

const Pictures& Sources()
{
    static const Pictures pictures = [] {
        Pictures p;
        p.folder = BenchTempPath("-pictureopen");
        fs::create_directories(p.folder);
        JpegReferenceEncodeOptions options;
        options.quality = 92;
        std::vector<std::uint8_t> firstRgb;
        for (int i = 0; i < 2; ++i) {
            std::vector<std::uint8_t> rgb = JpegTestPhoto(kWidth, kHeight, 7 + i);
            std::vector<std::uint8_t> stream;
            if (!JpegReferenceEncode(rgb.data(), kWidth, kHeight, options, stream))
                Fail("photo not encoded");
            const fs::path photo = p.folder / ("photo" + std::to_string(i) + ".jpg");
            WriteBytes(photo, stream);
            p.photos.push_back(photo.string());
            p.photoBytes.push_back(std::move(stream));
            if (i == 0)
                firstRgb = std::move(rgb);
        }
        p.turned = (p.folder / "turned.jpg").string();
        WriteBytes(p.turned, WithOrientation(p.photoBytes[1], 6));
        // Bottom-up B, G, R and the mask value, as a frame picture's file holds them.
        const std::vector<std::uint8_t> mask = JpegTestPlane(kWidth, kHeight);
        std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
        std::vector<std::uint8_t> plane(std::size_t(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const std::size_t from = std::size_t(kHeight - 1 - y) * kWidth;
            for (int x = 0; x < kWidth; ++x) {
                const std::size_t at = std::size_t(y) * kWidth + x;
                const std::uint8_t* s = &firstRgb[(from + x) * 3];
                pixels[at * 4] = s[2];
                pixels[at * 4 + 1] = s[1];
                pixels[at * 4 + 2] = s[0];
                pixels[at * 4 + 3] = mask[from + x];
                plane[at] = mask[from + x];
            }
        }
        p.frame = (p.folder / "frame.eff").string();
        if (CEFFFile().WriteBuffer(p.frame, pixels.data(), plane.data(), kWidth, kHeight) != 0)
            Fail("frame picture not written");
        return p;
    }();
    return pictures;
}

// The frame picture over the whole page and, for a postcard, the second
// photo in a photo frame on it; saved once, as the editor saves it.
std::string SavedPage(bool postcard)
{
    const Pictures& pictures = Sources();
    const std::string path = BenchTempPath(postcard ? "-postcard.zvd" : "-one.zvd");
    DocumentSession session;
    if (!session.Document().NewSingleLayout(kA4, 0, 0))
        Fail("no A4 page");
    CLayoutManager& layout = session.Layout();
    const RECT page = layout.GetPrintableRect();
    auto back = std::make_unique<CBackgroundImageFrameItem>();
    if (back->LoadImage(pictures.frame) != ImageLoadOk || !Put(layout, std::move(back), page))
        Fail("frame picture not placed");
    if (postcard) {
        auto frame = std::make_unique<CInsertImageFrameItem>();
        frame->SetFrameNumber(1);
        const int w = page.right - page.left;
        const int h = page.bottom - page.top;
        const RECT cell{page.left + w / 8, page.top + h / 8, page.left + w / 2, page.top + h / 2};
        if (frame->LoadImage(pictures.photos[1]) != ImageLoadOk || !Put(layout, std::move(frame), cell))
            Fail("photo not placed");
    }
    if (session.kinds.SaveZvdDocument(session.Document(), path) != 0)
        Fail("page not saved");
    return path;
}

const std::string& SavedOne()
{
    static const std::string path = SavedPage(false);
    return path;
}

const std::string& SavedPostcard()
{
    static const std::string path = SavedPage(true);
    return path;
}

void Open(benchmark::State& state, const std::string& path, int items)
{
    state.counters["threads"] = PicturePool().WorkerCount() + 1;
    DocumentSession session;
    for (auto _ : state) {
        session.Document().ResetLayout();
        if (session.kinds.LoadZvdDocument(session.Document(), path) != 1 ||
            session.Layout().GetItemCount(-1, -1, nullptr) != items)
            state.SkipWithError("open failed");
    }
}

void OpenOne(benchmark::State& state)
{
    Open(state, SavedOne(), 1);
}

void OpenPostcard(benchmark::State& state)
{
    Open(state, SavedPostcard(), 2);
}

void Place(benchmark::State& state, const std::string& photo, int width)
{
    state.counters["threads"] = PicturePool().WorkerCount() + 1;
    DocumentSession session;
    if (!session.Document().NewSingleLayout(kA4, 0, 0))
        state.SkipWithError("no A4 page");
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<CInsertImageFrameItem>();
        state.ResumeTiming();
        const int placed = frame->LoadImage(photo);
        // A turn in the blocks drops the partial edge blocks it brings to the left.
        if (placed != ImageLoadOk || frame->GetPictureSize().cx > width ||
            frame->GetPictureSize().cx < width - 15) {
            state.SkipWithError(("placing failed: " + std::to_string(placed) + ", " +
                                 std::to_string(frame->GetPictureSize().cx) + " wide")
                                    .c_str());
            break;
        }
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
}

void PlaceOne(benchmark::State& state)
{
    Place(state, Sources().photos[1], kWidth);
}

void PlaceOneTurned(benchmark::State& state)
{
    Place(state, Sources().turned, kHeight);
}

// libjpeg-turbo decoding the given source photos from memory one after another.
void DecodeReference(benchmark::State& state, const std::vector<int>& photos)
{
    const Pictures& pictures = Sources();
    for (auto _ : state) {
        for (const int i : photos) {
            const std::vector<std::uint8_t>& file = pictures.photoBytes[std::size_t(i)];
            JpegReferenceImage image;
            if (!JpegReferenceDecode(file.data(), file.size(), true, image) || image.width != kWidth)
                state.SkipWithError("decoding failed");
            benchmark::DoNotOptimize(image.pixels.data());
        }
    }
}

void OpenOneReference(benchmark::State& state)
{
    DecodeReference(state, {0});
}

void OpenPostcardReference(benchmark::State& state)
{
    DecodeReference(state, {0, 1});
}

void PlaceOneReference(benchmark::State& state)
{
    DecodeReference(state, {1});
}

void PlaceOneTurnedReference(benchmark::State& state)
{
    DecodeReference(state, {1});
}

} // namespace

BENCHMARK(OpenOne)->Name("open-one/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenOneReference)->Name("open-one/libjpeg-turbo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenPostcard)->Name("open-postcard/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenPostcardReference)
    ->Name("open-postcard/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PlaceOne)->Name("place-one/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlaceOneReference)->Name("place-one/libjpeg-turbo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlaceOneTurned)->Name("place-one-turned/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlaceOneTurnedReference)
    ->Name("place-one-turned/libjpeg-turbo")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
