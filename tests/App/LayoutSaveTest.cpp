/*
 * Saves pages through each kind in kSaveKinds with the real savers over a FailingSaveFileSystem,
 * and checks the file, the companion folder named after it and the header read back. Failure tests
 * make the n-th call of one file-system step fail, raising n until a save no longer meets the
 * failure. Each failed save must leave the earlier tree, the page's image names and the temporary
 * image folder as they were. Reopen tests load what was saved and save it again, then compare
 * folder contents byte for byte. This shows that unchanged pictures and thumbnails come through
 * with their bytes intact.
 */
#include "App/support/FileKindsFakes.h"
#include "App/support/SaveKinds.h"

#include "Core/Files.h"
#include "Core/TempFolders.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/ImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Script/UDLScript.h"
#include "Script/ZAVScript.h"

#include "FrameKit/compare/ReadersAgree.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The header values of a saved file.
UDLHeaderInfo HeaderOf(const std::string& path)
{
    // .zvd files are read with CZAVScript and any other extension with CUDLScript; each Read must
    // answer 1.
    if (path.ends_with(".zvd")) {
        CZAVScript script;
        EXPECT_EQ(script.Read(path), 1);
        return script.GetHeaderInfo();
    }
    CUDLScript script;
    EXPECT_EQ(script.Read(path), 1);
    return script.GetHeaderInfo();
}

std::vector<std::string> ImageNames(CLayoutManager& layout)
{
    std::vector<std::string> names;
    // Only image frame items give a name, in the layout's item order, empty names included.
    for (const auto& item : layout.GetItems())
        if (auto* frame = dynamic_cast<CImageFrameItem*>(item.get()))
            names.push_back(frame->GetImageFileName());
    return names;
}

TEST(LayoutSaveTest, WritesTheFileAndItsCompanionFolderAndTheUsersEntriesThereStayAtTheNextSave)
{
    for (const SaveKind& kind : kSaveKinds) {
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        f.MakePhotoPage();
        const std::string folder = f.Work() + "/tmp/a";
        const std::string path = folder + "/page" + kind.extension;
        const std::string companion = folder + "/page";
        ASSERT_EQ(kind.save(f.Doc(), path), 0);

        // The folder holds only the file and its companion, named after the file without its
        // extension.
        EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"page", std::string("page") + kind.extension}));
        const std::vector<std::string> pictures = NamesIn(companion);
        EXPECT_NE(std::find(pictures.begin(), pictures.end(), "THUMB.USF"), pictures.end());
        EXPECT_GE(pictures.size(), 2u);
        const UDLHeaderInfo header = HeaderOf(path);
        EXPECT_EQ(header.thumbnail, companion + "/THUMB.USF");
        // The file stores the thumbnail relative to itself as .\page\THUMB.USF, while the header
        // read back gives the full companion path.
        EXPECT_NE(ReadFileBytes(path).find("HdThumbnail=\".\\page\\THUMB.USF\""), std::string::npos);
        // The header's capacity equals the total size of the companion folder's files.
        EXPECT_EQ(static_cast<std::uint64_t>(header.capacity), GetFolderFilesSize(companion));
        EXPECT_FALSE(IsDirectory(GetTempSaveImageFolder(false)));
        // The background's picture is now the one in the companion folder.
        for (const std::string& name : ImageNames(f.Layout())) {
            // Image names are checked against the companion folder only for the editor document,
            // and empty names are skipped.
            if (!name.empty() && kind.extension == std::string(".zvd")) {
                EXPECT_EQ(name.rfind(companion + "/", 0), 0u) << name;
            }
        }

        // A note of the user's and a read-only folder of theirs: the save
        // replaces the layout's pictures around them.
        f.base.MakeFile("tmp/a/page/stray.txt", "the user's");
        fs::create_directory(companion + "/sub");
        f.base.MakeFile("tmp/a/page/sub/kept.txt", "kept");
        // 0555 leaves the sub-folder readable but not writable, so the second save must work
        // around it without writing into it.
        fs::permissions(companion + "/sub", static_cast<fs::perms>(0555));
        ASSERT_EQ(kind.save(f.Doc(), path), 0);
        std::vector<std::string> expected = pictures;
        expected.insert(expected.end(), {"stray.txt", "sub"});
        std::sort(expected.begin(), expected.end());
        // The companion holds the pictures plus the user's two entries, with nothing dropped.
        EXPECT_EQ(NamesIn(companion), expected);
        EXPECT_EQ(ReadFileBytes(companion + "/stray.txt"), "the user's");
        EXPECT_EQ(ReadFileBytes(companion + "/sub/kept.txt"), "kept");
        // Owner rights on the sub-folder are restored before the last check.
        fs::permissions(companion + "/sub", fs::perms::owner_all, fs::perm_options::add);
        EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"page", std::string("page") + kind.extension}));
    }
}

