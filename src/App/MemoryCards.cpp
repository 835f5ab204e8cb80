/*
 * Finds the mounted volumes that look like memory cards and remembers which card a document came
 * from. MountedRemovableRoots reads /proc/self/mounts and hands it to CardRootsOfMountTable, which
 * splits each line, asks a device probe for the kernel name and removable flag, and keeps the
 * roots IsMemoryCardVolume accepts, each ending in '/' and listed once. CDocumentCard keeps the
 * root holding an opened path, so that once that root is no longer mounted MissingCardRoot can
 * still name it, falling back on the user's desktop media folders. PulledVolumeReason tells a
 * volume that vanished from one that merely lacks the file.
 */
#include "App/MemoryCards.h"

#include "Core/Path.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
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
    // Compared after trailing slashes are dropped, so "/home/" matches too; /boot is tested with
    // IsInFolder rather than by exact match.
    static constexpr std::array<std::string_view, 8> kExact{"/",     "/efi", "/usr", "/var",
                                                            "/home", "/opt", "/srv", "/tmp"};
    const std::string_view point = WithoutTrailingSlashes(mountPoint);
    return std::find(kExact.begin(), kExact.end(), point) != kExact.end() || IsInFolder(point, "/boot");
}

// A folder directly inside `parent`, with a real name.
bool IsDirectlyInside(std::string_view path, std::string_view parent)
{
    path = WithoutTrailingSlashes(path);
    // With parent "/media/u": "/media/u/CARD/" is trimmed to "/media/u/CARD" and its name "CARD"
    // passes; "/media/u" itself fails the length test, and "/media/uu/x" fails the '/' test.
    if (!StartsWith(path, parent) || path.size() <= parent.size() + 1 || path[parent.size()] != '/')
        return false;
    const std::string_view name = path.substr(parent.size() + 1);
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
}

bool IsDesktopMountPoint(std::string_view mountPoint, std::string_view userName)
{
    // An empty user name or one holding a slash would not name a single folder under /media, so no
    // mount point counts as the desktop's.
    if (userName.empty() || userName.find('/') != std::string_view::npos)
        return false;
    const std::string user(userName);
    return IsDirectlyInside(mountPoint, "/media/" + user) ||
           IsDirectlyInside(mountPoint, "/run/media/" + user);
}

