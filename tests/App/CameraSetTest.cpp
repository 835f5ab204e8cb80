/*
 * Tests camera layout sets: the names CDSCUSMFile derives, the export of one layout script into
 * eight member scripts plus an index, the size totals, refused saves, and LoadCameraLayoutSet
 * opening a set from its index. The write tests build a document through DocumentFixture and check
 * the files left on disk. The open tests write member scripts with CUDLScript, an index by hand
 * and pictures with Qt, then check the resulting items, messages and picture reads through a
 * counting probe. The last tests route a prebuilt set through a fake IPackageKit so that a package
 * opens as its camera set.
 */
#include "App/support/BuildFakes.h"
#include "App/support/DocumentFakes.h"

#include "App/CameraSetLoad.h"
#include "App/DSCUSMFile.h"
#include "App/DocumentFileKinds.h"
#include "App/PackageKit.h"
#include "Core/Path.h"
#include "Core/support/ScopedTmpDir.h"
#include "ImageProcessing/support/OrientedPictures.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Layout/MacroStringItem.h"
#include "Platform/ProfileReader.h"
#include "Save/SaveFileSystem.h"
#include "Script/UDLScript.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// The whole file as bytes; a file that cannot be opened gives an empty string.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Creates the parent folders first, then replaces the file's contents.
void WriteAll(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// Leaves only read permission, so writing to the file afterwards fails.
void MakeReadOnly(const std::string& path)
{
    QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::ReadUser);
}

// A draw-picture record with the given rectangle, file and rotation. The open tests pass 1 for the
// set's frame and 0 for a background picture.
UDLDrawRecord Picture(int frame, RECT r, const std::string& file = "", int rotation = 0)
{
    UDLDrawRecord record;
    record.type = UDLDrawPicture;
    record.picture = UDLPicturePart{file, frame, r.left, r.top, r.right, r.bottom, rotation, 0, 4};
    return record;
}

// A frame area that opens without correction on paper 17 with margin 2; a right edge of 1334 is
// already refused.
constexpr RECT kBaseArea{0, 0, 1332, 1914};

// --- Names and export ------------------------------------------------------

class CameraSetWriteTest : public ::testing::Test
{
protected:
    // m_tmp is built from f.Work(), which works only because f is declared before m_tmp. Swapping
    // the two members would use f before it exists.
    CameraSetWriteTest() : m_tmp(f.Work() + "/tmp")
    {
        fs::create_directories(f.Work() + "/tmp");
        fs::create_directories(f.Work() + "/card");
    }

    std::string Card(const std::string& name) const { return f.Work() + "/card/" + name; }

    DocumentFixture f;
    ScopedTmpDir m_tmp;
    CZAVEditorDoc& doc = *f.document;
};

TEST_F(CameraSetWriteTest, NamesOfTheSetAndItsFiles)
{
    CDSCUSMFile set;
    // Names pad the base to six characters with blanks, so "AB" becomes "AB    ", followed by
    // "_0.usm" for the index. A longer base is cut, so "ABCDEFGHI" gives "ABCDEF".
    ASSERT_EQ(set.Init(&doc, "", Card("AB.usd")), 1);
    EXPECT_EQ(set.GetIndexPath(), Card("AB    _0.usm"));
    std::string temp;
    ASSERT_EQ(set.GetTempFolder(temp), 1);
    EXPECT_EQ(GetFileNameFromPath(temp, true), "AB    _0");
    EXPECT_EQ(GetFileNameFromPath(GetFolderFromPath(temp), true), "ZAVTempSaveUSM");
    EXPECT_EQ(set.GetTempIndexPath(), GetFolderFromPath(temp) + "/AB    _0.usm");
    std::string name;
    ASSERT_EQ(set.MakeCtfFileName(name), 1);
    EXPECT_EQ(name, "AB    _0.ctf");
    ASSERT_EQ(set.MakeEffFileName(name), 1);
    EXPECT_EQ(name, temp + "/AB    .eff");
    std::vector<std::string> names;
    ASSERT_EQ(set.MakeUsdFileName(names), 1);
    // Eight member names in a fixed code order, which the export test below matches to paper and
    // margin pairs.
    EXPECT_EQ(names,
              (std::vector<std::string>{"AB    00.usd", "AB    01.usd", "AB    11.usd", "AB    10.usd",
                                        "AB    21.usd", "AB    20.usd", "AB    31.usd", "AB    30.usd"}));
    EXPECT_EQ(CameraSetScriptPaths(Card("ABCDEFGHI.usm")).front(), Card("ABCDEF00.usd"));
}

