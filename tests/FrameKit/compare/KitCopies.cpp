// The frame-file kit stays self-contained, so it keeps its own copies of some
// of the editor's rules: the paper names, the margins its search matches, the
// length of the header texts and the same entry by its numbers. Each copy is
// pinned to the editor's answers here, so that the two cannot drift apart.
#include "Core/PaperRules.h"
#include "FrameKit/FileUtil.h"
#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PaperTable.h"
#include "FrameKit/SDK.h"
#include "FrameKit/ValueChecks.h"
#include "FrameKit/compare/ReadersAgree.h"
#include "Platform/RegularFile.h"
#include "Platform/SameInode.h"
#include "Platform/ShiftJis.h"
#include "Script/HeaderSection.h"
#include "Script/UDLScript.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The kit numbers the papers without the editor's unassigned code.
int KitPaperCode(int editorCode)
{
    return editorCode < kUnassignedPaperSize ? editorCode : editorCode - 1;
}

std::vector<std::int32_t> MarginNumbers(int editorMode)
{
    std::vector<std::int32_t> numbers;
    std::stringstream text{std::string(MarginText(editorMode).value())};
    for (std::string part; std::getline(text, part, ',');)
        numbers.push_back(std::stoi(part));
    return numbers;
}

TEST(KitCopiesTest, ThePaperTableNamesTheEditorsPapersInItsOrder)
{
    int named = 0;
    for (int code = -1; code <= kPaperSizeCount; ++code) {
        const auto text = PaperSizeText(code);
        EXPECT_EQ(text.has_value(), IsNamedPaper(code)) << code;
        if (!text)
            continue;
        ++named;
        const std::string name(*text);
        EXPECT_TRUE(PaperNameMatches(KitPaperCode(code), name.c_str())) << name;
        std::int32_t length = -1, width = -1;
        EXPECT_TRUE(GetPaperSize(name.c_str(), &length, &width)) << name;
        // The kit knows the roll papers as the papers without a length.
        EXPECT_EQ(length == 0, IsScriptRollPaper(code)) << name;
    }
    EXPECT_EQ(named, kZavPaperCount);
}

TEST(KitCopiesTest, EachSearchMarginModeIsOneOfTheEditorsMarginTexts)
{
    // Mode 0 matches any margins.
    for (int editorMode = 0; editorMode < kMarginModeCount; ++editorMode) {
        const std::vector<std::int32_t> m = MarginNumbers(editorMode);
        ASSERT_EQ(m.size(), 4u);
        EXPECT_TRUE(MarginsMatch(0, m[0], m[1], m[2], m[3]));
    }
    for (int kitMode = 1; kitMode < kZavMarginModeCount; ++kitMode) {
        int matches = 0;
        for (int editorMode = 0; editorMode < kMarginModeCount; ++editorMode) {
            const std::vector<std::int32_t> m = MarginNumbers(editorMode);
            matches += MarginsMatch(kitMode, m[0], m[1], m[2], m[3]) ? 1 : 0;
        }
        EXPECT_EQ(matches, 1) << "kit mode " << kitMode;
    }
}

class KitHeaderTexts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("kit-copies-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

// The longest title the editor takes, in kana and in ASCII, reads whole
// through the kit; one byte more the editor refuses.
TEST_F(KitHeaderTexts, TheLongestTitleTheEditorTakesReadsWholeThroughTheKit)
{
    EXPECT_EQ(kZavHeaderTextBytes, kHeaderTextBytes);
    std::string kana;
    for (std::size_t i = 0; i < kHeaderTextBytes / 2; ++i)
        kana += "\xe3\x81\x8b"; // two bytes in Shift-JIS
    for (const std::string& title : {kana, std::string(kHeaderTextBytes, 't')}) {
        SCOPED_TRACE(title);
        const std::string path = (dir / "layout.usd").string();
        CUDLScript writer;
        ASSERT_EQ(writer.SetTitle(title), 1);
        ASSERT_EQ(writer.SetComment(title), 1);
        EXPECT_EQ(writer.SetAuthor(title + "a"), 0);
        ASSERT_EQ(writer.Write(path), 1);
        EXPECT_TRUE(ReadersAgree(path));

        ZAV_SDK_PACK kit;
        ASSERT_EQ(kit.OpenLayout(path.c_str()), ZAV_OK);
        LayoutHeaderRecord header;
        ASSERT_EQ(kit.GetLayoutHeader(&header), ZAV_OK);
        EXPECT_EQ(ShiftJisToUtf8(header.title).value_or(""), title);
        EXPECT_EQ(ShiftJisToUtf8(header.comment).value_or(""), title);
    }
}

// The kit knows an entry it made again by device and inode before it removes
// it; an inode number of 0 matches nothing there as in the editor.
TEST(KitCopiesTest, TheKitsSameEntryRuleAnswersAsTheEditors)
{
    const std::uint64_t values[] = {0, 1, 2, 0xffffffffffffffffull};
    for (const std::uint64_t deviceA : values)
        for (const std::uint64_t inodeA : values)
            for (const std::uint64_t deviceB : values)
                for (const std::uint64_t inodeB : values)
                    EXPECT_EQ(ZavSameEntry(deviceA, inodeA, deviceB, inodeB),
                              IsSameInode(deviceA, inodeA, deviceB, inodeB))
                        << deviceA << " " << inodeA << " " << deviceB << " " << inodeB;
    EXPECT_FALSE(ZavSameEntry(5, 0, 5, 0));
    EXPECT_TRUE(ZavSameEntry(5, 9, 5, 9));
}

// The kit reads only regular files, as the editor does, and never waits on
// what else may stand at a name.
TEST(KitCopiesTest, TheKitOpensForReadingWhatTheEditorOpens)
{
    char pattern[] = "/tmp/zavkit-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    {
        std::ofstream(folder + "/file") << "bytes";
    }
    fs::create_directory(folder + "/folder");
    ASSERT_EQ(::mkfifo((folder + "/pipe").c_str(), 0600), 0);
    fs::create_symlink(folder + "/file", folder + "/link-to-file");
    fs::create_symlink(folder + "/pipe", folder + "/link-to-pipe");
    for (const std::string& path :
         {folder + "/file", folder + "/missing", folder + "/folder", folder + "/pipe",
          folder + "/link-to-file", folder + "/link-to-pipe", std::string("/dev/null")}) {
        const int kit = ZavOpenRegularForReading(path.c_str());
        const UniqueFd editor = OpenRegularFile(path);
        EXPECT_EQ(kit >= 0, editor.IsOpen()) << path;
        if (kit >= 0)
            ::close(kit);
    }
    fs::remove_all(folder);
}

} // namespace
