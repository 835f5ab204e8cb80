/*
 * Sets up a FUSE-served volume of one of five kinds for a test and takes it down again when the
 * object goes. The constructor builds a FAT image mounted by fusefat, or a mirrored folder under
 * bindfs or disorderfs, or it hands exFAT to an owned ImageVolume. A tool failure is recorded as
 * refusal text instead of being thrown. Run finds each tool in the system bin folders and waits
 * for it, and the destructor unmounts only what this object mounted itself. KillFuseDriverOf finds
 * a mount's driver through /proc and kills it, and FolderRenameFault probes whether a rename keeps
 * a folder's entries.
 */
#include "App/support/FuseVolume.h"

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The program's path, or empty with the reason.
std::string Found(const std::string& program, std::string& refusal)
{
    // Only the four listed system folders are searched, not PATH, so a tool installed anywhere
    // else counts as not installed.
    const QString found = QStandardPaths::findExecutable(QString::fromStdString(program),
                                                         {"/usr/sbin", "/sbin", "/usr/bin", "/bin"});
    if (found.isEmpty())
        refusal = program + " is not installed (scripts/install-deps installs it)";
    return found.toStdString();
}

bool Run(const std::string& program, const std::vector<std::string>& arguments, std::string& refusal)
{
    // An empty path means Found has already written the reason into refusal.
    const std::string path = Found(program, refusal);
    if (path.empty())
        return false;
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    QProcess process;
    process.start(QString::fromStdString(path), list);
    // Success needs three things: the tool ended within 60 seconds, it did not crash, and it
    // exited with 0. A timeout counts as a failure.
    const bool ok = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                    process.exitCode() == 0;
    if (!ok)
        refusal = program + ": " + process.readAllStandardError().trimmed().toStdString() +
                  process.errorString().toStdString();
    return ok;
}

// The pid of the driver serving the mount at `point` (its device's FUSE
// connection owner is not told; the process whose arguments name it is).
pid_t DriverOf(const std::string& point)
{
    // Only entries named wholly by digits are processes, so the rest of /proc is skipped.
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "cmdline", std::ios::binary);
        std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<std::string> arguments;
        // cmdline holds the arguments separated by NUL bytes. For example, "a\0b\0" yields "a" at
        // 0, then "b" at 2, and then at reaches 4, the size, so the trailing NUL adds no empty
        // argument.
        for (std::size_t at = 0; at < line.size();) {
            const std::size_t end = line.find('\0', at);
            arguments.push_back(line.substr(at, end - at));
            at = end == std::string::npos ? line.size() : end + 1;
        }
        // A match needs the point among the arguments after the program itself. A umount naming
        // the same point is skipped so it is not taken for the driver, and the first match in
        // /proc's order wins.
        if (arguments.size() > 1 &&
            std::find(arguments.begin() + 1, arguments.end(), point) != arguments.end() &&
            arguments[0].find("umount") == std::string::npos)
            return static_cast<pid_t>(std::stol(name));
    }
    // -1 when no process names the point.
    return -1;
}

} // namespace

const std::vector<FuseVolumeKind>& FuseVolumeKinds()
{
    static const std::vector<FuseVolumeKind> kinds = {
        {"fusefat", FuseVolumeKind::FatImage},
        {"exfatForEveryone", FuseVolumeKind::ExfatForEveryone},
        {"bindfsForceUser", FuseVolumeKind::MirrorForceUser},
        {"bindfs", FuseVolumeKind::Mirror},
        {"disorderfs", FuseVolumeKind::Disorder},
    };
    return kinds;
}

