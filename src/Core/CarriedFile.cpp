/*
 * Remembers a file's path, a SHA-256 digest of its bytes and the key it was made from, so that
 * Take hands back its bytes only while the key matches and the file still digests the same.
 * Remember must come first, and Follow moves the path to an identical copy.
 */
#include "Core/CarriedFile.h"

#include "Platform/RegularFile.h"

#include <QCryptographicHash>

#include <sys/stat.h>

namespace {

std::optional<QByteArray> FileBytes(const std::string& path)
{
    const auto bytes = ReadRegularFile(path);
    if (!bytes)
        return std::nullopt;
    return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

std::string Digest(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toStdString();
}

} // namespace

std::optional<FileStamp> StampOfFile(const std::string& path)
{
    struct stat status
    {
    };
    // An empty path is refused before stat is called.
    if (path.empty() || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return RecordEntry(status, true).stamp;
}

void CCarriedFile::Remember(const std::string& file, const std::string& key)
{
    // Forgetting first means a failed read or an empty key leaves nothing carried, not the
    // previous file.
    Forget();
    const auto bytes = FileBytes(file);
    if (!bytes || key.empty())
        return;
    m_file = file;
    m_fileDigest = Digest(*bytes);
    m_key = key;
}

void CCarriedFile::Forget()
{
    m_file.clear();
    m_fileDigest.clear();
    m_key.clear();
}

void CCarriedFile::Follow(const std::string& file)
{
    if (m_file.empty())
        return;
    // A copy whose bytes differ leaves the old path in place.
    if (const auto bytes = FileBytes(file); bytes && Digest(*bytes) == m_fileDigest)
        m_file = file;
}

std::optional<std::vector<char>> CCarriedFile::Take(const std::string& key) const
{
    if (m_file.empty() || key.empty() || key != m_key)
        return std::nullopt;
    const auto bytes = FileBytes(m_file);
    // The file is read and digested again on every Take, so an edit since Remember yields nothing.
    if (!bytes || Digest(*bytes) != m_fileDigest)
        return std::nullopt;
    return std::vector<char>(bytes->begin(), bytes->end());
}
