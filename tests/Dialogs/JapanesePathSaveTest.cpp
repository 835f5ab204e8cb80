// A path's length limits count the bytes of its Shift-JIS form, whichever way
// the layout is saved: a path of Japanese folder names 200 bytes long there
// saves, one of 243 is refused, on every save path the editor has.
#include "App/ZAVEditorDoc.h"
#include "App/support/JapanesePaths.h"
#include "Core/FolderChooser.h"
#include "Core/Path.h"
#include "Dialogs/SCRegistDialog.h"
#include "Dialogs/SaveAsPackagedZAVDialog.h"
#include "Dialogs/support/SaveDialogFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

namespace {

// Answers every folder request with the folder it was built with, ignoring both arguments and
// never cancelling, so the packaged dialog's folder button lands on the prepared Japanese folder.
class OneFolder : public IFolderChooser
{
public:
    explicit OneFolder(std::string folder) : m_folder(std::move(folder)) {}
    std::optional<std::string> ChooseFolder(const std::string&, const std::string&) override
    {
        return m_folder;
    }

private:
    std::string m_folder;
};

// One way of saving: a label for SCOPED_TRACE and the routine that performs that save in a fresh
// fixture.
struct SavePath
{
    const char* what;
    // Saves the layout at a path whose folder makes the target `bytes` long;
    // gives the target.
    std::function<std::string(SaveDialogFixture&, std::size_t bytes)> save;
};

// Gives each save route its own subfolder under the fixture's work folder, so the folder built for
// one route never collides with another's.
std::string Root(SaveDialogFixture& s, const char* kind)
{
    return s.f.Work() + "/" + kind;
}

// Each entry builds its folder with JapaneseFolder so that the folder plus the file part named in
// the third argument comes to the asked byte count. It then saves through one route and returns
// the full target that the save should name.
const SavePath kSavePaths[] = {
    {"editor document, in place",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string target = JapaneseFolder(Root(s, "zvd"), bytes, "/LAY.zvd") + "/LAY.zvd";
         // MakePhotoLayout is given the target here, so DoSave writes to a path the document
         // already holds; the chosen save below gets its path from the file dialog instead.
         s.MakePhotoLayout(target);
         s.Doc().DoSave(target, true);
         return target;
     }},
    {"editor document, chosen",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string target = JapaneseFolder(Root(s, "zvdas"), bytes, "/LAY.zvd") + "/LAY.zvd";
         s.MakePhotoLayout();
         // The UI answers SaveAs's file dialog with this path.
         s.f.ui.chosenPaths = {target};
         s.Doc().SaveAs(".zvd", std::string(), true);
         return target;
     }},
    {"layout script, in place",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string target = JapaneseFolder(Root(s, "usd"), bytes, "/LAY.usd") + "/LAY.usd";
         s.MakePhotoLayout(target);
         s.Doc().DoSave(target, true);
         return target;
     }},
    {"camera set, in place",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string target = JapaneseFolder(Root(s, "usm"), bytes, "/PARTY1_0.usm") + "/PARTY1_0.usm";
         s.MakeCameraLayout(target);
         s.Doc().DoSave(target, true);
         return target;
     }},
    {"packaged frame file",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string folder = JapaneseFolder(Root(s, "fdp"), bytes, "/LAY.fdp");
         s.MakePhotoLayout();
         // The dialog asks OneFolder for the folder when its select button is clicked, and the
         // name comes from the edit box. The expected target adds /LAY.fdp to that folder.
         OneFolder chooser(folder);
         CSaveAsPackagedZAVDialog dialog(s.shell);
         dialog.SetFolderChooser(&chooser);
         dialog.show();
         dialog.SelectFolderButton()->click();
         dialog.NameEdit()->setText(QStringLiteral("LAY"));
         dialog.OkButton()->click();
         return folder + "/LAY.fdp";
     }},
    {"registration in the shared folder",
     [](SaveDialogFixture& s, std::size_t bytes) {
         // The shared folder is set on the services before the dialog is built; the expected file
         // adds the typed name and .usd to it.
         s.services.udlFolder = JapaneseFolder(Root(s, "udl"), bytes, "/LAY.usd");
         s.MakePhotoLayout();
         CSCRegistDialog dialog(s.shell, 0);
         dialog.show();
         dialog.NameEdit()->setText(QStringLiteral("LAY"));
         dialog.accept();
         return s.services.udlFolder + "/LAY.usd";
     }},
    {"registration on a card",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string card = JapaneseFolder(Root(s, "card"), bytes, "/VLUDL/LAY.usd");
         // The card root keeps a trailing slash, and the expected file lies under its VLUDL
         // folder.
         s.shell.cardRoots = {card + "/"};
         s.MakePhotoLayout();
         CSCRegistDialog dialog(s.shell, 1);
         dialog.show();
         dialog.NameEdit()->setText(QStringLiteral("LAY"));
         dialog.accept();
         return card + "/VLUDL/LAY.usd";
     }},
    {"camera registration on a card",
     [](SaveDialogFixture& s, std::size_t bytes) {
         const std::string card = JapaneseFolder(Root(s, "dsc"), bytes, "/VLUDL/PARTY1_0.usm");
         s.shell.cardRoots = {card + "/"};
         s.MakeCameraLayout();
         CSCRegistDialog dialog(s.shell, 2);
         dialog.show();
         // The name is typed as PARTY1 and expected as PARTY1_0.usm.
         dialog.NameEdit()->setText(QStringLiteral("PARTY1"));
         dialog.accept();
         return card + "/VLUDL/PARTY1_0.usm";
     }},
};

TEST(JapanesePathSaveTest, TwoHundredShiftJisBytesSaveOnEveryPath)
{
    for (const SavePath& path : kSavePaths) {
        SCOPED_TRACE(path.what);
        SaveDialogFixture s;
        const std::string target = path.save(s, 200);
        // Exactly one save is recorded, and that record must contain the target path.
        ASSERT_EQ(s.Saves().size(), 1u);
        EXPECT_NE(s.Saves()[0].find(target), std::string::npos) << s.Saves()[0];
        // Nothing refused; a registered layout is named afterwards.
        std::vector<int> refusals = s.ShellMessages();
        // These two notices follow a successful registration, so they are removed before requiring
        // that no other shell message remains.
        std::erase(refusals, CSCRegistDialog::kRegisteredInSharedFolderTextId);
        std::erase(refusals, CSCRegistDialog::kRegisteredOnCardTextId);
        EXPECT_TRUE(refusals.empty());
        EXPECT_TRUE(s.f.MessageIds().empty());
    }
}

TEST(JapanesePathSaveTest, TwoHundredFortyThreeShiftJisBytesAreRefusedOnEveryPath)
{
    for (const SavePath& path : kSavePaths) {
        SCOPED_TRACE(path.what);
        SaveDialogFixture s;
        // The target is built to exactly kMaxSavedPathBytes Shift-JIS bytes, as the next check
        // confirms, and a target of that length must be refused.
        const std::string target = path.save(s, kMaxSavedPathBytes);
        EXPECT_EQ(PathShiftJisBytes(target), kMaxSavedPathBytes);
        EXPECT_TRUE(s.Saves().empty());
        // One refusal, text 21, through the shell or the document.
        std::vector<int> shown = s.ShellMessages();
        // A refusal may come through the shell or through the document's own message list, so both
        // are merged and must hold exactly one id.
        for (const int id : s.f.MessageIds())
            shown.push_back(id);
        EXPECT_EQ(shown, std::vector<int>{21});
    }
}

} // namespace
