/*
 * Opens editor documents (.zvd), layout scripts (.usd) and packages (.fdp) through the real kinds
 * of RealKindsFixture and checks what a refused or failed open leaves behind. Each test first
 * saves a page with the same document, then resets or rebuilds the page and loads the file back.
 * It compares result codes, the LayoutShape of the page and the calls the package kit recorded.
 * The cases expect 1 for an open, -1 for a refused kind and 0 for other failures. Refused and
 * failed package opens must not reach the kit's Unpackage call.
 */
#include "App/support/FileKindsFakes.h"
#include "App/support/LayoutShape.h"

#include "Core/Files.h"
#include "FrameKit/PackageErrorCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

TEST(LayoutLoadTest, AnEditorDocumentOfAKindTheInstallationDoesNotEditIsRefusedBeforeAnythingIsBuilt)
{
    struct Case
    {
        bool camera;
        int editable;
        int result;
    };
    // Each case pairs the saved page's kind with the editable frame type setting and the expected
    // LoadZvdDocument result, e.g. a photo page is refused under setting 1 but opens under 0 or 2,
    // and a camera layout is refused only under 2.
    for (const Case c : {Case{false, 1, -1}, Case{true, 2, -1}, Case{false, 0, 1}, Case{false, 2, 1},
                         Case{true, 0, 1}, Case{true, 1, 1}}) {
        SCOPED_TRACE(testing::Message() << "camera " << c.camera << ", editable " << c.editable);
        RealKindsFixture f;
        if (c.camera)
            ASSERT_TRUE(f.Doc().NewDSCLayout(0));
        else
            f.MakePhotoPage();
        const std::string path = f.Work() + "/page.zvd";
        ASSERT_EQ(f.Doc().SaveZvdDocument(path), 0);
        // The page the refused open must leave alone.
        f.Doc().ResetLayout();
        f.Doc().SetDSCLayout(0);
        f.MakePhotoPage(false);
        const std::vector<std::string> before = LayoutShape(f.Layout());
        // The setting changes only after the save, so the file is written the same way in every
        // case and only the load is judged.
        f.SetEditableFrameType(c.editable);
        EXPECT_EQ(f.Doc().LoadZvdDocument(path), c.result);
        // On a refusal the page keeps its shape and stays a non-camera layout; on an open the
        // camera flag follows the saved file's kind.
        if (c.result < 0) {
            EXPECT_EQ(LayoutShape(f.Layout()), before);
            EXPECT_FALSE(f.Doc().IsDSCLayout());
        } else {
            EXPECT_EQ(f.Doc().IsDSCLayout(), c.camera);
        }
    }
}

TEST(LayoutLoadTest, ALayoutScriptReopensAndAMissingOrBrokenFileFails)
{
    RealKindsFixture f;
    f.MakePhotoPage();
    const std::string path = f.Work() + "/page.usd";
    ASSERT_EQ(f.Doc().SaveUsdLayout(path, 0), 0);
    const std::vector<std::string> saved = LayoutShape(f.Layout());
    f.Doc().ResetLayout();
    EXPECT_EQ(f.Doc().LoadUsdLayout(path), 1);
    // The hidden line is not in a layout script.
    EXPECT_EQ(f.Layout().GetItemCount(-1, -1, nullptr), static_cast<int>(saved.size()) - 1);
    // A missing script, a missing editor document and a script whose header revision is x each
    // fail with 0.
    EXPECT_EQ(f.Doc().LoadUsdLayout(f.Work() + "/missing.usd"), 0);
    EXPECT_EQ(f.Doc().LoadZvdDocument(f.Work() + "/missing.zvd"), 0);
    EXPECT_EQ(f.Doc().LoadUsdLayout(f.base.MakeFile("broken.usd", "[HEADER]\r\nHdRevision=x\r\n")), 0);
}

TEST(LayoutLoadTest, AFailedOpenLogsWhereTheReaderFailed)
{
    RealKindsFixture f;
    const std::string path = f.base.MakeFile("broken.usd", "[HEADER]\r\nHdRevision=x\r\n");
    EXPECT_FALSE(f.Doc().OnOpenDocument(path));
    const std::string log = f.base.LogText();
    // The expected entry names the path twice, message 25, and a list of failed checks starting in
    // src/Script/; only this prefix is looked for in the log.
    const std::string entry = "open of \"" + path + "\" ended with message 25 naming \"" + path +
                              "\"; failed checks, oldest first: src/Script/";
    EXPECT_NE(log.find(entry), std::string::npos) << log;
}

// A photo layout packed by the real kit at `package`.
void SavePackage(RealKindsFixture& f, const std::string& package)
{
    f.MakePhotoPage();
    ASSERT_EQ(f.Doc().SaveFdpLayout(package), 0);
    f.Doc().ResetLayout();
    // Clearing the kit's calls after the save leaves only the load's calls for the Unpackage
    // counts.
    f.kit.calls.clear();
}

