// The lines of a text turned a quarter either way on the frame image: each
// line's ink is cut where its band ends on the side its letters hang down
// to, so that the descenders and underscores of small bold italic type never
// reach into the next line's band.
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "ImageProcessing/Image.h"
#include "Layout/FrameImage.h"
#include "Layout/LayoutManager.h"
#include "Layout/support/FrameImageSupport.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using namespace managertest;
using frameimagetest::ColorBounds;
using layouttest::MaskAt;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;

class FrameTextBandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouttest::EnsureGuiApplication();
        SetUpA4(manager);
        manager.SetPaper(23, 0, 0, 500, false);
        manager.SetFrameImageClock(&clock);
    }

    // The canvas with the one text item (and a line far below it, since a
    // page of one item renders nothing).
    CImage Render(const std::string& text, int direction, bool background)
    {
        manager.DeleteAllItems();
        auto* item = Append(manager, MakeString(RECT{100, 100, 500, 700}, "S"));
        LOGFONT font;
        font.lfFaceName = "IPAGothic";
        font.lfHeight = -10;
        font.lfWeight = FW_BOLD;
        font.lfItalic = 1;
        item->SetLogFont(&font);
        item->SetText(text);
        item->SetTextColor(kRed);
        item->SetDirection(direction);
        item->SetBackColor(kGreen);
        item->SetBackColorOn(background);
        Append(manager, MakeLine(RECT{10, 1000, 600, 1000}, 1));
        CImage canvas;
        bool small = true;
        EXPECT_EQ(manager.RenderFrameCanvas(canvas, &small), 0);
        return canvas;
    }

    // Every pixel any ink covers, however little, above the far line.
    static RECT InkBounds(const CImage& canvas)
    {
        RECT r{canvas.GetWidth(), canvas.GetHeight(), 0, 0};
        for (int y = 0; y < 900; ++y)
            for (int x = 0; x < canvas.GetWidth(); ++x)
                if (MaskAt(canvas, x, y) != 255) {
                    r.left = std::min<long>(r.left, x);
                    r.top = std::min<long>(r.top, y);
                    r.right = std::max<long>(r.right, x + 1);
                    r.bottom = std::max<long>(r.bottom, y + 1);
                }
        return r;
    }

    frameimagetest::FixedClock clock;
    ScratchFolder scratch;
    ScopedTmpDir tmpDir{scratch.Path()};
    FakeHost host;
    FakeModeShell shell;
    CLayoutManager manager;
};

TEST_F(FrameTextBandsTest, ALinesDescendersStopWhereItsBandEnds)
{
    struct Case
    {
        int direction;
        bool hangsRight; // else left
    } cases[] = {{1, false}, {3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        // Where the item lies on the canvas, from its background alone.
        const RECT item = ColorBounds(Render("", c.direction, true), kGreen);
        ASSERT_LT(item.left, item.right);
        // The band's depth: the same letter as the first line and as the second.
        const RECT first = InkBounds(Render("M", c.direction, false));
        const RECT second = InkBounds(Render("\nM", c.direction, false));
        const int band = std::abs(second.left - first.left);
        ASSERT_GT(band, 0);
        ASSERT_EQ(second.top, first.top);
        for (const char* text : {"gjpqy", "_|_"}) {
            const RECT ink = InkBounds(Render(text, c.direction, false));
            ASSERT_LT(ink.left, ink.right) << text;
            if (c.hangsRight)
                EXPECT_LE(ink.right, item.left + band) << text;
            else
                EXPECT_GE(ink.left, item.right - band) << text;
        }
    }
}

} // namespace
