// The running instance's side of a hand-over: a path is opened later from
// the event queue, and one that meets a modal window (the start-up wizard, a
// dialog, the question before an open) opens when that window closes. Of
// paths handed over before one could open, the last that still exists wins;
// the ones gone meanwhile are each given to the open first (which reports
// them as not found), and the others it replaced are reported once it has
// been opened, so none goes unmentioned.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>
#include <vector>

class HandOverReceiver : public QObject
{
    Q_OBJECT
public:
    using OpenFunction = std::function<void(const std::string& path)>;
    using SupersededFunction = std::function<void(const std::vector<std::string>& paths)>;
    using ExistsFunction = std::function<bool(const std::string& path)>;
    // Without `exists` the file system is asked.
    explicit HandOverReceiver(OpenFunction open, SupersededFunction superseded = {},
                              QObject* parent = nullptr, ExistsFunction exists = {});

    // Returns at once; the opening is queued.
    void OnOpenFileRequest(const std::string& path);
    void OnOpenPendingFile();
    const std::string& PendingPath() const { return m_pending; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PostOpenPending();
    void WaitForModalToClose(QWidget* modal);

    OpenFunction m_open;
    SupersededFunction m_superseded;
    ExistsFunction m_exists;
    std::string m_pending;
    std::vector<std::string> m_replaced;
    // An open in progress may run a nested event loop (its question).
    bool m_opening = false;
    QPointer<QWidget> m_watchedModal;
};
