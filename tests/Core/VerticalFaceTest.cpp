#include "Core/VerticalFace.h"

#include <gtest/gtest.h>

TEST(VerticalFace, EveryStorableFaceHasItsVerticalForm)
{
    struct Case
    {
        std::string face;
        std::string vertical;
        std::string plain;
    };
    const std::string longest(30, 'x');
    const Case cases[] = {
        {"IPAGothic", "@IPAGothic", "IPAGothic"},
        {"\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA",
         "@\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA",
         "\xE3\x83\xA1\xE3\x82\xA4\xE3\x83\xAA\xE3\x82\xAA"}, // a Japanese name counts its Shift-JIS bytes
        {"@IPAGothic", "@IPAGothic", "IPAGothic"},            // marked once only
        {"", "", ""},
        {longest, "@" + longest, longest},             // the mark fills the field's 31 bytes
        {longest + "y", longest + "y", longest + "y"}, // no room for the mark: the face is kept whole
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerticalFaceName(c.face), c.vertical) << c.face;
        EXPECT_EQ(PlainFaceName(c.vertical), c.plain) << c.face;
        EXPECT_EQ(IsVerticalFaceName(VerticalFaceName(c.face)), c.vertical != c.plain) << c.face;
    }
}
