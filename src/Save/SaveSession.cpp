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
    : m_savedPath(savedPath), m_place(files, JournalFolderOf(savedPath))
{
}

bool SaveSession::BeginSave(std::chrono::milliseconds wait, const Recovery& recover)
{
    if (m_savedPath.empty())
        return true;
    if (!TakeSaveLock(m_place, m_savedPath, wait))
        return false;
    m_release.emplace(m_place);
    recover(m_place, m_savedPath);
    return true;
}

void SaveSession::RecoverBeforeOpen(std::chrono::milliseconds wait, const Recovery& recover)
{
    if (m_savedPath.empty())
        return;
    LockSave(m_place, m_savedPath, wait);
    m_release.emplace(m_place);
    recover(m_place, m_savedPath);
}
