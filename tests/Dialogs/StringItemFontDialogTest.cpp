/*
 * Tests the text item's font dialog, its helper functions, the shadow offset dialog, and the path
 * by which the layout manager opens the font dialog and applies the result. ListedFonts supplies
 * the faces offered. The fixture opens a dialog over StringItemFontValues at a chosen resolution,
 * with a colour callback that records the colour it is given and returns a scripted one. The
 * shadow tests queue mouse moves and the release on a zero timer before pressing, because the
 * press does not return until tracking ends. The model tests install DialogsLayoutDialogs over a
 * 120 dpi screen, run EditStringItem, answer the dialog through modaltest, and check the item and
 * its undo.
 */
#include "Dialogs/StringItemFontDialog.h"
#include "App/FontCatalogue.h"
#include "App/MessageBoxes.h"
#include "App/QtTranslation.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/ModalScript.h"
#include "Core/FontList.h"
#include "Dialogs/FontChoices.h"
#include "Dialogs/HeaderInfoDialog.h"
#include "Dialogs/SetImageInfoDialog.h"
#include "Dialogs/SetShadowDialog.h"
#include "Dialogs/ShiftJisEdit.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "Layout/LayoutManager.h"
#include "Layout/StringItem.h"

#include <gtest/gtest.h>

#include <QFontDatabase>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char kHiragana[] = "\xe3\x81\x82";  // two bytes in Shift-JIS
const char kEmoji[] = "\xf0\x9f\x98\x80"; // no Shift-JIS form

// The fonts a test offers; the names are families the system may or may not have.
class ListedFonts : public IFontCatalogue
{
public:
    explicit ListedFonts(std::vector<std::string> names) : m_names(std::move(names)) {}
    // An exact, case-sensitive match against the listed names.
    bool HasOutlineFamily(std::string_view face) override
    {
        return std::find(m_names.begin(), m_names.end(), face) != m_names.end();
    }
    std::string DefaultInterfaceFace() override { return m_names.front(); }
    std::vector<std::string> SortedOutlineNames() override { return m_names; }
    // A family the lists show under its Japanese name, as on a Japanese desktop.
    std::string ListedName(std::string_view face) override
    {
        return face == "IPAPGothic" ? "IPA Pゴシック" : std::string(face);
    }

private:
    std::vector<std::string> m_names;
};

// Shared starting values: -20 pixels is 12 points at the fixture's default 120 dpi, with character
// set 128 and a face from the test list. Shadow and background colour are left unticked.
StringItemFontValues SomeValues()
{
    StringItemFontValues values;
    values.font.lfHeight = -20;
    values.font.lfWeight = 400;
    values.font.lfCharSet = 128;
    values.font.lfFaceName = "IPAGothic";
    values.text = "Hello";
    values.textColor = RGB(1, 2, 3);
    values.shadowOffset = POINT{10, -25};
    values.shadowColor = RGB(9, 9, 9);
    values.backColor = 0xFFFFFF;
    return values;
}

class StringItemFontDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        shell.localizeIniPath = ShippedIniPath();
    }

    // A shown dialog over the values at the resolution.
    std::unique_ptr<CStringItemFontDialog> Open(const StringItemFontValues& values, int dpi = 120)
    {
        // Records every colour the dialog hands over. With no nextColor set it returns false,
        // which the dialog treats as cancelled; otherwise it writes nextColor back.
        auto dialog = std::make_unique<CStringItemFontDialog>(shell, fonts, dpi, [this](COLORREF& color) {
            chooserSaw.push_back(color);
            if (!nextColor)
                return false;
            color = *nextColor;
            return true;
        });
        dialog->SetValues(values);
        dialog->show();
        return dialog;
    }

    FakeDialogShell shell;
    // Besides usable faces, the list holds an @ form, a name containing an emoji and a name of 32
    // characters; the dialog's face list drops all three.
    ListedFonts fonts{{"DejaVu Sans", "IPAGothic", "@IPAGothic", "IPAMincho", kEmoji + std::string("Face"),
                       std::string(32, 'L')}};
    std::vector<COLORREF> chooserSaw;
    std::optional<COLORREF> nextColor;
};

// A text without a face of its own opens on the first face in its upright
// regular style, also where that face lists a slanted style first.
TEST_F(StringItemFontDialogTest, ATextWithoutAFaceOpensOnTheRegularStyleOfTheFirstFace)
{
    auto dialog = Open(StringItemFontValues{});
    ASSERT_EQ(dialog->FaceBox()->currentText(), "DejaVu Sans");
    // FontStylesOf gives the style entries in the same order as the box, so the box's current
    // index picks the choice it shows.
    const std::vector<FontStyleChoice> choices = FontStylesOf(QStringLiteral("DejaVu Sans"));
    ASSERT_EQ(dialog->StyleBox()->count(), static_cast<int>(choices.size()));
    const FontStyleChoice& current = choices.at(static_cast<std::size_t>(dialog->StyleBox()->currentIndex()));
    EXPECT_EQ(dialog->StyleBox()->currentText(), current.label);
    const QString style = current.name;
    // The font database is asked for the chosen style to confirm it is upright and of normal
    // weight.
    const QFont shown = QFontDatabase::font(QStringLiteral("DejaVu Sans"), style, 12);
    EXPECT_EQ(shown.style(), QFont::StyleNormal) << style.toStdString();
    EXPECT_EQ(shown.weight(), QFont::Normal) << style.toStdString();
    // Slanted styles are offered, each once, as slanted; of the family's
    // narrow and usual widths the usual one.
    for (const FontStyleChoice& choice : choices) {
        EXPECT_EQ(choice.italic,
                  QFontDatabase::font(QStringLiteral("DejaVu Sans"), choice.name, 12).style() !=
                      QFont::StyleNormal)
            << choice.name.toStdString();
        EXPECT_FALSE(choice.name.contains(QStringLiteral("Condensed"))) << choice.name.toStdString();
    }
}

