/*
 * Tests saving a photo layout as a package file: a good save and a reopen, then a save that fails
 * at each step it can fail. A failed save must leave the earlier package, the decode folder, the
 * layout's picture names and the target folder as they were. The shared fixture saves once and
 * moves a frame, so a later successful save writes different bytes. The loops fail the nth file
 * call of one kind and raise n until a save gets past every call of that kind.
 */
#include "App/support/FileKindsFakes.h"
#include "App/support/LayoutShape.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/TempFolders.h"
#include "FrameKit/PackageErrorCode.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/ImageFrameItem.h"

#include "FrameKit/compare/ReadersAgree.h"

#include <gtest/gtest.h>

namespace {

// Gathers the picture name of each image frame, in the layout's order, empty names included.
std::vector<std::string> ImageNames(CLayoutManager& layout)
{
    std::vector<std::string> names;
    for (const auto& item : layout.GetItems())
        if (auto* frame = dynamic_cast<CImageFrameItem*>(item.get()))
            names.push_back(frame->GetImageFileName());
    return names;
}

TEST(PackageSaveTest, APhotoLayoutPackedAndReopenedIsTheSamePage)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string package = f.Work() + "/page.fdp";
    // A save returns 0 on success, while a load returns 1 on success.
    ASSERT_EQ(f.Doc().SaveFdpLayout(package), 0);
    EXPECT_TRUE(IsFile(package));
    EXPECT_TRUE(ReadersAgree(package));
    // Only the two source pictures and the package stay beside the target, so no staging file is
    // left there.
    EXPECT_EQ(NamesIn(f.Work()), (std::vector<std::string>{"back.bmp", "page.fdp", "photo.jpg"}));
    EXPECT_FALSE(IsDirectory(GetTempEncodeFolder(false)));
    const std::string decode = f.Doc().GetDecodeFolder();
    EXPECT_TRUE(IsFile(decode + "/page.usd"));
    // The background's picture went into the package; the photo of the
    // frame is not part of a layout script and keeps its own.
    int named = 0;
    for (const auto& item : f.Layout().GetItems()) {
        const auto* frame = dynamic_cast<const CImageFrameItem*>(item.get());
        // Insert frames are skipped, so only frames whose picture the save copied into the decode
        // folder are counted.
        if (!frame || dynamic_cast<const CInsertImageFrameItem*>(frame))
            continue;
        ++named;
        EXPECT_EQ(frame->GetImageFileName().rfind(decode + "/", 0), 0u) << frame->GetImageFileName();
        EXPECT_TRUE(IsFile(frame->GetImageFileName())) << frame->GetImageFileName();
    }
    EXPECT_EQ(named, 1);

    // A layout script leaves the hidden line out and carries the text as a
    // picture.
    std::vector<std::string> expected = LayoutShape(f.Layout(), true);
    // The shape of the page is read before reopening and then changed to what the package should
    // carry. Hidden entries are dropped, and the first entry's type name becomes the background
    // frame's.
    std::erase_if(expected, [](const std::string& s) { return s.ends_with(" hidden"); });
    expected.front().replace(0, expected.front().find(' '), typeid(CBackgroundImageFrameItem).name());
    RealKindsFixture other;
    EXPECT_EQ(other.Doc().LoadFdpLayout(package), 1);
    EXPECT_EQ(LayoutShape(other.Layout(), true), expected);
    EXPECT_FALSE(other.Doc().IsDSCLayout());
    for (const std::string& name : ImageNames(other.Layout())) {
        if (!name.empty()) {
            EXPECT_EQ(name.rfind(other.Doc().GetDecodeFolder() + "/", 0), 0u) << name;
        }
    }
}

// What a failed package save must leave as it was.
struct PackageState
{
    std::string package;
    std::map<std::string, std::string> decode;
    std::vector<std::string> names;
    std::vector<std::string> besideTarget;

    // Holds the package bytes, every file of the decode folder, the layout's picture names and the
    // names in the package's folder.
    static PackageState Of(RealKindsFixture& f, const std::string& path)
    {
        return PackageState{ReadFileBytes(path), ReadTree(f.Doc().GetDecodeFolder()), ImageNames(f.Layout()),
                            NamesIn(GetFolderFromPath(path))};
    }
    // The defaulted equality compares all four fields, so a change to any one of them fails the
    // check.
    bool operator==(const PackageState&) const = default;
};

class PackageFailureTest : public testing::Test
{
protected:
    void SetUp() override
    {
        f.MakePhotoPage();
        ASSERT_EQ(f.Doc().SaveFdpLayout(path), 0);
        // The next save would pack another page.
        f.Layout().GetItemAt(1)->SetRect(RECT{60, 620, 460, 620});
        before = PackageState::Of(f, path);
        // An empty decode folder would make the unchanged check too weak to catch a failed save
        // that wiped it.
        ASSERT_FALSE(before.decode.empty());
    }
    void ExpectUnchanged(int result)
    {
        // Result 1 is a failed save. The temp encode folder must be gone, and no file may stand at
        // its path.
        EXPECT_EQ(result, 1);
        EXPECT_EQ(PackageState::Of(f, path), before);
        EXPECT_FALSE(IsDirectory(GetTempEncodeFolder(false)));
        EXPECT_FALSE(IsFile(GetTempEncodeFolder(false)));
    }

