#include "Platform/SaveSecret.h"

#include "Platform/SaveNames.h"
#include "Platform/SettingsFolder.h"
#include "Platform/Trust.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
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

std::uint64_t RandomNumber()
{
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

// The key at the name of the open folder when it is the user's own private
// regular file of the secret's size with no other name; empty otherwise.
// The folder was judged already (Platform/SettingsFolder.h).
std::string ReadKeyAt(int folder, const std::string& name)
{
    struct stat looked;
    if (::fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(looked.st_mode))
        return {};
    const UniqueFd fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st;
    if (!fd.IsOpen() || ::fstat(fd.Get(), &st) != 0 || st.st_dev != looked.st_dev ||
        st.st_ino != looked.st_ino || !S_ISREG(st.st_mode) || OwnerOf(st) != EntryOwner::User ||
        (st.st_mode & 077) != 0 || st.st_nlink != 1 || st.st_size != static_cast<off_t>(kSecretBytes) ||
        !KeepsPermissionsAt(fd.Get()))
        return {};
    std::string secret(kSecretBytes, '\0');
    if (::pread(fd.Get(), secret.data(), kSecretBytes, 0) != static_cast<ssize_t>(kSecretBytes))
        return {};
    return secret;
}

// A new key written whole under a name of its own, then put at the name:
// linked where nothing stands, which never replaces, so that two editors
// starting at once keep the first one's; renamed over what could not be
// used, which replaces a link as a link, never its target. 0 or errno.
int PutNewKeyAt(int folder, const std::string& name, bool replace)
{
    const std::string secret = RandomBytes(kSecretBytes);
    std::string made;
    UniqueFd fd;
    for (int attempt = 0; attempt < 16 && !fd.IsOpen(); ++attempt) {
        made = AtomicTemporaryName(name, RandomNumber());
        fd = UniqueFd(
            ::openat(folder, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.IsOpen() && errno != EEXIST)
            return errno;
    }
    if (!fd.IsOpen())
        return EEXIST;
    int error = 0;
    if (::fchmod(fd.Get(), 0600) != 0 ||
        ::write(fd.Get(), secret.data(), secret.size()) != static_cast<ssize_t>(secret.size()) ||
        ::fsync(fd.Get()) != 0)
        error = errno != 0 ? errno : EIO;
    fd = UniqueFd();
    if (error == 0 && replace) {
        if (::renameat(folder, made.c_str(), folder, name.c_str()) == 0)
            return 0;
        error = errno;
    } else if (error == 0 && ::linkat(folder, made.c_str(), folder, name.c_str(), 0) != 0 &&
               errno != EEXIST) {
        error = errno;
    }
    ::unlinkat(folder, made.c_str(), 0);
    return error;
}

struct ProcessSecret
{
    std::mutex mutex;
    std::string secret;
};

ProcessSecret& TheProcessSecret()
{
    static ProcessSecret process;
    return process;
}

} // namespace

std::string UserSaveSecretPath()
{
    const std::string folder = UserSettingsFolderPath();
    return folder.empty() ? std::string() : folder + "/zaveditor-marks.key";
}

KeptSaveSecret KeepSaveSecret(const std::string& path)
{
    KeptSaveSecret kept;
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == path.size()) {
        kept.refused = SystemRefusal{path, ENOENT};
        return kept;
    }
    const std::string name = path.substr(slash + 1);
    const SettingsFolder folder = OpenSettingsFolder(slash == 0 ? "/" : path.substr(0, slash));
    if (folder.state != SettingsFolder::State::Usable) {
        kept.refused = folder.refused;
        return kept;
    }
    const int at = folder.handle.Get();
    kept.secret = ReadKeyAt(at, name);
    if (!kept.secret.empty())
        return kept;
    struct stat st;
    const bool missing = ::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    kept.replaced = !missing;
    // A folder at the name goes only when empty: it may hold the user's files.
    int error = 0;
    if (!missing && S_ISDIR(st.st_mode) && ::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0)
        error = errno;
    if (error == 0)
        error = PutNewKeyAt(at, name, !missing && !S_ISDIR(st.st_mode));
    const UniqueFd synced(::openat(at, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (synced.IsOpen())
        ::fsync(synced.Get());
    // What stands there now: this one's, or one another start put first.
    kept.secret = error == 0 ? ReadKeyAt(at, name) : std::string();
    if (kept.secret.empty())
        kept.refused = SystemRefusal{path, error != 0 ? error : EIO};
    return kept;
}

std::string ReadOrMakeSaveSecret(const std::string& path)
{
    return KeepSaveSecret(path).secret;
}

KeptSaveSecret KeepUserSaveSecret()
{
    KeptSaveSecret kept = KeepSaveSecret(UserSaveSecretPath());
    ProcessSecret& process = TheProcessSecret();
    const std::lock_guard lock(process.mutex);
    if (!kept.secret.empty())
        process.secret = kept.secret;
    else if (process.secret.empty())
        process.secret = RandomBytes(kSecretBytes);
    return kept;
}

std::string UserSaveSecret()
{
    ProcessSecret& process = TheProcessSecret();
    {
        const std::lock_guard lock(process.mutex);
        if (!process.secret.empty())
            return process.secret;
    }
    KeepUserSaveSecret();
    const std::lock_guard lock(process.mutex);
    return process.secret;
}

std::string SaveProof(std::string_view secret, std::string_view message)
{
    const QByteArray code = QMessageAuthenticationCode::hash(
        QByteArray(message.data(), static_cast<qsizetype>(message.size())),
        QByteArray(secret.data(), static_cast<qsizetype>(secret.size())), QCryptographicHash::Sha256);
    return code.toHex().left(kProofDigits).toStdString();
}