TEST_F(StringItemFontDialogTest, OpensOnTheValuesWithFacesTheFilesCanStore)
{
    StringItemFontValues values = SomeValues();
    values.shadow = true;
    auto dialog = Open(values);
    QStringList faces;
    for (int i = 0; i < dialog->FaceBox()->count(); ++i)
        faces << dialog->FaceBox()->itemText(i);
    EXPECT_EQ(faces, (QStringList{"DejaVu Sans", "IPAGothic", "IPAMincho"}));
    EXPECT_EQ(dialog->FaceBox()->currentText(), "IPAGothic");
    EXPECT_EQ(dialog->SizeBox()->currentText(), "12"); // -20 pixels at 120 dpi
    EXPECT_EQ(dialog->TextEdit()->text(), "Hello");
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    // The shadow button is enabled because values.shadow is set; the background button stays
    // disabled.
    EXPECT_TRUE(dialog->ShadowButton()->isEnabled());
    EXPECT_FALSE(dialog->BackColorButton()->isEnabled());
    EXPECT_EQ(dialog->SampleFont().family(), "IPAGothic");
    EXPECT_EQ(dialog->SampleFont().pointSize(), 9);
    EXPECT_EQ(dialog->TextEdit()->font().pointSize(), 9);
    EXPECT_EQ(dialog->TextEdit()->font().family(), "IPAGothic");
    EXPECT_EQ(dialog->LastFaceText(), "IPAGothic");
    EXPECT_EQ(dialog->LastSizeText(), "12");

    // A face the list lacks: the first entry is taken.
    values.font.lfFaceName = "Nowhere";
    auto other = Open(values);
    EXPECT_EQ(other->FaceBox()->currentText(), "DejaVu Sans");
    // The fallback face also becomes the face in CurrentLogFont.
    EXPECT_EQ(other->CurrentLogFont().lfFaceName, "DejaVu Sans");
}

TEST_F(StringItemFontDialogTest, AFaceStoredUnderAnotherOfItsNamesOpensOnItsListedName)
{
    // This list holds only the Japanese name. ListedName maps IPAPGothic to that name, so the
    // stored face finds its entry, and the confirmed font carries the listed name with character
    // set 128 kept.
    ListedFonts japanese{{"C059", "DejaVu Sans", "IPA Pゴシック"}};
    StringItemFontValues values = SomeValues();
    values.font.lfFaceName = "IPAPGothic";
    CStringItemFontDialog dialog(shell, japanese, 96, [](COLORREF&) { return false; });
    dialog.SetValues(values);
    dialog.show();
    EXPECT_EQ(dialog.FaceBox()->currentText(), QStringLiteral("IPA Pゴシック"));
    const LOGFONT confirmed = dialog.CurrentLogFont();
    EXPECT_EQ(confirmed.lfFaceName, "IPA Pゴシック");
    EXPECT_EQ(confirmed.lfCharSet, 128);
}

TEST_F(StringItemFontDialogTest, AnEmptyTextDisablesOk)
{
    auto dialog = Open(SomeValues());
    // Clearing the text disables OK and one typed character enables it again; values with an empty
    // text open with OK already disabled.
    dialog->TextEdit()->clear();
    EXPECT_FALSE(dialog->OkButton()->isEnabled());
    QTest::keyClicks(dialog->TextEdit(), "x");
    EXPECT_TRUE(dialog->OkButton()->isEnabled());

    StringItemFontValues values = SomeValues();
    values.text.clear();
    auto empty = Open(values);
    EXPECT_FALSE(empty->OkButton()->isEnabled());
}

// Keys go where the keyboard sends them, the focused widget: into the text
// field, for a new text and an edited one. A space types a space, Enter on an
// empty text does nothing, and Enter on a text confirms it.
TEST_F(StringItemFontDialogTest, TypedKeysLandInTheTextFieldAndEnterConfirms)
{
    struct Case
    {
        const char* what;
        std::string text;
        std::string expected;
    };
    for (const Case& c : {Case{"a new text", "", "ab c "}, Case{"an edited text", "Hello", "Helloab c "}}) {
        SCOPED_TRACE(c.what);
        StringItemFontValues values = SomeValues();
        values.text = c.text;
        auto dialog = Open(values);
        // Keys go to the focus widget only once the window is active, and the text field must hold
        // focus from the start.
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        ASSERT_EQ(QApplication::focusWidget(), dialog->TextEdit());
        if (c.text.empty()) {
            // Only for the empty text: Return leaves the dialog open with result 0.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            EXPECT_TRUE(dialog->isVisible()) << "Enter on an empty text closed the dialog";
            EXPECT_EQ(dialog->result(), 0);
        }
        QTest::keyClicks(QApplication::focusWidget(), "ab");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClicks(QApplication::focusWidget(), "c");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_TRUE(dialog->isVisible()) << "a space pressed a button";
        EXPECT_EQ(dialog->TextEdit()->text().toStdString(), c.expected);
        // Return on a non-empty text accepts the dialog, and the typed text becomes the values'
        // text.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(dialog->GetValues().text, c.expected);
    }
}

