#include "Save/SaveFolders.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SystemRefusal.h"
#include "Platform/Trust.h"
#include "Save/HeldFolders.h"
#include "Save/SaveIdentity.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The one mark made for the folder named `own` (a path), in the open
// folder; empty when there is none, or more than one.
std::string MarkTokenAt(HeldFolders& files, int folder, const std::string& own)
{
    const auto names = files.NamesIn(folder);
    if (!names)
        return {};
    std::string found;
    for (const std::string& name : *names) {
        const auto token = TokenOfSaveMark(name);
        if (!token || !IsMarkTokenFor(*token, own))
            continue;
        if (!found.empty())
            return {};
        found = *token;
    }
    return found;
}

// Empties the open folder through its handle, every step through the seam
// (invariant 6).
// `closed`: no other user could reach a name in it since the save made or
// took it, so a folder found there is the save's to descend into; otherwise
// it goes only when empty, unless it is the entry `known` (where given). A marked folder below (a previous
// folder set aside) loses its marks only after everything else in it went: cut off meanwhile, or left with
// what could not go, it is still known. The marks of the folder itself stay, in `marks`, for its caller to
// remove last. What stays stops it, at the entry that stays where the walk names it.
SaveStop EmptyThrough(HeldFolders& files, int folder, const std::string& where, bool closed,
                      std::vector<std::string>& marks, const EntryIdentity* known)
{
    SaveFolderCalls calls(files, SaveStep::EmptyFolder);
    SystemRefusal refused;
    EmptyingOptions options;
    options.readOnly = ReadOnlyFiles::Go;
    options.enterFolders = closed;
    // What the caller knows by identity is entered wherever it lies, and a
    // folder the user's own mark proves a save's (a folder staged for the
    // companion), where nothing else could tell it.
    options.enterKnown = [&](const std::string& name) {
        if (known && IsSameEntry(*known, IdentityOf(files, CombinePath(where, name), known->token)))
            return true;
        const UniqueFd below = closed ? UniqueFd() : files.OpenFolderAt(folder, name);
        if (!below.IsOpen())
            return false;
        const std::string token = MarkTokenAt(files, below.Get(), name);
        return IsOwnMarkTokenFor(token, name) && HasSaveMarkAt(files, below.Get(), token);
    };
    options.isMark = [](const std::string& name) { return IsSaveMarkName(name); };
    options.marksLeft = &marks;
    options.path = where;
    options.refused = &refused;
    options.calls = &calls;
    errno = 0;
    if (EmptyFolderAt(folder, options))
        return {};
    return refused.Empty() ? SaveStop::Refused(where, errno) : SaveStop::Refused(refused.path, refused.error);
}

// A folder the save just made and cannot use: its mark of `token` (where
// made) goes, and its name while that name is still the folder its handle
// holds; the system refuses to remove it should anything else be in it.
void RemoveUnusedFolder(HeldFolders& files, SaveFolder& folder, const std::string& making,
                        const std::string& token = {})
{
    const UniqueFd handle = std::move(folder.handle);
    if (!handle.IsOpen())
        return;
    if (!token.empty())
        files.RemoveAt(SaveStep::Unmark, handle.Get(), SaveMarkName(token), false);
    const auto entry = files.Entry(making);
    if (entry && IsHeldEntryAt(files, handle.Get(), making, {}))
        files.RemoveAt(SaveStep::RemoveFolder, entry->entry.folder, entry->entry.name, true);
}

} // namespace

// A mark counts only with its folder's owner (invariant 8).
bool HasSaveMarkAt(HeldFolders& files, int folder, const std::string& token)
{
    struct stat st;
    struct stat mark;
    return IsMarkToken(token) && files.StatusAt(folder, "", st) && S_ISDIR(st.st_mode) &&
           files.StatusAt(folder, SaveMarkName(token), mark) && S_ISREG(mark.st_mode) && mark.st_size == 0 &&
           mark.st_uid == st.st_uid;
}

// The owner check with the mark, never the mark alone (invariant 8).
bool IsSavesOwnFolder(HeldFolders& files, const std::string& path, const std::string& token)
{
    const auto trust = files.EntryTrust(path);
    return !token.empty() && trust && trust->saveMayOwn &&
           (trust->volumeKeepsPermissions ||
            IsOwnMarkTokenFor(token, OwnNameOfMaking(GetFileNameFromPath(path, true))));
}

std::string MarkSaveFolder(ISaveFileSystem& files, const std::string& folder)
{
    const std::string token = NewMarkToken(folder);
    HeldFolders place(files, GetFolderFromPath(folder));
    const UniqueFd handle = place.OpenFolder(folder);
    if (token.empty() || !handle.IsOpen())
        return {};
    return place.MarkFolder(SaveStep::MarkFolder, handle.Get(), SaveMarkName(token)) == 0 ? token
                                                                                          : std::string();
}

