// One listed layout: the page's own rules for set indexes and packaged frame
// files on top of the shared header reading, and the 60 x 60 thumbnail with
// its transparent border.
#include "Dialogs/ExistingLayoutEntry.h"

#include "Core/LocalizeScript.h"
#include "Core/Path.h"
#include "Dialogs/LayoutListEntry.h"
#include "Dialogs/support/FakeDialogShell.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "FrameKit/PackageTestUtil.h"
#include "FrameKit/PackageZAV.h"
#include "ImageProcessing/Image.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Reads the caption from the shipped localize file, so the expectations below follow the shipped
// text instead of a copy of it.
std::string Caption(int id)
{
    std::string text;
    CLocalizeScript(ShippedIniPath()).GetCaption(id, text);
    return text;
}

// A JPEG of the size, written by our own encoder.
std::string WriteJpeg(const std::string& path, int width, int height, COLORREF color = RGB(200, 40, 40))
{
    // Makes the parent folders first, so nested paths such as "src/T01.USF" can be written. The
    // path is returned so a caller can pass it straight to ReadBytes.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    CImage image;
    EXPECT_TRUE(image.Create(width, height));
    image.FillRect(0, 0, width, height, color);
    // SaveAsJpeg gives 0 on success, at quality 90.
    EXPECT_EQ(image.SaveAsJpeg(path, 0, 90), 0);
    return path;
}

// A set index of one member with the title.
std::string SetIndex(const std::string& title)
{
    // One member (HdCount=1, HdFilename "A.usd") and the title in quotes, with the CRLF line ends
    // of an index file.
    return "[HEADER]\r\nHdRevision=1.00\r\nHdTitle=\"" + title +
           "\"\r\nHdCapability=3\r\nHdClassification=0.10\r\nHdCount=1\r\nHdFilename=\"A.usd\"\r\n";
}

class ExistingLayoutEntryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        shell.localizeIniPath = ShippedIniPath();
    }
    // This is the folder passed to ReadLayoutEntry. The package test checks that a thumbnail taken
    // out of a package is written here.
    std::string ListFolder() const { return dir / "List"; }

    PackageTempDir dir;
    FakeDialogShell shell;
};

// Where the thumbnail shows: alpha 255 exactly inside the rectangle.
void ExpectShownExactly(const QImage& image, const QRect& shown)
{
    // A pixel counts as wrong both when it lies outside the rectangle with alpha 255 and when it
    // lies inside with any lower alpha. The picture's edges must therefore be fully opaque, and
    // the border fully transparent.
    ASSERT_EQ(image.size(), QSize(60, 60));
    int wrong = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if ((qAlpha(image.pixel(x, y)) == 255) != shown.contains(x, y))
                ++wrong;
    EXPECT_EQ(wrong, 0) << "pixels outside the picture shown or inside it hidden";
}

} // namespace

