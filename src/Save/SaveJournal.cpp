#include "Save/SaveJournal.h"

#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/SameInode.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveIdentity.h"
#include "Save/SaveLock.h"
#include "Save/SaveSweep.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the swap's previous folder holds entries of the user's: it goes
// only without them.
bool KeepsUsersEntries(const SaveSwapEntry& swap)
{
    return !swap.carried.empty() || !swap.replaced.empty();
}

bool IsTarget(const TargetNames& names, const std::string& path)
{
    const auto it = names.find(GetFolderFromPath(path));
    return it != names.end() && it->second.count(GetFileNameFromPath(path, true)) != 0;
}

// Every path of the journal is one a save of these targets makes (invariant 2).
bool MatchesTargets(const SaveJournal& journal, const TargetNames& names)
{
    for (const SaveSwapEntry& swap : journal.swaps) {
        const auto target = PlainAbsolute(swap.target);
        const auto staged = PlainAbsolute(swap.staged);
        if (!target || !staged || !IsTarget(names, *target))
            return false;
        const std::string folder = GetFolderFromPath(*target);
        const std::string prefix = folder == "/" ? folder : folder + "/";
        if (staged->compare(0, prefix.size(), prefix) != 0)
            return false;
        const std::string inside = staged->substr(prefix.size());
        if (!IsSaveFolderNameIn(names, folder, inside.substr(0, inside.find('/')), {SaveFolderKind::Staging}))
            return false;
        if (swap.aside.empty() != (swap.previousIdentity.kind == EntryIdentity::None) ||
            swap.stagedIdentity.kind == EntryIdentity::None)
            return false;
        if (KeepsUsersEntries(swap) && swap.previousIdentity.kind != EntryIdentity::Folder)
            return false;
        if (swap.aside.empty())
            continue;
        const auto aside = PlainAbsolute(swap.aside);
        const std::string name = GetFileNameFromPath(*target, true);
        if (!aside || GetFileNameFromPath(*aside, true) != name)
            return false;
        const std::string asideFolder = GetFolderFromPath(*aside);
        if (GetFolderFromPath(asideFolder) != folder ||
            !IsSaveFolderName(GetFileNameFromPath(asideFolder, true), name, SaveFolderKind::Aside))
            return false;
    }
    return std::all_of(journal.staging.begin(), journal.staging.end(), [&](const SaveStagingEntry& staging) {
        const auto plain = PlainAbsolute(staging.path);
        return plain && staging.identity.kind != EntryIdentity::None &&
               IsSaveFolderNameIn(names, GetFolderFromPath(*plain), GetFileNameFromPath(*plain, true),
                                  {SaveFolderKind::Staging, SaveFolderKind::Aside});
    });
}

// The entry at `path` is the one recorded (invariant 2). A folder is looked
// at for the mark of `token` (the staged entry's, for a target that may
// hold it).
bool Holds(HeldFolders& files, const std::string& path, const EntryIdentity& expected,
           const std::string& token)
{
    return expected.kind != EntryIdentity::None &&
           IsSameEntry(expected, IdentityOf(files, path, expected.token.empty() ? token : expected.token));
}

bool IsFolderIn(HeldFolders& files, const std::string& path)
{
    struct stat st;
    return files.Status(path, st) && S_ISDIR(st.st_mode);
}

bool NothingAt(HeldFolders& files, const std::string& path)
{
    struct stat st;
    return path.empty() || !files.Status(path, st);
}

// Nothing at the path, or an empty folder: what is left of a previous folder
// whose set-aside folder was being emptied once its mark went.
bool NothingOrEmptyFolderAt(HeldFolders& files, const std::string& path)
{
    struct stat st;
    if (path.empty() || !files.Status(path, st))
        return true;
    const auto entries = S_ISDIR(st.st_mode) ? files.List(path) : std::nullopt;
    return entries && entries->empty();
}

enum class EntryState { Pending, Moved, Other };

// What the disk shows of one entry: the staged entry and the previous one
// each where the save leaves them, or not the save's at all.
EntryState StateOf(HeldFolders& files, const SaveSwapEntry& swap)
{
    const std::string& token = swap.stagedIdentity.token;
    const bool previous = swap.previousIdentity.kind != EntryIdentity::None;
    if (Holds(files, swap.staged, swap.stagedIdentity, token)) {
        if (!previous)
            return NothingAt(files, swap.target) ? EntryState::Pending : EntryState::Other;
        if (Holds(files, swap.target, swap.previousIdentity, token) && NothingAt(files, swap.aside))
            return EntryState::Pending;
        if (NothingAt(files, swap.target) && Holds(files, swap.aside, swap.previousIdentity, token))
            return EntryState::Pending;
        return EntryState::Other;
    }
    // The set-aside copy may already be cleared away once everything was in place.
    if (NothingAt(files, swap.staged) && Holds(files, swap.target, swap.stagedIdentity, token) &&
        (!previous || NothingOrEmptyFolderAt(files, swap.aside) ||
         Holds(files, swap.aside, swap.previousIdentity, token)))
        return EntryState::Moved;
    return EntryState::Other;
}

