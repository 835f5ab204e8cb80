#include "Save/SaveSession.h"

#include "Core/Path.h"
#include "Save/SaveJournal.h"

#include <exception>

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

SaveSession::~SaveSession() noexcept(false)
{
    if (m_release && std::uncaught_exceptions() == m_exceptions)
        m_place.UnlockSave();
}

bool SaveSession::BeginSave(std::chrono::milliseconds wait, const Recovery& recover)
{
    if (m_savedPath.empty())
        return true;
    if (!TakeSaveLock(m_place, m_savedPath, wait))
        return false;
    m_release = true;
    m_exceptions = std::uncaught_exceptions();
    recover(m_place, m_savedPath);
    return true;
}

void SaveSession::RecoverBeforeOpen(std::chrono::milliseconds wait, const Recovery& recover)
{
    if (m_savedPath.empty())
        return;
    LockSave(m_place, m_savedPath, wait);
    m_release = true;
    m_exceptions = std::uncaught_exceptions();
    recover(m_place, m_savedPath);
}
