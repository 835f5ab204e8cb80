/*
 * Drives CSCRegistDialog through SaveDialogFixture, whose shell records messages, questions, saves
 * and card-root reads, and whose services supply the shared layout folder and whether the printing
 * application runs. Mode 0 registers the layout in the shared folder, and modes 1 and 2 register
 * it on a memory card. Pressing OK runs the checks in turn. The dialog then either saves once and
 * ends with code 1, shows a message and stays open, or ends with code 2. Most tests open the
 * dialog non-modally with Open and press OK through Register.
 */
#include "Dialogs/SCRegistDialog.h"
#include "App/AppSettings.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/support/SaveDialogFixture.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The replace question's box type. The shell records it together with message 196 when the card
// already holds the script.
const unsigned kReplaceQuestion = MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2;

class SCRegistDialogTest : public ::testing::Test
{
protected:
    // Every test starts with one card root under the work folder and an existing shared folder, so
    // the card modes find a card and mode 0 has a place to write.
    SCRegistDialogTest()
    {
        s.shell.cardRoots = {s.f.Work() + "/card/"};
        s.services.udlFolder = s.f.Work() + "/udl";
        QDir().mkpath(QString::fromStdString(s.services.udlFolder));
    }

    // The dialog is shown rather than run with DoModal, so a test can fill in fields, call accept
    // and then read the dialog's visibility and EndCode.
    std::unique_ptr<CSCRegistDialog> Open(int mode)
    {
        auto dialog = std::make_unique<CSCRegistDialog>(s.shell, mode);
        dialog->show();
        return dialog;
    }
    // Types the name and presses OK.
    void Register(CSCRegistDialog& dialog, const char* name)
    {
        dialog.NameEdit()->setText(QString::fromLatin1(name));
        dialog.accept();
    }
    // A path on the default card; relative is appended after the card's trailing slash.
    std::string Card(const std::string& relative = {}) const { return s.f.Work() + "/card/" + relative; }
    void Fill(const std::string& folder, const char* extension, int count)
    {
        for (int i = 0; i < count; ++i)
            s.f.MakeFile(folder + "/F" + std::to_string(i) + extension);
    }

    SaveDialogFixture s;
};

TEST_F(SCRegistDialogTest, SwitchedOffCardDrivesEndTheCardModesAtOnce)
{
    // A separate fixture whose settings switch card drives off. The card modes then end with -1
    // from DoModal, while mode 0 does not count as switched off.
    SaveDialogFixture off({"EnableMemoryCardDrive=0"});
    for (const int mode : {1, 2}) {
        CSCRegistDialog dialog(off.shell, mode);
        EXPECT_EQ(dialog.DoModal(), -1) << mode;
    }
    CSCRegistDialog shared(off.shell, 0);
    EXPECT_FALSE(shared.CardsSwitchedOff());
}

TEST_F(SCRegistDialogTest, ThePhotoLayoutIsRegisteredInTheSharedFolderWithoutACard)
{
    s.MakePhotoLayout(s.f.Work() + "/LAY1.usd");
    s.shell.cardRoots.clear();
    auto dialog = Open(0);
    EXPECT_FALSE(dialog->DriveCombo()->isVisible());
    // Where the layout goes stands where a card's modes offer the cards.
    const QString folder = QString::fromStdString(s.services.udlFolder);
    EXPECT_TRUE(dialog->DriveLabel()->isVisible());
    EXPECT_EQ(dialog->DriveLabel()->text(), ShippedCaption(CSCRegistDialog::kSharedFolderLabelTextId));
    QLabel* shown = dialog->SharedFolderLabel();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->toolTip(), folder);
    // The expected text is elided with the label's own font and width, so it matches only if the
    // dialog shortens the path in the middle to fit the label.
    EXPECT_EQ(shown->text(), shown->fontMetrics().elidedText(folder, Qt::ElideMiddle, shown->width()));
    EXPECT_GE(shown->width(), dialog->DriveCombo()->width());
    EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("LAY1"));
    EXPECT_TRUE(dialog->OkButton()->isEnabled());
    dialog->accept();
    // The name LAY1 was proposed from the document's file name, and the script lands in the shared
    // folder under that name.
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save usd " + s.f.Work() + "/udl/LAY1.usd"});
    EXPECT_EQ(dialog->EndCode(), 1);
    // And after it, the layout written there.
    EXPECT_EQ(s.shell.messages, (std::vector<std::pair<int, unsigned>>{
                                    {CSCRegistDialog::kRegisteredInSharedFolderTextId, MB_ICONINFORMATION}}));
}

