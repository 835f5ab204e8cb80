// A whole A4 page of 20 pictures of 4000 x 3000 (10 photos in photo frames,
// 10 frame pictures with transparency masks, each mask edited) and 20 lines,
// made here:
// - opening the saved editor document, against libjpeg-turbo decoding its 20
//   pictures from memory one after another on one thread; ours decodes them
//   on the picture pool. Its line also gives the peak memory of a process
//   that does nothing but that open (this program again, run for it alone);
// - the first save, which encodes every frame picture (on the picture pool)
//   and copies every photo, against libjpeg-turbo encoding those 10 frame
//   pictures with their masks from memory to memory on one thread;
// - saving the page again unchanged, against that first save;
// - drawing the opened page at the whole-page zoom into a window of 1200 x 900
//   (as the view renders it on every scroll and drag step, the pictures shown
//   smaller through their averaged copies), against QPainter drawing the same
//   display pictures smoothly scaled into the same places.
#include "App/DocumentFileKinds.h"
#include "App/support/DocumentFakes.h"
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/PicturePool.h"
#include "Jpeg/support/JpegReference.h"
#include "Jpeg/support/JpegTestSupport.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/ImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"

#include "BenchSupport.h"
#include "DocumentBenchSupport.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kWidth = 4000;
constexpr int kHeight = 3000;
constexpr int kPictures = 10; // of each kind
constexpr int kLines = 20;
constexpr int kA4 = 3;

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "page bench: %s\n", what);
    std::abort();
}

std::vector<std::uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Bottom-up B, G, R and the mask value, as the frame pictures' files hold them.
std::vector<std::uint8_t> FramePixels(int index)
{
    const std::vector<std::uint8_t> rgb = JpegTestPhoto(kWidth, kHeight, 100 + index);
    const std::vector<std::uint8_t> plane = JpegTestPlane(kWidth, kHeight);
    std::vector<std::uint8_t> pixels(std::size_t(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        const std::size_t from = std::size_t(kHeight - 1 - y) * kWidth;
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * kWidth + x) * 4];
            const std::uint8_t* s = &rgb[(from + x) * 3];
            p[0] = s[2];
            p[1] = s[1];
            p[2] = s[0];
            p[3] = plane[from + x];
        }
    }
    return pixels;
}

// The pictures the page is made of, written once per process.
struct Pictures
{
    fs::path folder;
    std::vector<std::string> photos;
    std::vector<std::string> frames;
};

const Pictures& Sources()
{
    static const Pictures pictures = [] {
        Pictures p;
        p.folder = BenchTempPath("-page");
        fs::create_directories(p.folder);
        for (int i = 0; i < kPictures; ++i) {
            std::vector<std::uint8_t> stream;
            JpegReferenceEncodeOptions options;
            if (!JpegReferenceEncode(JpegTestPhoto(kWidth, kHeight, 1 + i).data(), kWidth, kHeight, options,
                                     stream))
                Fail("photo not encoded");
            const fs::path photo = p.folder / ("photo" + std::to_string(i) + ".jpg");
            std::ofstream(photo, std::ios::binary)
                .write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));
            p.photos.push_back(photo.string());
            const fs::path frame = p.folder / ("frame" + std::to_string(i) + ".eff");
            const std::vector<std::uint8_t> pixels = FramePixels(i);
            std::vector<std::uint8_t> plane(std::size_t(kWidth) * kHeight);
            for (std::size_t at = 0; at < plane.size(); ++at)
                plane[at] = pixels[at * 4 + 3];
            if (CEFFFile().WriteBuffer(frame.string(), pixels.data(), plane.data(), kWidth, kHeight) != 0)
                Fail("frame picture not written");
            p.frames.push_back(frame.string());
        }
        return p;
    }();
    return pictures;
}

// A frame picture's mask edited as the transparency view does, so that the
// first save must encode it.
bool EditMask(CBackgroundImageFrameItem& item)
{
    CBMPFile bmp;
    std::uint8_t* raw = nullptr;
    SIZE size{};
    if (bmp.ReadRaw32(item.GetImageFileName2(), &raw, &size) != 0)
        return false;
    const PageBuffer pixels(raw);
    for (int x = 0; x < size.cx; ++x)
        pixels.get()[std::size_t(x) * 4 + 3] = 0;
    if (bmp.WriteRaw32(item.GetImageFileName2(), pixels.get(), size.cx, size.cy) != 0)
        return false;
    item.WorkingCopyRewritten();
    return true;
}

