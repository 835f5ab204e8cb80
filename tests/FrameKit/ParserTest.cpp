/*
 * Tests ZAVParser, which reads [SECTION] headers and their name=value or Draw… call lines from
 * memory (ParseMemory) or from a path (Parse), then answers by section name, by key name with an
 * occurrence index, or by draw-line index. Keys turns a section into one string, so each case
 * compares a whole section at once. The cases cover line-end forms, lexical rules, the line-length
 * cap and the stop section, the header number getters, a large random text checked line by line,
 * file errors, and whether a second reading discards the first.
 */
#include "FrameKit/Parser.h"
#include "Core/support/ScratchFolder.h"
#include "FrameKit/PackageErrorCode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string Keys(const ZAVParser& parser, const char* section)
{
    std::string out;
    const ZAV_Section* s = parser.FindSection(section);
    if (s == nullptr)
        return "<none>";
    for (int i = 0; i < s->KeyCount(); ++i) {
        const ZAV_Key k = s->Key(i);
        out += k.name + (k.isDrawLine ? "~" : "=") + k.value + "|";
    }
    return out;
}

TEST(FrameParser, LineEndFormsGiveTheSameSections)
{
    // Besides \n and \r\n, both \n\r and \r\r must each count as one line end: doubling e makes a
    // blank line, and the expected strings show that it adds no key.
    const char* ends[] = {"\n", "\r\n", "\n\r", "\r\r"};
    for (const char* e : ends) {
        std::string text = std::string("[HEADER]") + e + "HdTitle = \"A;B\" ; note" + e + e + "[PAGE]" + e +
                           "DrawLine(1,2,3,4,5)" + e + "Last=1";
        ZAVParser parser;
        ASSERT_EQ(parser.ParseMemory(text.data(), text.size(), nullptr), ZAV_OK);
        EXPECT_EQ(parser.SectionCount(), 2);
        // The value keeps its quotes and the space before the comment; the semicolon inside the
        // quotes does not start a comment.
        EXPECT_EQ(Keys(parser, "HEADER"), "HdTitle=\"A;B\" |");
        EXPECT_EQ(Keys(parser, "PAGE"), "DrawLine~(1,2,3,4,5)|Last=1|");
        char title[16];
        // With the last argument true the quotes are stripped on return but the trailing space
        // stays; -1 answers like occurrence 0, as the large test checks.
        ASSERT_TRUE(parser.GetValue("HEADER", "HdTitle", title, sizeof title, -1, true));
        EXPECT_STREQ(title, "A;B ");
    }
}

TEST(FrameParser, LexicalRules)
{
    // The expected [S] keys show these rules. A 70-character name drops its line, and keys before
    // the first section belong to no section. An unclosed [T is a syntax error. In the quoted case
    // only ;c is cut off. Spaces are removed from names and from the start of a value, but not
    // from its end. A line without = adds nothing. After byte 0x95 the next byte is taken with it,
    // so a backslash or line feed there stays in the value and the line goes on.
    struct Case
    {
        std::string text;
        int rc;
        std::string keys; // keys of [S]
    } cases[] = {
        {"[S]\n" + std::string(70, 'k') + "=1\nok=2", ZAV_OK, "ok=2|"},
        {"early=1\n[S]\nx=2", ZAV_OK, "x=2|"},
        {"[S]\n[T", ZAV_ERR_SYNTAX, ""},
        {"[S]\nq=\"%\";x\";c", ZAV_OK, "q=\"%\";x\"|"},
        {"[S]\n  spaced name =  v  ;c\n\tnoseparator", ZAV_OK, "spacedname=v  |"},
        {"[S]\nn=\x95\x5C\n", ZAV_OK, "n=\x95\x5C|"},
        {"[S]\nn=\x95\n=x", ZAV_OK, "n=\x95\n=x|"},
    };
    for (const Case& c : cases) {
        ZAVParser parser;
        EXPECT_EQ(parser.ParseMemory(c.text.data(), c.text.size(), nullptr), c.rc) << c.text;
        if (c.rc == ZAV_OK) {
            EXPECT_EQ(Keys(parser, "S"), c.keys) << c.text;
        }
    }
}

