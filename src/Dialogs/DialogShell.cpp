/*
 * Connects the dialogs to the application. AppDialogShell answers each request through the app
 * object it holds, while IDialogShell's shared methods reach the active editor document. With no
 * app or no document, most calls return an empty string, null, 0, -1 or false instead of acting.
 * The file also holds the message boxes, a file-open dialog that lets the caller refuse a chosen
 * file without closing it, key forwarding to the main view, and the wait cursor.
 */
#include "Dialogs/DialogShell.h"

#include "App/LayoutFolderServices.h"
#include "App/MainFrame.h"
#include "App/MessageBoxes.h"
#include "App/UsmFileNames.h"
#include "App/ZAVEditorApp.h"
#include "App/ZAVEditorDoc.h"
#include "App/ZAVEditorView.h"

#include "Core/Files.h"
#include "Core/LocalizeScript.h"
#include "Core/SystemFolders.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/MessageAnswers.h"
#include <QCoreApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMessageBox>

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>

#include <cassert>
#include <cstdint>
#include <utility>

CLayoutManager* IDialogShell::GetLayoutManager()
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    return document ? document->GetLayoutManager() : nullptr;
}

AppSettings& AppDialogShell::Settings()
{
    // Settings returns a reference, so unlike the other calls it has no empty fallback and needs
    // an app.
    assert(m_app);
    return m_app->Settings();
}

std::string AppDialogShell::GetLocalizeIniPath()
{
    return m_app ? m_app->GetLocalizeIniPath() : std::string();
}

QFont AppDialogShell::GetUIFont()
{
    return m_app ? m_app->GetUIFont() : QFont();
}

CZAVEditorDoc* AppDialogShell::GetActiveEditorDoc()
{
    return m_app ? m_app->GetDocument() : nullptr;
}

QWidget* AppDialogShell::MainWindow()
{
    return m_app ? m_app->MainWindow() : nullptr;
}

void AppDialogShell::ReportErrorCode(int errorId)
{
    ::ReportErrorCode(errorId);
}

void AppDialogShell::ShowLocalizedMessage(int textId, unsigned type)
{
    ::ShowLocalizedMessage(textId, type);
}

void AppDialogShell::ReportFileMessage(const char* operation, const std::string& path, int textId,
                                       unsigned type)
{
    ::ReportOperationEnd(operation, path, textId, FileAndReasonLines(path, TakeSystemRefusal()), type);
}

void AppDialogShell::ReportFileMessageNaming(const char* operation, const std::string& path, int textId,
                                             const std::string& below, unsigned type)
{
    ::ReportOperationEnd(operation, path, textId, below, type);
}

// --- The tool box and the paper-mode bar ---

void AppDialogShell::RouteCommand(int id)
{
    if (m_app)
        m_app->Router().Route(id);
}

void AppDialogShell::ForwardKeyToView(const QKeyEvent& event)
{
    CMainFrame* frame = m_app ? m_app->GetMainFrame() : nullptr;
    if (!frame)
        return;
    // The main frame is activated before a copy of the key is posted to its central widget;
    // postEvent takes ownership of that copy, while the filtered event belongs to its sender.
    frame->activateWindow();
    if (QWidget* view = frame->centralWidget())
        QCoreApplication::postEvent(view,
                                    new QKeyEvent(event.type(), event.key(), event.modifiers(), event.text(),
                                                  event.isAutoRepeat(), static_cast<quint16>(event.count())));
}

int AppDialogShell::SendLayoutRedraw(int kind, CLayoutItem* item)
{
    CZAVEditorView* view = m_app ? m_app->GetView() : nullptr;
    // The item travels as an integer through the view's message-style parameter; with no app or
    // view the result is 0.
    return view ? view->OnLayoutRedraw(kind, reinterpret_cast<std::intptr_t>(item)) : 0;
}

