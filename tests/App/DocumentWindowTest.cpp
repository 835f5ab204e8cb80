#include "App/MainFrame.h"
#include "App/ZAVEditorDoc.h"
#include "App/support/DocumentFakes.h"
#include "App/support/ModalScript.h"
#include "App/support/StandInAppUi.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDockWidget>
#include <QSettings>
#include <QTimer>

namespace {

class DocumentWindowTest : public ::testing::Test
{
protected:
    // EnsureApp runs before each test body, ahead of any CZAVEditorApp or widget that the test
    // builds.
    void SetUp() override { EnsureApp(); }

    FakeAppUi ui;
    FakeServices services;
    FakeFileKinds kinds;
    // Collects the messages shown during a test; an empty list means no message appeared.
    MessageRecorder recorder;
    // Scratch folder for the layout files the tests create; its paths are what InitInstance is
    // given to open.
    QTemporaryDir work;
};

TEST_F(DocumentWindowTest, AFileNamedOnTheCommandLineOpens)
{
    AppFolders folders({"ShowOpeningFirst=0"});
    const std::string path = work.filePath(QStringLiteral("start.zvd")).toStdString();
    // Opening for writing creates an empty file at path, and the temporary QFile closes it at
    // once, so only the file's existence matters.
    QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
    CZAVEditorApp app(folders.Environment(), ui, services);
    // Loads go through the fake kinds, whose call log records each request; the expected entry
    // names the kind and the full path.
    app.SetLayoutFileKinds(&kinds);
    ASSERT_TRUE(app.InitInstance(path));
    EXPECT_EQ(kinds.calls, std::vector<std::string>{"load zvd " + path});
    EXPECT_EQ(app.GetDocument()->GetPathName(), path);
    EXPECT_EQ(app.GetRecentFileList()->front(), path);
    EXPECT_TRUE(ui.documentUi.wizardModes.empty());
    EXPECT_TRUE(recorder.messages.empty());
    app.ExitInstance();
}

TEST_F(DocumentWindowTest, AFileThatFailsShowsItsMessageLeavesANewLayoutAndNoWizard)
{
    AppFolders folders({"ShowOpeningFirst=0"});
    const std::string path = work.filePath(QStringLiteral("broken.zvd")).toStdString();
    QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly);
    // A load result of 0 makes the fake report failure, so the app has to carry on without the
    // file.
    kinds.loadResult = 0;
    CZAVEditorApp app(folders.Environment(), ui, services);
    app.SetLayoutFileKinds(&kinds);
    ASSERT_TRUE(app.InitInstance(path));
    ASSERT_EQ(recorder.messages.size(), 1u);
    // The expected message is shipped caption 25, a blank line, then the failing path.
    EXPECT_EQ(recorder.messages[0].text,
              ShippedCaption(25) + QStringLiteral("\n\n") + QString::fromStdString(path));
    EXPECT_TRUE(app.GetDocument()->GetPathName().empty());
    // An empty path name and a title equal to shipped caption 173 show that a new layout stands in
    // place of the failed one.
    EXPECT_EQ(app.GetDocument()->GetWindowTitle(), ShippedCaption(173).toStdString());
    EXPECT_TRUE(ui.documentUi.wizardModes.empty());
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    app.ExitInstance();
}

TEST_F(DocumentWindowTest, APlainStartOffersTheWizardOnItsStartPage)
{
    AppFolders folders({"ShowOpeningFirst=0"});
    CZAVEditorApp app(folders.Environment(), ui, services);
    ASSERT_TRUE(app.InitInstance(std::nullopt));
    // When no file is given, exactly one wizard request, in mode 0, is expected.
    EXPECT_EQ(ui.documentUi.wizardModes, std::vector<int>{0});
    app.ExitInstance();
}

