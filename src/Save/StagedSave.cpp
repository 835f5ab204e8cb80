#include "Save/StagedSave.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Core/ProgramLog.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/Trust.h"
#include "Save/HeldFolders.h"
#include "Save/MountFolders.h"
#include "Save/SaveFolders.h"
#include "Save/SaveIdentity.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

std::string SiblingPrefix(const std::string& target, SaveFolderKind kind)
{
    return CombinePath(GetFolderFromPath(target), SaveFolderPrefix(target, kind));
}

// The previous folder at the target carries a mark of the set-aside folder's
// token (PreviousMarkToken) from before the journal names it until it is
// removed with that folder or put back: a volume without inode numbers tells
// one folder from another by nothing else (invariant 4). Marked through the
// handle the target was checked through, so that no other folder at its
// name is.
void MarkPreviousFolder(HeldFolders& files, SaveSwapEntry& swap, int previous)
{
    const std::string token = PreviousMarkToken(swap.target, swap.asideToken);
    const std::string mark = GetFileNameFromPath(SaveMarkPath(swap.target, token), true);
    if (token.empty() || files.MarkFolder(SaveStep::MarkPrevious, previous, mark) != 0)
        return;
    const EntryIdentity marked = IdentityThrough(files, previous, swap.target, token);
    if (marked.kind == EntryIdentity::Folder && marked.token == token)
        swap.previousIdentity = marked;
    else
        files.RemoveAt(SaveStep::UnmarkPrevious, previous, mark, false);
}

bool Exists(HeldFolders& files, const std::string& path)
{
    struct stat st;
    return files.Status(path, st);
}

// The new entry at the path opened without following a link, only while it
// is the one `staged` records (a folder by its mark).
UniqueFd OpenStagedEntry(HeldFolders& files, const std::string& path, const EntryIdentity& staged)
{
    UniqueFd opened = OpenKnownEntry(files, path, KnownEntryIn(files, path));
    if (!opened.IsOpen() || !IsSameEntry(staged, IdentityThrough(files, opened.Get(), path, staged.token)))
        return {};
    return opened;
}

// The entry that should stand at the path does not: what does is in the way.
SaveStop NotThere(HeldFolders& files, const std::string& path, SaveStep step)
{
    struct stat st;
    return files.Status(path, st, step) ? SaveStop::InTheWay(path) : SaveStop::Refused(path, ENOENT);
}

} // namespace

SaveStop UsersEntriesToCarry(HeldFolders& files, int previous, const std::string& target,
                             const std::string& staged,
                             const std::function<bool(const std::string& name, const KnownEntry& now)>& isOwn,
                             FolderEntries& entries)
{
    struct stat folder;
    errno = 0;
    const auto names = files.NamesIn(previous);
    const int listed = errno;
    if (const int error = files.Seam().StatusAt(SaveStep::Look, SaveEntry{previous, {}, {}}, folder))
        return SaveStop::Refused(target, error);
    if (!names)
        return SaveStop::Refused(target, listed);
    // Only the layout's own go with the previous folder (invariant 9).
    for (const std::string& name : *names) {
        if (IsSaveMarkName(name))
            continue;
        const std::string path = CombinePath(target, name);
        struct stat st;
        if (const int error = files.Seam().StatusAt(SaveStep::Look, SaveEntry{previous, name, {}}, st))
            return SaveStop::Refused(path, error);
        if (!IsCarriedName(name))
            return SaveStop::Refused(path, EINVAL);
        if (isOwn(name, KnownEntryIn(files, path))) {
            entries.replaced.push_back(SaveCarriedEntry{name, IdentityOf(files, path, {})});
            continue;
        }
        // Its name stays the user's: the new folder must not hold it.
        if (struct stat taken; files.Status(CombinePath(staged, name), taken))
            return SaveStop::InTheWay(path);
        // A volume mounted there does not move, and neither does a folder
        // whose ".." the user may not change, nor another's entry in a
        // folder that keeps its entries to their owners.
        const Trust trust = TrustOf(st, folder, files.Seam().KeepsPermissionsAt(previous));
        if (st.st_dev != folder.st_dev)
            return SaveStop::Refused(path, EXDEV);
        if (S_ISDIR(st.st_mode))
            if (const UniqueFd inner = files.OpenFolderAt(previous, name);
                inner.IsOpen() && !LiesOnSameMount(previous, inner.Get()))
                return SaveStop::Refused(path, EBUSY);
        if (S_ISDIR(st.st_mode) && !HasEffectiveAccess(path, W_OK))
            return SaveStop::Refused(path, EACCES);
        if (!trust.actOn || !trust.systemLetsRemove)
            return SaveStop::Refused(path, EPERM);
        const EntryIdentity identity = IdentityOf(files, path, {});
        if (identity.kind == EntryIdentity::None)
            return SaveStop::Refused(path, ENOENT);
        entries.carried.push_back(SaveCarriedEntry{name, identity});
    }
    return {};
}

