#include "Core/Files.h"

#include "Core/SystemFolders.h"
#include "Platform/AtomicFileWriter.h"
#include "Platform/FileSystem.h"
#include "Platform/FolderHandles.h"
#include "Platform/Folders.h"
#include "Platform/RegularFile.h"

#include <QString>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::string WithoutTrailingSlash(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

bool GetModuleFolder(std::string& folder)
{
    const std::string program = ProgramFolderPath();
    if (program.empty())
        return false;
    folder = program == "/" ? program : program + '/';
    return true;
}

bool IsDirectory(const std::string& path)
{
    return IsFolderPath(path);
}

bool IsFile(const std::string& path)
{
    return IsFilePath(path);
}

bool IsReadOnlyFile(const std::string& path)
{
    return HasReadOnlyAttribute(path);
}

bool ForceDeleteFile(const std::string& path)
{
    // Removing a name needs no write right on the file, so no mode changes:
    // a link's target, or another name of the same file, keeps its own.
    return RemoveNonFolderAtPath(path, ReadOnlyFiles::Go);
}

bool DeleteFolderTree(const std::string& folder)
{
    const auto entry = OpenFolderOfEntry(folder);
    struct stat st;
    // A link at the folder's name is no folder of ours to empty.
    if (!entry || ::fstatat(entry->folder.Get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    return RemoveEntryAt(entry->folder.Get(), entry->name, ReadOnlyFiles::Stay);
}

bool DeleteFileOrFolderTree(const std::string& path)
{
    const auto entry = OpenFolderOfEntry(path);
    struct stat st;
    if (!entry || ::fstatat(entry->folder.Get(), entry->name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return S_ISDIR(st.st_mode) ? RemoveEntryAt(entry->folder.Get(), entry->name, ReadOnlyFiles::Stay)
                               : RemoveNonFolderAt(entry->folder.Get(), entry->name, ReadOnlyFiles::Go);
}

bool DeleteFolderContentsExcept(const std::string& folder, const std::vector<std::string>& keep)
{
    const UniqueFd open = OpenTrustedFolder(folder);
    if (!open.IsOpen())
        return false;
    RemoveEntriesAt(
        open.Get(),
        [&](const std::string& name) {
            const std::string path = Join(folder, name);
            return std::none_of(keep.begin(), keep.end(),
                                [&](const std::string& k) { return SameIgnoringCase(path, k); });
        },
        ReadOnlyFiles::Stay);
    return true;
}

std::optional<std::vector<char>> ReadWholeFile(const std::string& path)
{
    const auto bytes = ReadRegularFile(path);
    if (!bytes)
        return std::nullopt;
    return std::vector<char>(bytes->begin(), bytes->end());
}

std::uint64_t GetFileSizeOfPath(const std::string& path)
{
    return RegularFileSize(path).value_or(0);
}

std::uint64_t GetFolderFilesSize(const std::string& folder)
{
    std::uint64_t total = 0;
    if (const auto entries = ListFolder(folder)) {
        for (const FolderEntry& entry : *entries)
            if (!entry.isFolder)
                total += GetFileSizeOfPath(Join(folder, entry.name));
    }
    return total;
}

bool GetLongPath(std::string& out, const std::string& path, bool mustBeFile)
{
    std::string result = !path.empty() && path[0] == '/' ? "/" : "";
    std::size_t pos = result.size();
    while (pos < path.size()) {
        const std::size_t slash = path.find('/', pos);
        const std::size_t end = slash == std::string::npos ? path.size() : slash;
        const std::string given = path.substr(pos, end - pos);
        std::string name = given;
        if (!given.empty() && !PathExists(result + given)) {
            if (const auto entries = ListFolder(result.empty() ? "." : result)) {
                for (const FolderEntry& entry : *entries) {
                    if (SameIgnoringCase(entry.name, given)) {
                        name = entry.name;
                        break;
                    }
                }
            }
        }
        result += name;
        if (slash == std::string::npos)
            break;
        result += '/';
        pos = slash + 1;
    }
    if (mustBeFile && !IsFile(result))
        return false;
    out = result;
    return true;
}

bool CreateFolderPath(const std::string& path)
{
    if (path.empty())
        return false;
    if (IsDirectory(path))
        return true;
    // Not through a link another user put in a shared folder on the way.
    if (FollowSymbolicLinks(path).empty())
        return false;
    const std::string full = path.back() == '/' ? path : path + '/';
    const std::string shared = GetSharedDataFolder();
    bool result = false;
    for (std::size_t slash = full.find('/', 1); slash != std::string::npos;
         slash = full.find('/', slash + 1)) {
        const std::string prefix = WithoutTrailingSlash(full.substr(0, slash));
        if (prefix.empty() || IsDirectory(prefix))
            continue;
        result = MakeFolder(prefix);
        // Every user may add to the shared folder; nobody may delete another's files.
        if (result && prefix == shared)
            result = SetPathMode(prefix, 01777);
    }
    return result;
}

bool WriteBufferToFile(const std::string& path, const void* buffer, std::size_t size)
{
    if (path.empty() || !buffer)
        return false;
    return WriteFileAtomically(path, buffer, size);
}