// A mount table's field: spaces, tabs, newlines and backslashes are
// written as a backslash and three octal digits.
std::string UnescapedMountField(std::string_view field)
{
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // The escape is taken only when three more characters follow and all are octal digits, so
        // "My\040Card" becomes "My Card" while a lone or short backslash is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() &&
            std::all_of(field.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        field.begin() + static_cast<std::ptrdiff_t>(i) + 4,
                        [](char c) { return c >= '0' && c <= '7'; })) {
            out += static_cast<char>(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) |
                                     (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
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
    // Sources outside /dev, such as tmpfs or a FUSE driver's name, come back with an empty name
    // and not removable.
    if (!device.startsWith("/dev/"))
        return {};
    // Names under /dev/disk/ are links to the kernel's own.
    QString real = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath();
    if (real.isEmpty())
        real = QString::fromLocal8Bit(device);
    BlockDevice described;
    const QString name = QFileInfo(real).fileName();
    described.name = name.toStdString();
    // Up to two folders are tried: the device's own, then its parent, which for a partition is the
    // disk holding the removable flag. When neither can be read, the flag stays false.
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
    // System mount points are turned down before any other test, so even a removable disk mounted
    // at /home is never a card.
    if (deviceName.empty() || IsSystemMountPoint(mountPoint))
        return false;
    // Optical discs are read-only: never a card, wherever the desktop puts them.
    if (StartsWith(deviceName, "sr"))
        return false;
    // Whatever a desktop mounted for the user is shown as a removable volume,
    // a disk image the user opened included.
    if (IsDesktopMountPoint(mountPoint, userName))
        return true;
    // Loop devices count only through the desktop-folder rule just above.
    if (StartsWith(deviceName, "loop"))
        return false;
    // SD slots are removable by nature, although the kernel leaves their flag 0.
    if (StartsWith(deviceName, "mmcblk"))
        return true;
    return removable;
}

std::vector<std::string> MountedRemovableRoots()
{
    QFile table(QStringLiteral("/proc/self/mounts"));
    if (!table.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = table.readAll();
    // The lambda captures nothing, so it converts to the plain function pointer that
    // CardRootsOfMountTable takes.
    return CardRootsOfMountTable(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                 CurrentUserName(), [](const std::string& source, std::string& name) {
                                     const BlockDevice device =
                                         DescribeBlockDevice(QByteArray::fromStdString(source));
                                     name = device.name;
                                     return device.removable;
                                 });
}

std::vector<std::string> CardRootsOfMountTable(std::string_view table, std::string_view userName,
                                               bool (*removableDisk)(const std::string& source,
                                                                     std::string& deviceName))
{
    std::vector<std::string> roots;
    while (!table.empty()) {
        const std::size_t end = table.find('\n');
        const std::string_view line = table.substr(0, end);
        table.remove_prefix(end == std::string_view::npos ? table.size() : end + 1);
        std::vector<std::string_view> fields;
        // Fields are split on single spaces and only the first four (source, mount point, type,
        // options) are kept; the table escapes the spaces inside fields, so this split is exact.
        // Lines with fewer fields are skipped.
        for (std::string_view rest = line; !rest.empty() && fields.size() < 4;) {
            const std::size_t space = rest.find(' ');
            fields.push_back(rest.substr(0, space));
            rest.remove_prefix(space == std::string_view::npos ? rest.size() : space + 1);
        }
        if (fields.size() < 4)
            continue;
        std::string root = UnescapedMountField(fields[1]);
        const std::string source(fields[0]);
        const std::string_view type = fields[2];
        std::string deviceName;
        const bool removable = removableDisk(source, deviceName);
        // A card's FAT, exFAT or NTFS through FUSE names its driver, not a
        // device; a share through FUSE is no card.
        const bool cardDriver = (type == "fuse" || type == "fuseblk" || StartsWith(type, "fuse.")) &&
                                type != "fuse.sshfs" && type != "fuse.gvfsd-fuse" && type != "fuse.rclone";
        // A FUSE card driver has no /dev source, so its source is used as the device name to avoid
        // the empty-name rejection; with its removable flag false, it then passes only through the
        // desktop-folder or device-name rules.
        if (deviceName.empty() && cardDriver)
            deviceName = source;
        if (root.empty() || !IsMemoryCardVolume(deviceName, removable, root, userName))
            continue;
        // The trailing slash lets roots be compared as folder prefixes and makes "/mnt/a" and
        // "/mnt/a/" one entry.
        if (root.back() != '/')
            root += '/';
        if (std::find(roots.begin(), roots.end(), root) == roots.end())
            roots.push_back(root);
    }
    return roots;
}

std::string CurrentUserName()
{
    // If the entry does not fit this buffer or the lookup fails, the name is empty, which turns
    // off the desktop-folder rules.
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
    // The longest holding root wins for nested mounts: for "/media/u/CARD/x", "/media/u/CARD/"
    // beats "/media/u/".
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
    // For "/run/media/u/CARD/doc.zvd" this gives "/run/media/u/CARD/"; the first folder that
    // prefixes the path decides, even when its next name is invalid.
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
    // Empty when the path lies on no mounted card, so MissingCardRoot later has only the desktop
    // guess.
    m_root = CardRootHolding(path, mountedRoots);
}

std::string CDocumentCard::MissingCardRoot(std::string_view path,
                                           const std::vector<std::string>& mountedRoots,
                                           std::string_view userName) const
{
    // A root that still holds the path means nothing is missing; otherwise the remembered root is
    // named if it covers the path, else the desktop guess.
    if (!CardRootHolding(path, mountedRoots).empty())
        return {};
    if (!m_root.empty() && IsInFolder(path, m_root))
        return m_root;
    return DesktopCardRootOf(path, userName);
}

std::string MissingCardLines(std::string_view cardRoot, std::string_view file)
{
    // "/media/u/CARD/" and "doc.zvd" give "/media/u/CARD" and "doc.zvd" on two lines.
    std::string lines(WithoutTrailingSlashes(cardRoot));
    lines += '\n';
    lines += file;
    return lines;
}

int PulledVolumeReason(const std::string& path)
{
    // The file and then its folder are checked. A plain missing file fails with ENOENT and is not
    // counted; only ENOTCONN, EIO or ENODEV, read straight after the failing lstat, are returned.
    for (const std::string& at : {path, GetFolderFromPath(path)}) {
        struct stat st;
        if (at.empty() || ::lstat(at.c_str(), &st) == 0)
            continue;
        if (errno == ENOTCONN || errno == EIO || errno == ENODEV)
            return errno;
    }
    return 0;
}