TEST_F(SCRegistDialogTest, TheCardModesNameTheirCardAndTheLayoutWrittenAfterwards)
{
    s.MakePhotoLayout(s.f.Work() + "/LAY1.usd");
    auto dialog = Open(1);
    EXPECT_TRUE(dialog->DriveCombo()->isVisible());
    EXPECT_EQ(dialog->DriveCombo()->currentText().toStdString(), Card());
    EXPECT_FALSE(dialog->SharedFolderLabel()->isVisible());
    dialog->accept();
    EXPECT_EQ(dialog->EndCode(), 1);
    EXPECT_EQ(s.shell.messages, (std::vector<std::pair<int, unsigned>>{
                                    {CSCRegistDialog::kRegisteredOnCardTextId, MB_ICONINFORMATION}}));
}

TEST_F(SCRegistDialogTest, ACameraLayoutInTheSharedFolderReadsNoCard)
{
    s.MakeCameraLayout();
    auto dialog = Open(0);
    Register(*dialog, "PARTY1");
    // A camera layout is written as one .usm file whose name gets the _0 suffix, and mode 0 never
    // reads the card roots.
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save usm " + s.f.Work() + "/udl/PARTY1_0.usm"});
    EXPECT_EQ(dialog->EndCode(), 1);
    EXPECT_EQ(s.shell.cardRootReads, 0);
}

TEST_F(SCRegistDialogTest, WithoutASharedFolderOrWhileThePrintingApplicationRunsModeZeroRefuses)
{
    s.MakePhotoLayout();
    s.services.siblingPath = "/opt/app/app";
    s.services.siblingRunning = true;
    auto dialog = Open(0);
    Register(*dialog, "LAY1");
    // While the printing application runs, message 195 is shown and the typed name is kept for
    // another try.
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{195});
    EXPECT_EQ(dialog->NameEdit()->text(), QStringLiteral("LAY1"));

    s.services.siblingRunning = false;
    s.services.udlFolder.clear();
    dialog->accept();
    // With no shared folder, message 24 follows and the dialog stays open without saving.
    EXPECT_EQ(s.ShellMessages(), (std::vector<int>{195, 24}));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(s.Saves().empty());
}

TEST_F(SCRegistDialogTest, WithoutACardOkStaysDisabledInTheCardModes)
{
    s.MakePhotoLayout(s.f.Work() + "/LAY1.usd");
    s.shell.cardRoots.clear();
    for (const int mode : {1, 2}) {
        auto dialog = Open(mode);
        EXPECT_EQ(dialog->DriveCombo()->count(), 0);
        EXPECT_FALSE(dialog->OkButton()->isEnabled()) << mode;
        dialog->NameEdit()->setText(QStringLiteral("OTHER"));
        // Typing a name does not enable OK while the combo lists no card.
        EXPECT_FALSE(dialog->OkButton()->isEnabled()) << mode;
    }
}

