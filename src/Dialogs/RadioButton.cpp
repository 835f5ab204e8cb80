/*
 * Implements picture radio buttons that take over a placeholder control in a dialog, and a manager
 * that keeps one of its buttons current. A button paints its face colour, then one of its three
 * pictures chosen by its pressed, enabled and checked state, then a raised or sunken two-ring
 * bevel. A click asks the button's manager to select it; the manager checks the new button,
 * unchecks the old one and keeps the current index right through removals. Button and manager
 * point at each other, and each side clears that link before the pointer could dangle.
 */
#include "Dialogs/RadioButton.h"

#include "Dialogs/WidgetDialogLayout.h"

#include <QPainter>
#include <QPalette>

#include <algorithm>

namespace {

// Searches every descendant of parent, not only direct children, and returns the first widget
// other than except that carries the id, or nullptr.
QWidget* FindControl(QWidget* parent, int id, const QWidget* except)
{
    for (QWidget* child : parent->findChildren<QWidget*>()) {
        if (child != except && GetControlId(child) == id)
            return child;
    }
    return nullptr;
}

} // namespace

CRadioButton::CRadioButton(int controlId, QImage normal, QImage checked, QImage disabled)
    : m_controlId(controlId), m_normal(std::move(normal)), m_checkedPicture(std::move(checked)),
      m_disabled(std::move(disabled))
{
    // A default-constructed palette holds the application palette at this moment, so a later
    // palette change is not picked up.
    const QPalette palette;
    m_face = palette.color(QPalette::Button);
    m_highlight = palette.color(QPalette::Light);
    m_shadow = palette.color(QPalette::Mid);
    SetControlId(this, controlId);
    setFocusPolicy(Qt::NoFocus);
    // A click checks the button before the bar hears of it.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Without a manager a click changes nothing here; clicking the current button again is a
        // no-op that still succeeds.
        if (m_manager)
            m_manager->Select(this, true);
    });
}

CRadioButton::~CRadioButton()
{
    // Only detaches; the manager clears this link before it deletes a button, so that deletion
    // does not call back into Remove.
    if (m_manager)
        m_manager->Remove(this, false);
}

bool CRadioButton::SubclassDlgItem(QWidget* parent)
{
    // False when there is no parent or no other widget carries this button's id.
    QWidget* control = parent ? FindControl(parent, m_controlId, this) : nullptr;
    if (!control)
        return false;
    // Takes the placeholder's place with its container, geometry, visibility, enabled state,
    // tooltip and text, and stacks under it before deleting it, so it keeps the placeholder's
    // sibling position.
    QWidget* container = control->parentWidget();
    setParent(container);
    setGeometry(control->geometry());
    setVisible(!control->isHidden());
    setEnabled(control->isEnabled());
    setToolTip(control->toolTip());
    setText(control->property("text").toString());
    stackUnder(control);
    delete control;
    return true;
}

int CRadioButton::DrawState() const
{
    // 1 means the sunken bevel: while pressed, or while checked and enabled; a disabled checked
    // button is drawn raised.
    if (isDown())
        return 1;
    return m_checked && isEnabled() ? 1 : 0;
}

const QImage& CRadioButton::CurrentPicture() const
{
    // Pressed is tested first, then disabled, then checked; a missing picture for the state falls
    // back to the normal one, and a pressed unchecked button shows the normal one.
    if (isDown())
        return m_checked && !m_checkedPicture.isNull() ? m_checkedPicture : m_normal;
    if (!isEnabled())
        return m_disabled.isNull() ? m_normal : m_disabled;
    if (m_checked)
        return m_checkedPicture.isNull() ? m_normal : m_checkedPicture;
    return m_normal;
}

void CRadioButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect item = rect();
    // The picture sits 2 pixels in, inside the two rings, with its source cut to the widget's
    // size; the bevel goes on last, over the picture's edge.
    painter.fillRect(item, m_face);
    const QImage& picture = CurrentPicture();
    if (!picture.isNull())
        painter.drawImage(QPoint(2, 2), picture, QRect(0, 0, item.width(), item.height()));
    DrawButtonBevel(painter, item, DrawState());
}

