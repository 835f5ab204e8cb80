/*
 * Builds the two wizard pages that set up a new layout's paper. One is for a single layout (paper
 * size, printable area, auto cutter and direction) and one is for a camera layout (direction
 * only). Every control is tagged with a control id, and that id is how localisation, the
 * placeholders and PaintPage find it. initializePage loads the stored defaults into the controls,
 * and OnPaperChanged limits the area choices to what the chosen paper offers. validatePage asks
 * the shell for the new layout and then stores the choices back as the next run's defaults.
 */
#include "Dialogs/PaperPages.h"

#include "App/AppSettings.h"
#include "Core/LocalizeScript.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/WidgetDialogLayout.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>

#include <vector>

namespace {

// Creates one radio button per control id and adds it to a new exclusive group. Each button's
// group id is its position in the list, so checkedId() is 0..n-1 in list order, or -1 when nothing
// is checked. Example: {1034, 1035} gives ids 0 and 1.
QButtonGroup* RadioGroup(QWidget* page, std::initializer_list<int> controlIds)
{
    auto* group = new QButtonGroup(page);
    int index = 0;
    for (const int controlId : controlIds) {
        auto* radio = new QRadioButton(page);
        SetControlId(radio, controlId);
        group->addButton(radio, index++);
    }
    return group;
}

// Checks the button with group id `id`. For an id with no button, such as -1 or a stored value out
// of range, it clears the group instead.
void SetChecked(QButtonGroup* group, int id)
{
    if (QAbstractButton* button = group->button(id)) {
        button->setChecked(true);
        return;
    }
    // No value: no button of the group is checked.
    if (QAbstractButton* checked = group->checkedButton()) {
        // An exclusive group does not let its checked button be unchecked directly, so exclusivity
        // is lifted for that one step and then restored.
        group->setExclusive(false);
        checked->setChecked(false);
        group->setExclusive(true);
    }
}

void AddControl(QWidget* widget, int controlId)
{
    SetControlId(widget, controlId);
}

// Creates the direction group box and the two picture placeholders that both pages share;
// PaintPage draws the direction pictures at those placeholders.
void AddDirectionControls(QWidget* page)
{
    AddControl(new QGroupBox(page), 2030);
    for (const int placeholder : {2010, 2011})
        AddControl(new QWidget(page), placeholder);
}

} // namespace

// The auto cutter only counts while the setting that shows it is nonzero, so a checked but hidden
// box cannot change the margin mode.
int MarginModeOf(int area, int paper, bool autoCutter, int showAutoCutter)
{
    return MarginModeOfArea(area, paper, autoCutter && showAutoCutter != 0);
}

// ---------------------------------------------------------------------------
// CPaperSettingDialog

namespace {

// The side picture shows a page of the direction chosen (1 landscape).
constexpr int kPortraitSidePicture = 409;
// Compared with the direction group's checked id, which is the button's position: 1034 is id 0 and
// 1035 is id 1.
constexpr int kLandscapeSidePicture = 528;
constexpr int kLandscape = 1;

} // namespace

CPaperSettingDialog::CPaperSettingDialog(IDialogShell& shell)
    : CWizardDialog(shell, 132, 29, kPortraitSidePicture)
{
    auto* paperLabel = new QLabel(this);
    AddControl(paperLabel, 1300);
    m_papers = new QComboBox(this);
    AddControl(m_papers, 1340);
    paperLabel->setBuddy(m_papers);
    AddControl(new QGroupBox(this), 2031);
    m_area = RadioGroup(this, {1030, 1031, 1032, 1033});
    m_autoCutter = new QCheckBox(this);
    AddControl(m_autoCutter, 1102);
    for (const int placeholder : {2012, 2013, 2014, 2015})
        AddControl(new QWidget(this), placeholder);
    AddDirectionControls(this);
    m_direction = RadioGroup(this, {1034, 1035});
    // Any toggle, including one made by initializePage, swaps the side picture to match the
    // checked direction.
    connect(m_direction, &QButtonGroup::idToggled, this, [this](int, bool) {
        SetSidePicture(m_direction->checkedId() == kLandscape ? kLandscapeSidePicture : kPortraitSidePicture);
    });
    // m_filling is set while initializePage refills the list, so clear() and addItem() do not run
    // OnPaperChanged against a half-built list.
    connect(m_papers, &QComboBox::currentIndexChanged, this, [this] {
        if (m_filling)
            return;
        OnPaperChanged();
        // Lets the wizard re-ask isComplete, which turns false when no paper is selected.
        emit completeChanged();
    });
}