// Everything of the save cleared but its journal: no staged or set-aside
// entry and no staging left, every target there. On a card mounted again a
// new folder that already lost its mark is known by nothing else
// (invariant 4), and nothing is left to move.
bool OnlyTheJournalLeft(HeldFolders& files, const SaveJournal& journal)
{
    for (const SaveSwapEntry& swap : journal.swaps)
        if (!NothingAt(files, swap.staged) ||
            (!swap.aside.empty() && !NothingAt(files, GetFolderFromPath(swap.aside))) ||
            IdentityOf(files, swap.target, {}).kind != swap.stagedIdentity.kind)
            return false;
    return std::all_of(journal.staging.begin(), journal.staging.end(),
                       [&](const SaveStagingEntry& staging) { return NothingAt(files, staging.path); });
}

// Whether the previous entry can still be put back, with nothing at its
// names but what the save made.
bool CanPutPreviousBack(HeldFolders& files, const SaveSwapEntry& swap)
{
    const std::string& token = swap.stagedIdentity.token;
    const bool targetEmpty = NothingAt(files, swap.target);
    const bool targetNew = Holds(files, swap.target, swap.stagedIdentity, token);
    const bool targetPrevious = Holds(files, swap.target, swap.previousIdentity, token);
    const bool stagedOurs =
        NothingAt(files, swap.staged) || Holds(files, swap.staged, swap.stagedIdentity, token);
    const bool previous = swap.previousIdentity.kind == EntryIdentity::None || targetPrevious ||
                          Holds(files, swap.aside, swap.previousIdentity, token);
    return (targetEmpty || targetNew || targetPrevious) && stagedOurs && previous;
}

// Removes a file by its name, and a folder through the handle the save made
// it with (`held`) or one checked to carry the mark of `token`; a folder
// that is neither stays, unless it lies in a folder no other user may write
// (invariant 6). The entry `known` in it is descended into (RemoveSaveFolder).
SaveStop RemoveEntry(HeldFolders& files, SaveStep step, const std::string& path, const std::string& token,
                     SaveFolders* held, const EntryIdentity* known = nullptr)
{
    struct stat st;
    if (!files.Status(path, st))
        return {};
    if (!S_ISDIR(st.st_mode))
        return files.RemoveFile(step, path);
    if (held)
        for (auto& [made, folder] : *held)
            if (folder.IsOpen() && IsHeldEntryAt(files, folder.handle.Get(), path, folder.token))
                return RemoveSaveFolder(files, folder, path, known);
    SaveFolder folder = TakeSaveFolder(files, path, token);
    if (folder.IsOpen())
        return RemoveSaveFolder(files, folder, path, known);
    // The program's own work folder: nobody but the user may change the
    // folder holding it.
    int error = 0;
    const auto entry = files.Entry(path, &error);
    if (!entry)
        return SaveStop::Refused(path, error);
    if (files.OthersMayChangeAt(entry->entry.folder))
        return SaveStop::Refused(path, EPERM);
    return files.DeleteTree(step, path);
}

// The user's entry the journal carries, at `path` inside a folder of the
// save's: the one recorded, or the same inode where its content changed since.
bool HoldsCarried(HeldFolders& files, const std::string& path, const EntryIdentity& recorded)
{
    const EntryIdentity now = IdentityOf(files, path, {});
    return IsSameEntry(recorded, now) ||
           (now.kind == recorded.kind && IsSameInode(recorded.device, recorded.inode, now.device, now.inode));
}

// Moves the entry at `at` to the free name `to`; where it stays, what
// stands at that name is in the way (invariant 5).
SaveStop CarryEntry(HeldFolders& files, const std::string& at, const std::string& to)
{
    if (IsFolderIn(files, GetFolderFromPath(to)) &&
        MoveToFreeName(files, SaveStep::Carry, at, to, false) == 0)
        return {};
    return SaveStop::InTheWay(to);
}

// Moves every entry of the previous folder, set aside, into the new one at
// the target, but the layout's own ones recorded and the save's marks: the
// user's recorded and whatever the user put there since. A stop when one
// stays, and then the previous folder stays too (invariant 9).
SaveStop CarryOn(HeldFolders& files, const SaveSwapEntry& swap)
{
    const auto names = files.List(swap.aside);
    if (!names)
        return SaveStop::Refused(swap.aside, EIO);
    SaveStop stop;
    for (const FolderEntry& entry : *names) {
        const std::string at = CombinePath(swap.aside, entry.name);
        const bool replaced =
            std::any_of(swap.replaced.begin(), swap.replaced.end(), [&](const SaveCarriedEntry& own) {
                return own.name == entry.name && IsSameEntry(own.identity, IdentityOf(files, at, {}));
            });
        if (!replaced && !IsSaveMarkName(entry.name))
            stop.Keep(CarryEntry(files, at, CombinePath(swap.target, entry.name)));
    }
    return stop;
}