// One kind of injected failure: the n-th call of a step of the atomic file
// writer or of the savers' folder steps.
struct Fault
{
    const char* name;
    FailingSaveFileSystem::Step step;
};

// Entries 0, 4 and 5 (open, make a folder, move) are the ones the first-save test reuses.
const Fault kFaults[] = {
    {"open", FailingSaveFileSystem::WriteOpenStep},
    {"write", FailingSaveFileSystem::WriteBytesStep},
    {"sync", FailingSaveFileSystem::WriteSyncStep},
    {"rename a written file", FailingSaveFileSystem::WriteRenameStep},
    {"make a folder", FailingSaveFileSystem::MakeFolderStep},
    {"move a folder or file", FailingSaveFileSystem::RenameStep},
};

// Saves with the n-th call of the fault's step failing; true when it failed.
bool SaveFailingAt(RealKindsFixture& f, const SaveKind& kind, const Fault& fault, int n,
                   const std::string& path, int& result)
{
    // The fault is cleared after the one save, and Failed tells whether that save reached the n-th
    // call of the step.
    f.files.FailAt(fault.step, n);
    result = kind.save(f.Doc(), path);
    const bool failed = f.files.Failed();
    f.files.FailAt(FailingSaveFileSystem::None, 0);
    return failed;
}

TEST(LayoutSaveTest, AFailureAtAnyStepLeavesThePreviousSaveAsItWas)
{
    // Upper bound on n; each loop stops at the first n the save no longer reaches.
    constexpr int kMostCalls = 400;
    for (const SaveKind& kind : kSaveKinds) {
        for (const Fault& fault : kFaults) {
            SCOPED_TRACE(std::string(kind.extension) + ", " + fault.name);
            RealKindsFixture f;
            f.MakePhotoPage();
            const std::string folder = f.Work() + "/lay";
            const std::string path = folder + "/page" + kind.extension;
            ASSERT_EQ(kind.save(f.Doc(), path), 0);
            const std::map<std::string, std::string> before = ReadTree(folder);
            // The next save would write other pictures.
            CInsertImageFrameItem* frame = nullptr;
            for (const auto& item : f.Layout().GetItems())
                if (!frame)
                    frame = dynamic_cast<CInsertImageFrameItem*>(item.get());
            ASSERT_NE(frame, nullptr);
            // The first insert frame gets a new picture, so a save that goes through changes the
            // tree and a tree equal to before proves a failed save left it alone.
            ASSERT_EQ(frame->LoadImage(f.Picture("other.jpg", "JPG", 0xff0000)), 0);
            const std::vector<std::string> namesBefore = ImageNames(f.Layout());

            int failures = 0;
            int result = 1;
            for (int n = 1; n <= kMostCalls; ++n) {
                SCOPED_TRACE(n);
                if (!SaveFailingAt(f, kind, fault, n, path, result))
                    break;
                ++failures;
                // A failed save answers 1 and leaves files, image names and the temporary folder
                // unchanged.
                EXPECT_EQ(result, 1);
                EXPECT_EQ(ReadTree(folder), before);
                EXPECT_EQ(ImageNames(f.Layout()), namesBefore);
                EXPECT_FALSE(IsDirectory(GetTempSaveImageFolder(false)));
            }
            EXPECT_GT(failures, 0);
            // Past the last call of the step the save goes through.
            EXPECT_EQ(result, 0);
            EXPECT_NE(ReadTree(folder), before);
        }
    }
}