// Each settings button stands on the row of the check box that enables it;
// the check box without a button shares no row with one.
TEST_F(StringItemFontDialogTest, ButtonsStandBesideTheirCheckBoxes)
{
    auto dialog = Open(SomeValues());
    // A widget's row is the vertical centre of its geometry. Beside means within 4 pixels of the
    // same row and further to the right.
    const auto row = [](QWidget* widget) { return widget->geometry().center().y(); };
    const auto beside = [&](QWidget* check, QWidget* button) {
        return std::abs(row(check) - row(button)) <= 4 &&
               button->geometry().left() > check->geometry().left();
    };
    EXPECT_TRUE(beside(dialog->ShadowCheck(), dialog->ShadowButton()))
        << row(dialog->ShadowCheck()) << " / " << row(dialog->ShadowButton());
    EXPECT_TRUE(beside(dialog->BackColorCheck(), dialog->BackColorButton()))
        << row(dialog->BackColorCheck()) << " / " << row(dialog->BackColorButton());
    for (QWidget* button :
         {static_cast<QWidget*>(dialog->TextColorButton()), static_cast<QWidget*>(dialog->ShadowButton()),
          static_cast<QWidget*>(dialog->BackColorButton())})
        EXPECT_GT(std::abs(row(dialog->VerticalCheck()) - row(button)), 4);
    EXPECT_GT(std::abs(row(dialog->ShadowCheck()) - row(dialog->TextColorButton())), 4);
    // Every control stays above OK and Cancel.
    for (QWidget* check :
         {static_cast<QWidget*>(dialog->ShadowCheck()), static_cast<QWidget*>(dialog->BackColorCheck()),
          static_cast<QWidget*>(dialog->VerticalCheck())})
        EXPECT_LT(check->geometry().bottom(), dialog->OkButton()->geometry().top());
}

TEST_F(StringItemFontDialogTest, TheTextHolds128ShiftJisBytesHoweverItComesIn)
{
    StringItemFontValues values = SomeValues();
    values.text.clear();
    auto dialog = Open(values);
    CShiftJisEdit* edit = dialog->TextEdit();
    // The 129th single-byte character is refused at the 128-byte limit.
    QTest::keyClicks(edit, QString(128, 'a'));
    QTest::keyClicks(edit, "b");
    EXPECT_EQ(edit->text(), QString(128, 'a'));

    edit->setText(QString(127, 'a'));
    // end(false) moves the cursor to the end without selecting, so the paste appends.
    edit->end(false);
    QGuiApplication::clipboard()->setText(QString::fromUtf8(kHiragana) + "z");
    edit->Paste();
    EXPECT_EQ(edit->text(), QString(127, 'a')); // the two-byte character would pass the limit

    // A longer text from elsewhere is cut at a character boundary.
    values.text = std::string(127, 'a') + kHiragana;
    // 127 bytes plus a two-byte character is 129, so the character is dropped. With 126 bytes it
    // fills exactly 128, and only the tail is cut.
    auto cut = Open(values);
    EXPECT_EQ(cut->TextEdit()->text(), QString(127, 'a'));
    values.text = std::string(126, 'a') + kHiragana + "tail";
    auto fits = Open(values);
    EXPECT_EQ(fits->TextEdit()->text().toStdString(), std::string(126, 'a') + kHiragana);
}

TEST_F(StringItemFontDialogTest, ATextTheFilesCannotHoldIsRefusedWithAMessage)
{
    auto dialog = Open(SomeValues());
    // OK refuses this text with one stop message and keeps the dialog open; the values still hold
    // the original text.
    dialog->TextEdit()->setText(QString::fromUtf8("Hi ") + QString::fromUtf8(kEmoji));
    dialog->OkButton()->click();
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(shell.messages.size(), 1u);
    EXPECT_EQ(shell.messages[0], std::make_pair(kUnstorableTextMessage, MB_ICONSTOP));
    EXPECT_EQ(dialog->GetValues().text, "Hello");

    // Hiragana has a Shift-JIS form, so OK closes the dialog and stores it.
    dialog->TextEdit()->setText(QString::fromUtf8(kHiragana));
    dialog->OkButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->GetValues().text, kHiragana);
}