// Moves the user's entries recorded back from the new folder at the target
// into the previous one, each while it is the entry recorded; false when one
// of them stays (invariant 9).
bool CarryBack(HeldFolders& files, const SaveSwapEntry& swap)
{
    bool carried = true;
    for (const SaveCarriedEntry& entry : swap.carried) {
        const std::string at = CombinePath(swap.target, entry.name);
        if (HoldsCarried(files, at, entry.identity))
            carried = !CarryEntry(files, at, CombinePath(swap.aside, entry.name)).Stopped() && carried;
    }
    return carried;
}

// Whether an entry the journal carries is still in the folder at `folder`.
bool HoldsAnyCarried(HeldFolders& files, const SaveSwapEntry& swap, const std::string& folder)
{
    return std::any_of(swap.carried.begin(), swap.carried.end(), [&](const SaveCarriedEntry& entry) {
        return HoldsCarried(files, CombinePath(folder, entry.name), entry.identity);
    });
}

// Moves the previous entry into its set-aside folder: through the handle the
// save made that folder with; by its path after a crash, right after the
// journal's checks (invariants 2, 5).
SaveStop SetAside(HeldFolders& files, const SaveSwapEntry& swap, SaveFolders* held)
{
    const auto made = held ? held->find(GetFolderFromPath(swap.aside)) : SaveFolders::iterator();
    if (!held || made == held->end() || !made->second.IsOpen())
        return files.Rename(SaveStep::SetAside, swap.target, swap.aside);
    int error = 0;
    if (const auto from = files.Entry(swap.target, &error))
        error = files.Seam().RenameAt(
            SaveStep::SetAside, from->entry,
            SaveEntry{made->second.handle.Get(), GetFileNameFromPath(swap.aside, true), swap.aside});
    return error == 0 ? SaveStop{} : SaveStop::Refused(swap.aside, error);
}

SaveStop SyncFolders(HeldFolders& files, const SaveJournal& journal)
{
    std::set<std::string> folders;
    for (const SaveSwapEntry& swap : journal.swaps) {
        folders.insert(GetFolderFromPath(swap.target));
        if (!swap.aside.empty())
            folders.insert(GetFolderFromPath(swap.aside));
        // The user's entries moved between the previous and the new folder.
        if (KeepsUsersEntries(swap)) {
            folders.insert(swap.target);
            folders.insert(swap.aside);
        }
    }
    SaveStop stop;
    for (const std::string& folder : folders)
        if (IsFolderIn(files, folder))
            stop.Keep(files.SyncFolder(SaveStep::SyncFolder, folder));
    return stop;
}

void Report(const std::string& journalPath, const char* what)
{
    GetProgramLog().Write("save journal " + journalPath + ": " + what);
}

struct JournalFile
{
    std::string text;
    EntryIdentity identity;
};

// The journal's bytes, read without following a link or waiting on a pipe;
// nothing for anything but a regular file of a journal's size, or for one
// that changed while it was read.
std::optional<JournalFile> ReadJournalFile(HeldFolders& files, const std::string& path)
{
    JournalFile file;
    file.identity = IdentityOf(files, path, {});
    if (file.identity.kind != EntryIdentity::File || file.identity.size > kMostSaveJournalBytes)
        return std::nullopt;
    // In the folder the save opened, whatever another user renamed on the way.
    const auto entry = files.Entry(path);
    auto text = entry ? files.Seam().ReadFileAt(SaveStep::ReadJournal, entry->entry, kMostSaveJournalBytes)
                      : std::nullopt;
    if (!text || text->size() != file.identity.size ||
        !IsSameEntry(file.identity, IdentityOf(files, path, {})))
        return std::nullopt;
    file.text = std::move(*text);
    return file;
}

// The journal and what it names that is on the disk: what the user is told stays.
std::vector<std::string> NamedOnDisk(HeldFolders& files, const std::string& journalPath,
                                     const std::optional<SaveJournal>& journal)
{
    std::vector<std::string> named{journalPath};
    if (!journal)
        return named;
    const auto add = [&](const std::string& path) {
        if (!NothingAt(files, path) && std::find(named.begin(), named.end(), path) == named.end())
            named.push_back(path);
    };
    for (const SaveSwapEntry& swap : journal->swaps) {
        add(swap.target);
        add(swap.staged);
        if (!swap.aside.empty()) {
            add(GetFolderFromPath(swap.aside));
            add(swap.aside);
        }
    }
    for (const SaveStagingEntry& staging : journal->staging)
        add(staging.path);
    return named;
}