std::string SaveMarkPath(const std::string& folder, const std::string& token)
{
    return CombinePath(folder, SaveMarkName(token));
}

bool HasSaveMark(HeldFolders& files, const std::string& folder, const std::string& token)
{
    const UniqueFd handle = files.OpenFolder(folder);
    return handle.IsOpen() && HasSaveMarkAt(files, handle.Get(), token);
}

std::string SaveMarkToken(HeldFolders& files, const std::string& folder)
{
    const UniqueFd handle = files.OpenFolder(folder);
    if (!handle.IsOpen())
        return {};
    const std::string found = MarkTokenAt(files, handle.Get(), folder);
    return !found.empty() && HasSaveMarkAt(files, handle.Get(), found) ? found : std::string();
}

SaveStop MakeSaveFolder(HeldFolders& files, const std::string& prefix, SaveFolder& made)
{
    if (GetFileNameFromPath(prefix, true).empty())
        return SaveStop::Refused(prefix, EINVAL);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = prefix + UniqueTail();
        // Made and marked under its making name, then moved to its own: a
        // cut in between leaves a name no user's folder has that the next
        // save knows (IsMakingName).
        const std::string making = MakingName(path);
        const SaveStop refused = files.MakeFolder(SaveStep::MakeFolder, making);
        if (refused.error == EEXIST)
            continue;
        if (refused.Stopped())
            return refused;
        SaveFolder folder;
        folder.handle = files.OpenFolder(making);
        struct stat st;
        // Not the empty folder of the user's just made: another user
        // exchanged the name with something, which is left as it is, not
        // even its mode changed; the message names it (invariant 1).
        const auto names = folder.IsOpen() ? files.NamesIn(folder.handle.Get()) : std::nullopt;
        const auto parent = folder.IsOpen() ? files.Entry(making) : std::nullopt;
        const bool fresh = names && names->empty() && files.StatusAt(folder.handle.Get(), "", st) &&
                           S_ISDIR(st.st_mode) && parent;
        const auto trust = fresh ? files.EntryTrustOf(parent->entry.folder, st) : std::nullopt;
        if (!trust || !trust->saveMayOwn)
            return SaveStop::InTheWay(making);
        folder.path = making;
        // Without the sticky bit of its making.
        folder.madeMode = st.st_mode & 07777 & ~S_ISVTX;
        // The user's alone from now on; whatever came in before the mode
        // changed shows now. Where the user cannot change its mode (the
        // volume keeps none, or shows another owner), it is kept by identity
        // alone: its handle and its mark.
        const int closing = files.ChangeModeAt(SaveStep::CloseFolder, folder.handle.Get(), S_IRWXU);
        if (closing != 0 && !ModeRefusalKeepsNone(closing)) {
            RemoveUnusedFolder(files, folder, making);
            return SaveStop::Refused(making, closing);
        }
        folder.modeKept = closing == 0;
        const auto after = files.NamesIn(folder.handle.Get());
        if (!after) {
            const int error = errno != 0 ? errno : EIO;
            RemoveUnusedFolder(files, folder, making);
            return SaveStop::Refused(making, error);
        }
        if (!after->empty()) {
            // Another's entries came in: theirs stay, and so does the folder.
            return SaveStop::InTheWay(making);
        }
        const std::string token = NewMarkToken(path);
        if (const int error =
                files.MarkFolder(SaveStep::MarkFolder, folder.handle.Get(), SaveMarkName(token));
            error != 0) {
            const SaveStop unmarked = SaveStop::Refused(making, error);
            RemoveUnusedFolder(files, folder, making, token);
            return unmarked;
        }
        folder.token = token;
        // Its own name only where that name is free (invariant 5).
        const int placed = MoveToFreeName(files, SaveStep::NameFolder, making, path, false);
        if (placed == EEXIST) {
            RemoveSaveFolder(files, folder, making);
            continue;
        }
        // Under its own name only while that name is this folder; not left
        // behind where it is still known.
        if (placed != 0 || !IsHeldEntryAt(files, folder.handle.Get(), path, token)) {
            const SaveStop stop = SaveStop::Refused(path, placed != 0 ? placed : EEXIST);
            RemoveSaveFolder(files, folder, placed != 0 ? making : path);
            return stop;
        }
        // A driver that empties a folder it renames (fusefat) would lose
        // every picture a swap moves: the save stops before it moves any.
        // Listed, not looked up: the kernel's cache still finds the name.
        if (const auto names = files.NamesIn(folder.handle.Get());
            !names || std::find(names->begin(), names->end(), SaveMarkName(token)) == names->end()) {
            RemoveUnusedFolder(files, folder, path);
            return SaveStop::Refused(path, ENOTSUP);
        }
        folder.path = path;
        made = std::move(folder);
        return {};
    }
    // Every name tried was taken.
    return SaveStop::Refused(GetFolderFromPath(prefix), EEXIST);
}

