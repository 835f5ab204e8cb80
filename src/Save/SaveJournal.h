// A save that puts several staged entries in place, completed or undone: by
// the save itself when a step fails, and by the next open or save of the
// target when a crash cut the save off. The journal it keeps beside the
// target meanwhile is SaveJournalFormat's; the sweep of what earlier saves
// left without one is SaveSweep's.
//
// The invariants every step of a save, its undo, its recovery and the sweep
// keep. Comments elsewhere cite them by number.
//
// 1. A save acts only on what it can identify: the entries it made (its
//    staging and set-aside folders, staged files, journal), known by the
//    handle it made them with or, after a crash, by what its journal records
//    of them (invariant 2); and the layout's own entries (a script and its
//    companion, a package, a camera set's index, members and image folder)
//    as the document opened or last saved them, or, at names it never knew,
//    as they stood when the save started (KnownEntry), checked through a
//    handle when the save acts. Whatever else stands at those names is never
//    set aside, marked, emptied or written through: the save stops and names
//    it.
// 2. A journal names only entries of a save of its targets: the targets and,
//    in their folders, their staging and set-aside names (MatchesTargets),
//    by paths relative to its own folder. Recovery acts on an entry only
//    while it is the one recorded (IsSameEntry; a folder by its mark). A
//    journal that names anything else, or finds the disk in no state a save
//    leaves, is set aside and the folders it names lose their marks: nothing
//    it names is moved or removed.
// 3. What is staged and the set-aside folders are on the disk, and the
//    journal is placed whole and synced, before the first move; the removals
//    are synced before the journal goes, last, and only while it is the one
//    the save wrote. A journal that is not whole (IsCutOffJournal), with
//    nothing set aside, means that nothing moved.
// 4. The previous folder at a target carries the set-aside folder's mark
//    (PreviousMarkToken) from before the journal names it until it is
//    removed or put back, and a staged folder its own until only the journal
//    is left of the save: on a volume without inode numbers the marks alone
//    tell the previous folder from the new one.
// 5. The save's own names are taken by moves that refuse to replace
//    (MoveToFreeName); an entry goes into place or back only to a name found
//    free a moment before, and aside only into the fresh set-aside folder,
//    through its handle while the save holds it.
// 6. A folder is emptied only through a handle (the one it was made with, or
//    one checked to be the user's and to carry the mark), and its name goes
//    only as an empty folder (RemoveSaveFolder); only a folder in a folder
//    of the user's that no other user may write goes by its path, whole
//    (DeleteTreeAt): the program's own work folder, and a folder the journal
//    recorded that carries no mark, once checked to be it (RemoveEntry). A
//    file goes by its name only right after it was checked to be the entry
//    recorded. Once the new entries are in place no staged name is acted on
//    again: whatever stands there since is no staging of this save.
// 7. Without a journal, the sweep removes only folders beside the targets
//    with a save's name that carry a mark for that name and are the user's
//    own in their folder, through a handle so checked; the files staged
//    beside such a folder under its name; and folders under a save's name or
//    making name that hold nothing but the user's marks (RemoveCutOffFolder
//    has the cases).
// 8. A mark proves nothing alone: its token is random, but anyone who may
//    list its folder reads it. It counts only with the owner check of its
//    folder and itself (HeldFolders::SaveMayOwn, HasSaveMark) and through a
//    handle; what it adds is that the save's folder is known again on a
//    volume mounted elsewhere, where device and inode numbers are new.
// 9. In the previous folder at a target only the entries the layout names
//    (the journal's replace lines, while each is the entry recorded) go with
//    it: everything else there, the user's (its carry lines) and whatever
//    the user put there since, is moved on into the folder at the target
//    before the previous one goes, and the recorded ones back before a new
//    folder is put back; a folder of the save's that still holds one of
//    them stays, and so does the journal (Carry steps, to free names only).
// 10. One save of a layout at a time: a save holds the lock of its saved path
//     (LockSave, Save/SaveLock.h) from before its first change, its recovery
//     included, to after its last, and recovery and the sweep act only under
//     that lock; a journal whose lock another holds belongs to a save that
//     is alive and is left alone.
//
// The states of one save, with what is on the disk in each: SaveSwap::State (Save/StagedSave.h).
#pragma once

#include "Core/SameEntry.h"
#include "Platform/SaveNames.h"
#include "Save/SaveJournalFormat.h"
#include "Save/SaveStop.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ISaveFileSystem;
class HeldFolders;
class SaveLock;
struct SaveFolder;

// The folders a save in process made, by the path each was made at, with the
// handles it made them with.
using SaveFolders = std::map<std::string, SaveFolder>;

