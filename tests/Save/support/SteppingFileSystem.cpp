/*
 * Wraps the system's save seam so that every call the save makes becomes a numbered, logged step
 * that tests can crash, refuse or act around. Each override hands its real call to Take as a
 * lambda that forwards to SystemSaveFileSystem. Take decides whether a crash or a refusal answers
 * instead, and runs any Before actions. It then runs the call, bumps the counts, logs the step,
 * runs any After actions and restores the step's errno. Tests plan against steps with When
 * predicates (Of, OfCall, Change, Number) and with Refuse, CrashAfter and StopAfterChanges.
 * StepWrites makes this object the thread's SystemCalls table, so the atomic writer's Open, Write,
 * Sync, Rename and MakeFolder pass through Take as well.
 */
#include "Save/support/SteppingFileSystem.h"

#include "Core/Path.h"
#include "Save/HeldFolders.h"
#include "Save/SaveFolders.h"
#include "Save/SaveJournal.h"
#include "Save/SaveLock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <type_traits>
#include <unistd.h>

namespace {

// Every override forwards its real work here, so the fake changes only what the save hears and
// logs, never what a taken call does.
ISaveFileSystem& System()
{
    return SystemSaveFileSystem();
}

} // namespace

const char* SaveStepName(SaveStep step)
{
    // SaveStepNamed and ParseStepAt read these names back, so each must stay distinct; a renamed
    // one changes every test text such as "swap-in 2".
    switch (step) {
    case SaveStep::Look:
        return "look";
    case SaveStep::List:
        return "list";
    case SaveStep::ReadJournal:
        return "read-journal";
    case SaveStep::CheckPlaced:
        return "check-placed";
    case SaveStep::CheckRemovable:
        return "check-removable";
    case SaveStep::MakeFolder:
        return "make-folder";
    case SaveStep::CloseFolder:
        return "close-folder";
    case SaveStep::MarkFolder:
        return "mark-folder";
    case SaveStep::NameFolder:
        return "name-folder";
    case SaveStep::StageTree:
        return "stage-tree";
    case SaveStep::OpenStaged:
        return "open-staged";
    case SaveStep::RemoveStaged:
        return "remove-staged";
    case SaveStep::MarkPrevious:
        return "mark-previous";
    case SaveStep::UnmarkPrevious:
        return "unmark-previous";
    case SaveStep::WriteJournal:
        return "write-journal";
    case SaveStep::PlaceJournal:
        return "place-journal";
    case SaveStep::SetAside:
        return "set-aside";
    case SaveStep::SwapIn:
        return "swap-in";
    case SaveStep::PutBack:
        return "put-back";
    case SaveStep::Carry:
        return "carry";
    case SaveStep::SyncFolder:
        return "sync-folder";
    case SaveStep::EmptyFolder:
        return "empty-folder";
    case SaveStep::UnnameFolder:
        return "unname-folder";
    case SaveStep::Unmark:
        return "unmark";
    case SaveStep::RemoveFolder:
        return "remove-folder";
    case SaveStep::RemoveAfterSwap:
        return "remove-after-swap";
    case SaveStep::RemoveJournal:
        return "remove-journal";
    case SaveStep::SetJournalAside:
        return "set-journal-aside";
    case SaveStep::Lock:
        return "lock";
    case SaveStep::Unlock:
        return "unlock";
    case SaveStep::Sweep:
        return "sweep";
    case SaveStep::MakeParent:
        return "make-parent";
    case SaveStep::RemoveParent:
        return "remove-parent";
    case SaveStep::MakeWork:
        return "make-work";
    case SaveStep::RemoveWork:
        return "remove-work";
    }
    // Reached only for a value outside the enumerators, such as an int cast to SaveStep.
    return "?";
}

bool ChangesDisk(SaveStep step)
{
    // Only these six kinds count as looks; any other kind, including one added later, counts as a
    // change. Unlock is a look for counting, yet Take still refuses it after a crash.
    return step != SaveStep::Look && step != SaveStep::List && step != SaveStep::ReadJournal &&
           step != SaveStep::CheckPlaced && step != SaveStep::CheckRemovable && step != SaveStep::Unlock;
}