// Index names with an underscore ("ABCDEF_0X", "ABCDEF_01", "PARTY1_0") get a title, a kind
// caption and a thumbnail path. The eight-letter name without one gets only its file name.
TEST_F(ExistingLayoutEntryTest, NumberedSetIndexesTakeTheirFoldersThumbnailOthersNothing)
{
    WriteBytes(dir / "a/ABCDEF_0X.usm", SetIndex("Trip"));
    WriteBytes(dir / "a/THUMB.USF", "t");
    WriteBytes(dir / "b/ABCDEF_01.usm", SetIndex("Lower"));
    WriteBytes(dir / "b/thumb.usf", "t");
    WriteBytes(dir / "c/ABCDEFGH.usm", SetIndex("Plain"));
    WriteBytes(dir / "c/THUMB.USF", "t");

    LayoutListEntry entry;
    // A result of 1 means the entry was filled. imageIndex stays -1 because no picture has been
    // loaded yet.
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "a/ABCDEF_0X.usm", entry, ListFolder()), 1);
    EXPECT_EQ(entry.fileName, "ABCDEF_0X.usm");
    EXPECT_EQ(entry.thumbnailPath, dir / "a/THUMB.USF");
    EXPECT_EQ(entry.title, "Trip");
    EXPECT_EQ(entry.kindText, Caption(247));
    EXPECT_EQ(entry.paperOrder, LayoutListEntry::kUnknownPaperOrder);
    EXPECT_EQ(entry.imageIndex, -1);

    // Written elsewhere in other letters, it is found all the same.
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "b/ABCDEF_01.usm", entry, ListFolder()), 1);
    EXPECT_EQ(entry.thumbnailPath, dir / "b/thumb.usf");
    EXPECT_EQ(entry.title, "Lower");

    // A set that keeps its thumbnail in its own folder beside the index shows that one.
    WriteBytes(dir / "d/PARTY1_0.usm", SetIndex("Party"));
    // The subfolder is named after the index without its extension and lies beside the index file.
    WriteBytes(dir / "d/PARTY1_0/THUMB.USF", "t");
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "d/PARTY1_0.usm", entry, ListFolder()), 1);
    EXPECT_EQ(entry.thumbnailPath, dir / "d/PARTY1_0/THUMB.USF");
    // Neither: the folder's is named.
    WriteBytes(dir / "e/PARTY2_0.usm", SetIndex("None"));
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "e/PARTY2_0.usm", entry, ListFolder()), 1);
    // No thumbnail file exists at all here, yet the folder's "THUMB.USF" path is still given, in
    // upper case.
    EXPECT_EQ(entry.thumbnailPath, dir / "e/THUMB.USF");

    ASSERT_EQ(ReadLayoutEntry(shell, dir / "c/ABCDEFGH.usm", entry, ListFolder()), 1);
    EXPECT_EQ(entry.fileName, "ABCDEFGH.usm");
    // Although the index holds HdTitle "Plain", nothing but the file name is read for it.
    EXPECT_EQ(entry.thumbnailPath, "");
    EXPECT_EQ(entry.title, "");
    EXPECT_EQ(entry.kindText, "");

    // An empty path gives 0 and fills no entry.
    EXPECT_EQ(ReadLayoutEntry(shell, "", entry, ListFolder()), 0);
}

TEST_F(ExistingLayoutEntryTest, ACameraPackageWhoseFirstLayoutHasNoThumbnailGivesTheSeconds)
{
    // The bytes are kept so the extracted file can be compared with them. T01.USF belongs to the
    // second layout only.
    const std::string thumbnail = ReadBytes(WriteJpeg(dir / "src/T01.USF", 40, 20));
    std::string index = "[HEADER]\r\nHdRevision=1.00\r\nHdTitle=\"Set title\"\r\nHdComment=\"C\"\r\n"
                        "HdClassification=0.10\r\nHdCapability=3\r\nHdCount=2\r\n";
    index += "HdFilename=\"L00.usd\"\r\nHdFilename=\"L01.usd\"\r\n";
    WriteBytes(dir / "src/L00.usd", LayoutScript("", "", {}));
    WriteBytes(dir / "src/L01.usd", LayoutScript("T01.USF", "", {}));
    WriteBytes(dir / "src/SET.usm", index);
    PackageZAV kit;
    // PackageDSC packs the index and its layouts into set.fdp and gives 0 on success.
    ASSERT_EQ(kit.PackageDSC((dir / "src/SET.usm").c_str(), (dir / "set.fdp").c_str()), 0);

    LayoutListEntry entry;
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "set.fdp", entry, ListFolder()), 1);
    EXPECT_EQ(entry.fileName, "set.fdp");
    EXPECT_EQ(entry.title, "Set title");
    EXPECT_EQ(entry.kindText, Caption(247));
    EXPECT_EQ(entry.paperOrder, LayoutListEntry::kUnknownPaperOrder);
    ASSERT_FALSE(entry.thumbnailPath.empty());
    // A new file of the page's folder, named "jpg" and six more characters.
    EXPECT_EQ(QFileInfo(QString::fromStdString(entry.thumbnailPath)).path().toStdString(), ListFolder());
    // The name is "jpg" plus six characters, nine in all, e.g. "jpgA1b2C3". Checking the length
    // and the prefix leaves the six characters free.
    EXPECT_EQ(GetFileNameFromPath(entry.thumbnailPath, true).substr(0, 3), "jpg");
    EXPECT_EQ(GetFileNameFromPath(entry.thumbnailPath, true).size(), 9u);
    // The extracted file is the second layout's JPEG byte for byte, because the first layout names
    // no thumbnail.
    EXPECT_EQ(ReadBytes(entry.thumbnailPath), thumbnail);
    EXPECT_EQ(MakeLayoutThumbnail(entry.thumbnailPath).size(), QSize(60, 60));
}

