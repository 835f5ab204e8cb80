/*
 * Decides whether a save may create the missing folders of its path: MissingFoldersToMake climbs
 * to the outermost missing folder, then MayMakeMissingFolders climbs to the nearest existing one
 * and, under a mount folder, allows it only when that folder lies on another device than the mount
 * folder.
 */
#include "Save/MountFolders.h"

#include "Core/Files.h"
#include "Core/Path.h"

#include <cerrno>
#include <sys/stat.h>

namespace {

bool SameDevice(const std::string& a, const std::string& b)
{
    struct stat first = {};
    struct stat second = {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

bool IsExistingFolder(const std::string& path)
{
    struct stat info = {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string_view VolumeMountFolderOf(std::string_view path, const std::vector<std::string_view>& mountFolders)
{
    for (const std::string_view folder : mountFolders)
        if (IsInFolder(path, folder))
            return folder;
    return {};
}

bool MayMakeMissingFolders(const std::string& folder, const std::vector<std::string_view>& mountFolders)
{
    std::string nearest(WithoutTrailingSlashes(folder));
    // For /media/card/DCIM with the card unmounted, nearest stops at the bare mount point
    // /media/card, which shares the device of /media, so the save is refused.
    while (!nearest.empty() && !IsExistingFolder(nearest)) {
        const std::size_t slash = nearest.rfind('/');
        // A relative path with nothing existing left to climb to is allowed.
        if (slash == std::string::npos)
            return true;
        nearest = slash == 0 ? std::string("/") : nearest.substr(0, slash);
    }
    const std::string_view mountFolder = VolumeMountFolderOf(folder, mountFolders);
    if (mountFolder.empty())
        return true;
    // Beside the mount points, or in a mount point whose volume is gone.
    if (!IsInFolder(nearest, mountFolder) ||
        WithoutTrailingSlashes(nearest) == WithoutTrailingSlashes(mountFolder))
        return false;
    return !SameDevice(nearest, std::string(mountFolder));
}

SaveStop MissingFoldersToMake(const std::string& folder, std::string& outermost)
{
    outermost = folder;
    // Stops at the first existing folder, or where a path is its own parent.
    for (std::string up = GetFolderFromPath(outermost); up != outermost && !IsDirectory(up);
         up = GetFolderFromPath(outermost))
        outermost = up;
    // Not on the computer's own disk where a card is not mounted.
    return MayMakeMissingFolders(folder) ? SaveStop{} : SaveStop::Refused(outermost, ENOENT);
}
