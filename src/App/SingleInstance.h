// One editor per user: a lock file and a local socket in a per-user folder.
// The first start holds the lock and listens; a later start sends its file
// (or an empty request that only raises the window) and ends.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // folder: where the lock and the socket live (created when missing).
    explicit SingleInstance(QString folder, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process took the lock; it then listens for later starts
    // where a socket can be made in the folder.
    bool TryBecomeOnlyInstance();
    bool IsOnlyInstance() const { return m_lock != nullptr; }
    // Why the last try failed when no other start holds the lock (the folder
    // or the lock file could not be made): the system's error number; 0
    // when another start holds it.
    int Failure() const { return m_failure; }

    // A later start's request: the path whole and length-prefixed; an empty
    // path only asks to raise the running window. False when nobody listens.
    static bool SendToRunningInstance(const QString& folder, const std::string& path, int timeoutMs = 3000);

signals:
    // A complete request arrived; an empty path asks only to raise the window.
    // The path is the sender's bytes: a name need not be UTF-8 (a card's or an
    // old archive's Shift-JIS names), and decoding it would lose the file.
    void RequestReceived(const QByteArray& path);

private:
    void OnNewConnection();

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    std::unique_ptr<QLocalServer> m_server;
    int m_failure = 0;
};

// The per-user folder of the lock and the socket.
QString DefaultInstanceFolder();