TEST(LayoutSaveTest, AFirstSaveThatFailsLeavesNoFileAndNoFolder)
{
    for (const SaveKind& kind : kSaveKinds) {
        // Three faults from kFaults: open, make a folder, and move a folder or file.
        for (const Fault& fault : {kFaults[0], kFaults[4], kFaults[5]}) {
            SCOPED_TRACE(std::string(kind.extension) + ", " + fault.name);
            RealKindsFixture f;
            f.MakePhotoPage();
            // Neither new nor new/deeper exists yet, so the save must create both.
            const std::string path = f.Work() + "/new/deeper/page" + kind.extension;
            int result = 1;
            int failures = 0;
            for (int n = 1; n <= 100; ++n) {
                SCOPED_TRACE(n);
                if (!SaveFailingAt(f, kind, fault, n, path, result))
                    break;
                ++failures;
                EXPECT_EQ(result, 1);
                // After a failed first save not even the outer new folder remains.
                EXPECT_FALSE(IsDirectory(f.Work() + "/new"));
            }
            EXPECT_GT(failures, 0);
            EXPECT_EQ(result, 0);
            EXPECT_TRUE(IsFile(path));
        }
    }
}

TEST(LayoutSaveTest, AnEditorDocumentReopenedAndSavedInPlaceKeepsItsBytes)
{
    RealKindsFixture f;
    f.MakePhotoPage(false);
    auto empty = std::make_unique<CInsertImageFrameItem>();
    empty->SetFrameNumber(2);
    empty->SetRect(RECT{420, 100, 600, 300});
    // An empty image frame numbered 2 at a fixed rect joins the page, so the reopen must carry a
    // frame with no picture as well.
    ASSERT_TRUE(f.Layout().AddItem(0, std::move(empty)));
    const std::string folder = f.Work() + "/lay";
    const std::string path = folder + "/page.zvd";
    ASSERT_EQ(f.Doc().SaveZvdDocument(path), 0);
    EXPECT_TRUE(ReadersAgree(path));
    const std::map<std::string, std::string> first = ReadTree(folder);

    f.Doc().ResetLayout();
    ASSERT_EQ(f.Doc().LoadZvdDocument(path), 1);
    EXPECT_EQ(f.Layout().GetItemCount(-1, -1, nullptr), 6);
    ASSERT_EQ(f.Doc().SaveZvdDocument(path), 0);
    // Saving the reopened document in place reproduces the first tree byte for byte, and no
    // message is shown.
    EXPECT_EQ(ReadTree(folder), first);
    EXPECT_TRUE(f.view.messages.empty());
}

// A background of fine detail, which every new encoding and every new
// drawing of the thumbnail would change a little.
void PutDetailedBackground(RealKindsFixture& f)
{
    QImage image(300, 240, QImage::Format_RGB888);
    // A linear congruential sequence from seed 99 fills the red channel, with the other channels
    // following x and x + y, so the picture is the same on each run yet full of detail.
    std::uint32_t seed = 99;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(static_cast<int>(seed >> 24), (x * 2) & 0xFF, (x + y) & 0xFF));
        }
    const std::string picture = f.Work() + "/detail.bmp";
    ASSERT_TRUE(image.save(QString::fromStdString(picture), "BMP"));
    auto back = std::make_unique<CBackgroundImageFrameItem>();
    ASSERT_EQ(back->LoadImage(picture), 0);
    back->SetRect(RECT{20, 20, 620, 500});
    ASSERT_TRUE(f.Layout().AddItem(0, std::move(back)));
}

