/*
 * Drives the grid, line-width and roll-paper dialogs through their edit boxes, slider and OK
 * button, and checks what they show, store and refuse in each length unit. A test sets the unit in
 * the shell's settings before building a dialog, types with Enter, then reads the dialog's getters
 * or the range messages the shell recorded. RangeText builds the expected refusal from the bounds
 * as the dialog shows them. Two tests go through the layout manager: the grid command run as a
 * scripted modal, and a line-width change applied to a selected line and then undone.
 */
#include "App/ZAVEditorDoc.h"
#include "App/support/ModalScript.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/DigitEdit.h"
#include "Dialogs/SetGridDialog.h"
#include "Dialogs/SetLineDialog.h"
#include "Dialogs/SetRollPaperDialog.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "Layout/LayoutManager.h"
#include "Layout/LineItem.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

namespace {

// Fixture for the length dialogs: a shell whose settings choose the unit and whose message lists
// record each refusal.
class LengthDialogsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        // The shipped Localize.ini supplies the label texts and the range message that
        // LocalizedText and RangeText look up.
        shell.localizeIniPath = ShippedIniPath();
    }

    // Types into the box as the user would replace its text.
    static void Enter(QLineEdit* edit, const char* text)
    {
        edit->selectAll();
        edit->del();
        // The box must be a CCustomizedEdit. Clearing it and inserting through its InsertText
        // sends the text through the box's own input handling, which is why "-4" typed into the
        // line width comes out as "4".
        dynamic_cast<CCustomizedEdit*>(edit)->InsertText(text);
    }

    FakeDialogShell shell;
};

TEST_F(LengthDialogsTest, AnEmptyGridOpensAt64InTheUnitsLabel)
{
    struct Case
    {
        int unit;
        const char* shown;
        int labelText;
    };
    // An empty grid opens at 64 layout units, which reads "64" in unit 0, "4.516" in unit 1 and
    // "0.178" in unit 2, each with its own units label.
    const Case cases[] = {{0, "64", 104}, {1, "4.516", 199}, {2, "0.178", 200}};
    for (const Case& c : cases) {
        shell.settings.SetUnit(c.unit);
        CSetGridDialog dialog(shell);
        // Zero steps make the dialog fall back to 64, and GetGrid returns that 64 too.
        dialog.SetGrid(GridSettings{0, 0, true, false});
        dialog.show();
        EXPECT_EQ(dialog.WidthEdit()->text(), QString::fromLatin1(c.shown)) << c.unit;
        EXPECT_EQ(dialog.HeightEdit()->text(), QString::fromLatin1(c.shown)) << c.unit;
        EXPECT_TRUE(dialog.ShowBox()->isChecked());
        EXPECT_FALSE(dialog.SnapBox()->isChecked());
        EXPECT_TRUE(dialog.OkButton()->isEnabled());
        std::string label;
        bool found = false;
        // The unit's label is found by comparing every label's text with the localized text for
        // the case's id.
        for (QLabel* l : dialog.findChildren<QLabel*>())
            found |= l->text().toStdString() == LocalizedText(shell, c.labelText);
        EXPECT_TRUE(found) << c.unit;
        EXPECT_EQ(dialog.GetGrid().stepX, 64);
        EXPECT_EQ(dialog.GetGrid().stepY, 64);
    }
}

