/*
 * Adapts a QWidget dialog to a layout interface. Widgets are tagged with a "controlId" property,
 * and the constructor collects each tagged descendant in findChildren order; those positions are
 * the indexes that ControlId, PlaceControl and SetControlText use. Coordinates are in the dialog's
 * client area and are mapped into each control's parent. PlaceControl records every control it
 * places, and FitControlsToTexts later acts only on those. It widens controls whose text does not
 * fit, moves their neighbours, grows enclosing frames and enlarges the dialog while keeping its
 * right and bottom margins. Without prior PlaceControl calls it does nothing.
 */
#include "Dialogs/WidgetDialogLayout.h"

#include "Dialogs/WidgetMeasures.h"

#include <QFont>
#include <QLabel>
#include <QMetaProperty>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// The property name is shared by SetControlId and GetControlId.
constexpr const char* kControlIdProperty = "controlId";

// Whether the text marks a mnemonic: an "&" not doubled.
bool HasMnemonic(const QString& text)
{
    // "&&" is a literal ampersand and is skipped as a pair. "A&&B" gives false, "Save &As" gives
    // true, and a trailing "&" is never counted because the loop stops one character early.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (text[i + 1] != u'&')
            return true;
        ++i;
    }
    return false;
}

// The control's rectangle in the dialog's client area.
QRect RectInDialog(const QWidget* control, const QWidget* dialog)
{
    // Maps the control's origin into dialog coordinates; PlaceInDialog does the reverse.
    return QRect(control->mapTo(dialog, QPoint(0, 0)), control->size());
}

void PlaceInDialog(QWidget* control, const QWidget* dialog, const QRect& rect)
{
    QPoint topLeft = rect.topLeft();
    if (QWidget* parent = control->parentWidget(); parent && parent != dialog)
        topLeft = parent->mapFrom(dialog, topLeft);
    control->setGeometry(QRect(topLeft, rect.size()));
}

bool OverlapVertically(const QRect& a, const QRect& b)
{
    // QRect edges are inclusive, so rectangles that share a single row count as overlapping.
    return a.top() <= b.bottom() && b.top() <= a.bottom();
}

bool OverlapHorizontally(const QRect& a, const QRect& b)
{
    return a.left() <= b.right() && b.left() <= a.right();
}

// Walks every ancestor up to the top-level widget.
bool HasAncestorIn(const QWidget* control, const std::vector<QWidget*>& set)
{
    for (const QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget())
        if (std::find(set.begin(), set.end(), parent) != set.end())
            return true;
    return false;
}

} // namespace

void SetControlId(QWidget* widget, int controlId)
{
    if (widget)
        widget->setProperty(kControlIdProperty, controlId);
}

// Returns -1 for a null widget or a missing or non-integer property; the constructor treats -1 as
// untagged, so -1 cannot serve as a real id.
int GetControlId(const QWidget* widget)
{
    if (!widget)
        return -1;
    bool ok = false;
    const int id = widget->property(kControlIdProperty).toInt(&ok);
    return ok ? id : -1;
}

struct CWidgetDialogLayout::Impl
{
    // The QPointers read null once their widget is deleted, and every method checks for that.
    QPointer<QWidget> dialog;
    const QFont* font = nullptr;
    std::vector<QPointer<QWidget>> controls;
    // The controls placed from an entry: only their stored sizes are grown.
    std::vector<QWidget*> placed;
};

CWidgetDialogLayout::CWidgetDialogLayout(QWidget* dialog, const QFont* font)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->dialog = dialog;
    m_impl->font = font;
    if (!dialog)
        return;
    // findChildren is recursive, so controls inside containers are collected too.
    for (QWidget* child : dialog->findChildren<QWidget*>())
        if (GetControlId(child) != -1)
            m_impl->controls.emplace_back(child);
}

CWidgetDialogLayout::~CWidgetDialogLayout() = default;

void CWidgetDialogLayout::SetClientSize(int width, int height)
{
    // A widget's size is its client area; the frame comes on top and the
    // top-left corner stays where it is.
    if (m_impl->dialog)
        m_impl->dialog->resize(width, height);
}

void CWidgetDialogLayout::SetTitle(const std::string& title)
{
    if (m_impl->dialog)
        m_impl->dialog->setWindowTitle(QString::fromStdString(title));
}

void CWidgetDialogLayout::ApplyFont()
{
    if (!m_impl->dialog || !m_impl->font)
        return;
    m_impl->dialog->setFont(*m_impl->font);
    for (QWidget* child : m_impl->dialog->findChildren<QWidget*>())
        child->setFont(*m_impl->font);
}

int CWidgetDialogLayout::ControlCount() const
{
    return static_cast<int>(m_impl->controls.size());
}

// at() throws std::out_of_range for an index outside the collected controls.
int CWidgetDialogLayout::ControlId(int index) const
{
    return GetControlId(m_impl->controls.at(static_cast<std::size_t>(index)));
}

void CWidgetDialogLayout::PlaceControl(int index, int x, int y, int width, int height)
{
    QWidget* control = m_impl->controls.at(static_cast<std::size_t>(index));
    // A deleted control is neither placed nor recorded.
    if (!control || !m_impl->dialog)
        return;
    QPoint topLeft(x, y);
    // The position is in the dialog's client area; a control inside a
    // container is placed relative to that container.
    if (QWidget* parent = control->parentWidget(); parent && parent != m_impl->dialog)
        topLeft = parent->mapFrom(m_impl->dialog.data(), topLeft);
    control->setGeometry(topLeft.x(), topLeft.y(), width, height);
    m_impl->placed.push_back(control);
}

