// The kit's entry point answers every missing argument of every operation
// with its code instead of reading or writing through it, and an unpack into
// a folder that already holds a member keeps that file and says so.
#include "FrameKit/PackageErrorCode.h"
#include "FrameKit/PackageZAV.h"
#include "PackageTestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test starts from a package a.fdp built from one layout a.usd that names THUMB.USF and
// p1.jpg; SetUp stops the test if packaging fails.
class FacadeArguments : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WriteBytes(dir / "src/a.usd", LayoutScript("THUMB.USF", "", {"p1.jpg"}));
        WriteBytes(dir / "src/THUMB.USF", "thumbnail");
        WriteBytes(dir / "src/p1.jpg", "picture");
        // snprintf copies the layout path into the fixed ZAVPath buffer, truncating at its size.
        std::snprintf(layout[0], sizeof layout[0], "%s", (dir / "src/a.usd").c_str());
        PackageZAV kit;
        ASSERT_EQ(kit.Package(1, layout, package.c_str()), ZAV_OK);
    }

    PackageTempDir dir;
    ZAVPath layout[1];
    // Members initialise in declaration order, so dir exists before this path is built from it.
    std::string package = dir / "a.fdp";
};

TEST_F(FacadeArguments, EveryQueryRefusesAMissingOutParameterAndClosesThePackage)
{
    char name[256];
    auto header = std::make_unique<LayoutHeaderRecord>();
    IndexInfo info;
    int n[4];
    char buffer[16];
    struct Case
    {
        const char* form;
        std::function<int(PackageZAV&)> call;
    };
    const Case cases[] = {
        {"GetClassification", [&](PackageZAV& k) { return k.GetClassification(nullptr); }},
        {"GetIndexHeader without a name",
         [&](PackageZAV& k) { return k.GetIndexHeader(nullptr, header.get(), &info); }},
        {"GetIndexHeader without a header",
         [&](PackageZAV& k) { return k.GetIndexHeader(name, nullptr, &info); }},
        {"GetIndexHeader without the information",
         [&](PackageZAV& k) { return k.GetIndexHeader(name, header.get(), nullptr); }},
        {"GetLayoutFileNames without a name",
         [&](PackageZAV& k) { return k.GetLayoutFileNames(0, nullptr, header.get()); }},
        {"GetLayoutFileNames without a header",
         [&](PackageZAV& k) { return k.GetLayoutFileNames(0, name, nullptr); }},
        {"GetLayoutFileCounts without the first count",
         [&](PackageZAV& k) { return k.GetLayoutFileCounts(0, nullptr, &n[1], &n[2], &n[3]); }},
        {"GetLayoutFileCounts without the second count",
         [&](PackageZAV& k) { return k.GetLayoutFileCounts(0, &n[0], nullptr, &n[2], &n[3]); }},
        {"GetLayoutFileCounts without the third count",
         [&](PackageZAV& k) { return k.GetLayoutFileCounts(0, &n[0], &n[1], nullptr, &n[3]); }},
        {"GetLayoutFileCounts without the fourth count",
         [&](PackageZAV& k) { return k.GetLayoutFileCounts(0, &n[0], &n[1], &n[2], nullptr); }},
        {"GetMemberFileName without a record",
         [&](PackageZAV& k) { return k.GetMemberFileName(0, 3, 0, nullptr); }},
        {"CopyMemberFile without a buffer",
         [&](PackageZAV& k) { return k.CopyMemberFile(0, 3, 0, nullptr, 9); }},
        {"CopyMemberFile of no bytes", [&](PackageZAV& k) { return k.CopyMemberFile(0, 3, 0, buffer, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // A fresh kit is opened for each case so that one refusal's closing of the package cannot
        // affect the next case.
        PackageZAV kit;
        ASSERT_EQ(kit.Open(package.c_str()), ZAV_OK);
        EXPECT_EQ(c.call(kit), ZAV_ERR_INVALID_ARG);
        // The refused query closed the package: the next one finds none.
        std::int8_t classification = 0;
        EXPECT_EQ(kit.GetClassification(&classification), ZAV_ERR_NO_PACKAGE);
    }
    // With everything given the same queries answer.
    PackageZAV kit;
    // After all the refusals, the same file still opens and answers, so a refused query did not
    // damage the package.
    ASSERT_EQ(kit.Open(package.c_str()), ZAV_OK);
    ASSERT_EQ(kit.GetLayoutFileCounts(0, &n[0], &n[1], &n[2], &n[3]), ZAV_OK);
    EXPECT_EQ(n[2], 1);
    ASSERT_EQ(kit.GetLayoutFileNames(0, name, header.get()), ZAV_OK);
    EXPECT_STREQ(name, "a.usd");
    // Nine bytes is the length of "thumbnail"; the buffer is not null-terminated, so it is
    // compared through std::string(buffer, 9).
    ASSERT_EQ(kit.CopyMemberFile(0, 3, 0, buffer, 9), ZAV_OK);
    EXPECT_EQ(std::string(buffer, 9), "thumbnail");
}

TEST_F(FacadeArguments, EveryPackageOperationRefusesAMissingPathAndWritesNothing)
{
    // A folder that exists is made first, so only the missing-folder case lacks a target.
    const fs::path out = dir.path() / "out";
    fs::create_directories(out);
    struct Case
    {
        const char* form;
        std::function<int(PackageZAV&)> call;
        int result;
    };
    int warning = 0;
    // Open and Unpackage answer a missing package path with UCF-style open errors, not
    // ZAV_ERR_INVALID_ARG; a null folder and a folder that does not exist give the same code.
    const Case cases[] = {
        {"Open without a path", [&](PackageZAV& k) { return k.Open(nullptr); }, ZAV_ERR_PACKAGE_OPEN},
        {"Package without layouts",
         [&](PackageZAV& k) { return k.Package(1, nullptr, (dir / "b.fdp").c_str()); }, ZAV_ERR_INVALID_ARG},
        {"Package of no layouts",
         [&](PackageZAV& k) { return k.Package(0, layout, (dir / "b.fdp").c_str()); }, ZAV_ERR_INVALID_ARG},
        {"Package without a target", [&](PackageZAV& k) { return k.Package(1, layout, nullptr); },
         ZAV_ERR_INVALID_ARG},
        {"PackageDSC without an index",
         [&](PackageZAV& k) { return k.PackageDSC(nullptr, (dir / "b.fdp").c_str()); }, ZAV_ERR_INVALID_ARG},
        {"Unpackage without a package",
         [&](PackageZAV& k) { return k.Unpackage(nullptr, out.c_str(), &warning); }, ZAV_ERR_PACKAGE_OPEN},
        {"Unpackage without a folder",
         [&](PackageZAV& k) { return k.Unpackage(package.c_str(), nullptr, &warning); },
         ZAV_ERR_NO_TARGET_FOLDER},
        {"Unpackage into a missing folder",
         [&](PackageZAV& k) { return k.Unpackage(package.c_str(), (dir / "none").c_str(), &warning); },
         ZAV_ERR_NO_TARGET_FOLDER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        // The directory listing taken before each call must match the one after, so a refused call
        // leaves no file created or removed.
        const std::string before = ListTree(dir.path());
        PackageZAV kit;
        EXPECT_EQ(c.call(kit), c.result);
        EXPECT_EQ(ListTree(dir.path()), before);
    }
}

TEST_F(FacadeArguments, AnUnpackIntoAFolderHoldingAMemberKeepsItAndWarnsWhateverTheWarningsForm)
{
    struct Case
    {
        const char* form;
        bool warningGiven;
    };
    // Both forms are run, one passing a warning variable and one passing null, and the existing
    // file is kept either way.
    for (const Case c : {Case{"with a warning", true}, Case{"without one", false}}) {
        SCOPED_TRACE(c.form);
        const fs::path out = dir.path() / (c.warningGiven ? "with" : "without");
        WriteBytes((out / "p1.jpg").string(), "an earlier package's picture");
        int warning = 0;
        PackageZAV kit;
        // With a null warning pointer the unpack still returns ZAV_OK, and warning stays 0.
        EXPECT_EQ(kit.Unpackage(package.c_str(), out.c_str(), c.warningGiven ? &warning : nullptr), ZAV_OK);
        EXPECT_EQ(warning, c.warningGiven ? ZAV_WARN_FILE_EXISTS : 0);
        // The clash keeps the earlier p1.jpg, while THUMB.USF, which did not clash, is still
        // written.
        EXPECT_EQ(ReadBytes((out / "p1.jpg").string()), "an earlier package's picture");
        EXPECT_EQ(ReadBytes((out / "THUMB.USF").string()), "thumbnail");
        // Into an empty folder nothing is kept and nothing warned.
        fs::remove_all(out);
        // Recreating the folder empty shows that p1.jpg is written from the package when nothing
        // is in the way.
        fs::create_directories(out);
        warning = 0;
        EXPECT_EQ(kit.Unpackage(package.c_str(), out.c_str(), c.warningGiven ? &warning : nullptr), ZAV_OK);
        EXPECT_EQ(warning, 0);
        EXPECT_EQ(ReadBytes((out / "p1.jpg").string()), "picture");
    }
}

} // namespace
