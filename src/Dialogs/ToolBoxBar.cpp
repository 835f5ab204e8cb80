/*
 * Builds and runs the tool-box side bar. Create first fills the bar with placeholder controls and
 * separators, then InitButtons applies the localized dialog layout and swaps the placeholders for
 * the item list, the position read-out, the radio tool buttons and the small push buttons, whose
 * clicks go to the shell as commands. Relayout places every control from geometry computed from
 * the bar's height and the font's text height. The page information is not a control: the bar
 * paints labels, separators and values itself over the info-area placeholder. The width stays
 * fixed and only the height varies, capped by the screen's work area. The floating frame's
 * rectangle is saved to the settings whenever it is moved or resized. m_initialised, set at the
 * end of InitButtons, decides whether showing and resizing lay out and refresh the bar.
 */
#include "Dialogs/ToolBoxBar.h"

#include "App/AppSettings.h"
#include "App/ZAVEditorDoc.h"
#include "Core/DialogLayout.h"
#include "Core/LocalizeScript.h"
#include "Dialogs/BarSupport.h"
#include "Dialogs/DialogShell.h"
#include "Dialogs/ItemListBox.h"
#include "Dialogs/PositionInfoArea.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "ImageProcessing/ImageIcon.h"
#include "Layout/LayoutManager.h"

#include <QDockWidget>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

// Uses the screen the widget is on, or the primary one if it has none. With no screen at all it
// returns 32767, so the height cap in ApplySizeLimits then sets no real limit.
int WorkAreaHeight(const QWidget* widget)
{
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().height() : 32767;
}

// The separator gets a control id so that Relayout can find it with FindControl and place it like
// any other control.
QFrame* MakeSeparator(QWidget* bar, int id)
{
    auto* line = new QFrame(bar);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    SetControlId(line, id);
    return line;
}

} // namespace

CToolBoxBar::CToolBoxBar(IDialogShell& shell, QWidget* parent)
    : QWidget(parent), m_shell(shell), m_keys(new BarKeyForwarder(shell, this))
{
    setObjectName(QStringLiteral("ToolBoxBar"));
    // The list and the read-out exist from the start; InitButtons puts them in place.
    m_itemList = new CItemListBox(shell);
    // The list's redraw requests pass through OnLayoutRedraw, so the read-out can refresh before
    // the request goes on to the shell.
    m_itemList->SetRedrawSink([this](int kind, CLayoutItem* item) { return OnLayoutRedraw(kind, item); });
    m_readOut = new CPositionInfoArea(shell);
}

CToolBoxBar::~CToolBoxBar()
{
    m_buttons.RemoveAll(true);
    // Not yet placed in the bar: nobody else deletes them.
    if (m_itemList && !m_itemList->parentWidget())
        delete m_itemList;
    if (m_readOut && !m_readOut->parentWidget())
        delete m_readOut;
}

// The docked and floating heights start at m_defaultHeight. InitButtons may replace them with the
// height from the localized dialog info. The method returns true in every case.
bool CToolBoxBar::Create(bool changeDockedSize)
{
    // The bar's dialog: every control as a placeholder that InitButtons replaces.
    for (const ToolButtonInfo& button : kToolButtons)
        AddPlaceholder(this, button.command, true);
    for (const ToolButtonInfo& button : kSmallButtons)
        AddPlaceholder(this, button.command, true);
    AddPlaceholder(this, kListId, false);
    AddPlaceholder(this, kReadOutId, false);
    QWidget* info = AddPlaceholder(this, kInfoAreaId, false);
    // The page information is the bar's own painting: the mouse goes through to it.
    info->setAttribute(Qt::WA_TransparentForMouseEvents);
    MakeSeparator(this, kSeparatorTopId);
    MakeSeparator(this, kSeparatorListId);
    MakeSeparator(this, kSeparatorInfoId);

    // The width is the same fixed value in both states; only the heights can change later.
    m_sizes.fixedWidth = kToolBoxWidth;
    m_sizes.minHeight = kToolBoxMinHeight;
    m_sizes.docked = QSize(kToolBoxWidth, m_defaultHeight);
    m_sizes.floating = QSize(kToolBoxWidth, m_defaultHeight);
    m_sizes.changeDockedSize = changeDockedSize;
    // ApplySizeLimits reads m_sizes, so it must run after they are filled.
    ApplySizeLimits();
    return true;
}

