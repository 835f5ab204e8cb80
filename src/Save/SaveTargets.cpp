#include "Save/SaveTargets.h"

#include "Core/Path.h"
#include "Platform/FolderHandles.h"
#include "Platform/Trust.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr SaveStep kCheck = SaveStep::CheckRemovable;

// The right to delete an entry lies with its folder (open as `folder`, with
// its status), which is named then.
SaveStop DeletableFrom(ISaveFileSystem& files, const SaveEntry& folder, const struct stat& folderStatus,
                       const struct stat& entry)
{
    if (const int error = files.AccessAt(kCheck, folder, W_OK | X_OK); error != 0)
        return SaveStop::Refused(folder.path, error);
    if (!TrustOf(entry, folderStatus, files.KeepsPermissionsAt(folder.folder)).systemLetsRemove)
        return SaveStop::Refused(folder.path, EACCES);
    return {};
}

// The folder `entry`, walked through its handle and those of the folders
// below it, never by a path that another user may by now have led
// elsewhere. `keep`: names at the top that are not removed with the folder.
SaveStop TreeMayBeRemovedAt(ISaveFileSystem& files, const SaveEntry& entry, const std::set<std::string>& keep)
{
    // Each refusal names the entry the user can act on and the system's
    // reason, for the message that follows.
    const SaveEntry parent{entry.folder, {}, GetFolderFromPath(entry.path)};
    struct stat parentStatus;
    struct stat st;
    if (const int error = files.StatusAt(kCheck, parent, parentStatus); error != 0)
        return SaveStop::Refused(entry.path, error);
    if (const int error = files.StatusAt(kCheck, entry, st); error != 0)
        return SaveStop::Refused(entry.path, error);
    if (SaveStop kept = DeletableFrom(files, parent, parentStatus, st); kept.Stopped())
        return kept;
    if ((st.st_mode & S_IWUSR) == 0)
        return SaveStop::Refused(entry.path, EACCES);
    // The system's reason where the seam leaves it in errno.
    errno = 0;
    const UniqueFd opened = files.OpenFolderAt(kCheck, entry);
    if (!opened.IsOpen())
        return SaveStop::Refused(entry.path, errno);
    const SaveEntry folder{opened.Get(), {}, entry.path};
    if (const int error = files.AccessAt(kCheck, folder, R_OK | W_OK | X_OK); error != 0)
        return SaveStop::Refused(entry.path, error);
    errno = 0;
    const auto names = files.NamesIn(kCheck, folder);
    if (!names)
        return SaveStop::Refused(entry.path, errno);
    for (const std::string& name : *names) {
        if (keep.count(name) != 0)
            continue;
        const SaveEntry inner{opened.Get(), name, CombinePath(entry.path, name)};
        struct stat innerStatus;
        if (const int error = files.StatusAt(kCheck, inner, innerStatus); error != 0)
            return SaveStop::Refused(inner.path, error);
        SaveStop kept;
        if (S_ISDIR(innerStatus.st_mode))
            kept = TreeMayBeRemovedAt(files, inner, {});
        else
            kept = DeletableFrom(files, folder, st, innerStatus);
        if (kept.Stopped())
            return kept;
        if (!S_ISDIR(innerStatus.st_mode) && !S_ISLNK(innerStatus.st_mode) &&
            (innerStatus.st_mode & S_IWUSR) == 0)
            return SaveStop::Refused(inner.path, EACCES);
    }
    return {};
}

} // namespace

SaveStop TreeMayBeRemoved(HeldFolders& place, const std::string& folder, const std::set<std::string>& keep)
{
    int error = 0;
    const auto entry = place.Entry(folder, &error);
    if (!entry)
        return SaveStop::Refused(folder, error);
    return TreeMayBeRemovedAt(place.Seam(), entry->entry, keep);
}

bool FolderTreeMayBeRemoved(const std::string& folder, SaveStop* why)
{
    HeldFolders place(SystemSaveFileSystem(), {});
    SaveStop kept = TreeMayBeRemoved(place, folder, {});
    const bool may = !kept.Stopped();
    if (why)
        *why = std::move(kept);
    return may;
}

std::string FollowChosenPath(const std::string& path, SaveStop* why)
{
    const ResolvedPath resolved = ResolveTrustedPath(path);
    if (why && !resolved.refusedLink.empty())
        *why = SaveStop::InTheWay(resolved.refusedLink);
    else if (why && resolved.path.empty() && !resolved.stopped.Empty())
        *why = SaveStop::Refused(resolved.stopped.path, resolved.stopped.error);
    return resolved.path;
}
