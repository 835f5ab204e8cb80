#include "Save/SaveLock.h"

#include "Core/Files.h"
#include "Core/Path.h"
#include "Platform/FileSystem.h"
#include "Platform/SaveNames.h"
#include "Save/MountFolders.h"
#include "Save/SaveFolders.h"

#include <algorithm>
#include <cerrno>
#include <optional>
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
    const auto entry = place.Entry(path);
    if (!entry)
        return {Attempt::Refused, ENOENT};
    UniqueFd held;
    const Attempt attempt = AttemptOf(place.Seam().LockAt(SaveStep::Lock, entry->entry, held));
    if (attempt.kind == Attempt::Held)
        lock.Hold(std::move(held), path);
    return attempt;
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
        return {SaveLockOutcome::Held, 0, {}};
    const std::string folder = GetFolderFromPath(savedPath);
    lock.Folders().HoldOpen(folder);
    const auto until = std::chrono::steady_clock::now() + wait;
    for (int stale = 0;;) {
        const Attempt attempt = TryLockSave(lock, savedPath);
        switch (attempt.kind) {
        case Attempt::Held:
            return {SaveLockOutcome::Held, 0, {}};
        case Attempt::Taken:
            return {SaveLockOutcome::NameTaken, 0, CombinePath(folder, SaveLockName(savedPath))};
        case Attempt::Refused:
            return {SaveLockOutcome::Refused, attempt.error, folder};
        case Attempt::Stale:
            if (++stale < kStaleLockTries)
                continue;
            break;
        case Attempt::Busy:
            break;
        }
        if (std::chrono::steady_clock::now() >= until)
            return {SaveLockOutcome::HeldByAnotherSave, 0, {}};
        std::this_thread::sleep_for(std::min(wait, kLockPoll));
    }
}

SaveStop LockStop(const SaveLockResult& result, const std::string& savedPath)
{
    switch (result.outcome) {
    case SaveLockOutcome::Held:
        break;
    case SaveLockOutcome::HeldByAnotherSave:
        return SaveStop::InProgress(savedPath);
    case SaveLockOutcome::NameTaken:
        return SaveStop::InTheWay(result.path);
    case SaveLockOutcome::Refused:
        return SaveStop::Refused(result.path, result.error);
    }
    return {};
}

SaveStop TakeSaveLock(SaveLock& lock, const std::string& path, std::chrono::milliseconds wait)
{
    HeldFolders& place = lock.Folders();
    SaveLockResult result = LockSave(lock, path, wait);
    if (result.outcome == SaveLockOutcome::Refused && result.error == ENOENT) {
        // A save into a folder it makes is locked from the folder's making
        // on: made now, and taken away with the lock while nothing is in it.
        // Where it may not or cannot be made, the staging's making says why.
        const std::string folder = GetFolderFromPath(path);
        std::string missing = folder;
        for (std::string up = GetFolderFromPath(missing); up != missing && !IsDirectory(up);
             up = GetFolderFromPath(missing))
            missing = up;
        if (IsDirectory(folder) || !MayMakeMissingFolders(folder))
            return {};
        if (SaveStop refused = MakeParentFolders(place.Seam(), SaveStep::MakeParent, folder);
            refused.Stopped()) {
            // The reason the making gave ends the save; what it made goes.
            RemoveMadeFolders(place, missing, folder);
            return refused;
        }
        result = LockSave(lock, path, wait);
        if (result.IsHeld()) {
            lock.RemoveWithIt(missing, folder);
        } else if (result.outcome != SaveLockOutcome::HeldByAnotherSave) {
            // Not lockable there after all (another user's entry on the way,
            // say): the folders go again, and the staging's making, which
            // makes them once more, says why.
            RemoveMadeFolders(place, missing, folder);
            return {};
        }
    }
    return LockStop(result, path);
}
