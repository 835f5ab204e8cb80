/*
 * Lets the user pick the picture of an image frame: a folder tree on the left, the selected
 * folder's pictures in a list on the right, and OK and Cancel centred below them. Choosing a
 * folder in the tree refills the list. Choosing a list item stores its path in m_chosenPath and
 * enables OK only when that path is non-empty. A double click accepts. On accept the optional
 * picture taker may refuse the picture, and then the dialog stays open. Otherwise the tree's
 * folder is stored under the dialog's purpose. ComputeSelectImageLayout places the controls again
 * on every resize.
 */
#include "Dialogs/SelectImageDialog.h"

#include "App/AppSettings.h"
#include "App/MessageBoxes.h"
#include "Core/Files.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/DialogSupport.h"
#include "Dialogs/FolderTreeCtrl.h"
#include "Dialogs/ImageListCtrl.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/ImageIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

namespace {

constexpr int kTreeId = 1320;
constexpr int kListId = 1302;
constexpr int kIconId = 261;
constexpr int kMargin = 10;

QRect ToQRect(const Rect& rect)
{
    return QRect(rect.left, rect.top, rect.Width(), rect.Height());
}

} // namespace

// For 600 x 400 with 80 x 26 buttons: okRight = 295, so OK is {215,364,295,390} and Cancel is
// {305,364,385,390}. bottom = 354, so the tree is {10,10,200,354} and the list is
// {210,10,590,354}.
SelectImageLayout ComputeSelectImageLayout(int width, int height, int okWidth, int okHeight, int cancelWidth,
                                           int cancelHeight)
{
    SelectImageLayout layout;
    // OK ends 5 px left of the centre and Cancel starts kMargin after it, so the 10 px gap between
    // them straddles the centre line.
    const int okRight = width / 2 - 5;
    layout.ok = Rect{okRight - okWidth, height - kMargin - okHeight, okRight, height - kMargin};
    const int cancelLeft = okRight + kMargin;
    layout.cancel =
        Rect{cancelLeft, height - kMargin - cancelHeight, cancelLeft + cancelWidth, height - kMargin};
    const int bottom = layout.ok.top - kMargin;
    layout.tree = Rect{kMargin, kMargin, width / 3, bottom};
    layout.list = Rect{layout.tree.right + kMargin, kMargin, width - kMargin, bottom};
    return layout;
}

// Any purpose other than the insert-frame one is stored as background, so StartFolder and accept
// only ever see these two values.
CSelectImageDialog::CSelectImageDialog(IDialogShell& shell, int purpose, QWidget* parent)
    : CSettingsDialog(shell, 144, parent),
      m_purpose(purpose == kPurposeInsertFrame ? purpose : kPurposeBackground),
      m_tree(AddControl(new CFolderTreeCtrl(this), kTreeId)),
      m_list(AddControl(new CImageListCtrl(this), kListId))
{
    // The button sizes are fixed here. LayoutControls reads them back and only moves the buttons.
    OkButton()->resize(80, 26);
    CancelButton()->resize(80, 26);
    const CImageIcon icon = LoadIconResourcePicture(kIconId);
    if (!icon.IsNull())
        setWindowIcon(QIcon(QPixmap::fromImage(icon.GetPicture())));
    Localize();
    setMinimumSize(kMinimumWidth, kMinimumHeight);
    connect(m_tree, &CFolderTreeCtrl::FolderSelected, this, &CSelectImageDialog::OnFolderSelected);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CSelectImageDialog::TakeSelectedFile);
    // The double click reads the selection again and accepts only when it names a file, so
    // clicking an item without a path leaves the dialog open.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        TakeSelectedFile();
        if (!m_chosenPath.empty())
            accept();
    });
}

CSelectImageDialog::~CSelectImageDialog() = default;

