/*
 * Keeps a working file's path with a version taken from a process-wide counter, and deletes files
 * in the temporary image folder when the path is replaced, reset or dropped. Moves pass path and
 * version on and renew the source's version.
 */
#include "Layout/WorkingFile.h"

#include "Core/Files.h"
#include "Core/TempFolders.h"
#include "Platform/RegularFile.h"

#include <atomic>
#include <filesystem>

namespace {

bool IsInTempImageFolder(const std::string& path)
{
    const std::string folder = GetTempImageFolder(false);
    // With no folder, nothing counts as temporary and nothing is deleted; the folder's own path
    // never matches.
    return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0;
}

std::atomic<std::uint64_t> g_lastVersion{0};

} // namespace

CWorkingFile::CWorkingFile(CWorkingFile&& other) noexcept
    : m_path(std::move(other.m_path)), m_version(other.m_version)
{
    // Renewing the source's version keeps an empty source from passing for the moved content.
    other.m_path.clear();
    other.Rewritten();
}

CWorkingFile& CWorkingFile::operator=(CWorkingFile&& other) noexcept
{
    if (this != &other) {
        Reset();
        m_path = std::move(other.m_path);
        m_version = other.m_version;
        other.m_path.clear();
        other.Rewritten();
    }
    return *this;
}

void CWorkingFile::Rewritten()
{
    m_version = ++g_lastVersion;
}

void CWorkingFile::Assign(const std::string& path)
{
    // Without this, a path assigned again would have its file deleted while still kept.
    if (path == m_path)
        return;
    if (!m_path.empty() && IsInTempImageFolder(m_path))
        ForceDeleteFile(m_path);
    m_path = path;
    Rewritten();
}

bool CWorkingFile::MakeFresh()
{
    Reset();
    const std::string path = GetTempImageFileName(true);
    if (path.empty())
        return false;
    m_path = path;
    Rewritten();
    return true;
}

bool CopyFileWritable(const std::string& from, const std::string& to)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Owner write is added first so the copy can overwrite; permission errors are ignored and only
    // the copy's result counts.
    if (fs::exists(to, error))
        fs::permissions(to, fs::perms::owner_write, fs::perm_options::add, error);
    if (!CopyRegularFile(from, to, CopyTarget::InPlace))
        return false;
    fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, error);
    return true;
}
