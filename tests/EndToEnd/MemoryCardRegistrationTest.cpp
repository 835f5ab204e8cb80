// Registration on a memory card in the program as it is shipped: with a
// card mounted (the test's folder given as the removable volume) the set or
// the layout is written on it; with none the user is told and nothing is
// written.
#include "App/MainMenu.h"
#include "App/ZAVEditorDoc.h"
#include "Dialogs/SCRegistDialog.h"
#include "Dialogs/SelectSaveDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"

#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QPushButton>
#include <QTest>
#include <QWizard>

namespace {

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
    const std::string set = SaveLayout(*this, SaveTarget::CameraCard, "PARTY1");
    ASSERT_EQ(set, MemoryCardRoot() + "VLUDL/PARTY1_0.usm");
    const QStringList files = CardFiles();
    // The set index and its eight paper variants.
    for (const char* code : {"00", "01", "30", "31", "20", "21", "10", "11"})
        EXPECT_TRUE(files.contains(QStringLiteral("VLUDL/PARTY1%1.usd").arg(QLatin1String(code))))
            << code << " in " << files.join(' ').toStdString();

    NewPhotoLayout();
    const std::string layout = SaveLayout(*this, SaveTarget::PhotoCard, "LAY1");
    ASSERT_EQ(layout, MemoryCardRoot() + "VLUDL/LAY1.usd");
    EXPECT_TRUE(Messages().empty()) << Messages().front().text.toStdString();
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

} // namespace
