/*
 * Tests of how the document saves a layout. They cover choosing a writer by extension and asking
 * before photos would be lost. They also cover failure messages and the check log, refusals caused
 * by the companion folder, and the DoSave and SaveAs dialogs, SaveModified and CheckSavable. Each
 * test gets a fresh DocumentFixture whose fakes record writer calls, shown message ids, dialog
 * runs and the recent-file list. A test first sets the fake answers (dialog ends, chosen paths,
 * writer results), then calls the document, then compares what the fakes recorded.
 */
#include "App/support/DocumentFakes.h"

#include "Core/ErrorCheck.h"
#include "Core/Files.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LineItem.h"
#include "Layout/StringItem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

// Leaves only the read bits for owner and user, so any later write to the path is refused by the
// file system.
void MakeReadOnly(const std::string& path)
{
    QFile::setPermissions(QString::fromStdString(path), QFileDevice::ReadOwner | QFileDevice::ReadUser);
}

class DocumentSaveTest : public ::testing::Test
{
protected:
    DocumentFixture f;
    // Declared after f, so the reference binds only once the fixture has built its document.
    CZAVEditorDoc& doc = *f.document;
};

TEST_F(DocumentSaveTest, TheWriterIsChosenByTheExtensionAndSuccessHeadsTheRecentList)
{
    doc.SetModifiedFlag(1);
    // An upper-case extension still reaches the zvd writer, so the extension is matched without
    // regard to case.
    const std::string path = f.Work() + "/a.ZVD";
    ASSERT_TRUE(doc.OnSaveDocument(path));
    EXPECT_EQ(f.kinds.calls, std::vector<std::string>{"save zvd " + path});
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(f.host.settings.RecentFiles().Entries().front(), path);
    // Each remaining extension reaches its own writer, and the recorded call names that kind and
    // the full target path.
    for (const char* kind : {"usd", "fdp", "usm"}) {
        f.kinds.calls.clear();
        const std::string other = f.Work() + "/b." + kind;
        EXPECT_TRUE(doc.OnSaveDocument(other));
        EXPECT_EQ(f.kinds.calls, std::vector<std::string>{std::string("save ") + kind + " " + other});
    }
    EXPECT_TRUE(f.recorder.messages.empty());
}

// A save into a kind that keeps none of the photos the frames hold (the
// layout script, the packaged frame file) is asked first: Cancel writes
// nothing and the layout stays modified. Other kinds, and a layout without
// photos, are written without a question.
TEST_F(DocumentSaveTest, ASaveThatLosesThePhotosAsksFirst)
{
    // The layout manager takes ownership; the raw pointer stays usable because the layout keeps
    // the frame for the whole test, and each case changes its photo.
    auto owned = std::make_unique<CInsertImageFrameItem>();
    CInsertImageFrameItem* frame = owned.get();
    doc.GetLayoutManager()->AddItem(0, std::move(owned));
    struct Case
    {
        const char* kind;
        bool photo;
        bool asked;
    };
    // Only usd and fdp with a photo ask, and "FDP" shows the check also ignores case; zvd, usm and
    // photo-less layouts are written without a question.
    const Case cases[] = {{"usd", true, true},  {"FDP", true, true},   {"zvd", true, false},
                          {"usm", true, false}, {"usd", false, false}, {"fdp", false, false}};
    for (const Case& c : cases)
        for (const bool saves : {false, true}) {
            SCOPED_TRACE(std::string(c.kind) + (c.photo ? " with a photo" : " without") +
                         (saves ? ", Save" : ", Cancel"));
            // An empty image name stands for a frame with no photo.
            frame->SetImageFileName(c.photo ? f.Work() + "/photo.jpg" : std::string());
            f.ui.photoQuestions.clear();
            f.ui.photoQuestionSaves = saves;
            f.kinds.calls.clear();
            doc.SetModifiedFlag(1);
            const std::string path = f.Work() + "/layout." + c.kind;
            // For usd with a photo and Cancel, asked is true and saves false, so written is false:
            // OnSaveDocument returns false, no writer runs and the flag stays set.
            const bool written = !c.asked || saves;
            EXPECT_EQ(doc.OnSaveDocument(path), written);
            EXPECT_EQ(f.ui.photoQuestions,
                      c.asked ? std::vector<std::string>{path} : std::vector<std::string>{});
            EXPECT_EQ(f.kinds.calls.size(), written ? 1u : 0u);
            EXPECT_EQ(doc.IsModified(), !written);
        }
    EXPECT_TRUE(f.recorder.messages.empty());
}