SaveSwap::SaveSwap(HeldFolders& place, std::string journalPath)
    : m_files(place), m_journalPath(std::move(journalPath))
{
    if (!m_journalPath.empty())
        m_files.HoldOpen(GetFolderFromPath(m_journalPath));
}

SaveSwap::~SaveSwap()
{
    // A failing step may refuse the undo: the journal then stays for the
    // next open.
    if (m_state == State::Preparing || m_state == State::Moving)
        Undo();
}

SaveStop SaveSwap::Add(const std::string& staged, const std::string& target, const KnownEntry& known,
                       FolderEntries entries)
{
    return AddEntry(staged, target, known, std::move(entries));
}

SaveStop SaveSwap::Add(const std::string& staged, const std::string& target)
{
    return AddEntry(staged, target, std::nullopt, {});
}

SaveStop SaveSwap::AddEntry(const std::string& staged, const std::string& target,
                            const std::optional<KnownEntry>& known, FolderEntries entries)
{
    // The user's entries stay with the folder at the target, whatever
    // blocks their removal (invariant 9).
    std::set<std::string> kept;
    for (const SaveCarriedEntry& entry : entries.carried)
        kept.insert(entry.name);
    if (IsDirectory(target) && !IsSymbolicLink(target))
        if (SaveStop stays = TreeMayBeRemoved(m_files, target, kept); stays.Stopped())
            return stays;
    m_files.HoldOpen(GetFolderFromPath(target));
    m_known.push_back(known);
    m_previous.emplace_back();
    m_placedFiles.emplace_back();
    // Known from now on by what it is, so that an undo removes it only while
    // it is still what the save staged (invariant 1).
    m_journal.swaps.push_back(SaveSwapEntry{staged,
                                            target,
                                            {},
                                            IdentityOf(m_files, staged, {}),
                                            {},
                                            {},
                                            std::move(entries.carried),
                                            std::move(entries.replaced)});
    return {};
}

void SaveSwap::RemoveWhenDone(const std::string& path)
{
    m_journal.staging.push_back(SaveStagingEntry{path, IdentityOf(m_files, path, {})});
}

void SaveSwap::Hold(SaveFolder folder)
{
    if (folder.IsOpen()) {
        std::string path = folder.path;
        m_folders[std::move(path)] = std::move(folder);
    }
}

namespace {

const char* StateName(SaveSwap::State state)
{
    switch (state) {
    case SaveSwap::State::Unstarted:
        return "unstarted";
    case SaveSwap::State::Preparing:
        return "preparing";
    case SaveSwap::State::Moving:
        return "moving";
    case SaveSwap::State::Clearing:
        return "clearing";
    case SaveSwap::State::Done:
        return "done";
    case SaveSwap::State::Undone:
        return "undone";
    case SaveSwap::State::Failed:
        return "failed";
    }
    return "?";
}

} // namespace

bool SaveSwap::Allowed(State from, State to)
{
    return std::any_of(std::begin(kMoves), std::end(kMoves),
                       [&](const Move& move) { return move.from == from && move.to == to; });
}

std::string SaveSwap::CheckState(State next) const
{
    if (!Allowed(m_state, next))
        return std::string("no move from ") + StateName(m_state) + " to " + StateName(next);
    switch (next) {
    case State::Moving:
        // Nothing moves before the journal names it (invariant 3).
        if (!m_journalPath.empty() && m_journalIdentity.kind == EntryIdentity::None)
            return "the journal " + m_journalPath + " is not known as written before the first move";
        break;
    case State::Clearing:
        if (!m_inPlace)
            return "not every entry was moved into place before the clear-up";
        break;
    default:
        break;
    }
    return {};
}