std::string SaveMarkToken(ISaveFileSystem& files, const std::string& folder)
{
    // The mark is looked at through the seam `files` the test passes in, from a place made on the
    // folder's parent.
    HeldFolders place(files, GetFolderFromPath(folder));
    return SaveMarkToken(place, folder);
}

std::string PathOf(const SaveEntry& entry)
{
    // A path the save gave wins. Otherwise the handle's link is read now, so a folder moved since
    // it was opened shows its new path.
    if (!entry.path.empty())
        return entry.path;
    const std::string folder = PathOfHandle(entry.folder);
    // An empty name means the entry is the folder itself.
    return entry.name.empty() ? folder : folder + "/" + entry.name;
}

const char* TakenStep::Name() const
{
    // Only the writer's calls have no kind, so they show their call name ("Open", "Write", ...).
    return kind ? SaveStepName(*kind) : call;
}

bool TakenStep::IsWritersCall(std::string_view name) const
{
    // Requiring no kind keeps a kinded step from matching. MakeFolder is logged as MakeParent with
    // call "MakeFolder", so IsWritersCall("MakeFolder") is false.
    return !kind && call == name;
}

std::string TakenStep::Text() const
{
    std::string text = std::string(Name()) + " " + path;
    if (!to.empty())
        text += " " + to;
    return text;
}

std::optional<SaveStep> SaveStepNamed(std::string_view name)
{
    // The search relies on the kinds being the values 0 to kSaveStepKinds-1 in order.
    for (int i = 0; i < kSaveStepKinds; ++i)
        if (name == SaveStepName(static_cast<SaveStep>(i)))
            return static_cast<SaveStep>(i);
    return std::nullopt;
}

bool ParseStepAt(std::string_view text, SaveStep& kind, int& n)
{
    // Example: for "swap-in 2" the space is at 7, so the name is "swap-in" and the count is "2",
    // giving SwapIn and n = 2. "swap-in 2x" fails because from_chars stops before the end, and
    // "swap-in 0" fails on n > 0.
    const std::size_t space = text.find(' ');
    const auto named = space == std::string_view::npos ? std::nullopt : SaveStepNamed(text.substr(0, space));
    if (!named)
        return false;
    const std::string_view count = text.substr(space + 1);
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), n);
    // Kind is written even when the count is bad, so a caller must read it only when this answers
    // true.
    kind = *named;
    return error == std::errc() && end == count.data() + count.size() && n > 0;
}

std::string PathOfHandle(int folder)
{
    std::error_code error;
    // On failure read_symlink sets `error` and returns an empty path, so this answers "" instead
    // of throwing.
    return std::filesystem::read_symlink(HandlePath(folder), error).string();
}

SteppingFileSystem::When SteppingFileSystem::Of(SaveStep kind, int n)
{
    // ofKind counts from 1, so Of(kind, 1) picks the first step of the kind.
    return [kind, n](const TakenStep& step) { return step.kind == kind && step.ofKind == n; };
}

SteppingFileSystem::When SteppingFileSystem::OfCall(std::string_view call, int n)
{
    // The name is copied into the lambda because the view may not outlive the When.
    return [call = std::string(call), n](const TakenStep& step) {
        return step.IsWritersCall(call) && step.ofKind == n;
    };
}

SteppingFileSystem::When SteppingFileSystem::Change(int n)
{
    // Looks carry change 0, so Change(n) can only pick a step that changes the disk; Number counts
    // every step.
    return [n](const TakenStep& step) { return step.change == n; };
}

SteppingFileSystem::When SteppingFileSystem::Number(int n)
{
    return [n](const TakenStep& step) { return step.number == n; };
}

void SteppingFileSystem::After(When when, Action action)
{
    m_planned.push_back(Planned{std::move(when), std::move(action), false});
}