TEST(FrameParser, LongLinesAndStopSection)
{
    std::string text = "[HEADER]\nk=" + std::string(598, 'v') + "\n[PAGE]\nz=1\n[MORE]\ny=2";
    ZAVParser parser;
    // With HEADER as the stop section, the [PAGE] header is still recorded but none of its keys,
    // and [MORE] is not recorded at all: two sections, PAGE empty.
    ASSERT_EQ(parser.ParseMemory(text.data(), text.size(), "HEADER"), ZAV_OK);
    EXPECT_EQ(parser.SectionCount(), 2);
    EXPECT_EQ(Keys(parser, "PAGE"), "");
    // v has room for all 600 characters, so the cut to 510 comes from the parser and not from the
    // buffer.
    char v[600];
    ASSERT_TRUE(parser.GetValue("HEADER", "k", v, sizeof v, -1, false));
    EXPECT_EQ(std::string(v).size(), 510u); // 512 line characters less "k="
}

TEST(FrameParser, HeaderNumbers)
{
    struct Case
    {
        const char* text;
        // Each getter returns 0 on success and 6001 when its key is absent or malformed. 1.10
        // gives minor 10. Direction accepts only Vertical (0) and Horizontal (1) in that case.
        // Margins need exactly four comma-separated integers, with signs and spaces allowed.
        int rcMajor, major, rcMinor, minor, rcDir, dir, rcMargins;
        int m[4];
    } cases[] = {
        {"HdRevision=1.10\nHdDirection=Vertical\nHdMargines=-1, 2,3,-40",
         0,
         1,
         0,
         10,
         0,
         0,
         0,
         {-1, 2, 3, -40}},
        {"HdRevision=1.1\nHdDirection=Horizontal\nHdMargines=1,2,3", 0, 1, 0, 1, 0, 1, 6001, {}},
        {"HdRevision=2\nHdDirection=vertical\nHdMargines=1,2,x,4", 0, 2, 6001, 0, 6001, 0, 6001, {}},
        {"HdMargines=1,2,3,4,5", 6001, 0, 6001, 0, 6001, 0, 6001, {}},
        {"HdMargines=1-2,2,3,4", 6001, 0, 6001, 0, 6001, 0, 6001, {}},
    };
    for (const Case& c : cases) {
        std::string text = std::string("[HEADER]\n") + c.text;
        ZAVParser parser;
        ASSERT_EQ(parser.ParseMemory(text.data(), text.size(), nullptr), ZAV_OK);
        unsigned char major = 0, minor = 0;
        int dir = -1, m[4] = {};
        EXPECT_EQ(parser.GetRevisionMajor(&major), c.rcMajor) << c.text;
        EXPECT_EQ(parser.GetRevisionMinor(&minor), c.rcMinor) << c.text;
        EXPECT_EQ(parser.GetDirection(&dir), c.rcDir) << c.text;
        EXPECT_EQ(parser.GetMargins(&m[0], &m[1], &m[2], &m[3]), c.rcMargins) << c.text;
        if (c.rcMajor == 0) {
            EXPECT_EQ(major, c.major) << c.text;
        }
        if (c.rcMinor == 0) {
            EXPECT_EQ(minor, c.minor) << c.text;
        }
        if (c.rcDir == 0) {
            EXPECT_EQ(dir, c.dir) << c.text;
        }
        for (int i = 0; c.rcMargins == 0 && i < 4; ++i) {
            EXPECT_EQ(m[i], c.m[i]) << c.text;
        }
    }
}

