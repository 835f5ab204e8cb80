// A text written vertically reaches the frame image as the editing view shows
// it: drawn by the same vertical writing, each character upright down its
// column, in every direction the item is turned to, with its shadow, and
// opaque in the mask exactly where it has ink.
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "ImageProcessing/Image.h"
#include "Layout/KeyedText.h"
#include "Layout/LayoutManager.h"
#include "Layout/VerticalText.h"
#include "Layout/support/FrameImageSupport.h"
#include "Layout/support/InkArea.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace managertest;
using frameimagetest::ColorBounds;
using frameimagetest::FixedClock;
using layouttest::MaskAt;
using layouttest::Px;
using layouttest::RgbAt;
using layouttest::Differing;
using layouttest::Ink;
using layouttest::InkOf;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr std::uint32_t kWhite = 0xFFFFFF;
// 8 font units are 30 layout units, the frame image's pixels.
constexpr int kFontUnits = 8;
constexpr int kPixels = 30;
// The paper's printable area starts at (3, 3): a layout point (x, y) lands on (x - 3, y - 3) of the canvas.
constexpr int kShift = 3;

// 縦書き「テスト」（ー）、: kanji and kana, and brackets, the long vowel mark and
// the comma, which take vertical alternates or are turned or moved.
const char* const kCharacters[] = {
    "\xE7\xB8\xA6", "\xE6\x9B\xB8", "\xE3\x81\x8D", "\xE3\x80\x8C", "\xE3\x83\x86", "\xE3\x82\xB9",
    "\xE3\x83\x88", "\xE3\x80\x8D", "\xEF\xBC\x88", "\xE3\x83\xBC", "\xEF\xBC\x89", "\xE3\x80\x81",
};

std::string Line()
{
    std::string text;
    for (const char* c : kCharacters)
        text += c;
    return text;
}

LOGFONT VerticalFont(int height)
{
    LOGFONT font;
    font.lfFaceName = "@IPAGothic";
    font.lfHeight = -height;
    font.lfWeight = 400;
    font.lfCharSet = 128;
    return font;
}

std::string Text(const RECT& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// The character drawn alone by the vertical writing and stood up as its
// column shows it: its unturned cell turned a quarter clockwise.
Ink UprightAlone(const char* character, int cell)
{
    CImage line;
    EXPECT_TRUE(line.Create(cell, cell));
    DrawVerticalLine(line, VerticalFont(kPixels), character, 0);
    CImage upright;
    EXPECT_TRUE(upright.Create(cell, cell));
    for (int y = 0; y < cell; ++y)
        for (int x = 0; x < cell; ++x)
            if (RgbAt(line, y, cell - 1 - x) != kWhite)
                upright.FillRectLTRB(x, y, x + 1, y + 1, 0);
    return InkOf(upright, RECT{0, 0, cell, cell});
}

class FrameImageVerticalTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouttest::EnsureGuiApplication();
        SetUpA4(manager);
        manager.SetPaper(23, 0, 0, 500, false);
        manager.SetFrameImageClock(&clock);
        // A second visible item, so that the page has a frame image at all.
        Append(manager, MakeLine(RECT{10, 1100, 600, 1100}, 1));
    }

    CStringItem* AppendVertical(RECT rect, const std::string& text, int direction)
    {
        auto* item = Append(manager, MakeString(rect, "S"));
        const LOGFONT font = VerticalFont(kFontUnits);
        item->SetLogFont(&font);
        item->SetText(text);
        item->SetTextColor(kRed);
        item->SetVerticalText(true);
        item->SetDirection(direction);
        return item;
    }

    CImage Canvas()
    {
        CImage canvas;
        bool small = true;
        EXPECT_EQ(manager.RenderFrameCanvas(canvas, &small), 0);
        EXPECT_FALSE(small);
        return canvas;
    }

    ScratchFolder scratch;
    ScopedTmpDir tmpDir{scratch.Path()};
    FixedClock clock;
    FakeHost host;
    FakeModeShell shell;
    CLayoutManager manager;
};

} // namespace

