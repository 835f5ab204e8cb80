/*
 * Checks how the save dialog decides which save formats to offer and what each choice does.
 * SaveFormatEntries and SaveFormatDescription are tested as plain tables of facts and expected
 * entry ids. The dialog tests build a document through SaveDialogFixture and pass the dialog a
 * ScriptedRunner, which records the nested packaged-save and registration runs. modaltest then
 * picks an entry and presses a button once the dialog is showing. Results are read from the
 * DoModal code, the fixture's recorded saves, header-dialog runs and messages, and the runner's
 * recorded runs.
 */
#include "Dialogs/SelectSaveDialog.h"
#include "App/DocumentUi.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/ModalScript.h"
#include "Core/LocalizeScript.h"
#include "Dialogs/WizardDocumentUi.h"
#include "Dialogs/support/SaveDialogFixture.h"
#include "Dialogs/support/SettingsDialogsSupport.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace {

using Entries = std::vector<int>;

// One table row: a label printed on failure, the facts passed to SaveFormatEntries, and the entry
// ids it must return, in that order.
struct EntryCase
{
    const char* what;
    SaveFormatFacts facts;
    Entries expected;
};

// Builds SaveFormatFacts from positional arguments so each row fits on one line. editable,
// inCommon and cards default to 0, false and true, so rows spell out only the installation facts
// they change.
SaveFormatFacts Facts(int mode, const char* path, bool camera, int visible, bool frame, int editable = 0,
                      bool inCommon = false, bool cards = true)
{
    SaveFormatFacts facts;
    facts.mode = mode;
    facts.path = path;
    facts.camera = camera;
    facts.visibleItems = visible;
    facts.hasInsertFrame = frame;
    facts.editableFrameType = editable;
    facts.inCommonFolder = inCommon;
    facts.memoryCards = cards;
    return facts;
}

TEST(SaveFormatEntriesTest, OffersTheTargetsTheLayoutAndTheInstallationAllow)
{
    // Whole vectors are compared, so order matters too: where 218 appears it sits between 216 and
    // 217. Mode 1 with an upper-case .ZVD path and no visible items gives {214, 215}, but the same
    // facts with a .usd path give only {215}, so the extension match ignores case. No row with
    // memoryCards false contains 218 or 219.
    const EntryCase cases[] = {
        {"mode 0 never offers the own format", Facts(0, "/a/b.zvd", false, 1, false), {215, 216, 217, 219}},
        {"mode 0, a layout script", Facts(0, "/a/b.usd", false, 2, false), {215, 216, 217, 219}},
        {"a new empty photo layout", Facts(1, "", false, 0, false), {215}},
        {"an empty photo layout script", Facts(1, "/a/b.usd", false, 0, false), {215}},
        {"an empty document keeps its own format", Facts(1, "/a/b.ZVD", false, 0, false), {214, 215}},
        {"mode 1, a packaged file with items",
         Facts(1, "/a/b.fdp", false, 1, false),
         {214, 215, 216, 217, 219}},
        {"camera layouts only", Facts(0, "/a/b.usd", false, 3, false, 1), {215, 216, 219}},
        {"photo layouts only", Facts(0, "", true, 1, true, 2), {215, 216, 217, 219}},
        {"a camera layout of hidden frames", Facts(0, "", true, 0, true), {215, 216, 218, 217, 219}},
        {"its set index in mode 1", Facts(1, "/a/b.usm", true, 0, true), {214, 215, 216, 218, 217, 219}},
        {"a set index without a frame", Facts(1, "/a/b.usm", true, 0, false), {215}},
        {"a camera layout restricted to cameras", Facts(0, "", true, 0, true, 1), {215, 216, 218, 219}},
        {"a photo layout's hidden frame saves nothing", Facts(0, "", false, 0, true), {215}},
        {"the shared folder's file is not saved in place",
         Facts(1, "/a/b.zvd", false, 1, false, 0, true),
         {215, 216, 217, 219}},
        {"another ending", Facts(1, "/a/b.txt", false, 1, false), {215, 216, 217, 219}},
        {"no card drives: a photo layout",
         Facts(1, "/a/b.usd", false, 1, false, 0, false, false),
         {214, 215, 216, 217}},
        {"no card drives: a camera layout", Facts(0, "", true, 1, true, 0, false, false), {215, 216, 217}},
        {"no card drives, camera layouts only", Facts(0, "", true, 1, true, 1, false, false), {215, 216}},
    };
    // The streamed label names the failing row, since the failure output otherwise shows only the
    // two vectors.
    for (const EntryCase& test : cases)
        EXPECT_EQ(SaveFormatEntries(test.facts), test.expected) << test.what;
}

