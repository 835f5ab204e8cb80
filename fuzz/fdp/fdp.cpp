/*
 * Fuzzes the package reader. The input bytes are written as in.fdp in a scratch folder that serves
 * the whole process, and Query puts every metadata query to them. A second PackageZAV then unpacks
 * them into a fresh target folder. The run aborts if unpacking leaves any entry beside in.fdp and
 * target, or if the regular files under target total more bytes than the input.
 */
#include "FrameKit/PackageZAV.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One scratch folder per process, holding the package and the target only.
const fs::path& Scratch()
{
    // A function-local static, initialised once; the atexit lambda captures nothing and can name
    // base because base is a static.
    static const fs::path base = [] {
        std::string pattern = (fs::temp_directory_path() / "zav-fdp-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(base, ec);
        });
        return fs::path(pattern);
    }();
    return base;
}

// Open is called again before each group of queries, so every query starts from a freshly opened
// package.
void Query(PackageZAV& kit, const std::string& package)
{
    std::int8_t classification = 0;
    char name[256];
    auto header = std::make_unique<LayoutHeaderRecord>();
    IndexInfo info;
    MemberRecord record;
    std::vector<char> buffer;
    kit.Open(package.c_str());
    kit.GetClassification(&classification);
    kit.Open(package.c_str());
    kit.GetIndexHeader(name, header.get(), &info);
    for (int layout = 0; layout < 3; ++layout) {
        kit.Open(package.c_str());
        // A nonzero result ends the layout loop, so at most layouts 0, 1 and 2 are queried.
        if (kit.GetLayoutFileNames(layout, name, header.get()) != 0)
            break;
        int counts[4];
        kit.GetLayoutFileCounts(layout, &counts[0], &counts[1], &counts[2], &counts[3]);
        // Kinds 1 to 8 and items 0 to 2 give 24 member lookups per layout.
        for (int kind = 1; kind <= 8; ++kind) {
            for (int item = 0; item < 3; ++item) {
                kit.Open(package.c_str());
                // Members of size 0 or above 1 MiB (1048576 bytes) are skipped, which bounds the
                // copy buffer.
                if (kit.GetMemberFileName(layout, kind, item, &record) != 0 || record.size == 0 ||
                    record.size > (1u << 20))
                    continue;
                // The buffer holds exactly the reported size, which is also passed as its limit.
                buffer.assign(record.size, 0);
                kit.CopyMemberFile(layout, kind, item, buffer.data(), static_cast<int>(record.size));
            }
        }
    }
}

} // namespace

// Opens the bytes as a package, asks every query and unpacks it into a fresh
// folder; nothing may appear beside that folder, nor more bytes in it than the
// package holds.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& base = Scratch();
    const std::string package = (base / "in.fdp").string();
    const fs::path target = base / "target";
    std::error_code ec;
    // Clears the previous input's leftovers; a missing entry is only recorded in ec.
    fs::remove_all(target, ec);
    fs::remove(package, ec);
    {
        // The scope closes the stream, so the package is fully on disk before it is opened.
        std::ofstream out(package, std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    fs::create_directory(target);
    {
        // The scope ends the querying object's lifetime before unpacking starts.
        PackageZAV kit;
        Query(kit, package);
    }
    PackageZAV unpack;
    int warning = 0;
    unpack.Unpackage(package.c_str(), target.c_str(), &warning);
    std::set<std::string> entries;
    // Only direct children of the scratch folder are listed; any extra file or folder aborts the
    // run.
    for (const auto& entry : fs::directory_iterator(base))
        entries.insert(entry.path().filename().string());
    if (entries != std::set<std::string>{"in.fdp", "target"}) {
        std::fprintf(stderr, "unpacking wrote beside its target\n");
        std::abort();
    }
    // A package unpacks in at most its own size.
    std::uintmax_t written = 0;
    // Counts regular files at every depth under target.
    for (const auto& entry : fs::recursive_directory_iterator(target))
        if (entry.is_regular_file())
            written += entry.file_size();
    if (written > size) {
        std::fprintf(stderr, "unpacking wrote %ju bytes of a %zu-byte package\n", written, size);
        std::abort();
    }
    return 0;
}
