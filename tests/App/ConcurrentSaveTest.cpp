// The first save encodes the frame pictures it must encode side by side on the
// picture pool: whatever the number of workers, it writes the same files byte
// for byte, and one picture that cannot be encoded fails the save.
#include "App/DocumentFileKinds.h"
#include "App/support/DocumentFakes.h"

#include "ImageProcessing/BMPFile.h"
#include "ImageProcessing/PicturePool.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Writes one test picture whose size grows with the index (index 3 gives 320 x 260) and whose red
// channel comes from a linear congruential step seeded by the index, so every picture differs and
// each run repeats it exactly.
std::string Picture(const std::string& folder, int index, const char* format)
{
    QImage image(200 + 40 * index, 170 + 30 * index, QImage::Format_RGB888);
    std::uint32_t seed = 99 + index;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(static_cast<int>(seed >> 24), (x * 5) & 0xFF, (y * index) & 0xFF));
        }
    const std::string path = folder + "/p" + std::to_string(index) + "." + format;
    EXPECT_TRUE(image.save(QString::fromStdString(path), format));
    return path;
}

// Every file of a folder by name.
std::map<std::string, std::vector<char>> Files(const std::string& folder)
{
    std::map<std::string, std::vector<char>> files;
    // The map is ordered by file name, so two folders compare equal regardless of the order the
    // directory iterator yields entries.
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::vector<char>(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

struct Saved
{
    // Stays -1 when the save never runs.
    int result = -1;
    std::map<std::string, std::vector<char>> files;
};

// A page of four frame pictures, whose working copies were drawn on so that
// the save must encode each, and two photos; `unreadable` spoils the working
// copy of that frame picture.
Saved SaveFirst(unsigned workers, int unreadable = -1)
{
    // The worker count is set before the fixture builds the document; 0 is the one-after-another
    // case the other counts are compared against.
    SetPicturePoolWorkers(workers);
    Saved saved;
    {
        DocumentFixture fixture;
        CZAVEditorDoc& d = *fixture.document;
        EXPECT_TRUE(d.NewSingleLayout(3, 0, 0));
        CLayoutManager& layout = *d.GetLayoutManager();
        for (int i = 0; i < 6; ++i) {
            const RECT rect{50 + 100 * i, 100, 140 + 100 * i, 200};
            // Indexes 2 and 5 become photos loaded from JPEG; 0, 1, 3 and 4 become the four
            // background frames that get encoded.
            if (i % 3 == 2) {
                auto frame = std::make_unique<CInsertImageFrameItem>();
                frame->SetFrameNumber(i);
                EXPECT_EQ(frame->LoadImage(Picture(fixture.Work(), i, "jpg")), ImageLoadOk);
                frame->SetRect(rect);
                EXPECT_TRUE(layout.AddItem(0, std::move(frame)));
                continue;
            }
            auto back = std::make_unique<CBackgroundImageFrameItem>();
            EXPECT_EQ(back->LoadImage(Picture(fixture.Work(), i, "bmp")), ImageLoadOk);
            back->SetRect(rect);
            CBMPFile bmp;
            std::uint8_t* raw = nullptr;
            SIZE size{};
            EXPECT_EQ(bmp.ReadRaw32(back->GetImageFileName2(), &raw, &size), 0);
            const PageBuffer pixels(raw);
            // Writes the fourth byte of each 32-bit pixel for the first size / (i + 2) pixels:
            // half the picture for i = 0, a sixth for i = 4, so each working copy differs from its
            // source and from the others.
            for (int p = 0; p < size.cx * size.cy / (i + 2); ++p)
                pixels.get()[std::size_t(p) * 4 + 3] = static_cast<std::uint8_t>(p);
            EXPECT_EQ(bmp.WriteRaw32(back->GetImageFileName2(), pixels.get(), size.cx, size.cy), 0);
            // Leaves only the two-byte signature, so the working copy can no longer be read.
            if (i == unreadable)
                std::ofstream(back->GetImageFileName2(), std::ios::binary) << "BM";
            // Called after the last write to the working copy, the spoiling one included.
            back->WorkingCopyRewritten();
            EXPECT_TRUE(layout.AddItem(0, std::move(back)));
        }
        DocumentFileKinds kinds;
        const std::string path = fixture.Work() + "/page.zvd";
        saved.result = kinds.SaveZvdDocument(d, path);
        // Files are gathered only when the save made the page folder; a failed save may leave
        // none.
        if (fs::is_directory(fixture.Work() + "/page"))
            saved.files = Files(fixture.Work() + "/page");
    }
    // Runs after the fixture's scope has closed, so the document is gone before the pool is reset
    // for the next call.
    ResetPicturePool();
    return saved;
}

TEST(ConcurrentSaveTest, TheFramePicturesEncodedSideBySideAreTheFilesOneAfterAnotherGives)
{
    const Saved oneByOne = SaveFirst(0);
    ASSERT_EQ(oneByOne.result, 0);
    std::size_t encoded = 0;
    for (const auto& [name, bytes] : oneByOne.files)
        encoded += fs::path(name).extension() == ".eff" ? 1 : 0;
    // One ".eff" file for each of the four background frames.
    EXPECT_EQ(encoded, 4u);
    for (unsigned workers : {1u, 4u}) {
        SCOPED_TRACE(workers);
        const Saved side = SaveFirst(workers);
        EXPECT_EQ(side.result, 0);
        // Map equality checks both the names and every byte of every file.
        EXPECT_TRUE(side.files == oneByOne.files);
    }
}

TEST(ConcurrentSaveTest, AFramePictureThatCannotBeEncodedFailsTheSave)
{
    for (unsigned workers : {0u, 4u}) {
        SCOPED_TRACE(workers);
        // Index 3 is a background frame, since 3 % 3 is 0, so the spoiled picture is one the save
        // must encode.
        EXPECT_EQ(SaveFirst(workers, 3).result, 1);
    }
}

} // namespace
