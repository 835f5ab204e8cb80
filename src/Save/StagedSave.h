// The pieces of a save that must leave the previous save whole when any step
// fails: everything is written under fresh names beside its target first and
// swapped in only at the end, the old folder kept aside until the last step
// succeeded.
#pragma once

#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SaveLock.h"
#include "Save/SaveNotes.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Whether the folder and everything in it can be removed by this user: no
// read-only file or folder in it (the read-only attribute counts even where
// the system would let the user delete), every folder readable and writable,
// every entry deletable from its folder. A save checks it before it puts
// anything in the folder's place, since a set-aside copy that cannot be
// removed would stay behind.
bool FolderTreeMayBeRemoved(const std::string& folder);

// The entries of the layout's own folder at `target` (open as `previous`),
// a save's marks aside: those the layout names (`isOwn` for the name and the
// entry now there) go to `replaced`, the others, the user's, which the save
// carries into the folder that takes its place, to `carried`. False, with
// the entry noted in the way, when one cannot be carried safely: `staged`
// holds its name, it is another volume mounted there, or the system would
// refuse its move.
struct FolderEntries
{
    std::vector<SaveCarriedEntry> carried;
    std::vector<SaveCarriedEntry> replaced;
};
bool UsersEntriesToCarry(SavePlace& files, int previous, const std::string& target, const std::string& staged,
                         const std::function<bool(const std::string& name, const KnownEntry& now)>& isOwn,
                         FolderEntries& entries);

// Puts staged files and folders in place of their targets as one save:
// everything staged is synced, the set-aside folders are made and the journal
// is written beside the saved path before the first move; the folders are
// synced after the moves, and the journal is removed last. Ending without
// Finish puts the previous entries back; a crash at any point is completed or
// undone by the next open or save of the same path (FinishInterruptedSave).
class SaveSwap
{
public:
    // Without a journal path the swap is undone in process only: for the
    // program's own work folders, which every open builds anew. Every step
    // acts in the folders `place` opened.
    SaveSwap(SavePlace& place, std::string journalPath);
    ~SaveSwap();
    SaveSwap(const SaveSwap&) = delete;
    SaveSwap& operator=(const SaveSwap&) = delete;

    // `staged` (whole by now) takes the place of `target`, in the order
    // added; the swap removes it again when it is undone. False when an old
    // folder is there that could not be removed afterwards. The swap sets
    // aside only `known`, checked through a handle when it acts, and stops
    // naming the target when anything else stands there (or anything at all
    // where `known` is no entry): the layout's own entry as the document
    // opened or last saved it, else the one at the name when the user asked
    // for the save.
    // `entries` are those of the previous folder (UsersEntriesToCarry): the
    // folder at the target holds the user's whichever way the save ends, and
    // only the layout's own go with the previous one.
    bool Add(const std::string& staged, const std::string& target, const KnownEntry& known,
             FolderEntries entries = {});
    // Sets aside whatever stands at the target when the swap acts: only for
    // the program's own work folders, which no other user reaches.
    bool Add(const std::string& staged, const std::string& target);
    // Staging of this save that is removed once everything is in place (or
    // back), while it is still what it is now.
    void RemoveWhenDone(const std::string& path);
    // A folder this save made, handed over with the handle it was made with:
    // emptied only through it, and given the mode of its making again
    // before it is swapped in.
    void Hold(SaveFolder folder);
    // Everything into place; false when a step failed, and the previous
    // entries are put back when the swap ends.
    bool Swap();
    // Removes what was set aside, the staging and the journal; false when a
    // part stays, or when a new entry no longer stands at its target once
    // all that is done, and then the save must not count as done.
    [[nodiscard]] bool Finish();
    // The entry the swap moved from `staged` to its target, known as a
    // document records it (a folder as it is now, wherever another user may
    // have moved it since, a file as it was right after the move); nothing
    // unless it was moved. Known as no entry at all when the last look of
    // Finish found it gone from its target: the journal is gone by then, and
    // nothing will put it back.
    std::optional<KnownEntry> Placed(const std::string& staged);

private:
    bool AddEntry(const std::string& staged, const std::string& target,
                  const std::optional<KnownEntry>& known, FolderEntries entries);
    void Undo();
    // The last look, after the last step that changed the disk: every new
    // entry still stands at its target. A folder of the save's found moved
    // on takes its staging mark back through its handle, so that the next
    // save's sweep knows it for the program's.
    bool StillInPlace();

    SavePlace& m_files;
    std::string m_journalPath;
    SaveJournal m_journal;
    // The journal this save wrote, the only one it may remove.
    EntryIdentity m_journalIdentity;
    // The folders it made or was handed, by the path they were made at.
    SaveFolders m_folders;
    // By swap: the layout's own entry expected at the target, and the
    // handle it was checked through, which is what the swap sets aside.
    std::vector<std::optional<KnownEntry>> m_known;
    std::vector<UniqueFd> m_previous;
    // By swap: a file as it was right after its move into place.
    std::vector<std::optional<KnownEntry>> m_placedFiles;
    // By swap: the new entry not held in m_folders, opened at its target
    // when Finish first found it there; and whether the last look found it
    // moved on.
    std::vector<UniqueFd> m_placed;
    std::vector<bool> m_movedOn;

    // What the swap has done to the disk so far; the states and the calls
    // that move between them are listed with the invariants (SaveJournal.h).
    enum class State { Unstarted, Preparing, Moving, Clearing, Undone };
    // The one place the state changes: a move the list does not have is a
    // fault of the caller's order of calls.
    void Enter(State next);
    State m_state = State::Unstarted;
};

// Whether the entry open as `handle` (a folder, or a file's path handle)
// stands at `path`, seen by the save's last look (SaveStep::CheckPlaced);
// when not, what stands there instead is noted as in the way, or the name as
// missing.
bool StandsAt(SavePlace& files, int handle, const std::string& path);

// Where a save through the path the user chose lands (FollowSymbolicLinks);
// empty when it cannot be followed, and a link refused is noted as in the way.
std::string FollowChosenPath(const std::string& path);

// A fresh folder beside a target path, named after it, emptied through the
// handle it was made with and removed when it goes out of scope unless it
// was handed over (every removal through the save's file-system steps). The
// target's missing parent folders are made first and, unless the swap is
// done (SwapDone), removed again while they are empty.
class StagingFolder
{
public:
    explicit StagingFolder(SavePlace& place) : m_files(place) {}
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool Make(const std::string& target);
    const std::string& Path() const { return m_folder.path; }
    // A new empty file beside the folder, unique with it, removed with it;
    // empty when something is already at that name (then noted as in the way).
    std::string SiblingFile(const std::string& extension);
    // Handed over to the swap that moves or removes the folder and the
    // sibling file: from now on their names are never acted on from here,
    // since once moved or removed someone else may hold them. The parents
    // made for it still go when the save fails.
    SaveFolder HandOver()
    {
        m_file.clear();
        return std::exchange(m_folder, SaveFolder());
    }
    // The swap put the new entries in place: the parents made for them stay.
    void SwapDone()
    {
        m_file.clear();
        m_folder = SaveFolder();
        m_createdRoot.clear();
    }

    // The path through the folder's handle, for the writers that fill it: a
    // name exchanged meanwhile never leads them into another folder.
    std::string WritePath() const;

private:
    SavePlace& m_files;
    SaveFolder m_folder;
    std::string m_createdRoot;
    std::string m_createdParent;
    std::string m_file;
};
