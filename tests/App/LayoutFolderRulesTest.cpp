// The layout folders as the document's save steps see them: the shared
// folder while the photo-printing application runs, the three folders no
// editor document or package is written into, the common folder that a save
// in place leaves for the dialog, and the documents folder that a save-as
// proposal moves to. Each folder and each condition is set alone.
#include "App/support/DocumentFakes.h"

#include "App/SaveChecks.h"
#include "Layout/BackgroundImageFrameItem.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>
#include <string>
#include <vector>

namespace {

// Drives CheckSaveDestination and the document's save and save-as steps against a DocumentFixture
// whose fake services name layout folders under the work folder. The checks look at the returned
// result code and at the message ids the recorder caught. The fixture constructor creates one
// subfolder per Folder value. By default it points each service folder at its own subfolder, with
// the sibling application installed and running, so each test clears or switches off only what it
// needs. Check builds a fresh layout of the kind the extension implies and clears the recorded
// messages first, so each MessageIds reading belongs to that one check alone.
constexpr int kAppRunningText = 194;
// Id the recorder holds when an editor document or package is refused from a layout folder; the
// running-application refusal reports kAppRunningText instead.
constexpr int kForeignFolderText = 167;

// None is a plain folder that no service setting names; each of the other three maps to one
// service folder in the fixture constructor.
enum class Folder { None, Config, Shared, Common };

// Gives each Folder its subfolder name under the work folder; Shared maps to "udl" for the
// udlFolder setting, and None falls to the default "plain".
const char* FolderName(Folder folder)
{
    switch (folder) {
    case Folder::Config:
        return "config";
    case Folder::Shared:
        return "udl";
    case Folder::Common:
        return "common";
    default:
        return "plain";
    }
}

class LayoutFolderRulesTest : public ::testing::Test
{
protected:
    // Creates all four subfolders up front so each destination path's folder exists; the sibling
    // path with siblingRunning true makes the running-application rule apply by default, and tests
    // that must avoid it set siblingRunning to false.
    LayoutFolderRulesTest()
    {
        for (const Folder folder : {Folder::None, Folder::Config, Folder::Shared, Folder::Common})
            QDir().mkpath(QString::fromStdString(In(folder)));
        f.services.configFolder = In(Folder::Config);
        f.services.udlFolder = In(Folder::Shared);
        f.services.commonUdlFolder = In(Folder::Common);
        f.services.siblingPath = "/opt/print/print";
        f.services.siblingRunning = true;
    }

    // Path of the folder's subfolder with no trailing slash; tests that need slashes append them
    // themselves.
    std::string In(Folder folder) const { return f.Work() + "/" + FolderName(folder); }

    // The destination check of a layout of the kind the extension names.
    int Check(const std::string& ext, Folder folder, const std::string& name = "LAYOUT1")
    {
        // Cleared first so a message from an earlier Check cannot show up in this one's
        // MessageIds.
        f.recorder.messages.clear();
        // The page must exist before the destination check: .usm builds a camera layout with
        // NewDSCLayout, every other extension a single layout.
        if (ext == ".usm")
            f.document->NewDSCLayout(0);
        else
            f.document->NewSingleLayout(3, 0, 0);
        // The candidate path joins folder, name and extension, e.g. Check(".usd", Folder::Shared)
        // checks <work>/udl/LAYOUT1.usd.
        return f.document->CheckSaveDestination(ext, In(folder) + "/" + name + ext, 0);
    }

    // Keeps only recorded kind calls that start with "save" (rfind at position 0 is a prefix
    // test), so opens and other calls don't enter the comparison.
    std::vector<std::string> Saves() const
    {
        std::vector<std::string> saves;
        for (const std::string& call : f.kinds.calls)
            if (call.rfind("save", 0) == 0)
                saves.push_back(call);
        return saves;
    }

