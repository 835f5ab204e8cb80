/*
 * Tests the path helpers one behaviour at a time, mostly from tables of cases. They cover
 * splitting a path into name, extension and folder, joining folder and name, the "./" form
 * relative to a base folder, and stored references written with backslashes. They also cover JPEG
 * name checks, the normal and plain absolute forms, and whether a path lies in a folder. Only
 * NormalPath depends on outside state, the working folder; every other helper is checked as pure
 * text work.
 */
#include "Core/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

TEST(Path, SplitsNameExtensionAndFolder)
{
    EXPECT_EQ(GetFileNameFromPath("/lay/img/a.b.JPG", true), "a.b.JPG");
    // Only the last dot ends the name, so "a.b.JPG" loses ".JPG" alone.
    EXPECT_EQ(GetFileNameFromPath("/lay/img/a.b.JPG", false), "a.b");
    EXPECT_EQ(GetFileNameFromPath("noext", false), "noext");
    EXPECT_EQ(GetFileExtension("/lay/img/a.b.JPG"), ".JPG");
    EXPECT_EQ(GetFileExtension("/lay.d/noext"), ""); // a dot in the folder is no extension
    EXPECT_EQ(GetFolderFromPath("/a/b.jpg"), "/a");
    EXPECT_EQ(GetFolderFromPath("/b.jpg"), "/"); // the root keeps its separator
    EXPECT_EQ(GetFolderFromPath("b.jpg"), "");
    // A trailing separator leaves an empty name, so the folder is everything before it.
    EXPECT_EQ(GetFolderFromPath("/a/b/"), "/a/b");
}

