// Opening packaged frame files whose layout script is many short lines, made
// here with the kit's own package writer. An open is what the editor asks of
// the kit for a package: Open (the analysis, which parses the script) and
// Unpackage into a fresh folder (which parses it again).
// - package-parse-lines: a script of 80,000 one-byte draw lines against four
//   opens of one of 20,000; a parser linear in its lines gives a ratio near 1.
// - package-parse-keys: a 16 MB script of 5.5 million "a=" keys in [HEADER],
//   whose name index groups 5.5 million equal names, against a script of the
//   same size made of a layout's ordinary draw lines.
// - package-parse-memory: the peak memory an open of that script of keys
//   adds, against the package's size. Measured in a child process: its peak
//   resident size is reset (clear_refs 5) after the fork and after malloc has
//   given back what the parent freed, and the line reports VmHWM after the
//   open less VmRSS before it.
#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PackageFormat.h"
#include "FrameKit/PackageZAV.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "package bench: %s\n", what);
    std::abort();
}

const fs::path& Scratch()
{
    static const fs::path base = [] {
        std::string pattern = (fs::temp_directory_path() / "zav-bench-package-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            Fail("no scratch folder");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(base, ec);
        });
        return fs::path(pattern);
    }();
    return base;
}

// A package of one layout script (name: at most 8 characters): its header,
// then `body`.
std::string MakePackage(const std::string& name, const std::string& body)
{
    const fs::path script = Scratch() / (name + ".usd");
    std::ofstream(script, std::ios::binary)
        << "[HEADER]\r\nHdRevision=2.10\r\nHdTitle=\"Card\"\r\nHdDirection=Vertical\r\n"
           "HdPhysicalPaperSize=HAGAKI\r\nHdMargines=0,0,0,0\r\n"
        << body;
    const std::string fdp = (Scratch() / (name + ".fdp")).string();
    PackageGroups groups;
    groups[0].push_back({script.string(), ""});
    PZAVPackage writer;
    if (writer.Write(fdp.c_str(), groups) != ZAV_OK)
        Fail("package not written");
    fs::remove(script);
    return fdp;
}

// `lines` repeated in turn until the text holds `count` lines or `bytes` bytes.
std::string Repeated(std::initializer_list<const char*> lines, std::size_t count,
                     std::size_t bytes = SIZE_MAX)
{
    std::string text;
    for (std::size_t i = 0; i < count && text.size() < bytes; ++i)
        text += lines.begin()[i % lines.size()];
    return text;
}

void OpenPackage(const std::string& fdp)
{
    const fs::path target = Scratch() / "target";
    std::error_code ec;
    fs::remove_all(target, ec);
    fs::create_directory(target);
    PackageZAV kit;
    if (kit.Open(fdp.c_str()) != ZAV_OK)
        Fail("package not opened");
    PackageZAV unpack;
    int warning = 0;
    if (unpack.Unpackage(fdp.c_str(), target.c_str(), &warning) != ZAV_OK)
        Fail("package not unpacked");
}

const std::string& Lines(std::size_t count)
{
    static const std::string large = MakePackage("l80000", "[PAGE]\r\n" + Repeated({"a(\r\n"}, 80000));
    static const std::string small = MakePackage("l20000", "[PAGE]\r\n" + Repeated({"a(\r\n"}, 20000));
    return count == 80000 ? large : small;
}

constexpr std::size_t kKeys = 5500000;

const std::string& Keys()
{
    static const std::string fdp = MakePackage("keys", Repeated({"a=\n"}, kKeys));
    return fdp;
}

// As many bytes as the keys, in the lines a layout's page is made of.
const std::string& OrdinaryLines()
{
    static const std::string fdp = MakePackage(
        "ordinary", "[PAGE]\r\n" + Repeated({"DrawPicture(\"\",1,100,200,300,400,0,0,0)\r\n",
                                             "DrawStrings(\"\",1,\"No %N\",0,0,50,20,1,\"F\",0,1,2,3)\r\n",
                                             "DrawLine(0,10,100,10,4,0,0,0)\r\n"},
                                            SIZE_MAX, 3 * kKeys));
    return fdp;
}

void BM_LinesOurs(benchmark::State& state)
{
    for (auto _ : state)
        OpenPackage(Lines(80000));
}

void BM_LinesFourSmall(benchmark::State& state)
{
    for (auto _ : state)
        for (int i = 0; i < 4; ++i)
            OpenPackage(Lines(20000));
}

void BM_KeysOurs(benchmark::State& state)
{
    for (auto _ : state)
        OpenPackage(Keys());
}

void BM_KeysOrdinary(benchmark::State& state)
{
    for (auto _ : state)
        OpenPackage(OrdinaryLines());
}

long StatusKb(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(in, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::strtol(line.c_str() + key.size(), nullptr, 10);
    return -1;
}

// The peak resident bytes an open adds, measured in a child process.
long long PeakOfOpen(const std::string& fdp)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        Fail("no pipe");
    const pid_t child = ::fork();
    if (child < 0)
        Fail("no fork");
    if (child == 0) {
        ::close(pipeFds[0]);
        long long added = -1;
        // Memory the parent freed but malloc kept would serve the open unseen.
        ::malloc_trim(0);
        if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
            std::fputs("5", refs);
            std::fclose(refs);
            const long before = StatusKb("VmRSS");
            OpenPackage(fdp);
            added = (StatusKb("VmHWM") - before) * 1024LL;
        }
        if (::write(pipeFds[1], &added, sizeof added) != sizeof added)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    long long added = -1;
    if (::read(pipeFds[0], &added, sizeof added) != sizeof added)
        added = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (added < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("child could not measure its peak");
    return added;
}

void BM_Memory(benchmark::State& state)
{
    const std::string& fdp = Keys();
    long long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, PeakOfOpen(fdp));
    const double file = static_cast<double>(fs::file_size(fdp));
    static bool printed = false;
    if (!printed) {
        printed = true;
        std::printf("package-parse-memory: ours %.1f MB, file %.1f MB, ratio %.2f (peak resident bytes an "
                    "open adds, in a child process: VmHWM after the open less VmRSS before it)\n",
                    peak / 1e6, file / 1e6, peak / file);
        std::fflush(stdout);
    }
}

} // namespace

BENCHMARK(BM_LinesOurs)->Name("package-parse-lines/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinesFourSmall)->Name("package-parse-lines/four-opens-of-20000")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysOurs)->Name("package-parse-keys/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeysOrdinary)->Name("package-parse-keys/ordinary-lines")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory)->Name("package-parse-memory")->Unit(benchmark::kMillisecond)->Iterations(1);