// A large generated text answered by index (draw lines, repeated keys, the
// first of two sections of one name) exactly as a walk over its lines does.
TEST(FrameParser, LargeSectionsAnswerByIndexAsTheirLinesInOrder)
{
    // A new seed each run is printed and traced, so a failing text can be rebuilt by fixing the
    // seed to the printed number.
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::printf("seed %u\n", seed);
    SCOPED_TRACE("seed " + std::to_string(seed));
    struct Line
    {
        std::string name, value;
        bool draw;
    };
    const char* names[] = {"DrawPicture", "DrawStrings", "DrawLine", "DrawOther", "a", "HdFilename", "k"};
    std::map<std::string, std::vector<Line>> expected;
    std::string text;
    // PAGE comes twice, and only its first copy goes into expected, because lookups must answer
    // from the first section of a name while SectionCount still counts all four.
    const char* sections[] = {"PAGE", "HEADER", "PAGE", "x"};
    for (const char* section : sections) {
        text += std::string("[") + section + "]\r\n";
        const bool first = expected.find(section) == expected.end();
        std::vector<Line> lines;
        const int count = 20000 + static_cast<int>(random() % 1000);
        for (int i = 0; i < count; ++i) {
            // About one line in sixteen is blank or a comment and adds no key, so key indices
            // drift away from line numbers.
            if (random() % 16 == 0) {
                text += random() % 2 ? "; note\n" : "  \n";
                continue;
            }
            const std::string name = names[random() % std::size(names)];
            // Any name that starts with Draw, DrawOther included, is written as a call line with
            // its value in parentheses and no =. The value is a number followed by 0 to 39 commas.
            const bool draw = name.rfind("Draw", 0) == 0;
            std::string value = (draw ? "(" : "") + std::to_string(random() % 100000) +
                                std::string(random() % 40, ',') + (draw ? ")" : "");
            text += name + (draw ? "" : " = ") + value + (random() % 2 ? ";c\n" : "\n");
            lines.push_back({name, value, draw});
        }
        if (first)
            expected[section] = lines;
    }
    ZAVParser parser;
    ASSERT_EQ(parser.ParseMemory(text.data(), text.size(), nullptr), ZAV_OK);
    EXPECT_EQ(parser.SectionCount(), 4);
    for (const auto& [section, lines] : expected) {
        const ZAV_Section* s = parser.FindSection(section.c_str());
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->KeyCount(), static_cast<int>(lines.size())) << section;
        std::map<std::string, int> seen;
        int draws = 0;
        char buf[600];
        int kind = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const Line& l = lines[i];
            const ZAV_Key key = s->Key(static_cast<int>(i));
            ASSERT_EQ(key.name, l.name) << section << " " << i;
            ASSERT_EQ(key.value, l.value) << section << " " << i;
            ASSERT_EQ(key.isDrawLine != 0, l.draw) << section << " " << i;
            // seen counts the earlier keys of this name, which gives the occurrence index that
            // GetValue must answer with this line's value.
            const int occurrence = seen[l.name]++;
            ASSERT_TRUE(parser.GetValue(section.c_str(), l.name.c_str(), buf, sizeof buf, occurrence, false));
            ASSERT_EQ(buf, l.value) << section << " " << l.name << " #" << occurrence;
            if (occurrence == 0) {
                ASSERT_TRUE(parser.GetValue(section.c_str(), l.name.c_str(), buf, sizeof buf, -1, false));
                ASSERT_EQ(buf, l.value) << section << " " << l.name;
            }
            // Draw lines are numbered apart from the other keys; GetCallLine returns name and
            // value joined, and a kind equal to the key's DrawKind.
            if (l.draw) {
                ASSERT_TRUE(parser.GetCallLine(section.c_str(), draws++, buf, sizeof buf, &kind));
                ASSERT_EQ(buf, l.name + l.value) << section << " " << i;
                ASSERT_EQ(kind, key.DrawKind());
            }
        }
        // One past the last draw line and one past each name's last occurrence must both fail;
        // Draw alone is only a prefix and matches no key.
        EXPECT_FALSE(parser.GetCallLine(section.c_str(), draws, buf, sizeof buf, &kind));
        for (const auto& [name, n] : seen)
            EXPECT_FALSE(parser.GetValue(section.c_str(), name.c_str(), buf, sizeof buf, n, false)) << name;
        EXPECT_FALSE(parser.GetValue(section.c_str(), "Draw", buf, sizeof buf, -1, false));
    }
    EXPECT_EQ(parser.FindSection("PAG"), nullptr);
}