TEST_F(StringItemFontDialogTest, ASizeOutsideOneTo999FallsBackToTheLastValid)
{
    struct Case
    {
        const char* typed;
        const char* shown;
    };
    // Typed text and the text shown after ValidateSize. Zero, empty, non-numeric and negative
    // values revert to the last valid 12. A leading space still reads as 14, 10.5 is cut to 10,
    // and 999 is the top of the range.
    const Case cases[] = {
        {"0", "12"}, {"", "12"}, {"abc", "12"}, {"-4", "12"}, {" 14", "14"}, {"10.5", "10"}, {"999", "999"},
    };
    for (const Case& c : cases) {
        auto dialog = Open(SomeValues());
        dialog->SizeBox()->setEditText(QString::fromLatin1(c.typed));
        dialog->ValidateSize();
        EXPECT_EQ(dialog->SizeBox()->currentText(), c.shown) << c.typed;
        EXPECT_EQ(dialog->LastSizeText(), c.shown) << c.typed;
    }
    // The box holds three characters: a typed 1000 cannot get in.
    auto dialog = Open(SomeValues());
    dialog->SizeBox()->lineEdit()->clear();
    QTest::keyClicks(dialog->SizeBox()->lineEdit(), "1000");
    EXPECT_EQ(dialog->SizeBox()->currentText(), "100");
    // ReadSizeNumber itself reads 1000; only the box's three-character length keeps it out.
    EXPECT_EQ(ReadSizeNumber("1000"), 1000);
}

TEST_F(StringItemFontDialogTest, AnUnknownTypedFaceFallsBackToTheLastValid)
{
    auto dialog = Open(SomeValues());
    // An unknown face reverts to IPAGothic, at index 1 of the filtered list.
    dialog->FaceBox()->setEditText("Nowhere");
    dialog->ValidateFace();
    EXPECT_EQ(dialog->FaceBox()->currentText(), "IPAGothic");
    EXPECT_EQ(dialog->FaceBox()->currentIndex(), 1);

    // Matching ignores case: typing the lower-case name selects IPAMincho and updates the last
    // valid face and the sample.
    dialog->FaceBox()->setEditText("ipamincho");
    dialog->ValidateFace();
    EXPECT_EQ(dialog->FaceBox()->currentText(), "IPAMincho");
    EXPECT_EQ(dialog->LastFaceText(), "IPAMincho");
    EXPECT_EQ(dialog->SampleFont().family(), "IPAMincho");
    // The text is shown in the face chosen.
    EXPECT_EQ(dialog->TextEdit()->font().family(), "IPAMincho");

    // OK while the typed face is still in the box checks it first.
    dialog->FaceBox()->setEditText("Nowhere");
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->GetValues().font.lfFaceName, "IPAMincho");
}

TEST_F(StringItemFontDialogTest, ConfirmingUnchangedNeverMovesTheHeight)
{
    // Each height goes through three open-and-OK rounds at each resolution and must come back
    // unchanged, including the positive 19. For example, -27 at 144 dpi is 13.5 points, and either
    // whole point size converts back to -26 or -28.
    for (int dpi : {96, 120, 144, 72}) {
        for (int height : {-13, -15, -16, -20, -21, -27, 19}) {
            StringItemFontValues values = SomeValues();
            values.font.lfHeight = height;
            for (int round = 0; round < 3; ++round) {
                auto dialog = Open(values, dpi);
                dialog->OkButton()->click();
                ASSERT_FALSE(dialog->isVisible());
                values = dialog->GetValues();
            }
            EXPECT_EQ(values.font.lfHeight, height) << "dpi " << dpi;
        }
    }
    // A new size is converted at the dialog's resolution.
    auto dialog = Open(SomeValues(), 120);
    dialog->SizeBox()->setEditText("14");
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->GetValues().font.lfHeight, -23); // 14 pt x 120 / 72 = 23.3
}

TEST_F(StringItemFontDialogTest, ConfirmingUnchangedKeepsWeightSlantAndCharacterSet)
{
    struct Case
    {
        int weight;
        int italic;
        int charSet;
    };
    // Weights 700, 600, 300 and 400, italic on and off, and three character sets must each survive
    // an unchanged OK, including weights that fall between named styles.
    const Case cases[] = {{700, 0, 128}, {600, 1, 128}, {300, 0, 1}, {400, 1, 0}};
    for (const Case& c : cases) {
        StringItemFontValues values = SomeValues();
        values.font.lfWeight = c.weight;
        values.font.lfItalic = static_cast<std::uint8_t>(c.italic);
        values.font.lfCharSet = static_cast<std::uint8_t>(c.charSet);
        auto dialog = Open(values);
        dialog->OkButton()->click();
        const LOGFONT& font = dialog->GetValues().font;
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic, c.italic);
        EXPECT_EQ(font.lfCharSet, c.charSet);
    }
    // Every face offers bold and italic; choosing one takes its weight and slant.
    auto dialog = Open(SomeValues());
    const int boldItalic = dialog->StyleBox()->findText("Bold Italic");
    ASSERT_GE(boldItalic, 0);
    dialog->StyleBox()->setCurrentIndex(boldItalic);
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->GetValues().font.lfWeight, 700);
    EXPECT_EQ(dialog->GetValues().font.lfItalic, 1);
}

