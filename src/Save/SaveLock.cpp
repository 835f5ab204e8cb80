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

Attempt LockAtPath(SavePlace& place, const std::string& path)
{
    const auto entry = place.Entry(path);
    if (!entry)
        return {Attempt::Refused, ENOENT};
    UniqueFd held;
    const Attempt attempt = AttemptOf(place.Seam().LockAt(SaveStep::Lock, entry->entry, held));
    if (attempt.kind == Attempt::Held)
        place.HoldLock(std::move(held), path);
    return attempt;
}

// No other editor's lock beside the one taken: else it is given up.
Attempt OtherLockBeside(SavePlace& place, const std::string& savedPath)
{
    const std::string folder = GetFolderFromPath(savedPath);
    const std::string held = GetFileNameFromPath(place.LockPath(), true);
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
            place.UnlockSave();
            return {Attempt::Busy, 0};
        }
    }
    return {Attempt::Held, 0};
}

Attempt Checked(SavePlace& place, const std::string& savedPath, Attempt attempt)
{
    return attempt.kind == Attempt::Held ? OtherLockBeside(place, savedPath) : attempt;
}

Attempt TryLockSave(SavePlace& place, const std::string& savedPath)
{
    const std::string folder = GetFolderFromPath(savedPath);
    const std::string fixed = SaveLockName(savedPath);
    Attempt attempt = LockAtPath(place, CombinePath(folder, fixed));
    if (attempt.kind != Attempt::Taken)
        return Checked(place, savedPath, attempt);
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
            LockAtPath(place, path).kind == Attempt::Held)
            return OtherLockBeside(place, savedPath);
    }
    for (int tried = 0; tried < kOwnLockNameTries && attempt.kind == Attempt::Taken; ++tried)
        attempt = LockAtPath(place, CombinePath(folder, OwnNameBeside(fixed)));
    return Checked(place, savedPath, attempt);
}

} // namespace

SaveLockResult LockSave(SavePlace& place, const std::string& savedPath, std::chrono::milliseconds wait)
{
    if (place.LocksSave())
        return {SaveLockOutcome::Held, 0, {}};
    const std::string folder = GetFolderFromPath(savedPath);
    place.HoldOpen(folder);
    const auto until = std::chrono::steady_clock::now() + wait;
    for (int stale = 0;;) {
        const Attempt attempt = TryLockSave(place, savedPath);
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

SaveStop TakeSaveLock(SavePlace& place, const std::string& path, std::chrono::milliseconds wait)
{
    SaveLockResult result = LockSave(place, path, wait);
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
            place.RemoveMadeFolders(missing, folder);
            return refused;
        }
        result = LockSave(place, path, wait);
        if (result.IsHeld()) {
            place.RemoveWithLock(missing, folder);
        } else if (result.outcome != SaveLockOutcome::HeldByAnotherSave) {
            // Not lockable there after all (another user's entry on the way,
            // say): the folders go again, and the staging's making, which
            // makes them once more, says why.
            place.RemoveMadeFolders(missing, folder);
            return {};
        }
    }
    return LockStop(result, path);
}