// Beside the saved path, hidden (SaveJournalName).
std::string SaveJournalPath(const std::string& savedPath);
// A journal of the user's own stands at the path: a save must not go on
// beside it (recovery could not apply it).
bool UsersJournalAt(HeldFolders& files, const std::string& journalPath);
// Where a save writes the journal whose fixed path is `journalPath`: there,
// or, where another user's entry stands there, at a free name of the user's
// own beside it (OwnNameBeside), which recovery finds again among the user's
// entries. Empty where the user's own journal stands there.
std::string JournalPathToWrite(HeldFolders& files, const std::string& journalPath);
// Moves every entry not yet in place into place (roll forward); stopped at
// the first step that fails or when an entry is in no state a save leaves.
// A previous entry goes into its set-aside folder through the handle `held`
// has for that folder, where it has one (invariant 5).
SaveStop MoveIntoPlace(HeldFolders& files, const SaveJournal& journal, SaveFolders* held = nullptr);
// Puts every previous entry back and the new ones under their staged names
// (roll back); false when any could not be.
bool PutBack(HeldFolders& files, const SaveJournal& journal, SaveFolders* held = nullptr);
// How the swap ended: every new entry in place, or every previous one back.
enum class SwapEnd { InPlace, PutBack };
// Removes what was set aside and staged (a staged entry put back included),
// takes the marks off the new folders in place, syncs, then removes the
// journal at `journalPath` while it is still the one of `journalIdentity`
// (none when the path is empty); a stop when something of the save stays,
// and then the journal stays too. Every name is acted on once (invariant 6);
// a folder is emptied through the handle `held` has for it, else through one
// checked to carry the mark the journal names.
SaveStop ClearSwap(HeldFolders& files, const SaveJournal& journal, const std::string& journalPath,
                   const EntryIdentity& journalIdentity, SwapEnd end, SaveFolders* held = nullptr);

enum class SaveRecovery {
    Nothing,       // no journal: at most marked leftovers were removed
    RolledForward, // the cut-off save was completed
    RolledBack,    // the cut-off save was undone
    Ignored,       // a journal that cannot be applied: set aside with what it names, the user is to be told
    Foreign,       // another user's journal, no journal at its name, or a live save's: left alone
    Unfinished,    // a step of the recovery failed; the journal stays
};

// What recovery finds at the journal's name and, for a journal of this user's
// that names only what a save of these targets makes, on the disk. Each fact
// is looked at only where the ones before leave it open: another user's
// journal is never read, and nothing a journal names is looked at before it
// is known to name only a save's entries (invariant 2).
struct RecoveryFindings
{
    enum class Journal { None, NotAFile, OthersFile, UsersFile };
    Journal journal = Journal::None;
    // Of the user's journal file: its bytes are a whole journal; they are one
    // whose writing in place was cut off; no set-aside folder beside the
    // targets holds anything (looked at for a cut-off one only); the whole
    // journal names only entries of a save of these targets.
    bool whole = false;
    bool cutOff = false;
    bool nothingSetAside = false;
    bool ofTheseTargets = false;
    // Of the entries such a journal names: nothing of the save left but the
    // journal; each entry where a save leaves it, so that the rest can move
    // into place; each previous entry where it can be put back.
    bool onlyTheJournalLeft = false;
    bool everyEntryAsASaveLeavesIt = false;
    bool everyPreviousCanGoBack = false;
};

enum class RecoveryStep {
    Sweep,             // no journal: only the marked leftovers go
    LeaveAlone,        // not this user's journal: neither read nor acted on; the leftovers go
    DropCutOffJournal, // nothing moved yet: the journal goes, then the leftovers
    SetAside,          // no record of a save, or a disk no save leaves
    ClearJournal,      // everything in place, only the journal left: it goes
    RollForward,
    RollBack,
};

// What recovery does with what it found; rolling forward where both ways
// are open, since the new entries were whole before the first move.
RecoveryStep DecideRecovery(const RecoveryFindings& found);

// Before `savedPath` is opened or saved: completes or undoes a save of it that
// a crash cut off, then removes this program's marked leftovers beside
// `targets` (every file and folder such a save replaces) and their link
// targets. A journal that cannot be applied never holds up later saves: it
// is set aside under a name of its own (".NAME.journal.kept-XXXXXX"), the
// folders it names lose their marks so that no sweep takes them (invariant
// 2), and `namedOnDisk` gets the journal's new path and every entry it names
// that is on the disk.
// Acts in the folders a save opened (HeldFolders), the journal's among
// them, under its lock (taken here where it does not hold it yet).
SaveRecovery FinishInterruptedSave(HeldFolders& files, SaveLock& lock, const std::string& savedPath,
                                   const std::vector<std::string>& targets,
                                   std::vector<std::string>* namedOnDisk = nullptr);
