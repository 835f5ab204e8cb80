/*
 * Runs the picture-range dialog for one insert-photo frame. The constructor builds the tool
 * buttons, the draw area and the fallback geometry, then localises. DoModalForItem stores the item
 * and enters RunModal, whose OnInitDialog builds the view, places and grows the window and
 * restores the zoom. A tool click sets the view's mode. OK checks the range before writing it to
 * the item, and done records the picture name and zoom in a process-wide slot that the next run
 * reads.
 */
#include "Dialogs/PictureRangeDialog.h"

#include "App/AppSettings.h"
#include "App/MessageBoxes.h"
#include "Core/ErrorCheck.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/PictureRange.h"
#include "Dialogs/RangePictureView.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Layout/InsertImageFrameItem.h"
#include "Layout/LayoutDialogs.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <array>

namespace {

// One tool button: its control id, its icon resource id and the text that localisation may
// replace. Its index in kToolButtons is its id in the tool group.
struct ToolButtonSpec
{
    int controlId;
    int iconId;
    const char* text;
};

// The order sets the group ids 0, 1, 2, which are also the view's modes, so mode 0 is choosing the
// range.
constexpr std::array<ToolButtonSpec, 3> kToolButtons{{
    {1050, 246, "Choose the range"},
    {1051, 240, "Zoom in"},
    {1052, 241, "Zoom out"},
}};
constexpr int kDialogIconId = 260;
constexpr int kTooThinTextId = 84;

// Remembered for the rest of the process, whichever dialog ran last.
CPictureToolDialog::LastPicture& Last()
{
    // A function-local static, separate from the transparency dialog's slot of the same name, so
    // each dialog only restores its own picture's zoom.
    static CPictureToolDialog::LastPicture last;
    return last;
}

} // namespace

CPictureRangeDialog::CPictureRangeDialog(IDialogShell& shell, QWidget* parent)
    : CPictureToolDialog(shell, kDialogId, parent)
{
    setWindowTitle(QStringLiteral("Picture range"));
    for (std::size_t i = 0; i < kToolButtons.size(); ++i) {
        auto* button = AddControl(new QToolButton(this), kToolButtons[i].controlId);
        button->setText(QString::fromLatin1(kToolButtons[i].text));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setAutoRaise(false);
        // m_tools is the base class's exclusive group, so exactly one tool stays checked once one
        // has been set.
        m_tools->addButton(button, static_cast<int>(i));
    }
    AddDrawArea();
    // The places the localisation file gives, for a file without the dialog's section.
    OkButton()->setGeometry(124, 304, 100, 28);
    CancelButton()->setGeometry(232, 304, 100, 28);
    m_drawArea->setGeometry(8, 48, 324, 248);
    // Tool buttons sit 40 pixels apart along the top, at x = 8, 48 and 88.
    for (std::size_t i = 0; i < kToolButtons.size(); ++i)
        ToolButton(kToolButtons[i].controlId)->setGeometry(8 + 40 * static_cast<int>(i), 8, 32, 32);
    resize(340, 340);
    connect(m_tools, &QButtonGroup::idClicked, this, [this](int) { OnModeCommand(); });
    // Comes after the fallback geometry, so a localisation file with this dialog's section can
    // still move and resize every control.
    Localize();
}

CPictureRangeDialog::~CPictureRangeDialog() = default;

QToolButton* CPictureRangeDialog::ToolButton(int controlId) const
{
    // A linear search by control id; an id that is not a tool gives null.
    for (QAbstractButton* button : m_tools->buttons())
        if (GetControlId(button) == controlId)
            return static_cast<QToolButton*>(button);
    return nullptr;
}

std::string CPictureRangeDialog::LastPictureName()
{
    return Last().name;
}

int CPictureRangeDialog::LastZoom()
{
    return Last().zoom;
}

void CPictureRangeDialog::ForgetLastPicture()
{
    Last() = LastPicture{};
}

int CPictureRangeDialog::exec()
{
    return IDCANCEL;
}

int CPictureRangeDialog::DoModalForItem(CInsertImageFrameItem* item)
{
    if (!HasPicture(item))
        return kFailed;
    // InitDialog reads m_item while RunModal runs, so it must be set before the loop starts.
    m_item = item;
    return RunModal();
}

void CPictureRangeDialog::OnInitDialog()
{
    // A setup step that throws an enumErrorID ends the dialog through Fail with result 3 instead
    // of leaving it half built.
    try {
        InitDialog();
    } catch (enumErrorID id) {
        Fail(id);
    }
}

