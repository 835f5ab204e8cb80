#include "Platform/SaveSecret.h"

#include "Platform/Trust.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageAuthenticationCode>
#include <QStandardPaths>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t kSecretBytes = 32;
constexpr std::size_t kProofDigits = 16;

std::string RandomBytes(std::size_t count)
{
    std::random_device device;
    std::string bytes;
    while (bytes.size() < count) {
        const unsigned value = device();
        for (int i = 0; i < 4 && bytes.size() < count; ++i)
            bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// The user's own regular file, private, of the secret's size, on a volume
// that keeps owners, in a folder no one else may change.
std::string ReadTrusted(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string secret;
    struct stat st;
    struct stat folder;
    const std::string parent = path.substr(0, path.find_last_of('/') + 1);
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
        st.st_nlink == 1 && st.st_size == static_cast<off_t>(kSecretBytes) && KeepsPermissionsAt(fd) &&
        ::stat(parent.empty() ? "." : parent.c_str(), &folder) == 0 && !OthersMayChange(folder, true)) {
        secret.resize(kSecretBytes);
        if (::pread(fd, secret.data(), kSecretBytes, 0) != static_cast<ssize_t>(kSecretBytes))
            secret.clear();
    }
    ::close(fd);
    return secret;
}

// Written whole under a name of its own, then linked at the path, which
// never replaces: two editors starting at once keep the first one's.
bool MakeAt(const std::string& path)
{
    const std::string secret = RandomBytes(kSecretBytes);
    const std::string written = path + "." + std::to_string(::getpid()) + "~";
    const int fd = ::open(written.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const bool whole = ::fchmod(fd, 0600) == 0 &&
                       ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
                       ::fsync(fd) == 0;
    ::close(fd);
    const bool linked = whole && (::link(written.c_str(), path.c_str()) == 0 || errno == EEXIST);
    ::unlink(written.c_str());
    return linked;
}

} // namespace

std::string UserSaveSecretPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        return {};
    return (folder + QStringLiteral("/Velmo/zaveditor-marks.key")).toStdString();
}

std::string ReadOrMakeSaveSecret(const std::string& path)
{
    if (path.empty())
        return {};
    if (std::string secret = ReadTrusted(path); !secret.empty())
        return secret;
    // A file there that is not trusted stays as it is: made anew only
    // where nothing is.
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0 || errno != ENOENT)
        return {};
    const std::string folder = path.substr(0, path.find_last_of('/'));
    if (!QDir().mkpath(QString::fromStdString(folder)) || !MakeAt(path))
        return {};
    return ReadTrusted(path);
}

const std::string& UserSaveSecret()
{
    static const std::string secret = [] {
        std::string read = ReadOrMakeSaveSecret(UserSaveSecretPath());
        return read.empty() ? RandomBytes(kSecretBytes) : read;
    }();
    return secret;
}

std::string SaveProof(std::string_view secret, std::string_view message)
{
    const QByteArray code = QMessageAuthenticationCode::hash(
        QByteArray(message.data(), static_cast<qsizetype>(message.size())),
        QByteArray(secret.data(), static_cast<qsizetype>(secret.size())), QCryptographicHash::Sha256);
    return code.toHex().left(kProofDigits).toStdString();
}
