/*
 * Measures Qt widgets for placing and laying out dialogs. It gives outer rectangles, positions and
 * sizes, the screen point that centres one window on another, and how far a control falls short of
 * showing its whole text. TextShortfall dispatches by widget type. Labels compare their size hint,
 * or for word wrap the height their current width needs, with their size. Buttons compare the
 * text's font-metric size plus any icon with the content rectangle their style reserves. Each axis
 * clamps at zero, so a roomy control reports nothing.
 */
#include "Dialogs/WidgetMeasures.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>

namespace {

QSize Shortfall(QSize need, QSize has)
{
    // Each axis clamps on its own: need (120, 20) against has (100, 30) gives (20, 0).
    return {std::max(0, need.width() - has.width()), std::max(0, need.height() - has.height())};
}

QSize LabelShortfall(const QLabel& label)
{
    if (label.text().isEmpty())
        return QSize(0, 0);
    if (label.wordWrap())
        return QSize(0, std::max(0, label.heightForWidth(label.width()) - label.height()));
    return Shortfall(label.sizeHint(), label.size());
}

// The button's text against the part of it that its style gives the text
// (the check box's and radio button's beside their indicator).
QSize ButtonShortfall(const QAbstractButton& button)
{
    const QString text = button.text();
    if (text.isEmpty())
        return QSize(0, 0);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = text;
    option.icon = button.icon();
    option.iconSize = button.iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    // Only these three button types have a content rectangle chosen here; any other
    // QAbstractButton subclass reports (0, 0).
    if (qobject_cast<const QCheckBox*>(&button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(&button))
        contents = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(&button))
        return QSize(0, 0);
    const QRect room = button.style()->subElementRect(contents, &option, &button);
    // With TextShowMnemonic an "&" marks the mnemonic and takes no width, as it does when drawn.
    QSize need = button.fontMetrics().size(Qt::TextShowMnemonic, text);
    // An icon adds its width plus 4 pixels to the width the text needs.
    if (!option.icon.isNull())
        need.rwidth() += option.iconSize.width() + 4;
    return Shortfall(need, room.size());
}

} // namespace

QRect GetWindowRectInParent(const QWidget* window)
{
    // A null widget gives an empty rectangle, so the position helpers give (0, 0) and the size
    // helpers 0.
    return window ? window->frameGeometry() : QRect();
}

QPoint GetWindowPosInParent(const QWidget* window)
{
    return GetWindowRectInParent(window).topLeft();
}

int GetWindowWidth(const QWidget* window)
{
    return GetWindowRectInParent(window).width();
}

int GetWindowHeight(const QWidget* window)
{
    return GetWindowRectInParent(window).height();
}

QPoint CalcCenteredWindowPos(const QWidget* window, const QWidget* other)
{
    if (!window || !other)
        return {};
    QPoint corner = other->frameGeometry().topLeft();
    // A child widget's frame corner is in its parent's coordinates, so it is mapped to the screen
    // through the parent; a window's frame geometry is already in screen coordinates.
    if (const QWidget* parent = other->parentWidget(); parent && !other->isWindow())
        corner = parent->mapToGlobal(corner);
    const QRect outer = window->frameGeometry();
    // For example, other at (100, 50) with a 400x300 client area and window outer size 200x100:
    // (100 + 100, 50 + 100) = (200, 150).
    return {corner.x() + (other->width() - outer.width()) / 2,
            corner.y() + (other->height() - outer.height()) / 2};
}

QSize TextShortfall(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control))
        return LabelShortfall(*label);
    if (const auto* button = qobject_cast<const QAbstractButton*>(control))
        return ButtonShortfall(*button);
    return QSize(0, 0);
}
