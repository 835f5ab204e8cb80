/*
 * Exercises the frame-layout object through its public calls: a fresh object answering before
 * anything is loaded, a layout opened from text and converted into two targets, the refusals of
 * SetConversion, and a folder search whose result is then opened. Each test builds its own ZAV_SDK
 * or ZAV_SDK_PACK, so no state passes between tests. Within a test, every query follows the
 * OpenLayoutText or OpenSearchResult call that loaded the layout, and a second open on the same
 * object replaces the first layout.
 */
#include "FrameKit/SDK.h"
#include "FrameKit/PackageErrorCode.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A draw line of a kind the kit does not know lies between known ones: it is
// skipped, and the items after it are read.
const std::string kLayout = "[HEADER]\r\nHdRevision=2.10\r\nHdTitle=\"Card\"\r\nHdDirection=Vertical\r\n"
                            "HdThumbnail=\".\\Thumb.bmp\"\r\nHdSound=\"s.wav\"\r\n"
                            "HdPhysicalPaperSize=HAGAKI\r\nHdMargines=0,0,0,0\r\n[PAGE]\r\n"
                            "DrawPicture(\".\\bg.bmp\",0,0,0,2097,1417,0,0,0)\r\n"
                            "DrawPicture(\"\",1,100,200,300,400,1,1,3)\r\n"
                            "DrawCircle(5,5,9)\r\n"
                            "DrawLine(0,10,100,10,4,0,0,0)\r\n"
                            "DrawStrings(\"\",0,\"Hi\",0,0,50,20,1,\"F\",0,1,2,3)\r\n";

// Passes the text with its byte count, so the text needs no terminator; the folder is what
// relative names in the layout resolve against, as the thumbnail check shows with "/layouts".
int Open(ZAV_SDK_PACK& sdk, const std::string& text, const char* folder = "/layouts")
{
    return sdk.OpenLayoutText(folder, static_cast<std::int32_t>(text.size()), text.data());
}

TEST(FrameSdk, FreshObjectAnswersBusyAndChecksArgumentsFirst)
{
    ZAV_SDK sdk;
    LayoutHeaderRecord header;
    ZavInsertFrameInfo frame;
    ZavItemRecord item;
    char buf[16];
    std::uint8_t codes[3] = {0, 0, 0};
    ZavConversion conv;
    // No layout is loaded yet, so each of these calls answers ZAV_ERR_BUSY even though its
    // arguments are in range.
    const int results[] = {
        sdk.GetLayoutHeader(&header),                             // 7
        sdk.GetInsertFrame(0, &frame),                            // 8
        sdk.GetItem(0, &item),                                    // 9
        sdk.GetRawValue("HEADER", "HdTitle", 0, buf, sizeof buf), // 10
        sdk.GetInsertFrameFileCodes(0, codes),                    // 11
        sdk.GetInsertFrameCodes(0, codes),                        // 12
        sdk.SetInsertFrameCodes(0, 0, codes),                     // 13
        sdk.SetConversion(0, &conv),                              // 14
        sdk.GetConversion(0, &conv),                              // 15
        sdk.SetInsertFrameValue(0, 1),                            // 20
    };
    for (int rc : results)
        EXPECT_EQ(rc, ZAV_ERR_BUSY);
    // Bad arguments are checked before the busy state: index -1 gives ZAV_ERR_INDEX, not
    // ZAV_ERR_BUSY, on this empty object.
    EXPECT_EQ(sdk.GetInsertFrame(-1, &frame), ZAV_ERR_INDEX);
    const std::uint8_t bad[3] = {5, 0, 0};
    // A first code of 5, target 3, and target 2 for GetConversion are each refused as arguments;
    // the other tests use only targets 0 and 1.
    EXPECT_EQ(sdk.SetInsertFrameCodes(0, 0, bad), ZAV_ERR_ARGUMENT);
    EXPECT_EQ(sdk.SetInsertFrameCodes(3, 0, codes), ZAV_ERR_ARGUMENT);
    EXPECT_EQ(sdk.GetConversion(2, &conv), ZAV_ERR_ARGUMENT);
    // count starts at 5 so the test can see GetSearchResultCount set it to 0 even while answering
    // busy.
    std::int32_t count = 5;
    EXPECT_EQ(sdk.GetSearchResultCount(&count), ZAV_ERR_BUSY);
    EXPECT_EQ(count, 0);
    // Values that are out of range in the second or third argument are refused; because no search
    // ran, the count still answers busy afterwards.
    EXPECT_EQ(sdk.SearchLayouts(&count, 23, 0, "/", 0), ZAV_ERR_ARGUMENT);
    EXPECT_EQ(sdk.SearchLayouts(&count, 0, 7, "/", 0), ZAV_ERR_ARGUMENT);
    EXPECT_EQ(sdk.GetSearchResultCount(&count), ZAV_ERR_BUSY); // nothing was searched
    EXPECT_EQ(sdk.OpenSearchResult(0), ZAV_ERR_BUSY);
    // CheckBusy and IsBusy still answer ZAV_OK on an object with nothing loaded.
    EXPECT_EQ(sdk.CheckBusy(0), ZAV_OK);
    EXPECT_EQ(sdk.IsBusy(), ZAV_OK);
}

