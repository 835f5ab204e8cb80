// The lock of a layout's saves: one save of a layout at a time holds it from
// its first change to its last, recovery and the sweep act only under it.
// Every taking of it, its waiting, the reading of the seam's answers and the
// reasons it gives live here; the place holds what was taken.
#pragma once

#include "Save/SavePlace.h"
#include "Save/SaveStop.h"

#include <chrono>
#include <exception>
#include <string>

enum class SaveLockOutcome {
    // This save holds the lock now.
    Held,
    // Another editor is saving this layout and kept it past the wait.
    HeldByAnotherSave,
    // An entry that is no lock of the user's stands at the lock's name.
    NameTaken,
    // The system refused a step of taking it.
    Refused,
};

struct SaveLockResult
{
    SaveLockOutcome outcome = SaveLockOutcome::Refused;
    // Refused: the system's error (ENOENT: the folder is not there yet).
    int error = 0;
    // NameTaken: the entry in the way; Refused: the folder it was met at.
    std::string path;
    bool IsHeld() const { return outcome == SaveLockOutcome::Held; }
};

// How long a save waits for another editor's save of the same layout.
inline constexpr std::chrono::milliseconds kSaveLockWait{3000};

// Takes the lock every save of `savedPath` holds (SaveLockName beside it;
// where another user's entry stands there, a lock file of the user's own,
// OwnNameBeside) into `place`, which keeps it until it goes or gives it up;
// waits up to `wait` while another save holds it or any lock beside it.
// Already held by the place: Held at once.
SaveLockResult LockSave(SavePlace& place, const std::string& savedPath, std::chrono::milliseconds wait);

// Why the lock was not had, as the save's message names it: another
// editor's save of `savedPath` in progress, the entry in the way, or the
// folder's refusal; no stop once it is held.
SaveStop LockStop(const SaveLockResult& result, const std::string& savedPath);

// Takes the lock of the saves of `path` for a save (LockSave), making the
// folder first when the save makes it; what stops the save when it must not
// go on. A folder not made yet holds no save to wait for: where it may not
// or cannot be made, the save goes on without the lock and its staging says
// why.
SaveStop TakeSaveLock(SavePlace& place, const std::string& path, std::chrono::milliseconds wait);

// Gives the save's lock back (UnlockSave) when the save it guards ends,
// whichever way it returns; an exception on its way out, as the tests' crash
// is, leaves the lock's file to the next save, as a crash would. `taken`:
// whether this guard's save took the lock, rather than one around it.
class SaveLockRelease
{
public:
    explicit SaveLockRelease(SavePlace& place, bool taken = true)
        : m_place(place), m_taken(taken), m_exceptions(std::uncaught_exceptions())
    {
    }
    ~SaveLockRelease() noexcept(false)
    {
        if (m_taken && std::uncaught_exceptions() == m_exceptions)
            m_place.UnlockSave();
    }
    SaveLockRelease(const SaveLockRelease&) = delete;
    SaveLockRelease& operator=(const SaveLockRelease&) = delete;

private:
    SavePlace& m_place;
    bool m_taken;
    int m_exceptions;
};