TEST_F(LengthDialogsTest, GridLengthsAreCheckedOnOkInTheirUnit)
{
    struct Case
    {
        int unit;
        const char* typed;
        bool accepted;
        int stored;
        const char* lower;
        const char* upper;
    };
    // Each unit's extremes are tried. The largest accepted value stores 256 and the smallest
    // stores 1, while one step past either is refused. The message shows the bounds in the same
    // unit, as typed there.
    const Case cases[] = {
        {1, "0.036", true, 1, "", ""},
        {1, "18.097", true, 256, "", ""},
        {1, "18.1", false, 0, "0.036", "18.097"},
        {1, "0.03", false, 0, "0.036", "18.097"},
        {0, "256", true, 256, "", ""},
        {0, "257", false, 0, "1", "256"},
        {2, "0.712", true, 256, "", ""},
        {2, "0.713", false, 0, "0.002", "0.712"},
    };
    for (const Case& c : cases) {
        shell.settings.SetUnit(c.unit);
        shell.textMessages.clear();
        CSetGridDialog dialog(shell);
        // The grid starts at width 20 and height 30, and only the width is retyped, so the height
        // must stay 30. Snap is checked before OK to show that it is stored as well.
        dialog.SetGrid(GridSettings{20, 30, false, false});
        dialog.show();
        Enter(dialog.WidthEdit(), c.typed);
        dialog.SnapBox()->setChecked(true);
        dialog.OkButton()->click();
        EXPECT_EQ(ClosedWithOk(dialog), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_TRUE(shell.textMessages.empty()) << c.typed;
            EXPECT_EQ(dialog.GetGrid().stepX, c.stored) << c.typed;
            EXPECT_EQ(dialog.GetGrid().stepY, 30) << c.typed;
            EXPECT_TRUE(dialog.GetGrid().snap);
        } else {
            // A refusal is a single stop-icon message, and the dialog stays open for another try.
            ASSERT_EQ(shell.textMessages.size(), 1u) << c.typed;
            EXPECT_EQ(shell.textMessages[0].first, RangeText(c.lower, c.upper)) << c.typed;
            EXPECT_EQ(shell.textMessages[0].second, MB_ICONSTOP);
            EXPECT_TRUE(dialog.isVisible()) << c.typed;
        }
    }
}

TEST_F(LengthDialogsTest, GridOkWaitsForTwoLengthsAboveZero)
{
    shell.settings.SetUnit(1);
    CSetGridDialog dialog(shell);
    dialog.show();
    // Zero, an empty box, a negative number and zero with decimals each disable OK; a positive
    // height enables it again.
    for (const char* typed : {"0", "", "-2", "0.000"}) {
        Enter(dialog.HeightEdit(), typed);
        EXPECT_FALSE(dialog.OkButton()->isEnabled()) << typed;
    }
    Enter(dialog.HeightEdit(), "0.5");
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
}

TEST_F(LengthDialogsTest, TheGridCommandStoresTheFourValuesOnOkOnly)
{
    CLayoutManager manager;
    manager.SetGrid(GridSettings{10, 12, false, true});
    shell.settings.SetUnit(0);
    // Scripts the next modal grid dialog: type a width, check Show, then press OK or Cancel.
    const auto answer = [](bool ok, const char* width) {
        modaltest::OnNextModal<CSetGridDialog>([ok, width](CSetGridDialog& modal) {
            auto* dialog = &modal;
            Enter(dialog->WidthEdit(), width);
            dialog->ShowBox()->setChecked(true);
            (ok ? dialog->OkButton() : dialog->CancelButton())->click();
        });
    };
    // Cancel leaves the manager's grid untouched, with stepX still 10.
    answer(false, "99");
    EXPECT_FALSE(RunGridDialog(shell, manager));
    EXPECT_EQ(manager.GetGrid().stepX, 10);
    answer(true, "99");
    // OK stores all four values: the typed width 99, the untouched height 12, Show now checked,
    // and Snap kept from the manager.
    EXPECT_TRUE(RunGridDialog(shell, manager));
    const GridSettings grid = manager.GetGrid();
    EXPECT_EQ(grid.stepX, 99);
    EXPECT_EQ(grid.stepY, 12);
    EXPECT_TRUE(grid.shown);
    EXPECT_TRUE(grid.snap);
}