// Must run after Create, because ReplaceControl looks for the placeholders that Create added. A
// small button whose placeholder is missing is deleted again and never gets a click connection.
void CToolBoxBar::InitButtons()
{
    const std::string ini = m_shell.GetLocalizeIniPath();
    const QFont font = m_shell.GetUIFont();
    CWidgetDialogLayout target(this, &font);
    SetupDialogLayout(kDialogId, target, ini);

    // Once replaced in, the list and the read-out have a parent, so the destructor no longer
    // deletes them itself.
    ReplaceControl(this, kListId, m_itemList);
    m_itemList->SetColors(0x000000, 0xDCC8C8, 0xFFFFFF, 0x996633);
    ReplaceControl(this, kReadOutId, m_readOut);
    m_itemList->setFont(font);
    m_readOut->setFont(font);

    m_buttons.SetParent(this);
    // The radio buttons go into m_buttons instead of replacing placeholders, and Relayout places
    // them by index. Each click handler captures the command id, not the button pointer.
    for (const ToolButtonInfo& info : kToolButtons)
        m_buttons.Add(new CRadioButton(info.command, LoadBitmapResourcePicture(info.normal),
                                       LoadBitmapResourcePicture(info.checked),
                                       LoadBitmapResourcePicture(info.disabled)));
    for (int index = 0; index < m_buttons.GetCount(); ++index) {
        CRadioButton* button = m_buttons.GetAt(index);
        const int command = button->GetId();
        connect(button, &QAbstractButton::clicked, this, [this, command] { m_shell.RouteCommand(command); });
    }
    for (const ToolButtonInfo& info : kSmallButtons) {
        auto* button = new CBitmapPushButton(info.command, LoadBitmapResourcePicture(info.normal),
                                             LoadBitmapResourcePicture(info.checked),
                                             LoadBitmapResourcePicture(info.disabled));
        if (!ReplaceControl(this, info.command, button)) {
            delete button;
            continue;
        }
        const int command = info.command;
        connect(button, &QAbstractButton::clicked, this, [this, command] { m_shell.RouteCommand(command); });
    }

    CLocalizeScript texts(ini);
    int captionId = 0, width = 0, height = 0;
    // Applies only when the localized script has info for the dialog; otherwise the height and the
    // title keep what they had. A dialog height below kToolBoxMinHeight is raised to it.
    if (texts.GetDialogInfo(kDialogId, captionId, width, height)) {
        m_defaultHeight = std::max(height, kToolBoxMinHeight);
        m_sizes.docked.setHeight(m_defaultHeight);
        m_sizes.floating.setHeight(m_defaultHeight);
        std::string caption;
        texts.GetCaption(captionId, caption);
        setWindowTitle(QString::fromStdString(caption));
        AdoptFrameTitle();
    }
    ApplyBarToolTips(this);
    m_keys->Watch(this);
    // The flag is set before resize so that any resize event already lays the bar out. Relayout is
    // then called directly as well, because a resize to the current size sends no event. The first
    // tool button starts selected.
    m_initialised = true;
    resize(kToolBoxWidth, m_defaultHeight);
    Relayout();
    m_buttons.Select(0, true);
}

QSize CToolBoxBar::CalcDynamicLayout(int length, unsigned mode)
{
    // The work-area height is passed in as the bound for the computed size.
    return ::CalcDynamicLayout(m_sizes, length, mode, WorkAreaHeight(this));
}

void CToolBoxBar::ApplySizeLimits()
{
    // The floating frame may only stretch the bar vertically.
    setFixedWidth(CalcDynamicLayout(0, LM_HORZ).width());
    setMinimumHeight(m_sizes.minHeight);
    // std::max keeps the maximum at or above the minimum even on a screen shorter than the bar's
    // minimum height.
    setMaximumHeight(std::max(m_sizes.minHeight, WorkAreaHeight(this)));
}

void CToolBoxBar::AdoptFrameTitle()
{
    AdoptDockFrameTitle(this);
}