void SteppingFileSystem::Before(When when, Action action)
{
    m_planned.push_back(Planned{std::move(when), std::move(action), true});
}

void SteppingFileSystem::Refuse(When when, int error)
{
    // Refusals live apart from m_planned, so Reset leaves them in force.
    m_refused.push_back(Refusal{std::move(when), error});
}

void SteppingFileSystem::CrashAfter(When when)
{
    // The action only sets the flag; Take turns it into the EIO answer for this step and the
    // refusal of later changes.
    After(std::move(when), [this](const TakenStep&) { m_crashed = true; });
}

void SteppingFileSystem::StopAfterChanges(int changes)
{
    // Resetting first makes counts start at the save's first step. Example: StopAfterChanges(3)
    // lets the third change run, then that step answers EIO. With 0, the flag crashes the save
    // before its first change runs.
    Reset();
    if (changes == 0)
        m_crashBeforeFirstChange = true;
    else if (changes > 0)
        CrashAfter(Change(changes));
}

void SteppingFileSystem::Reset()
{
    m_planned.clear();
    m_steps.clear();
    m_changes = 0;
    // Sized so Take can index counts by kind. Refusals, the refusal count, write room and write
    // stepping are not cleared here.
    m_ofKind.assign(kSaveStepKinds, 0);
    m_ofCall.clear();
    m_crashed = false;
    m_crashBeforeFirstChange = false;
}

std::vector<TakenStep> SteppingFileSystem::Changes() const
{
    std::vector<TakenStep> changes;
    for (const TakenStep& step : m_steps)
        if (step.change != 0)
            changes.push_back(step);
    return changes;
}

SteppingFileSystem::Action SteppingFileSystem::Hold(const std::string& mark)
{
    return [mark](const TakenStep& step) {
        // The mark is written before waiting so a parent watching for the file knows the child
        // reached the step. The loop re-pauses after any signal that does not kill it.
        std::ofstream(mark) << step.Text();
        for (;;)
            ::pause();
    };
}

template <class Result, class Step>
Result SteppingFileSystem::Take(std::optional<SaveStep> kind, const char* call, std::string path,
                                std::string to, Result refused, Step&& step)
{
    // A call that answers an error number (0 for done) answers EIO; one
    // that answers -1 or nothing leaves it in errno.
    const auto crashAnswer = [&] {
        // Set for callers that read the failure from errno.
        errno = EIO;
        if constexpr (std::is_same_v<Result, int>)
            return refused > 0 ? EIO : refused;
        else
            return std::move(refused);
    };
    // The writer's calls name no step, and each may change the disk.
    const bool changes = !kind || ChangesDisk(*kind);
    // For StopAfterChanges(0) the crash lands on the first change before it runs, so the disk
    // stays untouched.
    if (changes && m_crashBeforeFirstChange) {
        m_crashBeforeFirstChange = false;
        m_crashed = true;
    }
    // After a crash nothing changes the disk, the lock's file included.
    if (m_crashed && (changes || kind == SaveStep::Unlock))
        return crashAnswer();
    // A default-constructed object has an empty m_ofKind until its first Reset.
    if (m_ofKind.size() != static_cast<std::size_t>(kSaveStepKinds))
        m_ofKind.assign(kSaveStepKinds, 0);
    // The writer's calls are counted per call name; operator[] starts an unseen name at 0.
    int& ofKind = kind ? m_ofKind[static_cast<std::size_t>(*kind)] : m_ofCall[call];
    // Numbers are worked out before the step runs. Example: with three steps logged, two of them
    // changes, the next change gets number 4, change 3 and its kind's count plus 1.
    const TakenStep taken{kind,
                          call,
                          std::move(path),
                          std::move(to),
                          static_cast<int>(m_steps.size()) + 1,
                          changes ? m_changes + 1 : 0,
                          ofKind + 1};
    // Checked before Before actions and before any count moves, so a refused step leaves no log
    // entry and the next attempt gets the same numbers. The first matching refusal wins.
    for (const Refusal& refusal : m_refused)
        if (refusal.when(taken)) {
            ++m_refusals;
            errno = refusal.error;
            // A call that answers an error number (0 for done) answers the
            // refusal's; one that answers -1 or nothing leaves it in errno.
            if constexpr (std::is_same_v<Result, int>)
                return refused > 0 ? refusal.error : refused;
            else
                return refused;
        }
    // Copied: an action may plan another.
    const std::vector<Planned> planned = m_planned;
    for (const Planned& p : planned)
        if (p.before && p.when(taken))
            p.action(taken);
    // Read after the Before actions, so only a crash set by this step's After actions turns this
    // step's answer into EIO.
    const bool crashedBefore = m_crashed;
    Result result = step();
    // Caught before counting and After actions, which may make calls of their own that overwrite
    // errno.
    const int answered = errno;
    // Counts move only once the call has run, so a crash refusal at the top never uses up a
    // number.
    m_changes += changes ? 1 : 0;
    ++ofKind;
    m_steps.push_back(taken);
    for (const Planned& p : planned)
        if (!p.before && p.when(taken))
            p.action(taken);
    // A crash right after a step of the save's: taken, but the save hears
    // of it no more than a dead process would, so it stops there. A writer's
    // call answers as taken (its file's descriptor would be lost); the next
    // change is refused.
    if (m_crashed && kind && !crashedBefore)
        return crashAnswer();
    // What the step answered, whatever the actions did meanwhile.
    errno = answered;
    return result;
}

