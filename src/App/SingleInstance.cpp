#include "App/SingleInstance.h"

#include "Platform/Folders.h"

#include <QDataStream>
#include <QDir>
#include <QLocalSocket>
#include <QPointer>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

constexpr qint64 MaxRequestBytes = 64 * 1024;

QString LockPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("instance.lock"));
}

QString SocketPath(const QString& folder)
{
    return QDir(folder).filePath(QStringLiteral("instance.socket"));
}

} // namespace

QString DefaultInstanceFolder()
{
    return QString::fromStdString(UserTempPath());
}

SingleInstance::SingleInstance(QString folder, QObject* parent) : QObject(parent), m_folder(std::move(folder))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryBecomeOnlyInstance()
{
    if (m_lock)
        return true;
    m_failure = 0;
    std::error_code error;
    if (m_folder.isEmpty())
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    else
        std::filesystem::create_directories(m_folder.toStdString(), error);
    if (error) {
        m_failure = error.value();
        return false;
    }
    auto lock = std::make_unique<QLockFile>(LockPath(m_folder));
    // Only a lock whose process is gone is stale, however old it is.
    lock->setStaleLockTime(0);
    errno = 0;
    if (!lock->tryLock(0)) {
        // A lock that cannot be made is no other start's; the folder says why
        // where it refuses new entries.
        const int lockError = errno;
        if (lock->error() != QLockFile::LockFailedError)
            m_failure =
                ::faccessat(AT_FDCWD, m_folder.toLocal8Bit().constData(), W_OK | X_OK, AT_EACCESS) != 0
                    ? errno
                    : (lockError != 0 ? lockError : EIO);
        return false;
    }
    m_lock = std::move(lock);
    auto server = std::make_unique<QLocalServer>();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    // The lock is ours, so a socket file left there belongs to a dead holder.
    QLocalServer::removeServer(SocketPath(m_folder));
    // The lock alone makes this the only instance: where no socket can be
    // made (a folder too deep for a socket's name) later starts cannot hand
    // over their files, but this one still runs.
    if (server->listen(SocketPath(m_folder))) {
        connect(server.get(), &QLocalServer::newConnection, this, &SingleInstance::OnNewConnection);
        m_server = std::move(server);
    }
    return true;
}

void SingleInstance::OnNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QLocalSocket> guard(socket);
        connect(socket, &QLocalSocket::readyRead, this, [this, guard] {
            if (!guard)
                return;
            QLocalSocket* s = guard.data();
            if (s->bytesAvailable() < 4)
                return;
            QDataStream in(s->peek(4));
            quint32 size = 0;
            in >> size;
            if (size > MaxRequestBytes) {
                s->abort();
                return;
            }
            if (s->bytesAvailable() < 4 + static_cast<qint64>(size))
                return;
            s->read(4);
            const QByteArray bytes = s->read(size);
            s->write("\1", 1);
            s->flush();
            s->disconnectFromServer();
            emit RequestReceived(bytes);
        });
    }
}

bool SingleInstance::SendToRunningInstance(const QString& folder, const std::string& path, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(folder));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray request;
    QDataStream out(&request, QIODevice::WriteOnly);
    out << static_cast<quint32>(path.size());
    request.append(path.data(), static_cast<qsizetype>(path.size()));
    socket.write(request);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The answer byte says the whole request arrived.
    return socket.waitForReadyRead(timeoutMs) && socket.read(1) == QByteArray("\1", 1);
}
