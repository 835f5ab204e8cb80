// The user's own files at and in a layout's folder, as a user keeps them: a
// save removes or replaces only what the layout names (its pictures and its
// thumbnail), so a folder of photos and a note inside the layout's folder, a
// folder of the user's that only shares the layout's name, and the other
// files in the target of the user's own link all stay with their content.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/Pictures.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "Layout/BackgroundImageFrameItem.h"
#include "Layout/LineItem.h"

#include <QAbstractButton>
#include <QWizard>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace {

namespace fs = std::filesystem;

// Every file and folder below `folder`, by relative path: a file by its
// bytes, a folder as "/", a link as "-> target".
std::map<std::string, std::string> TreeOf(const std::string& folder)
{
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        std::string& bytes = tree[entry.path().lexically_relative(folder).string()];
        if (entry.is_symlink()) {
            bytes = "-> " + fs::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            bytes = "/";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    return tree;
}

// What a user keeps in a folder: a folder of photos, an empty folder, a note
// and a link of theirs.
void PutUsersEntries(const std::string& folder)
{
    fs::create_directories(folder + "/Photos");
    for (int i = 0; i < 20; ++i)
        std::ofstream(folder + "/Photos/photo" + std::to_string(i) + ".jpg") << "the user's photo " << i;
    fs::create_directories(folder + "/Later");
    std::ofstream(folder + "/notes.txt") << "the user's note";
    fs::create_symlink("notes.txt", folder + "/notes-link");
}

// The user's entries of PutUsersEntries found in `folder`.
std::map<std::string, std::string> UsersEntriesIn(const std::string& folder)
{
    std::map<std::string, std::string> tree = TreeOf(folder);
    std::erase_if(tree, [](const auto& entry) {
        return !entry.first.starts_with("Photos") && !entry.first.starts_with("notes") &&
               entry.first != "Later";
    });
    return tree;
}

class UsersEntriesTest : public ProgramTest
{
protected:
    // A background picture over the page.
    void CoverPage()
    {
        const std::string pictures = MakeDetailedPicture(ScratchFolder(), "cover", 320, 240, 7);
        Choose(commands::kBackgroundTool);
        RunWithModals([&] { Drag(OnPage(0.1, 0.1), OnPage(0.9, 0.9)); }, {ChoosePicture(pictures)});
        ASSERT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
    }

    // A new postcard (a camera layout for a camera set), with a picture
    // when asked, saved where `target` saves.
    std::string SavedLayout(SaveTarget target, const std::string& name, bool picture)
    {
        StartProgram();
        if (target == SaveTarget::CameraCard)
            ChooseWithModals(ID_FILE_NEW_DSC, {[](QWidget& modal) {
                                 auto* wizard = qobject_cast<QWizard*>(&modal);
                                 ASSERT_NE(wizard, nullptr) << "expected the new-layout wizard";
                                 wizard->button(QWizard::FinishButton)->click();
                             }});
        else
            NewPostcardLayout(*this);
        if (picture)
            CoverPage();
        DrawLine(*this, 0.2, 0.2, 0.8, 0.2);
        // A registered layout asks for its information first.
        if (target != SaveTarget::EditorDocument)
            SetLayoutInformation(*this, QStringLiteral("Kept"), QStringLiteral("Kim"), QStringLiteral("mine"));
        return SaveLayout(*this, target, name);
    }

    std::string Said() const
    {
        std::string said;
        for (const RecordedMessage& message : Messages())
            said += message.text.toStdString() + "\n";
        return said.empty() ? "no message" : said;
    }
};

struct LayoutKind
{
    const char* name;
    SaveTarget target;
    const char* extension;
    bool picture;
};

const LayoutKind kKinds[] = {
    {"zvd", SaveTarget::EditorDocument, ".zvd", false},
    {"zvd with a picture", SaveTarget::EditorDocument, ".zvd", true},
    {"usd", SaveTarget::SharedLayoutFolder, ".usd", false},
    {"usd with a picture", SaveTarget::SharedLayoutFolder, ".usd", true},
};

TEST_F(UsersEntriesTest, AReceivedLayoutNamedLikeAFolderOfTheUsersLeavesThatFolderAsItIs)
{
    // Folders a user has, each named in eight characters at most, as a
    // registered layout's name is.
    const char* const folders[] = {"Documents", "Desktop", "Pictures", "Music"};
    for (std::size_t i = 0; i < std::size(kKinds); ++i) {
        const LayoutKind& kind = kKinds[i];
        SCOPED_TRACE(kind.name);
        const std::string name = folders[i];
        const std::string made = SavedLayout(kind.target, name, kind.picture);
        ASSERT_FALSE(made.empty());
        FinishProgram();
        // Received alone, and kept beside the user's own folder of that name.
        const std::string home = ScratchFolder() + "home-" + name;
        fs::create_directories(home);
        const std::string received = home + "/" + name + kind.extension;
        fs::copy_file(made, received);
        const std::string folder = home + "/" + name;
        PutUsersEntries(folder);
        const auto before = TreeOf(folder);

        StartProgram(received);
        ForgetMessages();
        DrawLine(*this, 0.2, 0.6, 0.8, 0.6);
        Choose(ID_FILE_SAVE);
        EXPECT_EQ(TreeOf(folder), before);
        // The name counts as taken, and the message says which entry holds it.
        bool named = false;
        for (const RecordedMessage& message : Messages())
            named = named || message.text.contains(QString::fromStdString(folder));
        EXPECT_TRUE(named) << Said();
        FinishProgram();
    }
}

TEST_F(UsersEntriesTest, FilesAndFoldersOfTheUsersInALayoutsFolderSurviveItsSaveAndTheLayoutReopensAsSaved)
{
    std::vector<LayoutKind> kinds(std::begin(kKinds), std::end(kKinds));
    // A camera set's folder of images, on the card.
    kinds.push_back({"camera set", SaveTarget::CameraCard, ".usm", false});
    for (const LayoutKind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        const bool camera = kind.target == SaveTarget::CameraCard;
        const std::string name =
            camera ? std::string("summer") : std::string(kind.extension + 1) + (kind.picture ? "kept" : "plain");
        const std::string path = SavedLayout(kind.target, name, kind.picture);
        ASSERT_FALSE(path.empty());
        const std::string folder = CZAVEditorDoc::StripExtension(path);
        PutUsersEntries(folder);
        const auto users = UsersEntriesIn(folder);
        ASSERT_EQ(users.size(), 24u);

        ForgetMessages();
        DrawLine(*this, 0.2, 0.6, 0.8, 0.6);
        Choose(ID_FILE_SAVE);
        EXPECT_FALSE(Document().IsModified()) << Said();
        EXPECT_EQ(UsersEntriesIn(folder), users);
        const auto saved = TreeOf(folder);

        // Saved again unchanged, and reopened as saved.
        Choose(ID_FILE_SAVE);
        EXPECT_EQ(TreeOf(folder), saved);
        ForgetMessages();
        StartProgram(path);
        EXPECT_TRUE(Messages().empty()) << Said();
        // A camera set keeps its lines in its text image.
        if (!camera) {
            EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u);
            EXPECT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), kind.picture ? 1u : 0u);
        }
        EXPECT_EQ(UsersEntriesIn(folder), users);
        FinishProgram();
    }
}

