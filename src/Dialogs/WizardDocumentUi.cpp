/*
 * Implements the document's dialog interface by handing each request to a dialog class or free
 * function that works through the shared dialog shell. Most methods only run a modal dialog and
 * return its result. AskSaveWithoutPhotos instead builds its own warning box from texts looked up
 * through the shell. It makes cancel both the default and the escape button, and reports true only
 * when the save button was clicked.
 */
#include "Dialogs/WizardDocumentUi.h"

#include "App/SaveFileDialog.h"

#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/HeaderInfoDialog.h"
#include "Dialogs/NewWizard.h"
#include "Dialogs/SelectSaveDialog.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Text ids for LocalizedText: the warning's message, its two buttons and its caption.
constexpr int kPhotosNotKeptText = 3471;
constexpr int kSaveButtonText = 3418;
constexpr int kCancelButtonText = 3101;
constexpr int kCaptionText = 161;

} // namespace

void WizardDocumentUi::RunNewWizard(CZAVEditorDoc&, QWidget* parent, int startMode)
{
    // The wizard lives only for this call; DoModal blocks until it closes, and its result is
    // dropped.
    CNewWizard wizard(m_shell, parent);
    wizard.DoModal(startMode);
}

bool WizardDocumentUi::RunHeaderInfoDialog(CZAVEditorDoc& document, QWidget* parent)
{
    // The "::" calls the free function of the same name rather than this member, which would
    // recurse.
    return ::RunHeaderInfoDialog(m_shell, document, parent);
}

int WizardDocumentUi::RunSelectSaveDialog(CZAVEditorDoc& /*document*/, QWidget* parent, int askBeforeDiscard,
                                          const std::string& fileToOpen)
{
    // The dialog works on the shell's active document, which is this one.
    CSelectSaveDialog dialog(m_shell, askBeforeDiscard, parent, nullptr, fileToOpen);
    // The dialog's modal result is handed back unchanged for the caller to interpret.
    return dialog.DoModal();
}

std::optional<std::string> WizardDocumentUi::RunSaveFileDialog(QWidget* parent, const std::string& title,
                                                               const std::string& filter,
                                                               const std::string& proposal)
{
    // The platform dialog's result is passed through unchanged.
    return RunPlatformSaveFileDialog(parent, title, filter, proposal);
}

bool WizardDocumentUi::AskSaveWithoutPhotos(const std::string& path)
{
    QMessageBox box(m_shell.BoxOwner());
    box.setWindowTitle(QString::fromStdString(LocalizedText(m_shell, kCaptionText)));
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    // The message, a blank line, then the path, as plain text so the path is shown literally.
    box.setText(QString::fromStdString(LocalizedText(m_shell, kPhotosNotKeptText) + "\n\n" + path));
    QPushButton* save = box.addButton(QString::fromStdString(LocalizedText(m_shell, kSaveButtonText)),
                                      QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromStdString(LocalizedText(m_shell, kCancelButtonText)),
                                        QMessageBox::RejectRole);
    // Losing the photos is not what Enter should choose.
    box.setDefaultButton(cancel);
    // Escape maps to cancel too, so dismissing the box never saves.
    box.setEscapeButton(cancel);
    // A save dialog may have set the wait cursor before it saved.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    box.exec();
    // Pairs with the override set above, so the cursor in force before the box comes back once it
    // closes.
    QApplication::restoreOverrideCursor();
    // Any outcome but a click on save, Escape included, gives false.
    return box.clickedButton() == save;
}