TEST(Path, CombinePathJoinsEveryForm)
{
    struct Case
    {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // A leading "./" on the name is dropped and a separator is never doubled, whether the folder
    // ends in one or the name starts with one.
    const Case cases[] = {
        {"/lay/", "a.jpg", "/lay/a.jpg"},          {"/lay", "/a.jpg", "/lay/a.jpg"},
        {"/lay", "./img/a.jpg", "/lay/img/a.jpg"}, {"/lay/", "./img/a.jpg", "/lay/img/a.jpg"},
        {"/lay", "../a.jpg", "/lay/../a.jpg"}, // not dot-relative: keeps its dots
        {"/lay", ".hidden", "/lay/.hidden"},       {"/", "a.jpg", "/a.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CombinePath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(Path, DotRelativeForm)
{
    EXPECT_TRUE(IsDotRelativePath("./a"));
    // A backslash after the dot counts too, so stored references are recognised before conversion.
    EXPECT_TRUE(IsDotRelativePath(".\\a"));
    EXPECT_FALSE(IsDotRelativePath(""));
    // Only a leading "./" counts, not one further in.
    EXPECT_FALSE(IsDotRelativePath("/a/./b"));

    EXPECT_EQ(MakeDotRelativePath("/lay/", "/lay/img/a.jpg"), "./img/a.jpg");
    EXPECT_EQ(MakeDotRelativePath("/lay", "/lay/img/a.jpg"), "./img/a.jpg");
    // Outside the base, or only sharing a prefix of a name: the full path.
    EXPECT_EQ(MakeDotRelativePath("/lay", "/layout/a.jpg"), "/layout/a.jpg");
    // A path above the base cannot be made relative and comes back whole.
    EXPECT_EQ(MakeDotRelativePath("/lay/deep", "/lay"), "/lay");
    // Combining the base with the relative form must give back the full path.
    for (const char* full : {"/lay/a.jpg", "/lay/img/sub/b.jpeg"})
        EXPECT_EQ(CombinePath("/lay/", MakeDotRelativePath("/lay/", full)), full);
}

TEST(Path, StoredReferencesRoundTrip)
{
    // Stored references use backslash separators and the native form uses slashes;
    // MakeStoredReference goes the other way, first relative to the base, then with backslashes.
    EXPECT_EQ(StoredReferenceToNative(".\\Image\\a.jpg"), "./Image/a.jpg");
    EXPECT_EQ(ResolveStoredReference("/home/u/lay", ".\\Image\\a.jpg"), "/home/u/lay/Image/a.jpg");
    EXPECT_EQ(MakeStoredReference("/home/u/lay/", "/home/u/lay/Image/a.jpg"), ".\\Image\\a.jpg");
    const std::string stored = ".\\Image\\Image001.eff";
    // Resolving against a base and making a reference again must give back the stored text
    // unchanged.
    EXPECT_EQ(MakeStoredReference("/lay", ResolveStoredReference("/lay", stored)), stored);

    // Absolute paths stay as they are, in both directions.
    for (const char* path : {"C:\\Photos\\a.jpg", "\\\\server\\share\\a.jpg", "/srv/pics/a.jpg"}) {
        // Drive-letter, network-share and slash-rooted paths all pass through every conversion
        // untouched.
        EXPECT_EQ(StoredReferenceToNative(path), path);
        EXPECT_EQ(NativeToStoredReference(path), path);
        EXPECT_EQ(ResolveStoredReference("/lay", path), path);
    }
    EXPECT_EQ(MakeStoredReference("/lay", "/srv/pics/a.jpg"), "/srv/pics/a.jpg");
    // An empty reference stays empty rather than naming the base folder.
    EXPECT_EQ(ResolveStoredReference("/lay", ""), "");
}

TEST(Path, JpegNamesWithoutRegardToCase)
{
    for (const char* name : {"a.jpg", "A.JPG", "b.JpEg", "/x.y/c.jpeg"})
        EXPECT_TRUE(IsJpegFileName(name)) << name;
    // The last extension alone decides, it must follow a dot, and a folder named like a JPEG does
    // not count.
    for (const char* name : {"a.jpe", "a.jpg.bmp", "jpg", "/a.jpg/b"})
        EXPECT_FALSE(IsJpegFileName(name)) << name;
}

TEST(Path, NormalAndPlainAbsoluteForms)
{
    struct Case
    {
        const char* path;
        const char* normal;
        const char* plain; // null: refused
    };
    // NormalPath folds "." and ".." and repeated separators as text. PlainAbsolute gives nullopt
    // for empty text, the root alone, or any "..".
    const Case cases[] = {
        {"", "", nullptr},
        {"/", "/", nullptr}, // the root is never a journal's entry
        {"///", "/", nullptr},
        {"/a//b/./c/", "/a/b/c", "/a/b/c"},
        {"/a/b/.", "/a/b", "/a/b"},
        {"/a/b/../c", "/a/c", nullptr}, // folded by the text, but refused as named
        {"/a/..", "/", nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NormalPath(c.path), c.normal) << c.path;
        if (c.plain)
            EXPECT_EQ(PlainAbsolute(c.path), std::optional<std::string>(c.plain)) << c.path;
        else
            EXPECT_EQ(PlainAbsolute(c.path), std::nullopt) << c.path;
    }
    // A relative path is taken from the working folder for the normal form
    // and refused as plain.
    const std::string here = std::filesystem::current_path().lexically_normal().string();
    // The relative path is joined to the normalised working folder before folding.
    EXPECT_EQ(NormalPath("x/./y/"), CombinePath(here, "x/y"));
    EXPECT_EQ(PlainAbsolute("x/y"), std::nullopt);
}

TEST(Path, WhetherAPathLiesInAFolder)
{
    EXPECT_EQ(WithoutTrailingSlashes("/a/b//"), "/a/b");
    // Stripping stops at the root, which keeps its one separator.
    EXPECT_EQ(WithoutTrailingSlashes("///"), "/");
    EXPECT_EQ(WithoutTrailingSlashes("a/"), "a");
    EXPECT_EQ(WithoutTrailingSlashes(""), "");

    struct Case
    {
        const char* path;
        const char* folder;
        bool inside;
    };
    // The folder itself counts as inside, and whole names are compared, so "/ab" is not in "/a".
    // Trailing slashes on either side are ignored, and the root holds every absolute path but no
    // relative one.
    const Case cases[] = {
        {"/a", "/a", true},
        {"/a/b", "/a", true},
        {"/a/b/c", "/a", true},
        {"/ab", "/a", false},
        {"/a", "/a/b", false},
        {"/b/a", "/a", false},
        {"/a/", "/a", true},
        {"/a/b", "/a//", true},
        {"/media", "/media/", true},
        {"/x", "/", true},
        {"/", "/", true},
        {"x", "/", false},
        {"/mediaplayer", "/media", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsInFolder(c.path, c.folder), c.inside) << c.path << " in " << c.folder;
}