TEST_F(DocumentWindowTest, ACameraStartShowsThePaperModeBarAndLeavesTheFrameTool)
{
    // With EditableFrameType=1 the start is expected to build a DSC layout and show the
    // change-mode bar.
    AppFolders folders({"ShowOpeningFirst=0", "EditableFrameType=1"});
    CZAVEditorApp app(folders.Environment(), ui, services);
    ASSERT_TRUE(app.InitInstance(std::nullopt));
    EXPECT_TRUE(app.GetDocument()->IsDSCLayout());
    ASSERT_NE(ui.toolBox, nullptr);
    // The tool box must have received SelectTool 7 at some point; std::find over its call log
    // allows other calls around it.
    EXPECT_NE(std::find(ui.toolBox->calls.begin(), ui.toolBox->calls.end(), "SelectTool 7"),
              ui.toolBox->calls.end());
    EXPECT_TRUE(app.GetMainFrame()->ChangeModeFrame()->isVisible());
    app.ExitInstance();
}

TEST_F(DocumentWindowTest, APhotoStartHidesThePaperModeBarWhateverTheSetting)
{
    AppFolders folders({"ShowOpeningFirst=0"});
    {
        QSettings store(folders.SettingsFile(), QSettings::IniFormat);
        // The setting asks for the mode bar, yet with a photo layout the bar must stay hidden.
        store.setValue(QStringLiteral("App Info/ShowChangeModeWindow"), 1);
    }
    CZAVEditorApp app(folders.Environment(), ui, services);
    ASSERT_TRUE(app.InitInstance(std::nullopt));
    EXPECT_FALSE(app.GetDocument()->IsDSCLayout());
    EXPECT_TRUE(app.GetMainFrame()->isVisible());
    EXPECT_FALSE(app.GetMainFrame()->ChangeModeFrame()->isVisible());
    app.ExitInstance();
}

TEST_F(DocumentWindowTest, FileNewWithAPostcardChosenInTheStandInMakesAPostcardLayout)
{
    AppFolders folders({"ShowOpeningFirst=0"});
    {
        QSettings store(folders.SettingsFile(), QSettings::IniFormat);
        // With the start-up wizard off, the next modal after InitInstance is expected to be the
        // one opened by Route.
        store.setValue(QStringLiteral("App Info/ShowNewWizardOnStartUp"), 0);
    }
    // The stand-in dialogs themselves, driven as a user would.
    StandInAppUi standIn;
    CZAVEditorApp app(folders.Environment(), standIn, services);
    ASSERT_TRUE(app.InitInstance(std::nullopt));
    // The starting paper index must differ from 0, otherwise the later check for 0 would pass even
    // if the dialog had no effect.
    ASSERT_NE(app.GetDocument()->GetLayoutManager()->GetPaperSizeIndex(), 0);
    bool driven = false;
    // The handler runs inside the modal loop of the next QDialog. It selects the paper entry whose
    // item data is 0 and direction index 1, then accepts.
    modaltest::OnNextModal<QDialog>([&](QDialog& modal) {
        auto* dialog = &modal;
        auto* papers = dialog->findChild<QComboBox*>(QStringLiteral("PaperSize"));
        auto* direction = dialog->findChild<QComboBox*>(QStringLiteral("Direction"));
        ASSERT_NE(papers, nullptr);
        ASSERT_NE(direction, nullptr);
        papers->setCurrentIndex(papers->findData(0)); // postcard
        direction->setCurrentIndex(1);
        driven = true;
        dialog->accept();
    });
    // Route returns true when command 57600 is handled; driven then proves the dialog was shown
    // and accepted.
    ASSERT_TRUE(app.Router().Route(57600));
    EXPECT_TRUE(driven);
    CZAVEditorDoc& doc = *app.GetDocument();
    EXPECT_EQ(doc.GetLayoutManager()->GetPaperSizeIndex(), 0);
    EXPECT_EQ(doc.GetLayoutManager()->GetOrientation(), 1);
    EXPECT_FALSE(doc.IsDSCLayout());
    // A layout made from the dialog is not marked modified, and the chosen size and direction are
    // stored back as the single-layout defaults.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(app.Settings().GetSingleZAVDefaultPaperSize(), 0);
    EXPECT_EQ(app.Settings().GetSingleZAVDefaultPaperDirection(), 1);
    app.ExitInstance();
}

} // namespace
