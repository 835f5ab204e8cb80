#include "App/HandOverReceiver.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

#include <algorithm>

HandOverReceiver::HandOverReceiver(OpenFunction open, SupersededFunction superseded, QObject* parent)
    : QObject(parent), m_open(std::move(open)), m_superseded(std::move(superseded))
{
}

void HandOverReceiver::OnOpenFileRequest(const QString& path)
{
    if (path.isEmpty())
        return;
    if (!m_pending.isEmpty() && m_pending != path) {
        const std::string replaced = m_pending.toStdString();
        if (std::find(m_replaced.begin(), m_replaced.end(), replaced) == m_replaced.end())
            m_replaced.push_back(replaced);
    }
    std::erase(m_replaced, path.toStdString());
    m_pending = path;
    PostOpenPending();
}

void HandOverReceiver::OnOpenPendingFile()
{
    if (m_pending.isEmpty() || m_opening)
        return;
    if (QWidget* modal = QApplication::activeModalWidget()) {
        WaitForModalToClose(modal);
        return;
    }
    const std::string path = m_pending.toStdString();
    m_pending.clear();
    const std::vector<std::string> replaced = std::exchange(m_replaced, {});
    m_opening = true;
    if (m_open)
        m_open(path);
    if (!replaced.empty() && m_superseded)
        m_superseded(replaced);
    m_opening = false;
    // Handed over while this one was being opened.
    if (!m_pending.isEmpty())
        PostOpenPending();
}

void HandOverReceiver::PostOpenPending()
{
    QMetaObject::invokeMethod(this, &HandOverReceiver::OnOpenPendingFile, Qt::QueuedConnection);
}

void HandOverReceiver::WaitForModalToClose(QWidget* modal)
{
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
