/*
 * Opens the folders of the layout's journal once, takes the layout's lock and runs the caller's
 * recovery under it. Once BeginSave or RecoverBeforeOpen reaches the recovery, m_release is set,
 * and the destructor then gives the lock back.
 */
#include "Save/SaveSession.h"

#include "Core/Path.h"
#include "Save/SaveJournal.h"

namespace {

std::string JournalFolderOf(const std::string& savedPath)
{
    return savedPath.empty() ? std::string() : GetFolderFromPath(SaveJournalPath(savedPath));
}

} // namespace

SaveSession::SaveSession(ISaveFileSystem& files, const std::string& savedPath)
    : m_savedPath(savedPath), m_folders(files, JournalFolderOf(savedPath)), m_lock(m_folders)
{
}

SaveSession::~SaveSession()
{
    if (m_release)
        m_lock.Release();
}

SaveStop SaveSession::BeginSave(std::chrono::milliseconds wait, const Recovery& recover)
{
    if (m_savedPath.empty())
        return {};
    if (SaveStop stop = TakeSaveLock(m_lock, m_savedPath, wait); stop.Stopped())
        return stop;
    m_release = true;
    recover(m_folders, m_lock, m_savedPath);
    return {};
}

void SaveSession::RecoverBeforeOpen(std::chrono::milliseconds wait, const Recovery& recover)
{
    if (m_savedPath.empty())
        return;
    // The outcome is not read: recovery runs and m_release is set even when another save kept the
    // lock past the wait.
    LockSave(m_lock, m_savedPath, wait);
    m_release = true;
    recover(m_folders, m_lock, m_savedPath);
}