int SteppingFileSystem::MakeFolderAt(SaveStep step, const SaveEntry& entry)
{
    // EIO as `refused` marks these seam calls as ones that answer an error number rather than -1.
    return Take(step, "MakeFolderAt", entry.path, {}, EIO,
                [&] { return System().MakeFolderAt(step, entry); });
}

int SteppingFileSystem::MakePlainFolderAt(SaveStep step, const SaveEntry& entry)
{
    return Take(step, "MakePlainFolderAt", PathOf(entry), {}, EIO,
                [&] { return System().MakePlainFolderAt(step, entry); });
}

int SteppingFileSystem::AccessAt(SaveStep step, const SaveEntry& entry, int mode)
{
    return Take(step, "AccessAt", PathOf(entry), {}, EIO,
                [&] { return System().AccessAt(step, entry, mode); });
}

int SteppingFileSystem::MarkAt(SaveStep step, const SaveEntry& mark)
{
    return Take(step, "MarkAt", PathOf(mark), {}, EIO, [&] { return System().MarkAt(step, mark); });
}

int SteppingFileSystem::ChangeModeAt(SaveStep step, const SaveEntry& entry, mode_t mode)
{
    return Take(step, "ChangeModeAt", PathOf(entry), {}, EIO,
                [&] { return System().ChangeModeAt(step, entry, mode); });
}

int SteppingFileSystem::SyncTreeAt(SaveStep step, const SaveEntry& entry)
{
    return Take(step, "SyncTreeAt", entry.path, {}, EIO, [&] { return System().SyncTreeAt(step, entry); });
}

int SteppingFileSystem::WriteNewAt(SaveStep step, const SaveEntry& entry, std::string_view bytes)
{
    return Take(step, "WriteNewAt", entry.path, {}, EIO,
                [&] { return System().WriteNewAt(step, entry, bytes); });
}

int SteppingFileSystem::RenameNoReplaceAt(SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    return Take(step, "RenameNoReplaceAt", from.path, to.path, EIO,
                [&] { return System().RenameNoReplaceAt(step, from, to); });
}

int SteppingFileSystem::LinkAt(SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    return Take(step, "LinkAt", from.path, to.path, EIO, [&] { return System().LinkAt(step, from, to); });
}

int SteppingFileSystem::RenameAt(SaveStep step, const SaveEntry& from, const SaveEntry& to)
{
    return Take(step, "RenameAt", from.path, to.path, EIO, [&] { return System().RenameAt(step, from, to); });
}