TEST(LayoutLoadTest, APackageOfAKindThisInstallationDoesNotEditIsRefused)
{
    struct Case
    {
        std::int8_t classification;
        int editable;
        int result;
    };
    // Classification and editable setting pairs: the first four are refused with -1, while
    // classification 5 fails with 0; in every case the page stays empty and Unpackage is not
    // called.
    for (const Case c : {Case{1, 0, -1}, Case{0, 1, -1}, Case{2, 2, -1}, Case{1, 2, -1}, Case{5, 0, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << "classification " << int{c.classification} << ", editable " << c.editable);
        RealKindsFixture f;
        const std::string package = f.Work() + "/page.fdp";
        SavePackage(f, package);
        f.kit.classification = c.classification;
        f.SetEditableFrameType(c.editable);
        EXPECT_EQ(f.Doc().LoadFdpLayout(package), c.result);
        EXPECT_EQ(f.Layout().GetItemCount(-1, -1, nullptr), 0);
        EXPECT_EQ(std::count(f.kit.calls.begin(), f.kit.calls.end(), "Unpackage"), 0);
    }
}

TEST(LayoutLoadTest, AKitErrorFailsTheOpen)
{
    for (const char* call : {"Open", "GetClassification", "GetLayoutFileName", "Unpackage"}) {
        SCOPED_TRACE(call);
        RealKindsFixture f;
        const std::string package = f.Work() + "/page.fdp";
        SavePackage(f, package);
        // Each listed kit call is made to fail with ZAV_ERR_FILE_IO in turn, and any one of them
        // turns the open into 0 with nothing on the page.
        f.kit.fail[call] = ZAV_ERR_FILE_IO;
        EXPECT_EQ(f.Doc().LoadFdpLayout(package), 0);
        EXPECT_EQ(f.Layout().GetItemCount(-1, -1, nullptr), 0);
    }
    RealKindsFixture f;
    // A file with the .fdp extension that holds plain text also fails with 0.
    EXPECT_EQ(f.Doc().LoadFdpLayout(f.base.MakeFile("not-a-package.fdp", "plain text")), 0);
}

TEST(LayoutLoadTest, ALayoutNameThatLeavesTheDecodeFolderIsRefused)
{
    // A parent step, a sub-folder, a bare .. and an empty name are each refused before Unpackage
    // runs.
    for (const char* name : {"../page.usd", "sub/page.usd", "..", ""}) {
        SCOPED_TRACE(name);
        RealKindsFixture f;
        const std::string package = f.Work() + "/page.fdp";
        SavePackage(f, package);
        f.kit.layoutName = name;
        EXPECT_EQ(f.Doc().LoadFdpLayout(package), 0);
        EXPECT_EQ(std::count(f.kit.calls.begin(), f.kit.calls.end(), "Unpackage"), 0);
    }
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    // directory_iterator gives no set order, so the names are sorted to make two listings
    // comparable.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A decode folder still holding what an earlier package left (a member of
// the same name, a file this package lacks) is emptied before the unpack, so
// the page shows this package's pictures and nothing of the earlier one.
TEST(LayoutLoadTest, APackageOpensIntoAnEmptiedDecodeFolder)
{
    RealKindsFixture f;
    const std::string package = f.Work() + "/page.fdp";
    SavePackage(f, package);
    // Asked for before the first load and used for every open below.
    const std::string decode = f.Doc().GetDecodeFolder();
    ASSERT_EQ(f.Doc().LoadFdpLayout(package), 1);
    const std::vector<std::string> members = Names(decode);
    ASSERT_FALSE(members.empty());
    // Keeps each unpacked member's bytes to compare after the second open.
    std::map<std::string, std::string> packed;
    for (const std::string& name : members)
        packed[name] = ReadFileBytes(decode + "/" + name);
    const std::vector<std::string> shown = LayoutShape(f.Layout());

    // The page is emptied as an open empties it; what an earlier package
    // left in the folder is planted after that.
    f.Doc().ResetLayout();
    // create_directories does nothing if the folder still exists, so the planting works whether or
    // not the reset removed it.
    std::filesystem::create_directories(decode);
    for (const std::string& name : members)
        std::ofstream(decode + "/" + name, std::ios::binary | std::ios::trunc)
            << "an earlier package's member";
    std::ofstream(decode + "/EARLIER.JPG", std::ios::binary) << "left over";
    ASSERT_EQ(f.Doc().LoadFdpLayout(package), 1);
    // Only this package's members remain, with their own bytes, so EARLIER.JPG was removed and the
    // overwritten members were replaced.
    EXPECT_EQ(Names(decode), members);
    for (const std::string& name : members)
        EXPECT_EQ(ReadFileBytes(decode + "/" + name), packed[name]) << name;
    EXPECT_EQ(LayoutShape(f.Layout()), shown);

    // A folder that cannot be emptied refuses the open before anything is unpacked.
    f.Doc().ResetLayout();
    std::filesystem::create_directories(decode);
    std::ofstream(decode + "/EARLIER.JPG", std::ios::binary) << "left over";
    f.kit.calls.clear();
    // The first delete fails, so the leftover file cannot be removed.
    f.files.FailAt(FailingSaveFileSystem::DeleteStep, 1);
    EXPECT_EQ(f.Doc().LoadFdpLayout(package), 0);
    EXPECT_TRUE(f.files.Failed());
    EXPECT_EQ(std::count(f.kit.calls.begin(), f.kit.calls.end(), "Unpackage"), 0);
    EXPECT_EQ(f.Layout().GetItemCount(-1, -1, nullptr), 0);
    // The leftover file is still the only entry, so the open stopped at the emptying step.
    EXPECT_EQ(Names(decode), std::vector<std::string>{"EARLIER.JPG"});
}

} // namespace