std::string CSelectImageDialog::StartFolder() const
{
    AppSettings& settings = m_shell.Settings();
    const std::string stored = m_purpose == kPurposeInsertFrame ? settings.GetLoadImageFolderForInsertFrame()
                                                                : settings.GetLoadImageFolderForBkFrame();
    // The program's picture folder is the stored default; where it or the
    // stored folder is gone, the user's own pictures are the likely place.
    const std::string candidates[] = {
        stored, m_shell.GetProgramFolder() + "Image",
        QStandardPaths::writableLocation(QStandardPaths::PicturesLocation).toStdString()};
    // The first candidate that is non-empty and is an existing directory wins. An empty stored
    // setting falls through to the program folder.
    for (const std::string& folder : candidates)
        if (!folder.empty() && IsDirectory(folder))
            return folder;
    return QDir::homePath().toStdString();
}

void CSelectImageDialog::OnInitDialog()
{
    m_tree->Init();
    // Quiet until the list exists: the first filling follows below.
    {
        const QSignalBlocker quiet(m_tree);
        m_tree->SelectFolder(StartFolder());
    }
    m_list->Init();
    // The list is filled explicitly here because the blocked tree sent no FolderSelected signal.
    OnFolderSelected();

    // The dialog is centred over the main window when that is visible, else over the primary
    // screen's available area. With neither, it keeps its position.
    resize(kMinimumWidth, kMinimumHeight);
    QRect placed = frameGeometry();
    const QWidget* owner = m_shell.MainWindow();
    if (owner && owner->isVisible()) {
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        placed.moveCenter(screen->availableGeometry().center());
        move(placed.topLeft());
    }
    LayoutControls();
}

void CSelectImageDialog::resizeEvent(QResizeEvent* event)
{
    CSettingsDialog::resizeEvent(event);
    LayoutControls();
}

void CSelectImageDialog::LayoutControls()
{
    // The buttons keep the sizes given in the constructor, so only the client size changes the
    // layout.
    const QSize ok = OkButton()->size();
    const QSize cancel = CancelButton()->size();
    const SelectImageLayout layout =
        ComputeSelectImageLayout(width(), height(), ok.width(), ok.height(), cancel.width(), cancel.height());
    OkButton()->setGeometry(ToQRect(layout.ok));
    CancelButton()->setGeometry(ToQRect(layout.cancel));
    m_tree->setGeometry(ToQRect(layout.tree));
    m_list->setGeometry(ToQRect(layout.list));
}

void CSelectImageDialog::OnFolderSelected()
{
    m_list->SetFolder(m_tree->GetSelectedFolderPath());
    m_list->FillFromFolder();
    TakeSelectedFile();
}

void CSelectImageDialog::TakeSelectedFile()
{
    // An empty path disables OK. An empty path also stops a double click from accepting.
    m_chosenPath = m_list->GetSelectedFilePath();
    OkButton()->setEnabled(!m_chosenPath.empty());
}

void CSelectImageDialog::ShowRefusal(const PictureRefusal& refusal)
{
    ShowPictureRefusal(m_shell, refusal.textId, m_chosenPath, refusal.size.cx, refusal.size.cy);
}

void CSelectImageDialog::accept()
{
    // With no taker, or with no chosen picture, no check is made and the dialog closes normally.
    if (m_take && !m_chosenPath.empty()) {
        // Stays open on the picture, so that the user need not look for it again.
        if (const std::optional<PictureRefusal> refusal = m_take(m_chosenPath)) {
            ShowRefusal(*refusal);
            return;
        }
    }
    // The folder stored is the tree's current folder, which is where StartFolder begins next time
    // for this purpose.
    const std::string folder = m_tree->GetSelectedFolderPath();
    AppSettings& settings = m_shell.Settings();
    if (m_purpose == kPurposeInsertFrame)
        settings.SetLoadImageFolderForInsertFrame(&folder);
    else
        settings.SetLoadImageFolderForBkFrame(&folder);
    CSettingsDialog::accept();
}