int SteppingFileSystem::SyncFolderAt(SaveStep step, const SaveEntry& folder)
{
    return Take(step, "SyncFolderAt", folder.path, {}, EIO,
                [&] { return System().SyncFolderAt(step, folder); });
}

int SteppingFileSystem::DeleteTreeAt(SaveStep step, const SaveEntry& folder)
{
    return Take(step, "DeleteTreeAt", folder.path, {}, EIO,
                [&] { return System().DeleteTreeAt(step, folder); });
}

int SteppingFileSystem::RemoveAt(SaveStep step, const SaveEntry& entry, bool isFolder)
{
    return Take(step, "RemoveAt", PathOf(entry), {}, EIO,
                [&] { return System().RemoveAt(step, entry, isFolder); });
}

int SteppingFileSystem::StatusAt(SaveStep step, const SaveEntry& entry, struct stat& status)
{
    return Take(step, "StatusAt", PathOf(entry), {}, EIO,
                [&] { return System().StatusAt(step, entry, status); });
}

std::optional<std::vector<std::string>> SteppingFileSystem::NamesIn(SaveStep step, const SaveEntry& folder)
{
    return Take(step, "NamesIn", PathOf(folder), {}, std::optional<std::vector<std::string>>(),
                [&] { return System().NamesIn(step, folder); });
}

UniqueFd SteppingFileSystem::OpenFolderAt(SaveStep step, const SaveEntry& folder)
{
    return Take(step, "OpenFolderAt", PathOf(folder), {}, UniqueFd(),
                [&] { return System().OpenFolderAt(step, folder); });
}

std::optional<std::string> SteppingFileSystem::ReadFileAt(SaveStep step, const SaveEntry& entry,
                                                          std::size_t most)
{
    return Take(step, "ReadFileAt", entry.path, {}, std::optional<std::string>(),
                [&] { return System().ReadFileAt(step, entry, most); });
}

int SteppingFileSystem::LockAt(SaveStep step, const SaveEntry& lock, UniqueFd& held)
{
    return Take(step, "LockAt", PathOf(lock), {}, EIO, [&] { return System().LockAt(step, lock, held); });
}

int SteppingFileSystem::UnlockAt(SaveStep step, const SaveEntry& lock, int held)
{
    return Take(step, "UnlockAt", PathOf(lock), {}, EIO, [&] { return System().UnlockAt(step, lock, held); });
}

SteppingFileSystem::~SteppingFileSystem()
{
    // Puts back the thread's previous table so no thread keeps calling through a destroyed object.
    StepWrites(false);
}

void SteppingFileSystem::StepWrites(bool on)
{
    // A repeated call is a no-op, so m_previousWrites is never overwritten with this object
    // itself.
    if (on == m_steppingWrites)
        return;
    m_steppingWrites = on;
    if (on)
        m_previousWrites = SetSystemCallsForThread(this);
    else
        SetSystemCallsForThread(m_previousWrites);
}

void SteppingFileSystem::FailWrite(WriteFault fault, std::size_t bytesBeforeFailure)
{
    // Every fault needs the writer's calls stepped, so even None turns stepping on.
    StepWrites();
    switch (fault) {
    case WriteFault::None:
        return;
    case WriteFault::Open:
        // These refusals outlive Reset and pick every matching call, not just the first.
        return Refuse([](const TakenStep& step) { return step.IsWritersCall("Open"); }, ENOSPC);
    case WriteFault::MiddleWrite:
        // Not a refusal: the room limit in Write cuts a write short and then refuses with ENOSPC.
        return FillVolumeAfter(bytesBeforeFailure);
    case WriteFault::Sync:
        return Refuse([](const TakenStep& step) { return step.IsWritersCall("Sync"); }, EIO);
    case WriteFault::Rename:
        return Refuse([](const TakenStep& step) { return step.IsWritersCall("Rename"); }, EXDEV);
    }
}

