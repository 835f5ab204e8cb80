#include "App/SettingsFile.h"

#include "App/AppSettings.h"
#include "Core/TempFolders.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/Trust.h"

#include <QSettings>
#include <QString>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far more than every setting and ten long paths; a larger file is no
// settings file of the editor's, and is not read into memory.
constexpr off_t kMaxSettingsBytes = 1 << 20;

// QSettings keeps what it read of a file by its name for the process: each
// copy gets a name not used before in this process.
class PrivateCopy
{
public:
    PrivateCopy()
    {
        static std::atomic<unsigned> made{0};
        if (const std::string temp = GetTempFolder(); !temp.empty())
            m_path = CreateUniqueFile(temp, "settings" + std::to_string(++made) + "-", ".ini");
    }
    ~PrivateCopy()
    {
        if (!m_path.empty()) {
            RemoveName(m_path);
            RemoveName(m_path + ".lock");
        }
    }
    PrivateCopy(const PrivateCopy&) = delete;
    PrivateCopy& operator=(const PrivateCopy&) = delete;

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool ReadAll(int fd, std::string& bytes)
{
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxSettingsBytes)
        return false;
    bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return true;
}

bool WriteAll(const std::string& path, const std::string& bytes)
{
    const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    return fd.IsOpen() && ::write(fd.Get(), bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// The bytes at the name of the open folder, through a link only where the
// trust rule follows it; nothing for anything but a regular file.
std::string ReadAt(int folder, const std::string& name)
{
    struct stat looked;
    if (::fstatat(folder, name.c_str(), &looked, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    UniqueFd fd;
    if (S_ISLNK(looked.st_mode)) {
        if (!TrustAt(folder, looked).follow)
            return {};
        const ResolvedPath target = ResolveTrustedPath(HandlePath(folder) + "/" + name);
        if (target.path.empty())
            return {};
        fd = UniqueFd(::open(target.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    } else {
        fd = UniqueFd(::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    }
    std::string bytes;
    if (!fd.IsOpen() || !ReadAll(fd.Get(), bytes))
        return {};
    return bytes;
}

// QSettings says only that it failed: a nameless file in the folder of its
// file is asked why (a full or read-only volume, no right to write there),
// else the file itself.
SystemRefusal WhyNotWritable(const std::string& file)
{
    const std::string folder = file.substr(0, std::max<std::size_t>(file.find_last_of('/'), 1));
    const int probe = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0 && errno != EOPNOTSUPP && errno != EISDIR)
        return {folder, errno};
    if (probe >= 0) {
        static const char block[4096] = {};
        const ssize_t put = ::write(probe, block, sizeof block);
        const int error = put < 0 ? errno : put < static_cast<ssize_t>(sizeof block) ? ENOSPC : 0;
        ::close(probe);
        if (error != 0)
            return {folder, error};
    }
    return {file, EIO};
}

} // namespace

SettingsFile::SettingsFile(std::string path) : m_path(std::move(path))
{
    const std::size_t slash = m_path.find_last_of('/');
    if (slash == std::string::npos || slash + 1 == m_path.size()) {
        m_folder.refused = SystemRefusal{m_path, ENOENT};
        return;
    }
    m_name = m_path.substr(slash + 1);
    m_folder = OpenSettingsFolder(slash == 0 ? "/" : m_path.substr(0, slash));
}

void SettingsFile::Load(AppSettings& settings, const DefaultFolders& folders) const
{
    const std::string bytes = m_folder.state == SettingsFolder::State::Usable
                                  ? ReadAt(m_folder.handle.Get(), m_name)
                                  : std::string();
    const PrivateCopy copy;
    // Nothing to read, or no copy to read it from: the defaults.
    const bool copied = !bytes.empty() && !copy.Path().empty() && WriteAll(copy.Path(), bytes);
    QSettings store(copied ? QString::fromStdString(copy.Path()) : QStringLiteral("/dev/null"),
                    QSettings::IniFormat);
    settings.LoadSettings(store, folders);
}

std::optional<SystemRefusal> SettingsFile::Write(const AppSettings& settings) const
{
    switch (m_folder.state) {
    case SettingsFolder::State::Shared:
        return std::nullopt;
    case SettingsFolder::State::Unavailable:
        return m_folder.refused;
    case SettingsFolder::State::Usable:
        break;
    }
    std::string bytes;
    {
        const PrivateCopy copy;
        if (copy.Path().empty())
            return WhyNotWritable(GetTempFolder() + "/settings.ini");
        {
            QSettings store(QString::fromStdString(copy.Path()), QSettings::IniFormat);
            settings.SaveSettings(store);
            store.sync();
            if (store.status() != QSettings::NoError)
                return WhyNotWritable(copy.Path());
        }
        const UniqueFd fd(::open(copy.Path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.IsOpen() || !ReadAll(fd.Get(), bytes))
            return SystemRefusal{copy.Path(), errno != 0 ? errno : EIO};
    }
    TakeSystemRefusal();
    AtomicFileWriter writer;
    if (writer.OpenAt(m_folder.handle.Get(), m_name) && writer.Write(bytes.data(), bytes.size()) &&
        writer.Commit())
        return std::nullopt;
    SystemRefusal refused = TakeSystemRefusal();
    if (refused.Empty())
        refused = SystemRefusal{m_path, EIO};
    return refused;
}
