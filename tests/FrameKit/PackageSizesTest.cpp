#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PackageFormat.h"
#include "FrameKit/PackageZAV.h"
#include "PackageTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Group 3's arrays in a package of one script and n pictures: the script's
// table and arrays, then the empty tables of groups 1 and 2, then group 3's.
constexpr std::size_t kPictureArrays = 12 + (66 + 21) + 66 + 66 + 66;
constexpr std::uint32_t kBody = 64 * 1024;

std::size_t PictureOffsetAt(std::size_t i)
{
    return kPictureArrays + 4 * i;
}

std::size_t PictureSizeAt(std::size_t n, std::size_t i)
{
    return kPictureArrays + 4 * n + 4 * i;
}

// One script naming each reference, and one member per distinct file name
// among them: the first a body of kBody bytes, the others one byte each.
std::string Package(const PackageTempDir& dir, const std::string& name, const std::vector<std::string>& refs,
                    std::size_t members)
{
    PackageGroups groups;
    const std::string src = dir / ("src-" + name);
    for (std::size_t i = 0; i < members; ++i) {
        const std::string file = src + "/m" + std::to_string(i);
        WriteBytes(file, i == 0 ? std::string(kBody, 'b') : std::string(1, 'c'));
        const std::string& ref = refs[i];
        groups[3].push_back({file, ref.substr(ref.rfind('\\') + 1)});
    }
    WriteBytes(src + "/a.usd", LayoutScript("", "", refs));
    groups[0].push_back({src + "/a.usd", ""});
    const std::string fdp = dir / (name + ".fdp");
    PZAVPackage writer;
    EXPECT_EQ(writer.Write(fdp.c_str(), groups), ZAV_OK);
    fs::remove_all(src);
    return fdp;
}

std::vector<std::string> Pictures(std::size_t n, const std::string& folder)
{
    std::vector<std::string> refs;
    for (std::size_t i = 0; i < n; ++i)
        refs.push_back(folder.empty() ? "p" + std::to_string(i) + ".jpg"
                                      : folder + std::to_string(i) + "\\p.jpg");
    return refs;
}

std::uintmax_t BytesBelow(const fs::path& root)
{
    std::uintmax_t total = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            total += entry.file_size();
    return total;
}

// What a package declares is checked against its bytes before anything is
// allocated or written: each lying package is refused whole (the open too,
// where the directory alone shows the lie), its temporary folder stays empty,
// and the next honest package still unpacks.
TEST(PackageSizes, LyingDirectoriesAreRefusedBeforeAnyWrite)
{
    constexpr std::size_t kN = 40;
    struct Case
    {
        const char* what;
        std::string folder; // empty: kN members; else kN references to one member
        int open;
        std::function<void(std::string&)> lie;
    } cases[] = {
        {"every picture the first one's body", "", ZAV_ERR_FILE_IO,
         [](std::string& b) {
             for (std::size_t i = 1; i < kN; ++i) {
                 PutLe32(b, PictureOffsetAt(i), Le32(b, PictureOffsetAt(0)));
                 PutLe32(b, PictureSizeAt(kN, i), kBody);
             }
         }},
        {"two pictures sharing one byte", "", ZAV_ERR_FILE_IO,
         [](std::string& b) { PutLe32(b, PictureOffsetAt(1), Le32(b, PictureOffsetAt(0)) + kBody - 1); }},
        {"a picture inside the directory", "", ZAV_ERR_FILE_IO,
         [](std::string& b) {
             PutLe32(b, PictureOffsetAt(1), 0);
             PutLe32(b, PictureSizeAt(kN, 1), 12);
         }},
        {"a picture past the end", "", ZAV_ERR_FILE_IO,
         [](std::string& b) { PutLe32(b, PictureOffsetAt(kN - 1), static_cast<std::uint32_t>(b.size())); }},
        {"a picture wrapping past 4 GiB", "", ZAV_ERR_FILE_IO,
         [](std::string& b) { PutLe32(b, PictureSizeAt(kN, 1), 0xFFFFFFFFu); }},
        {"a member count larger than the file", "", ZAV_ERR_FILE_IO,
         [](std::string& b) { PutLe32(b, kPictureArrays - 66 + 10, 0x7FFFFFFFu); }},
        {"one body unpacked under many folders", "d", ZAV_OK, [](std::string&) {}},
    };
    PackageTempDir dir;
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "lie" + std::to_string(number++);
        const std::vector<std::string> refs = Pictures(kN, c.folder);
        const std::string fdp = Package(dir, name, refs, c.folder.empty() ? kN : 1);
        std::string bytes = ReadBytes(fdp);
        c.lie(bytes);
        WriteBytes(fdp, bytes);

        PackageZAV reader;
        EXPECT_EQ(reader.Open(fdp.c_str()), c.open);
        const fs::path target = dir.path() / (name + "-target");
        fs::create_directories(target);
        int warning = 0;
        PackageZAV kit;
        EXPECT_EQ(kit.Unpackage(fdp.c_str(), target.c_str(), &warning), ZAV_ERR_FILE_IO);
        EXPECT_TRUE(fs::is_empty(target));
        EXPECT_LE(BytesBelow(target), bytes.size());
    }

    // Still running, and an honest package unpacks whole: a picture that the
    // script names twice is written once.
    const std::string fdp = Package(dir, "honest", {"d\\p0.jpg", "p1.jpg", "d\\p0.jpg"}, 2);
    const fs::path target = dir.path() / "honest-target";
    fs::create_directories(target);
    int warning = 0;
    PackageZAV kit;
    ASSERT_EQ(kit.Unpackage(fdp.c_str(), target.c_str(), &warning), ZAV_OK);
    EXPECT_EQ(warning, 0);
    EXPECT_TRUE(fs::exists(target / "a.usd"));
    EXPECT_EQ(fs::file_size(target / "d/p0.jpg"), kBody);
    EXPECT_EQ(ReadBytes((target / "p1.jpg").string()), "c");
    EXPECT_LE(BytesBelow(target), fs::file_size(fdp));
}

} // namespace