TEST_F(LengthDialogsTest, LineWidthIsRefusedOutOfRange)
{
    CSetLineDialog dialog(shell);
    // A width of 0 is shown as 1.
    dialog.SetLineWidth(0);
    dialog.show();
    // The field lies where the dialog's layout in Localize.ini puts it: above
    // OK, level with its left edge.
    EXPECT_EQ(dialog.WidthEdit()->geometry().left(), dialog.OkButton()->geometry().left());
    EXPECT_LT(dialog.WidthEdit()->geometry().bottom(), dialog.OkButton()->geometry().top());
    EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("1"));
    // At most three characters are allowed, and the minus sign is dropped on input, so "-4" reads
    // as "4".
    EXPECT_EQ(dialog.WidthEdit()->maxLength(), 3);
    Enter(dialog.WidthEdit(), "-4");
    EXPECT_EQ(dialog.WidthEdit()->text(), QStringLiteral("4"));
    Enter(dialog.WidthEdit(), "0");
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    // 257 fits in the box but is refused on OK with the 1 to 256 range, and the dialog stays open.
    Enter(dialog.WidthEdit(), "257");
    dialog.OkButton()->click();
    ASSERT_EQ(shell.textMessages.size(), 1u);
    EXPECT_EQ(shell.textMessages[0].first, RangeText("1", "256"));
    EXPECT_TRUE(dialog.isVisible());
    Enter(dialog.WidthEdit(), "256");
    dialog.OkButton()->click();
    EXPECT_TRUE(ClosedWithOk(dialog));
    EXPECT_EQ(dialog.GetLineWidth(), 256);
}

TEST_F(LengthDialogsTest, AWidthThatPushesASelectedLineOffThePrintableAreaKeepsTheDialogOpen)
{
    StartedApp app;
    CLayoutManager& manager = *app.Document().GetLayoutManager();
    const RECT printable = manager.GetPrintableRect();
    auto line = std::make_unique<CLineItem>();
    const int y = printable.top + 8; // up to 4 points the line stays inside
    // The line is horizontal, 8 units below the printable top, with width 5 set on the item.
    line->SetRect(RECT{printable.left + 100, y, printable.left + 400, y});
    line->SetWidth(5);
    line->SetSelected(true);
    CLineItem* raw = line.get();
    ASSERT_TRUE(manager.AddItem(-1, std::move(line)));

    CSetLineDialog dialog(app.shell);
    dialog.SetLineWidth(1);
    dialog.show();
    // A typed 5 would push the line past the printable area, so OK shows message 160 with a stop
    // icon and the dialog stays open.
    Enter(dialog.WidthEdit(), "5");
    dialog.OkButton()->click();
    ASSERT_EQ(app.shell.messages.size(), 1u);
    EXPECT_EQ(app.shell.messages[0], std::make_pair(160, MB_ICONSTOP));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(raw->GetWidth(false, 1.0f), 5); // the dialog only checks

    // 4 fits, so OK closes the dialog.
    Enter(dialog.WidthEdit(), "4");
    dialog.OkButton()->click();
    ASSERT_TRUE(ClosedWithOk(dialog));

    // What the view's Other-width command then does, once, with one undo record.
    ItemDefaults defaults = manager.GetItemDefaults();
    // The dialog's 4 times 5 gives a default line width of 20, which ChangeSelectedLines applies
    // to the selected line; a single Undo restores 5.
    defaults.lineWidth = dialog.GetLineWidth() * 5;
    manager.SetItemDefaults(defaults);
    manager.ChangeSelectedLines(true, false);
    EXPECT_EQ(raw->GetWidth(false, 1.0f), 20);
    manager.Undo();
    EXPECT_EQ(raw->GetWidth(false, 1.0f), 5);
}

