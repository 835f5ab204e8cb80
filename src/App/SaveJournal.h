// The record a save that puts several staged entries in place keeps beside
// its target while it moves them, and the rules by which that save is
// completed or undone: by the save itself when a step fails, and by the next
// open or save of the target when a crash cut the save off.
//
// The record names its entries relative to its own folder, so that a folder
// moved or renamed meanwhile still finds them, and knows each as the same
// entry (IsSameEntry), so that recovery acts only while the disk holds
// exactly what the save left: an entry replaced or moved by hand is never
// overwritten or removed. The folders the save makes carry a mark with a
// random token that only the save and its record know, so that its own
// entries are known again on a card mounted elsewhere, whose device and inode
// numbers are new.
#pragma once

#include "App/SaveJournalFormat.h"
#include "Core/SameEntry.h"
#include "Platform/SaveNames.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ISaveFileSystem;
class SavePlace;
struct SaveFolder;

// The folders a save in process made, by the path each was made at, with the
// handles it made them with.
using SaveFolders = std::map<std::string, SaveFolder>;

// Beside the saved path, hidden (SaveJournalName).
std::string SaveJournalPath(const std::string& savedPath);
// Moves every entry not yet in place into place (roll forward); false at the
// first step that fails or when an entry is in no state a save leaves.
// A previous entry goes into its set-aside folder through the handle `held`
// has for that folder, where it has one.
bool MoveIntoPlace(SavePlace& files, const SaveJournal& journal, SaveFolders* held = nullptr);
// Puts every previous entry back and the new ones under their staged names
// (roll back); false when any could not be.
bool PutBack(SavePlace& files, const SaveJournal& journal, SaveFolders* held = nullptr);
// How the swap ended: every new entry in place, or every previous one back.
enum class SwapEnd { InPlace, PutBack };
// Removes what was set aside and staged (a staged entry put back included),
// takes the marks off the new folders in place, syncs, then removes the
// journal at `journalPath` while it is still the one of `journalIdentity`
// (none when the path is empty); false when something of the save stays, and
// then the journal stays too. Every name is acted on once. With everything
// in place, nothing is removed by a staged name: a new entry moved there
// again is no staging any more, whoever moved it.
// A folder is emptied through the handle `held` has for it, else through one
// opened on it and checked to carry the mark the journal names
// (TakeSaveFolder); its name goes only as an empty folder.
bool ClearSwap(SavePlace& files, const SaveJournal& journal, const std::string& journalPath,
               const EntryIdentity& journalIdentity, SwapEnd end, SaveFolders* held = nullptr);

enum class SaveRecovery {
    Nothing,       // no journal: at most marked leftovers were removed
    RolledForward, // the cut-off save was completed
    RolledBack,    // the cut-off save was undone
    Ignored,       // a journal that cannot be applied: set aside with what it names, the user is to be told
    Foreign,       // another user's journal, or no journal at all at its name: left alone
    Unfinished,    // a step of the recovery failed; the journal stays
};

// Before `savedPath` is opened or saved: completes or undoes a save of it that
// a crash cut off, then removes this program's marked leftovers beside
// `targets` (every file and folder such a save replaces) and their link
// targets. A journal that cannot be applied never holds up later saves: it
// is set aside under a name of its own (".NAME.journal.kept-XXXXXX"), the
// folders it names lose their marks so that no sweep takes them, and `namedOnDisk`
// gets the journal's new path and every entry it names that is on the disk.
SaveRecovery FinishInterruptedSave(ISaveFileSystem& files, const std::string& savedPath,
                                   const std::vector<std::string>& targets,
                                   std::vector<std::string>* namedOnDisk = nullptr);
// The same in the folders a save opened (SavePlace), the journal's among them.
SaveRecovery FinishInterruptedSave(SavePlace& files, const std::string& savedPath,
                                   const std::vector<std::string>& targets,
                                   std::vector<std::string>* namedOnDisk = nullptr);
