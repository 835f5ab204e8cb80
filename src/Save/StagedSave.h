// The pieces of a save that must leave the previous save whole when any step
// fails: everything is written under fresh names beside its target first and
// swapped in only at the end, the old folder kept aside until the last step
// succeeded.
#pragma once

#include "Save/SaveFileSystem.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SaveLock.h"
#include "Save/SaveStop.h"
#include "Save/SaveTargets.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// The entries of the layout's own folder at `target` (open as `previous`),
// a save's marks aside: those the layout names (`isOwn` for the name and the
// entry now there) go to `replaced`, the others, the user's, which the save
// carries into the folder that takes its place, to `carried`. A stop when
// one cannot be carried safely: `staged` holds its name (in the way), it is
// another volume mounted there, or the system would refuse its move.
struct FolderEntries
{
    std::vector<SaveCarriedEntry> carried;
    std::vector<SaveCarriedEntry> replaced;
};
SaveStop UsersEntriesToCarry(HeldFolders& files, int previous, const std::string& target,
                             const std::string& staged,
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
    // What the swap has done to the disk so far. Each state: what is on the
    // disk; the facts of it checked in memory on entry (those marked
    // "Checked" before the move, in every build, by CheckState; the rest in
    // the state entered, in test and debug builds, by CheckFacts);
    // what a crash there leaves and who clears it (recovery by
    // DecideRecovery, or the sweep); the calls that move it on. No other move
    // is allowed (kMoves): a call out of order fails the save with its
    // reason, and what the swap changed is put back first.
    //
    //   Unstarted  Only the staging, each part known by the handle it was
    //              made with; no target touched. Crash: no journal; the sweep
    //              removes the marked staging (invariant 7).
    //              Swap -> Preparing; a call out of order -> Failed.
    //   Preparing  The staging synced, the set-aside folders made and marked,
    //              the previous folder marked (invariant 4), the journal being
    //              written; no target moved yet. Crash: without a journal the
    //              sweep removes the save's folders and the previous folder's
    //              mark; a journal written in place and cut off goes first
    //              (invariant 3); a whole one is rolled forward.
    //              Swap -> Moving; the undo (the swap's end after a failed
    //              step, or a failed check) -> Undone, or Failed where it
    //              left something.
    //   Moving     Checked: the journal written, where the swap keeps one.
    //              The journal whole and synced; the previous entries going
    //              into their set-aside folders and the new ones into place.
    //              Crash: recovery rolls forward, or back where a staged part
    //              is gone; a disk in no state a save leaves sets the journal
    //              aside (invariant 2).
    //              Finish -> Clearing; the undo -> Undone, or Failed.
    //   Clearing   Checked: every entry moved into place by Swap.
    //              Every new entry in place: the set-aside folders, the
    //              staging and the marks going, the user's entries carried on
    //              (invariant 9), the journal last. Never put back in process.
    //              Crash: the journal stays and recovery rolls forward what is
    //              left (with only the journal left, it just goes).
    //              Finish -> Done; -> Failed where a part stays or a new entry
    //              no longer stands at its target.
    //   Done       Every new entry at its target at the last look, nothing
    //              else of the save left, the journal gone. Crash: nothing is
    //              left to clear. Final.
    //   Undone     The previous entries back, the new ones under their staged
    //              names, cleared with the staging and then the journal.
    //              Crash during the undo: what stays keeps its journal, and
    //              recovery rolls back or forward. Final.
    //   Failed     A clear-up or an undo that left part of the save (it keeps
    //              its journal, for recovery as after a crash), or a call out
    //              of order before anything changed; the reason is kept
    //              (Reason). Final.
    enum class State { Unstarted, Preparing, Moving, Clearing, Done, Undone, Failed };

    // Without a journal path the swap is undone in process only: for the
    // program's own work folders, which every open builds anew. Every step
    // acts in the folders `place` holds open.
    SaveSwap(HeldFolders& place, std::string journalPath);
    ~SaveSwap();
    SaveSwap(const SaveSwap&) = delete;
    SaveSwap& operator=(const SaveSwap&) = delete;

    // `staged` (whole by now) takes the place of `target`, in the order
    // added; the swap removes it again when it is undone. A stop when an old
    // folder is there that could not be removed afterwards. The swap sets
    // aside only `known`, checked through a handle when it acts, and stops
    // naming the target when anything else stands there (or anything at all
    // where `known` is no entry): the layout's own entry as the document
    // opened or last saved it, else the one at the name when the user asked
    // for the save.
    // `entries` are those of the previous folder (UsersEntriesToCarry): the
    // folder at the target holds the user's whichever way the save ends, and
    // only the layout's own go with the previous one.
    SaveStop Add(const std::string& staged, const std::string& target, const KnownEntry& known,
                 FolderEntries entries = {});
    // Sets aside whatever stands at the target when the swap acts: only for
    // the program's own work folders, which no other user reaches.
    SaveStop Add(const std::string& staged, const std::string& target);
    // Staging of this save that is removed once everything is in place (or
    // back), while it is still what it is now.
    void RemoveWhenDone(const std::string& path);
    // A folder this save made, handed over with the handle it was made with:
    // emptied only through it, and given the mode of its making again
    // before it is swapped in.
    void Hold(SaveFolder folder);
    // Everything into place; what stopped it when a step failed, and the
    // previous entries are put back when the swap ends; a stop too when a
    // check failed (Reason), and then they are put back at once.
    SaveStop Swap();
    // Removes what was set aside, the staging and the journal; a stop when a
    // part stays, or when a new entry no longer stands at its target once
    // all that is done, and then the save must not count as done. A stop too
    // before Swap put everything in place, or once the swap ended.
    [[nodiscard]] SaveStop Finish();
    // The entry the swap moved from `staged` to its target, known as a
    // document records it (a folder as it is now, wherever another user may
    // have moved it since, a file as it was right after the move); nothing
    // unless it was moved. Known as no entry at all when the last look of
    // Finish found it gone from its target: the journal is gone by then, and
    // nothing will put it back.
    std::optional<KnownEntry> Placed(const std::string& staged);

    State CurrentState() const { return m_state; }
    // Why a check failed or the swap ended Failed; empty while none did.
    const std::string& Reason() const { return m_reason; }

private:
    struct Move
    {
        State from;
        State to;
    };
    static constexpr Move kMoves[] = {
        {State::Unstarted, State::Preparing}, {State::Unstarted, State::Failed},
        {State::Preparing, State::Moving},    {State::Preparing, State::Undone},
        {State::Preparing, State::Failed},    {State::Moving, State::Clearing},
        {State::Moving, State::Undone},       {State::Moving, State::Failed},
        {State::Clearing, State::Done},       {State::Clearing, State::Failed},
    };
    static bool Allowed(State from, State to);
    // Why `next` may not follow now: a move kMoves lacks, or a fact of
    // `next` that does not hold; empty when it may.
    std::string CheckState(State next) const;
    // Why a fact of the state just entered does not hold (the rest of the
    // list above, in test and debug builds); empty when all do.
    std::string CheckFacts(State state) const;
    // The one place the state changes; a refused move fails the swap.
    SaveStop Enter(State next);
    // What stops the save where the swap's own check failed: no system
    // refusal, named at the journal (the first target without one).
    SaveStop OwnStop() const;
    // Logs the reason and keeps the first one.
    void KeepReason(std::string reason);
    // Keeps the first reason; puts back what the swap changed (Undone or
    // Failed), else ends Failed unless the state is final. Answers `stop`.
    SaveStop Fail(std::string reason, SaveStop stop);

    // Preparing: each entry's staging synced and its previous entry known,
    // its set-aside folder made, then the journal written.
    SaveStop Prepare();
    SaveStop SyncStaged(SaveSwapEntry& swap, std::set<std::string>& folders);
    SaveStop KnowPrevious(std::size_t index);
    SaveStop MakeSetAsideFolder(std::size_t index);
    SaveStop SyncFolders(const std::set<std::string>& folders);
    SaveStop WriteJournal();
    // Moving: the previous entries aside and the new ones in place.
    SaveStop MoveIn();
    // Clearing: each new entry still at its target before anything goes.
    SaveStop LookAtPlaced();

    SaveStop AddEntry(const std::string& staged, const std::string& target,
                      const std::optional<KnownEntry>& known, FolderEntries entries);
    void Undo();
    // The last look, after the last step that changed the disk: every new
    // entry still stands at its target. A folder of the save's found moved
    // on takes its staging mark back through its handle, so that the next
    // save's sweep knows it for the program's.
    SaveStop StillInPlace();

    HeldFolders& m_files;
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
    // Every entry moved into place and what went aside checked.
    bool m_inPlace = false;

    State m_state = State::Unstarted;
    // The state a Failed swap failed in: from Clearing on, the new entries
    // stay in place.
    State m_failedIn = State::Unstarted;
    std::string m_reason;
};

// Whether the entry open as `handle` (a folder, or a file's path handle)
// stands at `path`, seen by the save's last look (SaveStep::CheckPlaced):
// no stop when it does; else what stands there instead is in the way, or
// the name is missing.
SaveStop StandsAt(HeldFolders& files, int handle, const std::string& path);

// A fresh folder beside a target path, named after it, emptied through the
// handle it was made with and removed when it goes out of scope unless it
// was handed over (every removal through the save's file-system steps). The
// target's missing parent folders are made first and, unless the swap is
// done (SwapDone), removed again while they are empty.
class StagingFolder
{
public:
    explicit StagingFolder(HeldFolders& place) : m_files(place) {}
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    SaveStop Make(const std::string& target);
    const std::string& Path() const { return m_folder.path; }
    // A new empty file beside the folder, unique with it, removed with it,
    // into `made`; something already at that name is in the way.
    SaveStop SiblingFile(const std::string& extension, std::string& made);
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
    HeldFolders& m_files;
    SaveFolder m_folder;
    std::string m_createdRoot;
    std::string m_createdParent;
    std::string m_file;
};