void CWidgetDialogLayout::SetControlText(int index, const std::string& text)
{
    QWidget* control = m_impl->controls.at(static_cast<std::size_t>(index));
    if (!control)
        return;
    const QString value = QString::fromStdString(text);
    const QMetaObject* meta = control->metaObject();
    // Group boxes carry their caption as a title; buttons, labels and edits as text.
    for (const char* name : {"title", "text"}) {
        const int property = meta->indexOfProperty(name);
        if (property >= 0 && meta->property(property).isWritable()) {
            control->setProperty(name, value);
            break;
        }
    }
    // A label's mnemonic moves the focus to the next control that takes it,
    // as a static text's does; without a buddy Qt would show the "&".
    auto* label = qobject_cast<QLabel*>(control);
    // Applies only to a label that has a mnemonic and no buddy yet.
    if (!label || label->buddy() || !HasMnemonic(value))
        return;
    const auto& controls = m_impl->controls;
    // The buddy is the next control in collection order that is not a label and accepts tab focus;
    // when there is none, no buddy is set.
    for (std::size_t next = static_cast<std::size_t>(index) + 1; next < controls.size(); ++next) {
        QWidget* candidate = controls[next];
        if (candidate && !qobject_cast<QLabel*>(candidate) && (candidate->focusPolicy() & Qt::TabFocus)) {
            label->setBuddy(candidate);
            return;
        }
    }
}

void CWidgetDialogLayout::FitControlsToTexts()
{
    QWidget* dialog = m_impl->dialog;
    if (!dialog || m_impl->placed.empty())
        return;
    std::vector<QWidget*> controls;
    for (QWidget* control : m_impl->controls)
        if (control)
            controls.push_back(control);
    const auto extent = [&] {
        QRect all;
        for (QWidget* control : controls)
            all = all.united(RectInDialog(control, dialog));
        return all;
    };
    // A null result means there are no live controls to measure.
    const QRect before = extent();
    if (before.isNull())
        return;
    // Margins run from the controls' extent to the dialog's edges, clamped at 0. For example, a
    // width of 300 with the extent ending at 279 gives 20.
    const QSize margin(std::max(0, dialog->width() - before.right() - 1),
                       std::max(0, dialog->height() - before.bottom() - 1));
    bool grew = false;

    for (QWidget* control : controls) {
        if (std::find(m_impl->placed.begin(), m_impl->placed.end(), control) == m_impl->placed.end())
            continue;
        const QSize shortfall = TextShortfall(control);
        if (shortfall.isNull())
            continue;
        grew = true;
        const QRect old = RectInDialog(control, dialog);
        const auto* label = qobject_cast<QLabel*>(control);
        const bool wraps = label && label->wordWrap();
        // For a single line, the extra height is split around the centre: a shortfall of 5 adds 2
        // above and 3 below.
        QRect grown = old.adjusted(0, 0, shortfall.width(), 0);
        // A wrapped text goes on downwards; a single line keeps its centre.
        if (wraps)
            grown.setBottom(old.bottom() + shortfall.height());
        else
            grown.adjust(0, -(shortfall.height() / 2), 0, shortfall.height() - shortfall.height() / 2);
        PlaceInDialog(control, dialog, grown);

        // What encloses the control (a group frame) grows with it; what lies
        // beyond its right edge, or below a wrapped text, moves on.
        std::vector<QWidget*> moved;
        std::vector<std::pair<QWidget*, QRect>> changes;
        for (QWidget* other : controls) {
            if (other == control)
                continue;
            QRect rect = RectInDialog(other, dialog);
            // An enclosing control keeps its padding past the grown control. For example, a frame
            // ending at 200 around a control ending at 180 that grows by 30 ends at 230.
            if (rect.contains(old)) {
                rect.setRight(std::max(rect.right(), grown.right() + (rect.right() - old.right())));
                rect.setBottom(std::max(rect.bottom(), grown.bottom() + (rect.bottom() - old.bottom())));
                changes.emplace_back(other, rect);
            } else if (shortfall.width() > 0 && rect.left() >= old.right() && OverlapVertically(rect, old)) {
                changes.emplace_back(other, rect.translated(shortfall.width(), 0));
                moved.push_back(other);
            } else if (wraps && shortfall.height() > 0 && rect.top() >= old.bottom() &&
                       OverlapHorizontally(rect, old)) {
                changes.emplace_back(other, rect.translated(0, shortfall.height()));
                moved.push_back(other);
            }
        }
        // A child goes with its moved parent.
        for (const auto& [other, rect] : changes)
            if (!HasAncestorIn(other, moved))
                PlaceInDialog(other, dialog, rect);
    }

    if (!grew)
        return;
    const QRect after = extent();
    const QSize needed(after.right() + 1 + margin.width(), after.bottom() + 1 + margin.height());
    // expandedTo means the dialog only grows; it is never shrunk here.
    const QSize size = dialog->size().expandedTo(needed);
    if (size != dialog->size())
        dialog->resize(size);
}
