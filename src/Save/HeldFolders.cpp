/*
 * Finds each entry a save names by a path relative to an open folder, and runs the seam's steps on
 * it. A path held under a folder kept open is reached from that folder's handle, one subfolder at
 * a time; any other path, or one that meets a link on the way, is found by a walk of its own.
 * Every path-named step first goes through Entry, which turns a failed lookup into an error. Trust
 * answers combine the entry's status with its folder's status and whether the folder's volume
 * keeps permissions. Placing without replacing tries a move that refuses to replace, then a link,
 * then leaves the name to the caller.
 */
#include "Save/HeldFolders.h"

#include "Core/Path.h"
#include "Platform/FolderHandles.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a move that refuses to replace answers where the volume cannot refuse.
bool CannotRefuseToReplace(int error)
{
    // Only these three errors send the placing on to a link; 0, EEXIST or any other refusal is the
    // move's answer.
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

// What a link answers where the volume has none, or the file all its names.
bool NoLinksHere(int error)
{
    // EMLINK is the file having all the names it may; EPERM and EINVAL stand with the volume
    // offering no links.
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EINVAL;
}

} // namespace

// The one way a save takes a name of its own (invariant 5).
NoReplacePlacing PlaceWithoutReplacing(ISaveFileSystem& files, SaveStep step, const SaveEntry& from,
                                       const SaveEntry& to, bool byLink)
{
    NoReplacePlacing placing;
    placing.error = files.RenameNoReplaceAt(step, from, to);
    // A move done (0) or refused for its own reason (EEXIST, EACCES) is final.
    if (!CannotRefuseToReplace(placing.error))
        return placing;
    if (!byLink) {
        // The move's error stays in the answer beside the flag.
        placing.neitherHere = true;
        return placing;
    }
    placing.error = files.LinkAt(step, from, to);
    // A link refused with EEXIST is neither linked nor left to the caller, so the caller gets
    // EEXIST.
    placing.linked = placing.error == 0;
    placing.neitherHere = NoLinksHere(placing.error);
    return placing;
}

int MoveToFreeName(HeldFolders& files, SaveStep step, const std::string& from, const std::string& to,
                   bool byLink)
{
    const NoReplacePlacing placing = files.PlaceWithoutReplacing(step, from, to, byLink);
    // A link leaves the entry under both names, so the first is removed to finish the move.
    // RemoveFile stops on nothing where the first name is already gone.
    if (placing.linked)
        return files.RemoveFile(step, from).error;
    if (!placing.neitherHere)
        return placing.error;
    // Only to a name found free a moment before (invariant 5).
    struct stat taken;
    // A plain move replaces whatever is at `to`, so only this look keeps it from taking a name.
    return files.Status(to, taken) ? EEXIST : files.Rename(step, from, to).error;
}

HeldFolders::HeldFolders(ISaveFileSystem& files, const std::string& folder) : m_files(files)
{
    // With no folder held, every path is found by the walk until HoldOpen is called.
    if (!folder.empty())
        HoldOpen(folder);
}

void HeldFolders::HoldOpen(const std::string& folder)
{
    const std::string normal = NormalPath(folder);
    if (normal.empty())
        return;
    // Holding "/a", HoldOpen("/a/b") adds nothing; holding "/a/b", HoldOpen("/a") adds "/a" beside
    // it.
    for (const HeldFolder& held : m_held)
        if (IsInFolder(normal, held.path))
            return;
    // The handle may stay closed here when the folder does not exist yet; HeldFor opens it on
    // first use.
    m_held.push_back(HeldFolder{normal, OpenTrustedFolderPath(normal)});
}

HeldFolders::HeldFolder* HeldFolders::HeldFor(const std::string& path)
{
    HeldFolder* found = nullptr;
    // The deepest holder wins: holding "/a" and "/a/b", "/a/b/c" is found from "/a/b".
    for (HeldFolder& held : m_held)
        if (IsInFolder(path, held.path) && (!found || held.path.size() > found->path.size()))
            found = &held;
    // Held before it was made (a folder a save makes on the way): opened now.
    if (found && !found->handle.IsOpen())
        found->handle = OpenTrustedFolderPath(found->path);
    // When the deepest holder still cannot be opened, no shallower one is tried; the caller walks
    // instead.
    return found && found->handle.IsOpen() ? found : nullptr;
}

HeldFolders::HeldFolder* HeldFolders::HeldAt(const std::string& path)
{
    const std::string normal = NormalPath(path);
    HeldFolder* held = HeldFor(normal);
    // Only the held folder at exactly this path, not one holding it.
    return held && held->path == normal ? held : nullptr;
}

