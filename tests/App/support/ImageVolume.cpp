/*
 * Builds a volume in an image file, attaches it to a free loop device and mounts it with the
 * kind's driver. When the object goes, it unmounts and detaches in reverse order. Each step runs
 * an external tool through Run. The first failing step ends construction and leaves its reason in
 * m_refusal.
 */
#include "App/support/ImageVolume.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <unistd.h>

// Four kinds: each format once with an empty options string and once with umask=022.
const std::vector<ImageVolumeKind>& ImageVolumeKinds()
{
    static const std::vector<ImageVolumeKind> kinds = {
        {"exfat", "mkfs.exfat", {}, "mount.exfat-fuse", "", "Default"},
        {"exfat", "mkfs.exfat", {}, "mount.exfat-fuse", "umask=022", "Umask022"},
        {"ntfs", "mkntfs", {"-q", "-F", "-f"}, "ntfs-3g", "", "Default"},
        {"ntfs", "mkntfs", {"-q", "-F", "-f"}, "ntfs-3g", "umask=022", "Umask022"},
    };
    return kinds;
}

ImageVolume::ImageVolume(const ImageVolumeKind& kind, const std::string& work, int sizeMegabytes)
    : m_image(work + "/volume.img"), m_mountPoint(work + "/mnt")
{
    // Without root nothing is created, and only the refusal is set.
    if (::geteuid() != 0) {
        m_refusal = "only the superuser may attach loop devices and mount an image";
        return;
    }
    std::filesystem::create_directories(m_mountPoint);
    std::ofstream(m_image).flush();
    // The default of 64, for example, gives 64 << 20 = 67108864 bytes. The size is widened before
    // the shift.
    std::filesystem::resize_file(m_image, static_cast<std::uintmax_t>(sizeMegabytes) << 20);
    std::vector<std::string> make = kind.makeArguments;
    make.push_back(m_image);
    // losetup -f --show picks a free device and prints its path, which Run trims into m_device. An
    // empty output also ends construction with nothing mounted.
    if (!Run(kind.make, make) || !Run("losetup", {"-f", "--show", m_image}, &m_device) || m_device.empty())
        return;
    std::vector<std::string> mount = {m_device, m_mountPoint};
    // Options are added only when the string is non-empty, that is, when its first character is
    // not NUL.
    if (*kind.options)
        mount.insert(mount.end(), {"-o", kind.options});
    m_mounted = Run(kind.mount, mount);
}

ImageVolume::~ImageVolume()
{
    // Unmounted before the loop device is detached, since the mount uses that device.
    if (m_mounted)
        Run("umount", {m_mountPoint});
    if (!m_device.empty())
        Run("losetup", {"-d", m_device});
}

// Each failure overwrites m_refusal, and a later success does not clear it.
bool ImageVolume::Run(const std::string& program, const std::vector<std::string>& arguments, std::string* out)
{
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program),
                                                         {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (found.isEmpty()) {
        m_refusal = program + " is not installed (scripts/install-deps installs it)";
        return false;
    }
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(found, list);
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (!ok)
        m_refusal = program + ": " + process.readAllStandardError().trimmed().toStdString() +
                    process.errorString().toStdString();
    // Standard output is handed back even when the tool failed.
    if (out)
        *out = process.readAllStandardOutput().trimmed().toStdString();
    return ok;
}
