/*
 * Filters the events of every object in the application and lowers the listed tool windows when
 * another modal window shows or activates.
 */
#include "App/ToolWindowsBelowModals.h"

#include <QApplication>
#include <QEvent>

#include <algorithm>

ToolWindowsBelowModals::ToolWindowsBelowModals(std::vector<QPointer<QWidget>> toolWindows, Lower lower,
                                               QObject* parent)
    : QObject(parent), m_toolWindows(std::move(toolWindows)),
      m_lower(lower ? std::move(lower) : Lower([](QWidget& window) { window.lower(); }))
{
    qApp->installEventFilter(this);
}

ToolWindowsBelowModals::~ToolWindowsBelowModals()
{
    qApp->removeEventFilter(this);
}

bool ToolWindowsBelowModals::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
        auto* window = qobject_cast<QWidget*>(watched);
        // Listed windows are skipped so that a modal tool window never sends itself and its
        // fellows below.
        if (window && window->isWindow() && window->windowModality() != Qt::NonModal &&
            std::none_of(m_toolWindows.begin(), m_toolWindows.end(),
                         [window](const QPointer<QWidget>& tool) { return tool == window; }))
            LowerToolWindows();
    }
    // The event is always passed on unchanged.
    return QObject::eventFilter(watched, event);
}

void ToolWindowsBelowModals::LowerToolWindows()
{
    // A QPointer turns null once its window is destroyed, so closed tool windows are passed over.
    for (const QPointer<QWidget>& tool : m_toolWindows)
        if (tool && tool->isVisible())
            m_lower(*tool);
}