std::optional<PlacedEntry> HeldFolders::Entry(const std::string& path, int* error)
{
    // Whatever stops the walk says so now, never an earlier call's errno.
    errno = 0;
    auto found = FindEntry(path);
    if (!found && error)
        *error = errno != 0 ? errno : ENOENT;
    return found;
}

std::optional<PlacedEntry> HeldFolders::FindEntry(const std::string& path)
{
    const std::string normal = NormalPath(path);
    const std::size_t slash = normal.rfind('/');
    // Root, or a path with no slash, has no folder and name to split into.
    if (slash == std::string::npos || normal == "/") {
        errno = EINVAL;
        return std::nullopt;
    }
    // "/x" splits into folder "/" and name "x".
    const std::string folder = slash == 0 ? std::string("/") : normal.substr(0, slash);
    PlacedEntry placed;
    placed.entry.name = normal.substr(slash + 1);
    // The path is kept as the caller gave it, for naming the entry in stops.
    placed.entry.path = path;
    // Outside every folder the save opened, or past a link of the user's on
    // the way: found by a walk of its own, which follows such a link. Either
    // way relative to a folder checked when opened (invariant 1).
    auto walk = [&]() -> std::optional<PlacedEntry> {
        auto walked = OpenFolderOfEntry(normal);
        if (!walked)
            return std::nullopt;
        // The walked folder's handle moves into the result, so it stays open as long as the entry
        // does.
        placed.opened = std::move(walked->folder);
        placed.entry.folder = placed.opened.Get();
        return std::move(placed);
    };
    HeldFolder* held = HeldFor(folder);
    if (!held)
        return walk();
    placed.entry.folder = held->handle.Get();
    // The entry lies directly in the held folder, so nothing is opened.
    if (folder.size() == held->path.size())
        return placed;
    // Holding "/a", folder "/a/b/c" leaves "b/c"; holding "/", folder "/b" leaves "b".
    const std::string rest = folder.substr(held->path == "/" ? 1 : held->path.size() + 1);
    for (std::size_t start = 0; start < rest.size();) {
        // For the last part `find` answers npos, so `end` is the length and the loop ends after
        // it.
        const std::size_t end = std::min(rest.find('/', start), rest.size());
        UniqueFd sub = OpenTrustedSubfolder(placed.entry.folder, rest.substr(start, end - start));
        if (!sub.IsOpen())
            return errno == ELOOP ? walk() : std::nullopt;
        // Only the deepest folder opened so far is kept.
        placed.opened = std::move(sub);
        placed.entry.folder = placed.opened.Get();
        start = end + 1;
    }
    return placed;
}

UniqueFd HeldFolders::OpenFolder(const std::string& path, bool own)
{
    // A folder the save keeps open is the one it opened, whatever is at its
    // name by now.
    if (HeldFolder* held = own ? nullptr : HeldAt(path))
        return m_files.OpenFolderAt(SaveStep::Look, SaveEntry{held->handle.Get(), {}, path});
    const auto entry = Entry(path);
    if (!entry)
        return {};
    UniqueFd folder = m_files.OpenFolderAt(SaveStep::Look, entry->entry);
    struct stat st;
    if (own && folder.IsOpen()) {
        const auto trust =
            StatusAt(folder.Get(), "", st) ? EntryTrustOf(entry->entry.folder, st) : std::nullopt;
        if (!trust || !trust->saveMayOwn)
            return {};
    }
    return folder;
}

std::string HeldFolders::ThroughHandle(const std::string& path)
{
    const std::string normal = NormalPath(path);
    HeldFolder* held = HeldFor(normal);
    if (!held)
        return path;
    std::string through = HandlePath(held->handle.Get());
    if (normal.size() > held->path.size())
        through += normal.substr(held->path == "/" ? 0 : held->path.size());
    return through;
}

std::optional<std::vector<FolderEntry>> HeldFolders::List(const std::string& folder)
{
    // Without `own`, a held folder is listed through its own handle.
    const UniqueFd handle = OpenFolder(folder);
    const auto names = handle.IsOpen() ? NamesIn(handle.Get()) : std::nullopt;
    if (!names)
        return std::nullopt;
    return FolderEntriesOf(
        *names, [&](const std::string& name, struct stat& st) { return StatusAt(handle.Get(), name, st); });
}

SaveStop HeldFolders::MakeFolder(SaveStep step, const std::string& path)
{
    int error = 0;
    const auto entry = Entry(path, &error);
    if (entry)
        error = m_files.MakeFolderAt(step, entry->entry);
    // The folder refused the making; a name taken (EEXIST) is the caller's to tell apart.
    return error == 0 ? SaveStop{} : SaveStop::Refused(GetFolderFromPath(path), error);
}

