// Registration on a memory card in the program as it is shipped: with a
// card mounted (the test's folder given as the removable volume) the set or
// the layout is written on it; with none the user is told, before anything
// is asked, and nothing is written; a set saved after its card was taken
// away is told so in a save's words and writes nothing anywhere.
#include "App/MainFrame.h"
#include "App/MainMenu.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/SCRegistDialog.h"
#include "Dialogs/SelectSaveDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/ModalDriver.h"
#include "EndToEnd/support/RecordedMessages.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"
#include "EndToEnd/support/Shots.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>
#include <QWizard>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

namespace fs = std::filesystem;

namespace {

// "Registered on the memory card".
constexpr int kRegisteredOnCardText = 3463;

// The shipped Localize.ini, as a user's installation has it.
class MemoryCardRegistrationTest : public ProgramTest
{
protected:
    void NewCameraLayout()
    {
        ChooseWithModals(ID_FILE_NEW_DSC, {[](QWidget& modal) {
                             auto* wizard = qobject_cast<QWizard*>(&modal);
                             ASSERT_NE(wizard, nullptr) << "expected the new-layout wizard";
                             wizard->button(QWizard::FinishButton)->click();
                         }});
        ASSERT_TRUE(Document().IsDSCLayout());
        // A layout is saved with its title.
        SetLayoutInformation(*this, QStringLiteral("Cards"), QStringLiteral("Kim"), QStringLiteral("card"));
    }
    void NewPhotoLayout()
    {
        NewPostcardLayout(*this);
        DrawLine(*this, 0.1, 0.5, 0.9, 0.5);
        SetLayoutInformation(*this, QStringLiteral("Lines"), QStringLiteral("Kim"), QStringLiteral("card"));
    }
    // Every file under the card, relative to it.
    QStringList CardFiles() const
    {
        QStringList files;
        const QDir card(QString::fromStdString(MemoryCardRoot()));
        QDirIterator walk(card.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (walk.hasNext())
            files.append(card.relativeFilePath(walk.next()));
        files.sort();
        return files;
    }
    // Every entry under the folder with its mode and bytes, the program's
    // temporary folder (its log) left out.
    static std::map<std::string, std::string> Snapshot(const std::string& folder)
    {
        std::map<std::string, std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string relative = fs::relative(entry.path(), folder).string();
            if (relative == "tmp" || relative.rfind("tmp/", 0) == 0)
                continue;
            struct stat st = {};
            ::lstat(entry.path().c_str(), &st);
            std::string content = "<folder>";
            if (!entry.is_directory()) {
                std::ifstream in(entry.path(), std::ios::binary);
                content.assign(std::istreambuf_iterator<char>(in), {});
            }
            entries[relative] = std::to_string(st.st_mode & 07777) + " " + content;
        }
        return entries;
    }
    // Ctrl+S in the main window, failing the test on any window it opens.
    void PressSave()
    {
        // The main window's shortcuts answer while it is the active window.
        Frame().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        RunWithModals([this] { QTest::keyClick(App().GetView(), Qt::Key_S, Qt::ControlModifier); }, {});
    }
    // Save as / register, the entry chosen: the dialog closes for the
    // registration, which ends at once with its message.
    void RegisterWithoutCard(int entry)
    {
        ChooseWithModals(commands::kSaveAsRegister, {[entry](QWidget& modal) {
                             auto* dialog = qobject_cast<CSelectSaveDialog*>(&modal);
                             ASSERT_NE(dialog, nullptr) << "expected the save-format dialog";
                             const int index = dialog->FormatCombo()->findData(entry);
                             ASSERT_GE(index, 0) << "the shipped program does not offer " << entry;
                             dialog->FormatCombo()->setCurrentIndex(index);
                             QTest::mouseClick(dialog->YesButton(), Qt::LeftButton);
                         }});
    }
};

TEST_F(MemoryCardRegistrationTest, WithACardMountedTheCameraSetAndThePhotoLayoutAreWrittenOnIt)
{
    StartProgram();
    NewCameraLayout();
    const std::string card = MemoryCardRoot().substr(0, MemoryCardRoot().size() - 1);
    // "Registered on the memory card", the card and what was written below it,
    // as a registration into the layout folder names its file.
    const auto note = [this, &card](const std::string& written) {
        return ShippedCaption(kRegisteredOnCardText).toStdString() + "\n\n" + card + "\n" + written;
    };
    const std::string set = SaveLayout(*this, SaveTarget::CameraCard, "PARTY1");
    ASSERT_EQ(set, MemoryCardRoot() + "VLUDL/PARTY1_0.usm");
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    EXPECT_EQ(Messages().front().text.toStdString(), note(set));
    EXPECT_EQ(Messages().front().type, MB_ICONINFORMATION);
    ShotWithBox(QStringLiteral("5-card-registration-note"), &Frame(), Messages().front().text,
                Messages().front().caption);
    ForgetMessages();
    const QStringList files = CardFiles();
    // The set index and its eight paper variants.
    for (const char* code : {"00", "01", "30", "31", "20", "21", "10", "11"})
        EXPECT_TRUE(files.contains(QStringLiteral("VLUDL/PARTY1%1.usd").arg(QLatin1String(code))))
            << code << " in " << files.join(' ').toStdString();

    NewPhotoLayout();
    const std::string layout = SaveLayout(*this, SaveTarget::PhotoCard, "LAY1");
    ASSERT_EQ(layout, MemoryCardRoot() + "VLUDL/LAY1.usd");
    ASSERT_EQ(Messages().size(), 1u) << AllMessages(*this);
    EXPECT_EQ(Messages().front().text.toStdString(), note(layout));
}

TEST_F(MemoryCardRegistrationTest, WithoutACardTheUserIsToldAndNothingIsWritten)
{
    StartProgram();
    App().SetMemoryCardRoots(std::vector<std::string>{});
    NewCameraLayout();
    RegisterWithoutCard(218);
    EXPECT_TRUE(SawMessage(CSCRegistDialog::kNoMemoryCardTextId));
    EXPECT_TRUE(Document().GetPathName().empty());

    // A photo layout, in a program started afresh: the camera layout's
    // changes stay unsaved.
    StartProgram();
    App().SetMemoryCardRoots(std::vector<std::string>{});
    ForgetMessages();
    NewPhotoLayout();
    RegisterWithoutCard(219);
    EXPECT_TRUE(SawMessage(CSCRegistDialog::kNoMemoryCardTextId));
    EXPECT_TRUE(Document().IsModified());
    EXPECT_TRUE(CardFiles().isEmpty()) << CardFiles().join(' ').toStdString();
}

TEST_F(MemoryCardRegistrationTest, ASetSavedAfterItsCardWasTakenAwayIsToldCardNotFoundAndWritesNothing)
{
    const std::string card = MemoryCardRoot();
    const std::string sandbox = fs::path(card).parent_path().parent_path().string();
    struct Case
    {
        const char* what;
        // The mount point after the card went; none when it went too.
        std::optional<fs::perms> mountPoint;
    };
    const Case cases[] = {
        {"the mount point removed with the card", std::nullopt},
        {"the mount point left behind, empty", fs::perms(0755)},
        {"the mount point left behind as an ordinary user finds it", fs::perms(0555)},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(card);
        StartProgram();
        NewCameraLayout();
        const std::string set = SaveLayout(*this, SaveTarget::CameraCard, "GONE0" + std::to_string(round++));
        ASSERT_FALSE(set.empty());
        ASSERT_EQ(Document().GetPathName(), set);
        SetLayoutInformation(*this, QStringLiteral("Changed"), QString(), QString());
        ASSERT_TRUE(Document().IsModified());

        // The card taken away: no volume left, and its files with it.
        App().SetMemoryCardRoots(std::vector<std::string>{});
        fs::remove_all(card);
        if (c.mountPoint) {
            fs::create_directory(card);
            fs::permissions(card, *c.mountPoint);
        }
        const std::map<std::string, std::string> sandboxBefore = Snapshot(sandbox);
        const std::map<std::string, std::string> documentsBefore = Snapshot(DocumentsFolder());
        ForgetMessages();
        PressSave();

        // In a save's words (try again after inserting the card, nothing was
        // saved), not the registration's.
        EXPECT_TRUE(SawMessage(kCardNotFoundForSaveText));
        EXPECT_FALSE(SawMessage(CSCRegistDialog::kNoMemoryCardTextId));
        EXPECT_EQ(Messages().size(), 1u);
        // Below the text: where the card was mounted, then the set.
        const std::string shown = Messages().empty() ? std::string() : Messages().front().text.toStdString();
        EXPECT_EQ(shown, ShippedCaption(kCardNotFoundForSaveText).toStdString() + "\n\n" +
                             card.substr(0, card.size() - 1) + "\n" + set);
        EXPECT_EQ(shown.find("登録"), std::string::npos) << shown;
        EXPECT_TRUE(Document().IsModified());
        EXPECT_EQ(Document().GetPathName(), set);
        EXPECT_EQ(fs::exists(card), c.mountPoint.has_value()) << "the mount point was recreated";
        EXPECT_EQ(Snapshot(sandbox), sandboxBefore);
        EXPECT_EQ(Snapshot(DocumentsFolder()), documentsBefore);
        if (c.mountPoint)
            fs::permissions(card, fs::perms(0755));
        FinishProgram();
        fs::remove_all(card);
    }
}

TEST_F(MemoryCardRegistrationTest, WithoutACardTheUserIsToldBeforeTypingTheLayoutsTitle)
{
    // A camera layout and a photo layout, neither given a title yet: the
    // title dialog would come next, and no window may open.
    for (const int entry : {218, 219}) {
        SCOPED_TRACE(entry);
        StartProgram();
        App().SetMemoryCardRoots(std::vector<std::string>{});
        if (entry == 218) {
            ChooseWithModals(ID_FILE_NEW_DSC, {[](QWidget& modal) {
                                 auto* wizard = qobject_cast<QWizard*>(&modal);
                                 ASSERT_NE(wizard, nullptr) << "expected the new-layout wizard";
                                 wizard->button(QWizard::FinishButton)->click();
                             }});
        } else {
            NewPostcardLayout(*this);
            DrawLine(*this, 0.1, 0.5, 0.9, 0.5);
        }
        ASSERT_TRUE(Document().GetTitle().empty());
        ForgetMessages();
        RegisterWithoutCard(entry);
        EXPECT_TRUE(SawMessage(CSCRegistDialog::kNoMemoryCardTextId));
        EXPECT_TRUE(Document().GetTitle().empty());
        EXPECT_TRUE(CardFiles().isEmpty()) << CardFiles().join(' ').toStdString();
    }
}

} // namespace
