#include "Save/SaveLock.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/SaveNames.h"
#include "Save/MountFolders.h"
#include "Save/SaveFolders.h"
#include "Save/SaveTargets.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// How often a save waiting for another editor's looks again.
constexpr std::chrono::milliseconds kLockPoll{10};
// A lock file its holder removed as this save took it: the next one at the
// name counts, taken again at once this many times before it is waited for.
constexpr int kStaleLockTries = 8;
// Names of the user's own tried beside another user's entry at the lock's.
constexpr int kOwnLockNameTries = 8;

// One try, by what the seam's answer stands for (ISaveFileSystem::LockAt).
struct Attempt
{
    enum Kind { Held, Busy, Stale, Taken, Refused } kind;
    int error = 0;
};

Attempt AttemptOf(int seamAnswer)
{
    switch (seamAnswer) {
    case 0:
        return {Attempt::Held, 0};
    case EAGAIN:
        return {Attempt::Busy, 0};
    case ESTALE:
        return {Attempt::Stale, 0};
    case EEXIST:
        return {Attempt::Taken, 0};
    default:
        return {Attempt::Refused, seamAnswer};
    }
}

Attempt LockAtPath(SaveLock& lock, const std::string& path)
{
    HeldFolders& place = lock.Folders();
    int error = 0;
    const auto entry = place.Entry(path, &error);
    // The folder was there a moment ago: a way to it refused now is a
    // refusal, never a folder not made yet.
    if (!entry)
        return {Attempt::Refused, error};
    UniqueFd held;
    const Attempt attempt = AttemptOf(place.Seam().LockAt(SaveStep::Lock, entry->entry, held));
    if (attempt.kind == Attempt::Held)
        lock.Hold(std::move(held), path);
    return attempt;
}

SaveLockResult Refused(SaveStop why)
{
    return {SaveLockOutcome::Refused, std::move(why)};
}

// The lock's folder as the save reaches it, looked at through the seam
// before any try: nothing when a lock may be taken in it, else the outcome.
// The one place that tells a folder not made yet from a way refused.
std::optional<SaveLockResult> LockFolderOutcome(HeldFolders& place, const std::string& folder)
{
    int error = 0;
    struct stat st = {};
    if (const int held = place.HeldFolderAt(folder); held >= 0)
        error = place.Seam().StatusAt(SaveStep::Look, SaveEntry{held, {}, folder}, st);
    else if (const auto entry = place.Entry(folder, &error))
        error = place.Seam().StatusAt(SaveStep::Look, entry->entry, st);
    if (error == 0 && S_ISDIR(st.st_mode))
        return std::nullopt;
    // A link on the way that may not be followed, or a walk the system
    // stopped, names itself.
    SaveStop why;
    FollowChosenPath(folder, &why);
    if (why.Stopped())
        return Refused(std::move(why));
    if (error == ENOENT)
        return SaveLockResult{SaveLockOutcome::NoFolder, SaveStop::Refused(folder, ENOENT)};
    return Refused(SaveStop::Refused(folder, error != 0 ? error : ENOTDIR));
}

// No other editor's lock beside the one taken: else it is given up.
Attempt OtherLockBeside(SaveLock& lock, const std::string& savedPath)
{
    HeldFolders& place = lock.Folders();
    const std::string folder = GetFolderFromPath(savedPath);
    const std::string held = GetFileNameFromPath(lock.Path(), true);
    const std::string fixed = SaveLockName(savedPath);
    const int at = place.HeldFolderAt(folder);
    const auto names = at >= 0 ? place.NamesIn(at) : std::nullopt;
    if (!names)
        return {Attempt::Held, 0};
    for (const std::string& name : *names) {
        if (name == held || (name != fixed && !IsOwnNameBeside(name, fixed)))
            continue;
        const auto entry = place.Entry(CombinePath(folder, name));
        if (entry && place.Seam().LockedByAnotherAt(SaveStep::Lock, entry->entry)) {
            lock.Release();
            return {Attempt::Busy, 0};
        }
    }
    return {Attempt::Held, 0};
}

Attempt Checked(SaveLock& lock, const std::string& savedPath, Attempt attempt)
{
    return attempt.kind == Attempt::Held ? OtherLockBeside(lock, savedPath) : attempt;
}

