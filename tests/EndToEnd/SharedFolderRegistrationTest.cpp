// Registering a layout in the shared layout folder says where it goes: the
// registration dialog names the folder where a card's dialog names the
// card, and once it is written the layout's file is named below the text.
#include "App/MessageBoxes.h"
#include "Dialogs/SCRegistDialog.h"
#include "EndToEnd/support/Commands.h"
#include "EndToEnd/support/SavedFiles.h"
#include "EndToEnd/support/Scenario.h"

#include <QComboBox>
#include <QLabel>

namespace {

// Drives one registration of a new postcard layout into the shared layout folder and checks what
// the user sees. The planned save's last modal handler is wrapped so it reads the registration
// dialog's drive label, folder tooltip and drive combo visibility before the original handler
// answers. The captured folder must match the program's UDL folder, the combo must be hidden, and
// one information message must name the saved path.
class SharedFolderRegistrationTest : public ProgramTest
{
};

TEST_F(SharedFolderRegistrationTest, TheDialogAndTheMessageAfterItNameWhereTheLayoutGoes)
{
    StartProgram();
    NewPostcardLayout(*this);
    DrawLine(*this, 0.1, 0.5, 0.9, 0.5);
    SetLayoutInformation(*this, QStringLiteral("Shared"), QStringLiteral("Kim"), QString());

    PlannedSave save = PlanSave(*this, SaveTarget::SharedLayoutFolder, "SHARED1");
    ASSERT_EQ(save.handlers.size(), 2u);
    QString label, folder;
    bool cardsOffered = true;
    // The handler is copied before its slot is replaced, so the wrapper can still call it.
    const ModalHandler registerAs = save.handlers.back();
    save.handlers.back() = [&](QWidget& modal) {
        if (auto* dialog = qobject_cast<CSCRegistDialog*>(&modal)) {
            label = dialog->DriveLabel()->isVisible() ? dialog->DriveLabel()->text() : QString();
            folder =
                dialog->SharedFolderLabel()->isVisible() ? dialog->SharedFolderLabel()->toolTip() : QString();
            cardsOffered = dialog->DriveCombo()->isVisible();
        }
        registerAs(modal);
    };
    // Earlier messages are dropped so the single expected message belongs to this save.
    ForgetMessages();
    ChooseWithModals(commands::kSaveAsRegister, save.handlers);
    const std::string path = RecordSave(*this, save);
    ASSERT_FALSE(path.empty());

    std::string shared;
    ASSERT_TRUE(App().FolderServices().GetUDLFolder(shared));
    // Trailing slashes are trimmed, so /data/udl/ becomes /data/udl; a lone / stays.
    while (shared.size() > 1 && shared.back() == '/')
        shared.pop_back();
    EXPECT_EQ(label, ShippedCaption(CSCRegistDialog::kSharedFolderLabelTextId));
    EXPECT_EQ(folder.toStdString(), shared);
    EXPECT_FALSE(cardsOffered);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages().front().text.toStdString(),
              ShippedCaption(CSCRegistDialog::kRegisteredInSharedFolderTextId).toStdString() + "\n\n" + path);
    EXPECT_EQ(Messages().front().type, MB_ICONINFORMATION);
}

} // namespace