    DocumentFixture f;
};

TEST_F(LayoutFolderRulesTest, TheSharedFolderIsRefusedToTheLayoutKindsWhileThePrintingApplicationRuns)
{
    for (const char* ext : {".usd", ".usm"}) {
        SCOPED_TRACE(ext);
        // .usm layouts are checked under the name PARTY1_0, the other kind under LAYOUT1.
        const std::string name = std::string(ext) == ".usm" ? "PARTY1_0" : "LAYOUT1";
        EXPECT_EQ(Check(ext, Folder::Shared, name), SaveDestinationAppRunning);
        EXPECT_EQ(f.MessageIds(), std::vector<int>{kAppRunningText});
        // The same layout in the plain folder passes with no message, so the refusal above comes
        // from the folder alone.
        EXPECT_EQ(Check(ext, Folder::None, name), SaveDestinationOk);
        EXPECT_TRUE(f.MessageIds().empty());
    }
}

TEST_F(LayoutFolderRulesTest, EachConditionOfTheRunningApplicationRuleAloneLetsTheSaveThrough)
{
    struct Case
    {
        const char* name;
        std::function<void(FakeServices&)> change;
    };
    // Each case breaks one condition of the rule by itself: the application stopped, no sibling
    // path, a cleared path with siblingPathResult 1, a path with siblingPathResult 0, or a
    // udlFolder that no longer names the checked folder.
    const Case cases[] = {
        {"not running", [](FakeServices& s) { s.siblingRunning = false; }},
        {"not installed", [](FakeServices& s) { s.siblingPath.clear(); }},
        {"installed without a path",
         [](FakeServices& s) {
             s.siblingPath.clear();
             s.siblingPathResult = 1;
         }},
        {"a path but not found", [](FakeServices& s) { s.siblingPathResult = 0; }},
        {"another folder", [](FakeServices& s) { s.udlFolder += "-elsewhere"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied before the change and copied back after it, so each case starts from the default
        // in which the rule refuses.
        const FakeServices saved = f.services;
        c.change(f.services);
        EXPECT_EQ(Check(".usd", Folder::Shared), SaveDestinationOk);
        EXPECT_TRUE(f.MessageIds().empty());
        // Assigns through a FakeServices reference so the copy taken above, of that type, is what
        // gets restored.
        static_cast<FakeServices&>(f.services) = saved;
    }
    // Every answer restored: refused again.
    EXPECT_EQ(Check(".usd", Folder::Shared), SaveDestinationAppRunning);
}

TEST_F(LayoutFolderRulesTest, TheRunningApplicationRuleIsForTheLayoutKindsOnly)
{
    // The editor document and the package meet the foreign-folder rule there instead.
    for (const char* ext : {".zvd", ".fdp"}) {
        SCOPED_TRACE(ext);
        // Even with the sibling running, .zvd and .fdp in the shared folder get the foreign-folder
        // result and its message, not the running-application one.
        EXPECT_EQ(Check(ext, Folder::Shared), SaveDestinationForeignFolder);
        EXPECT_EQ(f.MessageIds(), std::vector<int>{kForeignFolderText});
    }
}

TEST_F(LayoutFolderRulesTest, EachLayoutFolderAloneRefusesTheEditorDocumentAndThePackage)
{
    // With the sibling stopped, the running-application rule cannot refuse, so only the
    // foreign-folder rule is under test.
    f.services.siblingRunning = false;
    for (const char* ext : {".zvd", ".fdp"})
        for (const Folder folder : {Folder::Config, Folder::Shared, Folder::Common}) {
            SCOPED_TRACE(std::string(ext) + " in " + FolderName(folder));
            // Only this folder is a layout folder.
            f.services.configFolder = folder == Folder::Config ? In(folder) : std::string();
            f.services.udlFolder = folder == Folder::Shared ? In(folder) : std::string();
            f.services.commonUdlFolder = folder == Folder::Common ? In(folder) : std::string();
            EXPECT_EQ(Check(ext, folder), SaveDestinationForeignFolder);
            EXPECT_EQ(f.MessageIds(), std::vector<int>{kForeignFolderText});
            // The plain folder, named by no setting, still takes the same kind.
            EXPECT_EQ(Check(ext, Folder::None), SaveDestinationOk);
        }
    // The layout kinds are written into the layout folders.
    for (const Folder folder : {Folder::Config, Folder::Shared, Folder::Common}) {
        // All three settings are set again because the loop above left only the common folder
        // named.
        f.services.configFolder = In(Folder::Config);
        f.services.udlFolder = In(Folder::Shared);
        f.services.commonUdlFolder = In(Folder::Common);
        EXPECT_EQ(Check(".usd", folder), SaveDestinationOk) << FolderName(folder);
    }
}

TEST_F(LayoutFolderRulesTest, ALayoutFolderNamedWithTrailingSlashesHoldsTheSameFiles)
{
    // As a folder setting or variable may name it; a sub-folder is still outside.
    f.services.siblingRunning = false;
    // With one or two trailing slashes on the setting, a file directly inside the folder is still
    // refused, while one in a sub-folder of it is accepted.
    for (const char* slashes : {"/", "//"})
        for (const Folder folder : {Folder::Config, Folder::Shared, Folder::Common}) {
            SCOPED_TRACE(std::string(FolderName(folder)) + slashes);
            f.services.configFolder = folder == Folder::Config ? In(folder) + slashes : std::string();
            f.services.udlFolder = folder == Folder::Shared ? In(folder) + slashes : std::string();
            f.services.commonUdlFolder = folder == Folder::Common ? In(folder) + slashes : std::string();
            EXPECT_EQ(Check(".zvd", folder), SaveDestinationForeignFolder);
            EXPECT_EQ(f.MessageIds(), std::vector<int>{kForeignFolderText});
            // The sub-folder is made here because the constructor creates only the four top
            // subfolders.
            QDir().mkpath(QString::fromStdString(In(folder) + "/sub"));
            EXPECT_EQ(Check(".zvd", folder, "sub/LAYOUT1"), SaveDestinationOk);
        }
}

TEST_F(LayoutFolderRulesTest, SaveInPlaceOfALayoutOfTheCommonFolderAsksForANewPlace)
{
    f.services.siblingRunning = false;
    // The save dialog ends without saving, so the common-folder case can show the dialog was asked
    // for and nothing was written.
    f.ui.saveDialogEnd = kSaveDialogNoSave;
    CZAVEditorDoc& doc = *f.document;
    for (const char* ext : {".zvd", ".usd"})
        for (const Folder folder : {Folder::Common, Folder::None}) {
            SCOPED_TRACE(std::string(ext) + " in " + FolderName(folder));
            const std::string path = f.MakeFile(std::string(FolderName(folder)) + "/LAYOUT1" + ext);
            ASSERT_TRUE(doc.OnOpenDocument(path));
            ASSERT_TRUE(doc.SetTitle("title"));
            doc.GetLayoutManager()->AddItem(0, std::make_unique<CBackgroundImageFrameItem>());
            // Calls and dialog forms left by the open are dropped, so only what the save does is
            // compared.
            f.kinds.calls.clear();
            f.ui.saveDialogForms.clear();
            // An empty path makes DoSave save to the opened file's place, as the plain-folder
            // case's expected save path shows.
            doc.DoSave(std::string(), true);
            // From the common folder the dialog opens once with form 0 and no save is made; from
            // the plain folder no dialog opens and one save goes to the same path.
            if (folder == Folder::Common) {
                EXPECT_EQ(f.ui.saveDialogForms, std::vector<int>{0});
                EXPECT_TRUE(Saves().empty());
            } else {
                EXPECT_TRUE(f.ui.saveDialogForms.empty());
                // ext + 1 drops the leading dot, so .zvd expects the call "save zvd <path>".
                EXPECT_EQ(Saves(), std::vector<std::string>{"save " + std::string(ext + 1) + " " + path});
            }
        }
}

TEST_F(LayoutFolderRulesTest, SaveAsProposesTheDocumentsFolderForALayoutOfEachLayoutFolder)
{
    f.services.siblingRunning = false;
    CZAVEditorDoc& doc = *f.document;
    for (const Folder folder : {Folder::Config, Folder::Shared, Folder::Common, Folder::None}) {
        SCOPED_TRACE(FolderName(folder));
        // Only this folder is a layout folder.
        f.services.configFolder = folder == Folder::Config ? In(folder) : std::string();
        f.services.udlFolder = folder == Folder::Shared ? In(folder) : std::string();
        f.services.commonUdlFolder = folder == Folder::Common ? In(folder) : std::string();
        const std::string path = f.MakeFile(std::string(FolderName(folder)) + "/LAYOUT1.usd");
        doc.SetPathName(path);
        f.ui.proposals.clear();
        EXPECT_FALSE(doc.SaveAs(".zvd", std::string(), true)); // the dialog is cancelled
        // A file in the plain folder keeps its own folder, with a trailing slash, as the proposed
        // place; a file in a layout folder is proposed the host's documents folder instead. The
        // name is shipped caption 173 with .zvd appended.
        const std::string expected = folder == Folder::None ? In(folder) + "/" : f.host.documentsFolder;
        ASSERT_EQ(f.ui.proposals.size(), 1u);
        EXPECT_EQ(f.ui.proposals[0], expected + ShippedCaption(173).toStdString() + ".zvd");
    }
}

} // namespace