TEST_F(DocumentSaveTest, FailuresShowTheirMessage)
{
    struct Case
    {
        std::string name;
        bool readOnly;
        int writerResult;
        int message;
    };
    // Read-only targets give 180 for zvd and fdp and 198 for usd and usm. A zvd writer result of 2
    // gives 245, other writer failures give 23, and an unknown extension gives 23 without any
    // writer.
    const Case cases[] = {
        {"r1.zvd", true, 0, 180}, {"r2.fdp", true, 0, 180},  {"r3.usd", true, 0, 198},
        {"r4.usm", true, 0, 198}, {"w1.zvd", false, 2, 245}, {"w2.usd", false, 1, 23},
        {"w3.fdp", false, 3, 23}, {"w4.txt", false, 0, 23},
    };
    for (const Case& c : cases) {
        f.recorder.messages.clear();
        f.kinds.calls.clear();
        f.kinds.saveResult = c.writerResult;
        std::string path = f.Work() + "/" + c.name;
        if (c.readOnly) {
            // The file has to exist before its permissions can be narrowed, so read-only cases
            // create it through the fixture.
            path = f.MakeFile(c.name);
            MakeReadOnly(path);
        }
        f.host.settings.RecentFiles().AddRecentFile(path);
        doc.SetModifiedFlag(1);
        EXPECT_FALSE(doc.OnSaveDocument(path)) << c.name;
        EXPECT_EQ(f.MessageIds(), std::vector<int>{c.message}) << c.name;
        // A read-only target or an unknown extension stops the save before any writer is called.
        EXPECT_EQ(f.kinds.calls.empty(), c.readOnly || c.name == "w4.txt") << c.name;
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(f.host.settings.RecentFiles().Entries().empty()) << c.name;
    }
}

TEST_F(DocumentSaveTest, AFailedSaveLogsWhereItsCheckFailed)
{
    const std::string path = f.Work() + "/checked.usd";
    // The expected line is the next one, where the failing NullCheck is written, because the log
    // names the file and line of each failed check.
    const int line = __LINE__ + 1;
    // The fake writer runs a null check that fails during the save, so the failure log has a check
    // to report.
    f.kinds.duringSave = [] { NullCheck(nullptr, 0); };
    EXPECT_FALSE(doc.OnSaveDocument(path));
    EXPECT_EQ(f.MessageIds(), std::vector<int>{23});
    EXPECT_NE(f.LogText().find("save of \"" + path + "\" ended with message 23 naming \"" + path +
                               "\"; failed checks, oldest first: "
                               "tests/App/DocumentSaveTest.cpp:" +
                               std::to_string(line) + "\n"),
              std::string::npos)
        << f.LogText();

    // With the hook removed, the second save fails only on the read-only file, and its log says no
    // check failed.
    f.kinds.duringSave = nullptr;
    const std::string readOnly = f.MakeFile("kept.zvd");
    MakeReadOnly(readOnly);
    EXPECT_FALSE(doc.OnSaveDocument(readOnly));
    EXPECT_NE(f.LogText().find("save of \"" + readOnly + "\" ended with message 180 naming \"" + readOnly +
                               "\"; no check failed\n"),
              std::string::npos)
        << f.LogText();
}

TEST_F(DocumentSaveTest, AReadOnlyFileInTheCompanionFolderRefusesTheSave)
{
    // The companion folder is the target path without its extension, here "lay" beside "lay.usd";
    // one read-only file inside it refuses the save.
    const std::string image = f.MakeFile("lay/Image001.jpg");
    MakeReadOnly(image);
    EXPECT_FALSE(doc.OnSaveDocument(f.Work() + "/lay.usd"));
    EXPECT_EQ(f.MessageIds(), std::vector<int>{198});
}