TEST(SaveFormatEntriesTest, DescriptionsFollowTheKindOfLayout)
{
    // Indexed by entry - 214, covering the six entries 214 to 219. The camera column differs from
    // the photo column at entries 216, 217 and 219 and matches at the other three.
    const int photo[] = {220, 221, 222, 223, 224, 225};
    const int camera[] = {220, 221, 248, 249, 224, 251};
    for (int entry = 214; entry <= 219; ++entry) {
        EXPECT_EQ(SaveFormatDescription(entry, false), photo[entry - 214]) << entry;
        EXPECT_EQ(SaveFormatDescription(entry, true), camera[entry - 214]) << entry;
    }
    // An id outside 214 to 219, here -1, comes back as -1.
    EXPECT_EQ(SaveFormatDescription(-1, false), -1);
}

// The packaged file's description says what the question before such a save
// says: the photos in the frames are not kept.
TEST(SaveFormatEntriesTest, ThePackagedFilesDescriptionSaysPhotosAreNotKept)
{
    // Reads the shipped captions, so the check runs against the real texts and not fixture
    // strings.
    const CLocalizeScript texts(ShippedIniPath());
    std::string description;
    std::string question;
    // ASSERT ends the test if either caption is missing, so the searches below never run on text
    // that was never read.
    ASSERT_TRUE(texts.GetCaption(SaveFormatDescription(216, false), description));
    ASSERT_TRUE(texts.GetCaption(3471, question));
    const std::string notKept = "写真フレームに入れた写真は保存されません";
    EXPECT_NE(question.find(notKept), std::string::npos) << question;
    EXPECT_NE(description.find(notKept), std::string::npos) << description;
    // The description must also not contain the second phrase.
    EXPECT_EQ(description.find("すべての画像"), std::string::npos) << description;
}

// Implements ISaveDialogRunner by recording each nested run, returning the scripted end, and
// sampling whether the selection dialog is still visible while the nested run happens.
class ScriptedRunner : public ISaveDialogRunner
{
public:
    int RunPackagedSave(QWidget*) override { return Run(-1); }
    int RunRegist(int mode, QWidget*) override { return Run(mode); }

    // The value every run returns. Tests set it per case to 1, 2 or -1 to script how the nested
    // dialog ended.
    int end = 1;
    std::vector<int> runs; // -1 the packaged save, else the registration's mode
    // Set by the fixture's Run so that visibility can be sampled during a nested run.
    QWidget* dialog = nullptr;
    bool dialogVisibleDuringRun = false;

private:
    int Run(int what)
    {
        runs.push_back(what);
        // Overwritten on each run, so it reflects only the latest one. A null dialog counts as not
        // visible.
        dialogVisibleDuringRun = dialog && dialog->isVisible();
        return end;
    }
};