SaveStop HeldFolders::SyncTree(SaveStep step, const std::string& path)
{
    int error = 0;
    if (const auto entry = Entry(path, &error))
        error = m_files.SyncTreeAt(step, entry->entry);
    return error == 0 ? SaveStop{} : SaveStop::Refused(path, error);
}

NoReplacePlacing HeldFolders::PlaceWithoutReplacing(SaveStep step, const std::string& from,
                                                    const std::string& to, bool byLink)
{
    int error = 0;
    const auto source = Entry(from, &error);
    // `to` is looked up only once `from` is found, so `error` is the first lookup's failure.
    const auto target = source ? Entry(to, &error) : std::nullopt;
    if (!target)
        return NoReplacePlacing{error, false, false};
    return ::PlaceWithoutReplacing(m_files, step, source->entry, target->entry, byLink);
}

SaveStop HeldFolders::Rename(SaveStep step, const std::string& from, const std::string& to)
{
    int error = 0;
    const auto source = Entry(from, &error);
    const auto target = source ? Entry(to, &error) : std::nullopt;
    if (target)
        error = m_files.RenameAt(step, source->entry, target->entry);
    return error == 0 ? SaveStop{} : SaveStop::Refused(to, error);
}

SaveStop HeldFolders::SyncFolder(SaveStep step, const std::string& folder)
{
    int error = 0;
    // A held folder is synced through its handle, not found again by its path.
    if (HeldFolder* held = HeldAt(folder))
        error = m_files.SyncFolderAt(step, SaveEntry{held->handle.Get(), {}, folder});
    else if (const auto entry = Entry(folder, &error))
        error = m_files.SyncFolderAt(step, entry->entry);
    return error == 0 ? SaveStop{} : SaveStop::Refused(folder, error);
}

// Only for what no handle reaches, in a folder no other user may write
// (invariant 6): the callers check that.
SaveStop HeldFolders::DeleteTree(SaveStep step, const std::string& folder)
{
    int error = 0;
    if (const auto entry = Entry(folder, &error))
        error = m_files.DeleteTreeAt(step, entry->entry);
    // ENOENT from either the lookup or the deletion means nothing is left, so nothing stops.
    return error == 0 || error == ENOENT ? SaveStop{} : SaveStop::Refused(folder, error);
}

SaveStop HeldFolders::RemoveFile(SaveStep step, const std::string& path)
{
    int error = 0;
    const auto entry = Entry(path, &error);
    struct stat st;
    if (entry)
        error = m_files.StatusAt(SaveStep::Look, entry->entry, st);
    if (error != 0)
        return error == ENOENT ? SaveStop{} : SaveStop::Refused(path, error);
    if (S_ISDIR(st.st_mode))
        return SaveStop::Refused(path, EISDIR);
    // Another user's entry is never the save's to remove (invariant 1).
    const auto trust = EntryTrustOf(entry->entry.folder, st);
    // An entry whose trust cannot be read, or that may not be removed, is refused with EPERM and
    // never tried.
    if (!trust || !trust->remove)
        return SaveStop::Refused(path, EPERM);
    error = m_files.RemoveAt(step, entry->entry, false);
    return error == 0 ? SaveStop{} : SaveStop::Refused(path, error);
}

bool HeldFolders::Status(const std::string& path, struct stat& status, SaveStep step)
{
    if (HeldFolder* held = HeldAt(path))
        return m_files.StatusAt(step, SaveEntry{held->handle.Get(), {}, path}, status) == 0;
    const auto entry = Entry(path);
    return entry && m_files.StatusAt(step, entry->entry, status) == 0;
}

std::optional<Trust> HeldFolders::EntryTrustOf(int folder, const struct stat& entry)
{
    struct stat st;
    // An empty name looks at the folder itself.
    if (!StatusAt(folder, "", st))
        return std::nullopt;
    // Whether the volume keeps permissions is asked of the folder's own handle.
    return TrustOf(entry, st, m_files.KeepsPermissionsAt(folder));
}

std::optional<Trust> HeldFolders::EntryTrustAt(int folder, const std::string& name)
{
    struct stat st;
    if (!StatusAt(folder, name, st))
        return std::nullopt;
    return EntryTrustOf(folder, st);
}

std::optional<Trust> HeldFolders::EntryTrust(const std::string& path)
{
    const auto entry = Entry(path);
    return entry ? EntryTrustAt(entry->entry.folder, entry->entry.name) : std::nullopt;
}

bool HeldFolders::OthersMayChangeAt(int folder)
{
    struct stat st;
    // A folder that cannot be looked at counts as one others may change.
    return !StatusAt(folder, "", st) || OthersMayChange(st, m_files.KeepsPermissionsAt(folder));
}
