/*
 * Checks a macro string item that belongs to an insert-image frame. The frame's show switches
 * choose its sample and macro texts. It follows the frame's selection and visibility, fits its
 * rect to the text in its direction, draws in the frame's info colour, and has handles that depend
 * on direction. It is archived without the frame. The fixture sets the frame's info font, size and
 * colour, attaches the text to it and switches drawing on; the items named `orphan` have no frame.
 */
#include "Layout/MacroStringItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/support/LayoutTestSupport.h"

#include <gtest/gtest.h>

using namespace layouttest;

class MacroStringItemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureGuiApplication();
        owner.SetInfoFontName("DejaVu Sans Mono");
        owner.SetInfoFontSize(1);
        owner.SetInfoTextColor(0x0000FF);
        text.SetOwnerFrame(&owner);
        // Drawing starts suppressed until cleared here; the draw test's orphan clears it the same
        // way.
        text.SetDrawSuppressed(false);
    }

    FakeShell shell;
    CInsertImageFrameItem owner;
    CMacroStringItem text;
};

TEST_F(MacroStringItemTest, SampleAndMacroTextsByKindAndSwitches)
{
    // The date and time kind reads none of the owner's switches.
    text.SetMacroKind(CMacroStringItem::KindDateTime);
    EXPECT_EQ(text.GetSampleText(), "XXXX.XX.XX  XX:XX:XX");
    EXPECT_EQ(text.GetMacroText(), "%Y.%L.%D  %H:%M:%S");

    text.SetMacroKind(CMacroStringItem::KindShootingData);
    owner.SetShowISO(true);
    owner.SetShowFlash(true);
    // With ISO and flash on, the sample is "ISOXXX XXX" and the macro "%I %A".
    EXPECT_EQ(text.GetSampleText(), "ISOXXX XXX");
    EXPECT_EQ(text.GetMacroText(), "%I %A");
    owner.SetShowExposureTime(true);
    owner.SetShowFNumber(true);
    owner.SetShowCameraName(true);
    // The parts come in a fixed order, not the order they were switched on: exposure time, F
    // number and camera name are placed around ISO and flash rather than added after them.
    EXPECT_EQ(text.GetSampleText(), "X/XXs FX.X ISOXXX XXXXXXXX XXX");
    EXPECT_EQ(text.GetMacroText(), "%E %U %I %C %A");

    text.SetMacroKind(CMacroStringItem::KindFileName);
    // The file name sample is always 32 X characters. The full path switch changes only the macro,
    // from "%f" to "%F".
    EXPECT_EQ(text.GetSampleText(), std::string(32, 'X'));
    EXPECT_EQ(text.GetMacroText(), "%f");
    owner.SetShowFullPath(true);
    EXPECT_EQ(text.GetMacroText(), "%F");

    // Kind 5 is none of the named kinds and gives empty texts.
    text.SetMacroKind(5);
    EXPECT_EQ(text.GetSampleText(), "");
    EXPECT_EQ(text.GetMacroText(), "");

    // Without an owner, kinds that read owner switches give empty strings.
    CMacroStringItem orphan;
    orphan.SetMacroKind(CMacroStringItem::KindShootingData);
    EXPECT_EQ(orphan.GetSampleText(), "");
    orphan.SetMacroKind(CMacroStringItem::KindFileName);
    EXPECT_EQ(orphan.GetMacroText(), "");
}

TEST_F(MacroStringItemTest, SelectionFollowsTheOwner)
{
    owner.SetLinkedText1(&text);
    owner.SetSelected(true);
    EXPECT_TRUE(text.IsSelected());
    text.SetSelected(false);
    // While the owner is selected, clearing the text's own selection has no visible effect.
    EXPECT_TRUE(text.IsSelected()) << "a linked text of a selected frame stays selected";
    owner.SetSelected(false);
    EXPECT_FALSE(text.IsSelected());
    text.SetSelected(true);
    EXPECT_TRUE(text.IsSelected());
    text.SetSelected(false);
    EXPECT_FALSE(text.IsSelected());
    // Visibility also comes from the owner.
    owner.SetVisible(false);
    EXPECT_FALSE(text.IsVisible());
}

TEST_F(MacroStringItemTest, FitRectToTextTurnsWithTheDirection)
{
    text.SetRect(RECT{10, 20, 11, 21});
    text.SetMacroKind(CMacroStringItem::KindFileName);
    RECT r;
    // With `true` the fitted rect keeps the current top-left corner; the file name sample makes it
    // wider than tall.
    text.FitRectToText(&r, true);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_GT(r.right - r.left, r.bottom - r.top);
    // Direction 1 turns the fitted rect so that it is taller than wide.
    text.SetDirection(1);
    text.FitRectToText(&r, true);
    EXPECT_GT(r.bottom - r.top, r.right - r.left);
    // With `false` the rect is anchored at the old top-left point, now as its right and bottom, 10
    // and 20.
    text.FitRectToText(&r, false);
    EXPECT_EQ(r.right, 10);
    EXPECT_EQ(r.bottom, 20);
    CMacroStringItem orphan;
    orphan.SetRect(RECT{1, 2, 3, 4});
    // An orphan has no text to measure, so its right and bottom stay 3 and 4.
    orphan.FitRectToText(&r, true);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 4);
}

