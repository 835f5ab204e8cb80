// Vertical writing stands CJK characters upright down the column and gives
// punctuation its vertical form: each character of the column is compared
// with the same character drawn alone, upright, across.
#include "Layout/VerticalText.h"
#include "Layout/StringItem.h"
#include "Layout/support/InkArea.h"
#include "Layout/support/LayoutTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace layouttest;

namespace {

// The background colour: pixels of any other RGB value count as ink in InkBounds, and only those
// are copied by TurnedClockwise.
constexpr std::uint32_t kWhite = 0xFFFFFF;
// The working font of a text of 8 font units at the working factor 1.
constexpr int kPixels = 30;

// Shared font settings. The column test lowers lfHeight to -8 on its own copy, while Alone and the
// measurements keep -kPixels.
LOGFONT Font(const std::string& face)
{
    LOGFONT font;
    font.lfHeight = -kPixels;
    font.lfWeight = 400;
    font.lfCharSet = 128;
    font.lfFaceName = face;
    return font;
}

// The character drawn alone across, its cell's top-left at the area's.
Ink Alone(const std::string& face, const std::string& character, int cell)
{
    CImage image;
    EXPECT_TRUE(image.Create(cell, cell));
    CImageDC* dc = image.GetDC();
    dc->SelectObject(CImageFont(Font(face)));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(0);
    // Drawing at the origin of a cell-sized image puts the glyph where a column cell begins, so
    // the two boxes are comparable in place.
    dc->TextOut(0, 0, character);
    return InkOf(image, RECT{0, 0, cell, cell});
}

// The unturned line turned a quarter clockwise, as a text of direction 1 shows it.
CImage TurnedClockwise(const CImage& line)
{
    // Column pixel (x, y) takes line pixel (y, H-1-x), where H is the line height. With H = 2,
    // column (0, 0) reads line (0, 1), so the line's bottom-left becomes the column's top-left: a
    // clockwise quarter turn. Only ink is copied.
    CImage column;
    EXPECT_TRUE(column.Create(line.GetHeight(), line.GetWidth()));
    for (int y = 0; y < column.GetHeight(); ++y)
        for (int x = 0; x < column.GetWidth(); ++x)
            if (RgbAt(line, y, line.GetHeight() - 1 - x) != kWhite)
                column.FillRectLTRB(x, y, x + 1, y + 1, 0);
    return column;
}

int Width(const RECT& r)
{
    return r.right - r.left;
}
int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// The three ways a character may sit in the column; each is checked by its own case in
// ExpectColumn.
enum class Form { Upright, Turned, Corner };
struct Expected
{
    const char* character;
    Form form;
};
// 縦書き「テスト」、ー。
const Expected kLine[] = {
    {"\xE7\xB8\xA6", Form::Upright}, {"\xE6\x9B\xB8", Form::Upright}, {"\xE3\x81\x8D", Form::Upright},
    {"\xE3\x80\x8C", Form::Turned},  {"\xE3\x83\x86", Form::Upright}, {"\xE3\x82\xB9", Form::Upright},
    {"\xE3\x83\x88", Form::Upright}, {"\xE3\x80\x8D", Form::Turned},  {"\xE3\x80\x81", Form::Corner},
    {"\xE3\x83\xBC", Form::Turned},  {"\xE3\x80\x82", Form::Corner},
};

// Joins the UTF-8 pieces in table order, so the nth cell of the drawn column is checked against
// the nth entry.
std::string LineText()
{
    std::string text;
    for (const Expected& e : kLine)
        text += e.character;
    return text;
}

// The column's characters, top to bottom, against each drawn alone.
void ExpectColumn(const CImage& image, int left, int cell, const std::string& face, const std::string& what)
{
    // Cells are squares of side cell, stacked down from row 0 at x = left. Each cell is compared
    // with the same character drawn alone in a square of the same size; a failed ASSERT ends the
    // whole column.
    int top = 0;
    for (const Expected& e : kLine) {
        const std::string where = what + " " + e.character;
        const Ink got = InkOf(image, RECT{left, top, left + cell, top + cell});
        const Ink alone = Alone(face, e.character, cell);
        top += cell;
        const RECT g = got.Box();
        const RECT a = alone.Box();
        // If the reference had no ink, every later check would mean nothing, so both boxes must
        // have width before the form is judged.
        ASSERT_GT(Width(a), 0) << where;
        ASSERT_GT(Width(g), 0) << where << ": no ink in its cell";
        switch (e.form) {
        case Form::Upright: {
            // Upright: the column box matches the alone box to within one pixel in position and
            // size.
            EXPECT_LE(std::abs(g.left - a.left), 1) << where;
            EXPECT_LE(std::abs(g.top - a.top), 1) << where;
            EXPECT_LE(std::abs(Width(g) - Width(a)), 1) << where;
            EXPECT_LE(std::abs(Height(g) - Height(a)), 1) << where;
            // The same strokes, not the glyph turned or mirrored into the same box.
            int inked = 0, differ = 0;
            for (int y = 0; y < std::min(Height(g), Height(a)); ++y)
                for (int x = 0; x < std::min(Width(g), Width(a)); ++x) {
                    const bool p = got.At(g.left + x, g.top + y);
                    const bool q = alone.At(a.left + x, a.top + y);
                    inked += q;
                    differ += p != q;
                }
            // At most a fifth of the reference's inked pixels may disagree, so 400 inked pixels
            // allow 80 to differ. The loop covers the smaller of the two boxes, counted from each
            // box's own top-left.
            EXPECT_LE(differ * 5, inked) << where << ": " << differ << " of " << inked << " pixels differ";
            break;
        }
        case Form::Turned:
            // Turned: the column box has the reference's width and height swapped, within 3
            // pixels. A glyph whose sides differ by less than 6 would pass either way, so it is
            // refused.
            ASSERT_GE(std::abs(Width(a) - Height(a)), 6) << where << " is too square to tell";
            EXPECT_LE(std::abs(Width(g) - Height(a)), 3) << where;
            EXPECT_LE(std::abs(Height(g) - Width(a)), 3) << where;
            break;
        // Each sum of opposite edges, compared with cell, places the box centre against the middle
        // of the cell: with cell 30, a box from x 3 to 10 sums to 13, so its centre lies left of
        // 15.
        case Form::Corner:
            // Low at the left across, high at the right down the column.
            EXPECT_LT(a.left + a.right, cell) << where;
            EXPECT_GT(a.top + a.bottom, cell) << where;
            EXPECT_GT(g.left + g.right, cell) << where;
            EXPECT_LT(g.top + g.bottom, cell) << where;
            break;
        }
    }
}

// Every test needs the application from EnsureGuiApplication before it creates or measures fonts.
class VerticalTextTest : public ::testing::Test
{
protected:
    void SetUp() override { EnsureGuiApplication(); }
};

} // namespace