class SelectSaveDialogTest : public ::testing::Test
{
protected:
    // Runs the dialog, choosing the entry and pressing the button once it shows.
    int Run(CSelectSaveDialog& dialog, int entry, QPushButton* (CSelectSaveDialog::*button)() const)
    {
        runner.dialog = &dialog;
        // The script runs once the modal loop is up. If the combo lacks the entry, it rejects the
        // dialog instead of clicking, so DoModal still returns and the test sees a cancel.
        modaltest::OnceRunning<CSelectSaveDialog>(dialog, [entry, button](CSelectSaveDialog& shown) {
            const int index = shown.FormatCombo()->findData(entry);
            if (index < 0) {
                shown.reject();
                return;
            }
            shown.FormatCombo()->setCurrentIndex(index);
            (shown.*button)()->click();
        });
        // DoModal returns only after the scripted click or reject has closed the dialog.
        return dialog.DoModal();
    }

    SaveDialogFixture s;
    ScriptedRunner runner;
};

TEST_F(SelectSaveDialogTest, ModeZeroHidesNoAndTheEntriesComeFromTheDocument)
{
    // A camera layout whose one item, its insert-photo frame, is hidden.
    s.MakeCameraLayout(s.f.Work() + "/PARTY1_0.usm");
    // Hiding every item makes GetItemCount with these arguments report no visible items. That is
    // the hidden-frame case whose table row offers 218.
    CLayoutManager& layout = *s.Doc().GetLayoutManager();
    for (int i = 0; i < static_cast<int>(layout.GetItems().size()); ++i)
        layout.GetItemAt(i)->SetVisible(false);
    ASSERT_EQ(layout.GetItemCount(-1, 1, nullptr), 0);

    CSelectSaveDialog zero(s.shell, 0, nullptr, &runner);
    zero.show();
    // Mode 0 hides the No button; mode 1 below shows it.
    EXPECT_FALSE(zero.NoButton()->isVisible());
    EXPECT_EQ(zero.Entries(), (Entries{215, 216, 218, 217, 219}));

    CSelectSaveDialog one(s.shell, 1, nullptr, &runner);
    one.show();
    EXPECT_TRUE(one.NoButton()->isVisible());
    // Mode 1 adds 214 in front of the mode 0 list and keeps the rest of the order.
    EXPECT_EQ(one.Entries(), (Entries{214, 215, 216, 218, 217, 219}));
    // A camera layout's packaged file has its own description.
    one.FormatCombo()->setCurrentIndex(one.FormatCombo()->findData(216));
    // Choosing 216 switches the description to caption 248, the same value as
    // SaveFormatDescription(216, true) for camera layouts.
    EXPECT_EQ(one.DescriptionEdit()->toPlainText(), ShippedCaption(248));
    one.FormatCombo()->setCurrentIndex(0);
    EXPECT_EQ(one.DescriptionEdit()->toPlainText(), ShippedCaption(220));

    // An installation without card drives offers no card entry.
    SaveDialogFixture off({"EnableMemoryCardDrive=0"});
    // A second fixture whose settings disable card drives. The same camera layout then loses 218
    // and 219.
    off.MakeCameraLayout(off.f.Work() + "/PARTY1_0.usm");
    CSelectSaveDialog noCards(off.shell, 1, nullptr, &runner);
    EXPECT_EQ(noCards.Entries(), (Entries{214, 215, 216, 217}));

    // A mode above 1 is mode 0.
    CSelectSaveDialog three(s.shell, 3, nullptr, &runner);
    // Any mode above 1 is reported by Mode() as 0.
    EXPECT_EQ(three.Mode(), 0);
}

TEST_F(SelectSaveDialogTest, TheOwnFormatOfADocumentSavesWithoutTheSavabilityChecks)
{
    // An empty title would open the header dialog if the checks ran.
    const std::string zvd = s.f.MakeFile("lay.zvd");
    // A .zvd path with the modified flag set. Entry 214 must write it through the fixture's zvd
    // save and clear the flag without ever running the header dialog.
    s.Doc().SetPathName(zvd);
    s.Doc().SetModifiedFlag(1);
    CSelectSaveDialog dialog(s.shell, 1, nullptr, &runner);
    EXPECT_EQ(Run(dialog, 214, &CSelectSaveDialog::YesButton), kSaveDialogSaved);
    EXPECT_EQ(s.f.ui.headerDialogRuns, 0);
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save zvd " + zvd});
    EXPECT_FALSE(s.Doc().IsModified());
}