bool CToolBoxBar::event(QEvent* event)
{
    // Docking or floating the bar changes its parent, so the title is taken over again by the new
    // frame.
    if (event->type() == QEvent::ParentChange)
        AdoptFrameTitle();
    return QWidget::event(event);
}

// The geometry is computed from the current height alone. The loop expects five tool buttons and
// five entries in kSmallButtons; a button or control that is not present is skipped. After placing
// the controls, the info texts are measured again and the read-out is repainted.
void CToolBoxBar::Relayout()
{
    const int textHeight = QFontMetrics(m_shell.GetUIFont()).height();
    const ToolBoxGeometry g = CalcToolBoxGeometry(height(), textHeight, kBarEdge);
    for (int i = 0; i < 5; ++i) {
        if (CRadioButton* button = m_buttons.GetAt(i))
            button->setGeometry(g.toolButtons[i]);
        if (QWidget* button = FindControl(this, kSmallButtons[i].command))
            button->setGeometry(g.smallButtons[i]);
    }
    const std::pair<int, QRect> places[] = {
        {kSeparatorTopId, g.separatorTop},   {kInfoAreaId, g.infoArea},
        {kSeparatorInfoId, g.separatorInfo}, {kReadOutId, g.readOut},
        {kSeparatorListId, g.separatorList}, {kListId, g.list},
    };
    for (const auto& [id, place] : places)
        if (QWidget* control = FindControl(this, id))
            control->setGeometry(place);
    if (FindControl(this, kInfoAreaId))
        UpdateItemInfo(0);
    RedrawPositionInfo(0);
    update();
}

void CToolBoxBar::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Hidden, the bar heard of no change: it shows the page as it is now.
    if (m_initialised) {
        // While hidden the bar got no updates, so the list is rebuilt (argument 1) and the page
        // info is recomputed.
        UpdateItemList(1);
        UpdateItemInfo(0);
    }
}

void CToolBoxBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Resizes while the window is minimized or maximized are not stored, so those states cannot
    // overwrite the normal rectangle. StoreFrameRect checks the dock frame itself again.
    if (QWidget* frame = window(); !(frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        StoreFrameRect();
    if (m_initialised)
        Relayout();
}

// Stores only when the bar sits in a floating dock frame. The settings rectangle holds right and
// bottom as left plus width and top plus height: left 10 and width 200 give right 210.
void CToolBoxBar::StoreFrameRect()
{
    QDockWidget* frame = FloatingFrameOf(this);
    if (!frame || (frame->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        return;
    const QRect r = frame->frameGeometry();
    const Rect rect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    m_shell.Settings().SetToolBoxWindowRect(&rect);
}

void CToolBoxBar::OnBarFrameMoved()
{
    StoreFrameRect();
}

void CToolBoxBar::SetBarHeight(int height)
{
    // The height is clamped to the minimum, and the resize then triggers Relayout through
    // resizeEvent.
    m_defaultHeight = std::max(height, kToolBoxMinHeight);
    m_sizes.docked.setHeight(m_defaultHeight);
    m_sizes.floating.setHeight(m_defaultHeight);
    resize(kToolBoxWidth, m_defaultHeight);
}

// Rebuilds the page texts from the active document, or from null when there is none, then works
// out three text columns inside the frame. The separator column is centred. The labels end 2
// pixels before it and the values start 2 pixels after it.
void CToolBoxBar::UpdateItemInfo(int erase)
{
    QWidget* area = FindControl(this, kInfoAreaId);
    if (!area)
        return;
    CZAVEditorDoc* document = m_shell.GetActiveEditorDoc();
    const CLocalizeScript texts(m_shell.GetLocalizeIniPath());
    if (document) {
        const PageInfoSource source = GetPageInfoSource(*document);
        m_pageInfo = MakePageInfoTexts(&source, m_shell.Settings().GetUnit(), texts);
    } else {
        m_pageInfo = MakePageInfoTexts(nullptr, 0, texts);
    }

    const QRect r = area->geometry().adjusted(2, 2, -1, -2);
    const QFontMetrics metrics(m_shell.GetUIFont());
    std::string separator;
    texts.GetCaption(183, separator);
    const int separatorWidth = metrics.horizontalAdvance(QString::fromStdString(separator));
    const int separatorLeft = r.left() + (r.width() - separatorWidth) / 2;
    m_separatorRect = QRect(separatorLeft, r.top(), separatorWidth, r.height());
    int widest = 0;
    // labels holds one line per entry separated by '\n'; the widest line sets how far left the
    // label column must start.
    for (const QString& label : QString::fromStdString(m_pageInfo.labels).split('\n'))
        widest = std::max(widest, metrics.horizontalAdvance(label));
    const int labelRight = separatorLeft - 2;
    // Labels start at most one sixth of the width in, and further left only when they need the
    // room, but never left of r. Example: r.left 2, width 120, separator 6 wide: separatorLeft 59,
    // labelRight 57, sixth at 22. Labels 40 wide give min(17, 22), so they start at 17.
    const int labelLeft = std::max(r.left(), std::min(labelRight - widest, r.left() + r.width() / 6));
    m_labelRect = QRect(QPoint(labelLeft, r.top()), QPoint(labelRight, r.bottom()));
    m_valueRect = QRect(QPoint(separatorLeft + separatorWidth + 2, r.top()), r.bottomRight());
    (void)erase;
    // Only the info area is repainted.
    update(area->geometry());
}

void CToolBoxBar::RedrawPositionInfo(int /*erase*/)
{
    if (m_readOut)
        m_readOut->update();
}

// Uses the rectangles and texts that UpdateItemInfo last stored. Qt::TextDontClip lets text longer
// than its column run past it.
void CToolBoxBar::paintEvent(QPaintEvent*)
{
    QWidget* area = FindControl(this, kInfoAreaId);
    if (!area)
        return;
    QPainter painter(this);
    const QRect a = area->geometry();
    const QColor shadow = palette().color(QPalette::Mid);
    const QColor light = palette().color(QPalette::Light);
    // An etched frame: shadow outline, highlight one pixel outside it.
    painter.setPen(light);
    painter.drawRect(a.adjusted(1, 1, 0, 0));
    painter.setPen(shadow);
    painter.drawRect(a.adjusted(0, 0, -1, -1));
    painter.setFont(m_shell.GetUIFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const int flags = Qt::TextDontClip;
    painter.drawText(m_labelRect, flags | Qt::AlignLeft, QString::fromStdString(m_pageInfo.labels));
    painter.drawText(m_separatorRect, flags | Qt::AlignHCenter,
                     QString::fromStdString(m_pageInfo.separators));
    painter.drawText(m_valueRect, flags | Qt::AlignLeft, QString::fromStdString(m_pageInfo.values));
}

void CToolBoxBar::keyPressEvent(QKeyEvent* event)
{
    // The item list hands its arrow keys here: they move the page's items.
    m_shell.ForwardKeyToView(*event);
}

int CToolBoxBar::OnLayoutRedraw(int kind, CLayoutItem* item)
{
    // Kinds 1 and 2 also repaint the read-out. Every kind is passed on to the shell, and its
    // answer is returned to the list.
    if (kind == 1 || kind == 2)
        RedrawPositionInfo(0);
    return m_shell.SendLayoutRedraw(kind, item);
}

void CToolBoxBar::UpdateItemList(int rebuild)
{
    if (!m_itemList)
        return;
    CLayoutManager* layout = m_shell.GetLayoutManager();
    // Without a layout manager the list is given a null item list. A nonzero rebuild requests a
    // full rebuild.
    m_itemList->SetItemList(layout ? &layout->GetItems() : nullptr);
    m_itemList->UpdateList(rebuild != 0);
}

void CToolBoxBar::SetCurrentItem(CLayoutItem* item)
{
    if (m_itemList)
        m_itemList->SetAnchor(item);
}

CLayoutItem* CToolBoxBar::FindFirstSelectedItem()
{
    return m_itemList ? m_itemList->FindFirstSelectedItem() : nullptr;
}

void CToolBoxBar::SelectTool(int tool)
{
    // A tool with no button (negative index) changes no selection, but it is still stored as the
    // drag state's current tool.
    const int index = ToolButtonIndex(tool);
    if (index >= 0)
        m_buttons.Select(index, true);
    if (CLayoutManager* layout = m_shell.GetLayoutManager())
        layout->GetDragState().currentTool = tool;
}