TEST_F(LengthDialogsTest, RollPaperLimitsAreKeptWithinTheRollsRange)
{
    CSetRollPaperDialog dialog(shell);
    // Limits outside the roll's 500 to 15840 are clamped to it and SetLimits returns 1. Limits
    // inside the range are kept as given.
    EXPECT_EQ(dialog.SetLimits(100, 20000), 1);
    EXPECT_EQ(dialog.GetLowerLimit(), 500);
    EXPECT_EQ(dialog.GetUpperLimit(), 15840);
    dialog.SetLimits(2001, 9000);
    EXPECT_EQ(dialog.GetLowerLimit(), 2001);
    EXPECT_EQ(dialog.GetUpperLimit(), 9000);
    dialog.SetLength(3600);
    // Unit -1 with true reads layout units, so 3600 stays 3600. The same length reads 254 in unit
    // 1 and 10 in unit 2, so one unit-2 step is 360 layout units.
    EXPECT_FLOAT_EQ(dialog.GetLengthInUnit(-1, true), 3600.0f);
    EXPECT_FLOAT_EQ(dialog.GetLengthInUnit(1, false), 254.0f);
    EXPECT_FLOAT_EQ(dialog.GetLengthInUnit(2, false), 10.0f);
    shell.settings.SetUnit(2);
    CSetRollPaperDialog shown(shell);
    shown.SetLength(3600);
    shown.show();
    EXPECT_EQ(shown.LengthEdit()->text(), QStringLiteral("10.000"));
    EXPECT_EQ(shown.Slider()->value(), 3600);
    // Typing 5 in unit 2 gives 5 × 360 = 1800 layout units, and the slider moves to that value.
    Enter(shown.LengthEdit(), "5");
    EXPECT_FLOAT_EQ(shown.GetLengthInUnit(-1, true), 1800.0f);
    EXPECT_EQ(shown.Slider()->value(), 1800);
}

TEST_F(LengthDialogsTest, RollPaperStepsClampAtTheRollsEnds)
{
    struct Case
    {
        int unit;
        int length;
        QAbstractSlider::SliderAction action;
        const char* shown;
    };
    using A = QAbstractSlider;
    // Steps worked from these rows: a single step in unit 0 is 10 (1000 to 1010), and a page step
    // is 10 in unit 1 (254 to 244) and 1 in unit 2 (10 to 11). The ends clamp: 500 reads 35.278 in
    // unit 1 and 1.389 in unit 2, and 15840 reads 1117.600 and 44.000.
    const Case cases[] = {
        {0, 600, A::SliderPageStepSub, "500"},      {0, 500, A::SliderSingleStepSub, "500"},
        {0, 15800, A::SliderPageStepAdd, "15840"},  {0, 1000, A::SliderSingleStepAdd, "1010"},
        {1, 500, A::SliderSingleStepSub, "35.278"}, {1, 15840, A::SliderPageStepAdd, "1117.600"},
        {2, 500, A::SliderPageStepSub, "1.389"},    {2, 15840, A::SliderSingleStepAdd, "44.000"},
        {2, 3600, A::SliderPageStepAdd, "11.000"},  {1, 3600, A::SliderPageStepSub, "244.000"},
    };
    for (const Case& c : cases) {
        shell.settings.SetUnit(c.unit);
        CSetRollPaperDialog dialog(shell);
        dialog.SetLength(c.length);
        dialog.show();
        dialog.Slider()->triggerAction(c.action);
        EXPECT_EQ(dialog.LengthEdit()->text(), QString::fromLatin1(c.shown)) << c.unit << " " << c.length;
        // The slider follows the box.
        EXPECT_EQ(dialog.Slider()->value(),
                  std::clamp(UnitToLayout(ReadLeadingNumber(c.shown), c.unit), 500, 15840));
    }
}

TEST_F(LengthDialogsTest, RollPaperStepsKeepOnlyThreeTypedDecimals)
{
    struct Case
    {
        int unit;
        const char* typed;
        QAbstractSlider::SliderAction action;
        const char* shown;
    };
    using A = QAbstractSlider;
    // Steps keep up to three typed decimals: 100.523 plus one is 101.523 in unit 1, and 3.25 less
    // 0.1 is 3.150 in unit 2. At a bound the result is the bound itself, because 36.123 less 1
    // would be 35.123, below 35.278.
    const Case cases[] = {
        {1, "100.5", A::SliderSingleStepAdd, "101.500"}, {1, "100.523", A::SliderSingleStepAdd, "101.523"},
        {1, "100.523", A::SliderPageStepSub, "90.523"},  {2, "3.25", A::SliderSingleStepSub, "3.150"},
        {1, "36.123", A::SliderSingleStepSub, "35.278"}, // at the bound the typed digits would pass it
    };
    for (const Case& c : cases) {
        shell.settings.SetUnit(c.unit);
        CSetRollPaperDialog dialog(shell);
        dialog.SetLength(2000);
        dialog.show();
        Enter(dialog.LengthEdit(), c.typed);
        dialog.Slider()->triggerAction(c.action);
        EXPECT_EQ(dialog.LengthEdit()->text(), QString::fromLatin1(c.shown)) << c.typed;
    }
}