TEST_F(ExistingLayoutEntryTest, AOneLayoutPackageGivesItsThumbnailTitleAndPaper)
{
    const std::string thumbnail = ReadBytes(WriteJpeg(dir / "src/THUMB.USF", 30, 40));
    WriteBytes(dir / "src/a.usd", LayoutScript("THUMB.USF", "", {}));
    PackageZAV kit;
    ZAVPath layout{};
    const std::string source = dir / "src/a.usd";
    // ZAVPath is a fixed char array. snprintf with sizeof copies the path and cuts it to fit.
    std::snprintf(layout, sizeof layout, "%s", source.c_str());
    ASSERT_EQ(kit.Package(1, &layout, (dir / "one.fdp").c_str()), 0);
    // HAGAKI is code 0; the fake paper list puts it second.
    shell.paperList = {5, 0};

    LayoutListEntry entry;
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "one.fdp", entry, ListFolder()), 1);
    EXPECT_EQ(entry.title, "Card");
    // paperOrder is the position of the layout's paper in shell.paperList: HAGAKI is code 0 at
    // index 1, which gives 1.
    EXPECT_EQ(entry.paperOrder, 1);
    EXPECT_FALSE(entry.kindText.empty());
    EXPECT_EQ(ReadBytes(entry.thumbnailPath), thumbnail);

    // A damaged package fills nothing but the name.
    WriteBytes(dir / "bad.fdp", "VLZAV but nothing else");
    // A damaged package still gives 1. Only fileName is set, and title and thumbnailPath come back
    // empty.
    ASSERT_EQ(ReadLayoutEntry(shell, dir / "bad.fdp", entry, ListFolder()), 1);
    EXPECT_EQ(entry.fileName, "bad.fdp");
    EXPECT_EQ(entry.title, "");
    EXPECT_EQ(entry.thumbnailPath, "");
}

TEST_F(ExistingLayoutEntryTest, TheThumbnailLiesAsPlacedWithAlphaExactlyOverThePicture)
{
    // Each source picture is scaled to fit 60 pixels and then shifted 2 pixels along its long
    // side. A square picture is shifted down, like a tall one. For example, 120 x 60 becomes 60 x
    // 30, centred at y 15, and starts at x 2, so x 2 to 59 is shown: 58 wide.
    const struct
    {
        int width, height;
        QRect shown; // the 2 pixels past the canvas are cut
    } cases[] = {
        {120, 60, QRect(2, 15, 58, 30)},
        {60, 120, QRect(15, 2, 30, 58)},
        {60, 60, QRect(0, 2, 60, 58)},
        {30, 20, QRect(2, 10, 58, 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const std::string path =
            WriteJpeg(dir / ("t" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".jpg"),
                      c.width, c.height, RGB(0, 0, 255));
        // The case size is part of the file name, so each case writes its own file.
        const QImage thumbnail = MakeLayoutThumbnail(path);
        ASSERT_FALSE(thumbnail.isNull());
        ExpectShownExactly(thumbnail, c.shown);
        // After JPEG coding the centre pixel is checked only loosely: the blue fill must stay
        // blue.
        const QRgb inside = thumbnail.pixel(c.shown.center());
        EXPECT_LT(qRed(inside), 40);
        EXPECT_GT(qBlue(inside), 200);
    }
    // A thumbnail file is a JPEG whatever its name.
    WriteJpeg(dir / "set/THUMB.USF", 120, 60);
    // The .USF extension is decoded as a JPEG, and the result is the same as for the 120 x 60 case
    // above.
    ExpectShownExactly(MakeLayoutThumbnail(dir / "set/THUMB.USF"), QRect(2, 15, 58, 30));

    // An empty path, a missing file and a file that is not a picture all give a null image.
    EXPECT_TRUE(MakeLayoutThumbnail("").isNull());
    EXPECT_TRUE(MakeLayoutThumbnail(dir / "missing.jpg").isNull());
    WriteBytes(dir / "broken.jpg", "not a picture");
    EXPECT_TRUE(MakeLayoutThumbnail(dir / "broken.jpg").isNull());
}
