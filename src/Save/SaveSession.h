// The one entry of a save of a layout, and of the recovery before its open:
// the folders the save acts in, opened once; the lock of the layout's saves;
// the recovery of a save a crash cut off, run under that lock; and the lock
// given back when the session ends, whichever way it returns.
#pragma once

#include "Save/HeldFolders.h"
#include "Save/SaveLock.h"

#include <chrono>
#include <functional>
#include <string>

class SaveSession
{
public:
    // Completes or undoes a cut-off save of the layout, in the session's
    // folders, under its lock.
    using Recovery = std::function<void(HeldFolders& folders, SaveLock& lock, const std::string& savedPath)>;

    // The folders of the saves of `savedPath` (its journal's); none for an
    // empty path, whose session takes no lock.
    SaveSession(ISaveFileSystem& files, const std::string& savedPath);
    // Gives the lock back as SaveLockRelease does.
    ~SaveSession();
    SaveSession(const SaveSession&) = delete;
    SaveSession& operator=(const SaveSession&) = delete;

    // Before a save: takes the lock (TakeSaveLock), then recovers. What
    // stops the save when it must not go on.
    [[nodiscard]] SaveStop BeginSave(std::chrono::milliseconds wait, const Recovery& recover);
    // Before an open: waits up to `wait` for another editor's save, then
    // recovers; a save still going on is left alone by the recovery.
    void RecoverBeforeOpen(std::chrono::milliseconds wait, const Recovery& recover);

    HeldFolders& Folders() { return m_folders; }

private:
    std::string m_savedPath;
    HeldFolders m_folders;
    SaveLock m_lock;
    // Whether the session's save is to give the lock back.
    bool m_release = false;
};