TEST_F(MacroStringItemTest, DrawsSampleInOwnerColourAndNeverWithoutOwner)
{
    text.SetMacroKind(CMacroStringItem::KindDateTime);
    RECT fit;
    text.SetRect(RECT{0, 0, 1, 1});
    // The rect is first fitted to the sample, so the ink bounds below can be checked against it.
    text.FitRectToText(&fit, true);
    text.SetRect(fit);
    for (float scale : {1.0f, 0.4f}) {
        CImage canvas;
        ASSERT_TRUE(canvas.Create(fit.right + 10, fit.bottom + 10));
        canvas.FillRectLTRB(0, 0, canvas.GetWidth(), canvas.GetHeight(), 0x808080);
        ASSERT_TRUE(text.Draw(&canvas, scale, nullptr, false));
        const RECT ink = InkBounds(canvas, 0x808080);
        ASSERT_GT(ink.right, ink.left) << scale;
        // The bound is the fitted edge scaled and rounded: at scale 0.4 a right edge of 100 allows
        // ink up to 40.
        EXPECT_LE(ink.right, static_cast<int>(fit.right * scale + 0.5f)) << scale;
        EXPECT_LE(ink.bottom, static_cast<int>(fit.bottom * scale + 0.5f)) << scale;
        // Only the text colour, the ground and, shrunk, their mixes: the key colour never reaches the canvas.
        EXPECT_EQ(CountMixes(canvas, Px(0x0000FF), 0x808080), canvas.GetWidth() * canvas.GetHeight());
        EXPECT_GT(CountColor(canvas, Px(0x0000FF)), 0);
    }
    CMacroStringItem orphan;
    orphan.SetRect(fit);
    orphan.SetDrawSuppressed(false);
    CImage canvas;
    ASSERT_TRUE(canvas.Create(50, 50));
    // An orphan refuses to draw, and the freshly created canvas stays all white.
    EXPECT_FALSE(orphan.Draw(&canvas, 1.0f, nullptr, true));
    EXPECT_EQ(CountColor(canvas, 0xFFFFFF), 50 * 50);
}

TEST_F(MacroStringItemTest, HandlesByDirection)
{
    // The handle points below lie 4 units outside the rect {20, 20, 60, 40}.
    text.SetRect(RECT{20, 20, 60, 40});
    POINT p;
    // Handle 0 is no handle and gives x 0.
    text.GetHandlePoint(&p, 0, true);
    EXPECT_EQ(p.x, 0);
    // Handle 3 sits 4 left of the left edge, on the middle row y 30.
    text.GetHandlePoint(&p, 3, true);
    EXPECT_EQ(p.x, 16);
    EXPECT_EQ(p.y, 30);
    // Code 6 is hit 4 right of the right edge, on the middle row.
    EXPECT_EQ(text.HitTest(POINT{64, 30}), 6);
    EXPECT_EQ(text.HitTest(POINT{16, 16}), 0) << "no corner handle";
    // After direction 3, only the handle 4 above the top, at x 40, answers; the right-side point
    // now misses, and a point inside the body gives 1.
    text.SetDirection(3);
    EXPECT_EQ(text.HitTest(POINT{40, 16}), 3);
    EXPECT_EQ(text.HitTest(POINT{64, 30}), 0);
    EXPECT_EQ(text.HitTest(POINT{30, 30}), 1);
    // From direction 3, one turn wraps to 0.
    text.Rotate(true);
    EXPECT_EQ(text.GetDirection(), 0);
}

TEST_F(MacroStringItemTest, ArchiveWritesNoOwner)
{
    text.SetMacroKind(2);
    text.SetDirection(1);
    const auto bytes = Store(text);
    // The archive ends with three 32-bit little-endian words: kind 2, direction 1 and a zero.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - 12, bytes.end()),
              (std::vector<std::uint8_t>{2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}));
    CMacroStringItem back;
    back.SetOwnerFrame(&owner);
    Load(back, bytes);
    EXPECT_EQ(back.GetMacroKind(), 2);
    EXPECT_EQ(back.GetDirection(), 1);
    // Load clears the owner set before it, so an archived item always comes back unattached.
    EXPECT_EQ(back.GetOwnerFrame(), nullptr);
}