// Photo frames and frame pictures in a grid of 4 x 5 cells, lines between.
bool BuildPage(DocumentSession& session)
{
    const Pictures& pictures = Sources();
    if (!session.Document().NewSingleLayout(kA4, 0, 0)) {
        std::fprintf(stderr, "page bench: no A4 page\n");
        return false;
    }
    CLayoutManager& layout = session.Layout();
    const RECT page = layout.GetPrintableRect();
    const int cellW = (page.right - page.left) / 4;
    const int cellH = (page.bottom - page.top) / 5;
    for (int i = 0; i < 2 * kPictures; ++i) {
        const RECT cell{page.left + (i % 4) * cellW + 4, page.top + (i / 4) * cellH + 4,
                        page.left + (i % 4 + 1) * cellW - 4, page.top + (i / 4 + 1) * cellH - 4};
        if (i % 2 == 0) {
            auto frame = std::make_unique<CInsertImageFrameItem>();
            frame->SetFrameNumber(i / 2 + 1);
            if (frame->LoadImage(pictures.photos[std::size_t(i / 2)]) != ImageLoadOk ||
                !Put(layout, std::move(frame), cell)) {
                std::fprintf(stderr, "page bench: photo %d not placed\n", i / 2);
                return false;
            }
        } else {
            auto back = std::make_unique<CBackgroundImageFrameItem>();
            if (back->LoadImage(pictures.frames[std::size_t(i / 2)]) != ImageLoadOk || !EditMask(*back) ||
                !Put(layout, std::move(back), cell)) {
                std::fprintf(stderr, "page bench: frame picture %d not placed\n", i / 2);
                return false;
            }
        }
    }
    for (int i = 0; i < kLines; ++i) {
        auto line = std::make_unique<CLineItem>();
        line->SetWidth(1 + i % 3);
        line->SetColor(RGB(10 * i, 0, 0));
        const int y = page.top + 2 + i * ((page.bottom - page.top - 4) / kLines);
        if (!Put(layout, std::move(line), RECT{page.left + 2, y, page.right - 2, y}))
            return false;
    }
    return true;
}

// A page saved once, for the open and its reference.
struct SavedPage
{
    std::string path;
    std::vector<std::vector<std::uint8_t>> files; // the pictures of the companion folder
};

const SavedPage& Saved()
{
    static const SavedPage saved = [] {
        SavedPage s;
        s.path = BenchTempPath("-page-saved.zvd");
        DocumentSession session;
        if (!BuildPage(session))
            Fail("page not made");
        if (session.kinds.SaveZvdDocument(session.Document(), s.path) != 0)
            Fail("page not saved");
        for (const auto& entry : fs::directory_iterator(fs::path(s.path).replace_extension()))
            if (entry.path().extension() == ".jpg" || entry.path().extension() == ".eff")
                s.files.push_back(Bytes(entry.path()));
        if (s.files.size() != 2 * kPictures)
            Fail("pictures missing from the saved page");
        return s;
    }();
    return saved;
}

constexpr const char* kOpenAloneVariable = "ZAV_PAGE_BENCH_OPEN_ALONE";
constexpr double kDecodedMiB = 2.0 * kPictures * kWidth * kHeight * 4 / (1024.0 * 1024.0);

// The process's peak resident memory. Not getrusage's, which carries over
// the peak of the program that started this one.
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        long kib = 0;
        if (key == "VmHWM:" && status >> kib)
            return kib;
    }
    return 0;
}

// In the process run for it alone: one open of the page named by the
// environment, and the peak memory before and after it written to stdout.
[[noreturn]] void OpenAlone(const char* path)
{
    {
        DocumentSession session;
        session.Document().ResetLayout();
        const long before = PeakKiB();
        const int loaded = session.kinds.LoadZvdDocument(session.Document(), path);
        std::printf("open-alone %d %ld %ld\n", loaded, before, PeakKiB());
        std::fflush(stdout);
    }
    std::_Exit(0);
}