void DrawButtonBevel(QPainter& painter, const QRect& item, int state)
{
    // Uses the default palette on every call, not a button's stored colours. State 0 is raised
    // (light top-left, dark bottom-right); any other value is sunken.
    const QPalette palette;
    const QColor face = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Light);
    const QColor shadow = palette.color(QPalette::Mid);
    const QColor dark = palette.color(QPalette::Dark);
    // Top-left and bottom-right colours of the outer and the inner ring.
    const QColor outerTL = state ? dark : highlight;
    const QColor innerTL = state ? shadow : face;
    const QColor innerBR = state ? highlight : dark;
    const QColor outerBR = state ? face : shadow;
    // QRect right() and bottom() are the last pixels inside, so each ring stays within r; as the
    // br lines come last, the top-right and bottom-left corners take the br colour.
    auto ring = [&painter](const QRect& r, const QColor& tl, const QColor& br) {
        painter.setPen(tl);
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.drawLine(r.left(), r.top(), r.left(), r.bottom());
        painter.setPen(br);
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
    };
    ring(item, outerTL, outerBR);
    ring(item.adjusted(1, 1, -1, -1), innerTL, innerBR);
}

CRadioButtonManager::CRadioButtonManager()
{
    const QPalette palette;
    m_face = palette.color(QPalette::Button);
    m_highlight = palette.color(QPalette::Light);
    m_shadow = palette.color(QPalette::Mid);
}

CRadioButtonManager::~CRadioButtonManager()
{
    for (CRadioButton* button : m_buttons)
        button->SetManager(nullptr);
}

int CRadioButtonManager::Add(CRadioButton* button)
{
    if (!button)
        return 0;
    // A button belongs to one manager at a time and is taken from the previous one first; adding
    // it twice does not duplicate it.
    if (CRadioButtonManager* other = button->GetManager(); other && other != this)
        other->Remove(button, false);
    if (IndexOf(button) < 0)
        m_buttons.push_back(button);
    button->SetManager(this);
    if (m_parent && button->GetId() > 0 && !button->IsAttached())
        button->SubclassDlgItem(m_parent);
    return 1;
}

int CRadioButtonManager::Remove(CRadioButton* button, bool destroy)
{
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    if (it == m_buttons.end())
        return 0;
    const int index = static_cast<int>(it - m_buttons.begin());
    m_buttons.erase(it);
    // Keeps m_current on the same button: e.g. current 3 with index 1 removed becomes 2; removing
    // the current one leaves none current.
    if (m_current == index)
        m_current = -1;
    else if (m_current > index)
        --m_current;
    button->SetManager(nullptr);
    if (destroy)
        delete button;
    return 1;
}

void CRadioButtonManager::RemoveAll(bool destroy)
{
    // Swapped out first so the manager is already empty while buttons are unlinked and deleted.
    std::vector<CRadioButton*> buttons;
    buttons.swap(m_buttons);
    m_current = -1;
    for (CRadioButton* button : buttons) {
        button->SetManager(nullptr);
        if (destroy)
            delete button;
    }
}

int CRadioButtonManager::Select(int index, bool redraw)
{
    // An out-of-range or already current index returns 0 and changes nothing. With none current,
    // GetAt(-1) gives nullptr, so there is no old button.
    if (index < 0 || index >= GetCount() || index == m_current)
        return 0;
    CRadioButton* old = GetAt(m_current);
    CRadioButton* now = m_buttons[index];
    now->SetChecked(true);
    if (old)
        old->SetChecked(false);
    if (redraw) {
        now->Invalidate();
        if (old)
            old->Invalidate();
    }
    m_current = index;
    return 1;
}

int CRadioButtonManager::Select(CRadioButton* button, bool redraw)
{
    const int index = IndexOf(button);
    if (index < 0)
        return 0;
    // Already current counts as success here, while Select(int) returns 0 for it.
    if (index == m_current)
        return 1;
    return Select(index, redraw);
}

CRadioButton* CRadioButtonManager::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_buttons[index] : nullptr;
}

int CRadioButtonManager::IndexOf(const CRadioButton* button) const
{
    const auto it = std::find(m_buttons.begin(), m_buttons.end(), button);
    return it == m_buttons.end() ? -1 : static_cast<int>(it - m_buttons.begin());
}