Attempt TryLockSave(SaveLock& lock, const std::string& savedPath)
{
    HeldFolders& place = lock.Folders();
    const std::string folder = GetFolderFromPath(savedPath);
    const std::string fixed = SaveLockName(savedPath);
    Attempt attempt = LockAtPath(lock, CombinePath(folder, fixed));
    if (attempt.kind != Attempt::Taken)
        return Checked(lock, savedPath, attempt);
    // An entry of the user's there that is no lock is named; another's is
    // left alone, and a lock of the user's own taken beside it, one a
    // cut-off save of the user's left first.
    if (place.SaveMayOwn(CombinePath(folder, fixed)))
        return attempt;
    const auto names = place.List(folder);
    if (!names)
        return attempt;
    for (const FolderEntry& entry : *names) {
        const std::string path = CombinePath(folder, entry.name);
        if (IsOwnNameBeside(entry.name, fixed) && place.SaveMayOwn(path) &&
            LockAtPath(lock, path).kind == Attempt::Held)
            return OtherLockBeside(lock, savedPath);
    }
    for (int tried = 0; tried < kOwnLockNameTries && attempt.kind == Attempt::Taken; ++tried)
        attempt = LockAtPath(lock, CombinePath(folder, OwnNameBeside(fixed)));
    return Checked(lock, savedPath, attempt);
}

} // namespace

void SaveLock::Hold(UniqueFd lock, std::string path)
{
    m_lock = std::move(lock);
    m_path = std::move(path);
}

void SaveLock::RemoveWithIt(const std::string& outermost, const std::string& deepest)
{
    m_madeOutermost = outermost;
    m_madeDeepest = deepest;
}

bool SaveLock::Release()
{
    if (!m_lock.IsOpen())
        return true;
    // Removed while still held, so that a save waiting on it never takes a
    // lock on a file no longer at the name (LockAt checks that too;
    // invariant 10).
    const auto entry = m_folders.Entry(m_path);
    const bool removed =
        entry && m_folders.Seam().UnlockAt(SaveStep::Unlock, entry->entry, m_lock.Get()) == 0;
    m_lock = UniqueFd();
    m_path.clear();
    if (removed && !m_madeOutermost.empty())
        RemoveMadeFolders(m_folders, m_madeOutermost, m_madeDeepest);
    m_madeOutermost.clear();
    return removed;
}

SaveLockResult LockSave(SaveLock& lock, const std::string& savedPath, std::chrono::milliseconds wait)
{
    if (lock.IsHeld())
        return {SaveLockOutcome::Held, {}};
    const std::string folder = GetFolderFromPath(savedPath);
    lock.Folders().HoldOpen(folder);
    if (auto stopped = LockFolderOutcome(lock.Folders(), folder))
        return std::move(*stopped);
    const auto until = std::chrono::steady_clock::now() + wait;
    for (int stale = 0;;) {
        const Attempt attempt = TryLockSave(lock, savedPath);
        switch (attempt.kind) {
        case Attempt::Held:
            return {SaveLockOutcome::Held, {}};
        case Attempt::Taken:
            return {SaveLockOutcome::NameTaken,
                    SaveStop::InTheWay(CombinePath(folder, SaveLockName(savedPath)))};
        case Attempt::Refused:
            return Refused(SaveStop::Refused(folder, attempt.error));
        case Attempt::Stale:
            if (++stale < kStaleLockTries)
                continue;
            break;
        case Attempt::Busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            return {SaveLockOutcome::HeldByAnotherSave, {}};
        std::this_thread::sleep_for(std::min(wait, kLockPoll));
    }
}

SaveStop LockStop(const SaveLockResult& result, const std::string& savedPath)
{
    switch (result.outcome) {
    case SaveLockOutcome::Held:
        return {};
    case SaveLockOutcome::HeldByAnotherSave:
        return SaveStop::InProgress(savedPath);
    case SaveLockOutcome::NameTaken:
    case SaveLockOutcome::NoFolder:
    case SaveLockOutcome::Refused:
        break;
    }
    // Never a stop without its reason: a save does not go on without its lock.
    return result.why.Stopped() ? result.why : SaveStop::Refused(GetFolderFromPath(savedPath), EIO);
}

SaveStop TakeSaveLock(SaveLock& lock, const std::string& path, std::chrono::milliseconds wait)
{
    SaveLockResult result = LockSave(lock, path, wait);
    if (result.outcome != SaveLockOutcome::NoFolder)
        return LockStop(result, path);
    // A save into a folder it makes is locked from the folder's making on:
    // made now, and taken away with the lock while nothing is in it.
    HeldFolders& place = lock.Folders();
    const std::string folder = GetFolderFromPath(path);
    std::string missing;
    if (SaveStop refused = MissingFoldersToMake(folder, missing); refused.Stopped())
        return refused;
    if (SaveStop refused = MakeParentFolders(place.Seam(), SaveStep::MakeParent, folder); refused.Stopped()) {
        // The reason the making gave ends the save; what it made goes.
        RemoveMadeFolders(place, missing, folder);
        return refused;
    }
    result = LockSave(lock, path, wait);
    if (result.IsHeld())
        lock.RemoveWithIt(missing, folder);
    else if (result.outcome != SaveLockOutcome::HeldByAnotherSave)
        RemoveMadeFolders(place, missing, folder);
    return LockStop(result, path);
}
