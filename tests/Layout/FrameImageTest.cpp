/*
 * Tests the frame-image path of the layout manager: ComputeFramePadding, the colour-plus-mask
 * canvas from RenderFrameCanvas, and the EFF file that RenderStringItems or WriteFrameImage writes
 * and CEFFFile reads back. The fixture gives each test the smallest paper, a fixed clock shared by
 * writer and reader, and a scratch folder for temporary files. In every mask check, 255 means
 * transparent and 0 opaque. Item coordinates reach the canvas shifted by the printable origin (3,
 * 3), so a line at x = 100 lands in column 97.
 */
#include "Layout/FrameImage.h"
#include "Core/support/ScopedTmpDir.h"
#include "Core/support/ScratchFolder.h"
#include "ImageProcessing/EFFFile.h"
#include "ImageProcessing/Image.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LayoutManager.h"
#include "Layout/support/FrameImageSupport.h"
#include "Layout/support/LayoutTestSupport.h"
#include "Layout/support/ManagerTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

namespace {

using namespace managertest;
using namespace frameimagetest;
using layouttest::MaskAt;
using layouttest::Px;
using layouttest::RgbAt;

// COLORREF keeps red in the low byte, so this is pure red and kBlue pure blue.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;

class FrameImageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        layouttest::EnsureGuiApplication();
        SetUpA4(manager);
        // The smallest paper: a printable area of 672 x 1126 units from (3, 3).
        manager.SetPaper(23, 0, 0, 500, false);
        // The same clock is handed to CEFFFile when files are read back, so writer and reader
        // share one time source.
        manager.SetFrameImageClock(&clock);
    }
    CStringItem* AppendText(RECT rect, const std::string& text, int direction)
    {
        auto* item = Append(manager, MakeString(rect, "S"));
        LOGFONT font;
        font.lfFaceName = "IPAGothic";
        font.lfHeight = -10;
        item->SetLogFont(&font);
        item->SetText(text);
        item->SetTextColor(kRed);
        item->SetDirection(direction);
        return item;
    }
    CImage Canvas()
    {
        CImage canvas;
        // Starting at true makes the EXPECT_FALSE below prove that RenderFrameCanvas actually
        // wrote the flag.
        bool small = true;
        EXPECT_EQ(manager.RenderFrameCanvas(canvas, &small), 0);
        EXPECT_FALSE(small);
        return canvas;
    }
    CBackgroundImageFrameItem* AppendBackground(RECT rect, const std::string& path)
    {
        auto* item = Append(manager, std::make_unique<CBackgroundImageFrameItem>());
        EXPECT_EQ(item->LoadImage(path), ImageLoadOk);
        item->SetRect(rect);
        return item;
    }

    std::string ScratchPath(const std::string& name) const { return scratch / name; }

    // The editor's temporary folders go to a folder of this test's own.
    ScratchFolder scratch;
    // Members are built in declaration order, so scratch already exists when its path is taken
    // here.
    ScopedTmpDir tmpDir{scratch.Path()};
    FixedClock clock;
    FakeHost host;
    FakeModeShell shell;
    CLayoutManager manager;
};

TEST(FramePaddingTest, SmallSidesArePadded)
{
    struct Case
    {
        int w, h;
        int width, height, offsetX, offsetY;
        bool small;
    };
    // Each offset is half the padding added to the short side: (152 − 100) / 2 = 26, (160 − 100) /
    // 2 = 30, (314 − 50) / 2 = 132. Sides of 300 or a square need none.
    for (const Case& c : {
             Case{100, 151, 152, 151, 26, 0, true},
             Case{151, 100, 151, 152, 0, 26, true},
             Case{120, 120, 120, 120, 0, 0, true},
             Case{100, 500, 160, 500, 30, 0, false},
             Case{101, 500, 161, 500, 30, 0, false},
             Case{500, 100, 500, 160, 0, 30, false},
             // Too tall for the display box: fitted to 25 x 1024 first.
             Case{50, 2000, 314, 2000, 132, 0, false},
             Case{2000, 50, 2000, 314, 0, 132, false},
             Case{300, 300, 300, 300, 0, 0, false},
         }) {
        const FramePadding pad = ComputeFramePadding(c.w, c.h);
        EXPECT_EQ(pad.width, c.width) << c.w << "x" << c.h;
        EXPECT_EQ(pad.height, c.height) << c.w << "x" << c.h;
        EXPECT_EQ(pad.offset.x, c.offsetX) << c.w << "x" << c.h;
        EXPECT_EQ(pad.offset.y, c.offsetY) << c.w << "x" << c.h;
        EXPECT_EQ(pad.small, c.small) << c.w << "x" << c.h;
    }
}