TEST_F(SelectSaveDialogTest, AFailedWriteOfTheOwnFormatIsNotSaved)
{
    s.MakePhotoLayout(s.f.MakeFile("lay.usd"));
    s.Doc().SetModifiedFlag(1);
    // A non-zero save result makes the write fail. The save is still attempted once, message 23 is
    // shown, the dialog returns cancel and the document stays modified.
    s.f.kinds.saveResult = 1;
    CSelectSaveDialog dialog(s.shell, 1, nullptr, &runner);
    EXPECT_EQ(Run(dialog, 214, &CSelectSaveDialog::YesButton), kSaveDialogCancel);
    EXPECT_EQ(s.Saves().size(), 1u);
    EXPECT_EQ(s.f.MessageIds(), std::vector<int>{23});
    EXPECT_TRUE(s.Doc().IsModified());
}

TEST_F(SelectSaveDialogTest, NoAndCancelEndWithoutSaving)
{
    s.MakePhotoLayout();
    CSelectSaveDialog no(s.shell, 1, nullptr, &runner);
    EXPECT_EQ(Run(no, 215, &CSelectSaveDialog::NoButton), kSaveDialogNoSave);
    CSelectSaveDialog cancel(s.shell, 1, nullptr, &runner);
    EXPECT_EQ(Run(cancel, 215, &CSelectSaveDialog::CancelButton), kSaveDialogCancel);
    EXPECT_TRUE(s.Saves().empty());
    // Neither No nor Cancel reaches the runner or writes anything.
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(SelectSaveDialogTest, TheNestedDialogsRunWithThisOneClosedAndOnlyTheirWriteCountsAsSaved)
{
    struct Case
    {
        int entry;
        int nestedEnd;
        int expectedRun;
        int expectedEnd;
    };
    // Each row gives the chosen entry, the nested run's scripted end, the run expected (-1 for the
    // packaged save, otherwise the registration mode) and the dialog result. Only an end of 1
    // counts as saved; 2 and -1 both come back as cancel. For example, 218 records registration
    // mode 2 and 219 records mode 1.
    const Case cases[] = {
        {216, 1, -1, kSaveDialogSaved}, {216, 2, -1, kSaveDialogCancel}, {217, 1, 0, kSaveDialogSaved},
        {217, 2, 0, kSaveDialogCancel}, {218, 1, 2, kSaveDialogSaved},   {218, -1, 2, kSaveDialogCancel},
        {219, 1, 1, kSaveDialogSaved},  {219, -1, 1, kSaveDialogCancel}, {219, 2, 1, kSaveDialogCancel},
    };
    s.MakeCameraLayout();
    // A card root is present so the card entries get past their card check.
    s.shell.cardRoots = {s.f.Work() + "/card/"};
    for (const Case& test : cases) {
        // The runner is shared across rows, so its runs and end are reset before each one.
        runner.runs.clear();
        runner.end = test.nestedEnd;
        CSelectSaveDialog dialog(s.shell, 1, nullptr, &runner);
        EXPECT_EQ(Run(dialog, test.entry, &CSelectSaveDialog::YesButton), test.expectedEnd)
            << test.entry << " " << test.nestedEnd;
        EXPECT_EQ(runner.runs, std::vector<int>{test.expectedRun}) << test.entry;
        // The selection dialog must already be hidden when a nested dialog runs.
        EXPECT_FALSE(runner.dialogVisibleDuringRun) << test.entry;
    }
}

TEST_F(SelectSaveDialogTest, ALayoutThatCannotBeSavedOpensNoNestedDialog)
{
    // An empty title whose header dialog is cancelled.
    s.MakePhotoLayout();
    s.Doc().SetTitle("");
    // The header dialog declines, so the savability check fails for each of the three entries.
    // Each entry runs the header dialog once, three runs in all, and none reaches the runner.
    s.f.ui.headerDialogAccepts = false;
    s.shell.cardRoots = {s.f.Work() + "/card/"};
    for (const int entry : {216, 217, 219}) {
        CSelectSaveDialog dialog(s.shell, 1, nullptr, &runner);
        EXPECT_EQ(Run(dialog, entry, &CSelectSaveDialog::YesButton), kSaveDialogCancel) << entry;
    }
    EXPECT_EQ(s.f.ui.headerDialogRuns, 3);
    EXPECT_TRUE(runner.runs.empty());
}

TEST_F(SelectSaveDialogTest, WithoutACardTheCardEntriesSaySoBeforeTheTitleIsAskedFor)
{
    // A layout with no title yet: the header dialog would come next.
    s.MakeCameraLayout();
    s.Doc().SetTitle("");
    // With no card roots, 218 and 219 must each show message 3419 with the stop icon and end
    // before the header dialog is asked for.
    s.shell.cardRoots.clear();
    for (const int entry : {218, 219}) {
        // Cleared per entry so each check sees only its own message.
        s.shell.messages.clear();
        CSelectSaveDialog dialog(s.shell, 1, nullptr, &runner);
        EXPECT_EQ(Run(dialog, entry, &CSelectSaveDialog::YesButton), kSaveDialogCancel) << entry;
        EXPECT_EQ(s.shell.messages, (std::vector<std::pair<int, unsigned>>{{3419, MB_ICONSTOP}})) << entry;
    }
    EXPECT_EQ(s.f.ui.headerDialogRuns, 0);
    EXPECT_TRUE(runner.runs.empty());
    // The shared folder needs no card: its title is asked for.
    CSelectSaveDialog shared(s.shell, 1, nullptr, &runner);
    // 217 needs no card, so it goes on to the header dialog, which is counted once.
    Run(shared, 217, &CSelectSaveDialog::YesButton);
    EXPECT_EQ(s.f.ui.headerDialogRuns, 1);
}

TEST_F(SelectSaveDialogTest, TheEditorDocumentAsksForItsFileAfterTheDialogClosed)
{
    s.MakePhotoLayout();
    // One chosen path is scripted. The second run below expects the file dialog to be cancelled
    // and no further save to be written.
    s.f.ui.chosenPaths = {s.f.Work() + "/new.zvd"};
    CSelectSaveDialog saved(s.shell, 1, nullptr, &runner);
    EXPECT_EQ(Run(saved, 215, &CSelectSaveDialog::YesButton), kSaveDialogSaved);
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save zvd " + s.f.Work() + "/new.zvd"});
    // After a successful save, the document takes the chosen path as its own.
    EXPECT_EQ(s.Doc().GetPathName(), s.f.Work() + "/new.zvd");

    // The file dialog cancelled: not saved.
    CSelectSaveDialog cancelled(s.shell, 1, nullptr, &runner);
    EXPECT_EQ(Run(cancelled, 215, &CSelectSaveDialog::YesButton), kSaveDialogCancel);
    EXPECT_EQ(s.Saves().size(), 1u);
}

TEST_F(SelectSaveDialogTest, TheDocumentsSaveQuestionIsThisDialogInTheAskedMode)
{
    s.MakePhotoLayout();
    WizardDocumentUi documentUi(s.shell);
    for (const int mode : {0, 1}) {
        int shownMode = -1;
        // Catches the dialog that the document UI opens by itself, records the mode it was built
        // with, and cancels it.
        modaltest::OnNextModal<CSelectSaveDialog>([&shownMode](CSelectSaveDialog& modal) {
            auto* dialog = &modal;
            shownMode = dialog->Mode();
            dialog->CancelButton()->click();
        });
        // The document UI passes the dialog's cancel code straight through.
        EXPECT_EQ(documentUi.RunSelectSaveDialog(s.Doc(), nullptr, mode, std::string()), kSaveDialogCancel);
        EXPECT_EQ(shownMode, mode);
    }
}

} // namespace