TEST_F(CameraSetWriteTest, OnlyDrawnContentBesidesFramesAndMacroStringsIsRendered)
{
    CLayoutManager& layout = *doc.GetLayoutManager();
    doc.NewDSCLayout(0);
    auto macro = std::make_unique<CMacroStringItem>();
    layout.AddItem(0, std::move(macro));
    auto hiddenLine = std::make_unique<CLineItem>();
    hiddenLine->SetVisible(false);
    layout.AddItem(0, std::move(hiddenLine));
    CDSCUSMFile frames;
    ASSERT_EQ(frames.Init(&doc, "", Card("AB.usd")), 1);
    EXPECT_EQ(frames.GetRenderFlag(), 0);
    EXPECT_EQ(frames.GetTextImagePath(), "");

    layout.AddItem(0, std::make_unique<CLineItem>());
    CDSCUSMFile drawn;
    ASSERT_EQ(drawn.Init(&doc, "", Card("AB.usd")), 1);
    EXPECT_EQ(drawn.GetRenderFlag(), 1);
    EXPECT_EQ(GetFileNameFromPath(drawn.GetTextImagePath(), true), "AB    .eff");
}

TEST_F(CameraSetWriteTest, ExportWritesTheEightMembersAndTheIndex)
{
    ASSERT_EQ(doc.SetTitle("Set title"), 1);
    ASSERT_EQ(doc.SetComment("Set comment"), 1);
    CDSCUSMFile set;
    const std::string source = f.Work() + "/tmp/usmtemp.usd";
    ASSERT_EQ(set.Init(&doc, source, Card("ABCDEF.usd")), 1);
    std::string temp;
    ASSERT_EQ(set.GetTempFolder(temp), 1);
    fs::create_directories(temp);
    // The thumbnail and the text image have known sizes, so each member's HdCapacity below can be
    // checked as its own size + 1000 + 300.
    WriteAll(temp + "/THUMB.USF", std::string(1000, 't'));
    WriteAll(temp + "/ABCDEF.eff", std::string(300, 'e'));
    {
        CUDLScript script;
        script.SetPaperSize(17);
        script.SetMarginMode(2);
        script.SetDirection(1);
        ASSERT_EQ(script.SetAuthor("Author"), 1);
        ASSERT_EQ(script.SetTitle("Layout title"), 1);
        script.SetThumbnail(f.Work() + "/tmp/usmtemp/THUMB.USF");
        script.SetDrawRecords({Picture(1, {0, 0, 1332, 1914}, "", 1),
                               Picture(0, {10, 20, 1300, 1900}, f.Work() + "/tmp/usmtemp/ABCDEF.eff")});
        ASSERT_EQ(script.Write(source), 1);
    }
    // The shared steps of the set's save, up to the index as first written.
    ASSERT_EQ(set.Export(), 1);
    ASSERT_EQ(set.TakeTitleAndComment(), 1);
    ASSERT_EQ(set.WriteIndex(), 1);

    const std::string folder = GetFolderFromPath(temp);
    // The paper size and margin each member must hold, in member order. The first member keeps 17
    // and 2 from the source script.
    const std::pair<int, int> pairs[] = {{17, 2}, {17, 0}, {18, 0}, {18, 2},
                                         {16, 0}, {16, 2}, {0, 0},  {0, 2}};
    const char* codes[] = {"00", "01", "11", "10", "21", "20", "31", "30"};
    ASSERT_EQ(set.GetHeader().fileNames.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        const std::string member = folder + "/ABCDEF" + codes[i] + ".usd";
        SCOPED_TRACE(member);
        EXPECT_EQ(set.GetHeader().fileNames[i], member);
        CUDLScript script;
        ASSERT_EQ(script.Read(member), 1);
        EXPECT_EQ(script.GetPaperSize(), pairs[i].first);
        EXPECT_EQ(script.GetMarginMode(), pairs[i].second);
        EXPECT_EQ(script.GetDirection(), 1);
        EXPECT_EQ(script.GetAuthor(), "Author");
        EXPECT_EQ(script.GetTitle(), "Layout title");
        EXPECT_EQ(script.GetRollPaperLength(), 500);
        const RecordRect paper = GetPaperRect({pairs[i].first, pairs[i].second}, 0);
        // Only the first member keeps the source's second picture rectangle; every other member
        // has it replaced by its own paper rectangle.
        const RecordRect expected = i == 0 ? RecordRect{10, 20, 1300, 1900} : paper;
        const UDLPicturePart& frame = script.GetDrawRecord(1)->picture;
        EXPECT_EQ((RecordRect{frame.left, frame.top, frame.right, frame.bottom}), expected);
        const std::string text = ReadAll(member);
        // Picture paths in each member are rewritten relative to the member, under the ABCDEF_0
        // folder.
        EXPECT_NE(text.find("HdThumbnail=\".\\ABCDEF_0\\THUMB.USF\""), std::string::npos);
        EXPECT_NE(text.find("DrawPicture(\".\\ABCDEF_0\\ABCDEF.eff\",0,"), std::string::npos);
        EXPECT_EQ(ReadProfileInt(member, "HEADER", "HdCapacity", -1),
                  static_cast<int>(fs::file_size(member)) + 1000 + 300);
    }

    const std::string index = ReadAll(set.GetTempIndexPath());
    // The index must match the stored fixture byte for byte.
    EXPECT_EQ(index, ReadAll(std::string(ZAV_SOURCE_DIR) + "/tests/fixtures/script/camera-set.usm"));

    // The set's total: the index, its members and its companion folder.
    WriteAll(folder + "/ABCDEF_0/ABCDEF_0.ctf", std::string(50, 'c'));
    // The total is the index, the 1000-byte thumbnail, the 300-byte text image and the 50-byte ctf
    // file, plus each member added below.
    std::uint64_t expected = fs::file_size(set.GetTempIndexPath()) + 1000 + 300 + 50;
    for (const std::string& member : set.GetHeader().fileNames)
        expected += fs::file_size(member);
    // The frame image's size limit asks through the layout's document.
    const ILayoutDocument& asLayoutDocument = doc;
    EXPECT_EQ(asLayoutDocument.GetUsmTotalFileSize(set.GetTempIndexPath()), static_cast<long long>(expected));
    // A missing member adds nothing.
    const std::uint64_t missing = fs::file_size(folder + "/ABCDEF21.usd");
    fs::remove(folder + "/ABCDEF21.usd");
    // The removed member's size drops out of the total, and the call still succeeds.
    EXPECT_EQ(doc.GetUsmTotalFileSize(set.GetTempIndexPath()), static_cast<long long>(expected - missing));
}