// The hidden line does not count. With one visible item the call returns 1 and leaves no file; a
// second visible line makes it return 0, even with an empty path.
TEST_F(FrameImageTest, OneVisibleItemRendersNothing)
{
    const std::string path = ScratchPath("one.eff");
    std::filesystem::remove(path);
    Append(manager, MakeLine(RECT{10, 10, 200, 10}, 5));
    Append(manager, MakeLine(RECT{10, 50, 200, 50}, 5))->SetVisible(false);
    int quality = 90;
    EXPECT_EQ(manager.RenderStringItems(path, "", 0, &quality, 0), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
    Append(manager, MakeLine(RECT{10, 90, 200, 90}, 5));
    EXPECT_EQ(manager.RenderStringItems("", "", 0, &quality, 0), 0);
}

TEST_F(FrameImageTest, SmallPageIsWrittenAt160)
{
    // Builds by hand the padded 152 x 151 canvas that a 100 x 151 page gets: the padding is masked
    // clear, the page is blue and opaque.
    const FramePadding pad = ComputeFramePadding(100, 151);
    CImage canvas;
    ASSERT_TRUE(canvas.Create(pad.width, pad.height));
    ASSERT_TRUE(canvas.CreateMask());
    canvas.GetMask()->FillRect(0, 0, pad.width, pad.height, 0xFFFFFF);
    canvas.FillRect(pad.offset.x, 0, 100, 151, kBlue);
    canvas.GetMask()->FillRect(pad.offset.x, 0, 100, 151, 0);
    const std::string path = ScratchPath("small.eff");
    int quality = 90;
    // Passing true for the small flag makes the written picture come back as 160 x 160, as the
    // checks below show.
    ASSERT_EQ(WriteFrameImage(canvas, true, path, 0, &quality, false, clock, nullptr), 0);
    CImage decoded;
    ASSERT_EQ(CEFFFile(clock).Read(path, &decoded), 0);
    EXPECT_EQ(decoded.GetWidth(), 160);
    EXPECT_EQ(decoded.GetHeight(), 160);
    // The padding stays transparent, the page opaque.
    EXPECT_GE(MaskAt(decoded, 2, 80), 253);
    EXPECT_LE(MaskAt(decoded, 80, 80), 2);
}

TEST_F(FrameImageTest, VerticalLineOfWidthOneCoversOneColumn)
{
    Append(manager, MakeLine(RECT{100, 50, 100, 200}, 1, kBlue));
    Append(manager, MakeLine(RECT{300, 400, 500, 400}, 4, kRed));
    const CImage canvas = Canvas();
    // The width-1 line from y 50 to 200 becomes column 97 for rows 47 to 197; its neighbours 96
    // and 98 stay clear.
    for (int y : {47, 120, 197}) {
        EXPECT_EQ(MaskAt(canvas, 97, y), 0) << y;
        EXPECT_EQ(MaskAt(canvas, 96, y), 255) << y;
        EXPECT_EQ(MaskAt(canvas, 98, y), 255) << y;
        EXPECT_EQ(RgbAt(canvas, 97, y), Px(kBlue));
    }
    // Row 198 lies past the line's shifted end, 200 − 3 = 197, so it stays transparent.
    EXPECT_EQ(MaskAt(canvas, 97, 198), 255);
    // A horizontal line grows downwards by its width.
    const RECT red = ColorBounds(canvas, kRed);
    // Top and left are the shifted 397 and 297. The bounds run from the line's y down through its
    // 4-unit width instead of being centred on it.
    EXPECT_EQ((std::vector<long>{red.left, red.top, red.right, red.bottom}),
              (std::vector<long>{297, 397, 498, 401}));
}

TEST_F(FrameImageTest, FramesAndTheirTextsStayTransparent)
{
    // The frame and its linked text are drawn, yet none of their area, shifted by 3, may become
    // opaque.
    auto* frame = AppendFrameWithTexts(manager, RECT{200, 200, 400, 400}, 1, {RECT{200, 401, 300, 420}});
    frame->GetLinkedText1()->SetDrawSuppressed(false);
    Append(manager, MakeLine(RECT{10, 10, 600, 10}, 5));
    const CImage canvas = Canvas();
    int opaque = 0;
    for (int y = 197; y < 418; ++y)
        for (int x = 197; x < 398; ++x)
            opaque += MaskAt(canvas, x, y) != 255;
    EXPECT_EQ(opaque, 0);
    // The line on the same canvas is opaque, so the all-clear region check above is not passing on
    // an empty mask.
    EXPECT_EQ(MaskAt(canvas, 100, 8), 0);
}

TEST_F(FrameImageTest, SecondLineOfDirectionOneLiesLeftOfTheFirst)
{
    CStringItem* first = AppendText(RECT{100, 100, 400, 600}, "MMMM", 1);
    Append(manager, MakeLine(RECT{10, 1000, 600, 1000}, 1));
    const RECT alone = ColorBounds(Canvas(), kRed);
    ASSERT_LT(alone.left, alone.right);
    // The leading newline moves the same text onto a second line, which direction 1 puts to the
    // left of where the first one stood.
    first->SetText("\nMMMM");
    const RECT second = ColorBounds(Canvas(), kRed);
    ASSERT_LT(second.left, second.right);
    EXPECT_LE(second.right, alone.left);
    // Turned text runs down the page.
    EXPECT_GT(alone.bottom - alone.top, alone.right - alone.left);
}

TEST_F(FrameImageTest, ShadowLiesLeftOfAndBelowTheMovedText)
{
    CStringItem* text = AppendText(RECT{100, 100, 500, 300}, "M", 0);
    Append(manager, MakeLine(RECT{10, 1000, 600, 1000}, 1));
    const RECT plain = ColorBounds(Canvas(), kRed);
    ASSERT_LT(plain.left, plain.right);
    text->SetShadow(true);
    text->SetShadowOffset(POINT{-5, 3});
    text->SetShadowColor(kBlue);
    const CImage canvas = Canvas();
    const RECT moved = ColorBounds(canvas, kRed);
    const RECT shadow = ColorBounds(canvas, kBlue);
    // An offset of −5 in x moves the text 5 right of its plain place, so the shadow's left edge
    // falls back onto plain.left. The +3 in y shows only in the shadow's bottom.
    EXPECT_EQ(moved.left, plain.left + 5);
    EXPECT_EQ(moved.top, plain.top);
    EXPECT_EQ(shadow.left, moved.left - 5);
    EXPECT_EQ(shadow.bottom, moved.bottom + 3);
    // The mask covers text and shadow alike.
    int inked = 0;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x) {
            const std::uint32_t rgb = RgbAt(canvas, x, y);
            if (rgb == Px(kRed) || rgb == Px(kBlue)) {
                ++inked;
                EXPECT_EQ(MaskAt(canvas, x, y), 0) << x << "," << y;
            }
        }
    EXPECT_GT(inked, 0);
}