void AppDialogShell::SendLayoutChanged(int kind, int lParam)
{
    if (ILayoutView* view = m_app ? m_app->GetActiveEditorView() : nullptr)
        view->SendLayoutChanged(kind, lParam);
}

void AppDialogShell::ShowMessageText(const std::string& text, unsigned type)
{
    std::string caption;
    // The box's caption comes from the localisation file, like AskLocalizedMessage's.
    CLocalizeScript(GetLocalizeIniPath()).GetCaption(161, caption);
    QWidget* owner = BoxOwner();
    ShowMessage(owner, QString::fromStdString(text), QString::fromStdString(caption), type);
}

namespace {

// Asks the taker about a chosen file before it closes.
class TakingFileDialog : public QFileDialog
{
public:
    // With an empty taker, accept behaves as plain QFileDialog::accept.
    TakingFileDialog(QWidget* parent, IDialogShell::FileTaker take)
        : QFileDialog(parent), m_take(std::move(take))
    {
        // The platform's own dialog could not be kept open on a refusal.
        setOption(QFileDialog::DontUseNativeDialog, true);
    }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // A folder typed into the name field is opened, as the dialog itself does.
        if (m_take && files.size() == 1 && QFileInfo(files.front()).isFile()) {
            // A refusal keeps the dialog open so another file can be picked.
            if (!m_take(files.front().toStdString()))
                return;
            m_taken = files.front();
        }
        QFileDialog::accept();
    }

    // The file taken; the selection may still hold a refused one.
    QString Chosen() const
    {
        // m_taken stays empty when there is no taker, so the selection is used then.
        if (!m_taken.isEmpty())
            return m_taken;
        const QStringList files = selectedFiles();
        return files.isEmpty() ? QString() : files.front();
    }

private:
    IDialogShell::FileTaker m_take;
    QString m_taken;
};

} // namespace

std::optional<std::string> AppDialogShell::ChooseOpenFile(QWidget* parent, const std::string& filterName,
                                                          const std::string& patterns, const FileTaker& take)
{
    TakingFileDialog dialog(parent, take);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setOption(QFileDialog::ReadOnly, true);
    // The file system's case must not hide "PHOTO.JPG": the patterns spell both cases.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    // The filter reads as "name (patterns)" with the patterns made case-blind, and
    // HideNameFilterDetails keeps the long pattern list out of view.
    dialog.setNameFilter(QString::fromStdString(filterName + " (" + CaseBlindWildcards(patterns) + ")"));
    // A cancelled dialog or an empty choice gives nullopt.
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen().isEmpty())
        return std::nullopt;
    return dialog.Chosen().toStdString();
}

bool IDialogShell::NewSingleLayout(int paperSize, int direction, int margin)
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    return document && document->NewSingleLayout(paperSize, direction, margin);
}

bool IDialogShell::NewDSCLayout(int direction)
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    return document && document->NewDSCLayout(direction);
}

void IDialogShell::SetDSCLayout(int value)
{
    if (CZAVEditorDoc* document = GetActiveEditorDoc())
        document->SetDSCLayout(value);
}

void AppDialogShell::InitialFrameUpdate()
{
    if (!m_app || !m_app->GetDocument())
        return;
    m_app->RefreshView(true);
    m_app->UpdateFrameTitle();
}

QWidget* IDialogShell::BoxOwner()
{
    QWidget* main = MainWindow();
    // With no main window, the active window, possibly null, owns the box.
    return main ? MessageBoxOwner(main, QApplication::activeWindow()) : QApplication::activeWindow();
}

// --- Save as and register ---

std::string IDialogShell::GetDocumentsFolder()
{
    return GetMyDocumentsFolder();
}

