/*
 * Finds and removes what earlier saves left beside a layout's targets. NamesByFolder groups the
 * targets, and where their links lead, by folder. IsSaveFolderNameIn matches a name against them
 * for given kinds. OwnLeftovers lists each folder's marked staging and set-aside folders and the
 * files staged beside them, files first. RemoveLeftovers deletes them in that order, then clears
 * folders left under a making name. NothingSetAside tells whether any set-aside folder holds more
 * than marks.
 */
#include "Save/SaveSweep.h"

#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/SaveNames.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournalFormat.h"

#include <algorithm>
#include <sys/stat.h>

TargetNames NamesByFolder(const std::vector<std::string>& targets)
{
    TargetNames names;
    for (const std::string& target : targets) {
        // Both the chosen name and the one its links lead to are recorded. A target /a/x whose
        // link leads to /b/y files names under both /a and /b, and the set keeps duplicates once.
        for (const std::string& path : {target, FollowSymbolicLinks(target)}) {
            if (const auto plain = PlainAbsolute(path))
                names[GetFolderFromPath(*plain)].insert(GetFileNameFromPath(*plain, true));
        }
    }
    return names;
}

bool IsSaveFolderNameIn(const TargetNames& names, const std::string& folder, std::string_view name,
                        std::initializer_list<SaveFolderKind> kinds)
{
    const auto it = names.find(folder);
    // A folder holding no target can hold no save folder of one.
    if (it == names.end())
        return false;
    // Any target of that folder together with any listed kind that accepts the name is enough.
    return std::any_of(it->second.begin(), it->second.end(), [&](const std::string& target) {
        return std::any_of(kinds.begin(), kinds.end(),
                           [&](SaveFolderKind kind) { return IsSaveFolderName(name, target, kind); });
    });
}

// No journal says which save made them: a marked folder counts only as the
// user's own in its folder (invariants 7, 8).
std::vector<std::string> OwnLeftovers(HeldFolders& files, const TargetNames& names)
{
    std::vector<std::string> found;
    std::vector<std::string> folders;
    for (const auto& byFolder : names) {
        // Named, not bound: lambdas below take them.
        const std::string& folder = byFolder.first;
        const std::set<std::string>& targets = byFolder.second;
        const auto entries = files.List(folder);
        if (!entries)
            continue;
        // A folder counts only when its name fits a staging or set-aside folder of a target here
        // and its own mark shows it is the save's.
        const auto ours = [&](const std::string& name) {
            const std::string path = CombinePath(folder, name);
            return IsSaveFolderNameIn(names, folder, name,
                                      {SaveFolderKind::Staging, SaveFolderKind::Aside}) &&
                   IsSavesOwnFolder(files, path, SaveMarkToken(files, path));
        };
        std::vector<std::string> marked;
        for (const FolderEntry& entry : *entries)
            if (entry.isFolder && ours(entry.name))
                marked.push_back(entry.name);
        // A file belongs only when its name leads back, for some target, to a staging folder
        // already found marked. The first such target ends the search.
        for (const FolderEntry& entry : *entries) {
            if (entry.isFolder)
                continue;
            for (const std::string& target : targets) {
                const auto staging = StagingFolderOf(entry.name, target);
                if (staging && std::find(marked.begin(), marked.end(), *staging) != marked.end()) {
                    found.push_back(CombinePath(folder, entry.name));
                    break;
                }
            }
        }
        for (const std::string& name : marked)
            folders.push_back(CombinePath(folder, name));
    }
    // Files come before folders, so RemoveLeftovers deletes each staged file before the folder it
    // lies beside.
    found.insert(found.end(), folders.begin(), folders.end());
    return found;
}

namespace {

// A save cut off before its journal named the set-aside folder at `aside`
// left the previous folder at its target carrying that folder's mark.
void UnmarkPreviousFolder(HeldFolders& files, const TargetNames& names, const std::string& aside,
                          const std::string& token)
{
    const std::string folder = GetFolderFromPath(aside);
    const auto targets = names.find(folder);
    // With no token, or no target in that folder, there is no previous folder to unmark.
    if (token.empty() || targets == names.end())
        return;
    for (const std::string& target : targets->second) {
        const std::string path = CombinePath(folder, target);
        const std::string previous = PreviousMarkToken(path, token);
        // The mark goes only when the aside name fits this target and the target still carries the
        // mark derived from that folder's token.
        if (IsSaveFolderName(GetFileNameFromPath(aside, true), target, SaveFolderKind::Aside) &&
            !previous.empty() && HasSaveMark(files, path, previous))
            files.RemoveFile(SaveStep::UnmarkPrevious, SaveMarkPath(path, previous));
    }
}

} // namespace

void RemoveLeftovers(HeldFolders& files, const TargetNames& names)
{
    for (const std::string& path : OwnLeftovers(files, names)) {
        struct stat st;
        // An entry gone since the listing is skipped.
        if (!files.Status(path, st))
            continue;
        if (!S_ISDIR(st.st_mode)) {
            files.RemoveFile(SaveStep::Sweep, path);
            continue;
        }
        // A folder that cannot be taken open is left as it is.
        SaveFolder folder = TakeSaveFolder(files, path, {});
        if (!folder.IsOpen())
            continue;
        // Unmarked first, while the open folder still gives its token; the aside folder is removed
        // after.
        UnmarkPreviousFolder(files, names, path, folder.token);
        RemoveSaveFolder(files, folder, path);
    }
    // What a save cut off while it made a folder left under its making name,
    // and folders of the save's that another user moved from name to name
    // and that hold nothing but marks.
    for (const auto& byFolder : names) {
        const std::string& folder = byFolder.first;
        const auto entries = files.List(folder);
        if (!entries)
            continue;
        // A folder whose name, through OwnNameOfMaking, fits a staging or set-aside folder of a
        // target here goes to RemoveCutOffFolder.
        for (const FolderEntry& entry : *entries)
            if (entry.isFolder && IsSaveFolderNameIn(names, folder, OwnNameOfMaking(entry.name),
                                                     {SaveFolderKind::Staging, SaveFolderKind::Aside}))
                RemoveCutOffFolder(files, CombinePath(folder, entry.name));
    }
}

bool NothingSetAside(HeldFolders& files, const TargetNames& names)
{
    for (const std::string& path : OwnLeftovers(files, names)) {
        // Only set-aside folders are looked into. Staging folders and staged files are skipped.
        if (!IsSaveFolderNameIn(names, GetFolderFromPath(path), GetFileNameFromPath(path, true),
                                {SaveFolderKind::Aside}))
            continue;
        const auto entries = files.List(path);
        // A set-aside folder that cannot be listed counts as holding something, so the answer is
        // false.
        if (!entries || std::any_of(entries->begin(), entries->end(),
                                    [](const FolderEntry& entry) { return !IsSaveMarkName(entry.name); }))
            return false;
    }
    // Also true when no leftover was found at all.
    return true;
}