TEST_F(DocumentSaveTest, ACompanionFolderThatCannotBeWrittenRefusesTheSaveBeforeAnythingIsWritten)
{
    struct Case
    {
        const char* name;
        const char* readOnly; // the folder made read-only, below the work folder
        int text;
    } cases[] = {
        {"lay.zvd", "lay", 180},
        {"lay.usd", "lay", 198},
        {"deep.usd", "deep/sub", 198},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = f.Work() + "/" + c.name;
        // Cutting the four-character extension gives the companion folder: ".../deep.usd" becomes
        // ".../deep", so the read-only "deep/sub" lies one level inside it.
        const std::string companion = path.substr(0, path.size() - 4);
        // Removing the work folder and its slash gives the relative name that MakeFile expects.
        f.MakeFile(companion.substr(f.Work().size() + 1) + "/sub/Image001.jpg");
        f.MakeFile(companion.substr(f.Work().size() + 1) + "/THUMB.USF");
        const std::string folder = f.Work() + "/" + c.readOnly;
        // Read and execute without write: the folder can still be listed but nothing can be
        // created in it.
        QFile::setPermissions(QString::fromStdString(folder), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                                  QFileDevice::ReadUser |
                                                                  QFileDevice::ExeUser);
        f.kinds.calls.clear();
        f.recorder.messages.clear();
        EXPECT_FALSE(doc.OnSaveDocument(path));
        EXPECT_EQ(f.MessageIds(), std::vector<int>{c.text});
        // Nothing is written at all, neither through a writer nor as the target file itself.
        EXPECT_TRUE(f.kinds.calls.empty());
        EXPECT_FALSE(IsFile(path));
        // Owner write is given back so that the next case starts from a writable folder.
        QFile::setPermissions(QString::fromStdString(folder),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST_F(DocumentSaveTest, FileSaveOfANewLayoutOrOfAnEmptyLayoutScriptRunsTheSaveDialog)
{
    f.ui.saveDialogEnd = kSaveDialogNoSave;
    // A new layout has no path, so DoSave runs the save dialog in form 0 and returns the dialog's
    // own ending.
    EXPECT_EQ(doc.DoSave(std::string(), true), kSaveDialogNoSave);
    EXPECT_EQ(f.ui.saveDialogForms, std::vector<int>{0});

    const std::string usd = f.MakeFile("a.usd");
    ASSERT_TRUE(doc.OnOpenDocument(usd));
    auto line = std::make_unique<CLineItem>();
    line->SetVisible(false);
    doc.GetLayoutManager()->AddItem(0, std::move(line));
    doc.OnCommand(57603);
    EXPECT_EQ(f.ui.saveDialogForms, (std::vector<int>{0, 0}));
    // A call string beginning with "save" would mean a writer ran; rfind at position 0 is a prefix
    // test.
    EXPECT_TRUE(std::none_of(f.kinds.calls.begin(), f.kinds.calls.end(),
                             [](const std::string& call) { return call.rfind("save", 0) == 0; }));
}

TEST_F(DocumentSaveTest, FileSaveOfALayoutScriptWithItemsChecksAndWritesInPlace)
{
    const std::string usd = f.MakeFile("a.usd");
    ASSERT_TRUE(doc.OnOpenDocument(usd));
    ASSERT_TRUE(doc.SetTitle("title"));
    // With a title and a visible frame the script passes its checks, so DoSave writes to the
    // opened path and returns 1 without a dialog.
    doc.GetLayoutManager()->AddItem(0, std::make_unique<CBackgroundImageFrameItem>());
    doc.SetModifiedFlag(1);
    f.kinds.calls.clear();
    EXPECT_EQ(doc.DoSave(std::string(), true), 1);
    EXPECT_EQ(f.kinds.calls, std::vector<std::string>{"save usd " + usd});
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(f.ui.saveDialogForms.empty());
}

TEST_F(DocumentSaveTest, SaveAsProposesTheDocumentsFolderText173AndZvd)
{
    f.ui.chosenPaths = {f.Work() + "/abc.zvd. "};
    ASSERT_TRUE(doc.SaveAs(".zvd", std::string(), true));
    ASSERT_EQ(f.ui.proposals.size(), 1u);
    // The first proposal joins the documents folder, caption 173 and the requested extension.
    EXPECT_EQ(f.ui.proposals[0], f.host.documentsFolder + ShippedCaption(173).toStdString() + ".zvd");
    EXPECT_EQ(f.ui.lastTitle, ShippedCaption(215).toStdString());
    EXPECT_EQ(f.ui.lastFilter, ShippedCaption(163).toStdString() + " (*.zvd)");
    EXPECT_EQ(f.kinds.calls.back(), "save zvd " + f.Work() + "/abc.zvd");
    EXPECT_EQ(doc.GetPathName(), f.Work() + "/abc.zvd");
    // Passing the current path saves in place, so no second proposal is recorded.
    EXPECT_TRUE(doc.SaveAs(".zvd", doc.GetPathName(), true)); // in place: no dialog
    EXPECT_EQ(f.ui.proposals.size(), 1u);
    EXPECT_FALSE(doc.SaveAs(".usd", doc.GetPathName(), true));

    // A layout script's own folder, with the default name.
    const std::string usd = f.MakeFile("sub/a.usd");
    ASSERT_TRUE(doc.OnOpenDocument(usd));
    EXPECT_FALSE(doc.SaveAs(".zvd", usd, true));
    // For an opened layout script, the proposed name lies in that script's own folder rather than
    // the documents folder.
    EXPECT_EQ(f.ui.proposals.back(), f.Work() + "/sub/" + ShippedCaption(173).toStdString() + ".zvd");
}

TEST_F(DocumentSaveTest, NoSaveWritesIntoTheProcesssCurrentFolder)
{
    // A name the dialog answered without its folder lies in the offered folder.
    f.ui.chosenPaths = {"answer.zvd"};
    ASSERT_TRUE(doc.SaveAs(".zvd", std::string(), true));
    // A folderless answer is joined to the documents folder that the dialog offered.
    EXPECT_EQ(f.kinds.calls.back(), "save zvd " + f.host.documentsFolder + "answer.zvd");
    EXPECT_EQ(doc.GetPathName(), f.host.documentsFolder + "answer.zvd");

    // A document named without its folder is asked for a name again, on
    // File > Save and on a save as under its own name.
    for (const char* name : {"plain.zvd", "plain.usd"}) {
        SCOPED_TRACE(name);
        doc.GetLayoutManager()->AddItem(0, std::make_unique<CLineItem>());
        // A path name without a folder does not count as a place to save, so DoSave runs the
        // dialog in form 0 and no writer is called.
        doc.SetPathName(name);
        f.kinds.calls.clear();
        f.ui.saveDialogForms.clear();
        f.ui.saveDialogEnd = kSaveDialogNoSave;
        EXPECT_EQ(doc.DoSave(std::string(), true), kSaveDialogNoSave);
        EXPECT_EQ(f.ui.saveDialogForms, std::vector<int>{0});
        EXPECT_TRUE(f.kinds.calls.empty());
    }
    doc.SetPathName("plain.zvd");
    f.ui.proposals.clear();
    f.ui.chosenPaths = {f.Work() + "/given.zvd"};
    ASSERT_TRUE(doc.SaveAs(".zvd", "plain.zvd", true));
    ASSERT_EQ(f.ui.proposals.size(), 1u);
    // A folderless current name is proposed inside the documents folder.
    EXPECT_EQ(f.ui.proposals[0], f.host.documentsFolder + "plain.zvd");
    EXPECT_EQ(f.kinds.calls, std::vector<std::string>{"save zvd " + f.Work() + "/given.zvd"});
}

TEST_F(DocumentSaveTest, SaveAsAsksAgainOnARefusalAndGivesUpOnMissingRights)
{
    f.MakeFile("taken.zvd");
    const std::string taken = f.Work() + "/taken.zvd";
    // The access fake refuses only "taken", standing in for missing write rights on that one path.
    doc.SetTargetAccessTest([&](const std::string& path, std::uint32_t) { return path != taken; });
    // ".zvd" alone is a name beginning with a dot: code 2, asked again.
    f.ui.chosenPaths = {f.Work() + "/.zvd", taken, f.Work() + "/never.zvd"};
    EXPECT_FALSE(doc.SaveAs(".zvd", std::string(), true));
    EXPECT_EQ(f.ui.proposals.size(), 2u);
    EXPECT_EQ(f.ui.proposals[0], f.ui.proposals[1]);
    EXPECT_EQ(f.MessageIds(), (std::vector<int>{21, 23}));
    EXPECT_TRUE(f.kinds.calls.empty());
}

TEST_F(DocumentSaveTest, SaveModifiedAsksOnlyForAModifiedLayout)
{
    // An unmodified layout returns true at once without any dialog; each later call runs form 1 of
    // the dialog.
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_TRUE(f.ui.saveDialogForms.empty());
    doc.SetModifiedFlag(1);
    f.ui.saveDialogEnd = kSaveDialogCancel;
    // Only Cancel makes SaveModified return false; NoSave and Saved both let the caller go on.
    EXPECT_FALSE(doc.SaveModified());
    f.ui.saveDialogEnd = kSaveDialogNoSave;
    EXPECT_TRUE(doc.SaveModified());
    f.ui.saveDialogEnd = kSaveDialogSaved;
    EXPECT_TRUE(doc.SaveModified());
    EXPECT_EQ(f.ui.saveDialogForms, (std::vector<int>{1, 1, 1}));
}

TEST_F(DocumentSaveTest, CheckSavableRefusesWhatCannotBeSaved)
{
    // A camera layout without its frame, even with another item.
    doc.NewDSCLayout(0);
    // Clearing every item removes the camera frame; an added background frame cannot take its
    // place, so message 10 is shown.
    doc.GetLayoutManager()->DeleteAllItems();
    doc.GetLayoutManager()->AddItem(0, std::make_unique<CBackgroundImageFrameItem>());
    EXPECT_FALSE(doc.CheckSavable());
    EXPECT_EQ(f.MessageIds(), std::vector<int>{10});

    // More than 20 visible items across one print line.
    f.recorder.messages.clear();
    doc.NewSingleLayout(3, 0, 0);
    // Twenty-one frames share one rectangle and so one print line, one more than the limit of 20.
    for (int i = 0; i < 21; ++i) {
        auto frame = std::make_unique<CBackgroundImageFrameItem>();
        frame->SetRect(RECT{10, 10, 300, 300});
        doc.GetLayoutManager()->AddItem(0, std::move(frame));
    }
    EXPECT_FALSE(doc.CheckSavable());
    EXPECT_EQ(f.MessageIds(), std::vector<int>{165});

    // A text that no scale brings between 160 and 4095 units a side.
    f.recorder.messages.clear();
    doc.NewSingleLayout(3, 0, 0);
    auto text = std::make_unique<CStringItem>();
    // The rectangle is 1 unit wide and 100 high. Scaling the width up to 160 makes the height
    // 16000, beyond 4095, so no scale fits and message 8 is shown.
    text->SetRect(RECT{10, 10, 11, 110});
    doc.GetLayoutManager()->AddItem(0, std::move(text));
    EXPECT_FALSE(doc.CheckSavable());
    EXPECT_EQ(f.MessageIds(), std::vector<int>{8});

    // An empty title runs the header dialog; its Cancel refuses silently.
    f.recorder.messages.clear();
    doc.NewSingleLayout(3, 0, 0);
    f.ui.headerDialogAccepts = false;
    // The empty title runs the header dialog; refusing it returns false with no message, and
    // accepting it returns true.
    EXPECT_FALSE(doc.CheckSavable());
    f.ui.headerDialogAccepts = true;
    EXPECT_TRUE(doc.CheckSavable());
    EXPECT_EQ(f.ui.headerDialogRuns, 2);
    ASSERT_TRUE(doc.SetTitle("t"));
    EXPECT_TRUE(doc.CheckSavable());
    // With a title set the header dialog is not run again, so the count stays at two.
    EXPECT_EQ(f.ui.headerDialogRuns, 2);
    EXPECT_TRUE(f.recorder.messages.empty());
}

} // namespace