TEST_F(UsersEntriesTest, ALayoutWhoseFolderIsTheUsersOwnLinkSavesThroughItAndTheOtherFilesThereStay)
{
    const std::string path = SavedLayout(SaveTarget::EditorDocument, "post", true);
    ASSERT_FALSE(path.empty());
    FinishProgram();
    // The user keeps the layout's folder elsewhere, among files of theirs.
    const std::string companion = CZAVEditorDoc::StripExtension(path);
    const std::string elsewhere = ScratchFolder() + "Pictures/postdata";
    fs::create_directories(fs::path(elsewhere).parent_path());
    fs::rename(companion, elsewhere);
    fs::create_symlink(elsewhere, companion);
    PutUsersEntries(elsewhere);
    std::ofstream(ScratchFolder() + "Pictures/beside.txt") << "beside the target";
    const auto users = UsersEntriesIn(elsewhere);

    StartProgram(path);
    EXPECT_TRUE(Messages().empty()) << Said();
    DrawLine(*this, 0.2, 0.6, 0.8, 0.6);
    Choose(ID_FILE_SAVE);
    EXPECT_FALSE(Document().IsModified()) << Said();
    EXPECT_TRUE(fs::is_symlink(companion));
    EXPECT_EQ(UsersEntriesIn(elsewhere), users);
    EXPECT_TRUE(fs::exists(elsewhere + "/THUMB.USF"));
    EXPECT_EQ(TreeOf(ScratchFolder() + "Pictures").count("beside.txt"), 1u);

    ForgetMessages();
    StartProgram(path);
    EXPECT_TRUE(Messages().empty()) << Said();
    EXPECT_EQ(ItemsOf<CLineItem>(Layout()).size(), 2u);
    EXPECT_EQ(ItemsOf<CBackgroundImageFrameItem>(Layout()).size(), 1u);
    EXPECT_EQ(UsersEntriesIn(elsewhere), users);
}

} // namespace