TEST_F(SCRegistDialogTest, ACardTakenAwayWhileTheDialogIsOpenIsNotFoundAndNothingIsMadeInItsPlace)
{
    s.MakeCameraLayout();
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        s.shell.cardRoots = {Card()};
        // The card exists when the dialog opens, so the combo lists it. It is then removed from
        // both the shell's list and the disk before OK is pressed.
        QDir().mkpath(QString::fromStdString(Card()));
        s.shell.messages.clear();
        auto dialog = Open(mode);
        ASSERT_EQ(dialog->DriveCombo()->count(), 1);
        s.shell.cardRoots.clear();
        QDir(QString::fromStdString(Card())).removeRecursively();
        Register(*dialog, "PARTY1");
        EXPECT_EQ(s.ShellMessages(), std::vector<int>{CSCRegistDialog::kNoMemoryCardTextId});
        EXPECT_TRUE(s.Saves().empty());
        EXPECT_EQ(dialog->EndCode(), 2);
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Card()))) << "the mount point was made again";
    }
}

TEST_F(SCRegistDialogTest, WithoutACardTheCardModesSaySoAndWriteNothing)
{
    s.MakePhotoLayout(s.f.Work() + "/LAY1.usd");
    s.shell.cardRoots.clear();
    for (const int mode : {1, 2}) {
        CSCRegistDialog dialog(s.shell, mode);
        // With no card, DoModal shows the no-card message and returns 2, leaving the dialog
        // hidden.
        EXPECT_EQ(dialog.DoModal(), 2) << mode;
        EXPECT_FALSE(dialog.isVisible()) << mode;
    }
    EXPECT_EQ(s.ShellMessages(),
              (std::vector<int>{CSCRegistDialog::kNoMemoryCardTextId, CSCRegistDialog::kNoMemoryCardTextId}));
    EXPECT_TRUE(s.Saves().empty());
}

TEST_F(SCRegistDialogTest, TheCardsFreePlacesAreCounted)
{
    struct Case
    {
        bool camera;
        int mode;
        const char* extension;
        int files;
        bool refused;
    };
    // The photo rows show the card's limit: 99 scripts plus the new one pass, while 100 plus one
    // are refused. The camera rows fit that same limit if a set adds eight scripts, since 92 plus
    // 8 reach 100 and 93 plus 8 pass it. Extensions count in any letter case, and a camera set in
    // mode 2 counts only .usm files.
    const Case cases[] = {
        {false, 1, ".usd", 99, false}, {false, 1, ".USD", 100, true}, {true, 1, ".usd", 92, false},
        {true, 1, ".usd", 93, true},   {true, 2, ".usm", 99, false},  {true, 2, ".Usm", 100, true},
        {true, 2, ".usd", 100, false}, // scripts do not fill a camera card
    };
    int index = 0;
    for (const Case& test : cases) {
        SaveDialogFixture fixture;
        // Each case gets its own card folder, so files from earlier cases do not add to the count.
        // Because index has already moved on here, the files below use index - 1.
        const std::string card = fixture.f.Work() + "/card" + std::to_string(index++) + "/";
        fixture.shell.cardRoots = {card};
        if (test.camera)
            fixture.MakeCameraLayout();
        else
            fixture.MakePhotoLayout();
        for (int i = 0; i < test.files; ++i)
            fixture.f.MakeFile("card" + std::to_string(index - 1) + "/VLUDL/F" + std::to_string(i) +
                               test.extension);
        CSCRegistDialog dialog(fixture.shell, test.mode);
        dialog.show();
        dialog.NameEdit()->setText(test.camera ? QStringLiteral("PARTY1") : QStringLiteral("LAY1"));
        dialog.accept();
        const std::string what = std::to_string(test.mode) + test.extension + std::to_string(test.files);
        if (test.refused) {
            // A refused case shows message 176, saves nothing and keeps the dialog open.
            EXPECT_EQ(fixture.ShellMessages(), std::vector<int>{176}) << what;
            EXPECT_TRUE(fixture.Saves().empty()) << what;
            EXPECT_TRUE(dialog.isVisible()) << what;
        } else {
            EXPECT_EQ(fixture.ShellMessages(), std::vector<int>{CSCRegistDialog::kRegisteredOnCardTextId})
                << what;
            EXPECT_EQ(fixture.Saves().size(), 1u) << what;
        }
    }
}