// Moves the journal to a name of its own beside it, never over anything
// (invariant 5): the new path, or empty when it could not be moved.
std::string SetJournalAside(HeldFolders& files, const std::string& journalPath)
{
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string aside = SetAsideJournalName(journalPath);
        const int moved = MoveToFreeName(files, SaveStep::SetJournalAside, journalPath, aside, true);
        if (moved == 0) {
            files.SyncFolder(SaveStep::SyncFolder, GetFolderFromPath(journalPath));
            return aside;
        }
        if (moved != EEXIST)
            return {};
    }
    return {};
}

// The marks of the folders a journal that cannot be applied names: gone, so
// that no sweep takes them (invariant 2).
void Unmark(HeldFolders& files, const SaveJournal& journal)
{
    const auto unmark = [&](const std::string& folder, const std::string& token) {
        if (!folder.empty() && !token.empty() && HasSaveMark(files, folder, token))
            files.RemoveFile(SaveStep::Unmark, SaveMarkPath(folder, token));
    };
    for (const SaveSwapEntry& swap : journal.swaps) {
        unmark(swap.staged, swap.stagedIdentity.token);
        unmark(swap.target, swap.stagedIdentity.token);
        if (!swap.aside.empty()) {
            unmark(GetFolderFromPath(swap.aside), swap.asideToken);
            // The previous folder, wherever the save left it.
            unmark(swap.target, swap.previousIdentity.token);
            unmark(swap.aside, swap.previousIdentity.token);
        }
    }
    for (const SaveStagingEntry& staging : journal.staging)
        unmark(staging.path, staging.identity.token);
}

} // namespace

std::string SaveJournalPath(const std::string& savedPath)
{
    return CombinePath(GetFolderFromPath(savedPath), SaveJournalName(savedPath));
}

SaveStop MoveIntoPlace(HeldFolders& files, const SaveJournal& journal, SaveFolders* held)
{
    for (const SaveSwapEntry& swap : journal.swaps) {
        const EntryState state = StateOf(files, swap);
        if (state == EntryState::Moved)
            continue;
        if (state != EntryState::Pending) {
            // Something the save did not leave stands at the target: it is
            // named, and nothing is moved over or away from it (invariant 1).
            if (!NothingAt(files, swap.target) && !Holds(files, swap.target, swap.previousIdentity, {}) &&
                !Holds(files, swap.target, swap.stagedIdentity, swap.stagedIdentity.token))
                return SaveStop::InTheWay(swap.target);
            // What the save staged or set aside is not where it left it.
            return SaveStop::Refused(swap.target, EIO);
        }
        // The set-aside folder was made before the journal was written, and
        // the staged folder keeps its mark (invariants 3, 4).
        if (Holds(files, swap.target, swap.previousIdentity, swap.stagedIdentity.token))
            if (SaveStop stop = SetAside(files, swap, held); stop.Stopped())
                return stop;
        if (SaveStop stop = files.Rename(SaveStep::SwapIn, swap.staged, swap.target); stop.Stopped())
            return stop;
    }
    return SyncFolders(files, journal);
}

bool PutBack(HeldFolders& files, const SaveJournal& journal, SaveFolders* held)
{
    bool back = true;
    for (auto it = journal.swaps.rbegin(); it != journal.swaps.rend(); ++it) {
        const SaveSwapEntry& swap = *it;
        const std::string& token = swap.stagedIdentity.token;
        // The save itself knows that nothing of this entry moved yet: there
        // is nothing to put back, whatever stands at its target.
        if (held && Holds(files, swap.staged, swap.stagedIdentity, token) && NothingAt(files, swap.aside))
            continue;
        if (!CanPutPreviousBack(files, swap)) {
            back = false;
            continue;
        }
        if (Holds(files, swap.target, swap.stagedIdentity, token)) {
            // The user's entries go back into the previous folder first: the
            // new one is cleared away (invariant 9).
            if (KeepsUsersEntries(swap) &&
                (!Holds(files, swap.aside, swap.previousIdentity, token) || !CarryBack(files, swap))) {
                back = false;
                continue;
            }
            // The new entry goes back under its staged name to be cleared
            // with the staging, or away when its staging folder is gone.
            const SaveStop stays =
                IsFolderIn(files, GetFolderFromPath(swap.staged)) && NothingAt(files, swap.staged)
                    ? files.Rename(SaveStep::PutBack, swap.target, swap.staged)
                    : RemoveEntry(files, SaveStep::PutBack, swap.target, token, held);
            if (stays.Stopped()) {
                back = false;
                continue;
            }
        }
        if (Holds(files, swap.aside, swap.previousIdentity, token) && NothingAt(files, swap.target))
            back = !files.Rename(SaveStep::PutBack, swap.aside, swap.target).Stopped() && back;
    }
    return !SyncFolders(files, journal).Stopped() && back;
}