// Every face has its vertical form: the user picks a face, ticks vertical
// writing and confirms, and the text takes that face's "@" form.
TEST_F(StringItemFontDialogTest, VerticalWritingTakesTheVerticalFormOfAnyFace)
{
    struct Case
    {
        const char* face;
        bool vertical;
        const char* result;
    };
    const Case cases[] = {
        {"IPAGothic", true, "@IPAGothic"},
        {"IPAMincho", true, "@IPAMincho"}, // no "@IPAMincho" is installed
        {"DejaVu Sans", true, "@DejaVu Sans"},
        {"IPAMincho", false, "IPAMincho"},
    };
    for (const Case& c : cases) {
        auto dialog = Open(SomeValues());
        ASSERT_FALSE(dialog->VerticalCheck()->isChecked());
        // The face is typed into the combo's line edit over the selected text, as a user would
        // type it.
        QLineEdit* typed = dialog->FaceBox()->lineEdit();
        ASSERT_NE(typed, nullptr);
        typed->selectAll();
        QTest::keyClicks(typed, QString::fromUtf8(c.face));
        if (c.vertical)
            // On its box: a short label leaves the middle of the control empty.
            QTest::mouseClick(dialog->VerticalCheck(), Qt::LeftButton, {},
                              QPoint(6, dialog->VerticalCheck()->height() / 2));
        EXPECT_EQ(dialog->VerticalCheck()->isChecked(), c.vertical) << c.face;
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.face;
        // The stored face gains the @ prefix only when vertical is ticked, and the vertical flag
        // is stored with it.
        EXPECT_EQ(dialog->GetValues().font.lfFaceName, c.result);
        EXPECT_EQ(dialog->GetValues().vertical, c.vertical) << c.face;
    }
}

TEST_F(StringItemFontDialogTest, ButtonsFollowTheirChecksAndColoursAreStored)
{
    auto dialog = Open(SomeValues());
    EXPECT_FALSE(dialog->ShadowButton()->isEnabled());
    EXPECT_FALSE(dialog->BackColorButton()->isEnabled());
    // Each check toggles its button: enabled after one click, disabled after a second.
    dialog->ShadowCheck()->click();
    dialog->BackColorCheck()->click();
    EXPECT_TRUE(dialog->ShadowButton()->isEnabled());
    EXPECT_TRUE(dialog->BackColorButton()->isEnabled());
    dialog->ShadowCheck()->click();
    EXPECT_FALSE(dialog->ShadowButton()->isEnabled());

    nextColor = RGB(200, 0, 0);
    dialog->TextColorButton()->click();
    nextColor = RGB(0, 0, 200);
    dialog->BackColorButton()->click();
    nextColor.reset();
    dialog->TextColorButton()->click(); // cancelled: the colour stays
    // The chooser saw the starting text colour, then the background colour, then the text colour
    // just chosen. The cancelled third call left the text colour at RGB(200, 0, 0).
    EXPECT_EQ(chooserSaw, (std::vector<COLORREF>{RGB(1, 2, 3), 0xFFFFFF, RGB(200, 0, 0)}));
    dialog->OkButton()->click();
    const StringItemFontValues& values = dialog->GetValues();
    EXPECT_EQ(values.textColor, RGB(200, 0, 0));
    EXPECT_EQ(values.backColor, RGB(0, 0, 200));
    // Shadow was ticked and then unticked, so it ends false; the background colour stays on.
    EXPECT_FALSE(values.shadow);
    EXPECT_TRUE(values.backColorOn);
}

TEST(FontChoicesTest, CharacterSetsAreNamedInTheProgramsLanguage)
{
    struct Case
    {
        std::uint8_t charSet;
        const char* english;
        const char* japanese;
    };
    // Known sets are named in English for an empty language and in Japanese for ja. An unknown
    // number falls back to a numbered name in either language.
    const Case cases[] = {{0, "Western", "欧文"},
                          {128, "Japanese", "日本語"},
                          {2, "Symbol", "記号"},
                          {204, "Cyrillic", "キリル"},
                          {77, "Character set 77", "文字セット 77"}};
    for (const Case& c : cases) {
        EXPECT_EQ(CharSetName(c.charSet, ""), QString::fromUtf8(c.english));
        EXPECT_EQ(CharSetName(c.charSet, "ja"), QString::fromUtf8(c.japanese));
    }
    // FontScriptsOf consults the font database, which needs the application object.
    EnsureApp();
    // A family that reports no script shows the text's own set.
    const std::vector<FontScriptChoice> none = FontScriptsOf(QStringLiteral("No Such Face 1f3a"), 128, "ja");
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none.front().name, QString::fromUtf8("日本語"));
}

TEST(FontChoicesTest, FaceNamesAndHeights)
{
    EXPECT_TRUE(IsStorableFaceName("IPAGothic"));
    // 31 characters fit and 32 do not; empty names and names containing an emoji are refused.
    EXPECT_TRUE(IsStorableFaceName(std::string(31, 'x')));
    EXPECT_FALSE(IsStorableFaceName(std::string(32, 'x')));
    EXPECT_FALSE(IsStorableFaceName(""));
    EXPECT_FALSE(IsStorableFaceName(kEmoji));
    // -20 pixels at 120 dpi is 20 × 72 / 120 = 12 points, and -16 at 96 dpi is also 12. The other
    // direction yields negative heights: 9 points at 96 dpi is -12.
    EXPECT_EQ(HeightToPoints(-20, 120), 12);
    EXPECT_EQ(HeightToPoints(-16, 96), 12);
    EXPECT_EQ(PointsToHeight(12, 120), -20);
    EXPECT_EQ(PointsToHeight(9, 96), -12);
    // ReadSizeNumber reads leading digits and gives 0 when there are none.
    EXPECT_EQ(ReadSizeNumber("12pt"), 12);
    EXPECT_EQ(ReadSizeNumber("pt"), 0);
}