void CPaperSettingDialog::initializePage()
{
    AppSettings& settings = m_shell.Settings();
    // A stored direction with no matching button leaves both direction buttons unchecked; see
    // SetChecked.
    SetChecked(m_direction, settings.GetSingleZAVDefaultPaperDirection());

    std::vector<PaperSizeEntry> papers;
    CLocalizeScript(m_shell.GetLocalizeIniPath()).GetPaperSizeString(papers);
    m_filling = true;
    m_papers->clear();
    // Starts on the first paper, or on -1 when the localisation gives no papers, which keeps the
    // page incomplete. When several entries carry the stored paper id, the last one wins.
    int selection = papers.empty() ? -1 : 0;
    for (const PaperSizeEntry& entry : papers) {
        m_papers->addItem(QString::fromStdString(entry.name), entry.paperId);
        if (entry.paperId == settings.GetSingleZAVDefaultPaperSize())
            selection = m_papers->count() - 1;
    }
    m_papers->setCurrentIndex(selection);
    m_filling = false;

    const int margin = settings.GetSingleZAVDefaultPaperMargin();
    // AreaOfMarginMode turns the stored margin mode back into an area button id, and an unknown
    // area leaves every area button unchecked.
    SetChecked(m_area, AreaOfMarginMode(margin));
    // While the auto cutter is not shown its check box is only hidden, not unchecked; MarginModeOf
    // ignores it in that case.
    if (settings.GetShowAutoCutter() == 0)
        m_autoCutter->hide();
    else
        m_autoCutter->setChecked(margin == 4);
    // Runs once by hand because m_filling blocked the change signal during the refill.
    OnPaperChanged();
    emit completeChanged();
}

void CPaperSettingDialog::OnPaperChanged()
{
    // With no paper selected, the area buttons keep their current enabled state.
    if (m_papers->currentIndex() < 0)
        return;
    const int paper = m_papers->currentData().toInt();
    const int area = m_area->checkedId();
    // An area the paper does not offer gives way to maximum, else standard,
    // else roll paper: the first of them the paper offers.
    int replaced = area;
    // Example: the stored area is roll paper and the new paper offers only standard and maximum,
    // so maximum is picked. When the paper offers none of the three, the area is left as it was.
    if (area >= 0 && !IsAreaOffered(paper, area))
        for (const int candidate : {kAreaMaximum, kAreaStandard, kAreaRollPaper})
            if (IsAreaOffered(paper, candidate)) {
                replaced = candidate;
                break;
            }
    for (QAbstractButton* button : m_area->buttons())
        button->setEnabled(IsAreaOffered(paper, m_area->id(button)));
    m_autoCutter->setEnabled(IsAreaOffered(paper, kAreaRollPaper));
    // The redraw is needed only when the check moved. PaintPage picks the direction pictures from
    // whether roll paper is checked.
    if (replaced != area) {
        SetChecked(m_area, replaced);
        // The direction pictures differ for roll paper.
        const QWidget* pictures = Control(2010);
        const QWidget* firstRadio = Control(1034);
        const QWidget* box = Control(2030);
        if (pictures && firstRadio && box)
            update(QRect(pictures->pos(), QPoint(firstRadio->x(), box->geometry().bottom() - 3)));
    }
}

bool CPaperSettingDialog::isComplete() const
{
    return m_papers->currentIndex() >= 0;
}

bool CPaperSettingDialog::validatePage()
{
    // Without a paper nothing is made or stored.
    if (m_papers->currentIndex() < 0)
        return false;
    AppSettings& settings = m_shell.Settings();
    const int paper = m_papers->currentData().toInt();
    const int direction = m_direction->checkedId();
    const int margin =
        MarginModeOf(m_area->checkedId(), paper, m_autoCutter->isChecked(), settings.GetShowAutoCutter());
    // The layout is made first. The defaults stored below are the same paper, direction and margin
    // mode that built it.
    m_shell.NewSingleLayout(paper, direction, margin);
    m_shell.SetDSCLayout(0);
    settings.SetSingleZAVDefaultPaperSize(paper);
    settings.SetSingleZAVDefaultPaperDirection(direction);
    settings.SetSingleZAVDefaultPaperMargin(margin);
    return true;
}

// Picture pairs depend on the area: roll paper uses a different icon at each direction
// placeholder. The area pictures are always the same.
void CPaperSettingDialog::PaintPage(QPainter& painter)
{
    const bool roll = m_area->checkedId() == kAreaRollPaper;
    DrawIconAt(painter, roll ? 256 : 252, 2010);
    DrawIconAt(painter, roll ? 255 : 253, 2011);
    DrawBitmapAt(painter, 414, 2012);
    DrawBitmapAt(painter, 415, 2013);
    DrawBitmapAt(painter, 416, 2014);
    DrawIconAt(painter, 254, 2015);
}

// ---------------------------------------------------------------------------
// CDSCPaperSettingDialog

CDSCPaperSettingDialog::CDSCPaperSettingDialog(IDialogShell& shell) : CWizardDialog(shell, 505, 29, 527)
{
    auto* note = new QLabel(this);
    note->setWordWrap(true);
    AddControl(note, 1300);
    AddDirectionControls(this);
    // The camera page offers only a direction; its group ids, like the paper page's, are 0 and 1.
    m_direction = RadioGroup(this, {1034, 1035});
}

void CDSCPaperSettingDialog::initializePage()
{
    SetChecked(m_direction, m_shell.Settings().GetDSCZAVDefaultPaperDirection());
}

// Makes the camera layout, stores the direction as its default and then flags the shell for a
// camera layout, where the paper page sets 0.
bool CDSCPaperSettingDialog::validatePage()
{
    const int direction = m_direction->checkedId();
    m_shell.NewDSCLayout(direction);
    m_shell.Settings().SetDSCZAVDefaultPaperDirection(direction);
    m_shell.SetDSCLayout(1);
    return true;
}

void CDSCPaperSettingDialog::PaintPage(QPainter& painter)
{
    DrawIconAt(painter, 252, 2010);
    DrawIconAt(painter, 253, 2011);
}
