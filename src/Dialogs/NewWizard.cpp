/*
 * Builds the new-document wizard: a QWizard whose pages derive from CWizardDialog. Each page is
 * laid out from the localize file whenever it becomes current, and paints a white title band
 * beside a banner bitmap and an optional bottom-left side picture before its own drawing.
 * CNewWizard::Prepare picks the pages by start mode, gives the buttons control ids so the layout
 * can caption them, and routes each page change to the page's OnSetActive. The start page chooses
 * the next page from its radio buttons, hides the choice the editable frame type rules out and
 * closes the gap, writes the show-at-startup setting on Next and restores it on Cancel.
 */
#include "Dialogs/NewWizard.h"

#include "App/AppSettings.h"
#include "Core/DialogLayout.h"
#include "Core/LocalizeScript.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/PaperPages.h"
#include "Dialogs/SelectExistsLayoutDialog.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/ImageIcon.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

#include <algorithm>

namespace {

// The platform's multiply-divide: rounded half away from zero.
int MulDiv(int number, int numerator, int denominator)
{
    // Works in 64 bits so the product cannot overflow int; for example 9 points at 96 over 72
    // gives 864, plus 36 is 900, over 72 is 12.
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

QString CaptionText(const std::string& localizeIniPath, int textId)
{
    std::string text;
    CLocalizeScript(localizeIniPath).GetCaption(textId, text);
    return QString::fromStdString(text);
}

// A widget that only marks a position by control id; the layout places it and the Draw helpers
// paint at its top left.
QWidget* Placeholder(QWidget* page, int controlId)
{
    auto* widget = new QWidget(page);
    SetControlId(widget, controlId);
    return widget;
}

} // namespace

// ---------------------------------------------------------------------------
// CWizardDialog

CWizardDialog::CWizardDialog(IDialogShell& shell, int dialogId, int titleCaption, int sidePictureId)
    : m_shell(shell), m_dialogId(dialogId), m_sidePictureId(sidePictureId)
{
    m_pageTitle = CaptionText(shell.GetLocalizeIniPath(), titleCaption);
}

QFont CWizardDialog::TitleFont(const std::string& localizeIniPath)
{
    QFont font;
    LocalizeFontInfo info;
    // Font 2 from the localize file gives face and point size; points become pixels at 96 per
    // inch, never below 1. Without that entry the default family is kept, still made bold.
    if (CLocalizeScript(localizeIniPath).GetFont(2, info)) {
        font.setFamily(QString::fromStdString(info.faceName));
        font.setPixelSize(std::max(1, MulDiv(info.pointSize, 96, 72)));
    }
    font.setBold(true);
    return font;
}

void CWizardDialog::OnSetActive()
{
    const std::string path = m_shell.GetLocalizeIniPath();
    int caption = 0, x = 0, y = 0, width = 0, height = 0;
    // The size is taken only when the localize file gives a positive width and height; otherwise
    // the page keeps its current size.
    if (CLocalizeScript(path).GetControlInfo(100, m_dialogId, caption, x, y, width, height) && width > 0 &&
        height > 0)
        setFixedSize(width, height);
    const QFont font = m_shell.GetUIFont();
    CWidgetDialogLayout target(this, &font);
    SetupDialogLayout(m_dialogId, target, path);
    // Repaints so the banner and pictures match the new layout.
    update();
}

QWidget* CWizardDialog::Control(int controlId) const
{
    // findChildren searches all descendants, so nested controls are found too; the first with the
    // id wins, and null comes back when none has it.
    for (QWidget* child : findChildren<QWidget*>())
        if (GetControlId(child) == controlId)
            return child;
    return nullptr;
}

CNewWizard* CWizardDialog::Sheet() const
{
    return qobject_cast<CNewWizard*>(wizard());
}

void CWizardDialog::DrawIconAt(QPainter& painter, int iconId, int placeholderId)
{
    // Nothing is drawn when the placeholder or the resource is missing; the picture goes at the
    // placeholder's top left.
    const QWidget* place = Control(placeholderId);
    const CImageIcon icon = LoadIconResourcePicture(iconId);
    if (place && !icon.IsNull())
        painter.drawImage(place->pos(), icon.GetPicture());
}

void CWizardDialog::DrawBitmapAt(QPainter& painter, int bitmapId, int placeholderId)
{
    const QWidget* place = Control(placeholderId);
    const QImage bitmap = LoadBitmapResourcePicture(bitmapId);
    if (place && !bitmap.isNull())
        painter.drawImage(place->pos(), bitmap);
}

void CWizardDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int right = width();
    const int bottom = height();
    // The banner is right-aligned at the top and the width left of it becomes a white band holding
    // the title. With width 500 and a 300-pixel banner, the band is 200 wide and the text runs
    // from x 10 to 200, centred vertically.
    const QImage banner = LoadBitmapResourcePicture(405);
    if (!banner.isNull()) {
        const int bandWidth = right - banner.width();
        painter.drawImage(bandWidth, 0, banner);
        painter.fillRect(0, 0, bandWidth, banner.height(), Qt::white);
        // The painter's font is restored so PaintPage starts from the default font.
        const QFont previous = painter.font();
        painter.setFont(TitleFont(m_shell.GetLocalizeIniPath()));
        painter.setPen(Qt::black);
        painter.drawText(QRect(10, 0, bandWidth - 10, banner.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_pageTitle);
        painter.setFont(previous);
    }
    // The side picture sits at the bottom left; the column above it, from below the banner or from
    // the top without one, is filled white at the picture's width.
    const QImage side = m_sidePictureId ? LoadBitmapResourcePicture(m_sidePictureId) : QImage();
    if (!side.isNull()) {
        const int top = banner.isNull() ? 0 : banner.height();
        painter.fillRect(0, top, side.width(), bottom - top - side.height(), Qt::white);
        painter.drawImage(0, bottom - side.height(), side);
    }
    // Each page draws its own pictures last, on top of the frame.
    PaintPage(painter);
}

void CWizardDialog::SetSidePicture(int sidePictureId)
{
    // An unchanged picture causes no repaint.
    if (sidePictureId == m_sidePictureId)
        return;
    m_sidePictureId = sidePictureId;
    update();
}

// ---------------------------------------------------------------------------
// CSelectStartDialog

CSelectStartDialog::CSelectStartDialog(IDialogShell& shell) : CWizardDialog(shell, 131, 31, 407)
{
    // Control ids tie these widgets to their positions and captions in the localize layout. The
    // three placeholders mark where the choices' icons go: 2022 for photo, 2024 for camera, 2023
    // for existing.
    auto* question = new QLabel(this);
    SetControlId(question, 1019);
    m_photo = new QRadioButton(this);
    m_camera = new QRadioButton(this);
    m_existing = new QRadioButton(this);
    SetControlId(m_photo, 1020);
    SetControlId(m_camera, 1022);
    SetControlId(m_existing, 1021);
    auto* group = new QButtonGroup(this);
    group->addButton(m_photo);
    group->addButton(m_camera);
    group->addButton(m_existing);
    m_showAtNextStart = new QCheckBox(this);
    SetControlId(m_showAtNextStart, 1101);
    Placeholder(this, 2022);
    Placeholder(this, 2024);
    Placeholder(this, 2023);
}

void CSelectStartDialog::initializePage()
{
    AppSettings& settings = m_shell.Settings();
    // The starting value is kept so Cancel can put it back after validatePage has written a new
    // one.
    m_showValue = settings.GetShowNewWizardOnStartUp();
    m_showAtNextStart->setChecked(m_showValue != 0);
    m_initialShowValue = m_showValue;
    const int frameType = settings.GetEditableFrameType();
    // Frame type 1 offers only camera and existing, with camera preselected; 2 offers photo and
    // existing; any other value keeps all three with photo selected.
    if (frameType == 1) {
        m_camera->setChecked(true);
        m_camera->setFocusPolicy(Qt::StrongFocus);
        m_photo->hide();
    } else {
        m_photo->setChecked(true);
        if (frameType == 2)
            m_camera->hide();
    }
    // Lets the wizard's reject know this page has run, so Cancel restores the setting only then.
    m_initialized = true;
}

void CSelectStartDialog::MoveUp(int controlId, int pictureId, int aboveId)
{
    QWidget* control = Control(controlId);
    QWidget* picture = Control(pictureId);
    const QWidget* above = Control(aboveId);
    if (!control || !picture || !above)
        return;
    // Moves the control and its picture up by half the distance to the control above: with the
    // control at y 100 and the one above at 60, both move up 20.
    const int half = (control->y() - above->y()) / 2;
    control->move(control->x(), control->y() - half);
    picture->move(picture->x(), picture->y() - half);
}

void CSelectStartDialog::MoveDown(int controlId, int pictureId, int belowId)
{
    QWidget* control = Control(controlId);
    QWidget* picture = Control(pictureId);
    const QWidget* below = Control(belowId);
    if (!control || !picture || !below)
        return;
    // Moves the control and its picture down by half the gap to the control below, so a choice
    // next to a hidden one takes the middle.
    const int half = (below->y() - control->y()) / 2;
    control->move(control->x(), control->y() + half);
    picture->move(picture->x(), picture->y() + half);
}

void CSelectStartDialog::OnSetActive()
{
    // The shifts come after the base layout so they start from the positions it sets.
    CWizardDialog::OnSetActive();
    // One choice hidden: the others close the gap it leaves.
    const int frameType = m_shell.Settings().GetEditableFrameType();
    if (frameType == 1) {
        // With photo hidden, existing moves first, halfway toward camera's current place, and only
        // then camera moves halfway toward photo's place.
        MoveUp(1021, 2023, 1022);
        MoveUp(1022, 2024, 1020);
    } else if (frameType == 2) {
        // With camera hidden, photo moves down halfway toward it and existing moves up halfway
        // toward it.
        MoveDown(1020, 2022, 1022);
        MoveUp(1021, 2023, 1022);
    }
}

bool CSelectStartDialog::validatePage()
{
    // The setting is written as soon as Next leaves this page.
    m_showValue = m_showAtNextStart->isChecked() ? 1 : 0;
    m_shell.Settings().SetShowNewWizardOnStartUp(m_showValue);
    return true;
}

int CSelectStartDialog::nextId() const
{
    if (m_camera->isChecked())
        return kCameraPaperPage;
    if (m_existing->isChecked())
        return kExistingPage;
    // Photo, or no choice at all, leads to the paper page.
    return kPaperPage;
}

void CSelectStartDialog::OnCancel()
{
    m_shell.Settings().SetShowNewWizardOnStartUp(m_initialShowValue);
}

void CSelectStartDialog::PaintPage(QPainter& painter)
{
    const int frameType = m_shell.Settings().GetEditableFrameType();
    // Icons follow the choices shown: photo's icon is skipped for type 1 and camera's for type 2.
    if (frameType != 1)
        DrawIconAt(painter, 250, 2022);
    if (frameType != 2)
        DrawIconAt(painter, 257, 2024);
    DrawIconAt(painter, 251, 2023);
}

// ---------------------------------------------------------------------------
// CNewWizard

CNewWizard::CNewWizard(IDialogShell& shell, QWidget* owner) : QWizard(owner), m_shell(shell), m_owner(owner)
{
    setObjectName(QStringLiteral("NewWizard"));
    connect(this, &QWizard::currentIdChanged, this, &CNewWizard::OnPageChanged);
    // Every end of the wizard, Finish or Cancel, triggers the shell's initial frame update.
    connect(this, &QDialog::finished, this, [this] { m_shell.InitialFrameUpdate(); });
}

void CNewWizard::Prepare(int startMode)
{
    m_startMode = startMode;
    // The full wizard stands on its own in the task bar while the main window
    // is still hidden; the single pages belong to the main window. No close
    // button: the wizard ends by Finish or Cancel.
    const Qt::WindowFlags frame = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (startMode == 0)
        setParent(nullptr, Qt::Window | frame);
    else
        setParent(m_owner, Qt::Dialog | frame);
    // IndependentPages makes initializePage run only on a page's first visit, so returning by Back
    // does not reload the start page's settings.
    setWizardStyle(QWizard::ClassicStyle);
    setOptions(QWizard::IndependentPages | QWizard::NoBackButtonOnStartPage);

    IDialogShell& shell = m_shell;
    // Mode 0 builds the whole flow from the start page; modes 1 to 3 build a wizard of that single
    // page; any other mode adds no page.
    switch (startMode) {
    case 0:
        setPage(kStartPage, new CSelectStartDialog(shell));
        setPage(kPaperPage, new CPaperSettingDialog(shell));
        setPage(kCameraPaperPage, new CDSCPaperSettingDialog(shell));
        setPage(kExistingPage, new CSelectExistsLayoutDialog(shell));
        break;
    case 1:
        setPage(kPaperPage, new CPaperSettingDialog(shell));
        break;
    case 2:
        setPage(kCameraPaperPage, new CDSCPaperSettingDialog(shell));
        break;
    case 3:
        setPage(kExistingPage, new CSelectExistsLayoutDialog(shell));
        break;
    default:
        break;
    }

    // Control ids on the buttons let SetupDialogLayout find and caption them like any other
    // control.
    const std::pair<QWizard::WizardButton, int> buttons[] = {{QWizard::BackButton, kWizardBackId},
                                                             {QWizard::NextButton, kWizardNextId},
                                                             {QWizard::FinishButton, kWizardFinishId},
                                                             {QWizard::CancelButton, kWizardCancelId}};
    for (const auto& [which, id] : buttons)
        SetControlId(button(which), id);
    const QFont font = m_shell.GetUIFont();
    CWidgetDialogLayout target(this, &font);
    SetupDialogLayout(100, target, m_shell.GetLocalizeIniPath());
    // The wizard sets its buttons' texts again on every page change.
    for (const auto& [which, id] : buttons)
        setButtonText(which, button(which)->text());
}

int CNewWizard::DoModal(int startMode)
{
    Prepare(startMode);
    return exec();
}

void CNewWizard::ShowPage(int index)
{
    // Nothing happens for a page this wizard lacks or for the one already shown.
    if (!page(index) || currentId() == index)
        return;
    const QList<int> visited = visitedIds();
    // A page already passed through is reached by stepping back until it is current.
    if (visited.contains(index)) {
        while (currentId() != index)
            back();
        return;
    }
    // Forward to a page the current one does not lead to: restart from it.
    setStartId(index);
    restart();
}

void CNewWizard::reject()
{
    // A property sheet's cancel reaches every page it initialised.
    if (auto* start = qobject_cast<CSelectStartDialog*>(page(kStartPage)); start && start->IsInitialized())
        start->OnCancel();
    QWizard::reject();
}

void CNewWizard::OnPageChanged(int id)
{
    // Pages that are not CWizardDialog get no layout step.
    if (auto* wizardPage = qobject_cast<CWizardDialog*>(page(id)))
        wizardPage->OnSetActive();
}