// The rest of each state's facts (the header's list), which hold by the
// steps that lead there unless another user broke one meanwhile.
std::string SaveSwap::CheckFacts(State state) const
{
    switch (state) {
    case State::Preparing:
        // Only the staging, each part known by what it is (invariant 1);
        // nothing set aside and no journal yet.
        for (const SaveSwapEntry& swap : m_journal.swaps) {
            if (swap.stagedIdentity.kind == EntryIdentity::None)
                return "the staged " + swap.staged + " is not known by what it is before the swap";
            if (!swap.aside.empty() || !swap.asideToken.empty())
                return "something of " + swap.target + " was set aside before the swap";
        }
        for (const SaveStagingEntry& staging : m_journal.staging)
            if (staging.identity.kind == EntryIdentity::None)
                return "the staging " + staging.path + " is not known by what it is before the swap";
        if (m_journalIdentity.kind != EntryIdentity::None)
            return "a journal was known before the swap prepared one";
        break;
    case State::Moving:
        // Each previous entry has its fresh set-aside folder, held, the only
        // place it may go (invariant 5); a previous folder's mark is of that
        // folder's token (invariant 4).
        for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
            const SaveSwapEntry& swap = m_journal.swaps[i];
            if (swap.previousIdentity.kind == EntryIdentity::None) {
                if (m_previous[i].IsOpen())
                    return "the previous entry at " + swap.target + " is not known before the first move";
                continue;
            }
            const auto aside = m_folders.find(GetFolderFromPath(swap.aside));
            if (swap.aside.empty() || swap.asideToken.empty() || aside == m_folders.end() ||
                !aside->second.IsOpen() || aside->second.token != swap.asideToken)
                return "the previous entry at " + swap.target + " has no set-aside folder of the save's";
            if (swap.previousIdentity.kind == EntryIdentity::Folder && !swap.previousIdentity.token.empty() &&
                swap.previousIdentity.token != PreviousMarkToken(swap.target, swap.asideToken))
                return "the previous folder at " + swap.target + " carries another folder's mark";
        }
        break;
    case State::Done:
        // Every new entry at its target at the last look.
        if (m_movedOn.size() != m_journal.swaps.size() ||
            std::find(m_movedOn.begin(), m_movedOn.end(), true) != m_movedOn.end())
            return "a new entry was not at its target at the last look";
        break;
    case State::Failed:
        if (m_reason.empty())
            return "failed without a reason";
        break;
    default:
        break;
    }
    return {};
}

SaveStop SaveSwap::Enter(State next)
{
    if (std::string why = CheckState(next); !why.empty())
        return Fail(std::move(why), OwnStop());
    if (next == State::Failed)
        m_failedIn = m_state;
    m_state = next;
#ifndef NDEBUG
    // Checked in the state entered, so that a broken one ends the swap by
    // that state's own rule: from Preparing or Moving, the undo.
    if (std::string why = CheckFacts(next); !why.empty())
        return Fail(std::move(why), OwnStop());
#endif
    return {};
}

SaveStop SaveSwap::OwnStop() const
{
    const std::string& named =
        !m_journalPath.empty() || m_journal.swaps.empty() ? m_journalPath : m_journal.swaps.front().target;
    return SaveStop::Refused(named, EIO);
}

void SaveSwap::KeepReason(std::string reason)
{
    GetProgramLog().Write("save swap" +
                          (m_journalPath.empty() ? std::string() : " with journal " + m_journalPath) + ": " +
                          reason);
    if (m_reason.empty())
        m_reason = std::move(reason);
}

SaveStop SaveSwap::Fail(std::string reason, SaveStop stop)
{
    KeepReason(std::move(reason));
    if (m_state == State::Preparing || m_state == State::Moving)
        Undo();
    else if (Allowed(m_state, State::Failed))
        Enter(State::Failed);
    return stop;
}

SaveStop SaveSwap::Swap()
{
    if (SaveStop stop = Enter(State::Preparing); stop.Stopped())
        return stop;
    if (SaveStop stop = Prepare(); stop.Stopped())
        return stop;
    if (SaveStop stop = Enter(State::Moving); stop.Stopped())
        return stop;
    return MoveIn();
}

SaveStop SaveSwap::Prepare()
{
    std::set<std::string> folders;
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
        if (SaveStop stop = SyncStaged(m_journal.swaps[i], folders); stop.Stopped())
            return stop;
        if (SaveStop stop = KnowPrevious(i); stop.Stopped())
            return stop;
        if (SaveStop stop = MakeSetAsideFolder(i); stop.Stopped())
            return stop;
    }
    if (SaveStop stop = SyncFolders(folders); stop.Stopped())
        return stop;
    return WriteJournal();
}