TEST_F(SCRegistDialogTest, ACameraSetIsRefusedWhenAnyVariantNameIsTaken)
{
    s.MakeCameraLayout();
    auto dialog = Open(1);
    // The eight variant codes of a camera set; a file or a folder with any of these names blocks
    // the whole set and empties the name field.
    for (const char* code : {"00", "01", "30", "31", "20", "21", "10", "11"}) {
        for (const bool folder : {false, true}) {
            // Another case than the one typed: the card's file system does not fold it.
            const std::string variant = Card("vludl/party1") + code + ".USD";
            if (folder)
                QDir().mkpath(QString::fromStdString(variant));
            else
                s.f.MakeFile("card/vludl/party1" + std::string(code) + ".USD");
            s.shell.messages.clear();
            Register(*dialog, "PARTY1");
            EXPECT_EQ(s.ShellMessages(), std::vector<int>{12}) << code << folder;
            EXPECT_TRUE(dialog->NameEdit()->text().isEmpty());
            QDir(QString::fromStdString(variant)).removeRecursively();
            // Whichever was made, folder or file, is removed before the next round.
            QFile::remove(QString::fromStdString(variant));
        }
    }
    EXPECT_TRUE(s.Saves().empty());
    Register(*dialog, "PARTY1");
    // Once nothing is in the way, the set is written into the existing lowercase vludl folder,
    // keeping that folder's spelling.
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save usm " + Card("vludl/PARTY1_0.usm")});
}

TEST_F(SCRegistDialogTest, NamesTheCardOrItsSetsAlreadyUseAreRefused)
{
    // A camera's list names the set in another case.
    s.f.MakeFile("card/DCIM/100CAM/cam.ust", "[HEADER]\r\nHdusm=party1_0.USM\r\n");
    s.MakeCameraLayout();
    auto camera = Open(2);
    Register(*camera, "PARTY1");
    // PARTY1 clashes with the party1_0.USM named in the camera's list despite the difference in
    // case, which gives 262. PARTY2 is free and goes into VLUDL.
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{262});
    Register(*camera, "PARTY2");
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save usm " + Card("VLUDL/PARTY2_0.usm")});

    // A script that a set index of the card owns.
    s.shell.messages.clear();
    s.MakePhotoLayout();
    // The services report this script as owned by a set index, so registering it gives 265 and
    // empties the field.
    s.services.namedByUsm = Card("VLUDL/PARTY200.usd");
    auto photo = Open(1);
    Register(*photo, "PARTY200");
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{265});
    EXPECT_TRUE(photo->NameEdit()->text().isEmpty());
}

TEST_F(SCRegistDialogTest, NameRulesAreCheckedInOrder)
{
    s.MakeCameraLayout();
    // The numbered-name rule is asked with _0 appended: -1 gives 244 and 3 gives 13. ABCDE has no
    // entry here and is refused with 243, and the messages come in the order the names were tried.
    s.services.numberedNameResults = {{"VLMO00_0", -1}, {"ABC-EF_0", 3}};
    auto dialog = Open(1);
    for (const char* name : {"ABCDE", "VLMO00", "ABC-EF"})
        Register(*dialog, name);
    EXPECT_EQ(s.ShellMessages(), (std::vector<int>{243, 244, 13}));
    EXPECT_TRUE(s.Saves().empty());
}