// The peak memory of a process that only opens the saved page, as a label.
std::string OpenAlonePeak(const std::string& path)
{
    const std::string report = BenchTempPath("-open-alone.txt");
    const std::string filter = "--benchmark_filter=^page-open/ours";
    const std::string variable = std::string(kOpenAloneVariable) + "=" + path;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    env.push_back(const_cast<char*>(variable.c_str()));
    env.push_back(nullptr);
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(filter.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, report.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, self, &actions, nullptr, argv, env.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child)
        return "open alone: not measured";
    std::ifstream in(report);
    std::string word;
    int loaded = 0;
    long before = 0, peak = 0;
    while (in >> word)
        if (word == "open-alone" && in >> loaded >> before >> peak)
            break;
    fs::remove(report);
    if (loaded != 1 || peak <= 0)
        return "open alone: not measured";
    char label[200];
    std::snprintf(label, sizeof label,
                  "open alone: peak RSS %.0f MiB, %.0f MiB before the open, pictures decoded %.0f MiB",
                  peak / 1024.0, before / 1024.0, kDecodedMiB);
    return label;
}

void OpenOurs(benchmark::State& state)
{
    if (const char* alone = std::getenv(kOpenAloneVariable))
        OpenAlone(alone);
    const SavedPage& saved = Saved();
    state.SetLabel(OpenAlonePeak(saved.path));
    state.counters["threads"] = PicturePool().WorkerCount() + 1;
    DocumentSession session;
    for (auto _ : state) {
        session.Document().ResetLayout();
        if (session.kinds.LoadZvdDocument(session.Document(), saved.path) != 1 ||
            session.Layout().GetItemCount(-1, -1, nullptr) != 2 * kPictures + kLines)
            state.SkipWithError("open failed");
    }
}

void OpenReference(benchmark::State& state)
{
    const SavedPage& saved = Saved();
    for (auto _ : state) {
        for (const auto& file : saved.files) {
            JpegReferenceImage image;
            if (!JpegReferenceDecode(file.data(), file.size(), true, image) || image.width != kWidth)
                state.SkipWithError("decoding failed");
            benchmark::DoNotOptimize(image.pixels.data());
        }
    }
}

// The first save of a page just made, and, when `again`, a second save of it
// unchanged; only the save asked for is timed.
void Save(benchmark::State& state, bool again)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<DocumentSession>();
        if (!BuildPage(*session))
            state.SkipWithError("page not made");
        const std::string target = session->Target("page");
        if (again) {
            if (session->kinds.SaveZvdDocument(session->Document(), target) != 0)
                state.SkipWithError("save failed");
        }
        state.ResumeTiming();
        if (session->kinds.SaveZvdDocument(session->Document(), target) != 0)
            state.SkipWithError("save failed");
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
}

void FirstSave(benchmark::State& state)
{
    Save(state, false);
    state.counters["threads"] = PicturePool().WorkerCount() + 1;
}

// Nothing is encoded: every picture keeps its file's bytes.
void Resave(benchmark::State& state)
{
    Save(state, true);
}

// The frame pictures as the first save encodes them: colour and mask, four
// components at 1x1 sampling, quality 90.
void EncodeReference(benchmark::State& state)
{
    std::vector<std::vector<std::uint8_t>> pictures;
    for (int i = 0; i < kPictures; ++i) {
        std::vector<std::uint8_t> pixels = FramePixels(i);
        for (std::size_t p = 0; p < pixels.size(); p += 4)
            std::swap(pixels[p], pixels[p + 2]);
        pictures.push_back(std::move(pixels));
    }
    JpegReferenceEncodeOptions options;
    options.cmyk = true;
    options.hSampling = 1;
    options.vSampling = 1;
    std::vector<std::uint8_t> out(std::size_t(kWidth) * kHeight * 4);
    for (auto _ : state) {
        for (const auto& pixels : pictures) {
            std::size_t written = 0;
            if (!JpegReferenceEncodeInto(pixels.data(), kWidth, kHeight, options, out.data(), out.size(),
                                         written))
                state.SkipWithError("encoding failed");
            benchmark::DoNotOptimize(out[written - 1]);
        }
    }
}

constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 900;
constexpr int kPageMargin = 15;
constexpr COLORREF kViewGrey = 0xA8A8A8;

// The saved page opened and zoomed to fit the window, every item drawn.
std::unique_ptr<DocumentSession> WholePage()
{
    auto session = std::make_unique<DocumentSession>();
    session->Document().ResetLayout();
    if (session->kinds.LoadZvdDocument(session->Document(), Saved().path) != 1)
        Fail("page not opened");
    CLayoutManager& layout = session->Layout();
    layout.ZoomToFit(SIZE{kClientWidth - 2 * kPageMargin, kClientHeight - 2 * kPageMargin}, false);
    for (const auto& item : layout.GetItems())
        item->SetDrawSuppressed(false);
    return session;
}

void DrawWholePageOurs(benchmark::State& state)
{
    const std::unique_ptr<DocumentSession> session = WholePage();
    CImage canvas;
    if (!canvas.Create(kClientWidth, kClientHeight))
        Fail("no canvas");
    const POINT origin{kPageMargin, kPageMargin};
    const auto draw = [&] {
        canvas.FillRect(0, 0, kClientWidth, kClientHeight, kViewGrey);
        session->Layout().DrawPage(&canvas, &origin);
    };
    // The first drawing at a zoom averages every picture; the label says what it cost.
    const auto start = std::chrono::steady_clock::now();
    draw();
    const std::chrono::duration<double, std::milli> first = std::chrono::steady_clock::now() - start;
    for (auto _ : state) {
        draw();
        benchmark::DoNotOptimize(canvas.GetBits());
    }
    char label[96];
    std::snprintf(label, sizeof label, "zoom %.3f, first drawing at it %.1f ms",
                  double(session->Layout().GetScale()), first.count());
    state.SetLabel(label);
}

// Each picture item's display picture drawn smoothly into the rectangle the
// page gives it, on the view's grey with the white paper.
void DrawWholePageReference(benchmark::State& state)
{
    const std::unique_ptr<DocumentSession> session = WholePage();
    CLayoutManager& layout = session->Layout();
    const POINT base = layout.GetMarginOffset(true);
    RECT page;
    layout.GetRect(&page, true);
    struct Shown
    {
        QImage picture;
        QRect place;
    };
    std::vector<Shown> shown;
    for (const auto& item : layout.GetItems()) {
        auto* frame = dynamic_cast<CImageFrameItem*>(item.get());
        if (!frame || !frame->GetImageBuffer1()->IsValid())
            continue;
        const CImage& display = *frame->GetImageBuffer1();
        RECT r;
        frame->GetRect(&r, true);
        shown.push_back(
            {display.GetDC()->ToQImage(0, 0, display.GetWidth(), display.GetHeight()),
             QRect(QPoint(r.left + base.x + kPageMargin, r.top + base.y + kPageMargin),
                   QPoint(r.right - 1 + base.x + kPageMargin, r.bottom - 1 + base.y + kPageMargin))});
    }
    QImage canvas(kClientWidth, kClientHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(canvas.rect(), QColor(0xA8, 0xA8, 0xA8));
        painter.fillRect(QRect(QPoint(page.left + kPageMargin, page.top + kPageMargin),
                               QPoint(page.right - 1 + kPageMargin, page.bottom - 1 + kPageMargin)),
                         Qt::white);
        for (const Shown& s : shown)
            painter.drawImage(s.place, s.picture);
        painter.end();
        benchmark::DoNotOptimize(canvas.constBits());
    }
}

} // namespace

BENCHMARK(DrawWholePageOurs)->Name("page-draw-whole/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawWholePageReference)
    ->Name("page-draw-whole/qpainter-smooth")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenOurs)->Name("page-open/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpenReference)->Name("page-open/libjpeg-turbo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstSave)->Name("page-save/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncodeReference)->Name("page-save/libjpeg-turbo")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Resave)->Name("page-resave/ours")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FirstSave)->Name("page-resave/first-save")->Unit(benchmark::kMillisecond)->UseRealTime();