TEST_F(VerticalTextTest, ATextWrittenVerticallyStandsUprightDownItsColumn)
{
    // Each face is drawn through the item under its "@" name and compared with its plain name
    // drawn across.
    for (const char* face : {"IPAGothic", "IPAMincho"}) {
        CStringItem item;
        // 200 x 600 units are worked at their size, and drawn at scale 1 at that size.
        item.SetRect(RECT{0, 0, 200, 600});
        item.SetText(LineText());
        LOGFONT font = Font(std::string("@") + face);
        font.lfHeight = -8; // 30 pixels once worked
        item.SetLogFont(&font);
        item.SetTextColor(0);
        item.SetVerticalText(true);
        item.SetDirection(1);
        item.SetDrawSuppressed(false);
        CImage canvas;
        ASSERT_TRUE(canvas.Create(200, 600));
        ASSERT_TRUE(item.Draw(&canvas, 1.0f, nullptr, false));
        // The cell is the measured column extent of the first character; it must be at least the
        // 30-pixel font size to hold the glyphs.
        const int cell = MeasureVerticalLine(Font(std::string("@") + face), "\xE7\xB8\xA6").cy;
        ASSERT_GE(cell, kPixels);
        // The column stands at the right edge from the top.
        const RECT ink = InkBounds(canvas, kWhite);
        // Direction 1 must put the column against the right edge, so no ink may lie further left
        // than one cell width from it.
        EXPECT_GE(ink.left, 200 - cell) << face;
        ExpectColumn(canvas, 200 - cell, cell, face, face);
    }
}

TEST_F(VerticalTextTest, PunctuationTurnsAndMovesWithoutTheFontsAlternates)
{
    // The same expectations must hold whether or not the font's alternates are used.
    for (const auto alternates : {VerticalAlternates::FromFont, VerticalAlternates::None}) {
        const char* what = alternates == VerticalAlternates::None ? "without alternates" : "with alternates";
        const LOGFONT font = Font("@IPAGothic");
        const SIZE extent = MeasureVerticalLine(font, LineText());
        ASSERT_GT(extent.cx, 0);
        CImage line;
        ASSERT_TRUE(line.Create(extent.cx, extent.cy));
        DrawVerticalLine(line, font, LineText(), 0, alternates);
        // The line is drawn unturned, extent.cx long and extent.cy high. Turned clockwise, it
        // becomes a column extent.cy wide, so each cell is a square of that side starting at x 0.
        ExpectColumn(TurnedClockwise(line), 0, extent.cy, "IPAGothic", what);
    }
}

TEST_F(VerticalTextTest, CharactersTakeTheirFormInTheColumn)
{
    // Expected form for each code point, including one above U+FFFF. On a failure the code point
    // is printed in hex.
    const std::pair<char32_t, VerticalForm> cases[] = {
        {U'A', VerticalForm::Across},           {U'1', VerticalForm::Across},
        {U'\u7E26', VerticalForm::Upright},     {U'\u3042', VerticalForm::Upright},
        {U'\u30C6', VerticalForm::Upright},     {U'\uFF21', VerticalForm::Upright},
        {U'\u300C', VerticalForm::Turned},      {U'\u300F', VerticalForm::Turned},
        {U'\uFF08', VerticalForm::Turned},      {U'\uFF09', VerticalForm::Turned},
        {U'\u30FC', VerticalForm::Turned},      {U'\u301C', VerticalForm::Turned},
        {U'\uFF5E', VerticalForm::Turned},      {U'\u2026', VerticalForm::Turned},
        {U'\u3010', VerticalForm::Turned},      {U'\u3001', VerticalForm::Corner},
        {U'\u3002', VerticalForm::Corner},      {U'\uFF0C', VerticalForm::Corner},
        {U'\U00020B9F', VerticalForm::Upright},
    };
    for (const auto& [character, form] : cases)
        EXPECT_EQ(VerticalFormOf(character), form) << std::hex << static_cast<std::uint32_t>(character);
}
