/*
 * Saves the active layout document as a packaged ".fdp" file in a folder the user picks. On
 * opening, the proposed name fills the name edit and the proposed folder, or else the documents
 * folder, becomes m_folder. The folder is not held in a widget: paintEvent draws it as shortened
 * text over the folder area. The select button runs a folder chooser and refuses layout folders.
 * accept checks the name, then asks before replacing, then checks path length and read-only state,
 * and then writes. It ends with 1 after a write and 2 otherwise, and any exception ends it with
 * message 24.
 */
#include "Dialogs/SaveAsPackagedZAVDialog.h"

#include "App/LayoutFolderServices.h"
#include "App/MessageBoxes.h"
#include "App/ZAVEditorDoc.h"
#include "Core/Files.h"
#include "Core/FolderBrowser.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/QtFolderChooser.h"
#include "Dialogs/SaveNameSupport.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {

bool PathExists(const std::string& path)
{
    return QFileInfo::exists(QString::fromStdString(path));
}

// The folder tests answer for a file directly inside a folder.
bool IsLayoutFolder(ILayoutFolderServices& services, const std::string& folder)
{
    // The layout-folder test judges file paths, so a file name "_" placed inside the folder is
    // tested instead. For example, "C:/L" becomes "C:/L/_".
    const std::string probe = WithTrailingSlash(folder) + "_";
    return IsInAnyLayoutFolder(services, probe);
}

} // namespace

CSaveAsPackagedZAVDialog::CSaveAsPackagedZAVDialog(IDialogShell& shell, QWidget* parent)
    : CSaveNameDialog(shell, 510, parent)
{
    setObjectName(QStringLiteral("SaveAsPackagedZAVDialog"));
    AddControl(new QLabel(this), 2061);
    m_folderArea = AddControl(new QWidget(this), kFolderAreaId);
    m_selectFolder = AddControl(new QPushButton(this), kSelectFolderId);
    m_selectFolder->setAutoDefault(false);
    AddNameControls(kNameEditId);
    connect(m_selectFolder, &QPushButton::clicked, this, [this] {
        try {
            OnSelectFolder();
        } catch (...) {
            m_shell.ShowLocalizedMessage(24, MB_ICONSTOP);
        }
    });
    Localize();
}

CSaveAsPackagedZAVDialog::~CSaveAsPackagedZAVDialog() = default;

void CSaveAsPackagedZAVDialog::OnInitDialog()
{
    const std::string documents = m_shell.GetDocumentsFolder();
    const LayoutNameProposal proposal = ProposeName(documents);
    // The documents folder is kept without its trailing slash, as a chosen folder is, so that
    // accept adds exactly one slash.
    m_folder = proposal.folder.empty() ? WithoutTrailingSlash(documents) : proposal.folder;
    // An empty proposal leaves OK off. Typing a name turns it back on through OnNameChange.
    OkButton()->setEnabled(!proposal.name.empty());
}

QRect CSaveAsPackagedZAVDialog::FolderArea() const
{
    return m_folderArea->geometry();
}

QString CSaveAsPackagedZAVDialog::FolderAreaText() const
{
    const QFontMetrics metrics(m_shell.GetUIFont());
    // The path, with four spaces after it, is cut in the middle to the area's width. It is
    // measured in the same UI font that paintEvent draws with, so what is measured is what is
    // shown.
    return metrics.elidedText(QString::fromStdString(m_folder) + QStringLiteral("    "), Qt::ElideMiddle,
                              FolderArea().width());
}

void CSaveAsPackagedZAVDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintLeftBitmap(this, painter, 526);
    painter.setFont(m_shell.GetUIFont());
    painter.drawText(FolderArea(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip,
                     FolderAreaText());
}

void CSaveAsPackagedZAVDialog::OnSelectFolder()
{
    // The chooser opens over the widget that has focus, or over this dialog when nothing has
    // focus.
    QWidget* owner = QApplication::focusWidget() ? QApplication::focusWidget() : this;
    CQtFolderChooser system(owner);
    // A chooser held in m_chooser takes the place of the Qt one.
    IFolderChooser& chooser = m_chooser ? *m_chooser : system;
    const std::string chosen = BrowseForFolder(chooser, m_shell.GetLocalizeIniPath(), m_folder);
    // An empty answer is a cancel, and the folder stays as it was.
    if (chosen.empty())
        return;
    if (ILayoutFolderServices* services = m_shell.FolderServices();
        services && IsLayoutFolder(*services, chosen)) {
        m_shell.ShowLocalizedMessage(167, MB_ICONSTOP);
        return;
    }
    // update repaints only the folder area, the one part that shows m_folder.
    m_folder = WithoutTrailingSlash(chosen);
    update(FolderArea());
}

void CSaveAsPackagedZAVDialog::accept()
{
    const FailedCheckTrail trail;
    try {
        ILayoutFolderServices* services = m_shell.FolderServices();
        CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
        if (!services || !document)
            throw 1;
        std::string name = m_name->text().toStdString();
        // A camera document's name gets "_0", the suffix the dialog shows beside the edit. For
        // example, "AB1234" is saved as "AB1234_0.fdp".
        if (m_camera)
            name += "_0";
        const std::string path = WithTrailingSlash(m_folder) + name + ".fdp";

        if (!PassesNameRules(*services, name))
            return;
        // MayReplace may also end the dialog with 2 when the file cannot be written.
        if (PathExists(path) && !MayReplace(path, 205))
            return;
        if (IsSavedPathTooLong(path)) {
            RefuseName(21);
            return;
        }
        if (IsReadOnlyFile(path)) {
            RefuseName(180);
            return;
        }
        bool written = false;
        {
            const ShellWaitCursor wait(m_shell);
            written = document->OnSaveDocument(path);
        }
        // The document has reported a failed write itself.
        End(written ? 1 : 2);
    } catch (...) {
        // The name is read before End, while the edit still holds it.
        LogOperationEnd("packaged save", m_name->text().toStdString(), 24, trail);
        m_shell.ShowLocalizedMessage(24, MB_ICONSTOP);
        End(2);
    }
}