TEST(FrameSdk, OpensTextAndConvertsItems)
{
    ZAV_SDK_PACK sdk;
    ASSERT_EQ(Open(sdk, kLayout), ZAV_OK);
    LayoutHeaderRecord h;
    ASSERT_EQ(sdk.GetLayoutHeader(&h), ZAV_OK);
    EXPECT_STREQ(h.title, "Card");
    // The layout has five draw lines but four items, because the unknown DrawCircle is skipped;
    // the items are the background picture, the frame picture, the line and the strings.
    EXPECT_EQ(h.itemCount, 4);
    // The stored ".\Thumb.bmp" is resolved against the open folder, with the dot and backslash
    // dropped, while GetThumbnailName returns the name as stored.
    EXPECT_STREQ(h.thumbnailPath, "/layouts/Thumb.bmp");
    char name[256];
    sdk.GetThumbnailName(name);
    EXPECT_STREQ(name, ".\\Thumb.bmp");
    sdk.GetSoundName(name);
    EXPECT_STREQ(name, "s.wav");
    ASSERT_EQ(sdk.GetItemFileName(0, name), ZAV_OK);
    EXPECT_STREQ(name, ".\\bg.bmp");
    // Item 2 is the DrawLine, which has no file name, so the call answers ZAV_ERR_ITEM_INDEX.
    EXPECT_EQ(sdk.GetItemFileName(2, name), ZAV_ERR_ITEM_INDEX);

    // Target 1 at twice the resolution and rotated; target 0 stays in layout units.
    ZavConversion p;
    p.kind = 0;
    p.resolution = 720.0;
    p.rotated = 1;
    ASSERT_EQ(sdk.SetConversion(1, &p), ZAV_OK);
    ZavInsertFrameInfo frame;
    // Insert frame 0 is item 1, the DrawPicture with an empty name. Target 1 doubles and turns its
    // rectangle 100,200 to 300,400. x runs from 200*2=400 to 400*2=800. y comes from the old x
    // values mirrored against 1417: (1417-300)*2 to (1417-100)*2.
    ASSERT_EQ(sdk.GetInsertFrame(0, &frame), ZAV_OK);
    EXPECT_EQ(frame.itemIndex, 1);
    EXPECT_EQ(frame.x1, 400);
    EXPECT_EQ(frame.x2, 800);
    EXPECT_EQ((frame.y1), (1417 - 300) * 2);
    EXPECT_EQ((frame.y2), (1417 - 100) * 2);
    EXPECT_EQ(sdk.GetInsertFrame(1, &frame), ZAV_ERR_INDEX);

    std::uint8_t codes[3];
    ASSERT_EQ(sdk.GetInsertFrameFileCodes(0, codes), ZAV_OK);
    EXPECT_EQ(codes[0], 0); // 1 turned once more
    EXPECT_EQ(codes[2], 1); // anchor 3 turned
    // Codes set in target 1's terms come back the same.
    const std::uint8_t set[3] = {2, 0, 7};
    // Codes are set for frame 0 in target 1's terms. GetInsertFrameCodes returns them unchanged,
    // and GetItem shows them as codesT1 while codes keeps the file's 1.
    ASSERT_EQ(sdk.SetInsertFrameCodes(1, 0, set), ZAV_OK);
    ASSERT_EQ(sdk.GetInsertFrameCodes(0, codes), ZAV_OK);
    EXPECT_EQ(codes[0], 2);
    EXPECT_EQ(codes[2], 7);

    ZavItemRecord r;
    ASSERT_EQ(sdk.GetItem(1, &r), ZAV_OK);
    EXPECT_EQ(r.picture.codesT1[0], 2);
    EXPECT_EQ(r.picture.codesT1[2], 7);
    EXPECT_EQ(r.picture.codes[0], 1); // as read from the file
    EXPECT_EQ(r.picture.rectT0.x1, 100);
    EXPECT_EQ(r.picture.rectT1.x1, 400);
    ASSERT_EQ(sdk.GetItem(2, &r), ZAV_OK);
    EXPECT_EQ(r.kind, 1);
    // In target 1 the line width 4 doubles to 8. For the strings, scale 1.0 becomes 2.0 and
    // rotation 1 becomes 0 under the turn.
    EXPECT_EQ(r.line.rectT0.y1, 10);
    EXPECT_EQ(r.line.widthT1, 8);
    EXPECT_EQ(r.line.widthT0, 4);
    ASSERT_EQ(sdk.GetItem(3, &r), ZAV_OK);
    EXPECT_EQ(r.kind, 2);
    EXPECT_EQ(r.string.scaleT1, 2.0);
    EXPECT_EQ(r.string.scaleT0, 1.0);
    EXPECT_EQ(r.string.rotationT1, 0);
    EXPECT_EQ(r.string.rotationT0, 1);
    EXPECT_EQ(sdk.GetItem(4, &r), ZAV_ERR_ITEM_INDEX);

    // The layout has only one insert frame, so frame 3 is an index error.
    EXPECT_EQ(sdk.SetInsertFrameValue(0, 9), ZAV_OK);
    EXPECT_EQ(sdk.SetInsertFrameValue(3, 9), ZAV_ERR_INDEX);
    char raw[64];
    // Raw [PAGE] lines are counted as stored, the skipped DrawCircle included, so index 3 is the
    // DrawLine.
    ASSERT_EQ(sdk.GetRawValue("PAGE", nullptr, 3, raw, sizeof raw), ZAV_OK);
    EXPECT_STREQ(raw, "DrawLine(0,10,100,10,4,0,0,0)");
}