int IDialogShell::AskLocalizedMessage(int textId, unsigned type)
{
    std::string caption;
    CLocalizeScript(GetLocalizeIniPath()).GetCaption(161, caption);
    QWidget* owner = BoxOwner();
    // The low four bits of type pick the buttons and the next four the icon. Only MB_YESNO gets
    // two buttons; any other button style shows OK alone and answers kAnswerOk.
    const bool yesNo = (type & 0x0F) == MB_YESNO;
    QMessageBox box(owner);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    box.setText(LocalizedMessageText(textId));
    const unsigned icon = type & 0xF0;
    box.setIcon(icon == MB_ICONSTOP          ? QMessageBox::Critical
                : icon == MB_ICONWARNING     ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    if (!yesNo) {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return kAnswerOk;
    }
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    // MB_DEFBUTTON2 makes No the default, and Escape always answers No.
    box.setDefaultButton((type & MB_DEFBUTTON2) ? QMessageBox::No : QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes ? kAnswerYes : kAnswerNo;
}

bool IDialogShell::CheckTargetAccess(const std::string& path, std::uint32_t mask)
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    return document && document->CheckTargetAccess(path, mask);
}

void IDialogShell::SetWaitCursor(bool on)
{
    // Without a QApplication, the cursor calls are skipped. Override cursors stack, so each call
    // with on needs a matching call with off.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (on)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

ILayoutFolderServices* AppDialogShell::FolderServices()
{
    return m_app ? &m_app->FolderServices() : nullptr;
}

// --- The existing-layout page ---

int IDialogShell::CollectUsmNamedFiles(const std::string& folder, std::vector<std::string>* list)
{
    return ::CollectUsmNamedFiles(folder, list);
}

int IDialogShell::IsNamedByUsmInFolder(const std::string& path)
{
    return ::IsNamedByUsmInFolder(path);
}

int IDialogShell::FindPaperSizeEntry(int code)
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    // -1 when there is no active document.
    return document ? document->FindPaperSizeEntry(code) : -1;
}

bool IDialogShell::OnOpenDocument(const std::string& path)
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    return document && document->OnOpenDocument(path);
}

bool IDialogShell::IsDocumentModified()
{
    CZAVEditorDoc* document = GetActiveEditorDoc();
    return document && document->IsModified();
}

void IDialogShell::SetModifiedFlag(int modified)
{
    if (CZAVEditorDoc* document = GetActiveEditorDoc())
        document->SetModifiedFlag(modified);
}

bool AppDialogShell::OnOpenDocument(const std::string& path)
{
    return m_app && m_app->OpenKeepingDocument(path);
}

std::vector<std::string> AppDialogShell::GetRecentFileList()
{
    const std::vector<std::string>* list = m_app ? m_app->GetRecentFileList() : nullptr;
    // The list is copied; a null list gives an empty vector.
    return list ? *list : std::vector<std::string>();
}

int AppDialogShell::RemoveRecentFile(const std::string& path)
{
    return m_app ? m_app->RemoveRecentFile(path) : 0;
}

int AppDialogShell::GetUDLFolder(std::string& folder)
{
    return m_app ? m_app->FolderServices().GetUDLFolder(folder) : 0;
}

int AppDialogShell::GetCommonUDLFolder(std::string& folder)
{
    return m_app ? m_app->FolderServices().GetCommonUDLFolder(folder) : 0;
}

int AppDialogShell::IsInSiblingConfigUDLFolder(const std::string& path)
{
    return m_app ? m_app->FolderServices().IsInSiblingConfigUDLFolder(path) : 0;
}

std::vector<std::string> AppDialogShell::GetMemoryCardRoots()
{
    return m_app ? m_app->GetMemoryCardRoots() : std::vector<std::string>();
}

std::string AppDialogShell::GetDocumentsFolder()
{
    // Without an app, the system documents folder is used, which ends in "/".
    return m_app ? m_app->GetDocumentsFolder() : IDialogShell::GetDocumentsFolder();
}

std::string IDialogShell::GetProgramFolder()
{
    std::string folder;
    // An empty string when GetModuleFolder fails.
    return GetModuleFolder(folder) ? folder : std::string();
}