    RealKindsFixture f;
    const std::string path = f.Work() + "/out/page.fdp";
    PackageState before;
};

TEST_F(PackageFailureTest, TheKitFailingOrLeavingNoPackageKeepsThePreviousOne)
{
    f.kit.fail["Package"] = ZAV_ERR_PACKAGE_TARGET;
    ExpectUnchanged(f.Doc().SaveFdpLayout(path));
    f.kit.fail.clear();
    // The kit reports success but leaves no package, and the save must still treat this as a
    // failure.
    f.kit.packageWritesNothing = true;
    ExpectUnchanged(f.Doc().SaveFdpLayout(path));
    f.kit.packageWritesNothing = false;
    EXPECT_EQ(f.Doc().SaveFdpLayout(path), 0);
    // The moved frame of SetUp makes the new package differ from the first one.
    EXPECT_NE(ReadFileBytes(path), before.package);
}

TEST_F(PackageFailureTest, AFailedMoveOrFolderKeepsThePreviousPackageAndDecodeFolder)
{
    for (const FailingSaveFileSystem::Step step :
         {FailingSaveFileSystem::RenameStep, FailingSaveFileSystem::MakeFolderStep}) {
        int failures = 0;
        int result = 1;
        // With n = 1 the first call of the step fails; with n = 2 the second call fails, and so
        // on. The loop stops at the first save that never reached call n.
        for (int n = 1; n <= 20; ++n) {
            SCOPED_TRACE(testing::Message() << "step " << step << ", call " << n);
            f.files.FailAt(step, n);
            result = f.Doc().SaveFdpLayout(path);
            const bool failed = f.files.Failed();
            f.files.FailAt(FailingSaveFileSystem::None, 0);
            if (!failed)
                break;
            ++failures;
            ExpectUnchanged(result);
        }
        // These counts are the least number of rename and folder-making calls the save must have
        // made, each of which was failed in turn.
        EXPECT_GE(failures, step == FailingSaveFileSystem::RenameStep ? 4 : 3);
        EXPECT_EQ(result, 0);
        // The last save succeeded, so the next step's loop compares against the new package.
        before = PackageState::Of(f, path);
    }
}

TEST_F(PackageFailureTest, TheWorkFolderIsMadeAndTakenAwayAsStepsOfTheSaveThatMayFailThere)
{
    for (const SaveStep kind : {SaveStep::MakeWork, SaveStep::RemoveWork}) {
        SCOPED_TRACE(SaveStepName(kind));
        // A work folder of an earlier save left behind, taken away first.
        ASSERT_TRUE(CreateFolderPath(GetTempEncodeFolder(false) + "/left"));
        bool refused = false;
        // Only the first step of the given kind on the encode work folder is refused. Later steps,
        // and steps on other paths, go through.
        f.files.Refuse([&, kind](const TakenStep& step) {
            if (refused || step.kind != kind || step.path.find("ZAVDTempEncode") == std::string::npos)
                return false;
            refused = true;
            return true;
        });
        const int result = f.Doc().SaveFdpLayout(path);
        EXPECT_TRUE(refused) << "the save never took the step";
        // The leftover not taken away leaves a folder of the program's own,
        // which the save makes its work folder all the same.
        if (kind == SaveStep::MakeWork)
            ExpectUnchanged(result);
        else
            EXPECT_EQ(result, 0);
    }
}

TEST_F(PackageFailureTest, AFailedWriteOfTheLayoutKeepsThePreviousPackage)
{
    int failures = 0;
    int result = 1;
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        f.files.FailAt(FailingSaveFileSystem::WriteOpenStep, n);
        result = f.Doc().SaveFdpLayout(path);
        const bool failed = f.files.Failed();
        f.files.FailAt(FailingSaveFileSystem::None, 0);
        if (!failed)
            break;
        ++failures;
        ExpectUnchanged(result);
    }
    EXPECT_GT(failures, 0);
    EXPECT_EQ(result, 0);
}

TEST(PackageSaveTest, ACameraSetTheKitCannotPackLeavesNoPackageAndNoStaging)
{
    RealKindsFixture f;
    ASSERT_TRUE(f.Doc().NewDSCLayout(0));
    const std::string path = f.Work() + "/ABCDEF_0.fdp";
    // The package call for the camera set fails with the kit's own error code 5000.
    f.kit.fail["PackageDSC"] = 5000;
    EXPECT_EQ(f.Doc().SaveFdpLayout(path), 1);
    // The save must not call the kit again after the failure.
    EXPECT_EQ(f.kit.calls, std::vector<std::string>{"PackageDSC"});
    EXPECT_FALSE(IsFile(path));
    EXPECT_FALSE(IsDirectory(GetTempEncodeFolder(false)));
    EXPECT_FALSE(IsDirectory(f.Doc().GetDecodeFolder()));
}

} // namespace