TEST_F(FrameImageTest, BackgroundFillsItsRectInColourAndMask)
{
    // A solid green 200 x 200 BMP fills the background's rect exactly.
    const std::string path = layouttest::WriteBmp24(ScratchPath("green.bmp"), 200, 200, 0x00FF00);
    AppendBackground(RECT{100, 100, 300, 300}, path);
    Append(manager, MakeLine(RECT{10, 1000, 600, 1000}, 1));
    const CImage canvas = Canvas();
    EXPECT_EQ(RgbAt(canvas, 150, 150), 0x00FF00u);
    EXPECT_EQ(MaskAt(canvas, 150, 150), 0);
    EXPECT_EQ(MaskAt(canvas, 90, 150), 255);
}

TEST_F(FrameImageTest, ALineShowsThroughAClearBackgroundWhicheverIsInFront)
{
    // A background whose picture is clear all over, over or under a line: the
    // line is on the canvas either way, not overwritten as if the
    // background's place were still blank.
    CImage clear;
    ASSERT_TRUE(clear.Create(200, 200));
    ASSERT_TRUE(clear.CreateMask());
    // A mask filled with 0xFFFFFF makes the whole picture transparent before it is saved as EFF.
    clear.GetMask()->FillRect(0, 0, 200, 200, 0xFFFFFF);
    const std::string path = ScratchPath("clear.eff");
    ASSERT_EQ(clear.SaveAsEff(path, 0, 90), 0);
    for (const bool lineFirst : {true, false}) {
        SCOPED_TRACE(lineFirst ? "line added first" : "background added first");
        // Clears the previous pass's items so that each order starts from an empty page.
        manager.DeleteAllItems();
        if (lineFirst)
            Append(manager, MakeLine(RECT{100, 200, 300, 200}, 5, kBlue));
        AppendBackground(RECT{100, 100, 300, 300}, path);
        if (!lineFirst)
            Append(manager, MakeLine(RECT{100, 200, 300, 200}, 5, kBlue));
        const CImage canvas = Canvas();
        EXPECT_EQ(RgbAt(canvas, 197, 199), Px(kBlue));
        EXPECT_EQ(MaskAt(canvas, 197, 199), 0);
        // Inside the background but off the line, the clear picture must leave the mask
        // transparent.
        EXPECT_EQ(MaskAt(canvas, 197, 150), 255);
    }
}