bool RemoveCutOffFolder(HeldFolders& files, const std::string& path)
{
    SaveFolder folder;
    folder.handle = files.OpenFolder(path, true);
    if (!folder.IsOpen())
        return false;
    // Only what the sweep may take without a journal (invariant 7).
    // Marked for the name it was to have; or holding nothing but marks,
    // none at all when a save was cut off before it marked it, one for
    // another name when another user exchanged it with another folder of
    // the save's.
    folder.token = MarkTokenAt(files, folder.handle.Get(), std::string(OwnNameOfMaking(path)));
    if (folder.token.empty() || !HasSaveMarkAt(files, folder.handle.Get(), folder.token) ||
        !IsSavesOwnFolder(files, path, folder.token)) {
        // An empty one under its own name may be one a journal set aside
        // kept for the user, unless it still has the sticky bit of its
        // making: another user renamed it before the save had it open.
        const auto names = files.NamesIn(folder.handle.Get());
        struct stat st;
        const bool justMade = files.StatusAt(folder.handle.Get(), "", st) && (st.st_mode & S_ISVTX) != 0;
        // Where owners say nothing, a mark not keyed for this name proves
        // nothing: anyone may have made it.
        const auto trust = files.EntryTrust(path);
        const bool ownersSayNothing = !trust || !trust->volumeKeepsPermissions;
        if (!names || (names->empty() && !IsMakingName(path) && !justMade) ||
            (ownersSayNothing && !names->empty()) ||
            !std::all_of(names->begin(), names->end(), [&](const std::string& name) {
                const auto token = TokenOfSaveMark(name);
                return token && HasSaveMarkAt(files, folder.handle.Get(), std::string(*token));
            }))
            return false;
    }
    return !RemoveSaveFolder(files, folder, path).Stopped();
}

SaveFolder TakeSaveFolder(HeldFolders& files, const std::string& path, const std::string& token)
{
    SaveFolder folder;
    folder.handle = files.OpenFolder(path, true);
    struct stat st;
    if (!folder.IsOpen() || !files.StatusAt(folder.handle.Get(), "", st))
        return {};
    folder.token = token.empty() ? MarkTokenAt(files, folder.handle.Get(), path) : token;
    // Opened as the save may own it, and marked: the handle it is emptied
    // through from now on (invariants 6, 8).
    if (!HasSaveMarkAt(files, folder.handle.Get(), folder.token))
        return {};
    folder.path = path;
    folder.madeMode = st.st_mode & 07777;
    return folder;
}

SaveStop RemoveSaveFolder(HeldFolders& files, SaveFolder& folder, const std::string& path,
                          const EntryIdentity* known)
{
    if (!folder.IsOpen())
        return SaveStop::Refused(path, EIO);
    const UniqueFd handle = std::move(folder.handle);
    const std::string token = std::move(folder.token);
    folder.path.clear();
    folder.token.clear();
    struct stat st;
    if (const int error = files.Seam().StatusAt(SaveStep::Look, SaveEntry{handle.Get(), {}, {}}, st))
        return SaveStop::Refused(path, error);
    // Open to others (a staged folder given its mode, then put back, or any
    // folder of a volume that keeps no modes): what they may have put in it
    // meanwhile is not descended into. Where the volume keeps no owners,
    // nothing in it can be told anyone's, and a folder the user's own mark
    // proves the save's goes whole (the scratch folders the save made in it
    // too), else a save cut off there would stay for good.
    const bool proven = !token.empty() &&
                        IsOwnMarkTokenFor(token, OwnNameOfMaking(GetFileNameFromPath(path, true))) &&
                        HasSaveMarkAt(files, handle.Get(), token);
    const bool closed =
        !files.OthersMayChangeAt(handle.Get()) || (proven && !files.Seam().KeepsPermissionsAt(handle.Get()));
    std::vector<std::string> marks;
    if (SaveStop stays = EmptyThrough(files, handle.Get(), path, closed, marks, known); stays.Stopped())
        return stays;
    // Its name is acted on only while it is this folder, and goes only as an
    // empty folder (invariant 6). Back under its making name before it loses
    // its mark, so that a cut from here on leaves a folder the next save
    // knows (RemoveCutOffFolder, invariant 7).
    std::string name = path;
    if (!IsMakingName(name)) {
        if (!IsHeldEntryAt(files, handle.Get(), name, token))
            return SaveStop::Refused(name, EIO);
        const std::string making = MakingName(name);
        if (const int error = MoveToFreeName(files, SaveStep::UnnameFolder, name, making, false))
            return SaveStop::Refused(making, error);
        name = making;
    }
    if (!IsHeldEntryAt(files, handle.Get(), name, token))
        return SaveStop::Refused(name, EIO);
    int unmarked = 0;
    for (const std::string& mark : marks)
        if (const int error = files.RemoveAt(SaveStep::Unmark, handle.Get(), mark, false))
            unmarked = error;
    int error = unmarked;
    const auto entry = error == 0 ? files.Entry(name, &error) : std::nullopt;
    if (!entry)
        return SaveStop::Refused(name, error);
    const int removed = files.RemoveAt(SaveStep::RemoveFolder, entry->entry.folder, entry->entry.name, true);
    // Gone only when no name leads to it any more: another user may have
    // moved it on since it lost its marks, and then the name removed nothing
    // or something else. Moved on, it takes its marks back, so that the next
    // save's sweep still knows it wherever it stands (invariant 7).
    if (files.StatusAt(handle.Get(), "", st) && st.st_nlink != 0) {
        if (!IsHeldEntryAt(files, handle.Get(), name, {}))
            for (const std::string& mark : marks)
                files.MarkFolder(SaveStep::MarkFolder, handle.Get(), mark);
        return SaveStop::Refused(name, removed != 0 ? removed : EIO);
    }
    return removed == 0 ? SaveStop{} : SaveStop::Refused(name, removed);
}

