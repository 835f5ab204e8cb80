/*
 * Carries out the primitives of Platform/FileSystem.h on top of the folder-handle walks. Looks
 * that follow links go through ResolveTrustedPath or StatusOfTrustedPath, so a refused link reads
 * as nothing there. Looks at the entry itself use lstat. Removals, mode changes and folder
 * creation act on the last name through the folder handle that OpenFolderOfEntry returns. Volume
 * questions climb the path with statfs until some parent can be examined.
 */
#include "Platform/FileSystem.h"
#include "Platform/SystemRefusal.h"

#include "Platform/FolderHandles.h"
#include "Platform/Trust.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

namespace {

bool StatNoFollow(const std::string& path, struct stat& st)
{
    // An empty path is rejected before lstat, and lstat never follows a final link, so a dangling
    // link still exists here.
    return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

std::string ParentOf(const std::string& path)
{
    // Trailing slashes go first, so "a/b//" gives "a", a bare "name" gives "." and "/x" or "/"
    // give "/".
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const auto slash = p.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return p.substr(0, slash);
}

} // namespace

std::vector<FolderEntry> FolderEntriesOf(const std::vector<std::string>& names,
                                         const std::function<bool(const std::string&, struct stat&)>& status)
{
    std::vector<FolderEntry> entries;
    for (const std::string& name : names) {
        struct stat st;
        // An entry whose status fails is still listed, as a non-folder.
        entries.push_back({name, status(name, st) && S_ISDIR(st.st_mode)});
    }
    // Orders by byte comparison of the names, so "B" sorts before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::optional<std::vector<FolderEntry>> ListFolder(const std::string& folder)
{
    if (folder.empty())
        return std::nullopt;
    // A folder reached through a refused link never opens, so the listing is nothing rather than
    // empty.
    const UniqueFd open = OpenTrustedFolder(folder);
    const auto names = open.IsOpen() ? NamesInFolder(open.Get()) : std::nullopt;
    if (!names)
        return std::nullopt;
    // Each entry is looked at relative to the handle already open, not by a path that could lead
    // elsewhere meanwhile.
    return FolderEntriesOf(*names, [&](const std::string& name, struct stat& st) {
        return ::fstatat(open.Get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    });
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return StatNoFollow(path, st);
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat st;
    return StatNoFollow(path, st) && S_ISLNK(st.st_mode);
}

std::string FollowSymbolicLinks(const std::string& path)
{
    return ResolveTrustedPath(path).path;
}

bool IsTrustedSymbolicLink(const std::string& link)
{
    // Looked at through the folder it lies in, as every walk looks at it.
    const auto entry = OpenFolderOfEntry(link);
    struct stat st;
    if (!entry || ::fstatat(entry->folder.Get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    // An entry that is not a link passes; only a link depends on TrustAt.
    return !S_ISLNK(st.st_mode) || TrustAt(entry->folder.Get(), st).follow;
}

std::string FirstUntrustedSymbolicLink(const std::string& path)
{
    return ResolveTrustedPath(path).refusedLink;
}

bool IsFolderPath(const std::string& path)
{
    struct stat st;
    return StatusOfTrustedPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsFilePath(const std::string& path)
{
    struct stat st;
    return StatusOfTrustedPath(path, st) && !S_ISDIR(st.st_mode);
}

bool HasReadOnlyAttribute(const std::string& path)
{
    struct stat st;
    return StatusOfTrustedPath(path, st) && (st.st_mode & S_IWUSR) == 0;
}

bool ClearReadOnlyAttribute(const std::string& path)
{
    struct stat st;
    if (!StatusOfTrustedPath(path, st))
        return false;
    // Changed through a handle of the entry the path resolves to, so that a
    // link put there after the look changes nothing of another file.
    const std::string real = FollowSymbolicLinks(path);
    // The saved mode with owner write added, e.g. 0444 becomes 0644. An empty resolution (a loop
    // or a refused link) fails here.
    return !real.empty() && SetModeAtPath(real, (st.st_mode & 07777) | S_IWUSR);
}

bool HasOtherNames(const std::string& path)
{
    struct stat st;
    return StatNoFollow(path, st) && S_ISREG(st.st_mode) && st.st_nlink > 1;
}

bool RemoveName(const std::string& path)
{
    return RemoveNonFolderAtPath(path, ReadOnlyFiles::Go);
}

bool DeletePlainFile(const std::string& path)
{
    return RemoveNonFolderAtPath(path, ReadOnlyFiles::Stay);
}

bool RemoveEmptyFolder(const std::string& path)
{
    return RemoveEmptyFolderAtPath(path);
}

bool MakeFolder(const std::string& path, unsigned mode)
{
    // Cleared so that a failed open that sets no errno is reported as ENOENT.
    errno = 0;
    const auto entry = OpenFolderOfEntry(path);
    if (!entry) {
        const int error = errno != 0 ? errno : ENOENT;
        NoteSystemRefusal(ParentOf(path), error);
        // errno is set again after noting, so the caller reads this refusal's reason.
        errno = error;
        return false;
    }
    if (::mkdirat(entry->folder.Get(), entry->name.c_str(), mode) == 0)
        return true;
    // A name taken is the caller's to handle; anything else is the folder's refusal.
    if (errno != EEXIST) {
        const int error = errno;
        NoteSystemRefusal(ParentOf(path), error);
        errno = error;
    }
    return false;
}

bool SetPathMode(const std::string& path, unsigned mode)
{
    return SetModeAtPath(path, mode);
}

std::string CreateUniqueFile(const std::string& folder, const std::string& prefix, const std::string& suffix)
{
    if (!IsFolderPath(folder))
        return {};
    std::string pattern = folder;
    // Safe to read back() here, since an empty folder path already failed IsFolderPath.
    if (pattern.back() != '/')
        pattern += '/';
    pattern += prefix + "XXXXXX" + suffix;
    // mkstemps fills the six X's that stand before the suffix's length of bytes, and creates the
    // file with mode 0600.
    const int fd = ::mkstemps(pattern.data(), static_cast<int>(suffix.size()));
    if (fd < 0)
        return {};
    ::close(fd);
    return pattern;
}

bool HasEffectiveAccess(const std::string& path, int mode)
{
    // AT_EACCESS makes the test use the effective ids, not the real ones.
    return !path.empty() && ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0;
}

bool MayDeleteEntry(const std::string& path)
{
    struct stat entry;
    if (!StatNoFollow(path, entry))
        return false;
    const std::string parent = ParentOf(path);
    // Deleting needs write and search rights on the parent; the sticky-folder rule is left to
    // TrustOf.
    if (!HasEffectiveAccess(parent, W_OK | X_OK))
        return false;
    struct stat folder;
    return ::stat(parent.c_str(), &folder) == 0 &&
           TrustOf(entry, folder, VolumeKeepsPermissions(parent)).systemLetsRemove;
}

namespace {

constexpr long kExfatMagic = 0x2011BAB0;

// The path or, while it is missing, its nearest parent that can be examined.
std::string VolumeProbe(const std::string& path)
{
    std::string probe = path;
    struct statfs fs;
    // Climbs while statfs fails, e.g. "/m/new/file" to "/m/new" to "/m". It stops with nothing
    // once ParentOf returns its input ("/" or ".").
    while (!probe.empty() && ::statfs(probe.c_str(), &fs) != 0) {
        const std::string parent = ParentOf(probe);
        if (parent == probe)
            return {};
        probe = parent;
    }
    return probe;
}

// The kind of the volume holding the path (VolumeProbe); nothing when none
// can be examined.
std::optional<long> VolumeKind(const std::string& path)
{
    const std::string probe = VolumeProbe(path);
    struct statfs fs;
    if (probe.empty() || ::statfs(probe.c_str(), &fs) != 0)
        return std::nullopt;
    return static_cast<long>(fs.f_type);
}

} // namespace

bool VolumeKeepsPermissions(const std::string& path)
{
    const auto kind = VolumeKind(path);
    return kind && VolumeKindKeepsPermissions(*kind);
}

bool VolumeKeepsInodeNumbers(const std::string& path)
{
    // A FUSE volume's numbers are its driver's: on a card that is exFAT.
    const auto kind = VolumeKind(path);
    // Only the listed kinds report false; any other examined kind counts as keeping numbers.
    return kind && *kind != MSDOS_SUPER_MAGIC && *kind != kExfatMagic && *kind != FUSE_SUPER_MAGIC;
}

std::optional<unsigned long long> RegularFileSize(const std::string& path)
{
    struct stat st;
    // Links are followed as a write would follow them, and a folder or device gives nothing.
    if (!StatusOfTrustedPath(path, st) || !S_ISREG(st.st_mode))
        return std::nullopt;
    return static_cast<unsigned long long>(st.st_size);
}