TEST_F(FrameImageTest, WrittenFileDecodesToTheDrawnCanvas)
{
    // Red follows x and green follows y, so any shift or scaling in the written file shows as a
    // colour error.
    const std::string path = layouttest::WriteBmp24(ScratchPath("gradient.bmp"), 240, 180, [](int x, int y) {
        return std::uint32_t(x << 16 | y << 8 | 0x40);
    });
    AppendBackground(RECT{50, 600, 530, 960}, path);
    for (int i = 0; i < 5; ++i)
        Append(manager, MakeLine(RECT{20, 30 + 40 * i, 600, 30 + 40 * i}, 1 + 3 * i, 0x204080u * (i + 1)));
    AppendText(RECT{40, 300, 640, 500}, "Frame image\nsecond line", 0)->SetBackColorOn(false);
    const CImage drawn = Canvas();
    const std::string out = ScratchPath("page.eff");
    int quality = 90;
    // Quality stays 90 because the last argument is 0 here; the noisy-page test shows that 1 lets
    // the call lower it.
    ASSERT_EQ(manager.RenderStringItems(out, "", 0, &quality, 0), 0);
    EXPECT_EQ(quality, 90);
    CImage decoded;
    ASSERT_EQ(CEFFFile(clock).Read(out, &decoded), 0);
    ASSERT_TRUE(decoded.HasMask());
    // The tolerances cover lossy compression: the mask within 2 levels and the colour at a PSNR of
    // at least 30 dB.
    EXPECT_LE(MaxMaskDifference(drawn, decoded), 2);
    EXPECT_GE(ColorPsnr(drawn, decoded), 30.0);
}

TEST_F(FrameImageTest, NoisyPageLowersTheQualityUntilItFits)
{
    // A fixed seed makes the noise, and so the chosen quality, the same on every run.
    std::mt19937 random(7);
    const std::string path = layouttest::WriteBmp24(ScratchPath("noise.bmp"), 672, 1126, [&random](int, int) {
        return std::uint32_t(random() & 0xFFFFFF);
    });
    AppendBackground(RECT{3, 3, 674, 1128}, path);
    Append(manager, MakeLine(RECT{10, 1000, 600, 1000}, 1));
    const std::string out = ScratchPath("noise.eff");
    int quality = 90;
    // With lowering allowed, quality drops in steps of 10 until the file is under
    // kFrameImageSizeLimit, never below 10.
    ASSERT_EQ(manager.RenderStringItems(out, "", 0, &quality, 1), 0);
    EXPECT_LT(quality, 90);
    EXPECT_GE(quality, 10);
    EXPECT_EQ(quality % 10, 0);
    EXPECT_LT(std::filesystem::file_size(out), std::uintmax_t(CLayoutManager::kFrameImageSizeLimit));
    // One step better would not have fitted.
    int better = quality + 10;
    // Written again at one step higher with lowering turned off, the file reaches the limit, which
    // shows the chosen step was the best that fitted.
    ASSERT_EQ(manager.RenderStringItems(out, "", 0, &better, 0), 0);
    EXPECT_GE(std::filesystem::file_size(out), std::uintmax_t(CLayoutManager::kFrameImageSizeLimit));

    int tooLow = 5;
    // A starting quality of 5 is below the floor: the call returns −3 and leaves the value
    // untouched.
    EXPECT_EQ(manager.RenderStringItems(out, "", 0, &tooLow, 1), -3);
    EXPECT_EQ(tooLow, 5);
}

} // namespace