SaveStop SaveSwap::SyncStaged(SaveSwapEntry& swap, std::set<std::string>& folders)
{
    if (const auto held = m_folders.find(swap.staged); held != m_folders.end()) {
        // What the save recorded at the staged name is the folder it made,
        // by the mark only that folder carries: another user may have
        // exchanged the name with a folder of the user's meanwhile
        // (invariants 1, 8).
        if (swap.stagedIdentity.token != held->second.token)
            return SaveStop::Refused(swap.staged, EEXIST);
        // A folder the save made takes the mode its making gave it, where
        // its mode could be changed at all.
        if (const int error = held->second.modeKept
                                  ? m_files.ChangeModeAt(SaveStep::OpenStaged, held->second.handle.Get(),
                                                         held->second.madeMode)
                                  : 0)
            return SaveStop::Refused(swap.staged, error);
    }
    // On the disk before the journal names it (invariant 3).
    if (SaveStop stop = m_files.SyncTree(SaveStep::StageTree, swap.staged); stop.Stopped())
        return stop;
    folders.insert(GetFolderFromPath(swap.staged));
    folders.insert(GetFolderFromPath(swap.target));
    return {};
}

SaveStop SaveSwap::KnowPrevious(std::size_t index)
{
    SaveSwapEntry& swap = m_journal.swaps[index];
    if (!m_known[index]) {
        swap.previousIdentity = IdentityOf(m_files, swap.target, {});
        return {};
    }
    // Only the layout's own entry is set aside: another user may have put
    // any entry of the user's (or one of theirs) at its name (invariant 1).
    const KnownEntry& known = *m_known[index];
    m_previous[index] = OpenKnownEntry(m_files, swap.target, known);
    const bool free = known.kind == EntryIdentity::None && !Exists(m_files, swap.target);
    if (!free && !m_previous[index].IsOpen())
        return SaveStop::InTheWay(swap.target);
    swap.previousIdentity =
        free ? EntryIdentity{} : IdentityThrough(m_files, m_previous[index].Get(), swap.target, {});
    return {};
}

SaveStop SaveSwap::MakeSetAsideFolder(std::size_t index)
{
    SaveSwapEntry& swap = m_journal.swaps[index];
    if (swap.previousIdentity.kind == EntryIdentity::None)
        return {};
    // A fresh folder of the save's, the only place anything goes aside
    // (invariant 5).
    SaveFolder aside;
    if (SaveStop stop = MakeSaveFolder(m_files, SiblingPrefix(swap.target, SaveFolderKind::Aside), aside);
        stop.Stopped())
        return stop;
    swap.asideToken = aside.token;
    swap.aside = CombinePath(aside.path, GetFileNameFromPath(swap.target, true));
    if (swap.previousIdentity.kind == EntryIdentity::Folder) {
        UniqueFd looked;
        if (!m_previous[index].IsOpen())
            looked = m_files.OpenFolder(swap.target);
        const int previous = m_previous[index].IsOpen() ? m_previous[index].Get() : looked.Get();
        if (previous >= 0)
            MarkPreviousFolder(m_files, swap, previous);
    }
    Hold(std::move(aside));
    return {};
}

SaveStop SaveSwap::SyncFolders(const std::set<std::string>& folders)
{
    // The staged entries and the set-aside folders are on the disk before
    // the journal names them (invariant 3).
    for (const std::string& folder : folders)
        if (SaveStop stop = m_files.SyncFolder(SaveStep::SyncFolder, folder); stop.Stopped())
            return stop;
    return {};
}

SaveStop SaveSwap::WriteJournal()
{
    if (m_journalPath.empty())
        return {};
    const std::string fixed = m_journalPath;
    // Another user's entry at the fixed name is never written through
    // (invariant 1).
    m_journalPath = JournalPathToWrite(m_files, fixed);
    if (m_journalPath.empty()) {
        m_journalPath = fixed;
        return SaveStop::InTheWay(fixed);
    }
    bool placed = false;
    // Placed whole and synced before the first move (invariant 3). Its
    // scratch folder is named for the fixed name, where the sweep looks.
    if (SaveStop stop =
            WriteDurably(m_files, m_journalPath,
                         FormatSaveJournal(m_journal, GetFolderFromPath(m_journalPath)), &placed, fixed);
        stop.Stopped()) {
        // Placed but not synced, the journal is the save's own: the undo
        // takes it away, and the refused sync is the reason.
        if (placed)
            m_journalIdentity = IdentityOf(m_files, m_journalPath, {});
        else if (struct stat st; m_files.Status(m_journalPath, st))
            return SaveStop::InTheWay(m_journalPath);
        return stop;
    }
    // The only journal the save may remove (invariant 3).
    m_journalIdentity = IdentityOf(m_files, m_journalPath, {});
    return {};
}