// The shadow dialog, shown, over offsets in layout units.
class SetShadowDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApp();
        shell.localizeIniPath = ShippedIniPath();
    }
    std::unique_ptr<CSetShadowDialog> Open(int x, int y)
    {
        // The chooser always answers green, so any click of the colour button changes the colour.
        auto dialog = std::make_unique<CSetShadowDialog>(shell, [](COLORREF& color) {
            color = RGB(0, 128, 0);
            return true;
        });
        dialog->SetShadow(x, y, RGB(50, 50, 50));
        dialog->show();
        // Waits until the window is exposed so that mouse events reach the preview.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        return dialog;
    }
    // Drags the shadow sample from its centre by the distance, the moves
    // arriving while the tracker runs; `during` sees the dialog mid-drag.
    void Drag(CSetShadowDialog& dialog, QPoint by, std::function<void()> during = {})
    {
        const Rect r = dialog.Tracker().m_rect;
        const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        QWidget* preview = dialog.Preview();
        // Queued before the press, because the press does not return until tracking ends. The
        // halfway move passes through an intermediate position first.
        QTimer::singleShot(0, preview, [preview, from, by, during] {
            QTest::mouseMove(preview, from + by / 2);
            QTest::mouseMove(preview, from + by);
            if (during)
                during();
            QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, from + by);
        });
        QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, from);
        // After the release, no widget still holds the mouse grab.
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    }

    FakeDialogShell shell;
};

TEST_F(SetShadowDialogTest, OffsetsMoveInStepsOfFiveUnits)
{
    struct Case
    {
        int pixels;
        int snapped;
    };
    // Pixels snap toward zero in steps of 2 and clamp at ±20: 3 becomes 2, 7 becomes 6, 200
    // becomes 20.
    const Case snaps[] = {{0, 0}, {1, 0}, {3, 2}, {-3, -2}, {7, 6}, {21, 20}, {200, 20}, {-200, -20}};
    for (const Case& c : snaps)
        EXPECT_EQ(SnapShadowPixels(c.pixels), c.snapped) << c.pixels;
    // 5 units are 2 pixels: 50 units is 20 pixels, 7 units truncates to 2 pixels, and -6 pixels is
    // -15 units.
    EXPECT_EQ(ShadowUnitsToPixels(50), 20);
    EXPECT_EQ(ShadowUnitsToPixels(-25), -10);
    EXPECT_EQ(ShadowUnitsToPixels(7), 2);
    EXPECT_EQ(ShadowPixelsToUnits(20), 50);
    EXPECT_EQ(ShadowPixelsToUnits(-6), -15);

    auto dialog = Open(10, -25);
    const Point origin = dialog->Origin();
    const Rect r = dialog->Tracker().m_rect;
    // Opened at 10 and -25 units, the tracker's centre sits 4 and -10 pixels from the origin.
    EXPECT_EQ((r.left + r.right) / 2 - origin.x, 4);
    EXPECT_EQ((r.top + r.bottom) / 2 - origin.y, -10);

    Drag(*dialog, QPoint(7, -3)); // from (4, -10) to (11, -13): snapped (10, -12)
    // The snapped (10, -12) pixels are (25, -30) units.
    EXPECT_EQ(dialog->ShadowOffsetX(), 25);
    EXPECT_EQ(dialog->ShadowOffsetY(), -30);
}

TEST_F(SetShadowDialogTest, ADragFarOutsideStopsAtTwentyPixels)
{
    auto dialog = Open(0, 0);
    const Rect centred = dialog->Tracker().m_rect;
    Rect midDrag;
    bool outlined = false;
    // The outline is read while the drag is under way; after the release GetOutline reports none.
    Drag(*dialog, QPoint(300, -300), [&] { outlined = dialog->Tracker().GetOutline(midDrag); });
    // The tracker's own outline followed the snapped rectangle.
    ASSERT_TRUE(outlined);
    // A 300-pixel drag stops at 20 pixels each way, which is 50 units.
    EXPECT_EQ(midDrag, (Rect{centred.left + 20, centred.top - 20, centred.right + 20, centred.bottom - 20}));
    EXPECT_EQ(dialog->ShadowOffsetX(), 50);
    EXPECT_EQ(dialog->ShadowOffsetY(), -50);
    Rect after;
    EXPECT_FALSE(dialog->Tracker().GetOutline(after));

    // The opposite drag clamps at -50 and 50 units.
    Drag(*dialog, QPoint(-500, 500));
    EXPECT_EQ(dialog->ShadowOffsetX(), -50);
    EXPECT_EQ(dialog->ShadowOffsetY(), 50);

    // A press beside the sample starts nothing.
    QTest::mouseClick(dialog->Preview(), Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    EXPECT_EQ(dialog->ShadowOffsetX(), -50);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);

    // The chooser answers green, and OK stores it as the shadow colour.
    dialog->ColorButton()->click();
    dialog->OkButton()->click();
    EXPECT_EQ(dialog->ShadowColor(), RGB(0, 128, 0));
}

