/*
 * Checks that saving keeps the folder intact. Each of three writers saves a 64 x 48 drawing while
 * a `SteppingFileSystem` refuses one step: opening, a middle write, the sync or the rename.
 * Whichever step fails, the earlier file must keep its bytes and the folder its names. The
 * expected code is `ImageFileMissing` when the open fails, before any staged file exists, and
 * otherwise the writer's own `failedWrite`. A save that nothing stops must replace a longer file,
 * keep its 0600 mode, read back at 64 x 48, and leave just the one name.
 */
#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "ImageProcessing/JpegFile.h"

#include "ImageProcessing/support/FixtureFiles.h"
#include "Platform/support/FolderNames.h"
#include "Save/support/SteppingFileSystem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

namespace {

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

struct ImageSave
{
    const char* what;
    const char* file;
    std::function<int(const std::string&, CImage&)> write;
    int failedWrite; // the writer's code for a write that failed after the file was created
};

// The writers differ in their code for a failed write: BMP answers `ImageFileReadFailed`, while
// EFF and JPEG answer `ImageFileOpenFailed`.
const ImageSave kSaves[] = {
    {"BMP", "a.bmp", [](const std::string& path, CImage& image) { return CBMPFile().Write(path, &image); },
     ImageFileReadFailed},
    {"EFF", "a.eff", [](const std::string& path, CImage& image) { return CEFFFile().Write(path, &image); },
     ImageFileOpenFailed},
    {"JPEG", "a.jpg", [](const std::string& path, CImage& image) { return CJpegFile().Write(path, &image); },
     ImageFileOpenFailed},
};

void DrawPicture(CImage& image)
{
    ASSERT_TRUE(image.Create(64, 48));
    // A single blue block is drawn, so the saved file is neither empty nor uniform.
    image.FillRectLTRB(8, 8, 40, 30, 0x0000FF);
}

TEST(ImageSaveFault, AFailingStepKeepsThePreviousFileAndLeavesNoTemporaryFile)
{
    // The 3000 bytes follow a pattern (i * 7, wrapping), so any overwrite or truncation changes
    // what `FileBytes` reads back.
    std::vector<std::uint8_t> previous(3000);
    for (std::size_t i = 0; i < previous.size(); ++i)
        previous[i] = static_cast<std::uint8_t>(i * 7);
    struct Fault
    {
        WriteFault fault;
        bool created; // whether the step fails after the staged file exists
    };
    for (const ImageSave& save : kSaves)
        for (const Fault f : {Fault{WriteFault::Open, false}, Fault{WriteFault::MiddleWrite, true},
                              Fault{WriteFault::Sync, true}, Fault{WriteFault::Rename, true}}) {
            SCOPED_TRACE(std::string(save.what) + ", fault at " + WriteFaultName(f.fault));
            FixtureFolder folder;
            const std::string path = folder.Path(save.file);
            WriteFixtureFile(path, previous);
            const std::string root = std::filesystem::path(path).parent_path().string();
            const auto before = FolderNames(root);
            CImage image;
            DrawPicture(image);
            SteppingFileSystem calls;
            // `calls` arms one fault for the writes made below.
            calls.FailWrite(f.fault, 100);
            EXPECT_EQ(save.write(path, image), f.created ? save.failedWrite : ImageFileMissing);
            // At least one refusal shows that the armed fault actually fired, rather than the save
            // missing that step.
            EXPECT_GE(calls.Refusals(), 1);
            EXPECT_EQ(FileBytes(path), previous);
            // Unchanged names mean no staged copy was left beside the file.
            EXPECT_EQ(FolderNames(root), before);
        }
}

TEST(ImageSaveFault, ASuccessfulSaveReplacesTheFileAndKeepsItsPermissions)
{
    for (const ImageSave& save : kSaves) {
        SCOPED_TRACE(save.what);
        FixtureFolder folder;
        const std::string path = folder.Path(save.file);
        WriteFixtureFile(path, std::vector<std::uint8_t>(100000, 0xAA)); // longer than the picture
        ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
        CImage image;
        DrawPicture(image);
        ASSERT_EQ(save.write(path, image), ImageFileOk);
        EXPECT_EQ(FileMode(path), 0600u);
        // The file is shorter than the 100000-byte original, so it was truly replaced and no tail
        // of the old bytes is left.
        EXPECT_LT(FileBytes(path).size(), 100000u);
        CImage back;
        ASSERT_EQ(back.LoadFile(path), ImageFileOk);
        EXPECT_EQ(back.GetWidth(), 64);
        EXPECT_EQ(back.GetHeight(), 48);
        // Exactly the saved file's name remains in the folder.
        EXPECT_EQ(FolderNames(std::filesystem::path(path).parent_path().string()),
                  std::set<std::string>{save.file});
    }
}

} // namespace