namespace {

// The folders at the targets lose the marks of `identity` the journal
// records (invariant 4): a previous folder put back, or never set aside,
// the one it carried while the journal named it (UnmarkPrevious); a new
// folder in place its staging mark once nothing else of the save is left
// (Unmark).
SaveStop UnmarkFoldersAtTargets(HeldFolders& files, const SaveJournal& journal,
                                EntryIdentity SaveSwapEntry::*identity, SaveStep step)
{
    SaveStop stop;
    for (const SaveSwapEntry& swap : journal.swaps) {
        const std::string& token = (swap.*identity).token;
        if (!token.empty() && HasSaveMark(files, swap.target, token))
            stop.Keep(files.RemoveFile(step, SaveMarkPath(swap.target, token)));
    }
    return stop;
}

// The user's entries in the previous folder go on in the new one, whose
// place it took, before the previous one goes; a stop when one stays, and
// then the previous folder stays too (invariant 9).
SaveStop CarryUsersEntriesOn(HeldFolders& files, const SaveSwapEntry& swap, SwapEnd end)
{
    if (!KeepsUsersEntries(swap) || end != SwapEnd::InPlace ||
        !Holds(files, swap.aside, swap.previousIdentity, {}))
        return {};
    return CarryOn(files, swap);
}

// One set-aside folder, only while it carries its mark and holds nothing
// but the previous entry recorded (invariants 1, 6).
SaveStop ClearSetAside(HeldFolders& files, const SaveSwapEntry& swap, SwapEnd end, SaveFolders* held)
{
    const std::string aside = swap.aside.empty() ? std::string() : GetFolderFromPath(swap.aside);
    if (aside.empty() || !HasSaveMark(files, aside, swap.asideToken))
        return {};
    // Anything else stays set aside, and so does the journal (invariant 2).
    if (!NothingOrEmptyFolderAt(files, swap.aside) && !Holds(files, swap.aside, swap.previousIdentity, {}))
        return SaveStop::Refused(swap.aside, EIO);
    if (SaveStop stays = CarryUsersEntriesOn(files, swap, end); stays.Stopped())
        return stays;
    const SaveStop stays =
        RemoveEntry(files, SaveStep::RemoveAfterSwap, aside, swap.asideToken, held, &swap.previousIdentity);
    // The previous entry stays set aside: the message names it by its own
    // name, with the reason the emptying gave.
    return stays.Stopped() ? SaveStop::Refused(swap.target, stays.error) : SaveStop{};
}

SaveStop ClearSetAsideFolders(HeldFolders& files, const SaveJournal& journal, SwapEnd end, SaveFolders* held)
{
    SaveStop stop;
    for (const SaveSwapEntry& swap : journal.swaps)
        stop.Keep(ClearSetAside(files, swap, end, held));
    return stop;
}

// The staged entries put back under their names and the staging, each while
// it is still as the save made it (invariants 1, 6); a new folder that still
// holds the user's entries stays (invariant 9).
SaveStop ClearStaging(HeldFolders& files, const SaveJournal& journal, SwapEnd end, SaveFolders* held)
{
    SaveStop stop;
    // Once in place, no staged name is acted on again (invariant 6).
    const auto moved = [&](const std::string& path) {
        return end == SwapEnd::InPlace &&
               std::any_of(journal.swaps.begin(), journal.swaps.end(),
                           [&](const SaveSwapEntry& swap) { return swap.staged == path; });
    };
    for (const SaveSwapEntry& swap : journal.swaps)
        if (!moved(swap.staged) &&
            Holds(files, swap.staged, swap.stagedIdentity, swap.stagedIdentity.token)) {
            if (HoldsAnyCarried(files, swap, swap.staged)) {
                stop.Keep(SaveStop::Refused(swap.staged, EIO));
                continue;
            }
            stop.Keep(
                RemoveEntry(files, SaveStep::RemoveAfterSwap, swap.staged, swap.stagedIdentity.token, held));
        }
    const auto holdsUsers = [&](const std::string& path) {
        return std::any_of(journal.swaps.begin(), journal.swaps.end(), [&](const SaveSwapEntry& swap) {
            return swap.staged == path && HoldsAnyCarried(files, swap, path);
        });
    };
    for (const SaveStagingEntry& staging : journal.staging)
        if (!moved(staging.path) && Holds(files, staging.path, staging.identity, staging.identity.token) &&
            !holdsUsers(staging.path))
            stop.Keep(
                RemoveEntry(files, SaveStep::RemoveAfterSwap, staging.path, staging.identity.token, held));
    return stop;
}

// The journal goes last, only while it is the one the save wrote, once the
// removals it named are durable (invariant 3).
SaveStop RemoveSwapJournal(HeldFolders& files, const SaveJournal& journal, const std::string& journalPath,
                           const EntryIdentity& journalIdentity)
{
    if (journalPath.empty() || !Holds(files, journalPath, journalIdentity, {}))
        return {};
    SyncFolders(files, journal);
    if (SaveStop stays = files.RemoveFile(SaveStep::RemoveJournal, journalPath); stays.Stopped())
        return stays;
    files.SyncFolder(SaveStep::SyncFolder, GetFolderFromPath(journalPath));
    return {};
}

} // namespace