TEST_F(LengthDialogsTest, RollPaperThumbAndReleaseFollowTheirCodes)
{
    shell.settings.SetUnit(1);
    CSetRollPaperDialog dialog(shell);
    dialog.SetLength(1000);
    dialog.show();
    // While the thumb is held down, its position drives the box: 3600 shows 254.000 in unit 1.
    dialog.Slider()->setSliderDown(true);
    dialog.Slider()->setSliderPosition(3600);
    EXPECT_EQ(dialog.LengthEdit()->text(), QStringLiteral("254.000"));
    Enter(dialog.LengthEdit(), "20");
    dialog.Slider()->setSliderDown(false); // the end of scrolling: the typed number, clamped
    EXPECT_EQ(dialog.LengthEdit()->text(), QStringLiteral("35.278"));
    // 20 is below the roll's 35.278, so the release clamps to that bound, which is 500 layout
    // units.
    EXPECT_EQ(dialog.GetLengthInUnit(-1, false), 500.0f);
}

TEST_F(LengthDialogsTest, RollPaperOkRefusesALengthBelowTheLowestItem)
{
    struct Case
    {
        int unit;
        const char* typed;
        bool accepted;
        int length;
        const char* lower;
        const char* upper;
    };
    // With limits 2001 to 15840, 2001 layout units read 141.182 in unit 1 and 5.558 in unit 2. So
    // 141.18 falls just below and is refused, while 44 in unit 2 is exactly 15840 and is accepted.
    const Case cases[] = {
        {0, "2000", false, 0, "2001", "15840"},  {0, "2001", true, 2001, "", ""},
        {0, "15841", false, 0, "2001", "15840"}, {1, "141.18", false, 0, "141.182", "1117.600"},
        {1, "141.182", true, 2001, "", ""},      {2, "44.001", false, 0, "5.558", "44.000"},
        {2, "44", true, 15840, "", ""},
    };
    for (const Case& c : cases) {
        shell.settings.SetUnit(c.unit);
        shell.textMessages.clear();
        CSetRollPaperDialog dialog(shell);
        dialog.SetLimits(2001, 15840);
        dialog.SetLength(3000);
        dialog.show();
        Enter(dialog.LengthEdit(), c.typed);
        dialog.OkButton()->click();
        EXPECT_EQ(ClosedWithOk(dialog), c.accepted) << c.typed;
        if (c.accepted) {
            EXPECT_EQ(dialog.GetLength(), c.length) << c.typed;
        } else {
            ASSERT_EQ(shell.textMessages.size(), 1u) << c.typed;
            EXPECT_EQ(shell.textMessages[0].first, RangeText(c.lower, c.upper)) << c.typed;
        }
    }
}

TEST(RangeTextTest, OnlyTheFirstTwoPlaceholdersAreFilledAndNothingIsAFormat)
{
    // Only the first two %s are filled, in order, and later %s and %d%% stay as written. A text
    // with no placeholder comes back unchanged, and a "%s" given as a value goes in as plain text
    // without being filled again.
    EXPECT_EQ(FormatRangeText("from %s to %s (%s %d%%)", "1", "256"), "from 1 to 256 (%s %d%%)");
    EXPECT_EQ(FormatRangeText("none", "1", "2"), "none");
    EXPECT_EQ(FormatRangeText("%s only", "%s", "x"), "%s only");
}

} // namespace