SaveStop SaveSwap::MoveIn()
{
    if (SaveStop stop = MoveIntoPlace(m_files, m_journal, &m_folders); stop.Stopped())
        return stop;
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
        const SaveSwapEntry& swap = m_journal.swaps[i];
        if (swap.stagedIdentity.kind == EntryIdentity::File &&
            IsSameEntry(swap.stagedIdentity, IdentityOf(m_files, swap.target, {})))
            m_placedFiles[i] = KnownEntryIn(m_files, swap.target);
    }
    // What went aside is the entry checked, not one exchanged with it in
    // between: else the undo puts back only what is the save's (invariant 1).
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i)
        if (m_previous[i].IsOpen() && !IsHeldEntryAt(m_files, m_previous[i].Get(), m_journal.swaps[i].aside,
                                                     m_journal.swaps[i].previousIdentity.token))
            return SaveStop::InTheWay(m_journal.swaps[i].target);
    m_inPlace = true;
    return {};
}

SaveStop SaveSwap::Finish()
{
    if (SaveStop stop = Enter(State::Clearing); stop.Stopped())
        return stop;
    if (SaveStop stop = LookAtPlaced(); stop.Stopped())
        return Fail("a new entry no longer stood at its target before the clear-up", stop);
    if (SaveStop stop =
            ClearSwap(m_files, m_journal, m_journalPath, m_journalIdentity, SwapEnd::InPlace, &m_folders);
        stop.Stopped())
        return Fail("part of the save stays beside its targets, with its journal", stop);
    if (SaveStop stop = StillInPlace(); stop.Stopped())
        return Fail("a new entry no longer stands at its target after the clear-up", stop);
    return Enter(State::Done);
}

SaveStop SaveSwap::LookAtPlaced()
{
    m_placed.resize(m_journal.swaps.size());
    // Each new entry is still at its target: once moved, another user may
    // have moved it on (back to its staged name, say), and then the save is
    // not done; the journal stays for the next open to put it in place.
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
        const SaveSwapEntry& swap = m_journal.swaps[i];
        const auto held = m_folders.find(swap.staged);
        const bool isHeld = held != m_folders.end() && held->second.IsOpen();
        // A folder of the program's own, staged unmarked: known by nothing
        // where the volume gives no numbers.
        if (!isHeld && swap.stagedIdentity.kind == EntryIdentity::Folder && swap.stagedIdentity.token.empty())
            continue;
        // Known by a handle from here on: a folder's mark goes before the
        // last look (invariant 4).
        if (!isHeld)
            m_placed[i] = OpenStagedEntry(m_files, swap.target, swap.stagedIdentity);
        const bool there =
            isHeld ? IsHeldEntryAt(m_files, held->second.handle.Get(), swap.target, held->second.token)
                   : m_placed[i].IsOpen();
        if (!there)
            return NotThere(m_files, swap.target, SaveStep::Look);
    }
    return {};
}

SaveStop SaveSwap::StillInPlace()
{
    m_movedOn.assign(m_journal.swaps.size(), false);
    SaveStop stop;
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
        const SaveSwapEntry& swap = m_journal.swaps[i];
        const auto held = m_folders.find(swap.staged);
        const bool isHeld = held != m_folders.end() && held->second.IsOpen();
        const int handle = isHeld ? held->second.handle.Get() : m_placed[i].Get();
        if (handle < 0)
            continue;
        SaveStop movedOn = StandsAt(m_files, handle, swap.target);
        if (!movedOn.Stopped())
            continue;
        stop = std::move(movedOn);
        m_movedOn[i] = true;
        // Marked again, the sweep knows it wherever it was moved (invariant 7).
        if (isHeld && !held->second.token.empty())
            m_files.MarkFolder(SaveStep::MarkFolder, handle,
                               GetFileNameFromPath(SaveMarkPath(swap.staged, held->second.token), true));
    }
    return stop;
}