SaveStop ClearSwap(HeldFolders& files, const SaveJournal& journal, const std::string& journalPath,
                   const EntryIdentity& journalIdentity, SwapEnd end, SaveFolders* held)
{
    SaveStop stop =
        UnmarkFoldersAtTargets(files, journal, &SaveSwapEntry::previousIdentity, SaveStep::UnmarkPrevious);
    stop.Keep(ClearSetAsideFolders(files, journal, end, held));
    stop.Keep(ClearStaging(files, journal, end, held));
    if (stop.Stopped())
        return stop;
    if (SaveStop stays =
            UnmarkFoldersAtTargets(files, journal, &SaveSwapEntry::stagedIdentity, SaveStep::Unmark);
        stays.Stopped())
        return stays;
    return RemoveSwapJournal(files, journal, journalPath, journalIdentity);
}

RecoveryStep DecideRecovery(const RecoveryFindings& found)
{
    switch (found.journal) {
    case RecoveryFindings::Journal::None:
        return RecoveryStep::Sweep;
    case RecoveryFindings::Journal::NotAFile:
    case RecoveryFindings::Journal::OthersFile:
        return RecoveryStep::LeaveAlone;
    case RecoveryFindings::Journal::UsersFile:
        break;
    }
    // Written in place and cut off: the save moved nothing yet (invariant 3).
    if (!found.whole && found.cutOff && found.nothingSetAside)
        return RecoveryStep::DropCutOffJournal;
    if (!found.whole || !found.ofTheseTargets)
        return RecoveryStep::SetAside;
    if (found.onlyTheJournalLeft)
        return RecoveryStep::ClearJournal;
    if (found.everyEntryAsASaveLeavesIt)
        return RecoveryStep::RollForward;
    if (found.everyPreviousCanGoBack)
        return RecoveryStep::RollBack;
    return RecoveryStep::SetAside;
}

