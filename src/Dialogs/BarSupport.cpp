/*
 * Helpers shared by the tool bars. They find and swap controls by the id SetControlId stores, send
 * a bar's key presses to the main view, and give controls tooltips cut to a Shift-JIS byte limit.
 * They also draw bitmap buttons from normal, pressed and disabled pictures and adjust the dock
 * frame that holds a bar. Placeholders made here can later be swapped for real widgets that keep
 * their geometry and state.
 */
#include "Dialogs/BarSupport.h"

#include "Dialogs/DialogShell.h"
#include "Dialogs/WidgetDialogLayout.h"
#include "Platform/ShiftJis.h"

#include <QDockWidget>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>

void BarKeyForwarder::Watch(QWidget* root)
{
    if (!root)
        return;
    root->installEventFilter(this);
    // Filters go only on widgets that exist at this moment; children added later are not watched,
    // so Watch belongs after the bar is fully built.
    for (QWidget* child : root->findChildren<QWidget*>())
        child->installEventFilter(this);
}

bool BarKeyForwarder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        // Presses and releases alike are sent through the shell and then consumed, so no control
        // on the bar reacts to keys.
        m_shell.ForwardKeyToView(*static_cast<QKeyEvent*>(event));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::string BarToolTipText(const std::string& text)
{
    return CutToShiftJisBytes(text, 80);
}

void ApplyBarToolTips(QWidget* bar)
{
    for (QWidget* child : bar->findChildren<QWidget*>()) {
        // Widgets whose id reads negative are skipped; only controls carrying an id get a tooltip.
        if (GetControlId(child) < 0)
            continue;
        // The tooltip repeats the control's own "text" property; a widget without that property
        // yields an empty string and is left alone.
        const QString text = child->property("text").toString();
        if (!text.isEmpty())
            child->setToolTip(QString::fromStdString(BarToolTipText(text.toStdString())));
    }
}

QWidget* AddPlaceholder(QWidget* bar, int controlId, bool button)
{
    QWidget* control = button ? new QPushButton(bar) : new QWidget(bar);
    SetControlId(control, controlId);
    return control;
}

QWidget* FindControl(QWidget* parent, int controlId)
{
    if (!parent)
        return nullptr;
    // findChildren searches recursively, so nested controls are found too; if ids repeat, the
    // first match wins.
    for (QWidget* child : parent->findChildren<QWidget*>())
        if (GetControlId(child) == controlId)
            return child;
    return nullptr;
}

bool ReplaceControl(QWidget* parent, int controlId, QWidget* replacement)
{
    QWidget* control = FindControl(parent, controlId);
    if (!control || control == replacement)
        return false;
    // The replacement takes over parent, geometry, font, visibility and enabled state; isHidden is
    // read so a control on a bar not yet shown still counts as visible.
    replacement->setParent(control->parentWidget());
    replacement->setGeometry(control->geometry());
    replacement->setFont(control->font());
    replacement->setVisible(!control->isHidden());
    replacement->setEnabled(control->isEnabled());
    const QVariant text = control->property("text");
    if (text.isValid() && replacement->metaObject()->indexOfProperty("text") >= 0)
        replacement->setProperty("text", text);
    SetControlId(replacement, controlId);
    // The old control is deleted only after everything is copied; any pointer held to it is
    // dangling from here on.
    delete control;
    return true;
}

QDockWidget* FloatingFrameOf(QWidget* bar)
{
    // Null when the bar is docked or its parent is not a QDockWidget.
    auto* frame = bar ? qobject_cast<QDockWidget*>(bar->parentWidget()) : nullptr;
    return frame && frame->isFloating() ? frame : nullptr;
}

CBitmapPushButton::CBitmapPushButton(int controlId, QImage normal, QImage selected, QImage disabled)
    : m_normal(std::move(normal)), m_selected(std::move(selected)), m_disabled(std::move(disabled))
{
    SetControlId(this, controlId);
    setFocusPolicy(Qt::NoFocus);
}

void CBitmapPushButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage* picture = &m_normal;
    // The disabled picture takes precedence over the pressed one; a missing picture falls back to
    // the normal one.
    if (!isEnabled() && !m_disabled.isNull())
        picture = &m_disabled;
    else if (isDown() && !m_selected.isNull())
        picture = &m_selected;
    // The button colour is filled first so transparent pixels of the picture show it.
    painter.fillRect(rect(), palette().color(QPalette::Button));
    if (!picture->isNull())
        painter.drawImage(rect(), *picture);
}

void AdoptDockFrameTitle(QWidget* bar)
{
    if (auto* frame = qobject_cast<QDockWidget*>(bar->parentWidget())) {
        frame->setWindowTitle(bar->windowTitle());
        // Dropping the closable feature keeps the user from closing the bar through its frame.
        frame->setFeatures(frame->features() & ~QDockWidget::DockWidgetClosable);
    }
}
