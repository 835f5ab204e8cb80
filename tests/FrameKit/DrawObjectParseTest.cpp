// The draw objects parse what a caller hands them directly: the page reader
// passes whole lines ("DrawLine(...)"), other callers the bare field list
// "(...)". Both must give the same object.
#include "FrameKit/DrawObjects.h"
#include "FrameKit/PackageErrorCode.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

namespace {

// What a parsed object holds, in one comparable line.
std::string Describe(const ZAVDrawObject& object)
{
    // Each type writes its fields in a fixed order so two parses compare as one string; an object
    // of none of the three types gives an empty string.
    std::ostringstream o;
    const auto rect = [&o](const ZavRect& r) {
        o << "(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ") ";
    };
    const auto bytes = [&o](const std::uint8_t* b) {
        o << int{b[0]} << "/" << int{b[1]} << "/" << int{b[2]};
    };
    if (const auto* p = dynamic_cast<const ZAVPictureObject*>(&object)) {
        o << "picture " << p->frameNumber << " '" << p->fileName << "' ";
        rect(p->rect);
        bytes(p->codes);
        o << (p->openHeight ? " open" : "") << (p->isFixed ? " fixed" : "");
    } else if (const auto* s = dynamic_cast<const ZAVStringObject*>(&object)) {
        o << "string " << s->frameNumber << " '" << s->text << "' ";
        rect(s->rect);
        o << int{s->rotation} << " '" << s->fontName << "' " << s->style << " ";
        bytes(s->color);
    } else if (const auto* l = dynamic_cast<const ZAVLineObject*>(&object)) {
        o << "line ";
        rect(l->rect);
        o << l->width << " ";
        bytes(l->color);
    }
    return o.str();
}

std::unique_ptr<ZAVDrawObject> Make(const std::string& keyword)
{
    // Picture and string objects take a folder, "/layouts/"; any other keyword makes a line
    // object.
    if (keyword == "DrawPicture")
        return std::make_unique<ZAVPictureObject>("/layouts/");
    if (keyword == "DrawStrings")
        return std::make_unique<ZAVStringObject>("/layouts/");
    return std::make_unique<ZAVLineObject>();
}

int Parse(ZAVDrawObject& object, const std::string& text)
{
    // The length passed is the size plus one, so it counts the terminating null.
    return object.Parse(text.c_str(), static_cast<std::int32_t>(text.size() + 1));
}

// A line's width widens its rectangle: (10,20,110,20) with width 5 ends at y 24 (20+5-1), and
// (50,90,50,10) with width 3 ends at x 52 and has its y values put in order.
TEST(DrawObjectParse, BareFieldListsParseLikeWholeLines)
{
    struct Case
    {
        const char* keyword;
        const char* fields;
        const char* parsed;
    } cases[] = {
        {"DrawPicture", "(\"a.bmp\",0,100,20,0,40,1,2,3)", "picture 0 'a.bmp' (0,20,100,40) 1/2/3 fixed"},
        {"DrawPicture", "(\"\",2,10,20,30,N,0,1,8)", "picture 2 '' (10,20,30,20) 0/1/8 open"},
        {"DrawStrings", "(\"\",1,\"Hello\",40,30,10,50,2,\"Face\",1,200,100,50)",
         "string 1 'Hello' (10,30,40,50) 2 'Face' 1 200/100/50"},
        {"DrawLine", "(10,20,110,20,5,7,8,9)", "line (10,20,110,24) 5 7/8/9"},
        {"DrawLine", "(50,90,50,10,3,0,0,0)", "line (50,10,52,90) 3 0/0/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keyword) + c.fields);
        const auto bare = Make(c.keyword);
        ASSERT_EQ(Parse(*bare, c.fields), ZAV_OK);
        EXPECT_EQ(Describe(*bare), c.parsed);
        const auto whole = Make(c.keyword);
        ASSERT_EQ(Parse(*whole, std::string(c.keyword) + c.fields), ZAV_OK);
        EXPECT_EQ(Describe(*whole), c.parsed);
    }
}

// The length bounds the scan even where the caller's text goes on, and a
// text that is only the opening bracket has no fields.
TEST(DrawObjectParse, BareListsAreBoundedByTheirLength)
{
    const std::string line = "(10,20,110,20,5,7,8,9)(1,1,1,1,0,0,0,0)";
    ZAVLineObject first;
    // 22 is exactly the length of the first list with no null, so the second list must not be
    // read.
    EXPECT_EQ(first.Parse(line.c_str(), 22), ZAV_OK);
    EXPECT_EQ(Describe(first), "line (10,20,110,24) 5 7/8/9");

    ZAVLineObject open;
    // A length of 2 covers the bracket and the null, leaving no fields for any of the three types.
    EXPECT_EQ(open.Parse("(", 2), ZAV_ERR_SYNTAX);
    ZAVPictureObject picture("/layouts/");
    EXPECT_EQ(picture.Parse("(", 2), ZAV_ERR_SYNTAX);
    ZAVStringObject text("/layouts/");
    EXPECT_EQ(text.Parse("(", 2), ZAV_ERR_SYNTAX);
}

} // namespace