namespace {

// What recovery finds, with the journal's bytes and what they say where it
// read them.
struct JournalSeen
{
    RecoveryFindings found;
    std::optional<JournalFile> file;
    std::optional<SaveJournal> journal;
};

JournalSeen LookAtJournal(HeldFolders& files, const std::string& journalPath, const TargetNames& names)
{
    JournalSeen seen;
    RecoveryFindings& found = seen.found;
    const EntryIdentity at = IdentityOf(files, journalPath, {});
    if (at.kind == EntryIdentity::None)
        found.journal = RecoveryFindings::Journal::None;
    else if (at.kind != EntryIdentity::File)
        found.journal = RecoveryFindings::Journal::NotAFile;
    else if (!files.SaveMayOwn(journalPath))
        found.journal = RecoveryFindings::Journal::OthersFile;
    else
        found.journal = RecoveryFindings::Journal::UsersFile;
    if (found.journal != RecoveryFindings::Journal::UsersFile)
        return seen;
    seen.file = ReadJournalFile(files, journalPath);
    seen.journal =
        seen.file ? ParseSaveJournal(seen.file->text, GetFolderFromPath(journalPath)) : std::nullopt;
    // Where owners say nothing, a whole journal is the user's only with the
    // user's key in its seal; anyone could have sealed it otherwise.
    if (const auto trust = seen.journal ? files.EntryTrust(journalPath) : std::nullopt;
        trust && !trust->volumeKeepsPermissions && !IsSealedByThisUser(seen.file->text)) {
        found.journal = RecoveryFindings::Journal::OthersFile;
        seen.journal.reset();
        return seen;
    }
    found.whole = seen.journal.has_value();
    found.cutOff = seen.file && !seen.journal && IsCutOffJournal(seen.file->text);
    found.nothingSetAside = found.cutOff && NothingSetAside(files, names);
    found.ofTheseTargets = seen.journal && MatchesTargets(*seen.journal, names);
    if (!found.ofTheseTargets)
        return seen;
    const SaveJournal& journal = *seen.journal;
    // Every entry is looked at, whatever the one before showed.
    std::vector<EntryState> states;
    for (const SaveSwapEntry& swap : journal.swaps)
        states.push_back(StateOf(files, swap));
    found.everyEntryAsASaveLeavesIt = std::all_of(states.begin(), states.end(), [](EntryState s) {
        return s == EntryState::Pending || s == EntryState::Moved;
    });
    found.everyPreviousCanGoBack =
        std::all_of(journal.swaps.begin(), journal.swaps.end(),
                    [&](const SaveSwapEntry& swap) { return CanPutPreviousBack(files, swap); });
    found.onlyTheJournalLeft = OnlyTheJournalLeft(files, journal);
    return seen;
}

// Sets a journal that cannot be applied aside with what it names, so that
// the user is told once and the next save can go on (invariant 2).
SaveRecovery SetAsideUnapplied(HeldFolders& files, const std::string& journalPath,
                               const std::optional<SaveJournal>& journal, const TargetNames& names,
                               const TargetNames& swept, std::vector<std::string>* namedOnDisk)
{
    const std::string setAside = SetJournalAside(files, journalPath);
    std::vector<std::string> named = NamedOnDisk(files, setAside.empty() ? journalPath : setAside, journal);
    if (!setAside.empty()) {
        if (journal) {
            Unmark(files, *journal);
        } else {
            // What it names is not known (a journal of the format before,
            // say): every leftover of the program's beside the layout may be,
            // and stays too; so does whatever has the shape of one, whatever
            // its mark.
            for (const std::string& path : OwnLeftovers(files, swept)) {
                const std::string token = SaveMarkToken(files, path);
                if (!token.empty())
                    files.RemoveFile(SaveStep::Unmark, SaveMarkPath(path, token));
            }
            for (const auto& [folder, targets] : names)
                if (const auto entries = files.List(folder))
                    for (const FolderEntry& entry : *entries)
                        for (const std::string& target : targets)
                            if (IsSaveLeftoverName(entry.name, target) &&
                                std::find(named.begin(), named.end(), CombinePath(folder, entry.name)) ==
                                    named.end())
                                named.push_back(CombinePath(folder, entry.name));
        }
        // What it does not name goes as ever (its own scratch folder).
        RemoveLeftovers(files, swept);
    }
    if (namedOnDisk)
        *namedOnDisk = std::move(named);
    return SaveRecovery::Ignored;
}

} // namespace

namespace {

// The recovery of one journal. `done`: nothing more is to be done this time
// (the journal set aside with the leftovers swept, or a step that failed).
SaveRecovery RecoverJournal(HeldFolders& files, const std::string& journalPath, const TargetNames& names,
                            const TargetNames& swept, std::vector<std::string>* namedOnDisk, bool& done)
{
    const JournalSeen seen = LookAtJournal(files, journalPath, names);
    const std::optional<SaveJournal>& journal = seen.journal;
    const EntryIdentity identity = seen.file ? seen.file->identity : EntryIdentity{};
    SaveRecovery outcome = SaveRecovery::Nothing;
    switch (DecideRecovery(seen.found)) {
    case RecoveryStep::Sweep:
        break;
    case RecoveryStep::LeaveAlone:
        // A link or a pipe planted at the name, or another user's file, is
        // no record of this user's save: neither followed nor read
        // (invariant 1).
        Report(journalPath, seen.found.journal == RecoveryFindings::Journal::NotAFile
                                ? "left alone: not a file a save writes"
                                : "left alone: another user's in a shared folder");
        outcome = SaveRecovery::Foreign;
        break;
    case RecoveryStep::DropCutOffJournal:
        if (Holds(files, journalPath, identity, {}) &&
            !files.RemoveFile(SaveStep::RemoveJournal, journalPath).Stopped()) {
            files.SyncFolder(SaveStep::SyncFolder, GetFolderFromPath(journalPath));
            return SaveRecovery::RolledBack;
        }
        outcome = SaveRecovery::Unfinished;
        break;
    case RecoveryStep::SetAside:
        Report(journalPath, seen.found.ofTheseTargets
                                ? "set aside: what is on the disk is not what the save left"
                                : "set aside: not a record of a save of this layout");
        done = true;
        return SetAsideUnapplied(files, journalPath, journal, names, swept, namedOnDisk);
    case RecoveryStep::ClearJournal:
        outcome = !ClearSwap(files, *journal, journalPath, identity, SwapEnd::InPlace).Stopped()
                      ? SaveRecovery::RolledForward
                      : SaveRecovery::Unfinished;
        break;
    case RecoveryStep::RollForward:
        outcome = !MoveIntoPlace(files, *journal).Stopped() &&
                          !ClearSwap(files, *journal, journalPath, identity, SwapEnd::InPlace).Stopped()
                      ? SaveRecovery::RolledForward
                      : SaveRecovery::Unfinished;
        break;
    case RecoveryStep::RollBack:
        outcome = PutBack(files, *journal) &&
                          !ClearSwap(files, *journal, journalPath, identity, SwapEnd::PutBack).Stopped()
                      ? SaveRecovery::RolledBack
                      : SaveRecovery::Unfinished;
        break;
    }
    if (outcome == SaveRecovery::Unfinished) {
        Report(journalPath, "a step of finishing the interrupted save failed; left for the next time");
        if (namedOnDisk)
            *namedOnDisk = NamedOnDisk(files, journalPath, journal);
        done = true;
    }
    return outcome;
}

// The journals a save of `savedPath` may have left: at the fixed name, and
// at names of the user's own beside it that are the user's (where another
// user's entry stood at the fixed one).
std::vector<std::string> JournalsOf(HeldFolders& files, const std::string& savedPath)
{
    const std::string fixed = SaveJournalPath(savedPath);
    std::vector<std::string> journals{fixed};
    const std::string folder = GetFolderFromPath(fixed);
    // By their names alone: only those of the shape are looked at.
    const UniqueFd handle = files.OpenFolder(folder);
    const auto names = handle.IsOpen() ? files.NamesIn(handle.Get()) : std::nullopt;
    for (const std::string& name : names ? *names : std::vector<std::string>{}) {
        const std::string path = CombinePath(folder, name);
        if (IsOwnNameBeside(name, SaveJournalName(savedPath)) && files.SaveMayOwn(path))
            journals.push_back(path);
    }
    std::sort(journals.begin() + 1, journals.end());
    return journals;
}

} // namespace