TEST_F(FrameImageVerticalTextTest, EachCharacterStandsUprightDownItsColumn)
{
    // The second line holds the first character alone, in the column left of the first.
    const RECT item{100, 100, 400, 700};
    AppendVertical(item, Line() + "\n" + kCharacters[0], 1);
    const CImage canvas = Canvas();
    const int cell = MeasureVerticalLine(VerticalFont(kPixels), kCharacters[0]).cy;
    ASSERT_GE(cell, kPixels);
    // The column's right edge is the item's (widened by one unit), its top the item's.
    const int right = item.right - kShift + 1;
    const int top = item.top - kShift;
    const std::vector<const char*> first(std::begin(kCharacters), std::end(kCharacters));
    const std::vector<const char*> second{kCharacters[0]};
    for (const auto& [column, characters] : {std::pair{0, first}, std::pair{1, second}}) {
        const int left = right - (column + 1) * cell;
        int y = top;
        for (const char* character : characters) {
            const std::string where = std::string(character) + " in column " + std::to_string(column);
            const Ink got = InkOf(canvas, RECT{left, y, left + cell, y + cell});
            const Ink alone = UprightAlone(character, cell);
            y += cell;
            ASSERT_GT(alone.Count(), 0) << where;
            EXPECT_EQ(Text(got.Box()), Text(alone.Box())) << where;
            EXPECT_EQ(Differing(got, alone), 0) << where << " of " << alone.Count() << " inked";
        }
        // Nothing follows the last character down the column but its trailing space.
        EXPECT_EQ(InkOf(canvas, RECT{left, y, left + cell, item.bottom - kShift}).Count(), 0) << column;
    }
    // Nothing left of the two columns.
    EXPECT_EQ(InkOf(canvas, RECT{item.left - kShift, top, right - 2 * cell, item.bottom - kShift}).Count(),
              0);
}

TEST_F(FrameImageVerticalTextTest, EveryDirectionShowsTheViewsTurnedLine)
{
    const std::string text = "\xE7\xB8\xA6\xE6\x9B\xB8\xE3\x81\x8D\xE3\x80\x8C\xE3\x83\xBC\xE3\x80\x81";
    // The frame image measures and draws the line with its trailing space.
    const SIZE extent = MeasureVerticalLine(VerticalFont(kPixels), text + " ");
    ASSERT_GT(extent.cx, extent.cy);
    const RECT item{100, 100, 500, 500};
    const int l = item.left - kShift, t = item.top - kShift;
    const int r = item.right - kShift + 1, b = item.bottom - kShift + 1;
    struct Case
    {
        int direction;
        RECT cell; // where the turned line lies on the canvas
    };
    for (const Case& c : {
             Case{0, RECT{l, t, l + extent.cx, t + extent.cy}},
             Case{1, RECT{r - extent.cy, t, r, t + extent.cx}},
             Case{2, RECT{r - extent.cx, b - extent.cy, r, b}},
             Case{3, RECT{l, b - extent.cx, l + extent.cy, b}},
         }) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        manager.DeleteAllItems();
        Append(manager, MakeLine(RECT{10, 1100, 600, 1100}, 1));
        AppendVertical(item, text, c.direction);
        const CImage canvas = Canvas();
        CImage view;
        ASSERT_TRUE(
            RenderTurnedCell(view, text + " ", VerticalFont(kPixels), extent, c.direction, 0, kWhite));
        const Ink expected = InkOf(view, RECT{0, 0, view.GetWidth(), view.GetHeight()});
        const Ink got = InkOf(canvas, c.cell);
        ASSERT_GT(expected.Count(), 0);
        EXPECT_EQ(Differing(got, expected), 0) << "of " << expected.Count() << " inked";
        // All of the text's ink is in that place.
        EXPECT_EQ(InkOf(canvas, RECT{l, t, r, b}).Count(), got.Count());
    }
}

TEST_F(FrameImageVerticalTextTest, ShadowFollowsTheColumnAndTheMaskCoversInkAlone)
{
    const RECT item{100, 100, 400, 700};
    CStringItem* text = AppendVertical(item, Line(), 1);
    const RECT plain = ColorBounds(Canvas(), kRed);
    ASSERT_LT(plain.left, plain.right);
    // Written vertically in direction 1 the stored offset is drawn as it is,
    // and the text moves left by the part of it that points right.
    text->SetShadow(true);
    text->SetShadowOffset(POINT{4, 5});
    text->SetShadowColor(kBlue);
    const CImage canvas = Canvas();
    const RECT moved = ColorBounds(canvas, kRed);
    const RECT shadow = ColorBounds(canvas, kBlue);
    EXPECT_EQ(Text(moved), Text(RECT{plain.left - 4, plain.top, plain.right - 4, plain.bottom}));
    EXPECT_EQ(shadow.right, moved.right + 4);
    EXPECT_EQ(shadow.bottom, moved.bottom + 5);
    // Unsmoothed, opaque where text or shadow has ink and clear elsewhere on the item.
    int inked = 0, mixed = 0, masked = 0;
    for (int y = item.top - kShift; y <= item.bottom - kShift; ++y)
        for (int x = item.left - kShift; x <= item.right - kShift; ++x) {
            const std::uint32_t rgb = RgbAt(canvas, x, y);
            const bool ink = rgb != kWhite;
            inked += ink;
            mixed += ink && rgb != Px(kRed) && rgb != Px(kBlue);
            masked += MaskAt(canvas, x, y) != (ink ? 0 : 255);
        }
    EXPECT_GT(inked, 0);
    EXPECT_EQ(mixed, 0) << "of " << inked << " inked";
    EXPECT_EQ(masked, 0) << "of " << inked << " inked";
}
