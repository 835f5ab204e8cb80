// The lock of a layout's saves: one save of a layout at a time holds it from
// its first change to its last, recovery and the sweep act only under it.
// Every taking of it, its waiting, the reading of the seam's answers, the
// reasons it gives and the lock held live here.
#pragma once

#include "Platform/FolderHandles.h"
#include "Save/HeldFolders.h"
#include "Save/SaveStop.h"

#include <chrono>
#include <string>

// The lock of the layout's saves as one save holds it once taken, its file in
// one of the folders `folders` holds open: kept until the save gives it up.
// A lock still held goes with the object and its file stays, as after a
// crash: the next save of the layout takes that file and removes it.
class SaveLock
{
public:
    explicit SaveLock(HeldFolders& folders) : m_folders(folders) {}
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    HeldFolders& Folders() { return m_folders; }
    bool IsHeld() const { return m_lock.IsOpen(); }
    const std::string& Path() const { return m_path; }
    // The lock taken, its file at `path`.
    void Hold(UniqueFd lock, std::string path);
    // The folders from `outermost` down to `deepest`, made for the lock, go
    // when it is given up (RemoveMadeFolders).
    void RemoveWithIt(const std::string& outermost, const std::string& deepest);
    // Removes the lock's file, while this save still holds it, and gives the
    // lock up; false when the file could not be removed (the next save of
    // the layout does).
    bool Release();

private:
    HeldFolders& m_folders;
    UniqueFd m_lock;
    std::string m_path;
    std::string m_madeOutermost;
    std::string m_madeDeepest;
};

// The one answer of taking the lock; every caller reads it from here.
enum class SaveLockOutcome {
    // This save holds the lock now.
    Held,
    // Another editor is saving this layout and kept it past the wait.
    HeldByAnotherSave,
    // An entry that is no lock of the user's stands at the lock's name.
    NameTaken,
    // The lock's folder is not there yet: nothing in it to guard.
    NoFolder,
    // The system refused a step of taking it, or the way to its folder.
    Refused,
};

struct SaveLockResult
{
    SaveLockOutcome outcome = SaveLockOutcome::Refused;
    // Why it is not held, as the save's message names it: the entry in the
    // way (NameTaken, or a link on the way no one may follow), the folder
    // and the system's reason (Refused; ENOENT for NoFolder). None once held
    // and while another editor's save holds it.
    SaveStop why;
    bool IsHeld() const { return outcome == SaveLockOutcome::Held; }
};

// How long a save waits for another editor's save of the same layout.
inline constexpr std::chrono::milliseconds kSaveLockWait{3000};

// Takes the lock every save of `savedPath` holds (SaveLockName beside it;
// where another user's entry stands there, a lock file of the user's own,
// OwnNameBeside) into `lock`; waits up to `wait` while another save holds it
// or any lock beside it. Already held: Held at once. Its folder is looked
// at first, through the seam: where the way there or the folder itself is
// refused, that is the answer, and a folder missing is NoFolder only where
// nothing refused the way to it.
SaveLockResult LockSave(SaveLock& lock, const std::string& savedPath, std::chrono::milliseconds wait);

// Why the lock was not had, as the save's message names it: another
// editor's save of `savedPath` in progress, else the result's reason; no
// stop once it is held.
SaveStop LockStop(const SaveLockResult& result, const std::string& savedPath);

// Takes the lock of the saves of `path` for a save (LockSave); what stops
// the save when it is not held. A save never goes on without it, but where
// its folder is not there yet it makes that folder first, holds the lock
// from then on, and takes the folders it made away with the lock while
// nothing is in them; where they may not or cannot be made, that stops it.
SaveStop TakeSaveLock(SaveLock& lock, const std::string& path, std::chrono::milliseconds wait);

// Gives the save's lock back (SaveLock::Release) when the save it guards ends,
// whichever way it returns. `taken`: whether this guard's save took the
// lock, rather than one around it.
class SaveLockRelease
{
public:
    explicit SaveLockRelease(SaveLock& lock, bool taken = true) : m_lock(lock), m_taken(taken) {}
    ~SaveLockRelease()
    {
        if (m_taken)
            m_lock.Release();
    }
    SaveLockRelease(const SaveLockRelease&) = delete;
    SaveLockRelease& operator=(const SaveLockRelease&) = delete;

private:
    SaveLock& m_lock;
    bool m_taken;
};