bool UsersJournalAt(HeldFolders& files, const std::string& journalPath)
{
    struct stat st;
    if (!files.Status(journalPath, st) || !S_ISREG(st.st_mode) || !files.SaveMayOwn(journalPath))
        return false;
    // Where owners say nothing, a whole journal without the user's key in
    // its seal is another's: the save takes a name of its own beside it.
    const auto trust = files.EntryTrust(journalPath);
    if (!trust || trust->volumeKeepsPermissions)
        return true;
    const auto file = ReadJournalFile(files, journalPath);
    return !file || IsCutOffJournal(file->text) || IsSealedByThisUser(file->text);
}

std::string JournalPathToWrite(HeldFolders& files, const std::string& journalPath)
{
    struct stat st;
    if (!files.Status(journalPath, st))
        return journalPath;
    if (UsersJournalAt(files, journalPath))
        return {};
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::string own = CombinePath(GetFolderFromPath(journalPath),
                                            OwnNameBeside(GetFileNameFromPath(journalPath, true)));
        if (!files.Status(own, st))
            return own;
    }
    return {};
}

SaveRecovery FinishInterruptedSave(HeldFolders& files, SaveLock& lock, const std::string& savedPath,
                                   const std::vector<std::string>& targets,
                                   std::vector<std::string>* namedOnDisk)
{
    const std::string journalPath = SaveJournalPath(savedPath);
    files.HoldOpen(GetFolderFromPath(journalPath));
    // A journal and leftovers of a save that is alive are its own (invariant 10).
    // Without the lock, for whatever reason, nothing is acted on.
    const bool locking = !lock.IsHeld();
    if (const SaveLockResult taken =
            locking ? LockSave(lock, savedPath, {}) : SaveLockResult{SaveLockOutcome::Held, {}};
        !taken.IsHeld()) {
        // No folder yet: no save of the layout was ever cut off there.
        if (taken.outcome == SaveLockOutcome::NoFolder)
            return SaveRecovery::Nothing;
        Report(journalPath, taken.outcome == SaveLockOutcome::HeldByAnotherSave
                                ? "left alone: another save of the layout holds its lock"
                                : "left alone: the lock of the layout's saves could not be had");
        return SaveRecovery::Foreign;
    }
    const SaveLockRelease release(lock, locking);
    for (const std::string& target : targets)
        files.HoldOpen(GetFolderFromPath(target));
    const TargetNames names = NamesByFolder(targets);
    // The journal's scratch folders lie beside it under its fixed name.
    TargetNames swept = names;
    swept[GetFolderFromPath(journalPath)].insert(GetFileNameFromPath(journalPath, true));
    SaveRecovery outcome = SaveRecovery::Nothing;
    for (const std::string& journal : JournalsOf(files, savedPath)) {
        bool done = false;
        const SaveRecovery one = RecoverJournal(files, journal, names, swept, namedOnDisk, done);
        if (done)
            return one;
        // Another's entry at the fixed name says less than the user's own journal.
        if (one != SaveRecovery::Nothing &&
            (outcome == SaveRecovery::Nothing || outcome == SaveRecovery::Foreign))
            outcome = one;
    }
    RemoveLeftovers(files, swept);
    return outcome;
}