TEST(LayoutSaveTest, AnUnchangedLayoutReopenedKeepsItsPicturesAndThumbnailUnderAnyName)
{
    // Loaders matched by index to the first two entries of kSaveKinds.
    const std::function<int(CZAVEditorDoc&, const std::string&)> loads[] = {
        [](CZAVEditorDoc& d, const std::string& p) { return d.LoadZvdDocument(p); },
        [](CZAVEditorDoc& d, const std::string& p) { return d.LoadUsdLayout(p); },
    };
    for (int k = 0; k < 2; ++k) {
        const SaveKind& kind = kSaveKinds[k];
        SCOPED_TRACE(kind.extension);
        RealKindsFixture f;
        PutDetailedBackground(f);
        const std::string first = f.Work() + "/first" + kind.extension;
        ASSERT_EQ(kind.save(f.Doc(), first), 0);
        const auto stored = ReadTree(f.Work() + "/first");
        // The companion holds two files, THUMB.USF among them.
        ASSERT_EQ(stored.size(), 2u);

        f.Doc().ResetLayout();
        ASSERT_EQ(loads[k](f.Doc(), first), 1);
        const std::string second = f.Work() + "/second" + kind.extension;
        ASSERT_EQ(kind.save(f.Doc(), second), 0);
        // Saved under another name, the unchanged page reproduces the first companion folder byte
        // for byte.
        EXPECT_EQ(ReadTree(f.Work() + "/second"), stored);

        // A page drawn differently gets a thumbnail of its own.
        auto line = std::make_unique<CLineItem>();
        line->SetWidth(4);
        line->SetRect(RECT{40, 40, 600, 40});
        ASSERT_TRUE(f.Layout().AddItem(0, std::move(line)));
        const std::string third = f.Work() + "/third" + kind.extension;
        ASSERT_EQ(kind.save(f.Doc(), third), 0);
        const auto changed = ReadTree(f.Work() + "/third");
        ASSERT_TRUE(changed.count("THUMB.USF"));
        // A line added across the page must give a THUMB.USF with different bytes.
        EXPECT_NE(changed.at("THUMB.USF"), stored.at("THUMB.USF"));
        EXPECT_TRUE(f.view.messages.empty());
    }
}

// A packaged frame file's saves replace the folder it was unpacked into, the
// folder the pictures and thumbnail it opened with were read from.
TEST(LayoutSaveTest, AnUnchangedPackageReopenedKeepsItsPicturesAndThumbnailOverSeveralSaves)
{
    RealKindsFixture f;
    PutDetailedBackground(f);
    const std::string first = f.Work() + "/first.fdp";
    ASSERT_EQ(f.Doc().SaveFdpLayout(first), 0);

    f.Doc().ResetLayout();
    ASSERT_EQ(f.Doc().LoadFdpLayout(first), 1);
    const char* again[] = {"second", "third"};
    for (const char* name : again)
        ASSERT_EQ(f.Doc().SaveFdpLayout(f.Work() + "/" + name + ".fdp"), 0) << name;

    // Unpacks a saved package with a new kit into unpacked-<name> and reads the folder inside that
    // carries the package's name.
    const auto unpacked = [&](const std::string& name) {
        const std::string folder = f.Work() + "/unpacked-" + name;
        CreateFolderPath(folder);
        int warning = 0;
        EXPECT_EQ(MakeFramePackageKit()->Unpackage(f.Work() + "/" + name + ".fdp", folder, warning), 0);
        return ReadTree(folder + "/" + name);
    };
    const auto stored = unpacked("first");
    ASSERT_EQ(stored.size(), 2u);
    for (const char* name : again) {
        const auto saved = unpacked(name);
        EXPECT_EQ(saved.size(), stored.size()) << name;
        // Each file of the first package must be in every later one with the same bytes, and the
        // counts match, so repeated saves carried pictures and thumbnail over unchanged.
        for (const auto& [file, bytes] : stored)
            EXPECT_TRUE(saved.count(file) && saved.at(file) == bytes) << name << ": " << file;
    }
    EXPECT_TRUE(f.view.messages.empty());
}

TEST(LayoutSaveTest, TheDocumentSavesAndOpensThroughTheRealKinds)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string path = f.Work() + "/page.zvd";
    EXPECT_TRUE(f.Doc().OnSaveDocument(path));
    // OnSaveDocument records the saved path as the document's path.
    EXPECT_EQ(f.Doc().GetPathName(), path);
    EXPECT_TRUE(f.Doc().OnOpenDocument(path));
    EXPECT_EQ(f.Layout().GetItemCount(-1, -1, nullptr), 6);
    EXPECT_TRUE(f.base.recorder.messages.empty());
    // Failing the first open of a written file makes OnSaveDocument answer false and show message
    // 23 alone.
    f.files.FailAt(FailingSaveFileSystem::WriteOpenStep, 1);
    EXPECT_FALSE(f.Doc().OnSaveDocument(path));
    f.files.FailAt(FailingSaveFileSystem::None, 0);
    EXPECT_EQ(f.base.MessageIds(), std::vector<int>{23});
}

} // namespace