TEST(FrameSdk, ConversionRefusals)
{
    ZAV_SDK_PACK sdk;
    std::string roll = kLayout;
    // Swapping HAGAKI for R100 gives a paper without a length, so a kind 2 width-and-height fit is
    // refused.
    roll.replace(roll.find("HAGAKI"), 6, "R100");
    ASSERT_EQ(Open(sdk, roll), ZAV_OK);
    ZavConversion size;
    size.kind = 2;
    size.width = 1000;
    size.height = 700;
    EXPECT_EQ(sdk.SetConversion(1, &size), ZAV_ERR_ARGUMENT); // no length to divide by
    std::string open = roll;
    // Here the frame's fourth coordinate becomes N, and the same size is then accepted. The
    // expected scale is the height 700 over 1417, the bottom edge of the background picture's
    // rectangle.
    open.replace(open.find("100,200,300,400"), 15, "100,200,300,N");
    ASSERT_EQ(Open(sdk, open), ZAV_OK);
    EXPECT_EQ(sdk.SetConversion(1, &size), ZAV_OK);
    ZavConversion got;
    ASSERT_EQ(sdk.GetConversion(1, &got), ZAV_OK);
    EXPECT_DOUBLE_EQ(got.scale, 700.0 / 1417.0);
    ZavConversion huge;
    // Kind 1 takes a scale directly. 1e7 and -1.0 are both refused, as are target 2 and a null
    // record.
    huge.kind = 1;
    huge.scale = 1e7;
    EXPECT_EQ(sdk.SetConversion(0, &huge), ZAV_ERR_ARGUMENT);
    huge.scale = -1.0;
    EXPECT_EQ(sdk.SetConversion(0, &huge), ZAV_ERR_ARGUMENT);
    EXPECT_EQ(sdk.SetConversion(2, &size), ZAV_ERR_ARGUMENT);
    EXPECT_EQ(sdk.SetConversion(0, nullptr), ZAV_ERR_ARGUMENT);
}

TEST(FrameSdk, SearchThenOpenAResult)
{
    // The pid in the folder name keeps concurrent runs apart, and remove_all first clears a folder
    // left by an interrupted run.
    const fs::path dir = fs::temp_directory_path() / ("framekit-sdk-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "card.usd", std::ios::binary) << kLayout;
    ZAV_SDK sdk;
    std::int32_t count = 0;
    // The search over the folder finds the one .usd file, and the result's title comes from that
    // file's header.
    ASSERT_EQ(sdk.SearchLayouts(&count, 0, 0, dir.c_str(), 0), ZAV_OK);
    ASSERT_EQ(count, 1);
    ZavSearchResult r;
    ASSERT_EQ(sdk.GetSearchResult(0, &r), ZAV_OK);
    EXPECT_STREQ(r.title, "Card");
    EXPECT_EQ(sdk.GetSearchResult(1, &r), ZAV_ERR_INDEX);
    EXPECT_EQ(sdk.OpenSearchResult(1), ZAV_ERR_INDEX);
    // Opening a result loads that file, so the thumbnail resolves against the search folder.
    ASSERT_EQ(sdk.OpenSearchResult(0), ZAV_OK);
    LayoutHeaderRecord h;
    ASSERT_EQ(sdk.GetLayoutHeader(&h), ZAV_OK);
    EXPECT_EQ(h.itemCount, 4);
    EXPECT_EQ(std::string(h.thumbnailPath), (dir / "Thumb.bmp").string());
    std::int32_t paper = -1;
    // Null pointers are accepted for conditions that are not wanted; the paper condition reports
    // the 0 the search used.
    EXPECT_EQ(sdk.GetSearchCondition(&paper, nullptr, nullptr, nullptr), ZAV_OK);
    EXPECT_EQ(paper, 0);
    // A failed search leaves no result to read.
    EXPECT_EQ(sdk.SearchLayouts(&count, 0, 0, (dir / "none").c_str(), 0), ZAV_ERR_NO_SEARCH_FOLDER);
    // After the failed search, GetSearchResult answers busy even though the earlier search had a
    // result.
    EXPECT_EQ(sdk.GetSearchResult(0, &r), ZAV_ERR_BUSY);
    fs::remove_all(dir);
}

} // namespace
