/*
 * Collects handed-over paths and opens them from the event queue. OnOpenFileRequest records the
 * newest path and queues OnOpenPendingFile. If a modal window is up, OnOpenPendingFile waits by
 * filtering that window's events and queues itself again when the window hides or is destroyed.
 * m_pending holds the newest path, m_replaced holds the earlier ones not yet opened, and m_opening
 * stops a nested event loop from starting a second open.
 */
#include "App/HandOverReceiver.h"

#include "Core/Files.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>
#include <utility>

HandOverReceiver::HandOverReceiver(OpenFunction open, SupersededFunction superseded, QObject* parent,
                                   ExistsFunction exists)
    : QObject(parent), m_open(std::move(open)), m_superseded(std::move(superseded)),
      m_exists(std::move(exists))
{
    if (!m_exists)
        m_exists = [](const std::string& path) { return IsFile(path); };
}

void HandOverReceiver::OnOpenFileRequest(const std::string& path)
{
    if (path.empty())
        return;
    // Each path is kept once: the previous pending path joins the replaced list only if it is not
    // already there, and erasing the new path from that list keeps it from being both pending and
    // replaced.
    if (!m_pending.empty() && m_pending != path) {
        if (std::find(m_replaced.begin(), m_replaced.end(), m_pending) == m_replaced.end())
            m_replaced.push_back(m_pending);
    }
    std::erase(m_replaced, path);
    m_pending = path;
    PostOpenPending();
}

void HandOverReceiver::OnOpenPendingFile()
{
    if (m_pending.empty() || m_opening)
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        WaitForModalToClose(modal);
        return;
    }
    std::vector<std::string> handed = std::exchange(m_replaced, {});
    handed.push_back(std::exchange(m_pending, {}));
    // Asked once each, so that the choice and the reports agree.
    std::vector<bool> exists;
    for (const std::string& path : handed)
        exists.push_back(m_exists(path));
    // The last existing path is chosen. With exists {true, false, false}, the reverse search stops
    // two steps in, rend - last is 1, and chosen is 0. When none exists, chosen equals
    // handed.size(), nothing is opened and every path goes to gone.
    const auto last = std::find(exists.rbegin(), exists.rend(), true);
    const std::size_t chosen =
        last == exists.rend() ? handed.size() : static_cast<std::size_t>(exists.rend() - last) - 1;
    std::vector<std::string> gone, replaced;
    for (std::size_t i = 0; i < handed.size(); ++i)
        if (i != chosen)
            (exists[i] ? replaced : gone).push_back(handed[i]);
    m_opening = true;
    if (m_open) {
        // A file that is gone is refused before the current layout is
        // touched, so its report comes before any question about it.
        for (const std::string& path : gone)
            m_open(path);
        if (chosen < handed.size())
            m_open(handed[chosen]);
    }
    if (!replaced.empty() && m_superseded)
        m_superseded(replaced);
    m_opening = false;
    // Handed over while this one was being opened.
    if (!m_pending.empty())
        PostOpenPending();
}

void HandOverReceiver::PostOpenPending()
{
    QMetaObject::invokeMethod(this, &HandOverReceiver::OnOpenPendingFile, Qt::QueuedConnection);
}

void HandOverReceiver::WaitForModalToClose(QWidget* modal)
{
    // Watching the same modal again adds no second filter; a different modal replaces the one
    // watched.
    if (m_watchedModal == modal)
        return;
    if (m_watchedModal)
        m_watchedModal->removeEventFilter(this);
    m_watchedModal = modal;
    modal->installEventFilter(this);
}

bool HandOverReceiver::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedModal && (event->type() == QEvent::Hide || event->type() == QEvent::Destroy)) {
        m_watchedModal->removeEventFilter(this);
        m_watchedModal = nullptr;
        // Queued: the modal window is still on the modal stack while it hides.
        PostOpenPending();
    }
    return QObject::eventFilter(watched, event);
}
