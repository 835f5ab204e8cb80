#include "App/MemoryCards.h"

#include "Core/Path.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

namespace {

bool StartsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// Where the system keeps its own files: a volume there is never taken away.
bool IsSystemMountPoint(std::string_view mountPoint)
{
    static constexpr std::array<std::string_view, 8> kExact{"/",     "/efi", "/usr", "/var",
                                                            "/home", "/opt", "/srv", "/tmp"};
    const std::string_view point = WithoutTrailingSlashes(mountPoint);
    return std::find(kExact.begin(), kExact.end(), point) != kExact.end() || IsInFolder(point, "/boot");
}

// A folder directly inside `parent`, with a real name.
bool IsDirectlyInside(std::string_view path, std::string_view parent)
{
    path = WithoutTrailingSlashes(path);
    if (!StartsWith(path, parent) || path.size() <= parent.size() + 1 || path[parent.size()] != '/')
        return false;
    const std::string_view name = path.substr(parent.size() + 1);
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

bool IsDesktopMountPoint(std::string_view mountPoint, std::string_view userName)
{
    if (userName.empty() || userName.find('/') != std::string_view::npos)
        return false;
    const std::string user(userName);
    return IsDirectlyInside(mountPoint, "/media/" + user) ||
           IsDirectlyInside(mountPoint, "/run/media/" + user);
}

struct BlockDevice
{
    std::string name;
    bool removable = false;
};

// The kernel marks a removable disk in /sys/block/<disk>/removable; a
// partition's own folder lies inside its disk's.
BlockDevice DescribeBlockDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/"))
        return {};
    // Names under /dev/disk/ are links to the kernel's own.
    QString real = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    if (real.isEmpty())
        real = QString::fromLocal8Bit(device);
    BlockDevice described;
    const QString name = QFileInfo(real).fileName();
    described.name = name.toStdString();
    QString sysPath = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    for (int depth = 0; depth < 2 && !sysPath.isEmpty(); ++depth) {
        QFile flag(sysPath + QStringLiteral("/removable"));
        if (flag.open(QIODevice::ReadOnly)) {
            described.removable = flag.readAll().trimmed() == "1";
            break;
        }
        sysPath = QFileInfo(sysPath).path();
    }
    return described;
}

} // namespace

bool IsMemoryCardVolume(std::string_view deviceName, bool removable, std::string_view mountPoint,
                        std::string_view userName)
{
    if (deviceName.empty() || IsSystemMountPoint(mountPoint))
        return false;
    // Optical discs are read-only: never a card, wherever the desktop puts them.
    if (StartsWith(deviceName, "sr"))
        return false;
    // Whatever a desktop mounted for the user is shown as a removable volume,
    // a disk image the user opened included.
    if (IsDesktopMountPoint(mountPoint, userName))
        return true;
    if (StartsWith(deviceName, "loop"))
        return false;
    // SD slots are removable by nature, although the kernel leaves their flag 0.
    if (StartsWith(deviceName, "mmcblk"))
        return true;
    return removable;
}

std::vector<std::string> MountedRemovableRoots()
{
    const std::string user = CurrentUserName();
    std::vector<std::string> roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const BlockDevice device = DescribeBlockDevice(volume.device());
        std::string root = volume.rootPath().toStdString();
        if (root.empty() || !IsMemoryCardVolume(device.name, device.removable, root, user))
            continue;
        if (root.back() != '/')
            root += '/';
        roots.push_back(root);
    }
    return roots;
}

std::string CurrentUserName()
{
    std::array<char, 4096> buffer{};
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name)
        return found->pw_name;
    return {};
}

std::string CardRootHolding(std::string_view path, const std::vector<std::string>& roots)
{
    std::string best;
    for (const std::string& root : roots)
        if (!root.empty() && IsInFolder(path, root) && root.size() > best.size())
            best = root;
    if (!best.empty() && best.back() != '/')
        best += '/';
    return best;
}

std::string DesktopCardRootOf(std::string_view path, std::string_view userName)
{
    if (userName.empty() || userName.find('/') != std::string_view::npos)
        return {};
    const std::string user(userName);
    for (const std::string& folder : {"/media/" + user, "/run/media/" + user}) {
        if (!StartsWith(path, folder + "/"))
            continue;
        const std::string_view rest = path.substr(folder.size() + 1);
        const std::string_view name = rest.substr(0, rest.find('/'));
        if (name.empty() || name == "." || name == "..")
            return {};
        return folder + "/" + std::string(name) + "/";
    }
    return {};
}

void CDocumentCard::Remember(std::string_view path, const std::vector<std::string>& mountedRoots)
{
    m_root = CardRootHolding(path, mountedRoots);
}

std::string CDocumentCard::MissingCardRoot(std::string_view path,
                                           const std::vector<std::string>& mountedRoots,
                                           std::string_view userName) const
{
    if (!CardRootHolding(path, mountedRoots).empty())
        return {};
    if (!m_root.empty() && IsInFolder(path, m_root))
        return m_root;
    return DesktopCardRootOf(path, userName);
}

std::string MissingCardLines(std::string_view cardRoot, std::string_view file)
{
    std::string lines(WithoutTrailingSlashes(cardRoot));
    lines += '\n';
    lines += file;
    return lines;
}