TEST_F(SetShadowDialogTest, AClickWithoutAMoveKeepsAnOffsetBetweenSteps)
{
    // 7 and -8 units are not multiples of 5, so a press and release without motion must leave them
    // unsnapped.
    auto dialog = Open(7, -8);
    const Rect r = dialog->Tracker().m_rect;
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    QTimer::singleShot(0, dialog->Preview(), [&dialog, at] {
        QTest::mouseRelease(dialog->Preview(), Qt::LeftButton, Qt::NoModifier, at);
    });
    QTest::mousePress(dialog->Preview(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(dialog->ShadowOffsetX(), 7);
    EXPECT_EQ(dialog->ShadowOffsetY(), -8);
}

// The text dialog as the layout model opens it, on a screen of 120 dpi.
class TextDialogThroughTheModelTest : public ::testing::Test
{
protected:
    // Answers every colour request with red, cancels every other dialog, and reports 120 dpi. It
    // is passed to DialogsLayoutDialogs as the inner dialogs.
    struct Screen120 : ILayoutDialogs
    {
        bool ChooseColor(COLORREF& color) override
        {
            color = RGB(255, 0, 0);
            return true;
        }
        int RunStringItemFontDialog(StringItemFontValues&) override { return IDCANCEL; }
        int RunPictureTransparencyDialog(CImageFrameItem&) override { return IDCANCEL; }
        int RunPictureRangeDialog(CImageFrameItem&) override { return IDCANCEL; }
        int RunSelectImageDialog(int, std::string&, const PictureTaker&) override { return IDCANCEL; }
        int RunSetImageInfoDialog(ImageInfoValues&) override { return IDCANCEL; }
        int GetScreenLogPixelsY() override { return 120; }
    };

    void SetUp() override
    {
        // Installs the test font list and these dialogs globally, then adds one selected text item
        // with height -16, character set 128 and black text. TearDown restores the previous
        // dialogs and clears the catalogue.
        SetFontCatalogue(&fonts);
        previous = GetLayoutDialogs();
        SetLayoutDialogs(&dialogs);
        auto item = std::make_unique<CStringItem>();
        item->SetRect(RECT{200, 200, 1400, 600});
        LOGFONT font;
        font.lfHeight = -16;
        font.lfWeight = 400;
        font.lfCharSet = 128;
        font.lfFaceName = "IPAGothic";
        item->SetLogFont(&font);
        item->SetText("Old");
        item->SetTextColor(RGB(0, 0, 0));
        item->SetSelected(true);
        text = item.get();
        ASSERT_TRUE(manager().AddItem(-1, std::move(item)));
    }
    void TearDown() override
    {
        SetLayoutDialogs(previous);
        SetFontCatalogue(nullptr);
    }
    CLayoutManager& manager() { return *app.Document().GetLayoutManager(); }
    LOGFONT ItemFont() const
    {
        LOGFONT font;
        text->GetLogFont(&font);
        return font;
    }
    // Runs `answer` on the dialog once it is up.
    static void WhenOpen(std::function<void(CStringItemFontDialog&)> answer)
    {
        modaltest::OnNextModal<CStringItemFontDialog>(std::move(answer));
    }

    StartedApp app;
    ListedFonts fonts{{"IPAGothic", "IPAMincho"}};
    Screen120 inner;
    DialogsLayoutDialogs dialogs{app.shell, &inner};
    ILayoutDialogs* previous = nullptr;
    CStringItem* text = nullptr;
};

// Where the system's interface face has no Japanese glyphs, a new text starts
// in the program's interface face; the lists name styles and scripts in the
// program's language, with Qt's translation loaded as the program loads it.
TEST_F(TextDialogThroughTheModelTest, ANewTextOpensOnAJapaneseFaceNamedInTheProgramsLanguage)
{
    // Clears the test list, so the dialog below uses whatever GetFontCatalogue returns without it.
    SetFontCatalogue(nullptr);
    const std::unique_ptr<QTranslator> japanese = InstallQtTranslation(ShippedIniPath());
    // Qt's Japanese translation must be loadable through the shipped settings; otherwise the test
    // stops here.
    ASSERT_NE(japanese, nullptr) << "Qt's Japanese translation is not installed";
    StringItemFontValues values;
    // The default item font from a fresh layout manager; its face must report character set 128.
    values.font = CLayoutManager().GetItemDefaults().font;
    values.text = "x";
    EXPECT_EQ(values.font.lfCharSet, 128);
    const std::vector<std::uint8_t> sets = CharSetsOf(values.font.lfFaceName);
    EXPECT_NE(std::find(sets.begin(), sets.end(), 128), sets.end()) << values.font.lfFaceName;

    CStringItemFontDialog dialog(app.shell, GetFontCatalogue(), 96, {});
    dialog.SetValues(values);
    dialog.show();
    EXPECT_EQ(dialog.FaceBox()->currentText().toStdString(), values.font.lfFaceName);
    EXPECT_EQ(dialog.StyleBox()->currentText(), QString::fromUtf8("標準"));
    EXPECT_EQ(dialog.ScriptBox()->currentText(), QString::fromUtf8("日本語"));
    QStringList styles;
    for (int i = 0; i < dialog.StyleBox()->count(); ++i)
        styles << dialog.StyleBox()->itemText(i);
    for (const char* usual : {"斜体", "太字", "太字 斜体"})
        EXPECT_TRUE(styles.contains(QString::fromUtf8(usual))) << usual;
    QStringList scripts;
    for (int i = 0; i < dialog.ScriptBox()->count(); ++i)
        scripts << dialog.ScriptBox()->itemText(i);
    EXPECT_TRUE(scripts.contains(QString::fromUtf8("欧文"))) << scripts.join(',').toStdString();
}

TEST_F(TextDialogThroughTheModelTest, ConfirmingUnchangedKeepsTheSize)
{
    int shownSize = 0;
    // Two rounds check that an unchanged OK leaves the stored -16 alone while the dialog shows it
    // at 120 dpi.
    for (int round = 0; round < 2; ++round) {
        WhenOpen([&shownSize](CStringItemFontDialog& dialog) {
            shownSize = dialog.SizeBox()->currentText().toInt();
            dialog.OkButton()->click();
        });
        EXPECT_TRUE(manager().EditStringItem(nullptr));
        EXPECT_EQ(ItemFont().lfHeight, -16);
    }
    EXPECT_EQ(shownSize, 12); // -16 at 96 dpi is -20 at 120: 12 points
    EXPECT_EQ(text->GetText(), "Old");
}

TEST_F(TextDialogThroughTheModelTest, OkChangesTheItemUnderOneUndoRecord)
{
    WhenOpen([](CStringItemFontDialog& dialog) {
        dialog.TextEdit()->selectAll();
        QTest::keyClicks(dialog.TextEdit(), "New ");
        dialog.TextEdit()->InsertText(kHiragana); // as an input method commits it
        dialog.TextColorButton()->click();
        dialog.ShadowCheck()->click();
        // The shadow button opens a nested modal whose script drags 6 and 4 pixels. Those are
        // already whole steps and become 15 and 10 units.
        modaltest::OnNextModal<CSetShadowDialog>([](CSetShadowDialog& shown) {
            CSetShadowDialog* shadow = &shown;
            QWidget* preview = shadow->Preview();
            const Rect r = shadow->Tracker().m_rect;
            const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
            QTimer::singleShot(0, preview, [preview, from] {
                QTest::mouseMove(preview, from + QPoint(6, 4));
                QTest::mouseRelease(preview, Qt::LeftButton, Qt::NoModifier, from + QPoint(6, 4));
            });
            QTest::mousePress(preview, Qt::LeftButton, Qt::NoModifier, from);
            shadow->OkButton()->click();
        });
        // The nested script is registered before the click that opens the nested dialog.
        dialog.ShadowButton()->click();
        dialog.SizeBox()->setEditText("15");
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(manager().EditStringItem(nullptr));
    EXPECT_EQ(text->GetText(), std::string("New ") + kHiragana);
    EXPECT_EQ(text->GetTextColor(), RGB(255, 0, 0));
    EXPECT_TRUE(text->HasShadow());
    EXPECT_EQ(text->GetShadowOffset().x, 15);
    EXPECT_EQ(text->GetShadowOffset().y, 10);
    EXPECT_EQ(ItemFont().lfHeight, -20); // 15 pt at 120 dpi is -25, kept as -20 at 96
    // All the changes form one pending undo record, so a single Undo restores text, colour, shadow
    // and height.
    ASSERT_NE(manager().GetPendingUndo(), nullptr);

    manager().Undo();
    EXPECT_EQ(text->GetText(), "Old");
    EXPECT_EQ(text->GetTextColor(), RGB(0, 0, 0));
    EXPECT_FALSE(text->HasShadow());
    EXPECT_EQ(ItemFont().lfHeight, -16);
}

// The item list names a text by its text, after an edit and after its undo.
TEST_F(TextDialogThroughTheModelTest, TheNameFollowsTheEditedText)
{
    text->SetLabel("Old");
    WhenOpen([](CStringItemFontDialog& dialog) {
        dialog.TextEdit()->setText("Newer");
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(manager().EditStringItem(nullptr));
    EXPECT_EQ(text->GetLabel(), "Newer");
    manager().Undo();
    EXPECT_EQ(text->GetText(), "Old");
    EXPECT_EQ(text->GetLabel(), "Old");
}

TEST_F(TextDialogThroughTheModelTest, CancelLeavesTheItem)
{
    WhenOpen([](CStringItemFontDialog& dialog) {
        dialog.TextEdit()->setText("Other");
        dialog.CancelButton()->click();
    });
    // EditStringItem returns false after Cancel, and the item keeps its text.
    EXPECT_FALSE(manager().EditStringItem(nullptr));
    EXPECT_EQ(text->GetText(), "Old");
}

} // namespace