std::vector<std::string> SteppingFileSystem::PathsOfCall(std::string_view call) const
{
    std::vector<std::string> paths;
    // Built from the log, so refused calls never appear.
    for (const TakenStep& step : m_steps)
        if (step.IsWritersCall(call))
            paths.push_back(step.path);
    return paths;
}

std::vector<std::string> SteppingFileSystem::PathsOf(SaveStep kind) const
{
    std::vector<std::string> paths;
    for (const TakenStep& step : m_steps)
        if (step.kind == kind)
            paths.push_back(step.path);
    return paths;
}

namespace {

std::string InHandle(int folder, const char* name)
{
    // The folder's current path joined with the name the call was given.
    return PathOfHandle(folder) + "/" + name;
}

} // namespace

int SteppingFileSystem::Open(int folder, const char* name, int flags, mode_t mode)
{
    // -1 as `refused` marks the writer's calls, which answer -1 and leave the error in errno.
    return Take(std::nullopt, "Open", InHandle(folder, name), {}, -1,
                [&] { return SystemCalls::Open(folder, name, flags, mode); });
}

ssize_t SteppingFileSystem::Write(int fd, const void* buffer, std::size_t count)
{
    // No room set means the volume never fills.
    if (m_writeRoom) {
        // A full volume refuses the write that finds no room; the one that
        // finds some writes what fits, as a short write.
        if (*m_writeRoom == 0) {
            // Counted as a refusal but never passed through Take, so it is not logged as a step.
            // Example: with room 16, a 10-byte write leaves 6, the next write is cut to 6, and the
            // one after fails here.
            ++m_refusals;
            errno = ENOSPC;
            return -1;
        }
        count = std::min(count, *m_writeRoom);
    }
    // The logged path is what the descriptor's link shows now.
    const ssize_t written = Take(std::nullopt, "Write", PathOfHandle(fd), {}, ssize_t(-1),
                                 [&] { return SystemCalls::Write(fd, buffer, count); });
    // Only bytes actually written use up room, so a failed or empty write leaves it unchanged.
    if (m_writeRoom && written > 0)
        *m_writeRoom -= static_cast<std::size_t>(written);
    return written;
}

int SteppingFileSystem::Sync(int fd)
{
    return Take(std::nullopt, "Sync", PathOfHandle(fd), {}, -1, [&] { return SystemCalls::Sync(fd); });
}

int SteppingFileSystem::Rename(int folder, const char* from, const char* to)
{
    return Take(std::nullopt, "Rename", InHandle(folder, from), InHandle(folder, to), -1,
                [&] { return SystemCalls::Rename(folder, from, to); });
}

int SteppingFileSystem::MakeFolder(int folder, const char* name, mode_t mode)
{
    // The only writer's call given a kind. Since MakeParent counts as a change, it is numbered
    // among changes, and after a crash it is refused.
    return Take(SaveStep::MakeParent, "MakeFolder", InHandle(folder, name), {}, -1,
                [&] { return SystemCalls::MakeFolder(folder, name, mode); });
}

SaveRecovery RecoverCutOffSave(ISaveFileSystem& files, const std::string& savedPath,
                               const std::vector<std::string>& targets, std::vector<std::string>* namedOnDisk)
{
    // The recovery runs in its own folders, on the folder of savedPath's journal, and under its
    // own SaveLock. Both live until FinishInterruptedSave returns.
    HeldFolders folders(files, GetFolderFromPath(SaveJournalPath(savedPath)));
    SaveLock lock(folders);
    return FinishInterruptedSave(folders, lock, savedPath, targets, namedOnDisk);
}

const char* WriteFaultName(WriteFault fault)
{
    // Sync's fault is shown as "flush" in fault tables.
    switch (fault) {
    case WriteFault::None:
        return "none";
    case WriteFault::Open:
        return "open";
    case WriteFault::MiddleWrite:
        return "middle write";
    case WriteFault::Sync:
        return "flush";
    case WriteFault::Rename:
        return "rename";
    }
    return "?";
}