SaveStop WriteDurably(HeldFolders& files, const std::string& path, std::string_view bytes, bool* placedOut,
                      const std::string& scratchFor)
{
    if (placedOut)
        *placedOut = false;
    const std::string folder = GetFolderFromPath(path);
    SaveFolder scratch;
    int error = 0;
    const auto target = files.Entry(path, &error);
    if (!target)
        return SaveStop::Refused(path, error);
    if (SaveStop made =
            MakeSaveFolder(files,
                           CombinePath(folder, SaveFolderPrefix(scratchFor.empty() ? path : scratchFor,
                                                                SaveFolderKind::Staging)),
                           scratch);
        made.Stopped())
        return made;
    // Written through the folder's handle: its name may be another's by now.
    const SaveEntry written{scratch.handle.Get(), "new", CombinePath(scratch.path, "new")};
    ISaveFileSystem& seam = files.Seam();
    // The scratch name goes with its folder where a link was made; the name
    // itself is taken only while free (invariant 5).
    const int wrote = seam.WriteNewAt(SaveStep::WriteJournal, written, bytes);
    NoReplacePlacing placing =
        wrote == 0 ? PlaceWithoutReplacing(seam, SaveStep::PlaceJournal, written, target->entry, true)
                   : NoReplacePlacing{wrote, false, false};
    // Neither a move that refuses to replace nor a link: made exclusively
    // at the name itself; a cut leaves a file its reader refuses, as one not
    // whole (invariant 3).
    if (placing.neitherHere)
        placing.error = seam.WriteNewAt(SaveStep::WriteJournal, target->entry, bytes);
    const int placed = placing.error;
    const std::string made = scratch.path;
    RemoveSaveFolder(files, scratch, made);
    if (placedOut)
        *placedOut = placed == 0;
    // A name taken (EEXIST) is the caller's to tell from the volume's refusal.
    if (placed != 0)
        return SaveStop::Refused(path, placed);
    return files.SyncFolder(SaveStep::SyncFolder, folder);
}

SaveStop MakeParentFolders(ISaveFileSystem& files, SaveStep step, const std::string& path)
{
    SystemRefusal refused;
    const bool made = CreateFolderPath(
        path,
        [&](int folder, const std::string& name, const std::string& at) {
            return files.MakePlainFolderAt(step, SaveEntry{folder, name, at});
        },
        refused);
    return made ? SaveStop{} : SaveStop::Refused(refused.path.empty() ? path : refused.path, refused.error);
}

void RemoveMadeFolders(HeldFolders& files, const std::string& outermost, const std::string& deepest)
{
    SaveFolderCalls calls(files, SaveStep::RemoveParent);
    for (std::string folder = deepest; folder.size() >= outermost.size();
         folder = GetFolderFromPath(folder)) {
        if (struct stat st; !files.Status(folder, st) && folder != outermost)
            continue;
        const auto made = files.Entry(folder);
        if (!made || !RemoveEmptyFolderAt(made->entry.folder, made->entry.name, calls) || folder == outermost)
            break;
    }
}