FuseVolume::FuseVolume(const FuseVolumeKind& kind, const std::string& work, uid_t owner, mode_t shareMode)
    : m_mountPoint(work + "/mnt")
{
    // Without root nothing is created, and only the refusal is set.
    if (::geteuid() != 0) {
        m_refusal = "only the superuser may mount FUSE volumes for other users and attach loop devices";
        return;
    }
    std::filesystem::create_directories(m_mountPoint);
    const std::string user = std::to_string(owner);
    switch (kind.driver) {
    case FuseVolumeKind::FatImage: {
        const std::string image = work + "/fat.img";
        std::ofstream(image).flush();
        // 64u << 20 is 67108864 bytes, a 64 MiB image. The file is created empty on the line above
        // so that it exists to be resized.
        std::filesystem::resize_file(image, 64u << 20);
        // allow_other: the user a test runs the save as reaches it too.
        m_mounted = Run("mkfs.fat", {image}, m_refusal) &&
                    Run("fusefat", {"-o", "rw+,allow_other", image, m_mountPoint}, m_refusal);
        break;
    }
    case FuseVolumeKind::ExfatForEveryone:
        // Owner 1000, for example, gives "uid=1000,gid=1000,umask=0", so the group id is the same
        // number as the user id.
        m_options = "uid=" + user + ",gid=" + user + ",umask=0";
        // m_imageKind keeps a pointer into m_options, which is why the options string is a member
        // rather than a local.
        m_imageKind = {"exfat", "mkfs.exfat", {}, "mount.exfat-fuse", m_options.c_str(), "ForEveryone"};
        m_image = std::make_unique<ImageVolume>(m_imageKind, work);
        // The image mounts at its own work/mnt. m_mounted stays false here, so unmounting is left
        // to the ImageVolume's destructor.
        m_mountPoint = m_image->MountPoint();
        break;
    case FuseVolumeKind::MirrorForceUser:
    case FuseVolumeKind::Mirror:
    case FuseVolumeKind::Disorder: {
        m_share = work + "/share";
        // chmod sets shareMode exactly, without the umask that applied to create_directories.
        std::filesystem::create_directories(m_share);
        ::chmod(m_share.c_str(), shareMode);
        // disorderfs gets multi-user and allow_other so that other users reach the mirror. bindfs
        // runs plainly for Mirror and with the owner as forced user and group for MirrorForceUser.
        if (kind.driver == FuseVolumeKind::Disorder)
            m_mounted = Run("disorderfs", {"--multi-user=yes", "-o", "allow_other", m_share, m_mountPoint},
                            m_refusal);
        else if (kind.driver == FuseVolumeKind::Mirror)
            m_mounted = Run("bindfs", {m_share, m_mountPoint}, m_refusal);
        else
            m_mounted =
                Run("bindfs", {"--force-user=" + user, "--force-group=" + user, m_share, m_mountPoint},
                    m_refusal);
        break;
    }
    }
}

FuseVolume::~FuseVolume()
{
    // Only a mount this object made itself is taken down.
    if (m_mounted) {
        std::string ignored;
        // When the umount tool fails, for instance on a busy mount, a lazy detach removes the
        // mount from the tree anyway.
        if (!Run("umount", {m_mountPoint}, ignored))
            ::umount2(m_mountPoint.c_str(), MNT_DETACH);
    }
}

const std::string& FuseVolume::Refusal() const
{
    // For the exFAT kind the reason lives in the ImageVolume.
    return m_image ? m_image->Refusal() : m_refusal;
}

bool KillFuseDriverOf(const std::string& point)
{
    // DriverOf gives -1 when no process names the point.
    const pid_t driver = DriverOf(point);
    if (driver <= 0)
        return false;
    ::kill(driver, SIGKILL);
    // The mount stays until it is taken away, its calls failing meanwhile.
    for (int tries = 0; tries < 500 && ::kill(driver, 0) == 0; ++tries)
        ::usleep(10000);
    // True once the signal is sent. Before that, the loop waits up to 500 × 10 ms = 5 seconds for
    // kill with signal 0 to start failing.
    return true;
}

std::string FuseVolume::FolderRenameFault() const
{
    // The folder is made under a temporary name ending in "~" with one file inside, then renamed
    // to the probe name.
    const std::string probe = m_mountPoint + "/.rename-probe";
    // Every filesystem call reports into error instead of throwing, so any failure along the way
    // leaves kept false and yields the fault text.
    std::error_code error;
    std::filesystem::create_directories(probe + "~", error);
    std::ofstream(probe + "~/entry").flush();
    std::filesystem::rename(probe + "~", probe, error);
    // Listed, not looked up: the kernel's cache still finds the name.
    bool kept = false;
    for (const auto& entry : std::filesystem::directory_iterator(probe, error))
        kept = kept || entry.path().filename() == "entry";
    // Both names are removed, since the rename may not have taken place.
    std::filesystem::remove_all(probe, error);
    std::filesystem::remove_all(probe + "~", error);
    return kept ? std::string() : "the driver empties a folder it renames";
}