TEST(FrameParser, MissingFileAndFifo)
{
    // A missing path gives NOT_FOUND, while a FIFO that does exist gives FILE_IO: a path that is
    // present but is not a regular file fails as an I/O error.
    ZAVParser missing("/nonexistent-framekit/x.usd");
    EXPECT_EQ(missing.Parse(nullptr), ZAV_ERR_NOT_FOUND);
    ScratchFolder scratch;
    const std::string fifo = scratch / "fifo.usd";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ZAVParser pipe(fifo.c_str());
    EXPECT_EQ(pipe.Parse(nullptr), ZAV_ERR_FILE_IO);
}

// A parser read again keeps nothing of its last reading, however the new one
// ends: a name index left from it would point into sections that are gone.
TEST(FrameParser, ReadingAgainKeepsNothingOfTheLastReading)
{
    struct Case
    {
        const char* what;
        // Returns -1 when setting up the case fails, a value no case expects, so a failed setup
        // shows up as a mismatch.
        std::function<int(ZAVParser&, const std::string&)> readAgain;
        int rc;
        int sections;
    } cases[] = {
        {"the file removed",
         [](ZAVParser& p, const std::string& path) {
             ::unlink(path.c_str());
             return p.Parse(nullptr);
         },
         ZAV_ERR_NOT_FOUND, 0},
        {"a pipe in its place",
         [](ZAVParser& p, const std::string& path) {
             ::unlink(path.c_str());
             if (::mkfifo(path.c_str(), 0600) != 0)
                 return -1;
             return p.Parse(nullptr);
         },
         ZAV_ERR_FILE_IO, 0},
        {"grown one byte past the limit",
         [](ZAVParser& p, const std::string& path) {
             if (::truncate(path.c_str(), static_cast<off_t>(kZavMaxTextFile + 1)) != 0)
                 return -1;
             return p.Parse(nullptr);
         },
         ZAV_ERR_FILE_IO, 0},
        {"no bytes given",
         [](ZAVParser& p, const std::string&) { return p.ParseMemory(nullptr, 1, nullptr); },
         ZAV_ERR_ARGUMENT, 0},
        {"rewritten with other sections",
         [](ZAVParser& p, const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::trunc) << "[OTHER]\nk=v\n";
             return p.Parse(nullptr);
         },
         ZAV_OK, 1},
    };
    // Each case starts from a parsed two-section file in its own scratch folder, so unlink and
    // mkfifo touch no other case; after the second reading only its own sections may be found.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder scratch;
        const std::string path =
            scratch.Write("layout.usd", "[HEADER]\nHdTitle=old\n[PAGE]\nDrawLine(1,2,3,4,5)\n");
        ZAVParser parser(path.c_str());
        ASSERT_EQ(parser.Parse(nullptr), ZAV_OK);
        ASSERT_NE(parser.FindSection("PAGE"), nullptr);
        EXPECT_EQ(c.readAgain(parser, path), c.rc);
        EXPECT_EQ(parser.SectionCount(), c.sections);
        EXPECT_EQ(parser.FindSection("HEADER"), nullptr);
        EXPECT_EQ(parser.FindSection("PAGE"), nullptr);
        char title[16];
        EXPECT_FALSE(parser.GetValue("HEADER", "HdTitle", title, sizeof title, -1, true));
        EXPECT_EQ(parser.FindSection("OTHER") != nullptr, c.sections == 1);
    }
}

} // namespace