void CPictureRangeDialog::InitDialog()
{
    setWindowIcon(ResourceIcon(kDialogIconId));
    for (const ToolButtonSpec& spec : kToolButtons) {
        QToolButton* button = ToolButton(spec.controlId);
        button->setIcon(ResourceIcon(spec.iconId));
        DressToolButton(button);
    }
    OkButton()->setToolTip(QString());
    CancelButton()->setToolTip(QString());
    // Must run before the view exists, because it reads OK and Cancel's places as localisation
    // left them.
    KeepButtonMargins();

    m_view = CRangePictureView::Create(this, m_drawArea->x(), m_drawArea->y());
    NullCheck(m_view, ErrorIdReported);
    // From here on the base class resizes the view with the window.
    SetPictureView(m_view);
    m_view->setToolTip(QString());
    m_view->SetFailureHandler([this](int id) { Fail(id); });
    m_view->resize(m_drawArea->size());
    m_view->SetItem(m_item);
    m_mode = 0;
    // setChecked does not emit idClicked, so the view is given the mode directly below.
    m_tools->button(m_mode)->setChecked(true);
    m_view->SetMode(m_mode);

    // PlaceWindow fixes the minimum size and applies the stored rectangle first, so growth is
    // measured from the window the user left.
    PlaceWindow();
    GrowToShowWholePicture();

    const SIZE picture = m_view->Geometry().GetPictureSize();
    // The stored zoom is used only when the picture name matches the last run's, and it is centred
    // on the picture. Any other picture is fitted to the view.
    if (const int zoom = Last().ZoomFor(m_item->GetImageFileName()); zoom > 0)
        m_view->SetZoom(zoom, picture.cx / 2, picture.cy / 2);
    else
        m_view->FitZoom();
    // Set last, so Remember skips a dialog whose setup threw.
    m_initialised = true;
}

void CPictureRangeDialog::GrowToShowWholePicture()
{
    // Uses the screen under the frame's centre, else the primary screen. With neither, the window
    // is left as it is.
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The width and height of the frame decoration. Room is the available area minus the
    // decoration and the current size, so growth never makes the frame larger than the work area.
    const QSize frame = frameGeometry().size() - size();
    const CPictureViewGeometry& geometry = m_view->Geometry();
    // A photo of either shape, whole at the smallest step.
    const SIZE growth = GrowthToShowPicture(
        geometry.GetPictureSize(), geometry.ZoomSteps().front(), SIZE{m_view->width(), m_view->height()},
        SIZE{area.width() - frame.width() - width(), area.height() - frame.height() - height()});
    // Growth is never negative, so both sides zero means the picture already fits or there is no
    // room.
    if (growth.cx <= 0 && growth.cy <= 0)
        return;
    resize(width() + growth.cx, height() + growth.cy);
    // Growing keeps the top-left corner, so the grown frame may reach past the work area; it is
    // moved back in and the controls are laid out again.
    const QRect grown = frameGeometry();
    const RECT placed = PlaceInsideWorkArea(
        RECT{grown.left(), grown.top(), grown.left() + grown.width(), grown.top() + grown.height()},
        RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()});
    move(placed.left, placed.top);
    LayoutControls();
}

Rect CPictureRangeDialog::ReadWindowRect() const
{
    return m_shell.Settings().GetRangeWindowRect();
}

void CPictureRangeDialog::WriteWindowRect(const Rect& rect)
{
    m_shell.Settings().SetRangeWindowRect(&rect);
}

void CPictureRangeDialog::ScrollPage(bool down)
{
    m_view->ScrollPage(true, down);
}

void CPictureRangeDialog::OnModeCommand()
{
    // -1 if no tool is checked. The view may not exist yet, because clicks can come before
    // InitDialog.
    m_mode = m_tools->checkedId();
    if (m_view)
        m_view->SetMode(m_mode);
}

void CPictureRangeDialog::accept()
{
    // A dialog that failed to start is ending with 3; OK must not write what it never showed.
    if (m_failed || !m_view || !m_item)
        return;
    RECT range{};
    m_view->GetRange(&range);
    // A refused range shows the message and keeps the dialog open for another try. An empty range
    // is written as an empty rectangle, meaning the whole picture.
    switch (CheckPictureRange(range)) {
    case RangeVerdict::Refuse:
        m_shell.ShowLocalizedMessage(kTooThinTextId, MB_ICONSTOP);
        return;
    case RangeVerdict::WriteEmpty:
        m_item->SetImageRange(RECT{});
        break;
    case RangeVerdict::Write:
        m_item->SetImageRange(range);
        break;
    }
    CSettingsDialog::accept();
}

void CPictureRangeDialog::Remember()
{
    // Runs at most once, and only for a dialog that finished setup and still has its view and
    // item.
    if (m_remembered || !m_initialised || !m_view || !m_item)
        return;
    m_remembered = true;
    Last() = LastPicture{m_item->GetImageFileName(), m_view->GetZoom()};
}

void CPictureRangeDialog::done(int result)
{
    // Runs before the base done, while the view and item still exist, however the dialog ends.
    Remember();
    CSettingsDialog::done(result);
}