std::optional<KnownEntry> SaveSwap::Placed(const std::string& staged)
{
    // From the first move on, unless it was put back.
    const bool moved = m_state == State::Moving || m_state == State::Clearing || m_state == State::Done ||
                       (m_state == State::Failed && m_failedIn == State::Clearing);
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
        const SaveSwapEntry& swap = m_journal.swaps[i];
        if (swap.staged != staged)
            continue;
        if (i < m_movedOn.size() && m_movedOn[i])
            return KnownEntry{};
        const auto held = m_folders.find(staged);
        if (held != m_folders.end() && held->second.IsOpen() && moved)
            return KnownEntryThrough(m_files, held->second.handle.Get(), swap.target);
        return m_placedFiles[i];
    }
    return std::nullopt;
}

void SaveSwap::Undo()
{
    // Before the first move only the staging and the set-aside folders are
    // there; what could not be put back stays with its journal for the next
    // open. A journal at the name that this save did not write stays anyway.
    if (m_state == State::Moving && !PutBack(m_files, m_journal, &m_folders)) {
        KeepReason("the undo could not put every previous entry back; the journal stays");
        Enter(State::Failed);
        return;
    }
    if (ClearSwap(m_files, m_journal, m_journalPath, m_journalIdentity, SwapEnd::PutBack, &m_folders)
            .Stopped()) {
        KeepReason("part of the undone save stays beside its targets, with its journal");
        Enter(State::Failed);
        return;
    }
    // The previous folder loses its mark wherever another user moved it:
    // its handle knows it (invariant 4).
    for (std::size_t i = 0; i < m_journal.swaps.size(); ++i) {
        const std::string& token = m_journal.swaps[i].previousIdentity.token;
        if (m_previous[i].IsOpen() && !token.empty())
            m_files.RemoveAt(SaveStep::UnmarkPrevious, m_previous[i].Get(),
                             GetFileNameFromPath(SaveMarkPath(m_journal.swaps[i].target, token), true),
                             false);
    }
    Enter(State::Undone);
}

SaveStop StandsAt(HeldFolders& files, int handle, const std::string& path)
{
    constexpr SaveStep step = SaveStep::CheckPlaced;
    return IsHeldEntryAt(files, handle, path, {}, step) ? SaveStop{} : NotThere(files, path, step);
}

StagingFolder::~StagingFolder()
{
    // What a refused step leaves is removed by the next open or save of the
    // target.
    if (!m_file.empty())
        m_files.RemoveFile(SaveStep::RemoveStaged, m_file);
    if (m_folder.IsOpen()) {
        const std::string path = m_folder.path;
        RemoveSaveFolder(m_files, m_folder, path);
    }
    // The parents made for the save.
    if (!m_createdRoot.empty())
        RemoveMadeFolders(m_files, m_createdRoot, m_createdParent);
}

SaveStop StagingFolder::Make(const std::string& target)
{
    const std::string parent = GetFolderFromPath(target);
    if (!IsDirectory(parent)) {
        // The outermost folder this save makes, to take away again on failure.
        m_createdParent = parent;
        if (SaveStop refused = MissingFoldersToMake(parent, m_createdRoot); refused.Stopped())
            return refused;
        if (SaveStop stop = MakeParentFolders(m_files.Seam(), SaveStep::MakeParent, parent); stop.Stopped())
            return stop;
    }
    m_files.HoldOpen(parent);
    return MakeSaveFolder(m_files, SiblingPrefix(target, SaveFolderKind::Staging), m_folder);
}

std::string StagingFolder::WritePath() const
{
    return m_folder.IsOpen() ? HandlePath(m_folder.handle.Get()) : std::string();
}

SaveStop StagingFolder::SiblingFile(const std::string& extension, std::string& made)
{
    const std::string path = StagedFileName(m_folder.path, extension);
    // Made new here, never reached through a link or a pipe someone else put
    // at the name (invariant 5).
    int error = 0;
    const auto entry = m_files.Entry(path, &error);
    errno = 0;
    const int fd = entry ? ::openat(entry->entry.folder, entry->entry.name.c_str(),
                                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666)
                         : -1;
    if (entry && fd < 0)
        error = errno;
    if (fd < 0)
        return error == EEXIST ? SaveStop::InTheWay(path) : SaveStop::Refused(GetFolderFromPath(path), error);
    ::close(fd);
    m_file = path;
    made = m_file;
    return {};
}