TEST_F(CameraSetWriteTest, AReadOnlyMemberScriptRefusesTheSaveOfTheSet)
{
    // A read-only member makes the save fail with message 198 before any file kind is called. Once
    // write permission is back, the save goes through with exactly one kind call.
    const std::string member = f.MakeFile("ABCDEF31.usd");
    MakeReadOnly(member);
    doc.SetModifiedFlag(1);
    EXPECT_FALSE(doc.OnSaveDocument(f.Work() + "/ABCDEF_1.usm"));
    EXPECT_EQ(f.MessageIds(), std::vector<int>{198});
    EXPECT_TRUE(f.kinds.calls.empty());
    QFile::setPermissions(QString::fromStdString(member), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.recorder.messages.clear();
    EXPECT_TRUE(doc.OnSaveDocument(f.Work() + "/ABCDEF_1.usm"));
    EXPECT_EQ(f.kinds.calls.size(), 1u);
}

// --- Opening sets ----------------------------------------------------------

// Counts the picture reads of the checks and answers with the real sizes.
class CountingProbe : public ICameraPictureProbe
{
public:
    // Records every path asked for, then measures it with ScaledPictureProbe.
    bool ReadPictureSize(const std::string& path, SIZE& size) override
    {
        reads.push_back(path);
        return ScaledPictureProbe().ReadPictureSize(path, size);
    }
    std::vector<std::string> reads;
};

class CameraSetOpenTest : public ::testing::Test
{
protected:
    // Every set file lives under VLUDL in the work folder.
    std::string Set(const std::string& relative) const { return f.Work() + "/VLUDL/" + relative; }

    // A solid blue picture of the given size, saved as BMP with its folders created.
    std::string Photo(const std::string& relative, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(Qt::blue);
        const std::string path = Set(relative);
        fs::create_directories(fs::path(path).parent_path());
        image.save(QString::fromStdString(path), "BMP");
        return path;
    }

    // Direction 0 and the author "Camera author", which opening must carry into the document.
    void Member(const std::string& name, std::vector<UDLDrawRecord> records, int paper = 17, int margin = 2)
    {
        CUDLScript script;
        script.SetPaperSize(paper);
        script.SetMarginMode(margin);
        script.SetDirection(0);
        ASSERT_EQ(script.SetAuthor("Camera author"), 1);
        script.SetDrawRecords(std::move(records));
        fs::create_directories(f.Work() + "/VLUDL");
        ASSERT_EQ(script.Write(Set(name)), 1);
    }

    // The index text uses CRLF line ends, with an HdCount equal to the number of names and one
    // HdFilename line per name. Its title and comment are checked after opening.
    void Index(const std::vector<std::string>& names, const std::string& file = "ABCDEF_0.usm")
    {
        std::string text =
            "[HEADER]\r\nHdRevision=01.00\r\nHdTitle=\"Card title\"\r\nHdComment=\"Card comment\"\r\n"
            "HdCapability=0\r\nHdClassification=00.01\r\nHdCount=" +
            std::to_string(names.size()) + "\r\n";
        for (const std::string& name : names)
            text += "HdFilename=\"" + name + "\"\r\n";
        WriteAll(Set(file), text);
    }

    int Open(const std::string& file = "ABCDEF_0.usm") { return LoadCameraLayoutSet(doc, Set(file), &probe); }

    // doc and layout are references into f, so f must stay declared before them.
    DocumentFixture f;
    RecordingView view;
    CountingProbe probe;
    CZAVEditorDoc& doc = *f.document;
    CLayoutManager& layout = *doc.GetLayoutManager();
};

TEST_F(CameraSetOpenTest, BackgroundsByTheirSize)
{
    struct Case
    {
        const char* name;
        int width;
        int height;
        int result;
        int items;
        std::vector<std::pair<int, unsigned>> messages;
    };
    // A 1024 x 704 picture gives a background and a frame. A 1000 x 700 picture raises message 169
    // and its background is dropped, leaving only the frame. A 150 x 150 picture fails the whole
    // open.
    const Case cases[] = {
        {"a camera picture is built", 1024, 704, 1, 2, {}},
        {"another size is corrected and skipped", 1000, 700, 1, 1, {{169, MB_ICONHAND}}},
        {"a small picture fails the open", 150, 150, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty layout, no messages and the DSC layout reset, so one
        // case's result cannot carry over to the next.
        layout.DeleteAllItems();
        view.messages.clear();
        doc.SetDSCLayout(0);
        Photo("ABCDEF_0/bg.bmp", c.width, c.height);
        Member("ABCDEF00.usd", {Picture(1, kBaseArea, "", 1), Picture(0, kBaseArea, Set("ABCDEF_0/bg.bmp"))});
        Index({"ABCDEF00.usd"});
        EXPECT_EQ(Open(), c.result);
        EXPECT_TRUE(doc.IsDSCLayout());
        EXPECT_EQ(layout.GetItemCount(-1, -1, nullptr), c.items);
        EXPECT_EQ(view.messages, c.messages);
        if (c.items == 2) {
            // The background comes first in the item order and the insert frame second.
            const auto* background = dynamic_cast<CBackgroundImageFrameItem*>(layout.GetItemAt(0));
            ASSERT_NE(background, nullptr);
            EXPECT_EQ(background->GetLabel(), "bg.bmp");
            EXPECT_TRUE(IsKindOf<CInsertImageFrameItem>(layout.GetItemAt(1)));
            EXPECT_EQ(doc.GetTitle(), "Card title");
            EXPECT_EQ(doc.GetComment(), "Card comment");
            EXPECT_EQ(doc.GetAuthor(), "Camera author");
        }
    }
}

TEST_F(CameraSetOpenTest, WhatAScriptMayHold)
{
    UDLDrawRecord line;
    line.type = UDLDrawLine;
    UDLDrawRecord text;
    text.type = UDLDrawText;
    struct Case
    {
        const char* name;
        std::vector<UDLDrawRecord> records;
        int paper;
        int result;
        std::vector<std::pair<int, unsigned>> messages;
    };
    // A line or having no picture fails the open, while a text record is corrected with message
    // 169. A background before any frame, a third picture, a right edge of 1334 or paper 3 also
    // fails. A bottom of -1 is corrected.
    const Case cases[] = {
        {"a line fails", {Picture(1, kBaseArea, "", 1), line}, 17, 0, {}},
        {"a string is corrected", {text, Picture(1, kBaseArea, "", 1)}, 17, 1, {{169, MB_ICONHAND}}},
        {"no picture fails", {text}, 17, 0, {}},
        {"a background first fails", {Picture(0, kBaseArea)}, 17, 0, {}},
        {"a third picture fails",
         {Picture(1, kBaseArea, "", 1), Picture(0, kBaseArea), Picture(0, kBaseArea)},
         17,
         0,
         {}},
        {"a frame beyond the print area fails", {Picture(1, {0, 0, 1334, 1914}, "", 1)}, 17, 0, {}},
        {"an open bottom is corrected", {Picture(1, {0, 0, 1332, -1}, "", 1)}, 17, 1, {{169, MB_ICONHAND}}},
        {"paper 3 fails", {Picture(1, {3, 3, 100, 100}, "", 1)}, 3, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layout.DeleteAllItems();
        view.messages.clear();
        // Paper 3 is written with margin 0, every other case with margin 2.
        Member("ABCDEF00.usd", c.records, c.paper, c.paper == 3 ? 0 : 2);
        Index({"ABCDEF00.usd"});
        EXPECT_EQ(Open(), c.result);
        EXPECT_EQ(view.messages, c.messages);
    }
}

TEST_F(CameraSetOpenTest, WithoutABackgroundOnlyTheFrameStandsTurnedOnThePortraitPage)
{
    Member("ABCDEF00.usd", {Picture(1, kBaseArea, "", 1)});
    Index({"ABCDEF00.usd"});
    ASSERT_EQ(Open(), 1);
    ASSERT_EQ(layout.GetItemCount(-1, -1, nullptr), 1);
    const auto* frame = dynamic_cast<CInsertImageFrameItem*>(layout.GetItemAt(0));
    ASSERT_NE(frame, nullptr);
    // Orientation 0 is portrait, while the frame keeps the rotation 1 its record gave.
    EXPECT_EQ(layout.GetOrientation(), 0);
    EXPECT_EQ(frame->GetImageRotation(), 1);
    RECT rect{};
    frame->GetRect(&rect, false);
    const RECT printable = layout.GetPrintableRect();
    // The frame reaches the printable rectangle's right and bottom edges.
    EXPECT_EQ(std::make_pair(rect.right, rect.bottom), std::make_pair(printable.right, printable.bottom));
    EXPECT_TRUE(view.messages.empty());
}

TEST_F(CameraSetOpenTest, OneBackgroundNamedByAllEightScriptsIsReadOnce)
{
    Photo("ABCDEF_0/BG.bmp", 704, 1024);
    std::vector<std::string> names;
    for (const char* code : {"00", "01", "11", "10", "21", "20", "31", "30"}) {
        names.push_back(std::string("ABCDEF") + code + ".usd");
        // The same picture, named in either case.
        const std::string named = code[1] == '0' ? Set("ABCDEF_0/BG.bmp") : Set("ABCDEF_0/bg.BMP");
        Member(names.back(), {Picture(1, kBaseArea, "", 1), Picture(0, kBaseArea, named)});
    }
    Index(names);
    ASSERT_EQ(Open(), 1);
    // One read only, under the spelling the first member ("00") uses.
    EXPECT_EQ(probe.reads, std::vector<std::string>{Set("ABCDEF_0/BG.bmp")});
    EXPECT_EQ(layout.GetItemCount(-1, -1, nullptr), 2);
}

// A set's picture that records an orientation is read as the set stores it:
// measured and shown at its stored size, the page the same as with a picture
// that records none, pixel for pixel.
TEST_F(CameraSetOpenTest, APictureThatRecordsAnOrientationIsReadAsStored)
{
    QImage image(1024, 704, QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // Each pixel's colour is packed as 0xRRGGBB and unpacked by the shifts below.
            const std::uint32_t rgb = FixtureQuadrantColour(1024, 704, x, y);
            image.setPixel(x, y, qRgb(int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)));
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG", 90));
    const std::vector<std::uint8_t> plain(bytes.begin(), bytes.end());
    std::vector<std::uint8_t> uprightPage;
    // uprightPage is set by the entry with value 1 and the other entries compare against it. That
    // entry must therefore come first in FixtureOrientations, or an earlier entry would compare
    // with an empty vector and fail.
    for (const FixtureOrientation& o : FixtureOrientations()) {
        SCOPED_TRACE(o.name);
        layout.DeleteAllItems();
        view.messages.clear();
        doc.SetDSCLayout(0);
        const std::vector<std::uint8_t> stream = FixtureWithExifOrientation(plain, o.value);
        WriteAll(Set("ABCDEF_0/bg.jpg"), std::string(stream.begin(), stream.end()));
        Member("ABCDEF00.usd", {Picture(1, kBaseArea, "", 1), Picture(0, kBaseArea, Set("ABCDEF_0/bg.jpg"))});
        Index({"ABCDEF00.usd"});
        ASSERT_EQ(Open(), 1);
        EXPECT_TRUE(view.messages.empty());
        ASSERT_EQ(layout.GetItemCount(-1, -1, nullptr), 2);
        const auto* background = dynamic_cast<CBackgroundImageFrameItem*>(layout.GetItemAt(0));
        ASSERT_NE(background, nullptr);
        // The measured size stays the stored 1024 x 704 whatever orientation the stream records.
        EXPECT_EQ(background->GetPictureSize().cx, 1024);
        EXPECT_EQ(background->GetPictureSize().cy, 704);
        CImage canvas;
        ASSERT_TRUE(canvas.Create(1600, 1600));
        const POINT origin{0, 0};
        layout.DrawPage(&canvas, &origin);
        const auto* bits = static_cast<const std::uint8_t*>(canvas.GetBits());
        // Every byte of the canvas, row bytes times height, so padding is compared too.
        const std::vector<std::uint8_t> page(bits,
                                             bits + std::size_t(canvas.GetRowBytes()) * canvas.GetHeight());
        if (o.value == 1)
            uprightPage = page;
        else
            EXPECT_TRUE(page == uprightPage) << "the page differs from the one with a picture recording none";
    }
}

TEST_F(CameraSetOpenTest, MemberNamesAreBareNamesFoundWithoutRegardToCase)
{
    // The member file is lower case on disk while the index names it in upper case.
    Member("abcdef00.USD", {Picture(1, kBaseArea, "", 1)});
    Index({"ABCDEF00.usd"});
    EXPECT_EQ(Open(), 1);

    // Valid scripts outside the set: reading any of them would open the set.
    const std::string outside = f.Work() + "/x.usd";
    {
        CUDLScript script;
        script.SetPaperSize(17);
        script.SetMarginMode(2);
        script.SetDrawRecords({Picture(1, kBaseArea, "", 1)});
        ASSERT_EQ(script.Write(outside), 1);
        fs::create_directories(Set("sub"));
        ASSERT_EQ(script.Write(Set("sub/x.usd")), 1);
    }
    // Each name leads out of the set's folder, or down into a subfolder, and is refused even
    // though it points at a valid script.
    for (const std::string& name : {std::string("..\\x.usd"), std::string("../x.usd"), outside,
                                    std::string("sub/x.usd"), std::string("sub\\x.usd"), std::string("..")}) {
        SCOPED_TRACE(name);
        Index({name});
        EXPECT_EQ(Open(), 0);
    }
    // A member that does not exist, and an index with no members, each fail the open.
    Index({"ABCDEF01.usd"}); // missing
    EXPECT_EQ(Open(), 0);
    Index({});
    EXPECT_EQ(Open(), 0);
}

TEST_F(CameraSetOpenTest, PicturesOutsideTheSetAreNotRead)
{
    QImage image(1024, 704, QImage::Format_RGB888);
    image.fill(Qt::green);
    const std::string outside = f.Work() + "/outside.bmp";
    image.save(QString::fromStdString(outside), "BMP");
    Member("ABCDEF00.usd", {Picture(1, kBaseArea, outside, 1)});
    Index({"ABCDEF00.usd"});
    // A frame whose picture lies outside the set fails the whole open.
    EXPECT_EQ(Open(), 0);
    Member("ABCDEF00.usd", {Picture(1, kBaseArea, "", 1), Picture(0, kBaseArea, outside)});
    EXPECT_EQ(Open(), 1); // a background that is not there is skipped
    // The outside background is skipped without the probe ever reading it.
    EXPECT_TRUE(probe.reads.empty());
    EXPECT_EQ(layout.GetItemCount(-1, -1, nullptr), 1);
}

TEST_F(CameraSetOpenTest, ARefusedTitleIsThrown)
{
    Member("ABCDEF00.usd", {Picture(1, kBaseArea, "", 1)});
    // A 200-character title is refused, and the refusal comes out of LoadCameraLayoutSet as a
    // thrown int.
    const std::string longTitle(200, 'x');
    WriteAll(Set("ABCDEF_0.usm"), "[HEADER]\r\nHdRevision=01.00\r\nHdTitle=\"" + longTitle +
                                      "\"\r\nHdCapability=0\r\nHdClassification=00.01\r\nHdCount=1\r\n"
                                      "HdFilename=\"ABCDEF00.usd\"\r\n");
    EXPECT_THROW(Open(), int);
}

// A camera package: the kit names the set's index and unpacks a set that
// the test made beforehand.
class CameraPackageKit : public IPackageKit
{
public:
    CameraPackageKit(std::string setFolder, std::string indexName, std::int8_t classification)
        : m_setFolder(std::move(setFolder)), m_indexName(std::move(indexName)),
          m_classification(classification)
    {
    }
    // 5000 is returned by the operations these tests never call, and 0 means success.
    int Package(const std::vector<std::string>&, const std::string&) override { return 5000; }
    int PackageDSC(const std::string&, const std::string&) override { return 5000; }
    int Open(const std::string&) override { return 0; }
    int GetClassification(std::int8_t& classification) override
    {
        classification = m_classification;
        return 0;
    }
    int GetLayoutFileName(int, std::string&) override { return 5000; }
    int GetIndexFileName(std::string& name) override
    {
        name = m_indexName;
        return 0;
    }
    int Unpackage(const std::string&, const std::string& folder, int& warning) override
    {
        warning = 0;
        // Copies the prebuilt set into the unpack folder, replacing any files already there.
        fs::copy(m_setFolder, folder, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        return 0;
    }

private:
    std::string m_setFolder;
    std::string m_indexName;
    std::int8_t m_classification;
};

class CameraPackageTest : public CameraSetOpenTest
{
protected:
    // m_tmp is built after the base class, so f already exists when it is used.
    CameraPackageTest() : m_tmp(f.Work() + "/tmp") { fs::create_directories(f.Work() + "/tmp"); }

    int OpenPackage(const std::string& indexName, std::int8_t classification, int editable = 0)
    {
        // Reads the fixture's Localize.ini and overrides only the editable frame type.
        InstallSettings install = ReadInstallSettings(f.host.localizeIniPath);
        install.editableFrameType = editable;
        f.host.settings.SetInstallSettings(install);
        // The kinds create a fresh CameraPackageKit naming the given index, and a new document is
        // built on them, so every call opens from a clean state.
        DocumentFileKinds kinds(
            [&] { return std::make_unique<CameraPackageKit>(Set(""), indexName, classification); },
            SystemSaveFileSystem());
        package = std::make_unique<CZAVEditorDoc>(f.host, f.services, f.ui, kinds);
        const std::string path = f.MakeFile("set.fdp", "package");
        return package->LoadFdpLayout(path);
    }

    ScopedTmpDir m_tmp;
    std::unique_ptr<CZAVEditorDoc> package;
};

TEST_F(CameraPackageTest, ACameraPackageOpensAsItsCameraSet)
{
    Photo("ABCDEF_0/bg.bmp", 1024, 704);
    Member("ABCDEF00.usd", {Picture(1, kBaseArea, "", 1), Picture(0, kBaseArea, Set("ABCDEF_0/bg.bmp"))});
    Index({"ABCDEF00.usd"});
    ASSERT_EQ(OpenPackage("ABCDEF_0.usm", 2), 1);
    EXPECT_TRUE(package->IsDSCLayout());
    CLayoutManager& opened = *package->GetLayoutManager();
    ASSERT_EQ(opened.GetItemCount(-1, -1, nullptr), 2);
    const auto* background = dynamic_cast<CImageFrameItem*>(opened.GetItemAt(0));
    ASSERT_NE(background, nullptr);
    // The page refers to the unpacked set, not to where it was made.
    EXPECT_EQ(GetFolderFromPath(GetFolderFromPath(background->GetImageFileName())),
              package->GetDecodeFolder());
    EXPECT_EQ(package->GetTitle(), "Card title");
    package.reset();

    // Editable frame type 2 with classification 2 gives -1.
    EXPECT_EQ(OpenPackage("ABCDEF_0.usm", 2, 2), -1);
    package.reset();
    // Index names that climb out of the folder, are empty or do not exist each give 0.
    for (const char* name : {"..\\ABCDEF_0.usm", "../ABCDEF_0.usm", "", "missing.usm"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(OpenPackage(name, 2), 0);
        package.reset();
    }
}

} // namespace