TEST_F(SCRegistDialogTest, ReplacingAsksAndARefusedRightEndsAsNotSaved)
{
    s.MakePhotoLayout();
    const std::string existing = s.f.MakeFile("card/VLUDL/lay1.usd");
    auto dialog = Open(1);
    Register(*dialog, "LAY1");
    ASSERT_EQ(s.shell.questions.size(), 1u);
    // With no answer queued, the question leads to no save and the dialog stays open.
    EXPECT_EQ(s.shell.questions[0], std::make_pair(196, kReplaceQuestion));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(s.Saves().empty());

    s.shell.answers = {kAnswerYes};
    s.shell.accessAllowed = false;
    // A yes with the access right refused shows 23 and ends the dialog with code 2.
    Register(*dialog, "LAY1");
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{23});
    EXPECT_EQ(dialog->EndCode(), 2);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(s.Saves().empty());

    // Allowed: the existing file is written under its own spelling.
    auto again = Open(1);
    s.shell.answers = {kAnswerYes};
    s.shell.accessAllowed = true;
    Register(*again, "LAY1");
    // The save goes to the existing lowercase file rather than to a new LAY1.usd.
    EXPECT_EQ(s.Saves(), std::vector<std::string>{"save usd " + existing});
    EXPECT_EQ(again->EndCode(), 1);
}

TEST_F(SCRegistDialogTest, WhatStandsInTheWayOrIsReadOnlyIsRefused)
{
    s.MakePhotoLayout();
    // A folder named like the script, in another letter case, is in the way and gives 12.
    QDir().mkpath(QString::fromStdString(Card("VLUDL/Lay1")));
    auto dialog = Open(1);
    Register(*dialog, "LAY1");
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{12});

    // The companion folder of an existing script holds a read-only file.
    s.shell.messages.clear();
    s.f.MakeFile("card/VLUDL/LAY1.usd");
    const std::string locked = s.f.MakeFile("card/VLUDL/Lay1/Image001.jpg");
    QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner);
    s.shell.answers = {kAnswerYes};
    Register(*dialog, "LAY1");
    // The read-only file inside the companion folder blocks the replace with 198.
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{198});
    EXPECT_TRUE(s.Saves().empty());
    QFile::setPermissions(QString::fromStdString(locked), QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // The companion folder itself cannot be written, though its files can.
    s.shell.messages.clear();
    const QString folder = QString::fromStdString(Card("VLUDL/Lay1"));
    const auto folderModes = QFile::permissions(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    s.shell.answers = {kAnswerYes};
    Register(*dialog, "LAY1");
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{198});
    EXPECT_TRUE(s.Saves().empty());
    QFile::setPermissions(folder, folderModes);
}

TEST_F(SCRegistDialogTest, FailuresEndAsNotSavedAfterTheirMessage)
{
    // An integer raised on the way is reported here.
    s.MakePhotoLayout();
    s.f.MakeFile("card/VLUDL/LAY1.usd");
    s.shell.answers = {kAnswerYes};
    // The access test throws an int; the dialog reports it as 24 and ends with code 2.
    s.shell.onAccessTest = [] { throw 5; };
    auto thrown = Open(1);
    Register(*thrown, "LAY1");
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{24});
    EXPECT_EQ(thrown->EndCode(), 2);
    EXPECT_FALSE(thrown->isVisible());

    // No document.
    s.shell.messages.clear();
    s.shell.onAccessTest = nullptr;
    auto noDocument = Open(1);
    // The shell's document is taken away after the dialog opens, so only accept finds it missing.
    s.shell.document = nullptr;
    Register(*noDocument, "LAY2");
    EXPECT_EQ(s.ShellMessages(), std::vector<int>{24});
    EXPECT_EQ(noDocument->EndCode(), 2);
    s.shell.document = s.f.document.get();

    // A failed write: the document reports it.
    s.shell.messages.clear();
    // The document's save answers 1. The save is attempted once, the document itself shows 23, and
    // the dialog ends with code 2.
    s.f.kinds.saveResult = 1;
    auto failed = Open(1);
    Register(*failed, "LAY3");
    EXPECT_EQ(s.Saves().size(), 1u);
    EXPECT_EQ(s.f.MessageIds(), std::vector<int>{23});
    EXPECT_EQ(failed->EndCode(), 2);
}

} // namespace
